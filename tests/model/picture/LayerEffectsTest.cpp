// A layer's live effect: attach, render, compose, detach; the paint fill; strokes through the
// brush interface; gradient fills into the paint mask.
#include "model/picture/Effect.h"
#include "model/picture/EffectHooks.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/BlendModes.h"
#include "model/pixels/EnvProgress.h"
#include "model/pixels/MemSrv.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"
#include "tests/model/PictureTestSupport.h"

#include "libs/GCL/GMemStream.h"
#include "libs/GCL/GStringTable.h"

#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace pmtest;

namespace {

// Inverts the colour bytes where the mask lets it; counts its renders and its deletion.
class InvertEffect : public PM::Effect {
public:
    // The optional counter lets a test see whether the layer deleted the effect: each destruction
    // adds one to it, and a null pointer means nothing is counted.
    explicit InvertEffect(int id = 0, int* deleted = nullptr) : id_(id), deleted_(deleted) {}
    ~InvertEffect() override
    {
        if (deleted_)
            ++*deleted_;
    }
    // Level is the only parameter, stored under the key "Level"; the tests compare effectParams
    // and storeEffectParams against parameter sets built with this same key.
    void storeParams(GParamSet& set) const override { set.setInt("Level", level); }
    void loadParams(const GParamSet& set) override { set.getInt("Level", level); }
    void resetParams() override { level = 0; }
    void paramsChanged() override {}
    // Returns whatever id the test passed in; the tests that expect paint behaviour (paint fill,
    // paint-state backups, brush strokes with paintEffect set) attach id 36, while id 6 gets none
    // of it.
    EffectId effectId() const override { return EffectId(id_); }
    int16_t groupCode() const override { return 1000; }
    GString displayName() const override { return "Invert"; }
    // Writes into dst, inside r, the inverted colour bytes of src and keeps dst's own alpha byte;
    // where a mask is given and its byte is zero, the colour is copied unchanged. src, dst and the
    // mask are all indexed with dst.width(), so the three must share a width. For example, src
    // 0xFF001002 becomes colour 0xFFEFFD under dst's alpha.
    bool apply(const GRect& r, PixMapARGB32& dst, const PixMapARGB32& src, const PixChannel* mask) override
    {
        // These counters are the test's record of how often, and over which rectangles, the layer
        // actually rendered.
        ++renders;
        rects.push_back(r);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const size_t i = size_t(y) * size_t(dst.width()) + size_t(x);
                const uint32_t s = src.data()[i];
                // The top byte is taken from dst, not src, so the alpha is whatever the layer
                // already holds there.
                dst.data()[i] = (dst.data()[i] & 0xFF000000u) |
                                ((!mask || mask->data()[i]) ? (~s & 0x00FFFFFFu) : (s & 0x00FFFFFFu));
            }
        return true;
    }
    // Counted so a test can check that one parameter change refreshes the panel exactly once.
    void refreshPanel() override { ++refreshes; }
    int level = 0;
    int renders = 0;
    int refreshes = 0;
    std::vector<GRect> rects;

private:
    int id_;
    int* deleted_;
};

// Listener that only counts calls, through a reference, so the counter must outlive it; the tests
// hand it to the layer with new and never delete it themselves.
struct CountingListener : GFunctorBase1_void<PM::Layer*> {
    explicit CountingListener(int& n) : calls(n) {}
    void operator()(PM::Layer*) override { ++calls; }
    int& calls;
};

class LayerEffects : public ::testing::Test {
protected:
    // Every test starts from a 12 x 8 picture whose background holds its coordinates; the
    // expectations below read the pixel at (x, y) as 0xFF000000 | y << 12 | x.
    LayerEffects() : picture(GSize(12, 8)) { paintCoordinates(*picture.background()); }
    PM::Layer& background() { return *picture.background(); }
    PM::Picture picture;
};

} // namespace

// The layer takes the first effect; a second attach is refused and the refused effect is deleted,
// so the counter reaches 1. A null attach is refused too, and detaching with these flags deletes
// the attached effect, so the counter reaches 2.
TEST_F(LayerEffects, ASecondAttachFailsAndDeletesTheSecondEffect)
{
    int deleted = 0;
    auto* first = new InvertEffect(0, &deleted);
    ASSERT_TRUE(background().attachEffect(first, false));
    EXPECT_FALSE(background().attachEffect(new InvertEffect(1, &deleted), false));
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(background().effect(), first);
    EXPECT_FALSE(background().attachEffect(nullptr, false));
    background().detachEffect(false, false, true);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(background().effect(), nullptr);
}

