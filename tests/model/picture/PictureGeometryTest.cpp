// Tests of whole-picture geometry: canvas size, scaling, mirrors, quarter turns, crop, flattening.
#include "model/picture/Picture.h"

#include "model/picture/Layer.h"
#include "model/pixels/Selection.h"

#include "tests/model/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace pmtest;

TEST(PictureGeometry, CanvasSizeMovesObjectsByTheAnchorOffset)
{
    struct Row {
        GSize from, to;
        int anchor;
        GPoint expectedMove;
    };
    const Row rows[] = {
        {GSize(100, 80), GSize(120, 81), 4, GPoint(10, 0)},
        {GSize(100, 80), GSize(120, 90), 0, GPoint(0, 0)},
        {GSize(100, 80), GSize(120, 90), 2, GPoint(0, 10)},
        {GSize(100, 80), GSize(120, 90), 6, GPoint(20, 0)},
        {GSize(100, 80), GSize(90, 70), 8, GPoint(-10, -10)},
        {GSize(100, 80), GSize(120, 90), 9, GPoint(0, 0)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.anchor);
        PM::Picture p(r.from);
        PM::Object* o = addObject(p, 5, 7, 3, 3);
        ASSERT_TRUE(p.resizeCanvasNoUndo(r.to, r.anchor, GColor(0, 0, 0, 255)));
        EXPECT_EQ(p.size(), r.to);
        EXPECT_EQ(p.selection()->width(), r.to.width);
        EXPECT_EQ(o->position(), GPoint(5 + r.expectedMove.x, 7 + r.expectedMove.y));
        EXPECT_DOUBLE_EQ(o->deformation().corner(0).x, 5.0 + r.expectedMove.x);
    }
}

TEST(PictureGeometry, ScalingToHalfTruncatesPositionsAndKeepsTinyObjects)
{
    PM::Picture p(GSize(100, 80));
    PM::Object* tiny = addObject(p, 3, 5, 1, 1);
    PM::Object* big = addObject(p, 10, 20, 30, 9);
    ASSERT_TRUE(p.scaleNoUndo(GSize(50, 40), 2));
    EXPECT_EQ(p.size(), GSize(50, 40));
    EXPECT_EQ(p.selection()->width(), 50);
    EXPECT_EQ(tiny->position(), GPoint(1, 2));
    EXPECT_EQ(tiny->size(), GSize(1, 1));
    EXPECT_EQ(big->position(), GPoint(5, 10));
    EXPECT_EQ(big->size(), GSize(15, 4));
}

TEST(PictureGeometry, MirrorsMoveObjectsAndTwiceRestores)
{
    PM::Picture p(GSize(100, 40));
    paintCoordinates(*p.background());
    PM::Object* o = addObject(p, 10, 5, 30, 8);
    paintCoordinates(*o);
    const auto background = pixelsOf(*p.background());
    const auto object = pixelsOf(*o);

    ASSERT_TRUE(p.flipHorizontalNoUndo());
    EXPECT_EQ(o->position(), GPoint(60, 5));
    EXPECT_EQ(pixelAt(*p.background(), 0, 0), 0xFF000000u | 99u);
    EXPECT_EQ(pixelAt(*o, 0, 0), 0xFF000000u | 29u);
    ASSERT_TRUE(p.flipHorizontalNoUndo());
    EXPECT_EQ(o->position(), GPoint(10, 5));
    EXPECT_EQ(pixelsOf(*p.background()), background);
    EXPECT_EQ(pixelsOf(*o), object);

    ASSERT_TRUE(p.flipVerticalNoUndo());
    EXPECT_EQ(o->position(), GPoint(10, 27));
    ASSERT_TRUE(p.flipVerticalNoUndo());
    EXPECT_EQ(o->position(), GPoint(10, 5));
    EXPECT_EQ(pixelsOf(*o), object);
}

TEST(PictureGeometry, QuarterTurnsMoveObjectsAndTurnBack)
{
    PM::Picture p(GSize(6, 4));
    paintCoordinates(*p.background());
    PM::Object* o = addObject(p, 1, 0, 2, 1);
    const auto background = pixelsOf(*p.background());

    ASSERT_TRUE(p.rotate90NoUndo());
    EXPECT_EQ(p.size(), GSize(4, 6));
    // Counter-clockwise: the top-right pixel of the old picture is the new top-left one.
    EXPECT_EQ(pixelAt(*p.background(), 0, 0), 0xFF000000u | 5u);
    // The object covered columns 1..2 of row 0; turned left it covers column 0, rows 3..4.
    EXPECT_EQ(o->position(), GPoint(0, 3));
    EXPECT_EQ(o->size(), GSize(1, 2));
    ASSERT_TRUE(p.rotate270NoUndo());
    EXPECT_EQ(p.size(), GSize(6, 4));
    EXPECT_EQ(o->position(), GPoint(1, 0));
    EXPECT_EQ(pixelsOf(*p.background()), background);

    ASSERT_TRUE(p.rotate180NoUndo());
    EXPECT_EQ(o->position(), GPoint(3, 3));
    ASSERT_TRUE(p.rotate180NoUndo());
    EXPECT_EQ(pixelsOf(*p.background()), background);
}

