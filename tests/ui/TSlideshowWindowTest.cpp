// The slideshow: where a picture stands on the screen in each display mode (grabbed), stepping
// with the timer and the keys, the end of the list with and without looping, files that vanished
// or cannot be read, and the ways the show is ended.
#include "ui/TSlideshowWindow.h"

#include "ui/Config.h"
#include "ui/GammaTables.h"

#include "tests/gui/SkinTestSupport.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowInput.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr QRgb kLeft = 0xFFC83214;  // left half of the test pictures
constexpr QRgb kRight = 0xFF1EB43C; // right half

class TSlideshowWindowTest : public ::testing::Test {
protected:
    // A PNG of w x h, its left half kLeft and its right half kRight.
    std::string picture(const std::string& name, int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(kRight);
        QPainter(&image).fillRect(0, 0, w / 2, h, QColor(kLeft));
        const std::string path = scratch.file(name);
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        return path;
    }

    // Runs the show modally with f acting inside its loop (f does not run when the show ends
    // before its loop); a show f left open is closed and reported. Answers whether the show ended
    // on its own or by f.
    bool run(TSlideshowWindow& show, std::function<void()> f)
    {
        bool leftOpen = false;
        // Owned here, so that it never fires after a show that ended before its loop ran.
        QTimer inLoop;
        inLoop.setSingleShot(true);
        QObject::connect(&inLoop, &QTimer::timeout, [&] {
            f();
            if (show.Modal() && show.ModalResult() == mrNone) {
                leftOpen = true;
                show.SetModalResult(mrCancel);
            }
        });
        inLoop.start(0);
        show.ShowModal();
        return !leftOpen;
    }

    static void sizeTo(TSlideshowWindow& show, int w, int h)
    {
        show.SetFullScreen(false);
        show.SetBounds(0, 0, w, h);
    }
    static QImage grab(TSlideshowWindow& show) { return show.Widget()->grab().toImage(); }
    static QRgb at(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }

    skintest::LoaderInContext loader;
    pmtest::ScratchDir scratch;
    pmtest::TestClock clock;
};

TEST_F(TSlideshowWindowTest, PlacementFollowsTheDisplayMode)
{
    struct Case {
        int w0, h0, mode;
        GRect expected;
    };
    const Case cases[] = {
        {4000, 3000, 1, GRect(0, 32, 1280, 992)},        // shrunk to fit, black above and below
        {4000, 3000, 3, GRect(0, 32, 1280, 992)},
        {4000, 3000, 0, GRect(-1360, -988, 2640, 2012)}, // own size, cut by the screen
        {4000, 3000, 2, GRect(-1360, -988, 2640, 2012)}, // enlarging never shrinks
        {2000, 500, 0, GRect(-360, 262, 1640, 762)},     // too wide only: own size
        {40, 30, 2, GRect(320, 272, 960, 752)},          // enlarged 16 times at most
        {40, 30, 1, GRect(620, 497, 660, 527)},          // shrinking never enlarges
        {1000, 100, 2, GRect(0, 448, 1280, 576)},
        {1280, 1024, 3, GRect(0, 0, 1280, 1024)},
        {3000, 1, 1, GRect(0, 512, 1280, 513)},          // a row too thin to show stays 1 high
    };
    for (const Case& c : cases) {
        const GRect r = slidePlacement(1280, 1024, c.w0, c.h0, c.mode);
        EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}),
                  std::vector<int>({c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}))
            << c.w0 << " x " << c.h0 << " mode " << c.mode;
    }
}

