// The block renderers: block loop, compositing at and below zoom 1, checkerboard, background,
// marching ants, thumbnails, positions past 32 bits and view effects.
#include "canvas/view/PictureView.h"
#include "canvas/view/ViewEffect.h"
#include "libs/GCL/GParallel.h"
#include "model/picture/Effect.h"
#include "model/picture/EffectHooks.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

void fillLayer(PM::Layer& layer, uint32_t (*colour)(int, int))
{
    // Sets every pixel of the layer's map, row by row, to colour(x, y), so the layer's contents
    // follow only from the function passed in.
    PixMapARGB32* map = layer.pixMap(false);
    for (int y = 0; y < map->height(); ++y)
        for (int x = 0; x < map->width(); ++x)
            map->row(y)[x] = colour(x, y);
}

// Makes an opaque colour with x's low byte in blue and y shifted into the bits above it; for
// example, (9, 3) gives 0xFF000309. x wraps at 256, so columns x and x + 256 share a colour, and y
// is not masked, so rows of 256 or more carry into red.
uint32_t coordinates(int x, int y)
{
    return 0xFF000000u | uint32_t(y) << 8 | uint32_t(x & 0xFF);
}

// Alpha zero makes the pixel fully transparent, so whatever the renderer draws under the picture
// shows through.
uint32_t transparent(int, int)
{
    return 0;
}

// Renders the picture into a map of the client size and answers it (alpha dropped).
struct Render {
    // Prefills the target with an alpha-only value, which at() reads as black once the alpha is
    // masked. The request covers the whole client area, and renderFrame is given no back buffer.
    Render(PM::Picture& p, GSize client, double zoom = 1.0, int sx = 0, int sy = 0, int phase = 0)
        : target(client)
    {
        target.fill(0xAB000000u);
        RenderRequest r;
        r.picture = &p;
        r.target = &target;
        r.rect = GRect(client);
        r.clientSize = client;
        r.zoom = zoom;
        r.scrollX = sx;
        r.scrollY = sy;
        r.phase = phase;
        view.renderFrame(r);
    }
    // Masking to 24 bits keeps the renderer's alpha out of every comparison against expected
    // colours.
    uint32_t at(int x, int y) const { return target.row(y)[x] & 0xFFFFFF; }

    PictureView view;
    PixMapARGB32 target;
};

} // namespace

TEST(PictureView, BlocksStartAtTheRectangleCorner)
{
    struct Recorder : BlockRenderer {
        // The block rectangle plus its origin gives the block's place in the window, which is what
        // the expectations below compare.
        void renderBlock(const BlockContext& b) override { blocks.push_back(b.blockRect + GPoint(b.originX, b.originY)); }
        std::vector<GRect> blocks;
    } rec;
    PM::Picture p(GSize(400, 200));
    PictureView view;
    RenderRequest r;
    r.picture = &p;
    r.rect = GRect(10, 20, 310, 120);
    view.render(r, rec);
    // The 300-pixel-wide rectangle from x 10 splits into a 256-wide block (10 to 266) and a
    // 44-wide remainder (266 to 310), and both keep the full height from 20 to 120.
    ASSERT_EQ(rec.blocks.size(), 2u);
    EXPECT_EQ(rec.blocks[0], GRect(10, 20, 266, 120));
    EXPECT_EQ(rec.blocks[1], GRect(266, 20, 310, 120));
}

TEST(PictureView, ZoomOneCopiesPixelForPixelOverTheChecker)
{
    // 300 columns put the block boundary at 256 inside the picture, so the pixel-for-pixel loop
    // also covers the seam between blocks.
    PM::Picture p(GSize(300, 40));
    fillLayer(*p.background(), coordinates);
    // Clearing the whole word, alpha included, turns these two pixels transparent, so the checker
    // shows through at exactly these two spots.
    p.background()->pixMap(false)->row(5)[7] = 0;
    p.background()->pixMap(false)->row(5)[8] = 0;
    Render out(p, GSize(300, 40));
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 300; ++x) {
            if (y != 5 || (x != 7 && x != 8)) {
                ASSERT_EQ(out.at(x, y), coordinates(x, y) & 0xFFFFFF) << x << "," << y;
            }
        }
    }
    // Transparent pixels show the checker: (7, 5) lies in the first grey square, (8, 5) in a white one.
    EXPECT_EQ(out.at(7, 5), 0xD0D0D0u);
    EXPECT_EQ(out.at(8, 5), 0xFFFFFFu);
}