TEST_F(LayerEffects, DetachingRestoresTheExactPixelsAfterRenders)
{
    const std::vector<uint32_t> before = pixelsOf(background());
    auto* fx = new InvertEffect;
    fx->level = 3;
    ASSERT_TRUE(background().attachEffect(fx, false));
    GParamSet recorded;
    recorded.setInt("Level", 3);
    EXPECT_TRUE(background().effectParams().equals(recorded));
    background().renderEffectAll();
    // Pixel (2, 1) starts as 0xFF001002; inverting its colour gives 0xFFEFFD, so the layer shows
    // 0xFFFFEFFD.
    EXPECT_EQ(pixelAt(background(), 2, 1), 0xFF000000u | (~((1u << 12) | 2u) & 0x00FFFFFFu));
    // A mix change and a partial render come before the detach, so the restore must undo more than
    // one render.
    ASSERT_TRUE(background().setFxMixTransparency(40));
    background().renderEffectInRect(GRect(0, 0, 5, 5));
    background().detachEffect(false, false, true);
    // Detaching without keeping the pixels must bring back every original pixel and free both the
    // pre-effect copy and the paint mask.
    EXPECT_EQ(pixelsOf(background()), before);
    EXPECT_EQ(background().pixMap(true), nullptr);
    EXPECT_EQ(background().paintMask(), nullptr);
}

TEST_F(LayerEffects, KeepingThePixelsLeavesTheEffectResult)
{
    ASSERT_TRUE(background().attachEffect(new InvertEffect, false));
    background().renderEffectAll();
    const std::vector<uint32_t> shown = pixelsOf(background());
    // The first flag keeps the shown result; the paint mask survives the detach.
    background().detachEffect(true, true, true);
    EXPECT_EQ(pixelsOf(background()), shown);
    EXPECT_NE(background().paintMask(), nullptr); // kept for the next effect
}

TEST_F(LayerEffects, TheBackgroundRendersOnlyInsideASelection)
{
    ASSERT_TRUE(picture.selection()->selectRect(0, GRect(2, 2, 5, 4), 0));
    auto* fx = new InvertEffect;
    ASSERT_TRUE(background().attachEffect(fx, false));
    // With a selection, the background's effect rectangle shrinks to the selection's bounds.
    EXPECT_EQ(background().effectRect(), ClipRect(2, 2, 5, 4));
    const std::vector<uint32_t> before = pixelsOf(background());
    const ClipRect r = background().effectRect();
    background().renderEffectInRect(GRect(r.left, r.top, r.right, r.bottom));
    // Rendering the effect rectangle reaches the effect as exactly one call with that same
    // rectangle.
    ASSERT_EQ(fx->rects.size(), 1u);
    EXPECT_EQ(fx->rects[0], GRect(2, 2, 5, 4));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool in = x >= 2 && x < 5 && y >= 2 && y < 4;
            // Inverting any 24-bit colour changes it, so every pixel inside [2, 5) x [2, 4) must
            // differ from before and every pixel outside must not.
            EXPECT_EQ(pixelAt(background(), x, y) != before[size_t(y * 12 + x)], in) << x << "," << y;
        }
}

// An object at (3, 3) sized 4 x 4 gets its whole rectangle in its own coordinates and no effect
// mask, even though the picture's selection is (0, 0, 2, 2).
TEST_F(LayerEffects, ObjectsRenderTheirWholeRectangleWhateverTheSelection)
{
    ASSERT_TRUE(picture.selection()->selectRect(0, GRect(0, 0, 2, 2), 0));
    auto* object = new PM::Object(GPoint(3, 3), GSize(4, 4), &picture);
    ASSERT_TRUE(picture.insertLayer(object, -1));
    ASSERT_TRUE(object->attachEffect(new InvertEffect, false));
    EXPECT_EQ(object->effectMask(), nullptr);
    EXPECT_EQ(object->effectRect(), ClipRect(0, 0, 4, 4));
}

