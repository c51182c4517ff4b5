// The screen-capture service and its dialog offscreen, on a desktop of the test's (known screen
// pixels, active window and cursor, recorded hot keys) and a main window that records what it
// is handed: hot keys, arming and disarming by hot key and timer, areas, the cursor, delivery,
// the stored format and folders, and the dialog's folder list and checks.
#include "libs/GCL/GIniFile.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/NumberEdit.h"
#include "manage/capture/CaptureClass.h"
#include "manage/capture/CaptureDialog.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/HotKeys.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestSupport.h"
#include "ui/MainWindowServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using pmwin32::CursorImage;
using pmwin32::ScreenRect;

// Screen pixel (x, y) is 0xFF000000 | x << 12 | y, so that every copied pixel tells where it
// came from.
std::uint32_t screenPixel(int x, int y)
{
    // For (3, 5) this gives 0xFF003005: x sits in the bits from 12 up and y in the low twelve, so
    // each coordinate below 4096 stays apart under the opaque alpha, which holds for the 640 x 480
    // screen used here.
    return 0xFF000000u | std::uint32_t(x) << 12 | std::uint32_t(y);
}

// Answers the capture service's desktop calls from plain fields that a test sets beforehand, and
// records what it was asked so the test can check it afterwards.
struct FakeDesktop : CaptureDesktop {
    struct HotKey {
        int id;
        unsigned modifiers, key;
    };
    std::vector<HotKey> registered;   // live registrations
    // Never shrinks on unregister, so a test can tell that no key was registered at all, even one
    // released later.
    std::vector<HotKey> registrations;   // every one made
    // When true, every registerHotKey call fails before anything is recorded.
    bool keyHeldElsewhere = false;
    // foregroundWindow still fills in both rectangles when this is false; only its return value
    // changes.
    bool hasWindow = true;
    // Left, top, right, bottom with right and bottom exclusive: the frame is 320 x 240 at (100,
    // 50), and the client is 312 x 206 at (104, 80).
    ScreenRect frame{100, 50, 420, 290}, client{104, 80, 416, 286};
    GSize screen{640, 480};
    bool hasCursor = false;
    CursorImage cursorImage;
    // One entry per copyScreen call, in call order.
    std::vector<ScreenRect> copies;

    bool registerHotKey(int id, unsigned modifiers, unsigned key) override
    {
        if (keyHeldElsewhere)
            return false;
        // A second registration under an id that is still live is refused, so a service that
        // rearms without unregistering first would fail here.
        for (const HotKey& h : registered)
            if (h.id == id)
                return false;
        registered.push_back({id, modifiers, key});
        registrations.push_back({id, modifiers, key});
        return true;
    }
    void unregisterHotKey(int id) override
    {
        // Removes every live entry with the id; an id never registered is a no-op, and the
        // registrations history is left as it was.
        std::erase_if(registered, [id](const HotKey& h) { return h.id == id; });
    }
    bool foregroundWindow(ScreenRect& f, ScreenRect& c) override
    {
        // Both rectangles are written even when no window is reported, so the service must go by
        // the return value, not by the rectangles.
        f = frame;
        c = client;
        return hasWindow;
    }
    GSize screenSize() override { return screen; }
    bool copyScreen(const ScreenRect& r, std::vector<std::uint32_t>& pixels) override
    {
        copies.push_back(r);
        pixels.clear();
        // Row by row from the top with exclusive right and bottom edges; an empty rectangle such
        // as {10, 10, 10, 40} yields no pixels but still returns true.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                pixels.push_back(screenPixel(x, y));
        return true;
    }
    bool cursor(CursorImage& c) override
    {
        // hasCursor starts false, so grabs carry no cursor unless a test turns it on.
        c = cursorImage;
        return hasCursor;
    }
};