TEST(PictureView, CheckerIsAnchoredAtThePictureCorner)
{
    PM::Picture p(GSize(40, 40));
    fillLayer(*p.background(), transparent);
    struct Row {
        int scroll, x, y;
        uint32_t colour;
    };
    // Each row gives a scroll, a window point and the colour expected there. Squares are 8 pixels,
    // since (7, 7) is still grey and (8, 0) is white. With scroll 3, window x 4 is picture x 7
    // (grey) and window x 5 is picture x 8 (white), so the squares move with the picture and not
    // with the window.
    const Row rows[] = {
        {0, 0, 0, 0xD0D0D0}, {0, 7, 7, 0xD0D0D0}, {0, 8, 0, 0xFFFFFF}, {0, 0, 8, 0xFFFFFF},
        {0, 8, 8, 0xD0D0D0}, {3, 4, 0, 0xD0D0D0}, {3, 5, 0, 0xFFFFFF},
    };
    for (const Row& r : rows) {
        Render out(p, GSize(30, 30), 1.0, r.scroll, 0);
        EXPECT_EQ(out.at(r.x, r.y), r.colour) << "scroll " << r.scroll << " at " << r.x << "," << r.y;
    }
}

TEST(PictureView, BackgroundBesideThePicture)
{
    PM::Picture p(GSize(10, 10));
    fillLayer(*p.background(), coordinates);
    // The 20 x 20 window is larger than the 10 x 10 picture, so points past its right or bottom
    // edge, such as (15, 5) and (5, 15), get the fill colour checked here.
    Render out(p, GSize(20, 20));
    EXPECT_EQ(out.at(15, 5), 0x777777u);
    EXPECT_EQ(out.at(5, 15), 0x777777u);
    EXPECT_EQ(out.at(9, 9), coordinates(9, 9) & 0xFFFFFF);
    // Scrolled left of the picture's corner the window shows the background too.
    Render shifted(p, GSize(20, 20), 1.0, -4, 0);
    // With scroll -4, window x 4 shows picture x 0, and window x 3 lies left of the picture.
    EXPECT_EQ(shifted.at(3, 3), 0x777777u);
    EXPECT_EQ(shifted.at(4, 3), coordinates(0, 3) & 0xFFFFFF);
}

TEST(PictureView, ZoomHalfAveragesTwoByTwo)
{
    PM::Picture p(GSize(16, 16));
    // Blue (x + 2y) * 8, green 200, red 0: every 2 x 2 block at (2i, 2j) means 16i + 32j + 12 in blue.
    fillLayer(*p.background(), [](int x, int y) { return 0xFF00C800u | uint32_t((x + 2 * y) * 8 % 256); });
    Render out(p, GSize(8, 8), 0.5);
    // Only rows 0 to 3 are checked, because their blue value stays below 256 (at most (15 + 14) *
    // 8 = 232); lower rows wrap. For example, window (1, 0) averages blue 16, 24, 32 and 40 from
    // picture (2..3, 0..1), giving 28 = 16 + 12.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(out.at(i, j), 0x00C800u | uint32_t(16 * i + 32 * j + 12)) << i << "," << j;
}

