// Frames from the banded, table-driven renderer against the rule computed one window pixel at a
// time: zooms below, at and above 1, scrolls beside the picture, layers past its edges, blend modes
// and transparencies, with and without a back buffer, on several threads.
#include "canvas/view/BlockReduction.h"
#include "canvas/view/LayerSampler.h"
#include "canvas/view/PictureView.h"
#include "libs/GCL/GParallel.h"
#include "model/picture/Effect.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/BlendModes.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

constexpr int windowW = 280, windowH = 260;

void fill(PM::Layer& layer, uint32_t (*colour)(int, int))
{
    PixMapARGB32* map = layer.pixMap(false);
    for (int y = 0; y < map->height(); ++y)
        for (int x = 0; x < map->width(); ++x)
            map->row(y)[x] = colour(x, y);
}

// Every alpha from 0 to 255 occurs, in runs and alone, beside varied colours.
uint32_t pattern(int x, int y)
{
    const uint32_t alpha = uint32_t((x * 7 + y * 13) & 0xFF);
    return alpha << 24 | uint32_t((x * 5) & 0xFF) << 16 | uint32_t((y * 9) & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
}

uint32_t mostlyOpaque(int x, int y)
{
    return (x + y) % 17 == 0 ? pattern(x, y) : 0xFF000000u | (pattern(x, y) & 0xFFFFFF);
}

// The picture stage of window pixel (wx, wy) by the rule, one pixel at a time: background beside the
// picture, checkerboard, then each visible layer nearest-sampled (zoom 1 and above) or box-filtered
// with 64-bit sums and integer division, blended by blendPixel.
uint32_t expected(PM::Picture& p, double zoom, int sx, int sy, int wx, int wy)
{
    const int right = int(int64_t(p.width() * zoom - sx)), bottom = int(int64_t(p.height() * zoom - sy));
    if (wx < -sx || wy < -sy || wx >= right || wy >= bottom)
        return 0x777777;
    uint32_t out = ((wx + sx) ^ (wy + sy)) & 8 ? 0xFFFFFFu : 0xD0D0D0u;
    const int64_t step = int64_t(65536 / zoom);
    const int64_t fx = int64_t(sx * 65536.0 / zoom) + int64_t(wx) * step;
    const int64_t fy = int64_t(sy * 65536.0 / zoom) + int64_t(wy) * step;
    for (int i = 0; i < p.layerCount(); ++i) {
        PM::Layer* layer = p.layer(i);
        if (!layer->isVisible())
            continue;
        const ClipRect lr = layer->rect();
        const PixMapARGB32* map = layer->pixMap(false);
        const int mode = layer->mixOp(), t = layer->transparency();
        uint32_t s = 0;
        if (step <= 65536) {
            int64_t x = (fx >> 16) - lr.left, y = (fy >> 16) - lr.top;
            if (i == 0) {
                x = std::clamp<int64_t>(x, 0, map->width() - 1);
                y = std::clamp<int64_t>(y, 0, map->height() - 1);
            }
            if (x < 0 || y < 0 || x >= map->width() || y >= map->height())
                continue;
            s = map->row(int(y))[x];
            if ((s >> 24) == 0)
                continue;
        } else {
            const Span cs = makeSpan(fx, step, lr.left, map->width(), i == 0);
            const Span rs = makeSpan(fy, step, lr.top, map->height(), i == 0);
            uint64_t sum[4] = {};
            for (int j = 0; j < rs.count; ++j)
                for (int k = 0; k < cs.count; ++k) {
                    const uint32_t v = map->row(rs.pos[j])[cs.pos[k]];
                    for (int ch = 0; ch < 4; ++ch)
                        sum[ch] += uint64_t((v >> (8 * ch)) & 0xFF) * cs.weight[k] * rs.weight[j];
                }
            if (sum[3] == 0)
                continue;
            const uint64_t div = uint64_t(cs.total) * rs.total;
            for (int ch = 0; ch < 4; ++ch)
                s |= uint32_t(sum[ch] / div) << (8 * ch);
        }
        out = blendPixel(out, s, mode, t);
    }
    return out;
}

struct Case {
    double zoom;
    int sx, sy;
};

// Over a varied background: a plain object at odd offsets, one past the picture's right and bottom
// edges in another mode and partly transparent, a faded one and a hidden one.
bool addLayers(PM::Picture& p)
{
    fill(*p.background(), mostlyOpaque);
    auto* plain = new PM::Object(GPoint(37, 21), GSize(70, 50), &p);
    fill(*plain, pattern);
    auto* difference = new PM::Object(GPoint(96, 64), GSize(80, 60), &p);
    fill(*difference, [](int x, int y) { return pattern(y, x); });
    difference->setMixOp(BlendDifference);
    difference->setTransparency(40);
    auto* faded = new PM::Object(GPoint(3, 70), GSize(120, 33), &p);
    fill(*faded, mostlyOpaque);
    faded->setTransparency(55);
    auto* hidden = new PM::Object(GPoint(0, 0), GSize(150, 110), &p);
    fill(*hidden, [](int, int) { return 0xFFFF0000u; });
    hidden->setVisible(0);
    bool inserted = true;
    for (PM::Object* layer : {plain, difference, faded, hidden})
        inserted = p.insertLayer(layer, -1) && inserted;
    return inserted;
}

// Small frames still go to the pool in bands, on several threads.
struct Pool {
    Pool()
    {
        GParallel::setOneThreadThreshold(0);
        GParallel::setThreadCount(4);
    }
    ~Pool()
    {
        GParallel::setOneThreadThreshold(65536);
        GParallel::setThreadCount(0);
    }
};

// Renders the whole window of size w x h at the case's zoom and scroll into target and compares
// every pixel with the plain rule; reports at most five wrong pixels, each named by `what`.
void expectFrameFollowsTheRule(PictureView& view, PM::Picture& p, PixMapARGB32& target, int w, int h,
                               const Case& c, const std::string& what)
{
    RenderRequest r;
    r.picture = &p;
    r.target = &target;
    r.rect = GRect(0, 0, w, h);
    r.clientSize = GSize(w, h);
    r.zoom = c.zoom;
    r.scrollX = c.sx;
    r.scrollY = c.sy;
    view.renderFrame(r);
    int wrong = 0;
    for (int y = 0; y < h && wrong < 5; ++y)
        for (int x = 0; x < w && wrong < 5; ++x) {
            const uint32_t want = expected(p, c.zoom, c.sx, c.sy, x, y);
            if (target.row(y)[x] != want) {
                ++wrong;
                ADD_FAILURE() << what << " zoom " << c.zoom << " scroll " << c.sx << "," << c.sy << " at " << x << ","
                              << y << std::hex << ": " << target.row(y)[x] << " instead of " << want;
            }
        }
}

} // namespace