TEST_F(TSlideshowWindowTest, PicturesAreDrawnScaledAndCentredOnBlack)
{
    const std::string big = picture("big.png", 4000, 3000);
    const std::string small = picture("small.png", 40, 30);
    struct Case {
        std::string file;
        int mode;
        // Points of the 1280 x 1024 screen and what they show.
        std::vector<std::pair<QPoint, QRgb>> points;
    };
    const QRgb black = 0xFF000000u;
    const Case cases[] = {
        {big, 1, {{{640, 31}, black}, {{640, 32}, kRight}, {{639, 32}, kLeft}, {{0, 500}, kLeft},
                  {{1279, 991}, kRight}, {{640, 992}, black}, {{10, 1023}, black}}},
        // Own size: the screen shows the middle 1280 x 1024, the halves meeting at 640.
        {big, 0, {{{0, 0}, kLeft}, {{639, 0}, kLeft}, {{640, 0}, kRight}, {{1279, 1023}, kRight}}},
        {small, 2, {{{319, 500}, black}, {{320, 272}, kLeft}, {{639, 751}, kLeft}, {{640, 272}, kRight},
                    {{959, 751}, kRight}, {{960, 500}, black}, {{640, 271}, black}, {{640, 752}, black}}},
    };
    for (const Case& c : cases) {
        TSlideshowWindow show(nullptr);
        show.files = {c.file.c_str()};
        show.displayMode = c.mode;
        show.interval = 5000;
        QImage shown;
        EXPECT_TRUE(run(show, [&] {
            sizeTo(show, 1280, 1024);
            shown = grab(show);
            pmtest::keyClick(show, Qt::Key_Escape);
        })) << c.file;
        ASSERT_EQ(shown.size(), QSize(1280, 1024));
        for (const auto& [p, colour] : c.points)
            EXPECT_EQ(at(shown, p.x(), p.y()), colour) << c.file << " mode " << c.mode << " at " << p.x() << ", " << p.y();
    }
}

TEST_F(TSlideshowWindowTest, TimerAndKeysStepThroughTheList)
{
    TSlideshowWindow show(nullptr);
    show.files = {picture("a.png", 40, 30).c_str(), picture("b.png", 50, 30).c_str(), picture("c.png", 60, 30).c_str()};
    show.interval = 3000;
    std::vector<int> seen;
    auto note = [&] { seen.push_back(show.ShownWidth()); };
    EXPECT_TRUE(run(show, [&] {
        note();                 // shown at once
        clock.advance(3000);
        note();                 // the next at the interval
        pmtest::keyClick(show, Qt::Key_PageUp);
        note();                 // back to the first
        pmtest::keyClick(show, Qt::Key_PageUp);
        note();                 // from the first to the last
        pmtest::keyClick(show, Qt::Key_PageDown);
        note();                 // the list has ended: no loop closes the show
    }));
    EXPECT_EQ(seen, (std::vector<int>{40, 50, 40, 60, 60}));
    EXPECT_EQ(show.ModalResult(), mrCancel);
    EXPECT_FALSE(show.Timer().Enabled()) << "no ticks after the show";
}

TEST_F(TSlideshowWindowTest, LoopingStartsAgainAndPassesOverUnreadableFiles)
{
    // A header claiming 40000 x 30000 pixels of 24 bits, and no pixels.
    std::string bmp(54, '\0');
    auto put32 = [&](int at, std::uint32_t v) { std::memcpy(&bmp[std::size_t(at)], &v, 4); };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, 40000);
    put32(22, 30000);
    bmp[26] = 1;
    bmp[28] = 24;
    TSlideshowWindow show(nullptr);
    show.files = {picture("a.png", 40, 30).c_str(), scratch.write("huge.bmp", bmp).c_str(),
                  scratch.write("text.png", "not a picture").c_str(), scratch.file("gone.png").c_str(),
                  picture("b.png", 50, 30).c_str()};
    show.interval = 1000;
    show.loop = true;
    std::vector<int> seen;
    EXPECT_TRUE(run(show, [&] {
        for (int i = 0; i < 4; ++i) {
            seen.push_back(show.ShownWidth());
            clock.advance(1000);
        }
        pmtest::keyClick(show, Qt::Key_Space);
    }));
    EXPECT_EQ(seen, (std::vector<int>{40, 50, 40, 50}));
}

