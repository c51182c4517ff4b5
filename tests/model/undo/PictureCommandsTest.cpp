// The picture's commands through its undo list: every command files one named step whose undo gives
// the picture back byte for byte and whose redo gives the change again; the operations' and
// actions' own rules; the faults the commands must not have.
#include "model/picture/EffectHooks.h"
#include "model/picture/Layer.h"
#include "model/picture/MagicWandParams.h"
#include "model/picture/Picture.h"
#include "model/picture/PictureHooks.h"
#include "model/pixels/Selection.h"
#include "model/undo/actions/ActnLayerList.h"
#include "model/undo/actions/ActnSelection.h"
#include "model/undo/ops/PicOpArrange.h"
#include "model/undo/ops/PicOpDrawLine.h"
#include "model/undo/ops/PicOpLayerContent.h"
#include "model/undo/ops/PicOpSelection.h"
#include "tests/model/PictureTestSupport.h"

#include "libs/GCL/GStringTable.h"

#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace pmtest;

namespace {

// A gradient from black to white for the gradient fills.
struct GradientGuard {
    GradientGuard()
    {
        PM::paintSourceHooks().sampleGradient = [](uint32_t* table, int count) {
            for (int i = 0; i < count; ++i) {
                // A count of 3 gives grey levels 0, 127 and 255; a count of 1 gives 0 and avoids
                // dividing by zero.
                const uint32_t v = count > 1 ? uint32_t(i * 255 / (count - 1)) : 0;
                table[i] = 0xFF000000u | (v << 16) | (v << 8) | v;
            }
            return true;
        };
    }
    // The hook is cleared so that later tests run with no gradient.
    ~GradientGuard() { PM::paintSourceHooks().sampleGradient = nullptr; }
};

class PictureCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str())); }
    // Building the layers in order makes the background index 0, lower index 1 and upper index 2.
    PictureCommands()
    {
        paintCoordinates(*picture.background());
        EXPECT_TRUE(picture.startDefaultSession());
        lower = addObject(picture, 4, 3, 9, 7, 0xFF3050A0u);
        paintCoordinates(*lower);
        // Upper has an alpha of 0xC0, so it is only partly opaque.
        upper = addObject(picture, 20, 12, 6, 5, 0xC0A0B0C0u);
        // Upper's top-left pixel is fully transparent; the flood-fill test relies on it.
        setPixel(*upper, 0, 0, 0x00000000u);
    }
    PM::Picture picture{GSize(37, 23)};
    PM::Object* lower = nullptr;
    PM::Object* upper = nullptr;
    FakeEffectHooks effects;
    // The paint colour 0xFF204080 is the one the flood-fill test expects to find.
    PaintColourGuard paint{0xFF204080u};
    GradientGuard gradient;
};

struct CommandCase {
    const char* what;
    std::function<bool(PM::Picture&)> run;
    GString name;
};

} // namespace

