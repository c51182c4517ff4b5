// Blend settings of layers and of their effects as undo steps: each command files one named step
// that undo and redo switch exactly, and the effect's parameters travel as copies.
#include "model/picture/Effect.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/undo/actions/ActnChangeLayerSettings.h"
#include "model/undo/ops/PicOpChangeLayerSettings.h"
#include "tests/model/PictureTestSupport.h"

#include "libs/GCL/GStringTable.h"

#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace pmtest;

namespace {

// Halves the colour bytes by its level where the mask lets it.
class DimEffect : public PM::Effect {
public:
    // The level is stored under "Level", the same key loadParams reads, so a parameter step
    // reaches level through the set.
    void storeParams(GParamSet& set) const override { set.setInt("Level", level); }
    void loadParams(const GParamSet& set) override { set.getInt("Level", level); }
    // Resetting gives level 1, which is also the field's initial value.
    void resetParams() override { level = 1; }
    void paramsChanged() override {}
    EffectId effectId() const override { return EffectId(5); }
    int16_t groupCode() const override { return 1000; }
    GString displayName() const override { return "Dim"; }
    bool apply(const GRect& r, PixMapARGB32& dst, const PixMapARGB32& src, const PixChannel* mask) override
    {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                // One index is used for the source, the destination and the mask, so all three
                // must share the destination's width.
                const size_t i = size_t(y) * size_t(dst.width()) + size_t(x);
                const uint32_t s = src.data()[i];
                // A null mask means the effect applies everywhere; a zero mask byte keeps the
                // source colour unchanged.
                const bool on = !mask || mask->data()[i];
                // Clearing each channel's lowest bit before shifting keeps a one-bit shift from
                // carrying into the channel below. Example: blue 8 at level 3 gives (8 & 0xFE) >>
                // 3 = 1.
                const uint32_t rgb = on ? ((s & 0x00FEFEFEu) >> level) & 0x00FFFFFFu : (s & 0x00FFFFFFu);
                // Alpha always comes from the destination; only the colour bytes are replaced.
                dst.data()[i] = (dst.data()[i] & 0xFF000000u) | rgb;
            }
        return true;
    }
    int level = 1;
};

class LayerSettingsUndo : public ::testing::Test {
protected:
    // The string table is loaded once for the suite, so that step names can be compared with
    // LoadRStrG.
    static void SetUpTestSuite() { ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str())); }
    LayerSettingsUndo() : picture(GSize(9, 7))
    {
        paintCoordinates(*picture.background());
        EXPECT_TRUE(picture.startDefaultSession());
        // The object becomes layer 1, above the background at index 0.
        object = addObject(picture, 2, 1, 4, 3);
        paintCoordinates(*object);
    }
    PM::Picture picture;
    PM::Object* object = nullptr;
};

struct SettingCase {
    const char* what;
    // The string id of the undo step's name that the command must file.
    int nameId;
    std::function<bool(PM::Picture&, int)> command;
    std::function<int(const PM::Layer&)> value;
    // The value on a layer with no change, which undo must give back.
    int before;
    int after;
};

} // namespace

TEST_F(LayerSettingsUndo, EachCommandFilesOneNamedStepThatUndoAndRedoSwitchExactly)
{
    // Every before value is 0, the setting on a freshly made layer. Each after value differs from
    // it, so a step that does nothing would fail.
    const SettingCase cases[] = {
        {"object blend mode", 50354, [](PM::Picture& p, int i) { return p.setObjectMixOp(i, 7); },
         [](const PM::Layer& l) { return int(l.mixOp()); }, 0, 7},
        {"object transparency", 50355, [](PM::Picture& p, int i) { return p.changeLayerTransparency(i, 0, 40); },
         [](const PM::Layer& l) { return int(l.transparency()); }, 0, 40},
        {"effect blend mode", 50356, [](PM::Picture& p, int i) { return p.setEffectMixOp(i, 3); },
         [](const PM::Layer& l) { return int(l.fxMixOp()); }, 0, 3},
        {"effect transparency", 50357, [](PM::Picture& p, int i) { return p.setEffectTransparency(i, 0, 60); },
         [](const PM::Layer& l) { return int(l.fxMixTransparency()); }, 0, 60},
        {"effect paint mode", 50359, [](PM::Picture& p, int i) { return p.setEffectPaintMode(i, true); },
         [](const PM::Layer& l) { return int(l.fxPaintMode()); }, 0, 1},
    };
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs on the background and on the object in turn.
        for (PM::Layer* layer : {static_cast<PM::Layer*>(picture.background()), static_cast<PM::Layer*>(object)}) {
            // A fresh effect for each layer and each case, taken off again at the end of the pass.
            ASSERT_TRUE(layer->attachEffect(new DimEffect, false));
            // The effect is rendered first, so the shown pixels include it before anything is
            // compared.
            layer->renderEffectAll();
            const std::vector<uint32_t> shownBefore = pixelsOf(*layer);
            const int steps = picture.undoSteps();

            ASSERT_TRUE(c.command(picture, layer->index()));
            EXPECT_EQ(picture.undoSteps(), steps + 1);
            EXPECT_EQ(picture.undoActionName(), LoadRStrG(c.nameId));
            EXPECT_EQ(c.value(*layer), c.after);
            const std::vector<uint32_t> shownAfter = pixelsOf(*layer);

            ASSERT_TRUE(picture.undo());
            EXPECT_EQ(c.value(*layer), c.before);
            // Undo must restore the shown pixels as well as the setting.
            EXPECT_EQ(pixelsOf(*layer), shownBefore);
            ASSERT_TRUE(picture.redo());
            EXPECT_EQ(c.value(*layer), c.after);
            EXPECT_EQ(pixelsOf(*layer), shownAfter);
            // The last undo returns the setting to its before value, which the next case expects
            // to find.
            ASSERT_TRUE(picture.undo());
            layer->detachEffect(false, false, true);
        }
    }
}

