// How start-up makes the main window: the core's services handed to it, and the core told how to
// press the tool buttons.
#include "app/mainform/MainWindowInstall.h"

#include "app/Core.h"
#include "app/MainWindows.h"
#include "app/bridge/Bridge.h"
#include "app/log/UserLogSrv.h"
#include "app/mainform/MainForm.h"
#include "dialogs/format/FormatDialogs.h"

namespace {

// Builds the services from theCore's present members. The functors read theCore when called rather
// than when built, and programFolder stays empty, so the running program's folder is used.
MainServices coreServices()
{
    MainServices s;
    s.sessions = theCore->sessionSrv;
    s.toolModes = theCore->toolModeSrv;
    s.loader = theCore->loaderSrv;
    s.usage = theCore->userLogSrv;
    s.openInstallConfig = [] { return theCore->openInstallConfig(); };
    s.openUserIni = [] { return theCore->openUserIni(); };
    s.startCount = [] { return theCore->startCount(); };
    s.setToolMode = [](ToolModeID id, bool force) { return theCore->setToolMode(id, force); };
    s.popToolMode = [] { theCore->popToolMode(); };
    s.pushToolMode = [](ToolModeID id) { return theCore->pushToolMode(id); };
    s.endEffectSession = [](int mode, bool switching) { return theCore->endEffectSession(mode, switching); };
    s.effects = theCore->effectSrv;
    s.startEffect = [](ToolModeID mode, int id, int preset) { return theCore->startEffect(mode, id, preset); };
    s.lastEffectId = [] { return int(theCore->lastEffectId); };
    s.adaptWindowSize = &theCore->adaptWindowSize;
    // The usage log is checked on each call, so without a log the counter does nothing.
    s.setUsageCounter = [](const char* name, int value) {
        if (theCore->userLogSrv)
            theCore->userLogSrv->setCount(name, value);
    };
    // The overview functor is set only when a bridge exists now, so an empty one tells the window
    // there is none; the call checks the bridge again.
    if (theCore->bridge)
        s.showServicesOverview = [] {
            if (theCore->bridge)
                theCore->bridge->showServicesOverview();
        };
    // The tool-window getters return the core's current pointers, so windows made later are seen.
    s.objectManager = [] { return theCore->objectManager; };
    s.brushDialog = [] { return theCore->brushDialog; };
    s.makeToolWindows = [] { createToolWindows(); };
    s.startUsageSession = [] {
        if (theCore->userLogSrv)
            (void)theCore->userLogSrv->startSession();
    };
    s.endUsageSession = [] {
        if (theCore->userLogSrv)
            (void)theCore->userLogSrv->endSession();
    };
    return s;
}

} // namespace

// Registers the start-up hooks. Every hook after createMainForm reaches the window through the
// global MainForm and does nothing while it is null.
void installMainForm()
{
    MainWindowHooks hooks;
    // With no core, no window is made. Otherwise the format dialogs are installed when there is a
    // loader, and the core gets its press-button and tool-options hooks before the window is
    // built.
    hooks.createMainForm = []() -> TForm* {
        if (!theCore)
            return nullptr;
        if (theCore->loaderSrv)
            installFormatOptionsDialogs(*theCore->loaderSrv);
        theCore->windowHooks.pressToolButton = [](ToolModeID id) {
            if (MainForm)
                MainForm->PressToolButton(id);
        };
        theCore->windowHooks.showToolOptions = [](ToolModeID id) {
            if (MainForm)
                MainForm->ShowToolOptions(id);
        };
        return new TMainForm(nullptr, coreServices());
    };
    // Gives false when there is no main window.
    hooks.startDefaultSession = [] { return MainForm && MainForm->StartDefaultSession(); };
    hooks.showPromotionPanel = [] {
        if (MainForm) {
            MainForm->ShowPromotionPanel();
            // The start's upgrade offer comes last, just before the message loop.
            MainForm->UpgradeCheckAtStart();
        }
    };
    hooks.openTakenRequests = [] {
        if (MainForm)
            MainForm->OpenQueuedRequests();
    };
    installMainWindowHooks(hooks);
}
