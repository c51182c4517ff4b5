// Tests of layers and objects: copies, stream form, position and deformation, owned work maps.
#include "model/picture/Layer.h"

#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GMemStream.h"
#include "libs/GCL/GTmpFileStream.h"

#include "tests/model/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pmtest;

namespace {

// Counts the listener calls it receives; a test binds it as a deformation or destroy listener
// through a functor.
struct DeformationWatcher {
    int calls = 0;
    void onChange(PM::Layer*) { ++calls; }
};

} // namespace

TEST(Layer, StreamFormRoundTripsEverythingItCarries)
{
    PM::Picture p(GSize(10, 10));
    PM::Object* o = addObject(p, 3, -2, 3, 2);
    paintCoordinates(*o);
    o->setName("Leaf");
    o->setVisible(0);
    o->setMixOp(5);
    o->setTransparency(70);
    LayerDeformation d = o->deformation();
    // Moving corner 2 and applying the deformation gives the object a deformation base, which the
    // stream must carry.
    d.setCorner(2, P2D(9, 4));
    ASSERT_TRUE(o->applyDeformation(d, false));

    GTmpFileStream s;
    ASSERT_TRUE(o->writeToStream(s));
    ASSERT_TRUE(s.seek(0, 0));
    PM::Object q;
    ASSERT_TRUE(q.readFromStream(s));
    EXPECT_EQ(q.name(), "Leaf");
    EXPECT_FALSE(q.isVisible());
    EXPECT_EQ(q.position(), GPoint(3, -2));
    EXPECT_EQ(q.mixOp(), 5);
    EXPECT_EQ(q.transparency(), 70);
    // The read-back object must match the written one in deformation and pixels, and its base must
    // keep the original width of 3.
    EXPECT_FALSE(q.deformation().differs(o->deformation()));
    EXPECT_EQ(pixelsOf(q), pixelsOf(*o));
    ASSERT_NE(q.deformationBase(), nullptr);
    EXPECT_EQ(q.deformationBase()->width(), 3);
    EXPECT_EQ(q.picture(), nullptr); // its owner is whoever inserts it
}

TEST(Layer, StreamFormLayoutKeepsItsFieldSizes)
{
    PM::Picture p(GSize(4, 4));
    PM::Object* o = addObject(p, 0, 0, 1, 1);
    o->setName("");
    GTmpFileStream s;
    ASSERT_TRUE(o->writeToStream(s));
    // reference 4, empty name 4, visible 1, position 8, mixOp 1, transparency 4, deformation 225,
    // 1 x 1 map 14 + 4, has-base flag 1, and no base.
    EXPECT_EQ(s.tell(), 4 + 4 + 1 + 8 + 1 + 4 + 225 + 18 + 1);
    std::vector<uint8_t> bytes(static_cast<size_t>(s.tell()));
    ASSERT_TRUE(s.seek(0, 0));
    ASSERT_EQ(s.read(bytes.data(), static_cast<int32_t>(bytes.size())), static_cast<int32_t>(bytes.size()));
    // The owner is recorded by the layer's index (1), not by an address.
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
    EXPECT_EQ(bytes[4] | bytes[5] | bytes[6] | bytes[7], 0); // empty name: length 0, no bytes
    // The last byte is the has-base flag, 0 here.
    EXPECT_EQ(bytes.back(), 0);
}

TEST(Layer, CopyKeepsPlacementAndDropsOwnerEffectAndListeners)
{
    PM::Picture p(GSize(10, 10));
    PM::Object* o = addObject(p, 2, 2, 3, 3);
    DeformationWatcher watcher;
    o->setDeformationListener(new GFunctor1_void<DeformationWatcher, PM::Layer*>(&watcher, &DeformationWatcher::onChange));
    ASSERT_TRUE(o->prepareEffectState());
    o->setTransparency(25);

    // The copy keeps position and transparency but gets no picture, no pre-effect map, no paint
    // mask and no base.
    PM::Object copy(*o);
    EXPECT_EQ(copy.picture(), nullptr);
    EXPECT_EQ(copy.position(), GPoint(2, 2));
    EXPECT_EQ(copy.transparency(), 25);
    EXPECT_EQ(copy.pixMap(true), nullptr);
    EXPECT_EQ(copy.paintMask(), nullptr);
    EXPECT_EQ(copy.deformationBase(), nullptr);
    copy.setPosition(GPoint(4, 4), true);
    // Moving the copy calls no watcher, so the listener was not copied.
    EXPECT_EQ(watcher.calls, 0);

    // With a base the copy keeps the source's deformation; without, it takes its own rectangle.
    LayerDeformation d = o->deformation();
    d.setCorner(0, P2D(1, 1));
    // With true, the copy made next does get a base and keeps the source's deformation.
    ASSERT_TRUE(o->applyDeformation(d, true));
    PM::Object deformedCopy(*o);
    ASSERT_NE(deformedCopy.deformationBase(), nullptr);
    EXPECT_FALSE(deformedCopy.deformation().differs(o->deformation()));
}

