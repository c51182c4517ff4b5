// The brush-tool effects: clone from a source layer at an offset, paint that writes nothing.
#include "effects/EffectSrv.h"
#include "effects/painting/FxClone.h"
#include "libs/GCL/GFunctor.h"
#include "model/picture/Layer.h"
#include "tests/effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace fxtest;

namespace {

// Builds a layer at the origin sized to the given map and copies the pixels into the map that
// pixMap(false) returns, so clone tests have a source layer whose pixels are known. The caller
// owns the layer, and destroying it is what later tests use to fire destroy listeners.
std::unique_ptr<PM::Object> layerWith(const PixMapARGB32& pixels)
{
    auto layer = std::make_unique<PM::Object>(GPoint(0, 0), GSize(pixels.width(), pixels.height()), nullptr);
    layer->pixMap(false)->assignPixels(pixels);
    return layer;
}

} // namespace

// A fresh FxClone has no source layer, so apply reports false. The fill 0x11223344 left in every
// destination pixel shows that nothing was written.
TEST(CloneEffect, WithoutSourceLayerNothingIsWritten)
{
    FxClone fx;
    const PixMapARGB32 src = patternMap(10, 4);
    PixMapARGB32 dst = filledMap(10, 4, 0x11223344u);
    EXPECT_FALSE(fx.apply(GRect(0, 0, 10, 4), dst, src, nullptr));
    for (uint32_t p : pixels(dst))
        EXPECT_EQ(p, 0x11223344u);
}

// The seeds 11 and 12 make the layer's pixels and the src map's pixels differ, so each destination
// pixel shows which of the two it came from.
TEST(CloneEffect, CopiesWholePixelsFromTheOffsetAndKeepsTheSourceBeyondTheLayer)
{
    const PixMapARGB32 cloneFrom = patternMap(100, 3, 11);
    auto sourceLayer = layerWith(cloneFrom);
    FxClone fx;
    fx.setSourceLayer(sourceLayer.get());
    fx.offsetX = 10;
    const PixMapARGB32 src = patternMap(100, 3, 12);
    PixMapARGB32 dst = filledMap(100, 3, 0);
    ASSERT_TRUE(fx.apply(GRect(0, 0, 100, 3), dst, src, nullptr));
    // With offsetX 10 on a 100-wide map, destination x reads layer column x + 10. So x 0..89 reads
    // columns 10..99, the last one inside the layer, and x 90..99 would fall past column 99 and
    // keep the src pixel.
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 90; ++x)
            ASSERT_EQ(dst.data()[y * 100 + x], cloneFrom.data()[y * 100 + x + 10]) << x; // alpha included
        for (int x = 90; x < 100; ++x)
            ASSERT_EQ(dst.data()[y * 100 + x], src.data()[y * 100 + x]) << x;
    }
    // Unselected pixels take the source pixel, alpha included.
    PixChannel mask(GSize(100, 3));
    // Every mask entry is zeroed except index 5. Its non-zero value 200 selects only that pixel
    // for cloning, so index 5 takes layer column 15 and index 6 falls back to src.
    std::fill(mask.data(), mask.data() + 300, 0);
    mask.data()[5] = 200;
    PixMapARGB32 masked = filledMap(100, 3, 0);
    ASSERT_TRUE(fx.apply(GRect(0, 0, 100, 3), masked, src, &mask));
    EXPECT_EQ(masked.data()[5], cloneFrom.data()[15]);
    EXPECT_EQ(masked.data()[6], src.data()[6]);
}

TEST(CloneEffect, ALayerClonedOntoItselfReadsItsPreEffectPixels)
{
    const PixMapARGB32 start = patternMap(20, 1, 4);
    auto layer = layerWith(start);
    // The pre-effect state has to be prepared first, because pixMap(true) is passed as the src map
    // of the apply below.
    ASSERT_TRUE(layer->prepareEffectState());
    FxClone fx;
    fx.setSourceLayer(layer.get());
    fx.offsetX = -1;
    // Writing into the displayed map itself must not smear the first pixel along the row.
    ASSERT_TRUE(fx.apply(GRect(0, 0, 20, 1), *layer->pixMap(false), *layer->pixMap(true), nullptr));
    // The loop starts at x 1 because x 0 reads column -1, which is outside the layer. Each later
    // pixel must hold the original left neighbour, not a value the apply has just written.
    for (int x = 1; x < 20; ++x)
        EXPECT_EQ(layer->pixMap(false)->data()[x], start.data()[x - 1]) << x;
}

