// What lies under a point, new objects from the selection, the background, other objects and as
// shadows, fills through the paint effect, and brush lines with their stroke list.
#include "model/picture/Layer.h"
#include "model/picture/MagicWandParams.h"
#include "model/picture/Picture.h"
#include "model/pixels/Selection.h"
#include "tests/model/PictureTestSupport.h"

#include "libs/GCL/GStringTable.h"

#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>

#include <memory>

using namespace pmtest;

namespace {

// Each test gets a fresh 40 x 30 picture and its own effect hooks. The string table is loaded once
// for the whole suite; the shadow name suffix, for one, is read from it.
class PictureContent : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str())); }
    PM::Picture picture{GSize(40, 30)};
    FakeEffectHooks effects;
};

} // namespace

TEST_F(PictureContent, ObjectsUnderAPointFollowVisibilityAndAlpha)
{
    // lower covers picture 5..14 on both axes and upper covers 8..17. upper's pixel (2, 2) is
    // picture (10, 10), made fully transparent.
    PM::Object* lower = addObject(picture, 5, 5, 10, 10, 0xFF0000FFu);
    PM::Object* upper = addObject(picture, 8, 8, 10, 10, 0xFF00FF00u);
    setPixel(*upper, 2, 2, 0x0000FF00u); // transparent at picture (10, 10)

    EXPECT_EQ(picture.objectAt(GPoint(10, 10)), lower) << "a transparent pixel lets the object below answer";
    EXPECT_EQ(picture.objectAt(GPoint(11, 11)), upper);
    // objectIndexAt gives the layer index, 2 for upper above the background at 0, and it answers 0
    // where no object is hit.
    EXPECT_EQ(picture.objectIndexAt(GPoint(11, 11)), 2);
    EXPECT_EQ(picture.objectAt(GPoint(30, 25)), nullptr);
    EXPECT_EQ(picture.objectIndexAt(GPoint(30, 25)), 0);
    EXPECT_EQ(picture.colorAt(GPoint(10, 10), false).toARGB(), 0xFF0000FFu);

    const PM::LayerVector both = picture.objectsAt(GPoint(10, 10));
    EXPECT_EQ(both, (PM::LayerVector{upper, lower, picture.background()})) << "topmost first, alpha not tested";

    // After upper is hidden, (16, 16) lies inside upper only, since lower ends at 14.
    upper->setVisible(0);
    EXPECT_EQ(picture.objectsAt(GPoint(10, 10)), (PM::LayerVector{lower, picture.background()}));
    EXPECT_EQ(picture.objectAt(GPoint(16, 16)), nullptr) << "the hidden object is not hit";

    ASSERT_TRUE(picture.setCurrentLayer(2));
    picture.background()->setVisible(0);
    EXPECT_EQ(picture.objectAt(GPoint(30, 25)), upper) << "hidden background: the current object answers";
}

TEST_F(PictureContent, ObjectsFromLayersMoveTowardTheMiddle)
{
    // In an 800 x 600 picture an object at (600, 10) is copied to (590, 20), ten pixels nearer the
    // middle on each axis. The copy names the picture but is not inserted, so the unique_ptr here
    // owns it.
    PM::Picture big(GSize(800, 600));
    PM::Object* far = addObject(big, 600, 10, 20, 20);
    paintCoordinates(*far);
    std::unique_ptr<PM::Object> copy(big.makeObjectFromLayer(1));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->position(), GPoint(590, 20));
    EXPECT_EQ(copy->picture(), &big);
    EXPECT_EQ(pixelsOf(*copy), pixelsOf(*far));
    EXPECT_EQ(big.layerCount(), 2) << "not inserted";
    // Index 5 is past the two layers, so there is nothing to copy.
    EXPECT_EQ(big.makeObjectFromLayer(5), nullptr);

    paintCoordinates(*picture.background());
    // A copy of layer 0 covers the whole picture and keeps its place, so it is not moved toward
    // the middle.
    std::unique_ptr<PM::Object> whole(picture.makeObjectFromLayer(0));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->rect(), picture.rect());
    EXPECT_EQ(pixelsOf(*whole), pixelsOf(*picture.background()));
}

TEST_F(PictureContent, ObjectFromSelectionTakesTheMaskAsAlpha)
{
    EXPECT_EQ(picture.makeObjectFromSelection(), nullptr) << "empty selection";
    paintCoordinates(*picture.background());
    // The rectangle 4..8 x 3..6 is fully selected, then the one mask byte at picture (6, 4) is
    // lowered to 100.
    ASSERT_TRUE(picture.selection()->selectRect(0, GRect(4, 3, 9, 7), 0));
    picture.selection()->row(4)[6] = 100;
    std::unique_ptr<PM::Object> o(picture.makeObjectFromSelection());
    ASSERT_TRUE(o);
    EXPECT_EQ(o->rect(), ClipRect(4, 3, 9, 7));
    // paintCoordinates stores y << 12 | x, so object (0, 0) holds picture pixel (4, 3) at full
    // alpha. Object (2, 1) is picture (6, 4), with alpha 100 = 0x64 taken from the mask.
    EXPECT_EQ(pixelAt(*o, 0, 0), 0xFF000000u | (3u << 12) | 4u);
    EXPECT_EQ(pixelAt(*o, 2, 1), 0x64000000u | (4u << 12) | 6u) << "soft mask edge becomes transparency";
}