TEST(PictureViewBands, FramesFollowTheRulePixelForPixel)
{
    Pool pool;
    PM::Picture p(GSize(150, 110));
    ASSERT_TRUE(addLayers(p));

    const Case cases[] = {
        {1.0, 0, 0},   {1.0, -20, -13}, {3.0, 17, 5},  {20.0, 1900, 1400}, {1.5, 7, 0},
        {0.999, 0, 3}, {0.75, 3, 1},    {0.5, 0, 0},   {0.5, 1, 9},        {0.3, 0, 0},
        {0.45, -30, 7}, {0.125, 0, 0},  {0.1, -11, 0}, {0.07, 0, 0},
    };
    for (const Case& c : cases) {
        for (bool backBuffer : {false, true}) {
            PictureView view;
            if (backBuffer) {
                ASSERT_TRUE(view.setBackBuffer(GSize(windowW, windowH)));
            }
            PixMapARGB32 target(GSize(windowW, windowH));
            target.fill(0xAB123456u);
            expectFrameFollowsTheRule(view, p, target, windowW, windowH, c,
                                      std::string("back buffer ") + (backBuffer ? "1" : "0"));
            // Without outline or overlays the window shows what the back buffer keeps.
            for (int y = 0; backBuffer && y < windowH; ++y)
                for (int x = 0; x < windowW; ++x) {
                    ASSERT_EQ(target.row(y)[x], view.backBuffer()->pixel(x, y)) << x << "," << y;
                }
        }
    }
}

namespace {

// Swaps red and blue and darkens green, keeping alpha.
class SwapEffect : public PM::Effect {
public:
    void storeParams(GParamSet&) const override {}
    void loadParams(const GParamSet&) override {}
    void resetParams() override {}
    void paramsChanged() override {}
    EffectId effectId() const override { return EffectId(5); }
    int16_t groupCode() const override { return 1000; }
    GString displayName() const override { return "Swap"; }
    bool apply(const GRect& r, PixMapARGB32& dst, const PixMapARGB32& src, const PixChannel*) override
    {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const uint32_t s = src.row(y)[x];
                dst.row(y)[x] = (s & 0xFF000000u) | (s & 0xFF) << 16 | ((s >> 9) & 0x7F) << 8 | ((s >> 16) & 0xFF);
            }
        return true;
    }
};

} // namespace