TEST_F(PictureCommands, EveryCommandFilesOneNamedStepThatUndoesAndRedoesExactly)
{
    // One set of magic-wand settings, shared by the wand selection and the flood fill.
    const MagicWandParams wand{0, 10, 10, 10, false};
    const CommandCase cases[] = {
        {"rotate left", [](PM::Picture& p) { return p.rotate90Left(); }, LoadRStrG(49301)},
        {"rotate right", [](PM::Picture& p) { return p.rotate90Right(); }, LoadRStrG(49301)},
        {"half turn", [](PM::Picture& p) { return p.rotate180(); }, LoadRStrG(49301)},
        {"mirror", [](PM::Picture& p) { return p.flipHorizontal(); }, LoadRStrG(49308)},
        {"mirror top-bottom", [](PM::Picture& p) { return p.flipVertical(); }, LoadRStrG(49308)},
        {"crop", [](PM::Picture& p) { return p.crop(ClipRect(2, 1, 30, 20)); }, LoadRStrG(49300)},
        {"canvas", [](PM::Picture& p) { GColor c; return p.resizeCanvas(GSize(41, 20), 4, c); }, LoadRStrG(50005)},
        {"scale", [](PM::Picture& p) { return p.scale(GSize(20, 11), 0); }, LoadRStrG(49307)},
        {"free rotation", [](PM::Picture& p) { return p.rotate(0, 0, 0.3); }, LoadRStrG(49301)},
        {"auto contrast", [](PM::Picture& p) { return p.autoContrast(); }, LoadRStrG(50294)},
        {"auto colour", [](PM::Picture& p) { return p.autoColor(); }, LoadRStrG(50295)},
        {"select all", [](PM::Picture& p) { return p.selectAll(); }, LoadRStrG(50347)},
        {"invert selection", [](PM::Picture& p) { return p.invertSelection(); }, LoadRStrG(49262)},
        {"rectangle", [](PM::Picture& p) { return p.selectRectangle(0, ClipRect(3, 3, 12, 9), 2); }, LoadRStrG(49940)},
        {"ellipse added", [](PM::Picture& p) { return p.selectEllipse(1, ClipRect(10, 5, 30, 20), 0); },
         LoadRStrG(49971)},
        {"magic wand", [wand](PM::Picture& p) { return p.selectByFloodFill(0, GPoint(30, 2), wand); },
         LoadRStrG(50201)},
        {"mask from object", [](PM::Picture& p) { return p.selectionFromObject(2); }, LoadRStrG(49724)},
        {"object from background", [](PM::Picture& p) { return p.createObjectFromBackground(); }, LoadRStrG(49820)},
        {"duplicate", [](PM::Picture& p) { return p.duplicateObject(1); }, LoadRStrG(49826)},
        {"arrange", [](PM::Picture& p) { return p.changeLayerOrder(1, 0); }, LoadRStrG(49847)},
        {"merge all", [](PM::Picture& p) { return p.mergeAllObjects(); }, LoadRStrG(49213)},
        {"vignette object", [](PM::Picture& p) { return p.vignetteObject(1, 4); }, LoadRStrG(50160)},
        {"object turned left", [](PM::Picture& p) { return p.rotateObject90Left(1); }, LoadRStrG(49175)},
        {"object turned right", [](PM::Picture& p) { return p.rotateObject90Right(1); }, LoadRStrG(49177)},
        {"object half turn", [](PM::Picture& p) { return p.rotateObject180(2); }, LoadRStrG(49179)},
        {"object mirrored", [](PM::Picture& p) { return p.flipObjectHorizontal(1); }, LoadRStrG(50312)},
        {"object mirrored top-bottom", [](PM::Picture& p) { return p.flipObjectVertical(1); }, LoadRStrG(50313)},
        {"move",
         [](PM::Picture& p) {
             // A copy of object 1's deformation moved by (3, -2) is the target of the move.
             LayerDeformation moved = p.object(1)->deformation();
             moved.translate(3, -2);
             return p.moveObject(1, p.object(1)->deformation(), moved);
         },
         LoadRStrG(49844)},
        {"flood fill", [wand](PM::Picture& p) { return p.floodFill(true, GPoint(30, 2), wand, 0, 0); },
         LoadRStrG(50353)},
        {"gradient", [](PM::Picture& p) { return p.fillGradient(0, 36, false, GPoint(0, 0), GPoint(36, 0), {}, 0, 0); },
         LoadRStrG(49752)},
        {"plug-in", [](PM::Picture& p) { return p.applyPSPlugin(1, ClipRect(1, 1, 5, 4), 7); },
         GString("Plug 7 (") + LoadRStrG(49904) + ")"},
        {"paste", [](PM::Picture& p) { return p.addLayer(new PM::Object(GPoint(0, 0), GSize(5, 5), &p), false, 2, 3, -1); },
         LoadRStrG(49830)},
        {"cut background", [](PM::Picture& p) { return p.cut(); }, LoadRStrG(49257)},
        // These bring their object back as a fresh layer: the fixture's pointers are not used.
        {"delete", [](PM::Picture& p) { return p.deleteObject(p.object(1)); }, LoadRStrG(49836)},
        {"merge", [](PM::Picture& p) { return p.mergeObject(p.object(2)); }, LoadRStrG(49828)},
        {"cut object", [](PM::Picture& p) { return p.setCurrentLayer(2) && p.cut(); }, LoadRStrG(49257)},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The selection and the current layer are set the same way before every case, and the
        // state is taken only afterwards.
        ASSERT_TRUE(picture.selection()->selectRect(0, GRect(5, 4, 16, 12), 0));
        ASSERT_TRUE(picture.setCurrentLayer(0));
        const PictureState before = stateOf(picture);
        const int steps = picture.undoSteps();
        ASSERT_TRUE(c.run(picture));
        // Every command files exactly one step.
        EXPECT_EQ(picture.undoSteps(), steps + 1);
        EXPECT_EQ(picture.undoActionName(), c.name);
        const PictureState after = stateOf(picture);
        ASSERT_TRUE(picture.undo());
        expectSameState(stateOf(picture), before);
        ASSERT_TRUE(picture.redo());
        expectSameState(stateOf(picture), after);
        // The last undo returns the picture to its before state for the next case.
        ASSERT_TRUE(picture.undo());
    }
}

