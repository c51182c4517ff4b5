// Where the main window puts screen captures: the next numbered "Screenshot" file of a folder, or
// a new window named by the unnamed counter; the end of the looped hot-key mode however its status
// dialog is closed; and its scan commands over SANE's "test" device.
#include "libs/GUI/GcButton.h"
#include "manage/capture/CaptureClass.h"
#include "manage/capture/CaptureDialog.h"
#include "model/picture/Picture.h"
#include "platform/twain/Twain.h"
#include "platform/vcl/InputEvents.h"
#include "platform/vcl/Menus.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/TestClock.h"
#include "tests/support/SaneTestDevice.h"
#include "tests/support/TestInChild.h"
#include "tests/support/XvfbChild.h"
#include "tests/ui/skin/ModalDialogSupport.h"
#include "ui/MainWindowServices.h"
#include "ui/skin/CaptureStatusDialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace mainwintest;

TEST_F(MainWindowTest, CapturesAreSavedUnderTheFolderNextNumber)
{
    struct Case {
        std::vector<const char*> present;
        const char* written;
    };
    const Case cases[] = {
        {{}, "Screenshot002.jpg"},
        {{"Screenshot041.jpg", "Screenshot007.png"}, "Screenshot042.jpg"},
        {{"Screenshot001.jpg"}, "Screenshot002.jpg"},
        {{"Screenshotabc.jpg", "Screenshot5x.jpg", "Other099.jpg"}, "Screenshot006.jpg"},
        {{"Screenshot1234.jpg"}, "Screenshot1235.jpg"},
        {{"Screenshot99999999999999999999999.jpg", "Screenshot010.jpg"}, "Screenshot011.jpg"},
    };
    auto w = makeWindow();
    int n = 0;
    for (const Case& c : cases) {
        const std::string folder = dir.file("shots" + std::to_string(n++));
        std::filesystem::create_directories(folder);
        for (const char* name : c.present)
            std::ofstream(folder + "/" + name) << "x";
        PM::Picture picture(GSize(5, 4));
        w->SaveCapturedPicture(&picture, 5, (folder + "/").c_str());
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + c.written)) << c.written;
        EXPECT_EQ(std::string(picture.fileName().c_str()), folder + "/" + c.written);
    }
}

// Past three digits the numbers go on, and a file that is there is never written over: not when
// the count crosses to four digits, and not when the folder cannot be listed.
TEST_F(MainWindowTest, CapturesNeverReplaceAFile)
{
    auto w = makeWindow();
    auto capture = [&](const std::string& folder) {
        PM::Picture picture(GSize(5, 4));
        w->SaveCapturedPicture(&picture, GFormat::PNG, (folder + "/").c_str());
        return std::filesystem::path(picture.fileName().c_str()).filename().string();
    };
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };

    const std::string crossing = dir.file("crossing");
    std::filesystem::create_directories(crossing);
    std::ofstream(crossing + "/Screenshot998.png") << "kept 998";
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i)
        names.push_back(capture(crossing));
    EXPECT_EQ(names, (std::vector<std::string>{"Screenshot999.png", "Screenshot1000.png", "Screenshot1001.png"}));
    EXPECT_EQ(bytes(crossing + "/Screenshot998.png"), "kept 998");
    for (const std::string& name : names)
        EXPECT_EQ(bytes(crossing + "/" + name).substr(1, 3), "PNG") << name;

    const std::string full = dir.file("full");
    std::filesystem::create_directories(full);
    std::ofstream(full + "/Screenshot999.png") << "kept 999";
    std::ofstream(full + "/Screenshot1000.png") << "kept 1000";
    EXPECT_EQ(capture(full), "Screenshot1001.png");
    EXPECT_EQ(capture(full), "Screenshot1002.png");
    EXPECT_EQ(bytes(full + "/Screenshot999.png"), "kept 999");
    EXPECT_EQ(bytes(full + "/Screenshot1000.png"), "kept 1000");

    // A folder that can be written but not listed: the first free name is found by trying.
    if (::geteuid() != 0) {
        const std::string hidden = dir.file("hidden");
        std::filesystem::create_directories(hidden);
        std::ofstream(hidden + "/Screenshot002.png") << "kept 002";
        ::chmod(hidden.c_str(), 0300);
        const std::string name = capture(hidden);
        ::chmod(hidden.c_str(), 0700);
        EXPECT_EQ(name, "Screenshot003.png");
        EXPECT_EQ(bytes(hidden + "/Screenshot002.png"), "kept 002");
        EXPECT_EQ(bytes(hidden + "/Screenshot003.png").substr(1, 3), "PNG");
    }
}