TEST(PictureView, MarchingAnts)
{
    PM::Picture p(GSize(20, 20));
    fillLayer(*p.background(), [](int, int) { return 0xFF102030u; });
    ASSERT_TRUE(p.selection()->selectRect(0, GRect(4, 4, 12, 12), 0));
    for (int phase : {0, 1, 3}) {
        Render out(p, GSize(20, 20), 1.0, 0, 0, phase);
        for (int x = 4; x < 12; ++x) {
            // The top edge of the selection: stripes from bit 2 of (x + y - phase).
            const uint32_t ant = ((x + 4 - phase) & 4) ? 0xFFFFFFu : 0u;
            EXPECT_EQ(out.at(x, 4), ant) << "phase " << phase << " x " << x;
        }
        EXPECT_EQ(out.at(8, 8), 0x102030u) << "inside the selection nothing is drawn";
        EXPECT_EQ(out.at(2, 2), 0x102030u);
    }
    // The one-pixel object added on top becomes current, and the same selection then yields no
    // outline at its corner.
    ASSERT_TRUE(p.insertLayer(new PM::Object(GPoint(0, 0), GSize(1, 1), &p), -1));
    ASSERT_TRUE(p.setCurrentLayer(1));
    Render withObject(p, GSize(20, 20));
    EXPECT_EQ(withObject.at(4, 4), 0x102030u) << "no outline while an object is current";
}

TEST(PictureView, ObjectsBlendOverTheBackgroundAndSkipOutside)
{
    PM::Picture p(GSize(20, 20));
    fillLayer(*p.background(), [](int, int) { return 0xFF000000u; });
    auto* o = new PM::Object(GPoint(5, 5), GSize(4, 4), &p);
    fillLayer(*o, [](int, int) { return 0xFFFFFFFFu; });
    ASSERT_TRUE(p.insertLayer(o, -1));
    for (double zoom : {1.0, 0.5}) {
        Render out(p, GSize(20, 20), zoom);
        // At zoom 0.5, window (3, 3) covers picture (6..7, 6..7), inside the white object at 5..9.
        // Window (1, 1) covers picture (2..3, 2..3) on the black background. At zoom 1, window and
        // picture points coincide.
        const int z = zoom == 1.0 ? 1 : 2;
        EXPECT_EQ(out.at(6 / z, 6 / z), 0xFFFFFFu) << zoom;
        EXPECT_EQ(out.at(2 / z, 2 / z), 0x000000u) << zoom;
    }
}

TEST(PictureView, ThumbnailFillsTheLargerSideAndClips)
{
    PM::Picture p(GSize(200, 100));
    fillLayer(*p.background(), coordinates);
    PictureView view;
    PixMapARGB32 target(GSize(120, 120));
    target.fill(0xAB123456u);
    RenderRequest r;
    r.picture = &p;
    r.target = &target;
    // A 200 x 100 picture in a 100 x 100 size gives ratios 0.5 and 1. Per the message below, the
    // larger ratio is used, so pixels are copied unscaled, and whatever falls past column 99 or
    // row 99 is clipped away.
    r.targetSize = GSize(100, 100);
    r.updateRect = GRect(0, 0, 100, 100);
    view.renderThumbnail(r);
    EXPECT_EQ(target.row(0)[0] & 0xFFFFFF, coordinates(0, 0) & 0xFFFFFF);
    EXPECT_EQ(target.row(50)[99] & 0xFFFFFF, coordinates(99, 50) & 0xFFFFFF) << "zoom 1: the larger ratio";
    // The full word, alpha included, still equals the fill value, which shows these pixels were
    // never written.
    EXPECT_EQ(target.row(50)[100], 0xAB123456u) << "clipped to the target";
    EXPECT_EQ(target.row(100)[10], 0xAB123456u);
}

TEST(PictureView, PositionsPast32BitsStayExact)
{
    // Scroll x 65536 / zoom passes 2^31 for a picture wider than 32767 pixels.
    PM::Picture p(GSize(40000, 10));
    // The colour holds x itself in its low 24 bits, so each column can be identified exactly;
    // 39000 + 15 still fits and stays below the picture width.
    fillLayer(*p.background(), [](int x, int) { return 0xFF000000u | uint32_t(x); });
    Render out(p, GSize(16, 2), 1.0, 39000, 0);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(out.at(x, 0), uint32_t(39000 + x)) << x;
    // A wide window at zoom 0.1: window x times the step passes 2^31 too.
    Render wide(p, GSize(3900, 1), 0.1);
    // Column 3800 averages picture columns 38000..38004 (0x9470..0x9474): blue 0x72, green 0x94.
    EXPECT_EQ(wide.at(3800, 0), 0x009472u);
}