// Routes the main window's save, show and failure callbacks into vectors that the tests inspect.
class CaptureTest : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        // Points the user settings at the scratch folder, where FormatAndFoldersLastAcrossRuns
        // reads back what the service stored.
        guiContext().userIniPath = GFileName(dir.file("user.ini").c_str());
        MainWindowServices& s = mainWindowServices();
        s.saveCapturedPicture = [this](PM::Picture* p, std::uint8_t format, const GString& folder) {
            // Only size, format and folder are kept; unlike the show callback, this one does not
            // take the picture into a unique_ptr.
            saved.push_back({p->size(), format, folder.c_str()});
        };
        s.showCapturedPicture = [this](PM::Picture* p, bool front) {
            // The show callback takes ownership, so shown pictures are deleted with the fixture.
            shown.emplace_back(p);
            broughtToFront.push_back(front);
        };
        s.showCaptureFailure = [this](const GString& message) { failures.push_back(message.c_str()); };
    }
    void TearDown() override
    {
        // Resetting the services drops the lambdas that capture this fixture, so later code cannot
        // call into a destroyed test.
        mainWindowServices() = MainWindowServices();
        guiContext().userIniPath = GFileName("");
    }
    // A service on a fake desktop the test keeps a hand on.
    std::unique_ptr<CaptureClass> makeCapture()
    {
        // The service owns the desktop; the raw pointer stays valid only while the returned
        // service lives, and each call repoints it to the newest desktop.
        auto d = std::make_unique<FakeDesktop>();
        desktop = d.get();
        return std::make_unique<CaptureClass>(std::move(d));
    }
    std::string folder(const std::string& name)
    {
        std::filesystem::create_directories(dir.file(name));
        // The trailing slash matches how the stored folders are compared in
        // FormatAndFoldersLastAcrossRuns.
        return dir.file(name) + "/";
    }

    struct Saved {
        GSize size;
        int format;
        std::string folder;
    };
    pmtest::ScratchDir dir;
    FakeDesktop* desktop = nullptr;
    std::vector<Saved> saved;
    std::vector<std::unique_ptr<PM::Picture>> shown;
    std::vector<bool> broughtToFront;
    std::vector<std::string> failures;
};

TEST_F(CaptureTest, HotKeyEntriesRegisterTheirFunctionKeyAndModifier)
{
    struct Case {
        int index;
        unsigned modifiers, key;
    };
    // The table follows one pattern: index / 12 picks no modifier, Alt or Ctrl, and the key runs
    // from F12 down to F1 within each twelve; for index 13, 13 / 12 = 1 gives Alt and 13 % 12 = 1
    // gives F11.
    const Case cases[] = {{0, 0, VK_F1 + 11}, {3, 0, VK_F1 + 8}, {11, 0, VK_F1}, {12, MOD_ALT, VK_F1 + 11},
                          {13, MOD_ALT, VK_F1 + 10}, {24, MOD_CONTROL, VK_F1 + 11}, {35, MOD_CONTROL, VK_F1}};
    auto capture = makeCapture();
    for (const Case& c : cases) {
        CaptureParams p;
        p.hotkeyIndex = c.index;
        EXPECT_TRUE(capture->setParams(p)) << c.index;
        // Still exactly one live key after each setParams, so each rearm released the key from the
        // previous case.
        ASSERT_EQ(desktop->registered.size(), 1u) << c.index;
        // Every index registers under the same id.
        EXPECT_EQ(desktop->registered[0].id, 0xA000);
        EXPECT_EQ(desktop->registered[0].modifiers, c.modifiers) << c.index;
        EXPECT_EQ(desktop->registered[0].key, c.key) << c.index;
    }
}