TEST(PictureGeometry, RotationByZeroChangesNothing)
{
    PM::Picture p(GSize(7, 5));
    paintCoordinates(*p.background());
    const auto before = pixelsOf(*p.background());
    ASSERT_TRUE(p.rotateNoUndo(false, 1, 0.0));
    EXPECT_EQ(p.size(), GSize(7, 5));
    EXPECT_EQ(pixelsOf(*p.background()), before);
}

TEST(PictureGeometry, FreeRotationTurnsTheSelectionAlong)
{
    PM::Picture p(GSize(200, 100));
    ASSERT_TRUE(p.selection()->selectRect(0, GRect(0, 0, 200, 100), 0));
    ASSERT_TRUE(p.rotateNoUndo(false, 1, std::numbers::pi / 2));
    // About 100 x 200; a side may be one pixel short.
    EXPECT_NEAR(p.width(), 100, 1);
    EXPECT_NEAR(p.height(), 200, 1);
    EXPECT_EQ(p.selection()->width(), p.width());
    EXPECT_EQ(p.selection()->height(), p.height());
    EXPECT_EQ(p.selection()->bounds(), p.selection()->boundingRect());
    EXPECT_FALSE(p.selection()->isEmpty());
}

TEST(PictureGeometry, SelectionBoundsFollowEveryGeometricChange)
{
    struct Row {
        const char* what;
        bool (*change)(PM::Picture&);
    };
    const Row rows[] = {
        {"crop", [](PM::Picture& p) { return p.cropNoUndo(ClipRect(1, 1, 9, 7)); }},
        {"canvas", [](PM::Picture& p) { return p.resizeCanvasNoUndo(GSize(14, 12), 8, GColor(0, 0, 0, 255)); }},
        {"scale", [](PM::Picture& p) { return p.scaleNoUndo(GSize(20, 16), 0); }},
        {"quarter left", [](PM::Picture& p) { return p.rotate90NoUndo(); }},
        {"quarter right", [](PM::Picture& p) { return p.rotate270NoUndo(); }},
        {"half turn", [](PM::Picture& p) { return p.rotate180NoUndo(); }},
        {"mirror left-right", [](PM::Picture& p) { return p.flipHorizontalNoUndo(); }},
        {"mirror top-bottom", [](PM::Picture& p) { return p.flipVerticalNoUndo(); }},
        {"free rotation", [](PM::Picture& p) { return p.rotateNoUndo(false, 1, 0.3); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        PM::Picture p(GSize(10, 8));
        ASSERT_TRUE(p.selection()->selectRect(0, GRect(2, 1, 5, 3), 0));
        ASSERT_TRUE(r.change(p));
        EXPECT_EQ(p.selection()->bounds(), p.selection()->boundingRect());
        EXPECT_FALSE(p.selection()->isEmpty());
    }
}

TEST(PictureGeometry, FlattenMergesVisibleObjectsAndDropsHiddenOnes)
{
    PM::Picture p(GSize(4, 3));
    p.background()->fill(GColor(10, 20, 30, 255));
    const auto before = pixelsOf(*p.background());
    PM::Object* hidden = addObject(p, 0, 0, 2, 2, 0xFFFF0000u);
    hidden->setVisible(0);
    ASSERT_TRUE(p.setCurrentLayer(1));
    ASSERT_TRUE(p.flatten());
    EXPECT_EQ(p.layerCount(), 1);
    EXPECT_EQ(p.currentObject(), nullptr);
    EXPECT_EQ(pixelsOf(*p.background()), before);

    addObject(p, 1, 1, 1, 1, 0xFF0000FFu);
    ASSERT_TRUE(p.flatten());
    EXPECT_EQ(p.layerCount(), 1);
    EXPECT_EQ(pixelAt(*p.background(), 1, 1) & 0x00FFFFFFu, 0x000000FFu);
    EXPECT_EQ(pixelAt(*p.background(), 0, 0), before[0]);
}