TEST(CloneEffect, ForgetsASourceLayerThatIsDestroyed)
{
    auto sourceLayer = layerWith(patternMap(8, 8));
    FxClone fx;
    fx.setSourceLayer(sourceLayer.get());
    // Resetting the pointer destroys the layer. The effect hears this and drops its pointer, so
    // apply then fails and leaves the fill 7.
    sourceLayer.reset();
    EXPECT_EQ(fx.sourceLayer(), nullptr);
    const PixMapARGB32 src = patternMap(8, 8);
    PixMapARGB32 dst = filledMap(8, 8, 7);
    EXPECT_FALSE(fx.apply(GRect(0, 0, 8, 8), dst, src, nullptr));
    EXPECT_EQ(dst.data()[0], 7u);
}

TEST(CloneEffect, AnEffectGoneBeforeItsSourceLayerLeavesNoListenerBehind)
{
    // Counts the layers whose destruction it hears.
    struct Ear {
        void heard(PM::Layer*) { ++count; }
        int count = 0;
    } ear;
    auto sourceLayer = layerWith(patternMap(8, 8));
    auto otherLayer = layerWith(patternMap(8, 8, 3));
    // Three clones listen to the same layer. One keeps it, one is destroyed while the layer still
    // lives, and one switches to another layer before the layer goes.
    FxClone stays;
    stays.setSourceLayer(sourceLayer.get());
    {
        FxClone gone;
        gone.setSourceLayer(sourceLayer.get());
    }
    // A clone that moved on to another layer stops listening to the first one.
    FxClone moved;
    moved.setSourceLayer(sourceLayer.get());
    moved.setSourceLayer(otherLayer.get());
    // Ear is registered after every clone's listener. A count of 1 therefore shows that
    // notification still reaches listeners added later, once the gone clone's entry has been
    // removed.
    sourceLayer->addDestroyListener(new GFunctor1_void<Ear, PM::Layer*>(&ear, &Ear::heard));

    // Calling into the gone effect would be a use after free; the others' listeners still run.
    sourceLayer.reset();
    EXPECT_EQ(ear.count, 1) << "a listener added after the gone effect's still hears the layer go";
    EXPECT_EQ(stays.sourceLayer(), nullptr);
    EXPECT_EQ(moved.sourceLayer(), otherLayer.get()) << "the first layer's end is not the second's";
    const PixMapARGB32 src = patternMap(8, 8, 5);
    PixMapARGB32 dst = filledMap(8, 8, 7);
    EXPECT_FALSE(stays.apply(GRect(0, 0, 8, 8), dst, src, nullptr));
    EXPECT_TRUE(moved.apply(GRect(0, 0, 8, 8), dst, src, nullptr));
    // The moved clone reads its new layer, so pixel 9 matches that layer's pixel 9.
    EXPECT_EQ(dst.data()[9], otherLayer->pixMap(false)->data()[9]);
}

TEST(PaintEffect, WritesNothingItself)
{
    // The effect is created through the service with the default preset. The fill 9 surviving at
    // pixel 5 shows that apply wrote nothing.
    EffectSrv srv;
    std::unique_ptr<PM::Effect> fx(srv.createEffect(36));
    ASSERT_NE(fx, nullptr);
    EXPECT_FALSE(fx->isBrushOnly());
    EXPECT_EQ(fx->groupCode(), 0);
    const PixMapARGB32 src = patternMap(4, 4);
    PixMapARGB32 dst = filledMap(4, 4, 9);
    EXPECT_FALSE(fx->apply(GRect(0, 0, 4, 4), dst, src, nullptr));
    EXPECT_EQ(dst.data()[5], 9u);
}