TEST_F(CaptureTest, RearmingReleasesTheEarlierHotKeyWhateverTheNewMode)
{
    pmtest::TestClock clock;
    auto capture = makeCapture();
    CaptureParams p;
    p.repeat = true;
    // Looped hot key mode is the default, which registers one key.
    capture->setParams(p);
    ASSERT_EQ(desktop->registered.size(), 1u);
    // Switching to the timer must not leave the looped hot key capturing beside it.
    p.hotkeyMode = false;
    p.timerSeconds = 2;
    capture->setParams(p);
    EXPECT_TRUE(desktop->registered.empty());
    EXPECT_TRUE(capture->timerRunning());
    // And back: the timer stops, one key is registered.
    p.hotkeyMode = true;
    capture->setParams(p);
    EXPECT_FALSE(capture->timerRunning());
    EXPECT_EQ(desktop->registered.size(), 1u);
    // Runs well past the 2 s timer; had the timer survived the switch back, a capture would show
    // up here.
    clock.advance(5000);
    EXPECT_TRUE(shown.empty());
}

TEST_F(CaptureTest, TimerModeCapturesOncePerArmingRepeatOrNot)
{
    pmtest::TestClock clock;
    auto capture = makeCapture();
    for (bool repeat : {false, true}) {
        // The same service is reused for both passes, so the earlier pass's picture is cleared.
        shown.clear();
        CaptureParams p;
        p.hotkeyMode = false;
        p.repeat = repeat;
        p.timerSeconds = 3;
        capture->setParams(p);
        // The timer fires exactly at 3000 ms: nothing after 2999, one picture after the next
        // millisecond.
        clock.advance(2999);
        EXPECT_TRUE(shown.empty()) << repeat;
        clock.advance(1);
        EXPECT_EQ(shown.size(), 1u) << repeat;
        // Thirty more seconds bring no second picture, so repeat does not re-arm the timer.
        clock.advance(30000);
        EXPECT_EQ(shown.size(), 1u) << repeat;
        EXPECT_FALSE(capture->timerRunning());
        // Timer mode never registers a key, not even briefly.
        EXPECT_TRUE(desktop->registrations.empty());
    }
}

TEST_F(CaptureTest, LoopedHotKeyCapturesEveryPressUntilStopped)
{
    auto capture = makeCapture();
    CaptureParams p;
    p.repeat = true;
    capture->setParams(p);
    for (int i = 0; i < 3; ++i)
        capture->onHotKey();
    ASSERT_EQ(shown.size(), 3u);
    // The editor stays where it is while the user goes on capturing.
    EXPECT_EQ(broughtToFront, std::vector<bool>(3, false));
    EXPECT_EQ(desktop->registered.size(), 1u);
    capture->stop();
    EXPECT_TRUE(desktop->registered.empty());

    // Without repeat the first press disarms, and the picture brings the editor up.
    p.repeat = false;
    capture->setParams(p);
    capture->onHotKey();
    // Without repeat, the first press releases the key.
    EXPECT_TRUE(desktop->registered.empty());
    EXPECT_EQ(broughtToFront.back(), true);
}

