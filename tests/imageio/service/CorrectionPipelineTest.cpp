// The sidecar's pixel corrections on small working bitmaps, with values worked out by hand.
#include "imageio/service/Bitmap24.h"
#include "imageio/service/CorrectionPipeline.h"
#include "model/pixels/PixMapARGB32.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

struct Bgr {
    int b, g, r;
    bool operator==(const Bgr &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Bgr &c)
{
    return os << "(b " << c.b << ", g " << c.g << ", r " << c.r << ")";
}

// A top-down 32-bit buffer of one colour.
std::vector<uint8_t> filled(int w, int h, Bgr c)
{
    std::vector<uint8_t> px(std::size_t(w) * std::size_t(h) * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = uint8_t(c.b);
        px[i + 1] = uint8_t(c.g);
        px[i + 2] = uint8_t(c.r);
        px[i + 3] = 77;
    }
    return px;
}

void put(std::vector<uint8_t> &px, int w, int x, int y, Bgr c)
{
    uint8_t *p = &px[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
    p[0] = uint8_t(c.b);
    p[1] = uint8_t(c.g);
    p[2] = uint8_t(c.r);
}

Bgr at(const std::vector<uint8_t> &px, int w, int x, int y)
{
    const uint8_t *p = &px[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
    return {p[0], p[1], p[2]};
}

// Runs one step on a top-down buffer through the working bitmap and back.
template <typename Step>
std::vector<uint8_t> run(std::vector<uint8_t> px, int w, int h, Step step)
{
    Bitmap24 bitmap(w, h, px.data());
    step(bitmap);
    bitmap.writeToPixels(px.data());
    return px;
}

} // namespace

TEST(Bitmap24Test, KeepsBottomUpRowsWithPaddingAndRoundTrips)
{
    const int w = 3, h = 2;
    std::vector<uint8_t> px = filled(w, h, {0, 0, 0});
    put(px, w, 0, 0, {1, 2, 3});    // top-left
    put(px, w, 2, 1, {7, 8, 9});    // bottom-right
    Bitmap24 bitmap(w, h, px.data());
    // 3 x 3 bytes and 3 padding bytes: rows start on 4-byte boundaries.
    EXPECT_EQ(bitmap.stride(), 12u);
    // The first row in memory is the picture's bottom row.
    EXPECT_EQ(bitmap.row(0)[6], 7);
    EXPECT_EQ(bitmap.row(1)[0], 1);

    std::vector<uint8_t> back(px.size(), 0xAA);
    bitmap.writeToPixels(back.data());
    EXPECT_EQ(at(back, w, 0, 0), (Bgr{1, 2, 3}));
    EXPECT_EQ(at(back, w, 2, 1), (Bgr{7, 8, 9}));
    EXPECT_EQ(back[3], 0) << "buffers get 0 in their fourth bytes";
    bitmap.writeToPixelsOpaque(back.data());
    EXPECT_EQ(back[3], 255);

    // The same through a pixel map: a picture's background gets alpha 255.
    PixMapARGB32 map(px.data(), w, h);
    Bitmap24 fromMap(map);
    EXPECT_EQ(fromMap.row(0)[6], 7);
    map.fill(0);
    fromMap.writeToPixMap(map);
    EXPECT_EQ(map.row(0)[0], 0xFF030201u);
    EXPECT_EQ(map.row(1)[2], 0xFF090807u);
}

TEST(CorrectionTest, GreyscaleWeightsTheChannels)
{
    struct Row {
        Bgr in, out;
    } rows[] = {
        {{0, 0, 255}, {76, 76, 76}},    // pure red: 77 x 255 >> 8
        {{255, 0, 0}, {28, 28, 28}},    // pure blue: 29 x 255 >> 8
        {{0, 255, 0}, {149, 149, 149}}, // pure green: 150 x 255 >> 8
        {{255, 255, 255}, {255, 255, 255}},
    };
    for (const Row &row : rows) {
        auto px = run(filled(2, 2, row.in), 2, 2, [](Bitmap24 &b) { Correction::toGreyscale(b); });
        EXPECT_EQ(at(px, 2, 1, 1), row.out) << row.in;
    }
}

TEST(CorrectionTest, SepiaTakesTheGradientEntryFromTheEnd)
{
    const uint8_t *g = Correction::sepiaGradient();
    // The fixed entries of the gradient, stored blue, green, red.
    struct Knot {
        int index;
        Bgr colour;
    } knots[] = {{0, {250, 249, 250}}, {100, {212, 218, 223}}, {383, {85, 139, 179}},
                 {600, {7, 67, 108}}, {767, {0, 14, 34}}};
    for (const Knot &k : knots)
        EXPECT_EQ((Bgr{g[k.index * 3], g[k.index * 3 + 1], g[k.index * 3 + 2]}), k.colour) << k.index;

    // Black is index 0 of the weighted sum and takes entry 767.
    auto black = run(filled(1, 1, {0, 0, 0}), 1, 1, [](Bitmap24 &b) { Correction::toSepia(b); });
    EXPECT_EQ(at(black, 1, 0, 0), (Bgr{0, 14, 34}));
    // White sums to (87 + 450 + 231) x 255 / 256 = 765 and takes entry 2.
    auto white = run(filled(1, 1, {255, 255, 255}), 1, 1, [](Bitmap24 &b) { Correction::toSepia(b); });
    EXPECT_EQ(at(white, 1, 0, 0), (Bgr{g[6], g[7], g[8]}));
}

TEST(CorrectionTest, SepiaGradientRunsFromLightToDarkWithoutJumps)
{
    const uint8_t *g = Correction::sepiaGradient();
    for (int i = 1; i < 768; ++i)
        for (int c = 0; c < 3; ++c) {
            EXPECT_LE(g[i * 3 + c], g[(i - 1) * 3 + c]) << "entry " << i << " channel " << c;
            EXPECT_LE(g[(i - 1) * 3 + c] - g[i * 3 + c], 3) << "entry " << i << " channel " << c;
        }
}

TEST(CorrectionTest, ToneTablesThatLeaveThePictureAlone)
{
    const Correction::Table id = Correction::identityTable();
    EXPECT_EQ(Correction::gammaTable(0), id);
    EXPECT_EQ(Correction::contrastTable(0), id);
    EXPECT_EQ(Correction::brightnessTable(0), id);
    Correction::Table b, g, r;
    Correction::whiteBalanceTables(0xffffff, b, g, r);
    EXPECT_EQ(b, id);
    EXPECT_EQ(g, id);
    EXPECT_EQ(r, id);
    EXPECT_EQ(Correction::levelsTable(0, 255), id);
    EXPECT_EQ(Correction::levelsTable(200, 50), id) << "an empty range keeps the identity";
}

TEST(CorrectionTest, BrightnessHalfStepLiftsTheDarks)
{
    const Correction::Table t = Correction::brightnessTable(16384); // x = 1.5
    EXPECT_EQ(t[0], 128);
    EXPECT_EQ(t[100], 178); // 100 x 0.5 + 128
    EXPECT_EQ(t[255], 255); // 127.5 + 128, truncated
    const Correction::Table d = Correction::brightnessTable(-16384); // x = 0.5
    EXPECT_EQ(d[255], 127);
    EXPECT_EQ(d[3], 1);
}

TEST(CorrectionTest, GammaQuadraticKeepsTheEndsAndBends)
{
    // v = 16384: g = 1.4; entry i = (-0.4 / 127) i^2 + (229 / 127) i.
    const Correction::Table t = Correction::gammaTable(16384);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[100], 148); // -31.496 + 180.315 = 148.82
    EXPECT_EQ(t[255], 255);
    // The ends stay for every step, also where floating point lands just below 255.
    for (int v : {-32768, -32761, -20000, -1, 1, 9999, 32767}) {
        const Correction::Table e = Correction::gammaTable(v);
        EXPECT_EQ(e[0], 0) << v;
        EXPECT_EQ(e[255], 255) << v;
    }
}

TEST(CorrectionTest, ContrastCurvesBendTheRightWay)
{
    const Correction::Table up = Correction::contrastTable(16384);
    EXPECT_EQ(up[0], 0);
    EXPECT_EQ(up[255], 255);
    EXPECT_LT(up[64], 64);
    EXPECT_GT(up[192], 192);
    const Correction::Table down = Correction::contrastTable(-16384);
    EXPECT_EQ(down[0], 0);
    EXPECT_GT(down[64], 64);
    for (int i = 1; i < 256; ++i) {
        EXPECT_GE(up[i], up[i - 1]) << i;
        EXPECT_GE(down[i], down[i - 1]) << i;
    }
}

TEST(CorrectionTest, LevelsRampBetweenTheBounds)
{
    const Correction::Table t = Correction::levelsTable(50, 200);
    EXPECT_EQ(t[49], 0);
    EXPECT_EQ(t[50], 0);
    EXPECT_EQ(t[125], 127); // 75 x 255 / 150
    EXPECT_EQ(t[199], 253);
    EXPECT_EQ(t[200], 255);
}

TEST(CorrectionTest, WhiteBalanceScalesEachChannelTowardsTheMean)
{
    // Red 255, green 0, blue 128: mean (255 + 0 + 128) / 3 = 127.
    Correction::Table b, g, r;
    Correction::whiteBalanceTables(0x800000 | 0x0000ff, b, g, r);
    EXPECT_EQ(r[255], 127); // (128 x 255) >> 8
    EXPECT_EQ(r[10], 5);
    EXPECT_EQ(g[200], 0);   // a component of 0 gives 0
    EXPECT_EQ(b[255], 253); // 127 x 255 / 128
    EXPECT_EQ(b[128], 127);
}

TEST(CorrectionTest, RedEyeDesaturatesTheCentreOnly)
{
    const int w = 10, h = 10;
    std::vector<uint8_t> px = filled(w, h, {40, 40, 240});
    // {2, 2, 8, 8}: centre column 5, centre row 5 from the bottom (row 4 from the top); both
    // radii 3.
    px = run(px, w, h, [](Bitmap24 &b) { Correction::removeRedEye(b, 2, 2, 8, 8); });
    EXPECT_EQ(at(px, w, 5, 4), (Bgr{40, 40, 80})); // d = 0: min + 0.2 x (240 - 40) for red
    EXPECT_EQ(at(px, w, 2, 4), (Bgr{40, 40, 240})) << "on the ellipse's edge (d = 1)";
    EXPECT_EQ(at(px, w, 0, 0), (Bgr{40, 40, 240})) << "outside the rectangle";
    // Next to the centre: d = 1/3; red = (40 + 40) x 2/3 + 240 / 3 = 133.33.
    EXPECT_EQ(at(px, w, 6, 4), (Bgr{40, 40, 133}));

    struct Rect {
        int l, t, r, b;
    } ignored[] = {{4, 2, 5, 8}, {0, 0, 10, 5}, {-1, 2, 5, 8}, {5, 2, 4, 8}, {2, 8, 8, 2}};
    const auto untouched = run(filled(w, h, {40, 40, 240}), w, h, [](Bitmap24 &) {});
    for (const Rect &rc : ignored) {
        auto same = run(filled(w, h, {40, 40, 240}), w, h,
                        [&](Bitmap24 &b) { Correction::removeRedEye(b, rc.l, rc.t, rc.r, rc.b); });
        EXPECT_EQ(same, untouched) << rc.l << "," << rc.t << "," << rc.r << "," << rc.b;
    }
}

TEST(CorrectionTest, BlurAndSharpenKernels)
{
    const int w = 5, h = 5;
    // Parameter 0 blurs with a 3 x 3 kernel whose ring weighs nothing: the identity.
    std::vector<uint8_t> spot = filled(w, h, {0, 0, 0});
    put(spot, w, 2, 2, {99, 99, 99});
    EXPECT_EQ(run(spot, w, h, [](Bitmap24 &b) { Correction::blurSharpen(b, 0); }),
              run(spot, w, h, [](Bitmap24 &) {}));

    // -16384: f = 1, a 5 x 5 kernel whose ring weighs 0 (r = 0): a 3 x 3 box of 1/9.
    auto blurred = run(spot, w, h, [](Bitmap24 &b) { Correction::blurSharpen(b, -16384); });
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int expect = (x >= 1 && x <= 3 && y >= 1 && y <= 3) ? 11 : 0;
            EXPECT_EQ(at(blurred, w, x, y).g, expect) << x << "," << y;
        }