TEST_F(LayerEffects, BlendSettersActOnlyOnChange)
{
    int mixCalls = 0, transparencyCalls = 0, modeCalls = 0;
    background().setFxMixOpListener(new CountingListener(mixCalls));
    background().setFxTransparencyListener(new CountingListener(transparencyCalls));
    background().setFxPaintModeListener(new CountingListener(modeCalls));
    auto* fx = new InvertEffect;
    ASSERT_TRUE(background().attachEffect(fx, false));
    background().renderEffectAll();
    const int renders = fx->renders;
    // Setting the current value must still report success but notify no listener.
    EXPECT_TRUE(background().setFxMixOp(background().fxMixOp()));
    EXPECT_TRUE(background().setFxMixTransparency(background().fxMixTransparency()));
    EXPECT_EQ(mixCalls + transparencyCalls, 0);
    EXPECT_TRUE(background().setFxMixTransparency(100));
    EXPECT_EQ(transparencyCalls, 1);
    // Full transparency shows the pre-effect pixels; composing needs no new render.
    EXPECT_EQ(pixelAt(background(), 4, 4), 0xFF000000u | (4u << 12) | 4u);
    EXPECT_EQ(fx->renders, renders);
    EXPECT_TRUE(background().setFxMixOp(3));
    EXPECT_EQ(mixCalls, 1);
    // Switching to paint mode notifies once and makes the paint mask the mask the effect is
    // composed through.
    background().setFxPaintMode(1);
    EXPECT_EQ(modeCalls, 1);
    EXPECT_EQ(background().effectMask(), background().paintMask());
}

TEST_F(LayerEffects, NewParametersRenderOnceAndAreRecorded)
{
    auto* fx = new InvertEffect;
    ASSERT_TRUE(background().attachEffect(fx, false));
    GParamSet same;
    same.setInt("Level", 0);
    // Parameters equal to the recorded ones return false and trigger no render.
    EXPECT_FALSE(background().applyEffectParams(same));
    EXPECT_EQ(fx->renders, 0);
    GParamSet other;
    other.setInt("Level", 5);
    // New parameters are loaded into the effect, rendered once, refreshed once, and become both
    // the recorded and the stored parameters.
    EXPECT_TRUE(background().applyEffectParams(other));
    EXPECT_EQ(fx->level, 5);
    EXPECT_EQ(fx->renders, 1);
    EXPECT_EQ(fx->refreshes, 1);
    EXPECT_TRUE(background().effectParams().equals(other));
    GParamSet stored;
    EXPECT_TRUE(background().storeEffectParams(stored));
    EXPECT_TRUE(stored.equals(other));
}

TEST_F(LayerEffects, ThePaintEffectFillsWithThePaintColourGradedByTheMask)
{
    // The hook is shared state; it must be cleared at the end of the test, or later tests would
    // still paint with this colour.
    PM::paintSourceHooks().paintColor = [] { return GColor(200, 100, 50, 255); };
    // The colour (200, 100, 50, 255) packs as 0xFFC86432.
    ASSERT_TRUE(background().attachEffect(new InvertEffect(36), false));
    PixChannel mask(GSize(12, 8));
    // 96 = 12 x 8, the whole mask; only the first two bytes are set, to full and to 51.
    std::fill(mask.data(), mask.data() + 96, 0);
    mask.data()[0] = 255;
    mask.data()[1] = 51;
    background().paintFill(GRect(0, 0, 2, 1), &mask);
    const PixMapARGB32* work = background().effectPixMap(false);
    EXPECT_EQ(work->data()[0], 0xFFC86432u);
    // (255 - 51) x source + 51 x colour, / 255: source pixel 1 is 0xFF000001.
    const uint32_t b = (204u * 1 + 51u * 50) / 255, g = (51u * 100) / 255, r = (51u * 200) / 255;
    EXPECT_EQ(work->data()[1], 0xFF000000u | r << 16 | g << 8 | b);
    // Without a mask the whole rectangle takes the colour; a painted effect renders nothing itself.
    background().renderEffectAll();
    EXPECT_EQ(pixelAt(background(), 7, 7), 0xFFC86432u);
    PM::paintSourceHooks().paintColor = nullptr;
}

TEST_F(LayerEffects, PaintStateBackupsExistOnlyForThePaintEffect)
{
    ASSERT_TRUE(background().attachEffect(new InvertEffect(6), false));
    // With id 6 there is nothing to back up: the call fails and no backup mask exists.
    EXPECT_FALSE(background().backupPaintState());
    EXPECT_EQ(background().paintMask(true), nullptr);
    background().detachEffect(false, false, true);
    // The second argument true is what gives the layer a paint mask to write into directly, as the
    // next line does.
    ASSERT_TRUE(background().attachEffect(new InvertEffect(36), true));
    background().paintMask()->data()[3] = 77;
    ASSERT_TRUE(background().backupPaintState());
    // After the backup, changing the live mask leaves the backup holding 77; the effect map has a
    // backup as well.
    background().paintMask()->data()[3] = 0;
    EXPECT_EQ(background().paintMask(true)->data()[3], 77);
    EXPECT_NE(background().effectPixMap(true), nullptr);
    // Discarding frees both backups.
    background().discardPaintStateBackup();
    EXPECT_EQ(background().paintMask(true), nullptr);
    EXPECT_EQ(background().effectPixMap(true), nullptr);
}

