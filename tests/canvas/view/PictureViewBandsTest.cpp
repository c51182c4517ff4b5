// Frames from the banded, table-driven renderer against the rule computed one window pixel at a
// time: zooms below, at and above 1, scrolls beside the picture, layers past its edges, blend modes
// and transparencies, with and without a back buffer, on several threads.
#include "canvas/view/LayerSampler.h"
#include "canvas/view/PictureView.h"
#include "libs/GCL/GParallel.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/BlendModes.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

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

} // namespace

TEST(PictureViewBands, FramesFollowTheRulePixelForPixel)
{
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
    } pool;
    PM::Picture p(GSize(150, 110));
    fill(*p.background(), mostlyOpaque);
    auto* plain = new PM::Object(GPoint(37, 21), GSize(70, 50), &p);
    fill(*plain, pattern);
    // Past the picture's right and bottom edges, in another mode and partly transparent.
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
    for (PM::Object* layer : {plain, difference, faded, hidden})
        ASSERT_TRUE(p.insertLayer(layer, -1));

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
            RenderRequest r;
            r.picture = &p;
            r.target = &target;
            r.rect = GRect(0, 0, windowW, windowH);
            r.clientSize = GSize(windowW, windowH);
            r.zoom = c.zoom;
            r.scrollX = c.sx;
            r.scrollY = c.sy;
            view.renderFrame(r);
            int wrong = 0;
            for (int y = 0; y < windowH && wrong < 5; ++y)
                for (int x = 0; x < windowW && wrong < 5; ++x) {
                    const uint32_t want = expected(p, c.zoom, c.sx, c.sy, x, y);
                    if (target.row(y)[x] != want) {
                        ++wrong;
                        ADD_FAILURE() << "zoom " << c.zoom << " scroll " << c.sx << "," << c.sy << " back buffer "
                                      << backBuffer << " at " << x << "," << y << std::hex << ": " << target.row(y)[x]
                                      << " instead of " << want;
                    }
                }
            // Without outline or overlays the window shows what the back buffer keeps.
            for (int y = 0; backBuffer && y < windowH; ++y) {
                ASSERT_TRUE(std::equal(target.row(y), target.row(y) + windowW, view.backBuffer()->row(y))) << y;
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
            outline += frames[1].row(y)[x] != views[1].backBuffer()->row(y)[x] ? 1 : 0;
        EXPECT_GE(outline, 1) << zoom << ": the outline only in the window";
        for (int y = 0; y < windowH; ++y) {
            ASSERT_TRUE(std::equal(frames[0].row(y), frames[0].row(y) + windowW, frames[1].row(y))) << zoom << " row " << y;
        }
    }
}

TEST(PictureViewBands, ScrollingMovesTheBackBufferInBands)
{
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
    } pool;
    const GSize size(300, 200);
    auto original = [](int x, int y) { return uint32_t(y) << 16 | uint32_t(x); };
    const GPoint moves[] = {{-37, 0}, {29, 0}, {0, -23}, {0, 41}, {13, -7}, {-300, 0}, {0, 250}};
    for (const GPoint& d : moves) {
        PictureView view;
        ASSERT_TRUE(view.setBackBuffer(size));
        PixMapARGB32& map = *view.backBuffer();
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                map.row(y)[x] = original(x, y);
        ASSERT_TRUE(view.scrollBackBuffer(d.x, d.y));
        int wrong = 0;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                const int sx = x - d.x, sy = y - d.y;
                // Uncovered pixels keep what they had; the rest come from (x - dx, y - dy).
                const bool moved = sx >= 0 && sy >= 0 && sx < size.width && sy < size.height;
                wrong += map.row(y)[x] != (moved ? original(sx, sy) : original(x, y)) ? 1 : 0;
            }
        EXPECT_EQ(wrong, 0) << "scroll " << d.x << "," << d.y;
    }
}
