// Brush strokes: spacing along a segment, fading, orbits, colour variation and mixing, smear,
// erasing, and how the selection limits or receives the dabs.
#include "canvas/brush/Brush.h"
#include "canvas/brush/DabSpans.h"

#include "model/picture/EffectHooks.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/ColorConversion.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"
#include "model/undo/ClipRect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using Points = std::set<std::pair<int, int>>;

// A size x size tip whose only mark is its top-left pixel (127 once the rows are averaged), so
// that every dab marks exactly where it was placed.
std::unique_ptr<PM::Brush> markerBrush(int size)
{
    std::vector<uint8_t> tip(size_t(size) * size, 0);
    // flat = 0 is set together with the single 255 at the tip's top-left, so each dab marks only
    // the pixel where it was placed.
    tip[0] = 255;
    BrushParams p;
    p.size = p.tipSize = p.workSize = size;
    p.flat = 0;
    return std::make_unique<PM::Brush>(p, tip.data(), "marker");
}

// A full size x size tip: every row 255 but the last, which the row averaging halves.
std::unique_ptr<PM::Brush> fullBrush(int size)
{
    std::vector<uint8_t> tip(size_t(size) * size, 255);
    BrushParams p;
    p.size = p.tipSize = p.workSize = size;
    return std::make_unique<PM::Brush>(p, tip.data(), "full");
}

Points marked(const Selection& sel)
{
    Points out;
    // Collects every selected pixel as (x, y).
    for (int y = 0; y < sel.size().height; ++y)
        for (int x = 0; x < sel.size().width; ++x)
            if (sel.row(y)[x])
                out.insert({x, y});
    return out;
}

Points row(int y, std::initializer_list<int> xs)
{
    Points out;
    for (int x : xs)
        out.insert({x, y});
    return out;
}

struct PaintColour {
    // The paint colour hook is replaced by one returning c. The destructor resets all paint source
    // hooks to their defaults, not just this one.
    explicit PaintColour(GColor c) { PM::paintSourceHooks().paintColor = [c] { return c; }; }
    ~PaintColour() { PM::paintSourceHooks() = PM::PaintSourceHooks(); }
};

uint32_t rgbOf(uint32_t pixel)
{
    // Drops the alpha byte.
    return pixel & 0xFFFFFF;
}

} // namespace