TEST(PictureViewBands, FramesAfterEffectBlendChangesShowTheWholeComposition)
{
    // A transparency or blend change of a layer's effect is composed only where a frame reads it;
    // each frame still shows what composing the whole effect area gives (the rule reads the
    // whole map), change after change, at zooms, scrolls and with or without a back buffer.
    Pool pool;
    PM::Picture p(GSize(700, 530));
    fill(*p.background(), mostlyOpaque);
    ASSERT_TRUE(p.background()->attachEffect(new SwapEffect, false));
    p.background()->renderEffectAll();
    struct Change {
        int transparency;
        uint8_t mode;
        Case view;
    } changes[] = {
        {30, BlendNormal, {1.0, 0, 0}},        {30, BlendDifference, {1.0, 250, 140}},
        {65, BlendDifference, {1.5, 400, 333}}, {65, BlendLogicalExor, {3.0, 1700, 900}},
        {10, BlendMultiplication, {0.5, 20, 7}}, {80, BlendNormal, {1.0, -40, 300}},
        {80, BlendRed, {0.3, 0, 0}},
    };
    for (bool backBuffer : {false, true}) {
        PictureView view;
        if (backBuffer) {
            ASSERT_TRUE(view.setBackBuffer(GSize(windowW, windowH)));
        }
        for (const Change& c : changes) {
            ASSERT_TRUE(p.background()->setFxMixTransparency(c.transparency));
            ASSERT_TRUE(p.background()->setFxMixOp(c.mode));
            PixMapARGB32 target(GSize(windowW, windowH));
            expectFrameFollowsTheRule(view, p, target, windowW, windowH, c.view,
                                      std::string("effect change, back buffer ") + (backBuffer ? "1" : "0"));
        }
    }
}

TEST(PictureViewBands, ExactReductionsFollowTheRuleOnEveryPath)
{
    // At zoom 0.5 and 0.25 the box filter's weights are equal and the blocks are summed directly:
    // plainly, with SSE2 and with AVX2 (each the processor has). An odd-sized picture, objects at
    // odd offsets whose edges cut blocks in two, every alpha, isolated faint pixels whose block
    // averages to alpha 0 but still counts, scrolls odd and even, beside the picture and not.
    Pool pool;
    PM::Picture p(GSize(331, 257));
    fill(*p.background(), mostlyOpaque);
    auto* plain = new PM::Object(GPoint(37, 21), GSize(201, 151), &p);
    fill(*plain, pattern);
    auto* faint = new PM::Object(GPoint(3, 90), GSize(317, 93), &p);
    fill(*faint, [](int x, int y) { return (x % 5 == 1 && y % 3 == 0) ? uint32_t(1 + x % 3) << 24 | 0xFF80FFu : 0u; });
    auto* faded = new PM::Object(GPoint(250, 200), GSize(120, 70), &p);
    fill(*faded, mostlyOpaque);
    faded->setTransparency(35);
    faded->setMixOp(BlendMultiplication);
    for (PM::Object* layer : {plain, faint, faded})
        ASSERT_TRUE(p.insertLayer(layer, -1));
    constexpr int w = 150, h = 110;
    const Case cases[] = {{0.5, 0, 0}, {0.5, 1, 9}, {0.5, -13, 4}, {0.5, 37, 17}, {0.25, 0, 0}, {0.25, 3, -5}, {0.25, 11, 2}};
    for (ReductionPath path : {ReductionPath::Plain, ReductionPath::Sse2, ReductionPath::Avx2}) {
        if (!reductionPathAvailable(path))
            continue;
        setReductionPath(path);
        for (const Case& c : cases) {
            PictureView view;
            PixMapARGB32 target(GSize(w, h));
            expectFrameFollowsTheRule(view, p, target, w, h, c, "path " + std::to_string(int(path)));
        }
    }
    resetReductionPath();
}