TEST_F(LayerEffects, StrokesReachTheBrushAsDabCornersInLayerCoordinates)
{
    auto* object = new PM::Object(GPoint(3, 2), GSize(6, 6), &picture);
    ASSERT_TRUE(picture.insertLayer(object, -1));
    RecordingBrush brush;
    // A stroke without a brush fails and records nothing.
    EXPECT_FALSE(object->paintStroke(GPoint(0, 0), GPoint(1, 1), nullptr, 0));
    EXPECT_TRUE(object->paintStroke(GPoint(10, 10), GPoint(20, 12), &brush, 2));
    ASSERT_TRUE(object->attachEffect(new InvertEffect(36), true));
    EXPECT_TRUE(object->paintStroke(GPoint(10, 10), GPoint(10, 10), &brush, 0));
    // Only the two successful strokes reach the brush: the first before the effect was attached,
    // the second after.
    ASSERT_EQ(brush.lines.size(), 2u);
    const auto& a = brush.lines[0];
    EXPECT_EQ(a.layer, object);
    // Half sizes 4 and 2, position (3, 2).
    EXPECT_EQ(std::vector<int>({a.x0, a.y0, a.x1, a.y1, a.mode}), std::vector<int>({3, 6, 13, 8, 2}));
    // The paintEffect flag follows whether a paint effect is attached when the stroke runs.
    EXPECT_FALSE(a.paintEffect);
    EXPECT_TRUE(brush.lines[1].paintEffect);
}

namespace {

// A gradient whose entry i has colour index i in its low bytes and no transparency.
struct GradientHook {
    // Installs a global sampler that fills n entries with transparency << 24 | i and records n;
    // the lambda captures this, so the destructor clears the hook before the object goes away.
    explicit GradientHook(uint32_t transparency = 0)
    {
        PM::paintSourceHooks().sampleGradient = [transparency, this](uint32_t* t, int n) {
            count = n;
            for (int i = 0; i < n; ++i)
                t[i] = transparency << 24 | uint32_t(i);
            return true;
        };
    }
    ~GradientHook() { PM::paintSourceHooks().sampleGradient = nullptr; }
    int count = 0;
};

} // namespace

TEST_F(LayerEffects, GradientFillsNeedAGradientAndALengthAndWriteTheMask)
{
    ASSERT_TRUE(background().attachEffect(new InvertEffect(36), true));
    PM::GradientFillSettings linear;
    // Without a gradient sampler the fill fails.
    EXPECT_FALSE(background().fillGradient(GPoint(0, 0), GPoint(10, 0), linear, true)); // no gradient
    GradientHook hook;
    const std::vector<uint32_t> before = pixelsOf(background());
    // A zero-length fill still succeeds, but it writes nothing to the mask.
    EXPECT_TRUE(background().fillGradient(GPoint(4, 4), GPoint(4, 4), linear, true));
    EXPECT_EQ(background().paintMask()->data()[0], 0);
    EXPECT_TRUE(background().fillGradient(GPoint(0, 0), GPoint(10, 0), linear, false));
    // Without a step limit the gradient table is sampled with 16384 entries.
    EXPECT_EQ(hook.count, 16384);
    EXPECT_EQ(background().paintMask()->data()[5], 255);
    // A fill that is not limited to the selection writes the mask over the whole 12 x 8 layer, and
    // the layer's pixels stay unchanged until an effect is composed.
    EXPECT_EQ(background().paintMask()->bounds(), ClipRect(0, 0, 12, 8));
    EXPECT_EQ(pixelsOf(background()), before); // the mask alone; nothing composed yet
}

