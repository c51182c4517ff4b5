// Screen capture on a real X server (an Xvfb of the test's own): the active window's frame and
// client area as a window manager describes them, the whole screen, and the hot key pressed
// through XTEST, also when another client holds the key first. The checks run in a child of the
// test program on the Qt's xcb platform.
#include "manage/capture/CaptureClass.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/HotKeys.h"
#include "tests/support/EventLoop.h"
#include "tests/support/XvfbChild.h"
#include "ui/MainWindowServices.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using pmtest::runOnX;

// A 300 x 200 window of known colours at (120, 90): red left half, blue right half, a green row
// at the top; made active and given a frame as a window manager would.
class PaintedWidget : public QWidget {
public:
    // The picture paintEvent draws, filled by KnownWindow with colourAt.
    QImage image;

protected:
    // Draws the image at the origin. With WA_OpaquePaintEvent set, the widget paints every one of
    // its pixels itself.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, image);
    }
};

struct KnownWindow {
    PaintedWidget widget;
    // The window's position and size on the screen.
    static constexpr int x = 120, y = 90, w = 300, h = 200;
    // Frame widths in _NET_FRAME_EXTENTS order: left, right, top, bottom. The framed window is
    // therefore w + 12 by h + 26.
    static constexpr std::uint32_t left = 5, right = 7, top = 22, bottom = 4;

    KnownWindow()
    {
        widget.image = QImage(w, h, QImage::Format_RGB32);
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px)
                widget.image.setPixel(px, py, colourAt(px, py));
        // Frameless, so the client area is exactly the widget placed at (x, y).
        widget.setWindowFlags(Qt::FramelessWindowHint);
        widget.setAttribute(Qt::WA_OpaquePaintEvent);
        widget.setGeometry(x, y, w, h);
        widget.show();
    }
    // Row 0 is green. Every other row is red for x below 150 and blue from 150 on.
    static std::uint32_t colourAt(int px, int py)
    {
        if (py == 0)
            return 0xFF00FF00u;
        return px < w / 2 ? 0xFFFF0000u : 0xFF0000FFu;
    }
    // Makes the window count as active and framed, then waits until its pixels are on the screen.
    // Returns false and records a failure otherwise.
    bool ready()
    {
        if (!QTest::qWaitForWindowExposed(widget.windowHandle(), 5000)) {
            ADD_FAILURE() << "not exposed";
            return false;
        }
        widget.update();
        xcb_connection_t* c = pmtest::qtXConnection();
        const xcb_window_t window = xcb_window_t(widget.winId());
        const std::uint32_t extents[4] = {left, right, top, bottom};
        // Frame extents written by the test itself, in the place of a window manager.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, pmtest::internAtom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32, 4, extents);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        // Names this window on the root as the active window, the one the window areas capture.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, pmtest::internAtom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1, &window);
        // Sends both property changes before the capture asks for them.
        xcb_flush(c);
        // Shown once its pixels are on the screen.
        const bool shown = pmtest::pumpUntil([] {
            const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, x + 1, y + 1, 1, 1).toImage();
            // Pixel (x + 1, y + 1) is row 1, column 1 of the window, which is red. Alpha is forced
            // opaque before comparing.
            return !shot.isNull() && (shot.pixel(0, 0) | 0xFF000000u) == 0xFFFF0000u;
        });
        if (!shown) {
            const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, x + 1, y + 1, 1, 1).toImage();
            ADD_FAILURE() << "the screen shows " << std::hex << (shot.isNull() ? 0u : shot.pixel(0, 0)) << " at "
                          << std::dec << widget.geometry().x() << "," << widget.geometry().y();
        }
        return shown;
    }
};

// Grabs one area directly, with the cursor and hot key off. The tests use area 0 for the whole
// screen, 1 for the active window's frame and 2 for its client area.
std::unique_ptr<PM::Picture> grabArea(int area)
{
    CaptureClass capture(systemCaptureDesktop(0));
    CaptureParams p;
    p.area = area;
    p.includeCursor = false;
    p.hotkeyMode = false;
    p.timerSeconds = 1000;
    capture.setParams(p);
    return std::unique_ptr<PM::Picture>(capture.grab());
}

} // namespace

TEST(CaptureOnX, AreasOfTheActiveWindowAndTheScreen)
{
    // Runs the named test in a child on the test's X server. The DISABLED_ prefix keeps gtest from
    // running the child tests in an ordinary run.
    runOnX("CaptureOnXChild.DISABLED_Areas");
}

TEST(CaptureOnX, HotKeyPressedThroughXtest)
{
    runOnX("CaptureOnXChild.DISABLED_HotKey");
}