TEST_F(CaptureTest, AKeyHeldElsewhereFailsSilently)
{
    // Collects any message box raised while it lives; the failure here must raise none.
    pmtest::RecordedBoxes boxes;
    auto capture = makeCapture();
    desktop->keyHeldElsewhere = true;
    CaptureParams p;
    EXPECT_FALSE(capture->setParams(p));
    EXPECT_FALSE(capture->hotKeyRegistered());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(CaptureTest, AreasGrabScreenFrameOrClient)
{
    struct Case {
        int area;
        ScreenRect expected;
    };
    // Areas 0, 1 and 2 map to the whole screen, the frame and the client; the cursor is left out
    // so the corner pixels are exact screen pixels.
    const Case cases[] = {{0, {0, 0, 640, 480}}, {1, {100, 50, 420, 290}}, {2, {104, 80, 416, 286}}};
    auto capture = makeCapture();
    for (const Case& c : cases) {
        CaptureParams p;
        p.area = c.area;
        p.includeCursor = false;
        capture->setParams(p);
        std::unique_ptr<PM::Picture> picture(capture->grab());
        ASSERT_TRUE(picture) << c.area;
        // For area 1 this is 320 x 240, the frame's right minus left by bottom minus top.
        ASSERT_EQ(picture->size(), GSize(c.expected.width(), c.expected.height())) << c.area;
        const PixMapARGB32* map = picture->background()->pixMap();
        // Corners carry the screen pixels of the rectangle's corners, upright.
        EXPECT_EQ(map->row(0)[0], screenPixel(c.expected.left, c.expected.top)) << c.area;
        // The last row and column come from right - 1 and bottom - 1 because those edges are
        // exclusive; for area 2 this is screenPixel(415, 285).
        EXPECT_EQ(map->row(c.expected.height() - 1)[c.expected.width() - 1],
                  screenPixel(c.expected.right - 1, c.expected.bottom - 1))
            << c.area;
    }
}

TEST_F(CaptureTest, AnEmptyAreaDeliversNothing)
{
    auto capture = makeCapture();
    struct Case {
        int area;
        bool window;
        ScreenRect client;
    };
    // Cases: a client of no width for area 2, no window for area 1, and area 3, which is outside
    // the three areas the other tests use.
    const Case cases[] = {{2, true, {10, 10, 10, 40}}, {1, false, {0, 0, 5, 5}}, {3, true, {0, 0, 5, 5}}};
    for (const Case& c : cases) {
        desktop->hasWindow = c.window;
        desktop->client = c.client;
        // With this table, every case gets the empty frame {10, 10, 10, 10}, since no row has area
        // 1 together with a window.
        desktop->frame = c.window && c.area == 1 ? c.client : ScreenRect{10, 10, 10, 10};
        CaptureParams p;
        p.area = c.area;
        p.saveToFile = true;
        // A folder is given so that a missing folder is not the reason nothing is saved.
        p.folders.push_back(GFileName(folder("out").c_str()));
        capture->setParams(p);
        capture->onHotKey();
    }
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(shown.empty());
}

// A capture of the active window (or its content) that finds no window says so, by timer and by
// hot key, in either output mode; nothing is opened or saved. The whole screen always has pixels,
// and a window whose area is empty is dropped without a word, as before.
TEST_F(CaptureTest, AnActiveWindowCaptureWithoutAWindowSaysSo)
{
    pmtest::TestClock clock;
    auto capture = makeCapture();
    const std::string noWindow = "No active window found! Nothing has been captured.";
    const struct {
        int area;
        bool window;
        bool hotKey;
        bool saveToFile;
        // failures and results are the expected counts; results counts shown plus saved pictures.
        std::size_t failures, results;
    } cases[] = {
        {1, false, false, false, 1, 0}, {2, false, false, true, 1, 0}, {1, false, true, false, 1, 0},
        {2, false, true, true, 1, 0},   {0, false, false, false, 0, 1}, {1, true, false, false, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "area " << c.area << (c.window ? " with" : " without") << " a window"
                                        << (c.hotKey ? " by hot key" : " by timer"));
        failures.clear();
        shown.clear();
        saved.clear();
        desktop->hasWindow = c.window;
        CaptureParams p;
        p.area = c.area;
        p.hotkeyMode = c.hotKey;
        // Matches the clock.advance(2000) used by the timer rows; the hot key rows ignore it.
        p.timerSeconds = 2;
        p.saveToFile = c.saveToFile;
        p.folders.push_back(GFileName(folder("out").c_str()));
        capture->setParams(p);
        if (c.hotKey)
            capture->onHotKey();
        else
            clock.advance(2000);
        ASSERT_EQ(failures.size(), c.failures);
        if (c.failures) {
            EXPECT_EQ(failures[0], noWindow);
        }
        EXPECT_EQ(shown.size() + saved.size(), c.results);
        // Timer rows have fired their single shot and hot key rows started no timer, so none may
        // remain.
        EXPECT_FALSE(capture->timerRunning());
    }
    // A window of no width is no picture and no message.
    failures.clear();
    shown.clear();
    desktop->hasWindow = true;
    desktop->client = ScreenRect{10, 10, 10, 40};
    CaptureParams p;
    p.area = 2;
    capture->setParams(p);
    capture->onHotKey();
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(shown.empty());
}

TEST_F(CaptureTest, CursorLandsAtPositionLessHotSpotAndOriginClipped)
{
    // A 4 x 3 cursor, opaque, each pixel its own colour; the hot spot at (1, 2).
    CursorImage cursor;
    cursor.width = 4;
    cursor.height = 3;
    cursor.hotX = 1;
    cursor.hotY = 2;
    for (int i = 0; i < 12; ++i)
        cursor.pixels.push_back(0xFF000000u | std::uint32_t(0x100 + i));
    struct Case {
        GPoint position;   // on the screen
        GPoint origin;     // of the picture on the screen
        int drawn;         // cursor pixels that must land
    };
    // Traced with the hot spot (1, 2) and origin (30, 20): position (50, 40) puts the cursor's
    // top-left at (49, 38), which is picture (19, 18), so all 12 pixels land; (30, 21) gives
    // picture (-1, -1), leaving 3 columns by 2 rows = 6; (69, 40) gives (38, 18), leaving 2
    // columns by 3 rows = 6; (100, 100) and (10, 10) fall wholly outside.
    const Case cases[] = {{{50, 40}, {30, 20}, 12}, {{30, 21}, {30, 20}, 6}, {{69, 40}, {30, 20}, 6},
                          {{100, 100}, {30, 20}, 0}, {{10, 10}, {30, 20}, 0}};
    for (const Case& c : cases) {
        constexpr int w = 40, h = 30;
        // A pixel still opaque black counts as untouched.
        std::vector<std::uint32_t> pixels(w * h, 0xFF000000u);
        cursor.x = c.position.x;
        cursor.y = c.position.y;
        drawCursorInto(pixels.data(), w, h, c.origin, cursor);
        int drawn = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (pixels[y * w + x] == 0xFF000000u)
                    continue;
                ++drawn;
                // The pixel is the cursor's own at the matching place.
                const int cx = x + c.origin.x - (c.position.x - cursor.hotX);
                const int cy = y + c.origin.y - (c.position.y - cursor.hotY);
                ASSERT_TRUE(cx >= 0 && cx < 4 && cy >= 0 && cy < 3) << x << "," << y;
                EXPECT_EQ(pixels[y * w + x], cursor.pixels[cy * 4 + cx]);
            }
        EXPECT_EQ(drawn, c.drawn) << c.position.x << "," << c.position.y;
    }
}