TEST_F(PictureContent, ShadowsLandByDirectionAndDistance)
{
    PM::Picture big(GSize(300, 300));
    PM::Object* o = addObject(big, 100, 100, 8, 6, 0xFF405060u);
    o->setName("Star");
    setPixel(*o, 1, 1, 0x20405060u);
    struct Case {
        int direction;
        GPoint at;
    };
    // At distance 10, direction 90 lands the shadow 10 below the object, direction 0 ten to the
    // left and direction 180 ten to the right.
    for (const Case& c : {Case{90, GPoint(100, 110)}, Case{0, GPoint(90, 100)}, Case{180, GPoint(110, 100)}}) {
        SCOPED_TRACE(c.direction);
        std::unique_ptr<PM::Object> s(big.createShadowObject(o, 10, c.direction, 40, 0x00112233u, 0));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->position(), c.at);
        EXPECT_EQ(s->name(), GString("Star (") + LoadRStrG(49983) + ")");
        EXPECT_EQ(s->transparency(), 40);
        // The shadow takes the object's alpha per pixel and the RGB of the given colour, whose own
        // zero alpha is not used: 0xFF where the object is opaque, 0x20 where the object is 0x20.
        EXPECT_EQ(pixelAt(*s, 0, 0), 0xFF112233u);
        EXPECT_EQ(pixelAt(*s, 1, 1), 0x20112233u) << "the object's shape in one colour";
    }
    // Blur 4 with no offset grows the 8 x 6 object at (100, 100) by 3 on every side, to 97..110 x
    // 97..108.
    std::unique_ptr<PM::Object> soft(big.createShadowObject(o, 0, 0, 0, 0, 4));
    ASSERT_TRUE(soft);
    EXPECT_EQ(soft->rect(), ClipRect(97, 97, 111, 109)) << "blur grows by 3/4 of it on every side";
    // A null object gives no shadow.
    EXPECT_EQ(big.createShadowObject(nullptr, 10, 0, 0, 0, 0), nullptr);
}

TEST_F(PictureContent, SelectionFromAnObjectTakesItsAlphaAtItsPlace)
{
    // The object spans x 35..44 and y -2..3, so only x 35..39 and y 0..3 lie in the 40 x 30
    // picture. Its alpha 0x80 becomes the mask value there.
    PM::Object* o = addObject(picture, 35, -2, 10, 6, 0x80FFFFFFu);
    // Index 0 is the background and index 3 does not exist; both are refused.
    EXPECT_FALSE(picture.setSelectionFromLayer(0));
    EXPECT_FALSE(picture.setSelectionFromLayer(3));
    ASSERT_TRUE(picture.setSelectionFromLayer(1));
    EXPECT_EQ(picture.selection()->bounds(), ClipRect(35, 0, 40, 4)) << "cut to the picture";
    EXPECT_EQ(picture.selection()->row(0)[35], 0x80);
    (void)o;
}

TEST_F(PictureContent, FloodFillsPaintTheAreaOrTheSelection)
{
    // The paint colour is red for this test. The background is grey with a black band over columns
    // 0..9, and the selection below covers 20..29 x 0..9.
    PaintColourGuard red(0xFFFF0000u);
    GColor grey;
    grey.setARGB(0xFF808080u);
    picture.background()->fill(grey);
    picture.background()->pixMap(false)->fillRect(GRect(0, 0, 10, 30), GColor(0xFF000000u));
    const MagicWandParams exact;

    ASSERT_TRUE(picture.selection()->selectRect(0, GRect(20, 0, 30, 10), 0));
    const auto before = pixelsOf(*picture.background());
    // The seed (5, 20) lies outside the selection; the call reports success but paints nothing.
    EXPECT_TRUE(picture.floodFillNoUndo(true, 0, GPoint(5, 20), exact, 0, 0)) << "outside the selection";
    EXPECT_EQ(pixelsOf(*picture.background()), before);
    EXPECT_FALSE(picture.floodFillNoUndo(false, 0, GPoint(25, 5), exact, 0, 0)) << "not enabled";

    // A seed inside the selection paints only the selected part of the grey area.
    EXPECT_TRUE(picture.floodFillNoUndo(true, 0, GPoint(25, 5), exact, 0, 0));
    EXPECT_EQ(pixelAt(*picture.background(), 25, 5), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(*picture.background(), 25, 15), 0xFF808080u) << "only the selection";
    EXPECT_EQ(picture.background()->effect(), nullptr) << "the paint effect is taken off again";

    picture.selection()->clear();
    // With no selection the wand takes the connected black area, all of columns 0..9, and the fill
    // paints it while column 10 stays grey.
    EXPECT_TRUE(picture.floodFillNoUndo(true, 0, GPoint(3, 3), exact, 0, 0));
    EXPECT_EQ(pixelAt(*picture.background(), 9, 29), 0xFFFF0000u) << "the whole black band";
    EXPECT_EQ(pixelAt(*picture.background(), 10, 0), 0xFF808080u);
    EXPECT_TRUE(picture.selection()->isEmpty()) << "the wand's selection is cleared again";

    PM::Object* o = addObject(picture, 30, 20, 5, 5, 0xFF0000FFu);
    // Filling layer 1, the uniform blue object, turns all of it red, its far corner (4, 4)
    // included.
    EXPECT_TRUE(picture.floodFillNoUndo(true, 1, GPoint(1, 1), exact, 0, 0));
    EXPECT_EQ(pixelAt(*o, 4, 4), 0xFFFF0000u);

    // When effect 36 is refused, the fill reports failure.
    effects.refused.insert(36);
    EXPECT_FALSE(picture.floodFillNoUndo(true, 1, GPoint(1, 1), exact, 0, 0)) << "no paint effect";
}