TEST_F(LayerSettingsUndo, CommandsOnAMissingLayerFileNothing)
{
    // Only layers 0 and 1 exist, so 5 and -1 are missing.
    EXPECT_FALSE(picture.setEffectMixOp(5, 3));
    EXPECT_FALSE(picture.setObjectMixOp(-1, 3));
    EXPECT_FALSE(picture.setEffectTransparency(5, 0, 10));
    EXPECT_FALSE(picture.setEffectPaintMode(5, true));
    // None of the failed commands files a step.
    EXPECT_FALSE(picture.canUndo());
}

TEST_F(LayerSettingsUndo, EffectParametersAreHandedOverAsCopiesAndNeedAnEffect)
{
    GParamSet before, after;
    before.setInt("Level", 1);
    after.setInt("Level", 3);
    // The background has no effect yet, so the parameter step is refused and nothing is filed.
    EXPECT_FALSE(picture.addAction(new ActnChangeFxParams(&picture, 0, before, after))) << "no effect attached";
    EXPECT_FALSE(picture.canUndo());

    // A raw pointer is kept only to read level after the effect is attached.
    auto* fx = new DimEffect;
    ASSERT_TRUE(picture.background()->attachEffect(fx, false));
    picture.background()->renderEffectAll();
    const std::vector<uint32_t> shownBefore = pixelsOf(*picture.background());
    {
        // The caller's sets may change or go away once the step is filed.
        GParamSet a = after;
        ASSERT_TRUE(picture.addAction(new ActnChangeFxParams(&picture, 0, before, a)));
        // Changing the caller's copy after filing must not reach the step: level stays 3.
        a.setInt("Level", 7);
    }
    EXPECT_EQ(fx->level, 3);
    EXPECT_EQ(picture.undoActionName(), LoadRStrG(50358));
    // At (8, 0) the painted value is 8 and no mask is given. Level 3 gives (8 & 0xFE) >> 3 = 1.
    EXPECT_EQ(pixelAt(*picture.background(), 8, 0) & 0xFFFFFFu, 8u >> 3);
    ASSERT_TRUE(picture.undo());
    EXPECT_EQ(fx->level, 1);
    // Undo returns both the level and the shown pixels to what they were before.
    EXPECT_EQ(pixelsOf(*picture.background()), shownBefore);
    ASSERT_TRUE(picture.redo());
    EXPECT_EQ(fx->level, 3);
}

TEST_F(LayerSettingsUndo, PaintModeOperationSwitchesToItsValueAndBack)
{
    // Attached with true, the paint mode starts at 1, the value that undo must give back.
    ASSERT_TRUE(picture.background()->attachEffect(new DimEffect, true));
    PicOpChangeFxPaintMode off(&picture, 0, false);
    ASSERT_TRUE(off.doIt());
    EXPECT_EQ(picture.background()->fxPaintMode(), 0);
    ASSERT_TRUE(off.undoIt());
    EXPECT_EQ(picture.background()->fxPaintMode(), 1);
    // The paint-mode operation reports the whole picture as its affected area.
    EXPECT_EQ(off.affectedRect(), picture.rect());

    PicOpChangeFxPaintMode missing(&picture, 4, true);
    // Layer 4 does not exist, so doIt fails and the affected area stays empty.
    EXPECT_FALSE(missing.doIt());
    EXPECT_TRUE(missing.affectedRect().isEmpty());
}