TEST(BrushStroke, SegmentsVisitTheirPointsAtTheSpacing)
{
    struct Case {
        const char* what;
        int step, size;
        GPoint from, to;
        Points expected;
    };
    // Cases: the shallow falling case runs from (0,4) to (6,1), moving y by -0.5 a pixel. Its y
    // values 3.5, 3, 2.5, 2 and 1.5 keep their whole part only, giving 3, 3, 2, 2, 1. The end
    // point itself is never dabbed.
    const std::vector<Case> cases = {
        {"step 10 of a 31-px tip is 3 px", 10, 31, {0, 5}, {10, 5}, row(5, {0, 3, 6, 9})},
        {"step 1 under 100 px dabs every pixel, the end excluded", 1, 31, {0, 0}, {10, 0},
         row(0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {"a one-point segment visits its point", 50, 31, {5, 5}, {5, 5}, row(5, {5})},
        {"leftward", 1, 8, {9, 2}, {5, 2}, row(2, {9, 8, 7, 6})},
        {"upward", 1, 8, {3, 6}, {3, 3}, {{3, 6}, {3, 5}, {3, 4}}},
        {"steep: x follows in 16.16 steps", 1, 8, {0, 0}, {4, 8},
         {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}, {3, 6}, {3, 7}}},
        {"shallow falling", 1, 8, {0, 4}, {6, 1}, {{0, 4}, {1, 3}, {2, 3}, {3, 2}, {4, 2}, {5, 1}}},
    };
    for (const Case& c : cases) {
        PM::Picture picture(GSize(40, 20));
        // The marker tip makes each dab set exactly its own top-left pixel in the selection under
        // dmSelectAdd.
        auto brush = markerBrush(c.size);
        brush->setStep(c.step);
        brush->beginStroke();
        EXPECT_TRUE(brush->isStrokeStart()) << c.what;
        brush->strokeLine(*picture.background(), c.from.x, c.from.y, c.to.x, c.to.y, PM::dmSelectAdd, false);
        EXPECT_EQ(marked(*picture.selection()), c.expected) << c.what;
        EXPECT_FALSE(brush->isStrokeStart()) << c.what;
    }
}

TEST(BrushStroke, SpacingCarriesOverSegmentsUntilReset)
{
    PM::Picture picture(GSize(40, 10));
    auto brush = markerBrush(31);
    brush->setStep(10); // 3 px
    brush->beginStroke();
    PM::Layer& bg = *picture.background();
    // Dabs at 0 and 3 come from the first segment. The distance carries on into the second
    // segment, so its first dab is at 6, not at its start point 4.
    brush->strokeLine(bg, 0, 0, 4, 0, PM::dmSelectAdd, false);
    brush->strokeLine(bg, 4, 0, 8, 0, PM::dmSelectAdd, false);
    EXPECT_EQ(marked(*picture.selection()), row(0, {0, 3, 6}));
    brush->resetStroke();
    // After resetStroke the next dab comes at once: 7 is marked only 1 px after 6.
    brush->strokeLine(bg, 7, 0, 8, 0, PM::dmSelectAdd, false);
    EXPECT_EQ(marked(*picture.selection()), row(0, {0, 3, 6, 7})) << "after a reset the next dab passes at once";
    EXPECT_FALSE(picture.selection()->isEmpty()) << "the bounds follow the dabs";
}

TEST(BrushStroke, FaderEndsTheStrokeAfter651Dabs)
{
    PM::Picture picture(GSize(1400, 2));
    PM::Layer& bg = *picture.background();
    ASSERT_TRUE(bg.prepareEffectState());
    // Each dab is 2 px wide, and dabs 2 px apart never overlap, so column 2*(dab-1) holds dab
    // number dab alone.
    auto brush = fullBrush(2); // row 0 is 255 255
    brush->setFader(100);
    brush->beginStroke();
    for (int i = 0; i < 700; ++i)
        brush->paintDab(bg, 2 * i, 0, false, false);
    const uint8_t* mask = bg.paintMask()->row(0);
    // At fader 100, dab 1 is full (255) and dab 2 is 254. Dabs 650 and 651 are 1, and from dab 652
    // on nothing is painted.
    const std::vector<std::pair<int, int>> dabOpacity = {{1, 255}, {2, 254}, {650, 1}, {651, 1}, {652, 0}, {700, 0}};
    for (auto [dab, f] : dabOpacity)
        EXPECT_EQ(mask[2 * (dab - 1)], f) << "dab " << dab;
    EXPECT_EQ(brush->fadeLevel(), 0);
}

TEST(BrushStroke, OrbitsWithoutCentreStampAroundIt)
{
    PM::Picture picture(GSize(60, 60));
    // Three orbits of radius 20 around (30,30). One lands straight below at (30,50). The other two
    // are 120° on, about 17.3 px to the side and 10 px up, at (47,20) and (12,20).
    auto brush = markerBrush(4);
    brush->setOrbits(true);
    brush->setOrbitNum(3);
    brush->setOrbitRadius(20);
    brush->setOrbitsMiddle(true);
    brush->beginStroke();
    brush->maskDab(*picture.background(), 30, 30, false);
    EXPECT_EQ(marked(*picture.selection()), (Points{{30, 50}, {47, 20}, {12, 20}}));

    // With the middle on too, the centre is stamped first.
    PM::Picture second(GSize(60, 60));
    // With orbitsMiddle false, the centre (30,30) is stamped as well as the three orbits.
    brush->setOrbitsMiddle(false);
    brush->beginStroke();
    brush->maskDab(*second.background(), 30, 30, false);
    EXPECT_EQ(marked(*second.selection()), (Points{{30, 30}, {30, 50}, {47, 20}, {12, 20}}));
}

// An orbit's radius passes its limit by up to one step of the swing before it turns back. A tip
// painted to its very edge shows every pixel a dab reaches: all of them lie inside the bounds that
// the redraw and the undo step take from the brush and from the stroke record.
TEST(BrushStroke, OrbitDabsStayInsideTheSegmentBounds)
{
    struct Case {
        const char* what;
        int radius, speedGrow, growAmount, rotSpeed, count;
        bool middle;
    };
    const std::vector<Case> cases = {
        {"the largest swing step, straight up and down", 20, 100, 0, 0, 2, true},
        {"a step of part pixels, turning", 15, 45, 30, 7, 3, false},
        {"a small step, many orbits", 8, 5, 50, 11, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PM::Picture picture(GSize(220, 160));
        PM::Layer& bg = *picture.background();
        ASSERT_TRUE(bg.prepareEffectState());
        auto brush = fullBrush(9);
        brush->setStep(1);
        brush->setOrbits(true);
        brush->setOrbitNum(c.count);
        brush->setOrbitRadius(c.radius);
        brush->setOrbitsMiddle(c.middle);
        brush->setOrbitRotSpeed(c.rotSpeed);
        brush->setOrbitSpeedGrow(c.speedGrow);
        brush->setOrbitGrowAm(c.growAmount);
        brush->beginStroke();
        const GPoint from(70, 80), to(150, 80);
        // Dabs are placed by their top-left corner, so the line is shifted by half the working
        // size to centre the dabs on from and to, which is what both bounds are computed for.
        const int half = brush->workSize() / 2;
        brush->strokeLine(bg, from.x - half, from.y - half, to.x - half, to.y - half, PM::dmPaint, false);
        // segmentBounds and strokeSegmentBounds are half-open rectangles, and every painted pixel
        // must fall in both.
        const GRect own = brush->segmentBounds(from, to, nullptr);
        const ClipRect recorded = PM::strokeSegmentBounds(*brush, from, to, 0);
        int painted = 0;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 220; ++x) {
                if (!bg.paintMask()->row(y)[x])
                    continue;
                ++painted;
                ASSERT_TRUE(x >= own.left && x < own.right && y >= own.top && y < own.bottom)
                    << "(" << x << ", " << y << ") outside the brush's bounds";
                ASSERT_TRUE(x >= recorded.left && x < recorded.right && y >= recorded.top && y < recorded.bottom)
                    << "(" << x << ", " << y << ") outside the recorded stroke's bounds";
            }
        // This ensures the bounds loop checked at least one pixel.
        EXPECT_GT(painted, 0);
    }
}

TEST(BrushStroke, LinearHueVariationBouncesAtTheLimits)
{
    // Red with green 13 has the hue 60 * 13 / 255 = 3.06 degrees.
    PaintColour colour(GColor(255, 13, 0, 255));
    auto brush = fullBrush(2);
    brush->setDotHueMax(255);
    brush->setDotHue(10);
    brush->setDotLinear(true);
    brush->beginStroke();
    // The hue falls 1° a dab from 3.06 to 0.06. The next step would pass 0, so it stops at 0 and
    // climbs again 1° a dab. The 0.3 tolerance covers 8-bit rounding of the colour.
    const std::vector<double> hues = {2.06, 1.06, 0.06, 0.0, 1.0, 2.0, 3.0};
    for (size_t i = 0; i < hues.size(); ++i) {
        const uint32_t c = brush->dabColor();
        float h = 0, s = 0, v = 0;
        rgbToHsv(float(c >> 16 & 0xFF) / 255.0f, float(c >> 8 & 0xFF) / 255.0f, float(c & 0xFF) / 255.0f, h, s, v);
        EXPECT_NEAR(h, hues[i], 0.3) << "dab " << i + 1;
        // Only the hue varies, so saturation and brightness stay at 1.
        EXPECT_FLOAT_EQ(s, 1.0f);
        EXPECT_FLOAT_EQ(v, 1.0f);
    }
}

TEST(BrushStroke, RandomVariationStaysInsideItsLimits)
{
    PaintColour colour(GColor(40, 120, 200, 255));
    float hb = 0, sb = 0, vb = 0;
    rgbToHsv(40 / 255.0f, 120 / 255.0f, 200 / 255.0f, hb, sb, vb);
    auto brush = fullBrush(2);
    brush->setDotHueMax(20);
    brush->setDotSatMax(30);
    brush->beginStroke();
    std::set<uint32_t> seen;
    for (int i = 0; i < 300; ++i) {
        const uint32_t c = brush->dabColor();
        seen.insert(c);
        float h = 0, s = 0, v = 0;
        rgbToHsv(float(c >> 16 & 0xFF) / 255.0f, float(c >> 8 & 0xFF) / 255.0f, float(c & 0xFF) / 255.0f, h, s, v);
        // A hue range of 20 of 255 is about 28.2° of the circle, plus 1° for rounding. Saturation
        // may move by 30/255 plus 0.01.
        EXPECT_NEAR(h, hb, 20 * 360.0 / 255 + 1.0);
        EXPECT_NEAR(s, sb, 30 / 255.0 + 0.01);
        EXPECT_NEAR(v, vb, 0.01) << "brightness has no range";
    }
    // More than 10 distinct colours in 300 dabs shows the random variation is at work.
    EXPECT_GT(seen.size(), 10u) << "the colour wanders";
}

TEST(BrushStroke, ColourMixingPicksUpTheWeightedMean)
{
    struct Case {
        int hold;
        bool drawingColourBack;
    };
    // At hold 0 the brush colour becomes the mean it picked up. At hold 100 the drawing colour,
    // red, is kept.
    for (Case c : {Case{0, false}, Case{100, true}}) {
        PaintColour colour(GColor(255, 0, 0, 255));
        PM::Picture picture(GSize(8, 8));
        PM::Layer& bg = *picture.background();
        bg.fill(GColor(0, 0, 255, 255));
        ASSERT_TRUE(bg.prepareEffectState());
        auto brush = fullBrush(2);
        brush->setChange(100);
        brush->setHold(c.hold);
        brush->beginStroke();
        // The dab mixes red paint onto a blue background, so the picked-up mean differs from pure
        // red.
        brush->paintDab(bg, 3, 3, false, true);
        if (c.drawingColourBack) {
            EXPECT_EQ(brush->brushColor(), 0xFF0000u);
            continue;
        }
        // The mean of what the dab made, weighted by the tip (255 for row 0, 127 for row 1).
        int64_t n = 0, r = 0, g = 0, b = 0;
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) {
                const uint32_t px = bg.effectPixMap()->row(3 + j)[3 + k];
                const int w = j == 0 ? 255 : 127;
                n += w;
                r += w * (px >> 16 & 0xFF);
                g += w * (px >> 8 & 0xFF);
                b += w * (px & 0xFF);
            }
        EXPECT_EQ(brush->brushColor(), uint32_t(r / n) << 16 | uint32_t(g / n) << 8 | uint32_t(b / n));
        EXPECT_NE(brush->brushColor(), 0xFF0000u);
    }
}