TEST_F(MainWindowTest, ACaptureForAMissingFolderIsNotWritten)
{
    pmtest::RecordedBoxes boxes;
    auto w = makeWindow();
    PM::Picture picture(GSize(5, 4));
    w->SaveCapturedPicture(&picture, 5, dir.file("gone/").c_str());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Target directory invalid!");
    EXPECT_FALSE(std::filesystem::exists(dir.file("gone")));
}

TEST_F(MainWindowTest, AShownCaptureIsAModifiedUnnamedWindow)
{
    auto w = makeWindow();
    ASSERT_TRUE(w->Capture());
    // The capture service reaches the window through the services table.
    ASSERT_TRUE(mainWindowServices().showCapturedPicture);
    const int before = w->PictureWindowCount();
    const int number = w->NextUnnamedNumber() + 1;
    mainWindowServices().showCapturedPicture(new PM::Picture(GSize(6, 3)), false);
    ASSERT_EQ(w->PictureWindowCount(), before + 1);
    PM::Picture* shown = w->ActivePicture();
    ASSERT_TRUE(shown);
    EXPECT_EQ(std::string(shown->fileName().c_str()), "Screenshot" + std::to_string(number));
    EXPECT_TRUE(shown->isModified());
    EXPECT_EQ(usage.counts["CapturedImages"], 1);
}

namespace {

template <typename Form>
Form* modalForm();

} // namespace

// A capture started from the menu gives the main window back as it was before, maximized or
// normal at its place: when the capture is shown (after a timer or a hot key), when a capture of
// the active window finds none and says so, and when the looped mode ends.
TEST_F(MainWindowTest, ACaptureGivesTheMainWindowBackItsStateAndPlace)
{
    enum Ending { kShown, kNoWindow, kLoopEnded };
    const struct {
        const char* what;
        bool maximized;
        bool hotKey, repeat;
        Ending ending;
    } cases[] = {
        {"maximized, timer, the capture shown", true, false, false, kShown},
        {"maximized, hot key, the capture shown", true, true, false, kShown},
        {"maximized, timer, no active window", true, false, false, kNoWindow},
        {"maximized, looped hot key ended", true, true, true, kLoopEnded},
        {"normal, timer, the capture shown", false, false, false, kShown},
        {"normal, timer, no active window", false, false, false, kNoWindow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeSettings(c.maximized ? "" : "[Form]\nLeft=20\nTop=30\nWidth=850\nHeight=640\nInitMax=0\n");
        pmtest::TestClock clock;
        pmtest::RecordedBoxes boxes;
        auto w = makeWindow();
        ASSERT_EQ(w->IsMaximized(), c.maximized);
        const GRect before = w->GetBoundsRect();
        CaptureClass* capture = w->Capture();
        ASSERT_TRUE(capture);
        CaptureParams params;
        capture->getParams(params);
        params.hotkeyMode = c.hotKey;
        params.repeat = c.repeat;
        params.timerSeconds = 5;
        params.saveToFile = false;
        params.area = c.ending == kNoWindow ? 1 : 0;
        (void)capture->setParams(params);
        capture->stop();

        bool statusShown = false;
        QTimer driver;
        driver.setInterval(0);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (auto* settings = modalForm<TCaptureDialog>()) {
                settings->StartClick();
            } else if (auto* status = modalForm<TCaptureStatusDialog>()) {
                statusShown = true;
                EXPECT_EQ(w->IsMaximized(), c.maximized) << "the looped mode leaves the window as it is";
                status->SetModalResult(mrOk);
            }
        });
        driver.start();
        w->FileCaptureItemClick();
        driver.stop();
        EXPECT_EQ(statusShown, c.ending == kLoopEnded);
        if (c.ending != kLoopEnded) {
            EXPECT_TRUE(w->IsMinimized()) << "out of the way of the capture";
            if (c.ending == kShown) {
                mainWindowServices().showCapturedPicture(new PM::Picture(GSize(6, 3)), true);
            } else {
                // Offscreen no window is active: the timer's capture of the active window finds none.
                clock.advance(5000);
                ASSERT_EQ(boxes.boxes.size(), 1u);
                EXPECT_EQ(boxes.boxes[0].text, "No active window found! Nothing has been captured.");
            }
        }
        EXPECT_FALSE(w->IsMinimized());
        EXPECT_EQ(w->IsMaximized(), c.maximized);
        EXPECT_EQ(w->GetBoundsRect(), before);
        capture->stop();
    }
}