TEST(CaptureOnXChild, DISABLED_Areas)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    KnownWindow known;
    ASSERT_TRUE(known.ready());

    std::unique_ptr<PM::Picture> screen = grabArea(0);
    ASSERT_TRUE(screen);
    // The screen in these tests is 800 x 600.
    EXPECT_EQ(screen->size(), GSize(800, 600));

    std::unique_ptr<PM::Picture> frame = grabArea(1);
    ASSERT_TRUE(frame);
    // The frame adds 5 + 7 to the width and 22 + 4 to the height.
    EXPECT_EQ(frame->size(), GSize(KnownWindow::w + 12, KnownWindow::h + 26));
    // The client's pixels inside the frame, at the frame's left and top widths.
    EXPECT_EQ(frame->background()->pixMap()->row(KnownWindow::top + 10)[KnownWindow::left + 3], 0xFFFF0000u);

    std::unique_ptr<PM::Picture> client = grabArea(2);
    ASSERT_TRUE(client);
    ASSERT_EQ(client->size(), GSize(KnownWindow::w, KnownWindow::h));
    // Each client pixel is compared with colourAt, including the green top row.
    int differing = 0;
    for (int y = 0; y < KnownWindow::h; ++y)
        for (int x = 0; x < KnownWindow::w; ++x)
            differing += client->background()->pixMap()->row(y)[x] != KnownWindow::colourAt(x, y);
    EXPECT_EQ(differing, 0);
}

// The screen as Qt grabs it, opaque, with black where the rectangle leaves the screen: the
// copy the capture is held to, pixel for pixel.
std::vector<std::uint32_t> expectedCopy(const pmwin32::ScreenRect& r)
{
    // Starts as opaque black, the value for any part of the rectangle off the screen.
    std::vector<std::uint32_t> pixels(std::size_t(r.width()) * std::size_t(r.height()), 0xFF000000u);
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    // Only the overlap with the screen is copied. For example, {-7, -5, 809, 604} fills screen
    // rows 0 to 599 and columns 0 to 799, and leaves a black border around them.
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, screen.height()); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, screen.width()); ++x)
            pixels[std::size_t(y - r.top) * std::size_t(r.width()) + std::size_t(x - r.left)] = screen.pixel(x, y) | 0xFF000000u;
    return pixels;
}

TEST(CaptureOnX, CopiesMatchTheScreenAndTheCursorLandsOnThem)
{
    runOnX("CaptureOnXChild.DISABLED_CopiesMatch");
}

TEST(CaptureOnXChild, DISABLED_CopiesMatch)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    KnownWindow known;
    ASSERT_TRUE(known.ready());

    // Rectangles inside the screen, over each of its edges, and wholly outside it; written into
    // rows wider than the copy, whose extra words stay as they were.
    const pmwin32::ScreenRect rects[] = {
        {100, 80, 440, 310}, {-7, -5, 809, 604}, {790, 590, 830, 620}, {-40, 300, -10, 320}, {0, 0, 800, 600},
    };
    for (const pmwin32::ScreenRect& r : rects) {
        SCOPED_TRACE(::testing::Message() << r.left << "," << r.top << "," << r.right << "," << r.bottom);
        const std::vector<std::uint32_t> expected = expectedCopy(r);
        std::vector<std::uint32_t> copy;
        ASSERT_TRUE(pmwin32::copyScreenRect(r, copy));
        EXPECT_TRUE(copy == expected);
        // Rows three words wider than the copy.
        const std::size_t stride = std::size_t(r.width()) + 3;
        // A marker value that the three extra words per row must still hold afterwards.
        std::vector<std::uint32_t> rows(stride * std::size_t(r.height()), 0x12345678u);
        ASSERT_TRUE(pmwin32::copyScreenRect(r, rows.data(), stride));
        int differing = 0, padding = 0;
        for (int y = 0; y < r.height(); ++y)
            for (std::size_t x = 0; x < stride; ++x) {
                const std::uint32_t got = rows[std::size_t(y) * stride + x];
                if (x >= std::size_t(r.width()))
                    padding += got != 0x12345678u;
                else
                    differing += got != expected[std::size_t(y) * std::size_t(r.width()) + x];
            }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(padding, 0);
    }
    std::vector<std::uint32_t> none;
    // A rectangle of zero width gives no copy.
    EXPECT_FALSE(pmwin32::copyScreenRect({10, 10, 10, 20}, none));
    // A row stride of 5 is narrower than the rectangle's width of 10.
    EXPECT_FALSE(pmwin32::copyScreenRect({10, 10, 20, 20}, none.data(), 5)) << "rows narrower than the copy";

    // The whole screen with the cursor over the known window: the screen's copy with the cursor's
    // image drawn over it.
    QCursor::setPos(KnownWindow::x + 40, KnownWindow::y + 30);
    pmwin32::CursorImage cursor;
    // Waits until the cursor image reports the position just set.
    ASSERT_TRUE(pmtest::pumpUntil([&] {
        return pmwin32::currentCursorImage(cursor) && cursor.x == KnownWindow::x + 40 && cursor.y == KnownWindow::y + 30;
    }));
    ASSERT_FALSE(cursor.pixels.empty());
    CaptureClass capture(systemCaptureDesktop(0));
    CaptureParams p;
    p.hotkeyMode = false;
    p.timerSeconds = 1000;
    p.includeCursor = true;
    capture.setParams(p);
    std::unique_ptr<PM::Picture> shot(capture.grab());
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->size(), GSize(800, 600));
    std::vector<std::uint32_t> expected = expectedCopy({0, 0, 800, 600});
    // The expected picture is the screen's copy with the same cursor image drawn over it at the
    // screen's origin.
    drawCursorInto(expected.data(), 800, 600, GPoint(0, 0), cursor);
    int differing = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            differing += shot->background()->pixMap()->row(y)[x] != expected[std::size_t(y) * 800 + std::size_t(x)];
    EXPECT_EQ(differing, 0);
}

