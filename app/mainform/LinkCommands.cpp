// The menu items that open web addresses: the Services menu, the online workshops and the links
// "Install.cfg" adds to the Help menu. Only web and mail addresses are handed to the desktop.
#include "app/mainform/MainForm.h"

#include "app/promo/GcPromotionDlg.h"
#include "libs/GCL/GIniFile.h"
#include "platform/vcl/LinkOpener.h"
#include "platform/vcl/Menus.h"

#include <cstdio>
#include <memory>

bool TMainForm::OpenWebLink(const GString& key, const GString& defaultAddress)
{
    std::unique_ptr<GIniFile> install(OpenInstallConfig());
    if (!install)
        return false;
    return pmvcl::openLink(install->readString("Web", key, defaultAddress).c_str());
}

// The services' addresses come from "Install.cfg" only: this installation has no service of its own.
void TMainForm::Service1MIClick() { (void)OpenWebLink("ShareOnlineLink", ""); }
void TMainForm::Service2MIClick() { (void)OpenWebLink("OrderPrintsLink", ""); }
void TMainForm::Service3MIClick() { (void)OpenWebLink("PhotoGiftsLink", ""); }
void TMainForm::Service4MIClick() { (void)OpenWebLink("PhotoBookLink", ""); }
void TMainForm::Service5MIClick() { (void)OpenWebLink("PhotoCalendarLink", ""); }
void TMainForm::Service6MIClick() { (void)OpenWebLink("OnlineAlbumLink", ""); }
void TMainForm::Service7MIClick() { (void)OpenWebLink("OnlineBackupLink", ""); }

void TMainForm::OnOnlineWorkshopsClick()
{
    // Without "Install.cfg" the built-in address, which is none here.
    std::unique_ptr<GIniFile> install(OpenInstallConfig());
    const GString address = install ? install->readString("Web", "OnlineWorkshops", "") : GString();
    (void)pmvcl::openLink(address.c_str());
}

void TMainForm::MoreOptionsItemClick(TMenuItem* item)
{
    std::unique_ptr<GIniFile> install(OpenInstallConfig());
    if (!install || !item)
        return;
    char key[32];
    std::snprintf(key, sizeof key, "Link%dLink", int(item->Tag));
    const GString address = install->readString("MoreOptionsMenu", key, "");
    if (!address.isEmpty())
        (void)pmvcl::openLink(address.c_str());
}

void TMainForm::ShowServicesOverview()
{
    if (services.showServicesOverview)
        services.showServicesOverview();
}

void TMainForm::ManualDownloadMIClick()
{
    // The manual's address is the promotion panel's; without the panel the item is off.
    if (promotionPanel)
        promotionPanel->OpenManual();
}