TEST(BrushStroke, SmearCarriesTheColoursOfTheLastDab)
{
    PM::Picture picture(GSize(12, 4));
    PM::Layer& bg = *picture.background();
    for (int x = 0; x < 12; ++x)
        bg.pixMap()->row(0)[x] = 0xFF000000u | uint32_t(x * 20) << 16;
    ASSERT_TRUE(bg.prepareEffectState());
    auto brush = fullBrush(4);
    brush->setSmear(100);
    brush->beginStroke();
    brush->paintDab(bg, 0, 0, false, true);
    // The first dab has no last point to smear from and paints nothing at smear 100.
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(rgbOf(bg.effectPixMap()->row(0)[x]), uint32_t(x * 20) << 16) << x;
    // The dab moved 2 px, so pixels 2..5 take the colours of 0..3. Pixel 4 must become 40; reading
    // it after pixel 2 had been written would have given 0.
    brush->paintDab(bg, 2, 0, false, true);
    // Row 0 of the tip is full: pixels 2..5 take what 0..3 held, each read before it was written.
    for (int x = 2; x < 6; ++x)
        EXPECT_EQ(rgbOf(bg.effectPixMap()->row(0)[x]), uint32_t((x - 2) * 20) << 16) << x;
    // Pixel 6 is outside the 4-wide tip and keeps 120.
    EXPECT_EQ(rgbOf(bg.effectPixMap()->row(0)[6]), 120u << 16);
    // Back to the left the columns run upward, again reading before writing.
    brush->paintDab(bg, 0, 0, false, true);
    // Moving left, pixel x takes pixel x+2. Pixels 2..5 held 0, 20, 40, 60 after the last dab.
    const uint32_t expected[4] = {0, 20, 40, 60};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(rgbOf(bg.effectPixMap()->row(0)[x]), expected[x] << 16) << x;
}