TEST_F(LayerEffects, LinearGradientHoldsOrMirrorsBehindTheStart)
{
    GradientHook hook;
    // An opaque effect map of zero colour makes the written colour readable: (255 x c + 255) >> 8.
    ASSERT_TRUE(background().attachEffect(new InvertEffect(36), true));
    PM::GradientFillSettings s;
    s.limitSteps = true;
    s.steps = 256;
    // Each fill starts from a cleared map, so a pixel's colour shows only what that fill wrote.
    background().effectPixMap(false)->fill(0xFF000000u);
    // From x = 6 to x = 10 the gradient is 4 pixels long; x = 8 lies halfway along it.
    ASSERT_TRUE(background().fillGradient(GPoint(6, 0), GPoint(10, 0), s, true));
    const uint32_t* row = background().effectPixMap(false)->data();
    // Colour index 0 behind the start: all colour bytes 0.
    EXPECT_EQ(row[2] & 0x00FFFFFFu, 0u);
    // Index 255 x 2 / 4 = 127 at x = 8: the red byte carries it, (255 x 127 + 255) >> 8 = 127.
    EXPECT_EQ((row[8] >> 16) & 0xFF, 127u);
    // At x = 11, past the end, the last index (255) is held.
    EXPECT_EQ((row[11] >> 16) & 0xFF, 255u); // held at the end

    // With repeat on, the side behind the start mirrors the side after it instead of holding index
    // 0.
    s.repeat = true;
    background().effectPixMap(false)->fill(0xFF000000u);
    ASSERT_TRUE(background().fillGradient(GPoint(6, 0), GPoint(10, 0), s, true));
    EXPECT_EQ((row[4] >> 16) & 0xFF, 127u); // mirrored: two before the start as two after
}

TEST_F(LayerEffects, AStepLimitOfOneGivesOneColourAndTransparencyLimitsTheMask)
{
    // Entries carry transparency 200, so each fill can raise the mask by at most 255 - 200 = 55.
    GradientHook hook(200);
    ASSERT_TRUE(background().attachEffect(new InvertEffect(36), true));
    PM::GradientFillSettings s;
    s.shape = 1;
    s.limitSteps = true;
    s.steps = 1;
    // With one step, only one gradient entry is sampled.
    ASSERT_TRUE(background().fillGradient(GPoint(0, 0), GPoint(5, 5), s, false));
    EXPECT_EQ(hook.count, 1);
    for (int i = 0; i < 96; ++i)
        ASSERT_EQ(background().paintMask()->data()[i], 55) << i; // 255 - 200
    ASSERT_TRUE(background().fillGradient(GPoint(0, 0), GPoint(5, 5), s, false));
    // A second identical fill adds to the mask rather than replacing it: 55 + 55 = 110.
    EXPECT_EQ(background().paintMask()->data()[7], 110);
}

TEST_F(LayerEffects, AllShapesStayInsideTheTable)
{
    GradientHook hook;
    ASSERT_TRUE(background().attachEffect(new InvertEffect(36), true));
    for (int shape = 0; shape <= 4; ++shape)
        for (bool repeat : {false, true})
            for (GPoint start : {GPoint(0, 0), GPoint(5, 3), GPoint(11, 7), GPoint(-4, 20)}) {
                PM::GradientFillSettings s;
                s.shape = shape;
                s.repeat = repeat;
                s.repetitions = 2;
                s.limitSteps = true;
                s.steps = 40;
                EXPECT_TRUE(background().fillGradient(start, GPoint(start.x + 3, start.y + 5), s, true))
                    << shape << " " << repeat;
            }
}

namespace {

// Collects the pixels inside r in row order, for comparison with pixelsOf; r must lie inside the
// map.
std::vector<uint32_t> pixelsIn(const PixMapARGB32& map, const ClipRect& r)
{
    std::vector<uint32_t> v;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            v.push_back(map.row(y)[x]);
    return v;
}

// Hooks that create no effect and report an open effect session only while open is true.
struct SessionHooks : PM::EffectHooks {
    PM::Effect* createEffect(int, int) override { return nullptr; }
    bool hasEffectSession() const override { return open; }
    bool open = false;
};

} // namespace

TEST_F(LayerEffects, ThePreEffectPixelsComeBackOnlyWhileAnEffectSessionRuns)
{
    SessionHooks hooks;
    PM::setEffectHooks(&hooks);
    const std::vector<uint32_t> before = pixelsOf(background());
    ASSERT_TRUE(background().attachEffect(new InvertEffect, false));
    background().renderEffectAll();
    const std::vector<uint32_t> rendered = pixelsOf(background());
    // With no session open, restoring leaves the rendered pixels in place.
    background().restoreFromEffectSource();
    EXPECT_EQ(pixelsOf(background()), rendered);
    hooks.open = true;
    picture.clearDirtyRect();
    // Clearing the dirty rectangle first shows that the restore itself marks the whole 12 x 8 area
    // dirty.
    background().restoreFromEffectSource();
    EXPECT_EQ(pixelsOf(background()), before);
    EXPECT_EQ(picture.dirtyRect(), ClipRect(0, 0, 12, 8));
    // Restoring brings back the pre-effect pixels but leaves the effect attached.
    EXPECT_NE(background().effect(), nullptr);
    // The hooks object is local, so the global hook must be cleared before it goes out of scope.
    PM::setEffectHooks(nullptr);
}