namespace {

// Whether another client may take F9 without modifiers as a global key: refused while a client
// holds it. The trial grab ends with its connection.
bool f9IsFreeOnTheDesktop()
{
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(other)) {
        xcb_disconnect(other);
        ADD_FAILURE() << "no X connection";
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(other);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        other, xcb_get_keyboard_mapping(other, setup->min_keycode, std::uint8_t(setup->max_keycode - setup->min_keycode + 1)), nullptr);
    xcb_keycode_t f9 = 0;
    if (map) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        for (int i = 0; i < xcb_get_keyboard_mapping_keysyms_length(map) && !f9; ++i)
            if (syms[i] == 0xFFC6)   // F9
                f9 = xcb_keycode_t(setup->min_keycode + i / map->keysyms_per_keycode);
        std::free(map);
    }
    bool free = false;
    if (f9 != 0) {
        xcb_generic_error_t* error = xcb_request_check(
            other, xcb_grab_key_checked(other, 1, root, 0, f9, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        free = !error;
        std::free(error);
    } else {
        ADD_FAILURE() << "no key code gives F9";
    }
    xcb_disconnect(other);
    return free;
}

template <typename Form>
Form* modalForm()
{
    return dynamic_cast<Form*>(pmvcl::controlOfWidget(QApplication::activeModalWidget()));
}

void clickButton(GcButton& button)
{
    const GRect b = button.getBoundsRect();
    pmtest::mouseClick(*button.getHost(), TPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2));
}

} // namespace

// Global keys need an X server: the test runs in a child on an Xvfb of its own.
TEST(CaptureCommandsOnX, ClosingTheStatusDialogReleasesTheHotKey)
{
    pmtest::runOnX("MainWindowTest.DISABLED_ClosingTheStatusDialogReleasesTheHotKey");
}

TEST_F(MainWindowTest, DISABLED_ClosingTheStatusDialogReleasesTheHotKey)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    struct Way {
        const char* what;
        std::function<void(TCaptureStatusDialog&)> close;
    };
    const Way ways[] = {
        {"the desktop's close", [](TCaptureStatusDialog& d) { pmtest::windowOf(d)->close(); }},
        {"the title bar's close button", [](TCaptureStatusDialog& d) { skinformtest::clickCloseButton(d); }},
        {"the end button", [](TCaptureStatusDialog& d) { clickButton(*d.GetEndButton()); }},
    };
    auto w = makeWindow();
    CaptureClass* capture = w->Capture();
    ASSERT_TRUE(capture);
    // Looped hot-key mode on F9, chosen before and left armed by nothing.
    CaptureParams params;
    capture->getParams(params);
    params.hotkeyMode = true;
    params.repeat = true;
    params.saveToFile = false;
    params.hotkeyIndex = 3;
    ASSERT_TRUE(capture->setParams(params));
    capture->stop();
    ASSERT_TRUE(f9IsFreeOnTheDesktop());

    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        enum Stage { kSettings, kStatus, kClosed, kStuck } stage = kSettings;
        bool heldWhileShown = false;
        QTimer driver;
        driver.setInterval(0);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (stage == kSettings) {
                // The settings are not what this test is about: started as their Start button does.
                if (auto* settings = modalForm<TCaptureDialog>()) {
                    stage = kStatus;
                    settings->StartClick();
                }
            } else if (stage == kStatus) {
                if (auto* settings = modalForm<TCaptureDialog>()) {
                    stage = kStuck;
                    settings->SetModalResult(mrAbort);
                } else if (auto* status = modalForm<TCaptureStatusDialog>()) {
                    heldWhileShown = !f9IsFreeOnTheDesktop();
                    stage = kClosed;
                    way.close(*status);
                }
            } else if (auto* status = modalForm<TCaptureStatusDialog>()) {
                // The input did not end it: end it so that the test fails instead of hanging.
                stage = kStuck;
                status->SetModalResult(mrAbort);
            }
        });
        driver.start();
        w->FileCaptureItemClick();
        driver.stop();
        EXPECT_EQ(stage, kClosed);
        EXPECT_TRUE(heldWhileShown) << "the hot key was not armed while the status dialog stood";
        EXPECT_FALSE(capture->hotKeyRegistered());
        EXPECT_TRUE(f9IsFreeOnTheDesktop());
    }
}