TEST(BrushStroke, EraseTakesTheMaskDownAndTheColoursBack)
{
    PaintColour colour(GColor(255, 0, 0, 255));
    PM::Picture picture(GSize(8, 8));
    PM::Layer& bg = *picture.background();
    bg.fill(GColor(0, 200, 0, 255));
    ASSERT_TRUE(bg.prepareEffectState());
    auto brush = fullBrush(3);
    brush->beginStroke();
    // The red dab sets the mask to 255 and the colour to red. The erasing dab at the same place
    // takes the mask to 0 and the colour back to the layer's green 200.
    brush->paintDab(bg, 2, 2, false, true);
    EXPECT_EQ(bg.paintMask()->row(2)[2], 255);
    EXPECT_EQ(rgbOf(bg.effectPixMap()->row(2)[2]), 0xFF0000u);
    brush->paintDab(bg, 2, 2, true, true);
    EXPECT_EQ(bg.paintMask()->row(2)[2], 0);
    EXPECT_EQ(rgbOf(bg.effectPixMap()->row(2)[2]), 0x00C800u);
    EXPECT_EQ(bg.paintMask()->row(1)[1], 0) << "outside the tip nothing changed";
}

TEST(BrushStroke, SelectionLimitsDabsOnTheBackgroundOnly)
{
    PM::Picture picture(GSize(20, 10));
    // The selection covers columns 0..4 over the full height.
    ASSERT_TRUE(picture.selection()->selectRect(0, GRect(0, 0, 5, 10), 0));
    picture.selection()->updateBounds();
    auto* object = new PM::Object(GPoint(0, 0), GSize(20, 10), &picture);
    ASSERT_TRUE(picture.insertLayer(object, 0));
    for (PM::Layer* layer : {static_cast<PM::Layer*>(picture.background()), static_cast<PM::Layer*>(object)}) {
        ASSERT_TRUE(layer->prepareEffectState());
        auto brush = fullBrush(8);
        brush->beginStroke();
        brush->paintDab(*layer, 1, 1, false, false);
        const bool onBackground = layer->index() == 0;
        // The 8 px dab at (1,1) covers columns 1..8. Column 3 is inside the selection and column 6
        // outside it, where only the background is held back.
        EXPECT_EQ(layer->paintMask()->row(2)[3], 255) << "inside the selection";
        EXPECT_EQ(layer->paintMask()->row(2)[6], onBackground ? 0 : 255) << "outside, layer " << layer->index();
    }
}

