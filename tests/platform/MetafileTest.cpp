// The metafile player: lines, a filled polygon, rectangles and text of WMF and EMF files land at the
// places their mapping gives; unknown records are skipped and damaged files refused.
#include "platform/cximage/CxImage.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include "tests/support/TestInChild.h"

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Builder {
    Bytes b;
    Builder& u16(int v)
    {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(unsigned(v) >> 8));
        return *this;
    }
    Builder& u32(uint32_t v) { return u16(int(v & 0xFFFF)).u16(int(v >> 16)); }
    Builder& text(const std::string& s)
    {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // A WMF record: size in 16-bit words, function, parameters.
    Builder& wmf(int function, std::initializer_list<int> params)
    {
        u32(uint32_t(3 + params.size()));
        u16(function);
        for (int p : params) u16(p);
        return *this;
    }
};

uint32_t at(const std::vector<uint32_t>& px, int w, int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF; }

// Placeable WMF of 1440 x 960 units at 1440 units an inch: 96 x 64 pixels, 15 units a pixel.
Bytes drawing(bool withUnknownRecord)
{
    Builder f;
    f.u32(0x9AC6CDD7).u16(0).u16(0).u16(0).u16(1440).u16(960).u16(1440).u32(0).u16(0);
    f.u16(1).u16(9).u16(0x300).u32(0).u16(4).u32(0).u16(0);
    f.wmf(0x020B, {0, 0}).wmf(0x020C, {960, 1440});
    if (withUnknownRecord) f.wmf(0x0999, {1, 2, 3});
    f.wmf(0x02FA, {0, 0, 0, 0x00FF, 0x0000});           // pen: solid, 1 pixel, red -> slot 0
    f.wmf(0x012D, {0});
    f.wmf(0x0214, {150, 0}).wmf(0x0213, {150, 1440});   // line at y = 150 units = 10 pixels
    f.wmf(0x02FC, {0, 0x0000, 0x00FF, 0});              // brush: solid blue -> slot 1
    f.wmf(0x012D, {1});
    f.wmf(0x02FA, {5, 0, 0, 0, 0});                     // null pen -> slot 2
    f.wmf(0x012D, {2});
    f.wmf(0x0324, {4, 150, 450, 600, 450, 600, 900, 150, 900}); // square (10,30)-(40,60)
    // Font of 300 units (20 pixels) -> slot 3; green text at (900, 300) = (60, 20), top-left aligned.
    Builder font;
    font.u16(-300).u16(0).u16(0).u16(0).u16(400).u16(0).u16(0).u16(0).u16(0).text("Arial");
    while (font.b.size() < 18 + 32) font.b.push_back(0);
    f.u32(uint32_t(3 + font.b.size() / 2)).u16(0x02FB);
    f.b.insert(f.b.end(), font.b.begin(), font.b.end());
    f.wmf(0x012D, {3});
    f.wmf(0x0209, {0xFF00, 0x0000});                    // text colour green
    f.wmf(0x0102, {1});                                 // transparent background
    f.wmf(0x012E, {0});
    f.u32(3 + 1 + 2 + 2).u16(0x0521).u16(4).text("MMMM").u16(300).u16(900);
    f.wmf(0x0000, {});
    return f.b;
}

std::vector<uint32_t> play(const Bytes& file, int& w, int& h)
{
    pmtest::ScratchDir dir;
    CxImage im(dir.write("m.wmf", std::string(file.begin(), file.end())), CxImage::TypeWmf);
    EXPECT_TRUE(im.isValid()) << im.lastError();
    w = im.width(), h = im.height();
    std::vector<uint32_t> px(size_t(w) * size_t(h), 0);
    if (im.isValid()) {
        EXPECT_TRUE(im.draw(px.data(), w));
    }
    return px;
}

} // namespace