TEST_F(PictureContent, BrushLinesAreRefusedInAnEffectSessionExceptIntoTheSelection)
{
    RecordingBrush brush;
    // With an effect session open, modes 0 and 1 are refused: no line is drawn and no stroke point
    // is recorded. Modes 2 and 3 draw one line and add two stroke points.
    effects.sessionOpen = true;
    for (int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        picture.stroke().clear();
        brush.lines.clear();
        const bool allowed = mode >= 2;
        EXPECT_EQ(picture.paintLine(GPoint(3, 4), GPoint(9, 4), &brush, mode, false), allowed);
        EXPECT_EQ(brush.lines.size(), allowed ? 1u : 0u);
        EXPECT_EQ(picture.stroke().size(), allowed ? 2u : 0u);
    }
    // Once the background itself carries effect 36, mode 0 is accepted again.
    ASSERT_TRUE(picture.background()->attachEffect(new IdOnlyEffect(36), true));
    EXPECT_TRUE(picture.paintLine(GPoint(3, 4), GPoint(9, 4), &brush, 0, false)) << "painting with the effect";
}

TEST_F(PictureContent, TheStrokeListMarksWhereTheBrushStartedAfresh)
{
    RecordingBrush brush;
    // The two joined lines and the separate third one leave four stroke entries. Entries 0, 1 and
    // 3 are marked as restarts, and entry 2 continues the stroke.
    ASSERT_TRUE(picture.paintLine(GPoint(1, 1), GPoint(5, 1), &brush, 2, false));
    ASSERT_TRUE(picture.paintLine(GPoint(5, 1), GPoint(5, 6), &brush, 2, false));
    brush.strokeStart = true; // the tool began a new stroke
    ASSERT_TRUE(picture.paintLine(GPoint(20, 20), GPoint(22, 20), &brush, 2, false));
    const BrushStroke& s = picture.stroke();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_TRUE(s[0].restart);
    EXPECT_EQ(GPoint(s[1].x, s[1].y), GPoint(5, 1));
    EXPECT_TRUE(s[1].restart) << "the first line of the stroke";
    EXPECT_FALSE(s[2].restart);
    EXPECT_TRUE(s[3].restart);
    EXPECT_EQ(brush.lines[0].x0, 1 - 4) << "dab corners in layer coordinates";
    // Mode 2 widens the selection's bounds by what the brush may have painted.
    EXPECT_EQ(picture.selection()->bounds(), ClipRect(0, 0, 28, 24));
}

TEST_F(PictureContent, LayerOrderMovesOnlyObjects)
{
    PM::Object* a = addObject(picture, 0, 0, 2, 2);
    PM::Object* b = addObject(picture, 0, 0, 2, 2);
    PM::Object* c = addObject(picture, 0, 0, 2, 2);
    // Moving index 3 to 1 takes c out and puts it in front of a and b, which each shift up one
    // place.
    ASSERT_TRUE(picture.moveLayerNoUndo(3, 1));
    EXPECT_EQ(picture.layer(1), c);
    EXPECT_EQ(picture.layer(2), a);
    EXPECT_EQ(picture.layer(3), b);
    // Layer 0 can be neither source nor target, and 4 is past the last index, 3.
    EXPECT_FALSE(picture.moveLayerNoUndo(1, 0)) << "the background stays element 0";
    EXPECT_FALSE(picture.moveLayerNoUndo(0, 2));
    EXPECT_FALSE(picture.moveLayerNoUndo(1, 4));
    EXPECT_EQ(picture.layer(0), picture.background());
}