TEST(BrushStroke, SelectionDabsAddAndSubtract)
{
    PM::Picture picture(GSize(20, 20));
    PM::Layer& bg = *picture.background();
    auto brush = fullBrush(5);
    brush->beginStroke();
    brush->strokeLine(bg, 5, 5, 5, 5, PM::dmSelectSubtract, false);
    // Subtracting from an empty selection leaves it empty.
    EXPECT_TRUE(picture.selection()->isEmpty()) << "subtracting from nothing leaves nothing";
    brush->resetStroke();
    brush->strokeLine(bg, 5, 5, 5, 5, PM::dmSelectAdd, false);
    // The 5 px dab at (5,5) covers 5..9, so (6,6) is selected.
    EXPECT_EQ(picture.selection()->row(6)[6], 255);
    EXPECT_FALSE(picture.selection()->isEmpty());
    brush->resetStroke();
    brush->strokeLine(bg, 5, 5, 5, 5, PM::dmSelectSubtract, false);
    EXPECT_TRUE(picture.selection()->isEmpty());
    brush->resetStroke();
    brush->strokeLine(bg, -3, -3, -3, -3, PM::dmSelectAdd, false);
    // The dab at (-3,-3) covers -3..1, so the part inside the picture, including (0,0), is still
    // selected.
    EXPECT_EQ(picture.selection()->row(0)[0], 255) << "a dab over the edge keeps its inside part";
}