// The pixels the layer shows after each kind of step that follows the first render: the pre-effect
// pixels and the effect's output, kept as maps of their own here, mixed as the step asks. The
// output must outlive every step that shows something else, so that a later step can mix it again.
TEST_F(LayerEffects, TheEffectOutputOutlivesEveryStepAfterTheFirstRender)
{
    const GSize size(12, 8);
    const ClipRect whole(0, 0, 12, 8);
    const ClipRect selected(2, 2, 9, 6);
    struct Row {
        const char* name;
        // Acts on the layer after the whole layer was rendered; the expected map then holds the
        // effect's output everywhere and takes what the step should show.
        std::function<void(PM::Layer&, PM::Picture&, PixMapARGB32& expected, const PixMapARGB32& source,
                           const PixMapARGB32& output)>
            step;
    };
    // Each row's step changes the layer and applies the same change to the expected map, using the
    // kept source and output maps rather than the layer's own maps.
    const Row rows[] = {
        {"transparency",
         [&](PM::Layer& l, PM::Picture&, PixMapARGB32& e, const PixMapARGB32& s, const PixMapARGB32& o) {
             ASSERT_TRUE(l.setFxMixTransparency(40));
             // The expected map mixes the source and the output at transparency 40 with no mask,
             // over the whole layer.
             e.mixMaps(s, o, nullptr, 40, BlendNormal, 0, 0, 12, 8);
         }},
        {"blend mode and back",
         [&](PM::Layer& l, PM::Picture&, PixMapARGB32&, const PixMapARGB32&, const PixMapARGB32&) {
             ASSERT_TRUE(l.setFxMixOp(BlendDifference));
             // Going back to normal blending must show the output unchanged, so the expected map
             // is left as it is.
             ASSERT_TRUE(l.setFxMixOp(BlendNormal)); // the output again
         }},
        {"blend mode",
         [&](PM::Layer& l, PM::Picture&, PixMapARGB32& e, const PixMapARGB32& s, const PixMapARGB32& o) {
             ASSERT_TRUE(l.setFxMixOp(BlendDifference));
             e.mixMaps(s, o, nullptr, 0, BlendDifference, 0, 0, 12, 8);
         }},
        {"a selection limits a new render, then transparency",
         [&](PM::Layer& l, PM::Picture& p, PixMapARGB32& e, const PixMapARGB32& s, const PixMapARGB32& o) {
             ASSERT_TRUE(p.selection()->selectRect(0, GRect(2, 2, 9, 6), 0));
             // The selection is written directly, so updateBounds must follow; the soft value 100
             // at (4, 3) checks partial mixing inside the selection.
             p.selection()->row(3)[4] = 100; // a soft pixel
             p.selection()->updateBounds();
             l.renderEffectInRect(GRect(selected.left, selected.top, selected.right, selected.bottom));
             ASSERT_TRUE(l.setFxMixTransparency(30));
             // Only the selected rectangle is mixed, through the selection as mask; outside it the
             // expected map keeps the output.
             e.mixMaps(s, o, p.selection(), 30, BlendNormal, selected.left, selected.top, selected.right,
                       selected.bottom);
         }},
        {"the pre-effect pixels shown, then transparency",
         [&](PM::Layer& l, PM::Picture&, PixMapARGB32& e, const PixMapARGB32& s, const PixMapARGB32& o) {
             // The session is opened only for the restore and closed before the hooks object goes
             // out of scope.
             SessionHooks hooks;
             hooks.open = true;
             PM::setEffectHooks(&hooks);
             l.restoreFromEffectSource();
             PM::setEffectHooks(nullptr);
             ASSERT_TRUE(l.setFxMixTransparency(60));
             e.mixMaps(s, o, nullptr, 60, BlendNormal, 0, 0, 12, 8);
         }},
        {"paint mode, then a painted stretch",
         [&](PM::Layer& l, PM::Picture&, PixMapARGB32& e, const PixMapARGB32& s, const PixMapARGB32& o) {
             l.setFxPaintMode(1);
             Selection* painted = l.paintMask();
             for (int x = 3; x < 10; ++x)
                 painted->row(5)[x] = uint8_t(x * 25);
             painted->updateBounds();
             l.renderEffect(GRect(0, 5, 12, 6), painted); // as a stroke renders its rectangle
             // The painted mask, not a selection, decides where the output shows.
             e.mixMaps(s, o, painted, 0, BlendNormal, 0, 0, 12, 8);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh picture, so no step sees state left by another.
        PM::Picture p(size);
        PM::Layer& l = *p.background();
        paintCoordinates(l);
        // A half-transparent pixel checks that mixing and the inversion keep the source's alpha.
        l.pixMap(false)->row(1)[1] = 0x80123456u; // a half transparent pixel
        const PixMapARGB32 source(*l.pixMap(false));
        PixMapARGB32 output(source);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x)
                output.row(y)[x] = (source.row(y)[x] & 0xFF000000u) | (~source.row(y)[x] & 0x00FFFFFFu);
        ASSERT_TRUE(l.attachEffect(new InvertEffect, false));
        l.renderEffectAll();
        ASSERT_EQ(pixelsOf(l), pixelsIn(output, whole));
        PixMapARGB32 expected(output);
        row.step(l, p, expected, source, output);
        EXPECT_EQ(pixelsOf(l), pixelsIn(expected, whole));
        // Detaching while keeping the pixels must leave exactly what the step showed, so the
        // output had to survive the step.
        l.detachEffect(true, false, true);
        EXPECT_EQ(pixelsOf(l), pixelsIn(expected, whole));
    }
}

// Applying an effect that is not painted holds one copy of the layer's pixels beside the layer (the
// pre-effect source the effect reads): on a camera-sized photo a second copy is what runs out of
// memory. The paint mask it makes is not counted, since nothing writes it unless painting starts.
TEST(LayerEffectMemory, AnUnpaintedEffectHoldsOneCopyOfThePixels)
{
    // Counts only allocations whose size equals one full ARGB32 map of the layer, then passes each
    // allocation on to the default service.
    struct CountingMemSrv : MemSrv {
        void* allocate(uint32_t size, bool zeroed) override
        {
            if (size == mapBytes)
                ++maps;
            return MemSrv::allocate(size, zeroed);
        }
        uint32_t mapBytes = 0;
        int maps = 0;
    } counting;
    // Installed before the picture is built, so that the picture's maps are allocated, and later
    // freed, through the counting service.
    setCoreMemSrv(&counting);
    {
        PM::Picture p(GSize(40, 30));
        PM::Layer& l = *p.background();
        paintCoordinates(l);
        // Set only after the picture exists, so the picture's own 40 x 30 map, 4800 bytes, is not
        // counted.
        counting.mapBytes = 40 * 30 * 4;
        ASSERT_TRUE(l.attachEffect(new InvertEffect, false));
        l.renderEffectAll();
        l.detachEffect(true, false, true);
        // Exactly one map-sized allocation is made between attach and detach.
        EXPECT_EQ(counting.maps, 1);
        // Pixel (3, 2) was 0xFF002003; the kept result shows its inverted colour, 0xFFFFDFFC.
        EXPECT_EQ(pixelAt(l, 3, 2), 0xFF000000u | (~((2u << 12) | 3u) & 0x00FFFFFFu));
    }
    // The inner block destroys the picture before the default service is restored.
    setCoreMemSrv(nullptr);
}

// Transparency and blend changes compose at once only the part a view reads; every later reader of
// the whole map (a save through the layer stream, an apply, a copy for undo) gets exactly the
// pixels that re-composing the whole effect area after each change gives, whatever the mask and
// the order of changes, partial reads and undo steps.
TEST(DeferredComposition, EveryReaderGetsTheFullRecompose)
{
    ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str()));
    constexpr int W = 97, H = 61;
    const ClipRect whole(0, 0, W, H);
    enum class Mask { None, Paint, Selection };
    enum class Reader { Pixels, Stream, Copy, Apply };
    struct Step {
        enum Kind { Transparency, BlendMode, View, Undo } kind;
        int value;
        ClipRect area;
    };
    // Views read parts of the layer between changes; the undo reverses the last change, and later
    // steps go on from the state it restores.
    const Step steps[] = {
        {Step::Transparency, 30, {}},
        {Step::View, 0, ClipRect(10, 5, 40, 30)},
        {Step::BlendMode, 5, {}},
        {Step::View, 0, ClipRect(30, 20, 70, 50)},
        {Step::Transparency, 70, {}},
        {Step::BlendMode, 13, {}},
        {Step::View, 0, ClipRect(0, 0, 20, H)},
        {Step::Undo, 0, {}},
        {Step::View, 0, ClipRect(60, 0, W, 10)},
        {Step::Transparency, 55, {}},
        {Step::View, 0, ClipRect(50, 40, 51, 41)},
        {Step::BlendMode, 2, {}},
    };
    // Every mask is tested with every reader: 3 x 4 = 12 fresh pictures.
    for (const Mask mask : {Mask::None, Mask::Paint, Mask::Selection})
        for (const Reader reader : {Reader::Pixels, Reader::Stream, Reader::Copy, Reader::Apply}) {
            SCOPED_TRACE(::testing::Message() << "mask " << int(mask) << " reader " << int(reader));
            PM::Picture picture(GSize(W, H));
            ASSERT_TRUE(picture.startDefaultSession());
            PM::Layer& l = *picture.background();
            uint32_t seed = 12345;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    // A fixed-seed linear congruential sequence fills every byte, alpha included,
                    // so each combination starts from the same varied pixels.
                    seed = seed * 1664525u + 1013904223u;
                    l.pixMap(false)->row(y)[x] = seed;
                }
            if (mask == Mask::Selection) {
                ASSERT_TRUE(picture.selection()->selectRect(0, GRect(7, 3, 88, 52), 0));
            }
            ASSERT_TRUE(l.attachEffect(new InvertEffect, false));
            if (mask == Mask::Paint) {
                Selection* painted = l.paintMask();
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x)
                        painted->row(y)[x] = x > 20 && y > 10 ? uint8_t((x * 5 + y * 3) & 0xFF) : 0;
                painted->updateBounds();
                l.setFxPaintMode(1);
            }
            l.renderEffectAll();
            // Copies of the inputs: reading the layer's own maps would make what waits.
            const PixMapARGB32 source(*l.pixMap(true)), effect(*l.effectPixMap());
            PixMapARGB32 expected(*l.pixMap(false));
            for (const Step& s : steps) {
                switch (s.kind) {
                case Step::Transparency:
                    // The picture call gets both the current and the new transparency.
                    ASSERT_TRUE(picture.setEffectTransparency(0, l.fxMixTransparency(), s.value));
                    break;
                case Step::BlendMode:
                    ASSERT_TRUE(picture.setEffectMixOp(0, uint8_t(s.value)));
                    break;
                case Step::Undo:
                    ASSERT_TRUE(picture.undo());
                    break;
                case Step::View:
                    // A view compares only its own area and changes nothing, so continue skips the
                    // recompose below.
                    EXPECT_EQ(pixelsIn(*l.composedPixMap(s.area), s.area), pixelsIn(expected, s.area));
                    continue;
                }
                // After every change, undo included, the expected map is recomposed over the whole
                // effect rectangle with the layer's current mask, transparency and blend mode, as
                // read back from the layer.
                const ClipRect r = l.effectRect();
                expected.mixMaps(source, effect, l.effectMask(), l.fxMixTransparency(), l.fxMixOp(), r.left, r.top,
                                 r.right, r.bottom);
            }
            switch (reader) {
            case Reader::Pixels:
                EXPECT_EQ(pixelsOf(l), pixelsIn(expected, whole));
                break;
            case Reader::Stream: {
                // The buffer holds the W x H x 4 pixel bytes plus 4096 spare bytes for the rest of
                // the layer record.
                std::vector<uint8_t> block(size_t(W) * H * 4 + 4096);
                GMemStream out(block.data(), int32_t(block.size()), 2);
                ASSERT_TRUE(l.writeToStream(out));
                // The read-back stream covers only the bytes written, up to out.tell().
                GMemStream in(block.data(), out.tell(), 0);
                PM::Object back;
                ASSERT_TRUE(back.readFromStream(in));
                EXPECT_EQ(pixelsOf(back), pixelsIn(expected, whole));
                break;
            }
            case Reader::Copy: {
                const std::unique_ptr<PM::Layer> copy(l.clone());
                EXPECT_EQ(pixelsOf(*copy), pixelsIn(expected, whole));
                break;
            }
            case Reader::Apply:
                // Detaching while keeping the pixels must leave the full recompose in the layer.
                l.detachEffect(true, false, true);
                EXPECT_EQ(pixelsOf(l), pixelsIn(expected, whole));
                break;
            }
        }
}