TEST_F(PictureCommands, LayerOrderPastEitherEndFilesNothing)
{
    struct Case {
        int index, how;
        bool files;
        int newIndexOfLower;
    };
    // Each case gives a layer index, an order code, whether a step is filed and lower's index
    // afterwards. The first two leave everything as it was, and 9 files a step without moving
    // lower.
    for (const Case& c : {Case{2, 2, false, 1}, Case{1, 3, false, 1}, Case{1, 2, true, 2}, Case{1, 0, true, 2},
                          Case{2, 1, true, 2}, Case{1, 9, true, 1}}) {
        SCOPED_TRACE(::testing::Message() << c.index << " how " << c.how);
        const int steps = picture.undoSteps();
        // changeLayerOrder returns true even when it files nothing.
        EXPECT_TRUE(picture.changeLayerOrder(c.index, c.how));
        EXPECT_EQ(picture.undoSteps(), steps + (c.files ? 1 : 0));
        EXPECT_EQ(picture.layerIndexOf(lower), c.newIndexOfLower);
        // Only a filed step is undone, so every case starts from the fixture's order.
        if (picture.undoSteps() > steps) {
            ASSERT_TRUE(picture.undo());
        }
    }
}

TEST_F(PictureCommands, PastedLayersAreKeptInsideWhenAsked)
{
    struct Case {
        int width, x, expectedX;
    };
    // In the 37-wide picture a 10-wide layer is kept between 0 and 27 (37 - 10). The 50-wide layer
    // is wider than the picture and goes to -13 (37 - 50).
    for (const Case& c : {Case{10, -30, 0}, Case{10, 100, 27}, Case{10, 5, 5}, Case{50, 3, -13}}) {
        SCOPED_TRACE(c.x);
        auto* layer = new PM::Object(GPoint(0, 0), GSize(c.width, 4), &picture);
        // Passing true asks that the layer be kept inside the picture.
        ASSERT_TRUE(picture.addLayer(layer, true, c.x, 2, -1));
        EXPECT_EQ(layer->position(), GPoint(c.expectedX, 2));
        EXPECT_EQ(picture.layer(picture.layerCount() - 1), layer) << "on top";
        EXPECT_EQ(picture.currentLayer(), layer);
        // Each pasted layer is undone again, so the next case sees the same layers.
        ASSERT_TRUE(picture.undo());
    }
}

TEST_F(PictureCommands, ObjectTurnsNeedAnObjectAndNameTheirStep)
{
    // Layer 0 is the background and layer 7 does not exist, so both fail and nothing is filed.
    EXPECT_FALSE(picture.rotateObject90Left(0));
    EXPECT_FALSE(picture.flipObjectVertical(7));
    EXPECT_FALSE(picture.canUndo());
    ASSERT_TRUE(picture.rotateObject180(1));
    EXPECT_EQ(picture.undoActionName(), GString("180° rotation"));
    // The middle (8, 6) is truncated from (8.5, 6.5): the turned box starts a pixel up and left.
    EXPECT_EQ(lower->rect(), ClipRect(3, 2, 12, 9));
}