namespace {

// The main window's part: the hot key's message reaches the capture.
class HotKeyWindow : public TForm {
public:
    CaptureClass* capture = nullptr;
    // Routes the capture's hot key message to onHotKey and passes every other message on.
    void WndProc(TMessage& m) override
    {
        // The capture pointer is null once the test's capture object is out of scope, and the
        // message then goes to TForm.
        if (m.Msg == WM_HOTKEY && m.WParam == WPARAM(CaptureClass::kHotKeyId) && capture) {
            capture->onHotKey();
            return;
        }
        TForm::WndProc(m);
    }
};

bool pressF9()
{
    // Sends F9 through an external program. Returns true when that program exits with 0.
    return std::system("xdotool key F9") == 0;
}

} // namespace

TEST(CaptureOnXChild, DISABLED_HotKey)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    KnownWindow known;
    ASSERT_TRUE(known.ready());
    std::vector<GSize> saved;
    // Records each saved picture's size instead of writing a file, so "/somewhere/" is never
    // touched.
    mainWindowServices().saveCapturedPicture = [&saved](PM::Picture* p, std::uint8_t, const GString&) {
        saved.push_back(p->size());
    };
    HotKeyWindow window;
    {
        // Built on the window's handle, so the hot key's message reaches WndProc.
        CaptureClass capture(systemCaptureDesktop(window.Handle()));
        window.capture = &capture;
        CaptureParams p;
        p.area = 2;
        p.saveToFile = true;
        // With repeat set, a second press captures again.
        p.repeat = true;
        p.folders.push_back(GFileName("/somewhere/"));
        // With no other client holding F9, setParams succeeds and registers the hot key.
        ASSERT_TRUE(capture.setParams(p));
        ASSERT_TRUE(pressF9());
        ASSERT_TRUE(pmtest::pumpUntil([&] { return saved.size() == 1; }));
        ASSERT_TRUE(pressF9());
        ASSERT_TRUE(pmtest::pumpUntil([&] { return saved.size() == 2; }));
        // Area 2 saves the client area, 300 x 200.
        EXPECT_EQ(saved[0], GSize(KnownWindow::w, KnownWindow::h));
        // After stop, a press within 300 ms saves nothing.
        capture.stop();
        ASSERT_TRUE(pressF9());
        EXPECT_FALSE(pmtest::pumpUntil([&] { return saved.size() > 2; }, 300));
        // Cleared before the capture is destroyed at the end of the block.
        window.capture = nullptr;
    }

    // Another client holds F9: registering fails, and a press captures nothing.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    const xcb_setup_t* setup = xcb_get_setup(other);
    // The keysyms of every keycode from the minimum to the maximum.
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        other, xcb_get_keyboard_mapping(other, setup->min_keycode, std::uint8_t(setup->max_keycode - setup->min_keycode + 1)), nullptr);
    ASSERT_TRUE(map);
    xcb_keycode_t f9 = 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    // Each keycode has keysyms_per_keycode entries, so index i belongs to keycode min_keycode + i
    // / keysyms_per_keycode.
    for (int i = 0; i < xcb_get_keyboard_mapping_keysyms_length(map) && !f9; ++i)
        if (syms[i] == 0xFFC6)   // F9
            f9 = xcb_keycode_t(setup->min_keycode + i / map->keysyms_per_keycode);
    std::free(map);
    ASSERT_NE(f9, 0);
    // The other client grabs F9 on the root, with no modifiers.
    xcb_grab_key(other, 1, root, 0, f9, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_flush(other);
    // A round trip: a reply means the server has handled the grab before the test goes on.
    free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
    {
        CaptureClass capture(systemCaptureDesktop(window.Handle()));
        window.capture = &capture;
        CaptureParams p;
        p.area = 2;
        p.saveToFile = true;
        p.folders.push_back(GFileName("/somewhere/"));
        // With F9 already held, registering fails and setParams returns false.
        EXPECT_FALSE(capture.setParams(p));
        ASSERT_TRUE(pressF9());
        // The press then saves nothing within 300 ms.
        EXPECT_FALSE(pmtest::pumpUntil([&] { return saved.size() > 2; }, 300));
        window.capture = nullptr;
    }
    xcb_disconnect(other);
    // Restores the services, dropping the function that refers to the local list of saved sizes.
    mainWindowServices() = MainWindowServices();
}