TEST(PictureViewBands, BlockReductionsAreExactMeans)
{
    // Every path against the mean of each channel, rounded down, over row lengths that leave every
    // remainder after the vector widths, from odd starts.
    uint32_t source[4][4 * 80];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4 * 80; ++i)
            source[j][i] = pattern(i * 3 + j, j * 7 + i);
    const uint32_t* rows[4] = {source[0], source[1], source[2], source[3]};
    for (ReductionPath path : {ReductionPath::Plain, ReductionPath::Sse2, ReductionPath::Avx2}) {
        if (!reductionPathAvailable(path))
            continue;
        for (int shift : {1, 2}) {
            const int n = 1 << shift;
            for (int count : {1, 3, 4, 5, 8, 9, 15, 16, 17, 31, 75}) {
                for (int first : {0, 1, 3}) {
                    uint32_t out[80];
                    reduceRowFor(shift, path)(rows, first, out, count);
                    for (int k = 0; k < count; ++k) {
                        uint32_t want = 0;
                        for (int ch = 0; ch < 4; ++ch) {
                            uint32_t sum = 0;
                            for (int j = 0; j < n; ++j)
                                for (int i = 0; i < n; ++i)
                                    sum += source[j][first + k * n + i] >> (8 * ch) & 0xFF;
                            want |= (sum >> (2 * shift)) << (8 * ch);
                        }
                        ASSERT_EQ(out[k], want) << "path " << int(path) << " shift " << shift << " count " << count
                                                << " first " << first << " pixel " << k;
                    }
                }
            }
        }
    }
}

TEST(PictureViewBands, PixelsDoNotDependOnWhereBlocksStart)
{
    // At zoom 0.3 the spans of window column and row 255 end a third of the way into picture column
    // and row 853, where the object begins: block edges there must not drop it.
    PM::Picture p(GSize(900, 900));
    fill(*p.background(), [](int, int) { return 0xFF000000u; });
    auto* object = new PM::Object(GPoint(853, 853), GSize(40, 40), &p);
    fill(*object, [](int, int) { return 0xFFFFFFFFu; });
    ASSERT_TRUE(p.insertLayer(object, -1));
    auto render = [&](std::initializer_list<GRect> rects, bool backBuffer) {
        PictureView view;
        if (backBuffer) {
            EXPECT_TRUE(view.setBackBuffer(GSize(300, 300)));
        }
        PixMapARGB32 target(GSize(300, 300));
        RenderRequest r;
        r.picture = &p;
        r.target = &target;
        r.clientSize = GSize(300, 300);
        r.zoom = 0.3;
        for (const GRect& rect : rects) {
            r.rect = rect;
            view.renderFrame(r);
        }
        return target;
    };
    const PixMapARGB32 whole = render({GRect(0, 0, 300, 300)}, false);
    EXPECT_NE(whole.row(255)[255] & 0xFFFFFF, 0u) << "the object's share of the corner pixel";
    const PixMapARGB32 split =
        render({GRect(0, 0, 100, 100), GRect(100, 0, 300, 100), GRect(0, 100, 100, 300), GRect(100, 100, 300, 300)},
               false);
    const PixMapARGB32 composed = render({GRect(0, 0, 300, 300)}, true);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) {
            ASSERT_EQ(whole.row(y)[x], split.row(y)[x]) << x << "," << y;
            ASSERT_EQ(whole.row(y)[x], composed.row(y)[x]) << x << "," << y;
        }
}

TEST(PictureViewBands, BackBufferFramesMatchBlockFramesWithOutline)
{
    // Composed into the back buffer first or block by block, the window gets the same pixels, the
    // selection outline included, and the back buffer keeps them without it.
    PM::Picture p(GSize(300, 200));
    fill(*p.background(), mostlyOpaque);
    ASSERT_TRUE(p.selection()->selectRect(0, GRect(20, 30, 260, 170), 0));
    for (double zoom : {0.6, 1.0, 2.0}) {
        PixMapARGB32 frames[2] = {PixMapARGB32(GSize(windowW, windowH)), PixMapARGB32(GSize(windowW, windowH))};
        PictureView views[2];
        ASSERT_TRUE(views[1].setBackBuffer(GSize(windowW, windowH)));
        for (int k = 0; k < 2; ++k) {
            RenderRequest r;
            r.picture = &p;
            r.target = &frames[k];
            r.rect = GRect(0, 0, windowW, windowH);
            r.clientSize = GSize(windowW, windowH);
            r.zoom = zoom;
            r.scrollX = 5;
            r.phase = 2;
            views[k].renderFrame(r);
        }
        // Down the column of picture x 100 the outline crosses the selection's edges.
        const int x = int(100 * zoom) - 5;
        int outline = 0;
        for (int y = 0; y < windowH; ++y)
            outline += frames[1].row(y)[x] != views[1].backBuffer()->pixel(x, y) ? 1 : 0;
        EXPECT_GE(outline, 1) << zoom << ": the outline only in the window";
        for (int y = 0; y < windowH; ++y) {
            ASSERT_TRUE(std::equal(frames[0].row(y), frames[0].row(y) + windowW, frames[1].row(y))) << zoom << " row " << y;
        }
    }
}