TEST_F(PictureCommands, FloodFillTakesTheTopOpaqueObjectOrTheBackground)
{
    const MagicWandParams exact;
    const auto upperBefore = pixelsOf(*upper);
    // At (20, 12) upper's pixel is fully transparent, so the fill falls through to the background.
    ASSERT_TRUE(picture.floodFill(true, GPoint(20, 12), exact, 0, 0)) << "transparent pixel of the object";
    EXPECT_EQ(pixelsOf(*upper), upperBefore);
    EXPECT_EQ(pixelAt(*picture.background(), 20, 12), 0xFF204080u);
    // Point (22, 14) is upper's pixel (2, 2), which is not transparent, so the fill goes to upper.
    ASSERT_TRUE(picture.floodFill(true, GPoint(22, 14), exact, 0, 0));
    // Only the colour bytes are compared.
    EXPECT_EQ(pixelAt(*upper, 2, 2) & 0xFFFFFFu, 0x204080u);
}

TEST_F(PictureCommands, PlugInsRunOnceAndUndoToTheOldBytes)
{
    const auto before = pixelsOf(*lower);
    ASSERT_TRUE(picture.applyPSPlugin(1, ClipRect(1, 1, 5, 4), 7));
    // The fake hooks record each plug-in run.
    EXPECT_EQ(effects.plugins, std::vector<int>{7});
    // The fake plug-in writes its number, 7, into the pixels it covers.
    EXPECT_EQ(pixelAt(*lower, 2, 2), 0xFF000007u);
    ASSERT_TRUE(picture.undo());
    EXPECT_EQ(pixelsOf(*lower), before);
    ASSERT_TRUE(picture.redo());
    EXPECT_EQ(effects.plugins.size(), 1u) << "redo restores, the plug-in does not run again";
    EXPECT_EQ(pixelAt(*lower, 2, 2), 0xFF000007u);

    // With no hooks the plug-in cannot run. The fake is put back so the fixture's hooks stay in
    // place.
    PM::setEffectHooks(nullptr);
    EXPECT_FALSE(picture.applyPSPlugin(1, ClipRect(1, 1, 5, 4), 7)) << "no plug-in host";
    PM::setEffectHooks(&effects);
}

TEST_F(PictureCommands, AFillThatCannotHappenIsNotFiled)
{
    // With 36 refused by the fake hooks, cut on the background fills nothing and files no step.
    effects.refused.insert(36);
    const int steps = picture.undoSteps();
    EXPECT_FALSE(picture.cut()) << "no paint effect: nothing was filled";
    EXPECT_EQ(picture.undoSteps(), steps);
    // Layer 9 does not exist, so the fill operation fails.
    PicOpFillLayer missing(&picture, 9, ClipRect(0, 0, 2, 2), GColor());
    EXPECT_FALSE(missing.doIt());
}

TEST_F(PictureCommands, AFailedGradientFillTakesItsEffectOffAgain)
{
    PM::paintSourceHooks().sampleGradient = nullptr; // no current gradient: the layer's fill fails
    const auto before = pixelsOf(*lower);
    EXPECT_FALSE(picture.fillGradient(1, 5, false, GPoint(0, 0), GPoint(10, 0), {}, 0, 0));
    // The failed fill leaves layer 1 with no effect and with its pixels unchanged.
    EXPECT_EQ(lower->effect(), nullptr);
    EXPECT_EQ(pixelsOf(*lower), before);
    // Attaching succeeds, so the failed fill left no effect state behind.
    ASSERT_TRUE(lower->attachEffect(new IdOnlyEffect(5), false)) << "the next attach is not blocked";
}