TEST_F(CaptureTest, CursorGoesIntoTheGrabAndBlendsItsShadow)
{
    auto capture = makeCapture();
    desktop->hasCursor = true;
    CursorImage& cursor = desktop->cursorImage;
    cursor.width = 2;
    cursor.height = 1;
    cursor.pixels = {0xFFFFFFFFu, 0x80000000u};   // white, then half-transparent black
    cursor.x = 110;
    cursor.y = 60;
    CaptureParams p;
    p.area = 1;
    // Area 1 starts at (100, 50), so with the hot spot left at its default the white pixel is
    // expected at picture (10, 10).
    capture->setParams(p);
    std::unique_ptr<PM::Picture> picture(capture->grab());
    ASSERT_TRUE(picture);
    const PixMapARGB32* map = picture->background()->pixMap();
    EXPECT_EQ(map->row(10)[10], 0xFFFFFFFFu);
    // The half-transparent pixel covers screen (111, 60); its alpha 0x80 keeps about 127/255 of
    // each colour channel below, and the tolerance of 1 allows for rounding.
    const std::uint32_t under = screenPixel(111, 60);
    const std::uint32_t half = map->row(10)[11];
    EXPECT_EQ(half >> 24, 0xFFu);
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(int((half >> shift) & 0xFF), int(((under >> shift) & 0xFF) * 127 / 255), 1) << shift;
    // The column after the cursor is the plain screen pixel.
    EXPECT_EQ(map->row(10)[12], screenPixel(112, 60));
}

