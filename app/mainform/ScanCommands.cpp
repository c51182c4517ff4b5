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
    // Offered until SANE is first asked: starting it loads its library and, through it, the USB
    // and XML libraries and its backends' list, which the window need not wait for.
    theConfig.twainAvailable = 1;
    scanningAsked = false;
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

bool TMainForm::ScanningAvailable()
{
    if (!scanningAsked) {
        scanningAsked = true;
        theConfig.twainAvailable = pmtwain::scanningAvailable() ? 1 : 0;
        if (!theConfig.twainAvailable) {
            items[Mi::SelectSourceItem]->Enabled = false;
            items[Mi::ScanItem]->Enabled = false;
        }
    }
    return theConfig.twainAvailable != 0;
}

// Without SANE the import still goes ahead: it cannot open the source manager and says that
// scanning is unavailable, as it does whenever SANE fails to start.
void TMainForm::SelectSourceItemClick()
{
    (void)ScanningAvailable();
    if (twainImport)
        twainImport->selectSource();
}

void TMainForm::ScanItemClick()
{
    if (!twainImport || theConfig.scanRunning)
        return;
    (void)ScanningAvailable();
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