TEST_F(PictureCommands, AddLayerOwnsTheLayerWhenItFails)
{
    PM::Picture bare(GSize(8, 8)); // no modal session: nothing can be filed
    int destroyed = 0;
    // Counts how many times the layer is destroyed.
    struct Count : PM::Layer::Listener {
        explicit Count(int& n) : n(n) {}
        void operator()(PM::Layer*) override { ++n; }
        int& n;
    };
    auto* layer = new PM::Object(GPoint(0, 0), GSize(2, 2), &bare);
    layer->addDestroyListener(new Count(destroyed));
    // Without a session the step cannot be filed, so addLayer fails and deletes the layer itself.
    EXPECT_FALSE(bare.addLayer(layer, false, 0, 0, -1));
    EXPECT_EQ(destroyed, 1) << "deleted once, by the picture; the caller must not";
    // Only the background is left.
    EXPECT_EQ(bare.layerCount(), 1);
}

TEST_F(PictureCommands, OperationsKeepTheirOwnRules)
{
    PM::Picture wide(GSize(40, 30));
    PicOpSelectionRectangle replace(&wide, 0, ClipRect(10, 10, 20, 20), 3);
    PicOpSelectionRectangle add(&wide, 1, ClipRect(10, 10, 20, 20), 3);
    PicOpSelectionRectangle edge(&wide, 1, ClipRect(30, 15, 40, 25), 3);
    EXPECT_EQ(replace.targetRect(), wide.rect());
    // In add mode with 3, the target reaches 5 pixels past each side of (10,10,20,20).
    EXPECT_EQ(add.targetRect(), ClipRect(5, 5, 25, 25));
    // Growing (30,15,40,25) by 5 gives (25,10,45,30), which is cut to the 40×30 picture.
    EXPECT_EQ(edge.targetRect(), ClipRect(25, 10, 40, 30)) << "cut to the picture";

    PicOpMoveObject background(&picture, 0, false, GPoint(0, 0), GPoint(3, 3));
    EXPECT_FALSE(background.doIt()) << "only objects move";
    PicOpMoveObject object(&picture, 1, false, GPoint(4, 3), GPoint(10, 8));
    ASSERT_TRUE(object.doIt());
    EXPECT_EQ(lower->position(), GPoint(10, 8));
    // The affected area joins the old box (4,3,13,10) and the new box (10,8,19,15).
    EXPECT_EQ(object.affectedRect(), ClipRect(4, 3, 19, 15));
    ASSERT_TRUE(object.undoIt());
    EXPECT_EQ(lower->position(), GPoint(4, 3));

    RecordingBrush brush;
    // A stroke of a single point, or of no points, marks nothing.
    EXPECT_TRUE(strokeBrushAlongPoints(BrushStroke{{5, 5, true}}, brush, nullptr).isEmpty());
    EXPECT_TRUE(strokeBrushAlongPoints(BrushStroke{}, brush, nullptr).isEmpty());
    brush.spreadPixels = 2;
    // The begin count is reset, so it counts only the next stroke.
    brush.begins = 0;
    const BrushStroke two{{10, 10, true}, {12, 10, false}, {30, 30, true}};
    EXPECT_EQ(strokeBrushAlongPoints(two, brush, nullptr), ClipRect(3, 5, 38, 36));
    EXPECT_EQ(brush.begins, 1);
    EXPECT_EQ(brush.resets, 1) << "the restart of the third point";
    EXPECT_TRUE(brush.lines.empty()) << "nothing is drawn";

    // Mode 0 reduces the selection and mode 1 grows it; each returns its own fixed name.
    EXPECT_EQ(ActnGrowSelection(&picture, 0).name(), GString("Reduce selection"));
    EXPECT_EQ(ActnGrowSelection(&picture, 1).name(), GString("Grow Selection"));
    EXPECT_EQ(ActnInvertSelection(&picture).name(), GString("Inverse Selection "));

    PicOpVignetteObject none(&picture, 1, 0);
    const auto before = pixelsOf(*lower);
    // A vignette of 0 succeeds and leaves the pixels as they were.
    EXPECT_TRUE(none.doIt());
    EXPECT_EQ(pixelsOf(*lower), before);
}