TEST(PictureViewBands, ScrollingMovesTheRingOrigin)
{
    // The window shows world(x + sx, y + sy); after each scroll the uncovered strips are written
    // anew, as a render would, and every window pixel must show the world at the new position,
    // read pixel by pixel and in rectangles across the ring's seams.
    auto world = [](int x, int y) { return uint32_t(y & 0xFFFF) << 16 | uint32_t(x & 0xFFFF); };
    ViewBackBuffer buffer(GSize(300, 200));
    int sx = 0, sy = 0;
    auto writeArea = [&](const GRect& r) {
        if (r.left >= r.right || r.top >= r.bottom)
            return;
        PixMapARGB32 strip(GSize(r.right - r.left, r.bottom - r.top));
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < strip.width(); ++x)
                strip.row(y)[x] = world(r.left + x + sx, r.top + y + sy);
        buffer.write(strip, GRect(strip.size()), GPoint(r.left, r.top));
    };
    writeArea(GRect(0, 0, 300, 200));
    const GPoint moves[] = {{-137, 0}, {-137, 0}, {-137, 0}, {129, 0}, {129, 0},  {129, 0},   {0, -73},
                            {0, -73},  {0, -73},  {0, 91},   {0, 91},  {13, -7},  {-211, 157}, {-300, 0},
                            {0, 250},  {-1, -1},  {299, 199}};
    for (const GPoint& d : moves) {
        buffer.scroll(d.x, d.y);
        sx -= d.x;
        sy -= d.y;
        // The strips that came into view: columns on the side the content left, then rows.
        writeArea(d.x < 0 ? GRect(std::max(0, 300 + d.x), 0, 300, 200) : GRect(0, 0, std::min(300, d.x), 200));
        writeArea(d.y < 0 ? GRect(0, std::max(0, 200 + d.y), 300, 200) : GRect(0, 0, 300, std::min(200, d.y)));
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                wrong += buffer.pixel(x, y) != world(x + sx, y + sy) ? 1 : 0;
        EXPECT_EQ(wrong, 0) << "after " << d.x << "," << d.y;
        // A rectangle reaching past the window: only its part inside is copied, to the same offsets.
        PixMapARGB32 copy(GSize(180, 150));
        copy.fill(0xDEADBEEFu);
        const GRect area(-20, 70, 160, 220);
        buffer.read(area, copy, GPoint(0, 0));
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 180; ++x) {
                const int wx = area.left + x, wy = area.top + y;
                const uint32_t want = wx >= 0 && wy < 200 ? world(wx + sx, wy + sy) : 0xDEADBEEFu;
                ASSERT_EQ(copy.row(y)[x], want) << x << "," << y << " after " << d.x << "," << d.y;
            }
    }
}