namespace {

// A round tip falling off as a cosine from its middle to its rim.
std::unique_ptr<PM::Brush> softBrush(int size)
{
    std::vector<uint8_t> tip(size_t(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // d is the distance from the tip's middle to the pixel centre, in radii. At d = 0 the
            // value is 255, it falls as a raised cosine to 0 at d = 1, and beyond that it stays 0.
            const double d = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) / (size / 2.0);
            tip[size_t(y) * size + x] = d >= 1 ? 0 : uint8_t(255 * (0.5 + 0.5 * std::cos(3.14159265358979 * d)));
        }
    BrushParams p;
    p.size = p.tipSize = p.workSize = size;
    return std::make_unique<PM::Brush>(p, tip.data(), "soft");
}

struct DabPathChoice {
    // Chooses the dab path globally for as long as the object lives. The destructor restores the
    // default path.
    explicit DabPathChoice(PM::DabPath path) { PM::setDabPath(path); }
    ~DabPathChoice() { PM::resetDabPath(); }
};

} // namespace

// The span paths blend a dab row by row between the selection's edges; the per-pixel routine
// looks the selection up for every pixel. Both must leave the same bytes in the paint mask and
// the effect colours, and sum up the same colour for mixing.
TEST(BrushStroke, SpanPathsPaintTheBytesOfThePerPixelDab)
{
    enum class Sel { None, HardEdge, Feathered };
    struct Case {
        const char* what;
        bool soft;
        int size;
        Sel selection;
        bool colour;
        int change, smear, fader;
        bool eraseAfter;
    };
    const std::vector<Case> cases = {
        {"soft tip over a hard selection edge", true, 23, Sel::HardEdge, true, 0, 0, 0, false},
        {"soft tip over a feathered edge", true, 23, Sel::Feathered, true, 0, 0, 0, false},
        {"hard tip over a feathered edge", false, 16, Sel::Feathered, true, 0, 0, 0, false},
        {"hard tip, no selection", false, 13, Sel::None, true, 0, 0, 0, false},
        {"mask only, feathered", true, 19, Sel::Feathered, false, 0, 0, 0, false},
        {"colour mixing picks up what it painted", true, 23, Sel::Feathered, true, 60, 0, 0, false},
        {"smear lowers the paint amount", true, 17, Sel::HardEdge, true, 0, 30, 0, false},
        {"fading dabs", false, 16, Sel::Feathered, true, 0, 0, 1000, false},
        {"erase takes back colours and mask", true, 23, Sel::Feathered, true, 0, 0, 0, true},
        {"erase of the mask only", false, 16, Sel::HardEdge, false, 0, 0, 0, true},
    };
    // The layer is 61 x 47, and neither side is a multiple of 4 or 8.
    constexpr int w = 61, h = 47;
    struct Result {
        std::vector<uint32_t> fx;
        std::vector<uint8_t> mask;
        uint32_t brushColour = 0;
    };
    // Each run builds a fresh picture, selection and brush, so runs on different paths start from
    // the same bytes. It returns the effect pixels, the mask and the final brush colour.
    auto run = [&](const Case& c, PM::DabPath path) {
        DabPathChoice choice(path);
        PaintColour colour(GColor(230, 40, 90, 255));
        PM::Picture picture(GSize(w, h));
        PM::Layer& bg = *picture.background();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bg.pixMap()->row(y)[x] = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | uint32_t((x ^ y) * 3);
        Selection& sel = *picture.selection();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The hard edge selects x < 30 with y > 8. The feathered one rises 11 per column
                // from about x = 18, plus y, clamped to 0..255.
                if (c.selection == Sel::HardEdge)
                    sel.row(y)[x] = x < 30 && y > 8 ? 255 : 0;
                else if (c.selection == Sel::Feathered)
                    sel.row(y)[x] = uint8_t(std::clamp((x - 18) * 11 + y, 0, 255));
            }
        sel.updateBounds();
        EXPECT_TRUE(bg.prepareEffectState());
        auto brush = c.soft ? softBrush(c.size) : fullBrush(c.size);
        brush->setStep(5);
        brush->setChange(c.change);
        // Hold is set only when colours mix.
        brush->setHold(c.change ? 20 : 0);
        brush->setSmear(c.smear);
        brush->setFader(c.fader);
        brush->beginStroke();
        // From beyond the top-left corner across the selection's edge and out past the right
        // and bottom edges, so that dabs are cut by every side of the layer.
        const int half = c.size / 2;
        brush->strokeLine(bg, -half - 4, -half - 3, w - half + 5, h / 2, PM::dmPaint, c.colour);
        brush->strokeLine(bg, w - half + 5, h / 2, 10, h - half + 6, PM::dmPaint, c.colour);
        if (c.eraseAfter) {
            // The erase starts a stroke of its own over what the paint strokes left.
            brush->beginStroke();
            brush->strokeLine(bg, 0, 5, w - half, h - half, PM::dmErase, c.colour);
        }
        Result r;
        const PixMapARGB32* fx = bg.effectPixMap();
        for (int y = 0; y < h; ++y) {
            r.fx.insert(r.fx.end(), fx->row(y), fx->row(y) + w);
            r.mask.insert(r.mask.end(), bg.paintMask()->row(y), bg.paintMask()->row(y) + w);
        }
        r.brushColour = brush->brushColor();
        return r;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The per-pixel reference is the result every span path must match byte for byte.
        const Result reference = run(c, PM::DabPath::Reference);
        // More than 50 painted pixels, and fewer than all at 255, make sure the comparison covers
        // real blends and edges.
        ASSERT_GT(std::count_if(reference.mask.begin(), reference.mask.end(), [](uint8_t m) { return m != 0; }), 50)
            << "the stroke painted";
        ASSERT_LT(std::count(reference.mask.begin(), reference.mask.end(), uint8_t(255)), w * h) << "and not everywhere";
        for (PM::DabPath path : {PM::DabPath::Plain, PM::DabPath::Sse2, PM::DabPath::Avx2}) {
            // Paths the processor cannot run are skipped.
            if (!PM::dabPathAvailable(path))
                continue;
            SCOPED_TRACE(path == PM::DabPath::Plain ? "plain" : path == PM::DabPath::Sse2 ? "SSE2" : "AVX2");
            const Result r = run(c, path);
            EXPECT_EQ(r.mask, reference.mask);
            EXPECT_EQ(r.fx, reference.fx);
            EXPECT_EQ(r.brushColour, reference.brushColour);
        }
    }
}

