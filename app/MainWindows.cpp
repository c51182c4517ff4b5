// Making and destroying the main window through the installed hooks.
#include "app/MainWindows.h"

#include "app/Console.h"
#include "app/Core.h"
#include "app/mainform/MainForm.h"
#include "canvas/brush/BrushDialog.h"
#include "canvas/windows/ObjectManager.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/OnScreen.h"

namespace {

MainWindowHooks& hooks()
{
    static MainWindowHooks installed;
    return installed;
}

TForm* g_mainWindow = nullptr;

} // namespace

void installMainWindowHooks(MainWindowHooks h)
{
    hooks() = std::move(h);
}

const MainWindowHooks& mainWindowHooks()
{
    return hooks();
}

bool createMainWindows()
{
    if (g_mainWindow || !hooks().createMainForm)
        return false;
    TForm* form = hooks().createMainForm();
    if (!form)
        return false;
    g_mainWindow = form;
    Application->SetMainForm(form);
    // The window has its size: the memory its first paint fills comes in while the tool windows
    // are built (nothing to do when the form already started it while it was built).
    (void)pmvcl::bringInScreenMemoryAhead(form);
    theConsole = new TConsole(nullptr);
    // The picture browser's pane shows in the first window (the default session docks and shows
    // it): made before the show. The other tool windows come with createToolWindows.
    if (auto* main = dynamic_cast<TMainForm*>(form)) {
        main->CreatePictureBrowser();
        if (theCore)
            theCore->pictureBrowser = main->PictureBrowser();
    }
    return true;
}

void createToolWindows()
{
    if (!g_mainWindow || !theCore || theCore->objectManager)
        return;
    theCore->brushDialog = new TBrushDialog(nullptr);
    theCore->objectManager = new TObjectManager(nullptr);
    // The tool windows the main window makes; the core reaches them while it lives.
    if (auto* main = dynamic_cast<TMainForm*>(g_mainWindow)) {
        main->CreateBrowsers();
        theCore->effectBrowser = main->EffectBrowser();
        // Made after the default session started: docked now, hidden, as the session docks them.
        main->DockMadeToolWindows();
        // With them, the rest the first window did not need.
        main->MakeAfterShowParts();
    }
}

void destroyMainWindows()
{
    TForm* form = g_mainWindow;
    g_mainWindow = nullptr;
    if (Application->MainForm() == form)
        Application->SetMainForm(nullptr);
    // The main window gives back the tool windows it docked; they go after it.
    delete form;
    if (theCore) {
        delete theCore->objectManager;
        delete theCore->brushDialog;
    }
    delete theConsole;
    theConsole = nullptr;
    // The tool windows belong to the main window; their places in the core go with it.
    if (theCore) {
        theCore->objectManager = nullptr;
        theCore->brushDialog = nullptr;
        theCore->effectBrowser = nullptr;
        theCore->pictureBrowser = nullptr;
    }
}

TForm* mainWindow()
{
    return g_mainWindow;
}