namespace {

using pmtest::qtXConnection;

xcb_atom_t xAtom(const char* name)
{
    return pmtest::internAtom(qtXConnection(), name);
}

// A top-level window as the X server holds it, whatever the toolkit believes: whether it is on
// the screen, where its own pixels and input stand in root coordinates, and the states the window
// manager gave it.
struct XWindowFacts {
    bool viewable = false;
    QRect geometry;
    bool maximized = false;   // both ways
    bool hidden = false;      // minimised

    static XWindowFacts of(xcb_window_t window)
    {
        XWindowFacts f;
        xcb_connection_t* c = qtXConnection();
        if (!c)
            return f;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        if (auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr)) {
            f.viewable = a->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(a);
        }
        auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        auto* t = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
        if (g && t)
            f.geometry = QRect(t->dst_x, t->dst_y, g->width, g->height);
        std::free(g);
        std::free(t);
        const xcb_atom_t vert = xAtom("_NET_WM_STATE_MAXIMIZED_VERT"), horz = xAtom("_NET_WM_STATE_MAXIMIZED_HORZ");
        const xcb_atom_t hidden = xAtom("_NET_WM_STATE_HIDDEN");
        if (auto* p = xcb_get_property_reply(c, xcb_get_property(c, 0, window, xAtom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 32), nullptr)) {
            const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(p));
            bool v = false, h = false;
            for (int i = 0; i < xcb_get_property_value_length(p) / 4; ++i) {
                v = v || states[i] == vert;
                h = h || states[i] == horz;
                f.hidden = f.hidden || states[i] == hidden;
            }
            f.maximized = v && h;
            std::free(p);
        }
        return f;
    }
    std::string describe() const
    {
        std::ostringstream out;
        out << (viewable ? "viewable" : "not viewable") << (maximized ? ", maximized" : "") << (hidden ? ", hidden" : "")
            << " at " << geometry.x() << "," << geometry.y() << " " << geometry.width() << " x " << geometry.height();
        return out.str();
    }
};

// The left-button presses that reach a window, where they land (in its coordinates).
class PressRecorder : public QObject {
public:
    std::vector<QPoint> presses;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() == Qt::LeftButton)
                presses.push_back(m->position().toPoint());
        }
        return false;
    }
};

} // namespace

// After a capture the window manager gives the maximised main window back: the window must be
// drawn, and take the pointer, over the whole screen, not only at its normal size.
TEST(CaptureCommandsOnX, AMaximizedWindowComesBackWholeUnderAWindowManager)
{
    pmtest::runOnX("MainWindowTest.DISABLED_AMaximizedWindowComesBackWholeUnderAWindowManager", "1280x1024x24", true);
}