TEST_F(CaptureTest, SaveModeHandsTheFirstFolderAndFormatOrDropsWithoutFolder)
{
    auto capture = makeCapture();
    CaptureParams p;
    p.saveToFile = true;
    p.format = 11;
    // No folders yet: the capture is dropped, neither saved nor shown.
    capture->setParams(p);
    capture->onHotKey();
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(shown.empty());

    p.folders.push_back(GFileName("/first/"));
    p.folders.push_back(GFileName("/second/"));
    capture->setParams(p);
    capture->onHotKey();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].folder, "/first/");
    EXPECT_EQ(saved[0].format, 11);
    // The default area grabs the whole 640 x 480 screen.
    EXPECT_EQ(saved[0].size, GSize(640, 480));
    EXPECT_TRUE(shown.empty());
}

TEST_F(CaptureTest, FormatAndFoldersLastAcrossRuns)
{
    // No "Capture" section: JPG.
    {
        auto capture = makeCapture();
        CaptureParams p;
        // Format 5 and no folders are what getParams gives when the settings hold no "Capture"
        // section.
        capture->getParams(p);
        EXPECT_EQ(p.format, 5);
        EXPECT_TRUE(p.folders.empty());
        // Twelve folders, of which the first ten are written.
        for (int i = 0; i < 12; ++i)
            p.folders.push_back(GFileName(folder("f" + std::to_string(i)).c_str()));
        p.format = 1;
        capture->setParams(p);
    }
    GIniFile ini(dir.file("user.ini").c_str());
    EXPECT_EQ(ini.readInt("Capture", "Format", -1), 1);
    // Keys run from DestDir0, so DestDir9 holds the tenth folder and DestDir10 is never written.
    EXPECT_EQ(std::string(ini.readString("Capture", "DestDir9", "").c_str()), folder("f9"));
    EXPECT_TRUE(ini.readString("Capture", "DestDir10", "").isEmpty());
    // A folder that is gone is skipped; an empty key ends the list.
    std::filesystem::remove(dir.file("f1"));
    ASSERT_TRUE(ini.writeString("Capture", "DestDir4", ""));
    auto capture = makeCapture();
    CaptureParams p;
    capture->getParams(p);
    EXPECT_EQ(p.format, 1);
    // f1 is skipped because it is gone, and the blank DestDir4 ends the list, so f5 to f9 are not
    // read.
    ASSERT_EQ(p.folders.size(), 3u);
    EXPECT_EQ(std::string(p.folders[0].c_str()), folder("f0"));
    EXPECT_EQ(std::string(p.folders[1].c_str()), folder("f2"));
    EXPECT_EQ(std::string(p.folders[2].c_str()), folder("f3"));
}

TEST_F(CaptureTest, DialogShowsAndReturnsTheSettings)
{
    CaptureParams in;
    in.area = 2;
    in.hotkeyMode = false;
    in.includeCursor = false;
    in.hotkeyIndex = 17;
    in.repeat = true;
    in.timerSeconds = 42;
    in.saveToFile = true;
    in.format = 1;
    TCaptureDialog dialog(nullptr, in);
    // Timer mode disables the hot key list and the repeat box; save mode enables the format combo
    // and the folder button.
    EXPECT_TRUE(dialog.AreaButton(2)->Checked());
    EXPECT_FALSE(dialog.HotkeyList()->Enabled());
    EXPECT_FALSE(dialog.CbRepeat()->Enabled());
    EXPECT_TRUE(dialog.TimerEdit()->Enabled());
    EXPECT_TRUE(dialog.TypeCombo()->Enabled());
    EXPECT_TRUE(dialog.FolderButton()->isEnabled());
    EXPECT_EQ(dialog.TimerEdit()->Position(), 42);
    CaptureParams out;
    dialog.GetParams(out);
    EXPECT_EQ(out.area, 2);
    EXPECT_FALSE(out.hotkeyMode);
    EXPECT_FALSE(out.includeCursor);
    EXPECT_EQ(out.hotkeyIndex, 17);
    EXPECT_TRUE(out.repeat);   // kept while its box is disabled
    EXPECT_EQ(out.timerSeconds, 42);
    EXPECT_TRUE(out.saveToFile);
    EXPECT_EQ(out.format, 1);

    // Choosing the hot key and the editor turns the controls around.
    dialog.ActivateHotkey()->SetChecked(true);
    dialog.OpenInPM()->SetChecked(true);
    EXPECT_TRUE(dialog.HotkeyList()->Enabled());
    EXPECT_FALSE(dialog.TimerEdit()->Enabled());
    EXPECT_FALSE(dialog.TypeCombo()->Enabled());
    EXPECT_FALSE(dialog.DestDirBox()->Enabled());
    EXPECT_FALSE(dialog.FolderButton()->isEnabled());
    EXPECT_FALSE(dialog.OptionsButton()->isEnabled());
}