TEST(PictureView, SelectionRenderCopiesFromTheBackBufferAndScrolls)
{
    PM::Picture p(GSize(20, 10));
    fillLayer(*p.background(), coordinates);
    PictureView view;
    // With a back buffer set and no target in the request, the frame is rendered into the buffer,
    // which the next check reads.
    ASSERT_TRUE(view.setBackBuffer(GSize(20, 10)));
    RenderRequest r;
    r.picture = &p;
    r.rect = GRect(0, 0, 20, 10);
    r.clientSize = GSize(20, 10);
    view.renderFrame(r);
    EXPECT_EQ(view.backBuffer()->pixel(4, 3) & 0xFFFFFF, coordinates(4, 3) & 0xFFFFFF);

    // After the layer is made transparent, any new compositing would show the checker. Getting the
    // old colours back therefore shows that renderSelection copied from the buffer.
    fillLayer(*p.background(), transparent);
    PixMapARGB32 target(GSize(20, 10));
    r.target = &target;
    view.renderSelection(r);
    EXPECT_EQ(target.row(3)[4] & 0xFFFFFF, coordinates(4, 3) & 0xFFFFFF) << "no compositing, only the copy";

    ASSERT_TRUE(view.scrollBackBuffer(-5, 0));
    // Scrolling by -5 moves the buffer's contents left by 5, so buffer x 4 now holds what was at x
    // 9.
    EXPECT_EQ(view.backBuffer()->pixel(4, 3) & 0xFFFFFF, coordinates(9, 3) & 0xFFFFFF);
}

TEST(PictureView, AViewEffectWhoseEffectWasNotMadeIsLeftOut)
{
    // No effect service: the effect cannot be made.
    ASSERT_EQ(PM::effectHooks(), nullptr);
    // ok starts true, so the check below sees the constructor clear it.
    bool ok = true;
    ViewEffect band(6, GRect(0, 0, 300, 40), ok);
    EXPECT_FALSE(ok);
    PixMapARGB32 block(GSize(4, 4));
    // With its effect missing, apply still answers 1 for an empty rectangle but 0 for a real one.
    EXPECT_EQ(band.apply(GRect(), block), 1) << "an empty rectangle is done";
    EXPECT_EQ(band.apply(GRect(0, 0, 4, 4), block), 0);

    PM::Picture p(GSize(300, 40));
    fillLayer(*p.background(), coordinates);
    // This is a reference render of the same picture with no view effect; the effect-carrying
    // render below must match it pixel for pixel.
    const Render plain(p, GSize(300, 40));
    PixMapARGB32 target(GSize(300, 40));
    PictureView view;
    view.addViewEffect(&band);
    RenderRequest r;
    r.picture = &p;
    r.target = &target;
    r.rect = GRect(0, 0, 300, 40);
    r.clientSize = GSize(300, 40);
    view.renderFrame(r);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(target.row(y)[x] & 0xFFFFFF, plain.at(x, y)) << x << "," << y;
    EXPECT_TRUE(view.removeViewEffect(&band));
}

namespace {

// A point operation for view effects: inverts the colour.
class InvertEffect : public PM::Effect {
public:
    // This id is the one InvertHooks makes an effect for and the one every ViewEffect in these
    // tests asks for.
    EffectId effectId() const override { return 6; }
    int16_t groupCode() const override { return 0; }
    GString displayName() const override { return GString("Invert"); }
    void storeParams(GParamSet&) const override {}
    void loadParams(const GParamSet&) override {}
    void resetParams() override {}
    void paramsChanged() override {}
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source, const PixChannel*) override
    {
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                destination.row(y)[x] = source.row(y)[x] ^ 0xFFFFFFu;
        return true;
    }
};

class InvertHooks : public PM::EffectHooks {
public:
    // The hooks register themselves while alive and unregister on destruction, so effects can be
    // made only within the scope of an InvertHooks object.
    InvertHooks() { PM::setEffectHooks(this); }
    ~InvertHooks() override { PM::setEffectHooks(nullptr); }
    PM::Effect* createEffect(int id, int) override { return id == 6 ? new InvertEffect : nullptr; }
    bool hasEffectSession() const override { return false; }
};

} // namespace