TEST_F(PictureCommands, MergingAllOfABackgroundOnlyPictureChangesNothing)
{
    PM::Picture bare(GSize(6, 4));
    ASSERT_TRUE(bare.startDefaultSession());
    paintCoordinates(*bare.background());
    const auto before = pixelsOf(*bare.background());
    auto* merge = new ActnMergeAllLayers(&bare);
    ASSERT_TRUE(merge->prepare());
    // With only a background there is nothing to merge, so the action has no children.
    EXPECT_TRUE(merge->children().empty());
    // The empty merge can still be filed.
    ASSERT_TRUE(bare.addAction(merge));
    EXPECT_EQ(pixelsOf(*bare.background()), before);
}

TEST_F(PictureCommands, CutDeletesTheObjectOrFillsTheSelectedArea)
{
    ASSERT_TRUE(picture.setCurrentLayer(1));
    ASSERT_TRUE(picture.cut());
    // Cutting the current object deletes it, so upper moves down to index 1.
    EXPECT_EQ(picture.layerCount(), 2);
    EXPECT_EQ(picture.layer(1), upper);
    ASSERT_TRUE(picture.undo());

    ASSERT_TRUE(picture.setCurrentLayer(0));
    ASSERT_TRUE(picture.selection()->selectRect(0, GRect(2, 2, 5, 4), 0));
    ASSERT_TRUE(picture.cut());
    EXPECT_EQ(pixelAt(*picture.background(), 3, 3), 0xFF000000u);
    // Pixel (6, 3) lies outside the selection and keeps its painted value, y shifted left by 12
    // plus x.
    EXPECT_EQ(pixelAt(*picture.background(), 6, 3), 0xFF000000u | (3u << 12) | 6u) << "outside the selection";
    ASSERT_TRUE(picture.undo());

    picture.selection()->clear();
    ASSERT_TRUE(picture.cut());
    // With no selection, cut blackens the whole background, down to its last pixel.
    EXPECT_EQ(pixelAt(*picture.background(), 36, 22), 0xFF000000u) << "no selection: the whole background";
}

TEST_F(PictureCommands, AddedLayersBelongToTheUndoneActionOrToThePicture)
{
    {
        auto* layer = new PM::Object(GPoint(1, 1), GSize(3, 3), &picture);
        // The action is driven directly, outside the picture's undo list.
        auto add = std::make_unique<ActnAddLayer>(&picture, layer, 3, 0);
        ASSERT_TRUE(add->prepare());
        ASSERT_TRUE(add->toggle());
        EXPECT_EQ(picture.layer(3), layer);
        // The second toggle takes the layer out again, leaving the three fixture layers.
        ASSERT_TRUE(add->toggle());
        EXPECT_EQ(picture.layerCount(), 3);
        EXPECT_EQ(add->layer(), layer) << "kept alive by the undone action";
        EXPECT_EQ(layer->width(), 3);
    } // the undone action deletes it (a leak otherwise)
    {
        auto* layer = new PM::Object(GPoint(1, 1), GSize(3, 3), &picture);
        auto add = std::make_unique<ActnAddLayer>(&picture, layer, 3, 0);
        ASSERT_TRUE(add->prepare());
        ASSERT_TRUE(add->toggle());
    } // done: the picture keeps it (a double delete otherwise)
    // The background, the two fixture objects and the layer the done action left.
    EXPECT_EQ(picture.layerCount(), 4);
    EXPECT_EQ(picture.layer(3)->width(), 3);
}

