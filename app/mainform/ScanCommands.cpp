// Scanning from the main window: choosing the source, the scan command, and the end of a scan.
#include "app/mainform/MainForm.h"

#include "app/Console.h"
#include "libs/GCL/GIniFile.h"
#include "manage/scan/PImport.h"
#include "platform/twain/Twain.h"
#include "platform/vcl/Menus.h"
#include "ui/Config.h"
#include "ui/MainWindowServices.h"

#include <memory>

namespace {

constexpr const char* kSection = "Twain";

} // namespace

void TMainForm::CreateScanner(GIniFile* user)
{
    theConfig.twainAvailable = pmtwain::scanningAvailable() ? 1 : 0;
    theConfig.scanRunning = 0;
    if (user)
        pmtwain::setDefaultSource(user->readString(kSection, "Source", "").c_str());
    // The chosen source lasts across runs.
    pmtwain::setDefaultSourceListener([this](const std::string& device) {
        std::unique_ptr<GIniFile> ini(OpenUserIni());
        if (ini)
            (void)ini->writeString(kSection, "Source", device.c_str());
    });
    twainImport = std::make_unique<PImport>(Handle(), [this] { OnScanFinished(); });
    MainWindowServices& s = mainWindowServices();
    s.addPictureWindow = [this](PM::Picture* picture) { return AddPictureWindow(picture) != nullptr; };
    s.countUsage = [this](const char* name) { CountUsage(name); };
    s.printToConsole = [](const char* line) {
        if (theConsole)
            theConsole->Print(line);
    };
}

void TMainForm::DeleteScanner()
{
    // The scan ends quietly: no menu is there to enable any more.
    theConfig.scanRunning = 0;
    std::unique_ptr<PImport> import = std::move(twainImport);
    import.reset();
    pmtwain::setDefaultSourceListener(nullptr);
    MainWindowServices& s = mainWindowServices();
    s.addPictureWindow = nullptr;
    s.countUsage = nullptr;
    s.printToConsole = nullptr;
}

void TMainForm::SelectSourceItemClick()
{
    if (twainImport)
        twainImport->selectSource();
}

void TMainForm::ScanItemClick()
{
    if (!twainImport || theConfig.scanRunning)
        return;
    items[Mi::SelectSourceItem]->Enabled = false;
    items[Mi::ScanItem]->Enabled = false;
    theConfig.scanRunning = 1;
    twainImport->acquire();
}

void TMainForm::OnScanFinished()
{
    if (destroyed || !twainImport)
        return;
    items[Mi::SelectSourceItem]->Enabled = theConfig.twainAvailable != 0;
    items[Mi::ScanItem]->Enabled = theConfig.twainAvailable != 0;
    theConfig.scanRunning = 0;
}
