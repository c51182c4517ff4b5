// The core: the services' lifetime around the outside bridge, the settings it keeps, the splash's
// parking panel, the tool-mode switch and the product title.
#include "app/Core.h"

#include "tests/support/BuildPaths.h"
#include "app/MainWindows.h"
#include "app/CommandLine.h"
#include "app/Console.h"
#include "app/browser/ThumbBrowser.h"
#include "canvas/brush/BrushDialog.h"
#include "libs/GUI/GcPanel.h"
#include "canvas/windows/ObjectManager.h"
#include "libs/GUI/GcContainer.h"
#include "libs/GUI/GcStatusBar.h"
#include "libs/GUI/GcToolBar.h"
#include "platform/vcl/OnScreen.h"
#include "app/NervDialog.h"
#include "app/bridge/Bridge.h"
#include "app/mainform/MainForm.h"
#include "dialogs/tutor/Tutor.h"
#include "app/mainform/MainWindowInstall.h"
#include "app/log/UserLogSrv.h"
#include "canvas/frame/PicFrame.h"
#include "canvas/session/SessionSrv.h"
#include "canvas/tools/ToolModeSrv.h"
#include "effects/PresetSrv.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GuiContext.h"
#include "model/pixels/MemSrv.h"
#include "model/undo/ModalSession.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Menus.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "tests/app/AppTestSupport.h"
#include "tests/canvas/CanvasTestSupport.h"
#include "tests/outside/RecordingHosts.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OtherUser.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <memory>
#include <vector>