// The area choices are as wide as their captions, and the cursor box shares the row of one of them,
// starts after it and stays inside the group: no caption is cut by its neighbour.
TEST_F(CaptureTest, AreaCaptionsAreNotCutByTheCursorBox)
{
    // Default parameters; the layout is checked only as built.
    TCaptureDialog dialog(nullptr, CaptureParams());
    const TCheckBox& cursor = *dialog.CursorBox();
    int sharing = 0;
    for (int area = 0; area < 3; ++area) {
        TRadioButton& b = *dialog.AreaButton(area);
        EXPECT_GE(b.Width(), b.FittingWidth()) << b.Text();
        // A shared row is detected by equal Top values.
        if (cursor.Top() == b.Top()) {
            ++sharing;
            EXPECT_GE(cursor.Left(), b.Left() + b.Width()) << b.Text();
        }
    }
    EXPECT_EQ(sharing, 1) << "the cursor box shares one choice's row";
    EXPECT_GE(cursor.Width(), cursor.FittingWidth());
    // The cursor box's right edge stays within its parent's width.
    EXPECT_LE(cursor.Left() + cursor.Width(), cursor.Parent()->Width());
}

TEST_F(CaptureTest, TypedFolderMovesToTheFrontWithItsSeparator)
{
    struct Step {
        const char* typed;
        std::vector<std::string> expected;
    };
    // Each step opens a new dialog from the list the previous GetParams left: typing /B/ into
    // [/A/, /C/] gives [/B/, /A/, /C/]; /A/, already listed, moves to the front without a
    // duplicate; /D gains its slash and goes in front.
    const Step steps[] = {{"/B/", {"/B/", "/A/", "/C/"}}, {"/A/", {"/A/", "/B/", "/C/"}}, {"/D", {"/D/", "/A/", "/B/", "/C/"}}};
    CaptureParams p;
    p.folders.push_back(GFileName("/A/"));
    p.folders.push_back(GFileName("/C/"));
    for (const Step& s : steps) {
        TCaptureDialog dialog(nullptr, p);
        // The box opens showing the first folder of the list.
        EXPECT_EQ(dialog.DestDirBox()->GetText(), std::string(p.folders.front().c_str()));
        dialog.DestDirBox()->SetText(s.typed);
        dialog.GetParams(p);
        std::vector<std::string> got;
        for (const GFileName& f : p.folders)
            got.push_back(f.c_str());
        EXPECT_EQ(got, s.expected) << s.typed;
    }
}

TEST_F(CaptureTest, StartInSaveModeWithoutFolderKeepsTheDialogOpen)
{
    pmtest::RecordedBoxes boxes;
    CaptureParams p;
    p.saveToFile = true;
    TCaptureDialog dialog(nullptr, p);
    ASSERT_TRUE(dialog.DestDirBox()->GetText().empty());
    dialog.StartClick();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // An empty folder box raises this one error and keeps the dialog open.
    EXPECT_EQ(boxes.boxes[0].text, "Error: No target directory selected!");
    EXPECT_NE(dialog.ModalResult(), mrOk);
    // With a folder typed (it need not exist yet) Start ends the dialog.
    dialog.DestDirBox()->SetText("/not/yet/");
    dialog.StartClick();
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    // The accepted Start raises no further box.
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

} // namespace