TEST(Layer, PositionChangesMoveTheCornersOnlyWhenAsked)
{
    PM::Picture p(GSize(10, 10));
    PM::Object* o = addObject(p, 2, 3, 4, 4);
    DeformationWatcher watcher;
    o->setDeformationListener(new GFunctor1_void<DeformationWatcher, PM::Layer*>(&watcher, &DeformationWatcher::onChange));
    // Setting the same position notifies no one.
    o->setPosition(GPoint(2, 3), true);
    EXPECT_EQ(watcher.calls, 0);
    o->setPosition(GPoint(5, 1), true);
    EXPECT_EQ(watcher.calls, 1);
    for (int i = 0; i < 4; ++i) {
        // At (5, 1) a 4 x 4 object has corners at x 5 or 9 and y 1 or 5, in the order top-left,
        // top-right, bottom-right, bottom-left.
        const double x = (i == 0 || i == 3) ? 5.0 : 9.0;
        const double y = (i < 2) ? 1.0 : 5.0;
        EXPECT_DOUBLE_EQ(o->deformation().corner(i).x, x);
        EXPECT_DOUBLE_EQ(o->deformation().corner(i).y, y);
    }
    // With false, the corners stay where they were and no listener is called.
    o->setPosition(GPoint(0, 0), false);
    EXPECT_EQ(watcher.calls, 1);
    EXPECT_DOUBLE_EQ(o->deformation().corner(0).x, 5.0);
}

TEST(Layer, DeformationOntoALineGivesATransparentMap)
{
    PM::Picture p(GSize(10, 10));
    PM::Object* o = addObject(p, 0, 0, 4, 4);
    LayerDeformation line = o->deformation();
    // All four corners lie on y = 0, so the deformed area has no height.
    line.setCorners(0, P2D(0, 0), P2D(3, 0), P2D(6, 0), P2D(9, 0));
    ASSERT_TRUE(o->applyDeformation(line, false));
    // The map still has at least one row and one column, and every pixel of it is fully
    // transparent.
    EXPECT_GE(o->width(), 1);
    EXPECT_GE(o->height(), 1);
    for (uint32_t v : pixelsOf(*o))
        EXPECT_EQ(v >> 24, 0u);
}

TEST(Layer, DestroyingALayerFreesItsEffectStateAndTellsWatchers)
{
    // Run under the leak checker: every map the layer made must go with it.
    PM::Picture p(GSize(6, 6));
    PM::Object* o = addObject(p, 0, 0, 3, 3);
    // Preparing the effect state creates the paint mask and the effect map that the removal must
    // free.
    ASSERT_TRUE(o->prepareEffectState());
    ASSERT_NE(o->paintMask(), nullptr);
    ASSERT_NE(o->effectPixMap(), nullptr);
    DeformationWatcher watcher;
    o->addDestroyListener(new GFunctor1_void<DeformationWatcher, PM::Layer*>(&watcher, &DeformationWatcher::onChange));
    // Removing with true destroys the layer, which calls the destroy listener exactly once.
    ASSERT_TRUE(p.removeLayer(o, true));
    EXPECT_EQ(watcher.calls, 1);
}

TEST(Object, VignetteMarginGrowsEverySide)
{
    struct Row {
        int r;
        int grow;
    };
    // Each row pairs a radius with the margin the test expects on each side: radius 0 and 1 add
    // nothing, 3 adds 2, and 8 adds 6.
    const Row rows[] = {{0, 0}, {1, 0}, {3, 2}, {8, 6}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.r);
        PM::Picture p(GSize(20, 20));
        PM::Object* o = addObject(p, 0, 0, 5, 4, 0xFF336699u);
        ASSERT_TRUE(o->extendEdgesForVignette(row.r));
        // The margin is added on both sides, so width and height each grow by twice the margin.
        EXPECT_EQ(o->size(), GSize(5 + 2 * row.grow, 4 + 2 * row.grow));
        if (row.grow > 0) {
            // The margin continues the edge colour, and starts transparent before feathering.
            EXPECT_EQ(pixelAt(*o, 0, 0) & 0x00FFFFFFu, 0x00336699u);
        }
    }
}

TEST(Layer, TrimToOpaqueAreaMovesThePositionWithTheCut)
{
    PM::Picture p(GSize(20, 20));
    // The object starts fully transparent at (5, 6), sized 6 x 5.
    PM::Object* o = addObject(p, 5, 6, 6, 5, 0x00000000u);
    setPixel(*o, 2, 1, 0xFF010203u);
    // A half-transparent pixel still counts toward the trim: the kept area spans columns 2 to 3
    // and rows 1 to 3.
    setPixel(*o, 3, 3, 0x80040506u);
    ASSERT_TRUE(o->trimToOpaqueArea());
    // The position moves by the cut, (5 + 2, 6 + 1) = (7, 7), and the size becomes 2 x 3.
    EXPECT_EQ(o->position(), GPoint(7, 7));
    EXPECT_EQ(o->size(), GSize(2, 3));
    EXPECT_EQ(pixelAt(*o, 0, 0), 0xFF010203u);
    // Corner 2 follows the new rectangle: (7 + 2, 7 + 3) = (9, 10).
    EXPECT_DOUBLE_EQ(o->deformation().corner(2).x, 9.0);
    EXPECT_DOUBLE_EQ(o->deformation().corner(2).y, 10.0);

    // Nothing opaque: the layer stays as it is.
    PM::Object* clear = addObject(p, 1, 1, 3, 3, 0x00FFFFFFu);
    // With no pixel that has any opacity, the trim fails and the size stays 3 x 3.
    EXPECT_FALSE(clear->trimToOpaqueArea());
    EXPECT_EQ(clear->size(), GSize(3, 3));
}