TEST_F(PictureCommands, EachUndoOfADeletionMakesAFreshEqualLayer)
{
    struct Count : PM::Layer::Listener {
        explicit Count(int& n) : n(n) {}
        void operator()(PM::Layer*) override { ++n; }
        int& n;
    };
    const auto pixels = pixelsOf(*lower);
    ASSERT_TRUE(picture.deleteObject(lower));
    ASSERT_TRUE(picture.undo());
    // Undoing the deletion puts a new layer at lower's old index.
    PM::Layer* first = picture.layer(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(pixelsOf(*first), pixels);
    // The box is lower's position (4, 3) plus its 9×7 size.
    EXPECT_EQ(first->rect(), ClipRect(4, 3, 13, 10));
    int firstDestroyed = 0;
    // The listener watches only the layer the first undo made.
    first->addDestroyListener(new Count(firstDestroyed));
    ASSERT_TRUE(picture.redo());
    EXPECT_EQ(picture.layerCount(), 2);
    EXPECT_EQ(firstDestroyed, 1) << "redo deletes the layer the undo made";
    ASSERT_TRUE(picture.undo());
    // The second undo builds yet another layer with the same pixels and box.
    PM::Layer* second = picture.layer(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(pixelsOf(*second), pixels);
    EXPECT_EQ(second->rect(), ClipRect(4, 3, 13, 10));
    // The restored layer becomes the current layer.
    EXPECT_EQ(picture.currentLayer(), second);
}

TEST_F(PictureCommands, NoUndoFormsChangeAtOnceAndFileNothing)
{
    ASSERT_TRUE(picture.selectRectangleNoUndo(0, ClipRect(1, 1, 6, 6), 0));
    EXPECT_EQ(picture.selection()->bounds(), ClipRect(1, 1, 6, 6));
    ASSERT_TRUE(picture.clearSelectionNoUndo());
    EXPECT_TRUE(picture.selection()->isEmpty());
    ASSERT_TRUE(picture.moveObjectNoUndo(2, false, GPoint(1, 2)));
    EXPECT_EQ(upper->position(), GPoint(1, 2));
    // The background cannot be moved.
    EXPECT_FALSE(picture.moveObjectNoUndo(0, false, GPoint(1, 2)));
    LayerDeformation wide = lower->deformation();
    wide.mirrorHorizontal();
    ASSERT_TRUE(picture.deformObjectNoUndo(1, lower->deformation(), wide));
    // None of the NoUndo forms filed a step.
    EXPECT_FALSE(picture.canUndo());
}

TEST_F(PictureCommands, WarpsAndMaskFilesNeedTheirInstalledHelpers)
{
    // Any distinct pointer will do, since the installed warp only records it.
    auto* form = reinterpret_cast<TWarpForm*>(&effects); // only handed through
    // Both fail while no helper is installed, and nothing is filed.
    EXPECT_FALSE(picture.warp(form, 1)) << "no warp installed";
    EXPECT_FALSE(picture.loadSelection(GFileName("mask.png"))) << "no loader installed";
    EXPECT_FALSE(picture.canUndo());

    std::vector<TWarpForm*> warped;
    // The warp records the form it was given and fills the layer with 0xFF0000FF.
    PM::setWarpApply([&](TWarpForm* f, PM::Layer& layer) {
        warped.push_back(f);
        layer.pixMap(false)->fill(0xFF0000FFu);
        return true;
    });
    std::vector<std::string> loaded;
    // The loader records the file name and selects everything.
    PM::setMaskFileLoader([&](const GFileName& file, Selection& selection) {
        loaded.push_back(file.c_str());
        selection.selectAll();
        return true;
    });
    const auto before = pixelsOf(*lower);
    ASSERT_TRUE(picture.warp(form, 1));
    EXPECT_EQ(warped, std::vector<TWarpForm*>{form});
    EXPECT_EQ(pixelAt(*lower, 3, 3), 0xFF0000FFu);
    EXPECT_EQ(picture.undoActionName(), LoadRStrG(49508));
    ASSERT_TRUE(picture.undo());
    // Undoing the warp gives back lower's old pixels.
    EXPECT_EQ(pixelsOf(*lower), before);

    ASSERT_TRUE(picture.loadSelection(GFileName("mask.png")));
    EXPECT_EQ(loaded, std::vector<std::string>{"mask.png"});
    EXPECT_EQ(picture.selection()->bounds(), picture.rect());
    ASSERT_TRUE(picture.undo());
    EXPECT_TRUE(picture.selection()->isEmpty());
    // Both helpers are cleared so that later tests run without them.
    PM::setWarpApply(nullptr);
    PM::setMaskFileLoader(nullptr);
}