// View effects change the rendered pixels inside their picture rectangles only, alike whether the
// window has a back buffer (the effects then run with the picture stage on the worker threads, over
// the back buffer's ring in pieces once it scrolled) or not (block by block).
TEST(PictureView, ViewEffectsCoverTheirRectanglesWithAndWithoutBackBuffer)
{
    // The hooks must exist before the ViewEffects are constructed; otherwise ok comes back false.
    InvertHooks hooks;
    // A threshold of 0 with four threads pushes even this picture through the worker threads. Both
    // settings are put back at the end of the test.
    GParallel::setOneThreadThreshold(0);
    GParallel::setThreadCount(4);
    PM::Picture p(GSize(900, 500));
    fillLayer(*p.background(), coordinates);
    // Four bands around a rectangle, as the crop tool sets them, and one more across two of them.
    const GRect rects[] = {{0, 0, 900, 120}, {0, 120, 200, 380}, {650, 120, 900, 380}, {0, 380, 900, 500},
                           {150, 60, 700, 430}};
    std::vector<std::unique_ptr<ViewEffect>> effects;
    for (const GRect& r : rects) {
        bool ok = false;
        effects.push_back(std::make_unique<ViewEffect>(6, r, ok));
        ASSERT_TRUE(ok);
    }
    // Inverts once per rectangle that holds the point. For example, (160, 100) lies in the top
    // band and in the fifth rectangle, so it is inverted twice and keeps its own colour.
    auto expected = [&](int px, int py) {
        uint32_t c = coordinates(px, py) & 0xFFFFFF;
        for (const GRect& r : rects)
            if (px >= r.left && px < r.right && py >= r.top && py < r.bottom)
                c ^= 0xFFFFFF;
        return c;
    };
    const GSize client(700, 420);
    // blocks: the output goes through the blocks after the picture stage (as with an overlay).
    struct Case {
        bool backBuffer;
        int scrollX, scrollY;
        bool blocks;
    };
    // The cases are: block output with no back buffer; a back buffer with no scroll change
    // (scrollBackBuffer(0, 0)); a back buffer scrolled by (-140, -41); and that scroll with block
    // output.
    for (const Case& c : {Case{false, 30, 20, true}, Case{true, 30, 20, false}, Case{true, 170, 61, false},
                          Case{true, 170, 61, true}}) {
        PictureView view;
        for (auto& e : effects)
            view.addViewEffect(e.get());
        PixMapARGB32 target(client);
        RenderRequest r;
        r.picture = &p;
        r.target = &target;
        r.rect = GRect(client);
        r.clientSize = client;
        r.zoom = 1.0;
        // The first render always uses scroll (30, 20). The back-buffer cases then move to the
        // case's scroll, so the second render must fill in the uncovered strips.
        r.scrollX = 30;
        r.scrollY = 20;
        if (c.blocks)
            r.targetSize = client;
        if (c.backBuffer) {
            ASSERT_TRUE(view.setBackBuffer(client));
            view.renderFrame(r);
            // Scrolled: the repaint fills the uncovered strips and the ring splits in pieces.
            ASSERT_TRUE(view.scrollBackBuffer(30 - c.scrollX, 20 - c.scrollY));
            r.scrollX = c.scrollX;
            r.scrollY = c.scrollY;
            // Zeroing the target means the check sees only what the second render writes.
            target.fill(0);
        }
        view.renderFrame(r);
        for (int y = 0; y < client.height; ++y)
            for (int x = 0; x < client.width; ++x)
                ASSERT_EQ(target.row(y)[x] & 0xFFFFFF, expected(x + c.scrollX, y + c.scrollY))
                    << "back buffer " << c.backBuffer << ", blocks " << c.blocks << ", scroll " << c.scrollX << "," << c.scrollY << " at " << x
                    << "," << y;
    }
    // These calls restore the thread count and threshold that were set at the start of the test.
    GParallel::setThreadCount(0);
    GParallel::setOneThreadThreshold(65536);
}