TEST(PictureViewBands, ScrolledFramesMatchMovedPixelsAndFreshStrips)
{
    // A window scrolled step by step, rendering only the strips that came into view, holds what a
    // plain window holds that moves its pixels and takes each strip from a whole render at the new
    // position (pixels that moved keep the fixed-point positions of the render that made them):
    // scrolls both ways on both axes that take the ring's origin round several times, a jump past
    // the window, diagonals and a resize in between; with and without the selection outline (which
    // sends the strips through the block renderer and leaves its stripes in the window only).
    struct Step {
        int dx, dy;
        GSize resize;
    };
    const Step steps[] = {{97, 0, {}},  {97, 0, {}},   {97, 0, {}},  {97, 0, {}},   {-61, 0, {}},   {-61, 0, {}},
                          {-61, 0, {}}, {-61, 0, {}},  {-61, 0, {}}, {0, 83, {}},   {0, 83, {}},    {0, 83, {}},
                          {0, -47, {}}, {0, -47, {}},  {0, -47, {}}, {0, -47, {}},  {0, -47, {}},   {37, -29, {}},
                          {-53, 71, {}}, {300, 0, {}}, {0, 0, GSize(211, 173)}, {-41, 13, {}}, {0, 45, {}},
                          {0, 45, {}},  {0, 45, {}},   {0, 45, {}},  {-90, -90, {}}, {150, 0, {}}};
    for (bool outline : {false, true}) {
        PM::Picture p(GSize(150, 110));
        ASSERT_TRUE(addLayers(p));
        if (outline) {
            ASSERT_TRUE(p.selection()->selectRect(0, GRect(20, 15, 130, 90), 0));
        }
        for (double zoom : {1.0, 0.5, 3.0, 0.3}) {
            RenderRequest r;
            r.picture = &p;
            r.zoom = zoom;
            r.scrollX = -30;
            r.scrollY = -20;
            r.phase = 1;
            PictureView view;
            std::unique_ptr<PixMapARGB32> window, plainWindow, plainBack;
            // One render of the whole window at the present position, into a fresh view.
            auto renderWhole = [&](PixMapARGB32& back, PixMapARGB32& shown) {
                PictureView fresh;
                ASSERT_TRUE(fresh.setBackBuffer(r.clientSize));
                RenderRequest all = r;
                all.rect = GRect(r.clientSize);
                all.target = &shown;
                fresh.renderFrame(all);
                fresh.backBuffer()->read(all.rect, back, GPoint());
            };
            auto start = [&](const GSize& size) {
                ASSERT_TRUE(view.setBackBuffer(size));
                window = std::make_unique<PixMapARGB32>(size);
                plainWindow = std::make_unique<PixMapARGB32>(size);
                plainBack = std::make_unique<PixMapARGB32>(size);
                r.clientSize = size;
                r.rect = GRect(size);
                r.target = window.get();
                view.renderFrame(r);
                renderWhole(*plainBack, *plainWindow);
            };
            start(GSize(200, 150));
            for (const Step& s : steps) {
                if (s.resize.width > 0) {
                    start(s.resize);
                    continue;
                }
                const GSize size = r.clientSize;
                const int w = size.width, h = size.height;
                // The window's own pixels move as the platform scrolls them; the plain ones likewise.
                for (PixMapARGB32* map : {window.get(), plainWindow.get(), plainBack.get()}) {
                    PixMapARGB32 moved(size);
                    moved.copyRect(*map, GRect(size), GPoint(-s.dx, -s.dy));
                    map->assignPixels(moved);
                }
                ASSERT_TRUE(view.scrollBackBuffer(-s.dx, -s.dy));
                r.scrollX += s.dx;
                r.scrollY += s.dy;
                const GRect columns = s.dx > 0 ? GRect(std::max(0, w - s.dx), 0, w, h) : GRect(0, 0, std::min(w, -s.dx), h);
                const GRect rows = s.dy > 0 ? GRect(0, std::max(0, h - s.dy), w, h) : GRect(0, 0, w, std::min(h, -s.dy));
                PixMapARGB32 wholeBack(size), wholeWindow(size);
                renderWhole(wholeBack, wholeWindow);
                for (const GRect& strip : {columns, rows}) {
                    if (strip.left < strip.right && strip.top < strip.bottom) {
                        r.rect = strip;
                        view.renderFrame(r);
                        plainBack->copyRect(wholeBack, strip, GPoint(strip.left, strip.top));
                        plainWindow->copyRect(wholeWindow, strip, GPoint(strip.left, strip.top));
                    }
                }
                int wrong = 0;
                for (int y = 0; y < h && wrong < 5; ++y)
                    for (int x = 0; x < w && wrong < 5; ++x) {
                        const uint32_t back = view.backBuffer()->pixel(x, y), shown = window->row(y)[x];
                        if (back != plainBack->row(y)[x] || shown != plainWindow->row(y)[x]) {
                            ++wrong;
                            ADD_FAILURE() << "zoom " << zoom << " outline " << outline << " scroll " << r.scrollX << ","
                                          << r.scrollY << " at " << x << "," << y << std::hex << ": back buffer " << back
                                          << " window " << shown << " instead of " << plainBack->row(y)[x] << ", "
                                          << plainWindow->row(y)[x];
                        }
                    }
                ASSERT_EQ(wrong, 0);
            }
        }
    }
}