namespace {

using pmtest::ScratchProgram;

void expectNoService(const Core& core)
{
    EXPECT_EQ(core.memSrv, nullptr);
    EXPECT_EQ(core.sessionSrv, nullptr);
    EXPECT_EQ(core.userLogSrv, nullptr);
    EXPECT_EQ(core.brushSrv, nullptr);
    EXPECT_EQ(core.effectSrv, nullptr);
    EXPECT_EQ(core.presetSrv, nullptr);
    EXPECT_EQ(core.loaderSrv, nullptr);
    EXPECT_EQ(core.skinSrv, nullptr);
    EXPECT_EQ(core.toolModeSrv, nullptr);
    EXPECT_EQ(core.bridge, nullptr);
    // Nothing of the program still reaches a service that is gone.
    EXPECT_EQ(PM::sessionStack(), nullptr);
    EXPECT_EQ(guiContext().skinSrv, nullptr);
    EXPECT_EQ(guiContext().loaderSrv, nullptr);
    EXPECT_NE(&coreMemSrv(), nullptr);
}

GString userIniValue(const ScratchProgram& program, const char* section, const char* key)
{
    return GIniFile(GFileName(program.file("PictoMender.ini").c_str())).readString(section, key, "");
}

// Without the bridge library the start ends quietly: no box, every service made before it
// destroyed (the sanitizers see any twice or never), no start counted.
TEST(Core, WithoutTheBridgeLibraryInitEndsSilentlyAndUnwindsEveryService)
{
    ScratchProgram program({"Bridge.so"});
    pmtest::RecordedBoxes boxes;
    {
        Core core;
        EXPECT_EQ(theCore, &core);
        EXPECT_TRUE(core.adaptWindowSize.get());
        EXPECT_EQ(core.lastEffectId, 100);
        EXPECT_FALSE(core.init());
        expectNoService(core);
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(core.startCount(), 0);
    }
    EXPECT_EQ(theCore, nullptr);
    EXPECT_FALSE(std::filesystem::exists(program.file("PictoMender.ini")));
}

TEST(Core, InitMakesEveryServiceCountsTheStartAndShutdownEndsThem)
{
    ScratchProgram program;
    for (int run = 1; run <= 2; ++run) {
        Core core;
        ASSERT_TRUE(core.init());
        EXPECT_EQ(GString(core.programFolder()), GString((program.path() + "/").c_str()));
        EXPECT_NE(core.memSrv, nullptr);
        EXPECT_EQ(&coreMemSrv(), core.memSrv);
        EXPECT_NE(core.sessionSrv, nullptr);
        EXPECT_EQ(PM::sessionStack(), core.sessionSrv) << "pictures reach the core's stack";
        EXPECT_NE(core.userLogSrv, nullptr);
        EXPECT_NE(core.brushSrv, nullptr);
        EXPECT_NE(core.effectSrv, nullptr);
        EXPECT_NE(core.presetSrv, nullptr);
        EXPECT_NE(core.toolModeSrv, nullptr);
        EXPECT_NE(core.bridge, nullptr);
        EXPECT_EQ(guiContext().skinSrv, core.skinSrv);
        EXPECT_EQ(guiContext().loaderSrv, core.loaderSrv);
        ASSERT_NE(core.skinSrv, nullptr);
        // A second init of a core that is up makes nothing and counts nothing.
        EXPECT_TRUE(core.init());
        EXPECT_EQ(core.startCount(), run);
        EXPECT_EQ(userIniValue(program, "Statistics", "StartCount"), GString(run));
        // The usage log lives in the settings folder too, which the writable program folder is.
        ASSERT_TRUE(core.userLogSrv->startSession());
        ASSERT_TRUE(core.userLogSrv->endSession());
        const GIniFile crm(GFileName(program.file("crm.ini").c_str()));
        EXPECT_EQ(crm.readInt("SESSION", "StartCount", 0), run);
        EXPECT_EQ(crm.readInt("SESSION", "EndCount", 0), run);
        EXPECT_EQ(crm.readString("SESSIONS", "StartSessionFirst", "1"), crm.readString("SESSIONS", "StartSession", "2"));
        core.shutdown();
        expectNoService(core);
    }
}

// The program's own start-up: the core, the main window made through the installed hooks and its
// default session. A picture's modal sessions stand on the core's stack, so the control rules
// restrict what the picture window and the main window offer.
TEST(Core, StartUpLetsThePicturesSessionsRuleTheControls)
{
    ScratchProgram program;
    ASSERT_TRUE(loadStringTable(pmtest::binPath("/strings.txt").c_str()));
    Core core;
    ASSERT_TRUE(core.init());
    installMainForm();
    ASSERT_TRUE(createMainWindows());
    ASSERT_TRUE(mainWindowHooks().startDefaultSession());
    auto* main = dynamic_cast<TMainForm*>(mainWindow());
    ASSERT_NE(main, nullptr);
    const int before = core.sessionSrv->count();
    TPicFrame* frame = main->AddPictureWindow(new PM::Picture(GSize(20, 10)));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(core.sessionSrv->count(), before + 1) << "the picture's own session joined the stack";
    EXPECT_TRUE(core.sessionSrv->hasSession(4));

    // One layer and no object: nothing to delete or merge; the layer clipboard is empty.
    frame->UpdateObjectPopup();
    auto item = [&](int textId) -> TMenuItem* {
        TMenuItem* root = frame->ObjectPopup()->Items();
        for (int i = 0; i < root->Count(); ++i)
            if (root->Items(i)->Caption == LoadRStrG(textId).c_str())
                return root->Items(i);
        return nullptr;
    };
    for (int textId : {49700, 49432, 49209, 49436}) {
        SCOPED_TRACE(textId);
        ASSERT_NE(item(textId), nullptr);
        EXPECT_FALSE(item(textId)->Enabled);
    }
    ASSERT_NE(item(49654), nullptr);
    EXPECT_TRUE(item(49654)->Enabled) << "copying the picture is possible";

    destroyMainWindows();
    EXPECT_EQ(core.sessionSrv->count(), before) << "the picture took its session along";
    core.shutdown();
    EXPECT_EQ(PM::sessionStack(), nullptr);
}

// The main window as the entry point shows it, over the scratch program's fresh settings: its
// default session, shown and on the screen, then the tool windows made unless told not to.
TMainForm* showMainWindowAsStartUp(bool makeToolWindows)
{
    EXPECT_TRUE(createMainWindows());
    auto* main = dynamic_cast<TMainForm*>(mainWindow());
    if (!main)
        return nullptr;
    EXPECT_TRUE(mainWindowHooks().startDefaultSession());
    main->Show();
    // The bound stops a hang; the wait ends at the first paint.
    EXPECT_TRUE(pmvcl::waitUntilOnScreen(main, 10000));
    if (makeToolWindows)
        createToolWindows();
    return main;
}

QImage shownPixels(TForm& form)
{
    QWindow* window = form.Widget()->windowHandle();
    if (!window)
        return QImage();
    QCoreApplication::processEvents();
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Of the tool windows only the picture browser's (empty) pane shows in the first shown window; the
// others, made before the session or once the window is on the screen, change nothing in it: the
// main window's first pixels are the same either way, and stay so once they are made after it.
TEST(Core, TheShownMainWindowIsTheSameWithToolWindowsMadeBeforeOrAfterItShows)
{
    ScratchProgram program;
    ASSERT_TRUE(loadStringTable(pmtest::binPath("/strings.txt").c_str()));
    QImage shown[2];
    QImage beforeToolWindows;
    for (const bool toolWindowsFirst : {true, false}) {
        SCOPED_TRACE(toolWindowsFirst);
        std::filesystem::remove(program.file("PictoMender.ini"));
        Core core;
        ASSERT_TRUE(core.init());
        installMainForm();
        ASSERT_TRUE(createMainWindows());
        auto* main = dynamic_cast<TMainForm*>(mainWindow());
        ASSERT_NE(main, nullptr);
        if (toolWindowsFirst)
            createToolWindows();
        ASSERT_TRUE(mainWindowHooks().startDefaultSession());
        main->Show();
        ASSERT_TRUE(pmvcl::waitUntilOnScreen(main, 10000));
        if (!toolWindowsFirst) {
            beforeToolWindows = shownPixels(*main);
            EXPECT_EQ(core.objectManager, nullptr) << "made before the window showed";
            EXPECT_EQ(main->EffectBrowserDock(), nullptr);
            EXPECT_FALSE(main->HasTutorPanel()) << "the task assistant's panel was made before the window showed";
            createToolWindows();
        }
        ASSERT_TRUE(main->HasTutorPanel());
        EXPECT_FALSE(main->TutorPanel()->isVisible()) << "the first window shows no task assistant";
        ASSERT_NE(core.objectManager, nullptr);
        ASSERT_NE(main->EffectBrowserDock(), nullptr);
        // The one tool window the first window shows: the picture browser's (empty) pane.
        ASSERT_NE(main->PictureBrowserDock(), nullptr);
        EXPECT_TRUE(main->PictureBrowserDock()->isVisible());
        shown[toolWindowsFirst ? 0 : 1] = shownPixels(*main);
        destroyMainWindows();
        core.shutdown();
    }
    ASSERT_FALSE(shown[0].isNull());
    ASSERT_GE(shown[0].width(), 640);
    EXPECT_TRUE(beforeToolWindows == shown[0]) << "the first shown window differs";
    EXPECT_TRUE(shown[1] == shown[0]) << "making the tool windows after the show changed the window";
}

// The task assistant's panel is made when first asked for, also before start-up's step after the
// show: opening the assistant from its menu finds it below the tools bar, shown by its session,
// and the step after the show keeps that panel rather than making a second one.
TEST(Core, TheTaskAssistantOpensOnFirstUseAndIsMadeOnce)
{
    ScratchProgram program;
    ASSERT_TRUE(loadStringTable(pmtest::binPath("/strings.txt").c_str()));
    Core core;
    ASSERT_TRUE(core.init());
    installMainForm();
    TMainForm* main = showMainWindowAsStartUp(false);
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(core.sessionSrv->hasSession(3));
    main->OpenTutorMIClick();
    EXPECT_TRUE(core.sessionSrv->hasSession(3)) << "the assistant's menu session did not start";
    ASSERT_TRUE(main->HasTutorPanel());
    Tutor* panel = main->TutorPanel();
    EXPECT_TRUE(panel->isVisible()) << "the session shows the panel";
    GcContainer* column = panel->getParent();
    ASSERT_NE(column, nullptr);
    const GcComponentVector& stacked = column->getChildren();
    EXPECT_EQ(stacked.indexOf(panel), stacked.indexOf(main->getToolsBar()) + 1) << "not below the tools bar";
    EXPECT_GT(panel->getHeight(), 0) << "laid out without room";
    createToolWindows();
    EXPECT_EQ(main->TutorPanel(), panel) << "made a second time";
    EXPECT_TRUE(panel->isVisible());
    destroyMainWindows();
    core.shutdown();
}

// The start's records are written once the window is on the screen, not while it is built: the
// usage log's file once, counting the start and keeping the first start's stamp, and the first
// run's stamp in the settings. The run's end writes the stored counters plus the run's (those the
// close sets replacing the stored ones) and the first run's stamp as the first session's. A start
// that ends before its window shows records the start all the same.
TEST(Core, TheStartIsRecordedOnceTheWindowIsOnTheScreen)
{
    ScratchProgram program;
    ASSERT_TRUE(loadStringTable(pmtest::binPath("/strings.txt").c_str()));
    const std::string path = program.file("crm.ini");
    auto stored = [&](const char* section, const char* key) {
        return std::string(GIniFile(GFileName(path.c_str())).readString(section, key, "").c_str());
    };
    for (const bool shows : {true, false}) {
        SCOPED_TRACE(shows);
        std::filesystem::remove(path);
        std::filesystem::remove(program.file("PictoMender.ini"));
        {
            GIniFile crm(GFileName(path.c_str()));
            ASSERT_TRUE(crm.writeStrings({{"Counters", "StandaloneRuns", "4"},
                                          {"Counters", "ZoomIn", "2"},
                                          {"Counters", "StatusBarEnabled", "1"},
                                          {"SESSION", "StartCount", "7"},
                                          {"SESSIONS", "StartSession", "01:02:03 04.05.2006"}}));
        }
        Core core;
        ASSERT_TRUE(core.init());
        installMainForm();
        core.userLogSrv->count("StandaloneRuns");
        ASSERT_TRUE(createMainWindows());
        auto* main = dynamic_cast<TMainForm*>(mainWindow());
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(stored("SESSION", "StartCount"), "7") << "counted while the window was built";
        auto firstRunStamp = [&] { return std::string(userIniValue(program, "Statistics", "FirstRunDate").c_str()); };
        EXPECT_EQ(firstRunStamp(), "") << "stamped while the window was built";
        if (shows) {
            ASSERT_TRUE(mainWindowHooks().startDefaultSession());
            main->Show();
            ASSERT_TRUE(pmvcl::waitUntilOnScreen(main, 10000));
            EXPECT_EQ(stored("SESSION", "StartCount"), "7") << "counted before the window was on the screen";
            EXPECT_EQ(firstRunStamp(), "");
            createToolWindows();
            EXPECT_EQ(stored("SESSION", "StartCount"), "8");
            const std::string firstRun = firstRunStamp();
            EXPECT_EQ(firstRun.size(), 19u) << firstRun;
            createToolWindows();
            EXPECT_EQ(stored("SESSION", "StartCount"), "8") << "counted twice";
            EXPECT_EQ(stored("SESSIONS", "StartSession"), "01:02:03 04.05.2006") << "the first start's stamp went";
            ASSERT_TRUE(main->getStatusBar()->isVisible());
            TCloseAction action = caNone;
            main->FormClose(action);
            EXPECT_EQ(stored("Counters", "StandaloneRuns"), "5");
            EXPECT_EQ(stored("Counters", "ZoomIn"), "2");
            EXPECT_EQ(stored("Counters", "StatusBarEnabled"), "1") << "the close's value is not the stored one";
            EXPECT_EQ(stored("SESSION", "EndCount"), "1");
            EXPECT_EQ(stored("SESSIONS", "StartSessionFirst"), firstRun);
            EXPECT_EQ(firstRunStamp(), firstRun) << "stamped again";
        }
        destroyMainWindows();
        EXPECT_EQ(stored("SESSION", "StartCount"), "8");
        EXPECT_NE(firstRunStamp(), "") << "a start that ended before the show went unstamped";
        core.shutdown();
    }
}

// 40 x 30 with a 10 x 10 object, in the program's own layered format.
bool writeTwoLayerPicture(LoaderSrv& loader, const std::string& path)
{
    PM::Picture picture(GSize(40, 30));
    if (!picture.insertLayer(new PM::Object(GPoint(5, 5), GSize(10, 10), &picture), 1))
        return false;
    return loader.save(GString(path.c_str()), picture, GFormat::PVI, nullptr) == kLoadDone;
}

// The tool windows made once the window shows are there, docked and working when first reached:
// the command line's layered picture finds the object manager listing both layers and the
// picture browser; the brush window shows the paint brush, as it always came up; the browsers'
// panes stand above the status bar. A request served before start-up made them (a later start's,
// while the window first came on the screen) makes them first. Made once only.
TEST(Core, ToolWindowsMadeAfterTheShowWorkWhenFirstReached)
{
    ScratchProgram program;
    ASSERT_TRUE(loadStringTable(pmtest::binPath("/strings.txt").c_str()));
    for (const bool requestFirst : {false, true}) {
        SCOPED_TRACE(requestFirst);
        Core core;
        ASSERT_TRUE(core.init());
        installMainForm();
        TMainForm* main = showMainWindowAsStartUp(!requestFirst);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(core.objectManager != nullptr, !requestFirst);
        TObjectManager* manager = core.objectManager;
        if (!requestFirst) {
            createToolWindows();
            EXPECT_EQ(core.objectManager, manager) << "made a second time";
        }

        const std::string picture = program.file("layers.pvi");
        ASSERT_TRUE(writeTwoLayerPicture(*core.loaderSrv, picture));
        (void)forwardCommandLine(main->Handle(), {GString(picture.c_str())});
        ASSERT_NE(mainWindowHooks().openTakenRequests, nullptr);
        mainWindowHooks().openTakenRequests();
        PM::Picture* opened = main->ActivePicture();
        ASSERT_NE(opened, nullptr) << "the command line's picture did not open";
        ASSERT_EQ(opened->layerCount(), 2);
        ASSERT_NE(core.objectManager, nullptr);
        ASSERT_NE(core.brushDialog, nullptr);
        ASSERT_NE(core.effectBrowser, nullptr);
        ASSERT_NE(core.pictureBrowser, nullptr);
        if (!requestFirst) {
            EXPECT_EQ(core.objectManager, manager);
        }

        ASSERT_NE(main->getObjectManagerForm(), nullptr);
        EXPECT_EQ(main->getObjectManagerForm()->getForm(), core.objectManager);
        ASSERT_NE(main->getBrushForm(), nullptr);
        EXPECT_EQ(main->getBrushForm()->getForm(), core.brushDialog);
        ASSERT_NE(main->PictureBrowserDock(), nullptr);
        ASSERT_NE(main->EffectBrowserDock(), nullptr);
        EXPECT_EQ(main->PictureBrowserDock()->pane(), core.pictureBrowser);
        EXPECT_EQ(main->EffectBrowserDock()->pane(), core.effectBrowser);
        for (GcComponent* docked : std::initializer_list<GcComponent*>{main->getObjectManagerForm(),
                                                                        main->getBrushForm(), main->EffectBrowserDock()})
            EXPECT_FALSE(docked->isVisible()) << "docked hidden";
        EXPECT_TRUE(main->PictureBrowserDock()->isVisible()) << "the picture browser shows from the start";
        GcContainer* south = main->getStatusBar()->getParent();
        ASSERT_NE(south, nullptr);
        const GcComponentVector& stacked = south->getChildren();
        const std::ptrdiff_t bar = stacked.indexOf(main->getStatusBar());
        EXPECT_EQ(stacked.indexOf(main->PictureBrowserDock()), bar - 2) << "the panes go above the status bar";
        EXPECT_EQ(stacked.indexOf(main->EffectBrowserDock()), bar - 1);

        EXPECT_EQ(core.objectManager->ShownPicture(), opened);
        EXPECT_EQ(core.objectManager->Grid()->RowCount(), 2);
        EXPECT_NE(core.pictureBrowser->itemOf(opened), nullptr);
        main->ObjectManagerTwMIClick();
        EXPECT_TRUE(main->getObjectManagerForm()->isVisible());
        EXPECT_TRUE(core.objectManager->Visible());

        ToolMode* paint = core.toolModeSrv->mode(ToolModeID(11));
        ASSERT_NE(paint, nullptr);
        EXPECT_EQ(core.brushDialog->Brush(), paint->brush());
        main->ToggleBrushWindow();
        EXPECT_TRUE(main->getBrushForm()->isVisible());
        EXPECT_TRUE(core.brushDialog->Visible());

        destroyMainWindows();
        EXPECT_EQ(core.objectManager, nullptr);
        EXPECT_EQ(core.brushDialog, nullptr);
        EXPECT_EQ(core.effectBrowser, nullptr);
        EXPECT_EQ(core.pictureBrowser, nullptr);
        core.shutdown();
    }
}

// The main window goes whether its tool windows were made (before its session or after) or not
// (the start ended before it showed); the core's places are empty after it, and the sanitizers
// see nothing freed twice or left over.
TEST(Core, TheMainWindowGoesWithOrWithoutItsToolWindows)
{
    ScratchProgram program;
    ASSERT_TRUE(loadStringTable(pmtest::binPath("/strings.txt").c_str()));
    enum class Made { Never, BeforeTheSession, AfterTheShow, WithoutASession };
    for (const Made made : {Made::Never, Made::BeforeTheSession, Made::AfterTheShow, Made::WithoutASession}) {
        SCOPED_TRACE(int(made));
        Core core;
        ASSERT_TRUE(core.init());
        installMainForm();
        ASSERT_TRUE(createMainWindows());
        auto* main = dynamic_cast<TMainForm*>(mainWindow());
        ASSERT_NE(main, nullptr);
        if (made == Made::BeforeTheSession || made == Made::WithoutASession)
            createToolWindows();
        if (made != Made::WithoutASession) {
            ASSERT_TRUE(mainWindowHooks().startDefaultSession());
        }
        if (made == Made::AfterTheShow) {
            main->Show();
            ASSERT_TRUE(pmvcl::waitUntilOnScreen(main, 10000));
            createToolWindows();
        }
        const bool docked = made == Made::BeforeTheSession || made == Made::AfterTheShow;
        EXPECT_EQ(main->getObjectManagerForm() != nullptr, docked);
        EXPECT_EQ(main->EffectBrowserDock() != nullptr, docked);
        EXPECT_EQ(main->PictureBrowserDock() != nullptr, made != Made::WithoutASession);
        EXPECT_EQ(core.objectManager != nullptr, made != Made::Never);
        destroyMainWindows();
        EXPECT_EQ(mainWindow(), nullptr);
        EXPECT_EQ(theConsole, nullptr);
        EXPECT_EQ(core.objectManager, nullptr);
        EXPECT_EQ(core.brushDialog, nullptr);
        EXPECT_EQ(core.effectBrowser, nullptr);
        EXPECT_EQ(core.pictureBrowser, nullptr);
        // Nothing is made without a main window.
        createToolWindows();
        EXPECT_EQ(core.objectManager, nullptr);
        core.shutdown();
    }
}

struct BridgeCase {
    bool attachAnswer;
    bool initAnswer;
    const char* callsDuringInit;
    const char* callsAtTheEnd;
};

class CoreBridge : public testing::TestWithParam<BridgeCase> {};

// The library is bound for the whole run: attached at init, detached and freed at shutdown; one
// that refuses the editor stops the start, and is still detached and freed.
TEST_P(CoreBridge, IsAttachedForTheRunAndFreedAtTheEnd)
{
    const BridgeCase& c = GetParam();
    ScratchProgram program;
    program.link("Bridge.so", pmtest::hostLibrary("RecordingBridge.so"));
    // Held open by the test as well, so its record outlives the core's unloading.
    void* handle = dlopen(program.file("Bridge.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr);
    auto reset = reinterpret_cast<RecordingBridgeResetFn>(dlsym(handle, "RecordingBridgeReset"));
    auto calls = reinterpret_cast<RecordingBridgeLogFn>(dlsym(handle, "RecordingBridgeLog"));
    reset(c.attachAnswer);
    {
        Core core;
        EXPECT_EQ(core.init(), c.initAnswer);
        EXPECT_STREQ(calls(), c.callsDuringInit);
        if (core.bridge)
            core.bridge->showServicesOverview();
    }
    EXPECT_STREQ(calls(), c.callsAtTheEnd);
    dlclose(handle);
}

INSTANTIATE_TEST_SUITE_P(Answers, CoreBridge,
                         testing::Values(BridgeCase{true, true, "instantiate;attach;", "instantiate;attach;overview;detach;delete;"},
                                         BridgeCase{false, false, "instantiate;attach;detach;delete;",
                                                    "instantiate;attach;detach;delete;"}));

// Pictures opened through the core's loaders count in the core's usage log.
TEST(Core, TheLoadersCountIntoTheUsageLog)
{
    ScratchProgram program;
    pmtest::ScratchDir pictures;
    const std::string path = pictures.write("tiny.ppm", std::string("P6 1 1 255\n") + std::string("\x01\x02\x03", 3));
    Core core;
    ASSERT_TRUE(core.init());
    PM::Picture* picture = nullptr;
    ASSERT_EQ(core.loaderSrv->load(path.c_str(), picture, 3, false, false, nullptr), kLoadDone);
    delete picture;
    EXPECT_EQ(core.userLogSrv->counter("LoadFileFormatPPM"), 1);
}

// The library that ships says plainly that it offers nothing, and poses as no service.
TEST(Core, TheShippedBridgeAnswersTheServicesOverviewWithAPlainMessage)
{
    ScratchProgram program;
    Core core;
    ASSERT_TRUE(core.init());
    testing::internal::CaptureStderr();
    core.bridge->showServicesOverview();
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("No online services are offered"), std::string::npos) << shown;
}

TEST(Core, ProductTitleAndSingleInstanceName)
{
    Core core;
    EXPECT_EQ(core.productTitle(true, true), GString("TALVEN Picto Mender 6"));
    EXPECT_EQ(core.productTitle(true, false), GString("TALVEN Picto Mender"));
    EXPECT_EQ(core.productTitle(false, true), GString("Picto Mender 6"));
    EXPECT_EQ(Core::singleInstanceName(), GString("TALVEN 6"));
    EXPECT_EQ(core.formatWithProductTitle(50097, true, true), GString("About TALVEN Picto Mender 6"));
    // An id without a text gives nothing, not a bare title.
    EXPECT_EQ(core.formatWithProductTitle(1, true, true), GString());
}

TEST(Core, SettingsFilesLiveInTheProgramFolderWhenItIsWritable)
{
    ScratchProgram program;
    Core core;
    EXPECT_EQ(core.progName(), GString());
    EXPECT_EQ(core.startCount(), 0);
    program.write("Install.cfg", "[Web]\nProgName=PM-STD-6\n");
    program.write("PictoMender.ini", "[Statistics]\nStartCount=41\n");
    EXPECT_EQ(core.progName(), GString("PM-STD-6"));
    EXPECT_EQ(core.startCount(), 41);
    core.incrementStartCount();
    EXPECT_EQ(userIniValue(program, "Statistics", "StartCount"), GString("42"));
}

// The splash's hidden panel parks unplaced controls for the whole run and goes with the core,
// before the splash form itself.
TEST(Core, TheSplashPanelParksControlsUntilTheCoreEnds)
{
    auto splash = std::make_unique<TNervDialog>();
    TCustomPanel* panel = splash->panel();
    ASSERT_NE(panel, nullptr);
    {
        Core core;
        core.setSplash(splash.get());
        EXPECT_EQ(core.splash, splash.get());
        EXPECT_EQ(core.splashPanel, panel);
        EXPECT_EQ(guiContext().parkingWindow, panel);
        EXPECT_FALSE(panel->Visible());
        EXPECT_EQ(splash->panel(), nullptr);
        splash->Show();
        core.closeSplash();
        EXPECT_FALSE(splash->Visible());
    }
    EXPECT_EQ(guiContext().parkingWindow, nullptr);
    // Only the start-up picture is left on the form.
    ASSERT_EQ(splash->Controls().size(), 1u);
    EXPECT_EQ(splash->Controls()[0], splash->image());
}

class CoreToolModes : public testing::Test {
protected:
    CoreToolModes()
    {
        core.toolModeSrv = new ToolModeSrv;
        core.windowHooks.pressToolButton = [this](ToolModeID id) { pressed.push_back(id); };
        core.windowHooks.showToolOptions = [this](ToolModeID id) { panels.push_back(id); };
    }
    ToolModeID current() const { return core.toolModeSrv->current(false)->id(); }
    // An active picture window on a picture with one object, the object current.
    void openPictureWithObjectCurrent()
    {
        picture = std::make_unique<PM::Picture>(GSize(8, 6));
        ASSERT_TRUE(picture->insertLayer(new PM::Object(GPoint(0, 0), GSize(4, 4), picture.get()), -1));
        ASSERT_TRUE(picture->setCurrentLayer(1));
        window = std::make_unique<canvastest::FakeWindow>(picture.get());
        shell.hooks.activeWindow = [this]() -> PictureWindow* { return window.get(); };
    }

    canvastest::ShellHooksGuard shell;
    std::unique_ptr<PM::Picture> picture;
    std::unique_ptr<canvastest::FakeWindow> window;
    Core core;
    std::vector<int> pressed, panels;
};

TEST_F(CoreToolModes, TheCurrentModeAgainChangesNothingUnlessForced)
{
    EXPECT_TRUE(core.setToolMode(tmHand, false));
    EXPECT_TRUE(core.setToolMode(tmHand, false));
    EXPECT_EQ(pressed, (std::vector<int>{tmHand}));
    EXPECT_TRUE(core.setToolMode(tmHand, true));
    EXPECT_EQ(pressed, (std::vector<int>{tmHand, tmHand}));
    EXPECT_EQ(panels, pressed);
    EXPECT_EQ(current(), tmHand);
    // An id no mode has leaves the current mode alone.
    EXPECT_FALSE(core.setToolMode(static_cast<ToolModeID>(50), true));
    EXPECT_EQ(current(), tmHand);
}

TEST_F(CoreToolModes, PushAndPopReturnOnceToTheModeBefore)
{
    core.popToolMode();
    EXPECT_TRUE(pressed.empty());
    ASSERT_TRUE(core.setToolMode(tmZoom, false));
    ASSERT_TRUE(core.pushToolMode(tmPipette));
    EXPECT_EQ(current(), tmPipette);
    core.popToolMode();
    EXPECT_EQ(current(), tmZoom);
    EXPECT_EQ(core.savedToolMode, 0);
    core.popToolMode();
    EXPECT_EQ(pressed, (std::vector<int>{tmZoom, tmPipette, tmZoom}));
}

TEST_F(CoreToolModes, SelectionToolsWorkOnTheBackground)
{
    openPictureWithObjectCurrent();
    ASSERT_TRUE(core.setToolMode(tmHand, false));
    EXPECT_EQ(picture->currentLayerIndex(), 1);
    ASSERT_TRUE(core.setToolMode(tmSelLasso, false));
    EXPECT_EQ(picture->currentLayerIndex(), 0);
}

// An effect asked for with a selection tool while an object is current is painted on instead;
// the session itself is refused while no effect can be made.
TEST_F(CoreToolModes, AnEffectOnAnObjectSwitchesToThePaintTool)
{
    EXPECT_FALSE(core.startEffect(tmSelForm, 6, -1));
    EXPECT_TRUE(pressed.empty());
    openPictureWithObjectCurrent();
    EXPECT_FALSE(core.startEffect(tmSelForm, 6, -1));
    EXPECT_EQ(pressed, (std::vector<int>{tmPaint}));
    EXPECT_EQ(picture->currentLayerIndex(), 1);
    EXPECT_FALSE(core.hasEffectSession());
    EXPECT_EQ(picture->currentModalSession(), nullptr);
    EXPECT_FALSE(core.endEffectSession(0, false));
}

} // namespace

namespace {

// The start count stays at the largest count a settings file can hold instead of overflowing.
TEST(Core, TheStartCountStopsAtItsLargestValue)
{
    struct Row {
        const char* stored;   // nullptr: no settings file
        const char* after;
    };
    const Row rows[] = {
        {nullptr, "1"},
        {"41", "42"},
        {"2147483646", "2147483647"},
        {"2147483647", "2147483647"},
        {"-3", "-2"},
    };
    for (const Row& row : rows) {
        ScratchProgram program;
        if (row.stored)
            program.write("PictoMender.ini", std::string("[Statistics]\nStartCount=") + row.stored + "\n");
        Core core;
        core.incrementStartCount();
        EXPECT_EQ(userIniValue(program, "Statistics", "StartCount"), GString(row.after)) << (row.stored ? row.stored : "none");
    }
}

// Lets another user reach the folder and what is in it (the test's own folders are private).
void openToOthers(const std::string& folder, mode_t mode)
{
    for (std::string above = folder.substr(0, folder.rfind('/')); above.size() > 1;
         above = above.substr(0, above.rfind('/'))) {
        struct stat st;
        if (::stat(above.c_str(), &st) == 0 && !(st.st_mode & S_IXOTH)) {
            ASSERT_EQ(::chmod(above.c_str(), (st.st_mode & 07777) | 0011), 0) << above;
        }
    }
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
}

// Presets are files the program writes: beside a program whose folder is writable, else in the
// user's data folder, seeded from the shipped ones.
TEST(Core, PresetsLiveInTheDataFolderWhenTheProgramFolderIsReadOnly)
{
    pmtest::ScratchDir data, config;
    ScratchProgram program;
    ASSERT_TRUE(std::filesystem::create_directory(program.file("presets")));
    program.write("presets/shipped.pst", "shipped");
    pmtest::ScopedEnv dataHome{"XDG_DATA_HOME", data.path()}, configHome{"XDG_CONFIG_HOME", config.path()};
    {
        Core core;
        ASSERT_TRUE(core.init());
        EXPECT_EQ(GString(core.presetSrv->folder()), GString((program.path() + "/presets/").c_str()));
    }
    // A program folder the user cannot write to: as root, the check runs as another user.
    openToOthers(data.path(), 0777);
    openToOthers(config.path(), 0777);
    openToOthers(program.path(), 0755);
    ASSERT_EQ(::chmod(program.file("presets").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(program.file("presets/shipped.pst").c_str(), 0644), 0);
    pmtest::ChildProcess child([&](int) {
        if (::geteuid() == 0)
            pmtest::becomeOtherUser();
        else if (::chmod(program.path().c_str(), 0555) != 0)
            return 2;
        Core core;
        if (!core.init())
            return 3;
        const std::string folder = data.path() + "/PictoMender/presets/";
        if (std::string(core.presetSrv->folder().c_str()) != folder)
            return 4;
        return pmtest::ScratchDir::read(folder + "shipped.pst") == "shipped" ? 0 : 5;
    });
    EXPECT_EQ(child.wait(), 0) << "3: no start, 4: presets beside the read-only program, 5: not seeded";
    ::chmod(program.path().c_str(), 0700);
}

} // namespace