// The vector paths work a whole vector step at a time and finish a span's last pixels on padded
// copies: for every span length, with and without each row, they must leave the bytes of the plain
// code, and touch nothing past the span's end.
TEST(DabSpans, VectorPathsBlendSpansOfEveryLengthAsThePlainCode)
{
    struct Case {
        const char* what;
        PM::DabSpanInk ink;
        bool sel, mask, fx, before, weights;
    };
    const std::vector<Case> cases = {
        {"paint, full strength, no selection", {false, 255, 255, 230, 40, 90}, false, true, true, false, false},
        {"paint, faded and thinned, selected, weights", {false, 97, 178, 12, 250, 131}, true, true, true, false, true},
        {"paint colours only", {false, 255, 200, 0, 255, 7}, true, false, true, false, true},
        {"mask only", {false, 180, 255, 0, 0, 0}, true, true, false, false, false},
        {"erase back to the picture", {true, 255, 255, 0, 0, 0}, true, true, true, true, false},
        {"erase without the picture's colours", {true, 140, 255, 0, 0, 0}, false, true, true, false, false},
    };
    // 20 bytes beyond the span must stay as they were, to show no path writes past the span's end.
    constexpr int slack = 20;
    // A fixed seed makes every run draw the same bytes.
    std::mt19937 random(62);
    auto bytes = [&](size_t n) {
        std::vector<uint8_t> v(n);
        // Many small values, where the one-step progress of a blend shows, and the two ends.
        for (uint8_t& b : v) {
            const uint32_t r = random();
            // A quarter of the bytes fall in 0..3, a quarter in 252..255, and the rest anywhere. r
            // % 4 picks the kind and r >> 8 gives the value, so the two use different bits.
            b = r % 4 == 0 ? uint8_t(r >> 8 & 3) : r % 4 == 1 ? uint8_t(255 - (r >> 8 & 3)) : uint8_t(r >> 8);
        }
        return v;
    };
    auto pixels = [&](size_t n) {
        std::vector<uint32_t> v(n);
        for (uint32_t& p : v)
            p = random();
        return v;
    };
    struct Out {
        std::vector<uint8_t> mask, weights;
        std::vector<uint32_t> fx;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int count = 1; count <= 50; ++count) {
            SCOPED_TRACE(count);
            const size_t n = size_t(count) + slack;
            std::vector<uint8_t> tip = bytes(n), sel = bytes(n), mask = bytes(n);
            // The first pixel is sure to change, so that even a span of one shows its blend.
            tip[0] = 200;
            sel[0] = 255;
            mask[0] = 100;
            const std::vector<uint32_t> fx = pixels(n), before = pixels(n);
            auto blend = [&](PM::DabPath path) {
                // Weights start at 0xA5, so any byte a path leaves unwritten still compares equal
                // across paths.
                Out out{mask, std::vector<uint8_t>(n, 0xA5), fx};
                PM::DabSpanRows rows;
                rows.tip = tip.data();
                // A null row tells blendDabSpan to leave that row out.
                rows.sel = c.sel ? sel.data() : nullptr;
                rows.mask = c.mask ? out.mask.data() : nullptr;
                rows.fx = c.fx ? out.fx.data() : nullptr;
                rows.before = c.before ? before.data() : nullptr;
                rows.weights = c.weights ? out.weights.data() : nullptr;
                PM::blendDabSpan(rows, count, c.ink, path);
                return out;
            };
            const Out plain = blend(PM::DabPath::Plain);
            // The plain code must leave every byte from count on untouched.
            ASSERT_TRUE(std::equal(plain.mask.begin() + count, plain.mask.end(), mask.begin() + count));
            ASSERT_TRUE(std::equal(plain.fx.begin() + count, plain.fx.end(), fx.begin() + count));
            if (c.mask) {
                ASSERT_NE(plain.mask, mask) << "the span changed the mask";
            }
            // An erase without the picture's colours has nothing to restore, so its colours need
            // not change.
            if (c.fx && (!c.ink.erase || c.before)) {
                ASSERT_NE(plain.fx, fx) << "the span changed the colours";
            }
            // Each vector path must match the plain code in mask, colours and weights over the
            // whole buffer, slack included.
            for (PM::DabPath path : {PM::DabPath::Sse2, PM::DabPath::Avx2}) {
                if (!PM::dabPathAvailable(path))
                    continue;
                SCOPED_TRACE(path == PM::DabPath::Sse2 ? "SSE2" : "AVX2");
                const Out out = blend(path);
                EXPECT_EQ(out.mask, plain.mask);
                EXPECT_EQ(out.fx, plain.fx);
                EXPECT_EQ(out.weights, plain.weights);
            }
        }
    }
}
