// The entry point: single instance, then core, main window and message loop of the first one.
#include "app/WinMain.h"

#include "app/CommandLine.h"
#include "app/Core.h"
#include "app/IPCInfo.h"
#include "app/MainWindows.h"
#include "app/NervDialog.h"
#include "app/log/UserLogSrv.h"
#include "imageio/service/LoaderSrv.h"
#include "imageio/service/PictureReadAhead.h"
#include "libs/GCL/GModule.h"
#include "model/picture/EditorPictures.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/OnScreen.h"
#include "platform/vcl/ProcessWindows.h"

#include <cerrno>
#include <exception>
#include <memory>

namespace {

// How long the start waits for the window system to put the main window on the screen before it
// opens the pictures it was given: a window manager answers within a few frames.
constexpr int kOnScreenWaitMs = 500;
// The splash waits less: the start goes on without it rather than keep the editor away.
constexpr int kSplashWaitMs = 100;

// The first instance's run, from the splash to the end of the message loop. ipc is null when the
// single-instance block could not be had: the editor then runs without being found by later starts.
void runFirstInstance(IPCInfo* ipc, const GStringVector& arguments)
{
    // The first picture to open is read and decoded while the windows are built; its open takes
    // it when it comes to that file. Declared first: it goes last, after the core's loader.
    std::unique_ptr<PictureReadAhead> readAhead;
    if (const GString first = firstPictureToOpen(arguments); !first.isEmpty())
        readAhead = std::make_unique<PictureReadAhead>(first);
    std::unique_ptr<TNervDialog> splash;
    std::unique_ptr<Core> core;
    try {
        if (!Application->Initialize())
            return;
        Application->SetHelpFile("");
        // The splash shows from before the services are made until the main window shows.
        splash = std::make_unique<TNervDialog>(nullptr);
        (void)splash->ShowOnScreen(kSplashWaitMs);
        core = std::make_unique<Core>();
        Application->SetTitle(core->productTitle(true, true).c_str());
        core->setSplash(splash.get());
        if (core->init()) {
            if (core->loaderSrv)
                core->loaderSrv->setReadAhead(std::move(readAhead));
            if (core->userLogSrv)
                core->userLogSrv->count("StandaloneRuns");
            if (createMainWindows()) {
                TForm* main = mainWindow();
                // Published under a handle of its own among the user's processes; where nothing
                // can listen, later starts find no window and run on their own.
                const HWND own = pmvcl::publishWindow(main);
                if (ipc && own != 0)
                    ipc->setMainWindow(own);
                // Template-editor pictures name the main window as the sender of what they report.
                PM::TemplateEditorPicture::setSenderWindow(pmvcl::publicHandle(main));
                const MainWindowHooks& hooks = mainWindowHooks();
                if (hooks.startDefaultSession && hooks.startDefaultSession()) {
                    // The window shows first, so that a large picture or a format's question does
                    // not keep it away; then the own arguments take the way a later start's
                    // take, and open before the start's offers come.
                    // Painted when the window system first exposes it, straight onto the screen:
                    // a paint before then would only fill a back buffer nobody sees yet.
                    main->Show();
                    SetForegroundWindow(main->Handle());
                    core->closeSplash();
                    (void)pmvcl::waitUntilOnScreen(main, kOnScreenWaitMs);
                    // The tool windows the first window does not show are made once it is on the
                    // screen, before the user can reach them and before any picture opens.
                    createToolWindows();
                    const GStringVector tooLong = forwardCommandLine(own != 0 ? own : main->Handle(), arguments);
                    if (hooks.openTakenRequests)
                        hooks.openTakenRequests();
                    // Not opened by now (refused, another file meanwhile): not held any longer.
                    if (core->loaderSrv)
                        core->loaderSrv->setReadAhead(nullptr);
                    reportPathsTooLong(tooLong);
                    if (hooks.showPromotionPanel)
                        hooks.showPromotionPanel();
                    Application->Run();
                }
                // Also when the default session failed: the window goes before the services it
                // uses.
                PM::TemplateEditorPicture::setSenderWindow(0);
                destroyMainWindows();
            }
        }
    } catch (const std::exception&) {
        // A failure that escaped start-up, the loop or the shutdown ends the program quietly.
        destroyMainWindows();
    }
    core.reset();
    splash.reset();
}

} // namespace

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, const char* commandLine, int showCommand)
{
    GStringVector arguments;
    splitCommandLine(GString(commandLine ? commandLine : ""), arguments);
    return WinMain(instance, previousInstance, commandLine, showCommand, arguments);
}

int WinMain(HINSTANCE instance, HINSTANCE, const char* commandLine, int, const GStringVector& arguments)
{
    gclInit(instance);
    errno = 0;
    const GString lower = GString(commandLine ? commandLine : "").toLower();
    if (lower.compare("/register") == 0 || lower.compare("/unregister") == 0)
        return 0;

    std::unique_ptr<IPCInfo> ipc;
    try {
        ipc = std::make_unique<IPCInfo>(Core::singleInstanceName());
    } catch (const GExSharedMemory&) {
        // No block to be had (no private runtime folder): run unseen by later starts.
    }

    const HWND running = ipc && !ipc->isFirst() ? ipc->waitForMainWindow() : 0;
    if (running != 0) {
        ShowWindow(running, SW_SHOW);
        SetForegroundWindow(running);
        const GStringVector tooLong = forwardCommandLine(running, arguments);
        // Said by this start, which the user just made, so that nothing goes unanswered.
        if (!tooLong.empty() && Application->Initialize())
            reportPathsTooLong(tooLong);
    } else if (!ipc || ipc->isFirst()) {
        runFirstInstance(ipc.get(), arguments);
    }
    // Otherwise a first instance lives but stayed out of reach within the bound: nothing to do.

    gclExit();
    ipc.reset();
    return 0;
}