TEST_F(MainWindowTest, DISABLED_AMaximizedWindowComesBackWholeUnderAWindowManager)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_GT(screen.width(), 1024);
    ASSERT_GT(screen.height(), 768);
    const struct {
        const char* what;
        bool hotKey;
    } cases[] = {{"a timer of 2 s", false}, {"F9", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pmtest::TestClock clock;
        // No settings: maximised, with the normal bounds 1024 x 768, smaller than the screen.
        auto w = makeWindow();
        ASSERT_TRUE(w->IsMaximized());
        w->Show();
        const xcb_window_t window = xcb_window_t(w->Widget()->winId());
        XWindowFacts facts;
        const auto maximizedOnScreen = [&] {
            facts = XWindowFacts::of(window);
            return facts.viewable && facts.maximized && !facts.hidden && facts.geometry == screen;
        };
        ASSERT_TRUE(pmtest::pumpUntil(maximizedOnScreen, 10000)) << "shown: " << facts.describe();

        CaptureParams params;
        w->Capture()->getParams(params);
        params.area = 0;
        params.hotkeyMode = c.hotKey;
        params.hotkeyIndex = 3;
        params.repeat = false;
        params.timerSeconds = 2;
        params.saveToFile = false;
        params.includeCursor = false;
        (void)w->Capture()->setParams(params);
        w->Capture()->stop();
        QTimer driver;
        driver.setInterval(0);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            // The settings are not what this test is about: started as their Start button does.
            if (auto* settings = modalForm<TCaptureDialog>())
                settings->StartClick();
        });
        driver.start();
        w->FileCaptureItemClick();
        driver.stop();
        ASSERT_TRUE(pmtest::pumpUntil([&] { return (facts = XWindowFacts::of(window)).hidden || !facts.viewable; }, 10000))
            << "out of the way of the capture: " << facts.describe();

        const int before = w->PictureWindowCount();
        if (c.hotKey)
            ASSERT_EQ(std::system("xdotool key F9"), 0);
        else
            clock.advance(2000);
        ASSERT_TRUE(pmtest::pumpUntil([&] { return w->PictureWindowCount() == before + 1; })) << "the capture opened";
        EXPECT_TRUE(pmtest::pumpUntil(maximizedOnScreen, 10000)) << "back: " << facts.describe();

        // The bottom-right corner of the screen shows the window's own pixels, which are not the
        // black of a place nothing was drawn.
        const QRect corner(screen.right() - 15, screen.bottom() - 15, 16, 16);
        QImage shown, own;
        const bool drawn = pmtest::pumpUntil([&] {
            shown = QGuiApplication::primaryScreen()->grabWindow(0, corner.x(), corner.y(), corner.width(), corner.height())
                        .toImage().convertToFormat(QImage::Format_RGB32);
            own = w->Widget()->grab(corner.translated(-facts.geometry.topLeft())).toImage().convertToFormat(QImage::Format_RGB32);
            return !shown.isNull() && shown == own;
        }, 10000);
        EXPECT_TRUE(drawn) << "the screen's corner shows " << std::hex << (shown.isNull() ? 0u : shown.pixel(8, 8))
                           << ", the window draws " << (own.isNull() ? 0u : own.pixel(8, 8));
        int black = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                black += (shown.pixel(x, y) & 0xFFFFFFu) == 0;
        EXPECT_LT(black, corner.width() * corner.height()) << "the corner is black";

        // A click there, through the X server, reaches the window at that place.
        PressRecorder recorder;
        w->Widget()->windowHandle()->installEventFilter(&recorder);
        const QPoint at = corner.center();
        ASSERT_EQ(std::system(("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1").c_str()), 0);
        EXPECT_TRUE(pmtest::pumpUntil([&] { return !recorder.presses.empty(); }, 5000)) << "the click did not reach the window";
        if (!recorder.presses.empty()) {
            EXPECT_EQ(recorder.presses.front(), at - facts.geometry.topLeft());
        }
        w->Widget()->windowHandle()->removeEventFilter(&recorder);
    }
}

// SANE reads where its configuration lives once per process: the scan tests run in a child of
// their own, whose first start of SANE sees the test device.
TEST(ScanCommands, ScanItemsAreOffWhileAScanRunsAndComeBackAfter)
{
    const pmtest::ChildRun run = pmtest::runTestInChild("MainWindowTest.DISABLED_ScanItemsAreOffWhileAScanRunsAndComeBackAfter", {});
    EXPECT_TRUE(run.passed()) << run.output;
}

TEST(ScanCommands, TheChosenScannerLastsAcrossRuns)
{
    const pmtest::ChildRun run = pmtest::runTestInChild("MainWindowTest.DISABLED_TheChosenScannerLastsAcrossRuns", {});
    EXPECT_TRUE(run.passed()) << run.output;
}

// The window starts without loading SANE; the File menu asks it. Each program is fresh, so that
// nothing else has loaded SANE's library before.
TEST(ScanCommands, TheWindowStartsWithoutSaneAndTheFileMenuAsksIt)
{
    const pmtest::ChildRun run = pmtest::runTestInChild("MainWindowTest.DISABLED_TheWindowStartsWithoutSaneAndTheFileMenuAsksIt", {});
    EXPECT_TRUE(run.passed()) << run.output;
}