TEST_F(TSlideshowWindowTest, AReadReusesTheBlockOfThePictureShownBeforeWhenItFits)
{
    const std::string path = picture("a.png", 40, 30);
    const std::uint64_t bytes = 40 * 30 * 4;
    // The left and right pixels of each row of the picture read.
    const auto readsWhole = [](const SlidePicture& p) {
        const auto* px = reinterpret_cast<const std::uint32_t*>(p.pixels.get());
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                if ((px[y * 40 + x] & 0xFFFFFF) != ((x < 20 ? kLeft : kRight) & 0xFFFFFF))
                    return false;
        return true;
    };
    struct Case {
        std::uint64_t capacity;
        bool reused;
    };
    // A block up to twice the size needed serves; a larger one is freed rather than kept.
    const Case cases[] = {{bytes, true}, {bytes * 2, true}, {bytes * 2 + 4, false}, {bytes - 4, false}};
    for (const Case& c : cases) {
        SlidePicture old;
        old.pixels.reset(new std::uint8_t[c.capacity]);
        std::memset(old.pixels.get(), 0xAB, c.capacity);
        old.capacity = c.capacity;
        const std::uint8_t* block = old.pixels.get();
        SlidePicture read;
        ASSERT_TRUE(readSlidePicture(loader.loader, path.c_str(), false, read, &old)) << c.capacity;
        EXPECT_EQ(read.pixels.get() == block, c.reused) << c.capacity;
        EXPECT_EQ(read.capacity, c.reused ? c.capacity : bytes) << c.capacity;
        EXPECT_EQ(old.pixels, nullptr) << c.capacity;
        EXPECT_TRUE(readsWhole(read)) << c.capacity;
    }

    // A file whose header reads but whose pixels do not hands the block back.
    std::string png;
    {
        std::ifstream in(path, std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string cut = scratch.write("cut.png", png.substr(0, 60));
    SlidePicture old;
    old.pixels.reset(new std::uint8_t[bytes]);
    old.capacity = bytes;
    const std::uint8_t* block = old.pixels.get();
    SlidePicture read;
    EXPECT_FALSE(readSlidePicture(loader.loader, cut.c_str(), false, read, &old));
    EXPECT_EQ(old.pixels.get(), block);
    EXPECT_EQ(old.capacity, bytes);
    EXPECT_EQ(read.pixels, nullptr);

    // Stepping on between pictures of one size keeps showing each whole.
    TSlideshowWindow show(nullptr);
    show.files = {path.c_str(), picture("b.png", 40, 30).c_str()};
    show.interval = 1000;
    show.loop = true;
    sizeTo(show, 40, 30);
    std::vector<QRgb> leftEdge;
    EXPECT_TRUE(run(show, [&] {
        for (int i = 0; i < 4; ++i) {
            leftEdge.push_back(at(grab(show), 0, 15));
            clock.advance(1000);
        }
        pmtest::keyClick(show, Qt::Key_Space);
    }));
    EXPECT_EQ(leftEdge, (std::vector<QRgb>(4, kLeft)));
}

TEST_F(TSlideshowWindowTest, AListWhoseFilesAllVanished)
{
    for (bool loop : {true, false}) {
        TSlideshowWindow show(nullptr);
        show.files = {scratch.file("gone1.png").c_str(), scratch.file("gone2.png").c_str()};
        show.interval = 1000;
        show.loop = loop;
        QImage shown;
        bool stillOpen = false;
        const bool ended = run(show, [&] {
            stillOpen = show.ModalResult() == mrNone;
            if (!stillOpen)
                return;
            sizeTo(show, 200, 100);
            clock.advance(5000);
            stillOpen = show.ModalResult() == mrNone;
            shown = grab(show);
            pmtest::mouseClick(show, TPoint(10, 10));
        });
        EXPECT_TRUE(ended);
        if (loop) {
            EXPECT_TRUE(stillOpen) << "looping, the black screen stays until closed";
            ASSERT_EQ(shown.size(), QSize(200, 100));
            for (QPoint p : {QPoint(0, 0), QPoint(100, 50), QPoint(199, 99)})
                EXPECT_EQ(at(shown, p.x(), p.y()), 0xFF000000u);
        } else {
            EXPECT_FALSE(stillOpen) << "without looping the show closes at once";
        }
        EXPECT_EQ(show.ShownWidth(), 0);
    }
}

TEST_F(TSlideshowWindowTest, KeysAndClicksThatEndTheShow)
{
    const std::string a = picture("a.png", 40, 30);
    struct Case {
        const char* name;
        std::function<void(TSlideshowWindow&)> act;
        bool ends;
    };
    const Case cases[] = {
        {"Escape", [](TSlideshowWindow& s) { pmtest::keyClick(s, Qt::Key_Escape); }, true},
        {"Enter", [](TSlideshowWindow& s) { pmtest::keyClick(s, Qt::Key_Return); }, true},
        {"Space", [](TSlideshowWindow& s) { pmtest::keyClick(s, Qt::Key_Space); }, true},
        {"right click", [](TSlideshowWindow& s) { pmtest::mouseClick(s, TPoint(5, 5), Qt::RightButton); }, true},
        {"letter", [](TSlideshowWindow& s) { pmtest::keyClick(s, Qt::Key_A); }, false},
        {"arrow", [](TSlideshowWindow& s) { pmtest::keyClick(s, Qt::Key_Left); }, false},
    };
    for (const Case& c : cases) {
        TSlideshowWindow show(nullptr);
        show.files = {a.c_str()};
        show.interval = 1000;
        show.loop = true;
        EXPECT_EQ(run(show, [&] { c.act(show); }), c.ends) << c.name;
    }
}

TEST_F(TSlideshowWindowTest, SidecarAndDisplayGammaShapeWhatIsShown)
{
    const std::string a = picture("a.png", 40, 30);
    scratch.write("a.jpx", "[Detail]\nLeft=0.5\n");   // keeps the right half
    const uint8_t savedJpx = theConfig.jpx;
    buildGammaTables(displayGammaTables(), true, 2.2, 2.2, 2.2);
    struct Case {
        uint8_t applyJpx;
        bool cropped;
    };
    const Case cases[] = {{1, true}, {0, false}};
    for (const Case& c : cases) {
        theConfig.jpx = c.applyJpx;
        TSlideshowWindow show(nullptr);
        show.files = {a.c_str()};
        show.interval = 1000;
        QImage shown;
        EXPECT_TRUE(run(show, [&] {
            sizeTo(show, 200, 100);
            shown = grab(show);
            pmtest::keyClick(show, Qt::Key_Escape);
        }));
        if (c.cropped)
            EXPECT_LE(show.ShownWidth(), 21) << "about half is cut away";
        else
            EXPECT_EQ(show.ShownWidth(), 40);
        ASSERT_EQ(shown.size(), QSize(200, 100));
        const int x0 = (200 - show.ShownWidth()) / 2, x1 = x0 + show.ShownWidth();
        const uint32_t right = at(shown, x1 - 1, 50) & 0xFFFFFF;
        EXPECT_EQ(right, applyGammaTables(kRight & 0xFFFFFF, displayGammaTables()))
            << "through the display gamma, sidecar " << int(c.applyJpx);
        EXPECT_NE(right, kRight & 0xFFFFFF);
        EXPECT_EQ(at(shown, x0 - 1, 50), 0xFF000000u);
        EXPECT_EQ(at(shown, x1, 50), 0xFF000000u);
    }
    theConfig.jpx = savedJpx;
    buildGammaTables(displayGammaTables(), false, 1, 1, 1);
}

// A JPEG with room to spare on the screen is decoded reduced, the smallest of 1/2, 1/4 and 1/8
// that still covers its place; what the screen shows stays a faithful, smooth reduction of the
// picture read whole. Other pictures, and pictures the reduction would take below their place,
// are read whole.
TEST_F(TSlideshowWindowTest, LargeJpegsAreDecodedReducedToTheirPlace)
{
    // A smooth random picture: a coarse grid of random colours, interpolated.
    const auto smooth = [](int w, int h, unsigned seed) {
        constexpr int kGrid = 6;
        std::vector<int> grid(kGrid * kGrid * 3);
        for (int& v : grid) {
            seed = seed * 1664525u + 1013904223u;
            v = int(seed >> 24);
        }
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double gx = double(x) * (kGrid - 1) / w, gy = double(y) * (kGrid - 1) / h;
                const int ix = int(gx), iy = int(gy);
                const double fx = gx - ix, fy = gy - iy;
                int c[3];
                for (int k = 0; k < 3; ++k) {
                    const auto g = [&](int i, int j) { return grid[std::size_t((j * kGrid + i) * 3 + k)]; };
                    c[k] = int((g(ix, iy) * (1 - fx) + g(ix + 1, iy) * fx) * (1 - fy) +
                               (g(ix, iy + 1) * (1 - fx) + g(ix + 1, iy + 1) * fx) * fy + 0.5);
                }
                image.setPixel(x, y, qRgb(c[0], c[1], c[2]));
            }
        return image;
    };
    struct Case {
        int w, h;
        const char* format;
        int screenW, screenH, mode;
        // The pixels read.
        int pixelW, pixelH;
    };
    const Case cases[] = {
        {1600, 1200, "JPG", 400, 300, 1, 400, 300},    // exactly its place at 1/4
        {1600, 1200, "JPG", 640, 480, 1, 800, 600},    // 1/4 would be below 640 x 480
        {1600, 1200, "JPG", 120, 90, 1, 200, 150},     // 1/8 at most
        {1601, 1201, "JPG", 400, 300, 1, 401, 301},    // sides rounded up
        {1600, 1200, "JPG", 1280, 1024, 1, 1600, 1200}, // 1/2 is below its place: whole
        {1600, 1200, "JPG", 400, 300, 0, 1600, 1200},  // shown at its own size
        {1600, 1200, "PNG", 400, 300, 1, 1600, 1200},  // no JPEG
    };
    unsigned seed = 7;
    for (const Case& c : cases) {
        const std::string name = "smooth" + std::to_string(seed) + "." + c.format;
        const std::string path = scratch.file(name);
        ASSERT_TRUE(smooth(c.w, c.h, seed++).save(QString::fromStdString(path), c.format, 95)) << name;
        const std::string label = name + " on " + std::to_string(c.screenW) + " x " + std::to_string(c.screenH);

        SlidePicture whole;
        ASSERT_TRUE(readSlidePicture(loader.loader, path.c_str(), false, whole)) << label;
        EXPECT_EQ(whole.pixelWidth, c.w) << label;

        TSlideshowWindow show(nullptr);
        show.files = {path.c_str()};
        show.displayMode = c.mode;
        show.interval = 1000;
        show.loop = true;
        QImage shown;
        EXPECT_TRUE(run(show, [&] {
            sizeTo(show, c.screenW, c.screenH);
            clock.advance(1000);   // read again for the screen's size
            shown = grab(show);
            pmtest::keyClick(show, Qt::Key_Escape);
        })) << label;
        EXPECT_EQ(show.ShownWidth(), c.w) << label;
        EXPECT_EQ(show.ShownHeight(), c.h) << label;
        EXPECT_EQ(show.Shown().pixelWidth, c.pixelW) << label;
        EXPECT_EQ(show.Shown().pixelHeight, c.pixelH) << label;
        ASSERT_EQ(shown.size(), QSize(c.screenW, c.screenH)) << label;

        // What the picture read whole shows, drawn the same way.
        const GRect place = slidePlacement(c.screenW, c.screenH, c.w, c.h, c.mode);
        const QImage source(whole.pixels.get(), c.w, c.h, QImage::Format_RGB32);
        QImage expected(c.screenW, c.screenH, QImage::Format_RGB32);
        expected.fill(Qt::black);
        QPainter(&expected).drawImage(QRect(place.left, place.top, place.right - place.left, place.bottom - place.top),
                                      source.scaled(place.right - place.left, place.bottom - place.top,
                                                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        int worst = 0;
        for (int y = 0; y < c.screenH; ++y)
            for (int x = 0; x < c.screenW; ++x) {
                const QRgb a = at(shown, x, y), b = at(expected, x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        EXPECT_LE(worst, 8) << label;
        // The black around the picture stays black.
        if (place.left > 0) {
            EXPECT_EQ(at(shown, place.left - 1, c.screenH / 2), 0xFF000000u) << label;
        }
        if (place.top > 0) {
            EXPECT_EQ(at(shown, c.screenW / 2, place.top - 1), 0xFF000000u) << label;
        }
    }

    // A window that outgrows the reduction reads the picture again for its new size.
    const std::string path = scratch.file("grown.jpg");
    ASSERT_TRUE(smooth(1600, 1200, 3).save(QString::fromStdString(path), "JPG", 95));
    TSlideshowWindow show(nullptr);
    show.files = {path.c_str()};
    show.displayMode = 1;
    show.interval = 1000;
    show.loop = true;
    std::vector<int> widths;
    EXPECT_TRUE(run(show, [&] {
        sizeTo(show, 200, 150);
        clock.advance(1000);
        widths.push_back(show.Shown().pixelWidth);
        sizeTo(show, 800, 600);
        widths.push_back(show.Shown().pixelWidth);
        sizeTo(show, 400, 300);
        widths.push_back(show.Shown().pixelWidth);
        pmtest::keyClick(show, Qt::Key_Escape);
    }));
    EXPECT_EQ(widths, (std::vector<int>{200, 800, 800}));
}

} // namespace