    // 16384: r = 0.5, centre 5, the eight neighbours -0.5; cells outside are skipped without
    // re-normalising, so corners brighten.
    std::vector<uint8_t> grey = filled(w, h, {100, 100, 100});
    put(grey, w, 2, 2, {20, 20, 20});
    auto sharp = run(grey, w, h, [](Bitmap24 &b) { Correction::blurSharpen(b, 16384); });
    EXPECT_EQ(at(sharp, w, 2, 2).r, 0);   // 100 - 400, clamped
    EXPECT_EQ(at(sharp, w, 1, 2).r, 140); // 500 - 0.5 x 720
    EXPECT_EQ(at(sharp, w, 0, 0).r, 255); // 500 - 0.5 x 300
    EXPECT_EQ(at(sharp, w, 0, 2).r, 250); // 500 - 0.5 x 500
}

TEST(CorrectionTest, ColourCorrectionSplitsTheStrengthByAngle)
{
    struct Row {
        int angle;
        int red, green, blue;
    } rows[] = {
        {0, 1000, 0, 0},
        {21845, 0, 0, 1000},
        {10922, 500, 0, 499},
        {-10922, 500, 499, 0},
        {-21845, 0, 1000, 0}, // the green direction itself
        {-32767, 0, 500, 499},
        {32767, 0, 499, 500},
    };
    for (const Row &row : rows) {
        const Correction::ColourAmounts a = Correction::colourCorrectionAmounts(1000, row.angle);
        EXPECT_EQ(a.red, row.red) << row.angle;
        EXPECT_EQ(a.green, row.green) << row.angle;
        EXPECT_EQ(a.blue, row.blue) << row.angle;
    }
}