namespace {

// SANE's "test" device as the only scanner; set before the window first starts SANE.
void useTestScanner(const pmtest::ScratchDir& dir)
{
    std::ofstream(dir.file("dll.conf")) << "test\n";
    std::ofstream(dir.file("test.conf")) << "number_of_devices 2\nmode Gray\nresolution 25\n";
    ::setenv("SANE_CONFIG_DIR", dir.path().c_str(), 1);
    pmtest::keepSaneTestModuleLoaded();
}

QWidget* sourceDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "ScanSourceDialog" && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

TEST_F(MainWindowTest, DISABLED_ScanItemsAreOffWhileAScanRunsAndComeBackAfter)
{
    useTestScanner(dir);
    auto w = makeWindow();
    ASSERT_TRUE(w->menuItem(Mi::ScanItem)->Enabled);
    ASSERT_TRUE(w->menuItem(Mi::SelectSourceItem)->Enabled);
    w->menuItem(Mi::ScanItem)->Click();
    EXPECT_FALSE(w->menuItem(Mi::ScanItem)->Enabled);
    EXPECT_FALSE(w->menuItem(Mi::SelectSourceItem)->Enabled);
    // Opening the menu meanwhile does not bring them back.
    w->menuItem(Mi::FileMI)->Click();
    w->menuItem(Mi::TWAINItem)->Click();
    EXPECT_FALSE(w->menuItem(Mi::ScanItem)->Enabled);
    QWidget* dialog = nullptr;
    ASSERT_TRUE(pmtest::pumpUntil([&] { return (dialog = sourceDialog()) != nullptr; }));
    // Scan: the sheet opens as a new window named by the unnamed counter.
    const int before = w->PictureWindowCount();
    auto* scan = dialog->findChild<QPushButton*>("scan");
    ASSERT_TRUE(scan);
    QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {}, scan->mapTo(dialog, scan->rect().center()));
    ASSERT_TRUE(pmtest::pumpUntil([&] { return w->menuItem(Mi::ScanItem)->Enabled; }, 20000));
    EXPECT_TRUE(w->menuItem(Mi::SelectSourceItem)->Enabled);
    EXPECT_EQ(w->PictureWindowCount(), before + 1);
    ASSERT_TRUE(w->ActivePicture());
    EXPECT_EQ(std::string(w->ActivePicture()->fileName().c_str()).rfind("Unnamed", 0), 0u);
    EXPECT_EQ(usage.counts["ScannedImages"], 1);
}

TEST_F(MainWindowTest, DISABLED_TheWindowStartsWithoutSaneAndTheFileMenuAsksIt)
{
    const auto saneLoaded = [] {
        void* library = ::dlopen("libsane.so.1", RTLD_LAZY | RTLD_NOLOAD);
        if (library)
            ::dlclose(library);
        return library != nullptr;
    };
    struct Case {
        const char* library;
        bool offered;
    };
    // The missing library first: its row must not load the real one.
    for (const Case& c : {Case{"libsane-not-installed.so.1", false}, Case{"", true}}) {
        pmtwain::setSaneLibraryName(c.library);
        auto w = makeWindow();
        EXPECT_FALSE(saneLoaded()) << c.library;
        EXPECT_TRUE(w->menuItem(Mi::ScanItem)->Enabled) << c.library;
        EXPECT_TRUE(w->menuItem(Mi::SelectSourceItem)->Enabled) << c.library;
        if (c.offered)
            useTestScanner(dir);
        w->menuItem(Mi::FileMI)->Click();
        EXPECT_EQ(w->menuItem(Mi::TWAINItem)->Enabled, c.offered) << c.library;
        EXPECT_EQ(w->menuItem(Mi::ScanItem)->Enabled, c.offered) << c.library;
        EXPECT_EQ(w->menuItem(Mi::SelectSourceItem)->Enabled, c.offered) << c.library;
        if (!c.offered) {
            EXPECT_FALSE(saneLoaded()) << "nothing falls back to the real library";
        }
    }
}

TEST_F(MainWindowTest, DISABLED_TheChosenScannerLastsAcrossRuns)
{
    useTestScanner(dir);
    {
        auto w = makeWindow();
        const auto previous = pmtwain::setSourceChooser([](const std::vector<std::string>&, int) { return 1; });
        w->menuItem(Mi::SelectSourceItem)->Click();
        pmtwain::setSourceChooser(previous);
    }
    EXPECT_EQ(std::string(settings().readString("Twain", "Source", "").c_str()), "test:1");
    pmtwain::setDefaultSource("");
    auto w = makeWindow();
    EXPECT_EQ(pmtwain::defaultSource(), "test:1");
}