TEST(Metafile, LinesPolygonAndTextLandInPlace)
{
    for (bool unknown : {false, true}) {
        int w = 0, h = 0;
        auto px = play(drawing(unknown), w, h);
        ASSERT_EQ(w, 96);
        ASSERT_EQ(h, 64);
        EXPECT_EQ(at(px, w, 5, 5), 0xFFFFFFu);   // the white page
        EXPECT_EQ(at(px, w, 50, 10), 0xFF0000u); // the red line
        EXPECT_EQ(at(px, w, 50, 12), 0xFFFFFFu);
        EXPECT_EQ(at(px, w, 25, 45), 0x0000FFu); // inside the blue square
        EXPECT_EQ(at(px, w, 5, 45), 0xFFFFFFu);
        EXPECT_EQ(at(px, w, 45, 45), 0xFFFFFFu);
        // The text's green pixels lie right of x = 60 and between y = 20 and 20 + 20 pixels.
        int minX = w, minY = h, maxY = -1, count = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t p = at(px, w, x, y);
                if ((p & 0xFF00) > 0x8000 && (p & 0xFF0000) < 0x800000 && (p & 0xFF) < 0x80) {
                    ++count;
                    minX = std::min(minX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
            }
        EXPECT_GT(count, 20);
        EXPECT_GE(minX, 59);
        EXPECT_LE(minX, 64);
        EXPECT_GE(minY, 20);
        EXPECT_LE(maxY, 41);
    }
}

TEST(Metafile, EnhancedMetafileFrameAndRecords)
{
    // Reference device 960 pixels on 254 mm (96 dpi); frame 0..2646 hundredths of a mm: 100 pixels.
    Builder f;
    f.u32(1).u32(88).u32(0).u32(0).u32(99).u32(99).u32(0).u32(0).u32(2646).u32(2646);
    f.u32(0x464D4520).u32(0x10000).u32(0).u32(0).u16(1).u16(0).u32(0).u32(0).u32(0).u32(960).u32(960).u32(254).u32(254);
    f.u32(37).u32(12).u32(0x80000004);                               // black stock brush
    f.u32(0x7777).u32(12).u32(5);                                    // unknown record, skipped
    f.u32(43).u32(24).u32(10).u32(10).u32(50).u32(30);               // rectangle
    f.u32(27).u32(16).u32(0).u32(80).u32(54).u32(16).u32(99).u32(80); // line at y = 80
    f.u32(14).u32(20).u32(0).u32(16).u32(20);
    int w = 0, h = 0;
    pmtest::ScratchDir dir;
    CxImage im(dir.write("m.emf", std::string(f.b.begin(), f.b.end())), CxImage::TypeWmf);
    ASSERT_TRUE(im.isValid()) << im.lastError();
    w = im.width(), h = im.height();
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 100);
    std::vector<uint32_t> px(size_t(w) * size_t(h), 0);
    EXPECT_TRUE(im.draw(px.data(), w));
    EXPECT_EQ(at(px, w, 30, 20), 0u);
    EXPECT_EQ(at(px, w, 60, 20), 0xFFFFFFu);
    EXPECT_EQ(at(px, w, 70, 80), 0u);
    EXPECT_EQ(at(px, w, 70, 83), 0xFFFFFFu);
}

TEST(Metafile, DamagedFilesAreRefusedOrCutShort)
{
    pmtest::ScratchDir dir;
    CxImage none(dir.write("x.wmf", "no metafile"), CxImage::TypeWmf);
    EXPECT_FALSE(none.isValid());
    EXPECT_FALSE(none.lastError().empty());

    // A record whose size runs past the file ends the playing; what came before stays drawn.
    Bytes f = drawing(false);
    Bytes cut(f.begin(), f.begin() + 22 + 18 + 10 + 10 + 14 + 8 + 10 + 10 + 6);
    cut.insert(cut.end(), {0xFF, 0xFF, 0, 0, 0x24, 0x03});
    int w = 0, h = 0;
    auto px = play(cut, w, h);
    ASSERT_EQ(w, 96);
    EXPECT_EQ(at(px, w, 50, 10), 0xFF0000u);
    EXPECT_EQ(at(px, w, 25, 45), 0xFFFFFFu);

    // A non-placeable file without a window extent has no size.
    Builder bare;
    bare.u16(1).u16(9).u16(0x300).u32(0).u16(0).u32(0).u16(0).wmf(0, {});
    CxImage sizeless(dir.write("s.wmf", std::string(bare.b.begin(), bare.b.end())), CxImage::TypeWmf);
    EXPECT_FALSE(sizeless.isValid());
}

// The half of the test below that runs in a child process without a reachable display.
TEST(Metafile, DISABLED_PlayedWithoutADisplay)
{
    int w = 0, h = 0;
    pmtest::ScratchDir dir;
    Bytes file = drawing(false);
    CxImage im(dir.write("m.wmf", std::string(file.begin(), file.end())), CxImage::TypeWmf);
    ASSERT_TRUE(im.isValid()) << im.lastError();
    w = im.width(), h = im.height();
    std::vector<uint32_t> px(size_t(w) * size_t(h), 0x12345678u);
    ASSERT_TRUE(im.draw(px.data(), w)) << "the application is made on the offscreen platform";
    EXPECT_EQ(QGuiApplication::platformName(), QString("offscreen"));
    EXPECT_EQ(px, play(file, w, h)) << "the same picture as with a display";
}

TEST(Metafile, PlayedWithoutAReachableDisplay)
{
    // Qt ends a process whose application cannot reach its display; without one the application
    // is made on the offscreen platform and metafiles play as anywhere. The child runs the half
    // above with no display at all, and with a display named that nobody serves.
    const std::vector<std::string> unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"};
    const pmtest::ChildRun none = pmtest::runTestInChild("Metafile.DISABLED_PlayedWithoutADisplay", {}, unset);
    EXPECT_TRUE(none.passed()) << none.output;
    const pmtest::ChildRun unreachable =
        pmtest::runTestInChild("Metafile.DISABLED_PlayedWithoutADisplay", {"DISPLAY=:97"}, unset);
    EXPECT_TRUE(unreachable.passed()) << unreachable.output;
}
