// Tests of whole-picture geometry: canvas size, scaling, mirrors, quarter turns, crop, flattening.
#include "model/picture/Picture.h"

#include "model/picture/Layer.h"
#include "model/pixels/MemSrv.h"
#include "model/pixels/Selection.h"

#include "tests/model/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numbers>
#include <set>

using namespace pmtest;

TEST(PictureGeometry, CanvasSizeMovesObjectsByTheAnchorOffset)
{
    struct Row {
        GSize from, to;
        int anchor;
        GPoint expectedMove;
    };
    // The rows fit a 3 x 3 anchor grid with column anchor / 3 and row anchor % 3, the move being
    // column times extra width / 2 and row times extra height / 2, truncated. Anchor 4 with 20 x 1
    // extra moves (10, 0), anchor 2 moves (0, 10), anchor 8 on a 10 x 10 shrink moves (-10, -10),
    // and anchor 9 moves nothing.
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
        // The deformation's corners move with the object, not only its position.
        EXPECT_DOUBLE_EQ(o->deformation().corner(0).x, 5.0 + r.expectedMove.x);
    }
}

TEST(PictureGeometry, ScalingToHalfTruncatesPositionsAndKeepsTinyObjects)
{
    PM::Picture p(GSize(100, 80));
    PM::Object* tiny = addObject(p, 3, 5, 1, 1);
    PM::Object* big = addObject(p, 10, 20, 30, 9);
    // Halving truncates: (3, 5) becomes (1, 2) and height 9 becomes 4. A 1 x 1 object still keeps
    // size 1 x 1 instead of shrinking to nothing.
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
    // Mirrored left-right, an object at x 10 that is 30 wide in a 100-wide picture lands at 100 -
    // 10 - 30 = 60. Both background and object pixels are reversed: background (0, 0) now holds
    // old column 99 and object (0, 0) old column 29.
    EXPECT_EQ(o->position(), GPoint(60, 5));
    EXPECT_EQ(pixelAt(*p.background(), 0, 0), 0xFF000000u | 99u);
    EXPECT_EQ(pixelAt(*o, 0, 0), 0xFF000000u | 29u);
    ASSERT_TRUE(p.flipHorizontalNoUndo());
    EXPECT_EQ(o->position(), GPoint(10, 5));
    EXPECT_EQ(pixelsOf(*p.background()), background);
    EXPECT_EQ(pixelsOf(*o), object);

    ASSERT_TRUE(p.flipVerticalNoUndo());
    // Top-bottom in the 40-high picture gives 40 - 5 - 8 = 27.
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
    // Turning right undoes the left turn exactly, for the object's place and the background bytes
    // alike.
    ASSERT_TRUE(p.rotate270NoUndo());
    EXPECT_EQ(p.size(), GSize(6, 4));
    EXPECT_EQ(o->position(), GPoint(1, 0));
    EXPECT_EQ(pixelsOf(*p.background()), background);

    // A half turn puts the 2 x 1 object at (6 - 1 - 2, 4 - 0 - 1) = (3, 3), and a second half turn
    // restores the background.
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
    // A zero angle keeps the 7 x 5 size and every pixel.
    ASSERT_TRUE(p.rotateNoUndo(false, 1, 0.0));
    EXPECT_EQ(p.size(), GSize(7, 5));
    EXPECT_EQ(pixelsOf(*p.background()), before);
}

TEST(PictureGeometry, FreeRotationTurnsTheSelectionAlong)
{
    PM::Picture p(GSize(200, 100));
    ASSERT_TRUE(p.selection()->selectRect(0, GRect(0, 0, 200, 100), 0));
    // Turns a fully selected 200 x 100 picture by a quarter, the angle given in radians. The
    // selection is rebuilt at the new size, and its stored bounds must equal a fresh scan.
    ASSERT_TRUE(p.rotateNoUndo(false, 1, std::numbers::pi / 2));
    // About 100 x 200; a side may be one pixel short.
    EXPECT_NEAR(p.width(), 100, 1);
    EXPECT_NEAR(p.height(), 200, 1);
    EXPECT_EQ(p.selection()->width(), p.width());
    EXPECT_EQ(p.selection()->height(), p.height());
    EXPECT_EQ(p.selection()->bounds(), p.selection()->boundingRect());
    EXPECT_FALSE(p.selection()->isEmpty());
}

// Turning freely by a multiple of a quarter turn is the quarter-turn command: background,
// selection and objects come out the same, byte for byte and place for place.
TEST(PictureGeometry, FreeRotationByQuartersIsTheQuarterTurnCommand)
{
    // Positive angles turn clockwise here: 90 degrees matches rotate270NoUndo, and 270 or -90
    // degrees matches rotate90NoUndo.
    const struct {
        double degrees;
        bool (PM::Picture::*command)();
    } turns[] = {{90, &PM::Picture::rotate270NoUndo},
                 {-270, &PM::Picture::rotate270NoUndo},
                 {180, &PM::Picture::rotate180NoUndo},
                 {270, &PM::Picture::rotate90NoUndo},
                 {-90, &PM::Picture::rotate90NoUndo}};
    // Each run starts from a new picture with a coordinate-painted background, one object and a
    // rectangular selection, so both commands work on equal input.
    auto make = [] {
        auto p = std::make_unique<PM::Picture>(GSize(301, 207));
        paintCoordinates(*p->background());
        PM::Object* o = addObject(*p, 20, 11, 33, 17);
        paintCoordinates(*o);
        EXPECT_TRUE(p->selection()->selectRect(0, GRect(5, 7, 120, 90), 0));
        return p;
    };
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.degrees);
        std::unique_ptr<PM::Picture> expected = make();
        ASSERT_TRUE(((*expected).*turn.command)());
        std::unique_ptr<PM::Picture> p = make();
        ASSERT_TRUE(p->rotateNoUndo(false, 0, turn.degrees * std::numbers::pi / 180));
        ASSERT_EQ(p->size(), expected->size());
        EXPECT_EQ(pixelsOf(*p->background()), pixelsOf(*expected->background()));
        const Selection& s = *p->selection();
        const Selection& e = *expected->selection();
        ASSERT_EQ(s.size(), e.size());
        // The mask holds one byte per pixel, so width times height bytes are compared.
        EXPECT_EQ(std::memcmp(s.data(), e.data(), size_t(s.width()) * size_t(s.height())), 0);
        EXPECT_EQ(s.bounds(), e.bounds());
        ASSERT_EQ(p->layerCount(), 2);
        EXPECT_EQ(p->layer(1)->position(), expected->layer(1)->position());
        EXPECT_EQ(p->layer(1)->size(), expected->layer(1)->size());
        EXPECT_EQ(pixelsOf(*p->layer(1)), pixelsOf(*expected->layer(1)));
    }
}

TEST(PictureGeometry, SelectionBoundsFollowEveryGeometricChange)
{
    struct Row {
        const char* what;
        bool (*change)(PM::Picture&);
    };
    // Each command runs on a 10 x 8 picture with a 3 x 2 selection at (2, 1). Afterwards the
    // stored bounds must equal a fresh scan, and some selection must remain.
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
    // Flattening with only a hidden object drops that object and leaves the background untouched.
    // The current object is cleared, since layer 1 no longer exists.
    ASSERT_TRUE(p.flatten());
    EXPECT_EQ(p.layerCount(), 1);
    EXPECT_EQ(p.currentObject(), nullptr);
    EXPECT_EQ(pixelsOf(*p.background()), before);

    addObject(p, 1, 1, 1, 1, 0xFF0000FFu);
    // The visible opaque blue pixel is merged at (1, 1), checked with alpha masked out, while
    // pixels outside the object keep their old value.
    ASSERT_TRUE(p.flatten());
    EXPECT_EQ(p.layerCount(), 1);
    EXPECT_EQ(pixelAt(*p.background(), 1, 1) & 0x00FFFFFFu, 0x000000FFu);
    EXPECT_EQ(pixelAt(*p.background(), 0, 0), before[0]);
}

TEST(PictureGeometry, TurnsAndMirrorsKeepObjectsOnTheirPixels)
{
    // An object covering whole pixels of the picture covers the same pixels after the picture
    // turned or mirrored: its new place is computed in integers here, for many placements.
    struct Row {
        const char* what;
        bool (PM::Picture::*change)();
        // New top-left of an object at (x, y), w x h, in a W x H picture.
        GPoint (*expected)(int x, int y, int w, int h, int W, int H);
    };
    // Each row gives the new top-left in integers. A quarter left maps (x, y) to (y, W - x - w),
    // so (1, 0) at 2 x 1 in a 6-wide picture goes to (0, 3).
    const Row rows[] = {
        {"quarter left", &PM::Picture::rotate90NoUndo, [](int x, int y, int w, int, int W, int) { return GPoint(y, W - x - w); }},
        {"quarter right", &PM::Picture::rotate270NoUndo, [](int x, int y, int, int h, int, int H) { return GPoint(H - y - h, x); }},
        {"half turn", &PM::Picture::rotate180NoUndo,
         [](int x, int y, int w, int h, int W, int H) { return GPoint(W - x - w, H - y - h); }},
        {"mirror left-right", &PM::Picture::flipHorizontalNoUndo, [](int x, int y, int w, int, int W, int) { return GPoint(W - x - w, y); }},
        {"mirror top-bottom", &PM::Picture::flipVerticalNoUndo, [](int x, int y, int, int h, int, int H) { return GPoint(x, H - y - h); }},
    };
    const int W = 41, H = 29;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        PM::Picture p(GSize(W, H));
        struct Placed {
            PM::Object* object;
            int x, y, w, h;
        };
        std::vector<Placed> placed;
        // Objects also start left of and above the picture, with x from -7 and y from -5. Sizes
        // cycle with the place, w through 1..6 and h through 1..5, so objects lying partly outside
        // are checked too.
        for (int x = -7; x < W; x += 3)
            for (int y = -5; y < H; y += 4) {
                const int w = 1 + (x + 7) % 6, h = 1 + (y + 5) % 5;
                placed.push_back({addObject(p, x, y, w, h), x, y, w, h});
            }
        ASSERT_TRUE((p.*r.change)());
        for (const Placed& o : placed) {
            SCOPED_TRACE(::testing::Message() << "object at " << o.x << "," << o.y << " " << o.w << "x" << o.h);
            EXPECT_EQ(o.object->position(), r.expected(o.x, o.y, o.w, o.h, W, H));
            // The deformation's bounding box must cover the same whole pixels that position and
            // size give.
            const GRect box = o.object->deformation().boundingRect();
            EXPECT_EQ(GPoint(box.left, box.top), o.object->position());
            EXPECT_EQ(box.right - box.left, o.object->width());
            EXPECT_EQ(box.bottom - box.top, o.object->height());
        }
    }
}

TEST(PictureGeometry, CropPastTheLeftAndTopEdgesMovesObjectsByTheOffsetTaken)
{
    PM::Picture p(GSize(60, 40));
    paintCoordinates(*p.background());
    PM::Object* o = addObject(p, 30, 20, 4, 4);
    // The parts of the rectangle left of and above the picture are cut away, leaving columns 0..49
    // and rows 0..39. The offset taken is 0, so nothing moves.
    ASSERT_TRUE(p.cropNoUndo(ClipRect(-10, -10, 50, 50)));
    // The background kept columns 0..49 and every row, so nothing moved.
    EXPECT_EQ(p.size(), GSize(50, 40));
    EXPECT_EQ(pixelAt(*p.background(), 30, 20), 0xFF000000u | (20u << 12) | 30u);
    EXPECT_EQ(o->position(), GPoint(30, 20));
    // Now the left edge moves by 5 and the top stays at 0, so 45 x 30 remains. Old pixel (30, 20)
    // is now at (25, 20), and the object moves by the same (-5, 0).
    ASSERT_TRUE(p.cropNoUndo(ClipRect(5, -3, 70, 30)));
    EXPECT_EQ(p.size(), GSize(45, 30));
    EXPECT_EQ(pixelAt(*p.background(), 25, 20), 0xFF000000u | (20u << 12) | 30u);
    EXPECT_EQ(o->position(), GPoint(25, 20));

    // A rectangle that keeps nothing of the picture is refused and changes nothing.
    for (const ClipRect& outside : {ClipRect(-20, 0, -5, 10), ClipRect(0, 30, 10, 45), ClipRect(8, 8, 8, 20)}) {
        EXPECT_FALSE(p.cropNoUndo(outside));
        EXPECT_EQ(p.size(), GSize(45, 30));
        EXPECT_EQ(o->position(), GPoint(25, 20));
    }
}

namespace {

// A memory service that refuses blocks of the sizes it is told.
class RefusingMemSrv : public MemSrv {
public:
    // Requests whose size is in refused get null back; any other request goes to the base MemSrv.
    void* allocate(uint32_t size, bool zeroed) override
    {
        return refused.count(size) ? nullptr : MemSrv::allocate(size, zeroed);
    }
    std::set<uint32_t> refused;
};

// Installs a memory service for the life of the object.
struct InstalledMemSrv {
    // Declared after the service it installs, so it is destroyed first and the core pointer is set
    // to null before the service goes away.
    explicit InstalledMemSrv(MemSrv& service) { setCoreMemSrv(&service); }
    ~InstalledMemSrv() { setCoreMemSrv(nullptr); }
};

} // namespace

TEST(PictureGeometry, QuarterTurnsTurnEverythingOrNothing)
{
    RefusingMemSrv memory;
    InstalledMemSrv installed(memory);
    // Distinct byte counts: selection 11 x 7 = 77, background 308, objects 4 x 15 and 4 x 6.
    struct Row {
        const char* refused;
        uint32_t bytes;
    };
    // The 11 x 7 selection takes one byte per pixel, 77; the background takes four per pixel, 308;
    // the 5 x 3 and 3 x 2 objects take 60 and 24. A turn swaps sides but keeps each count, so
    // refusing one count fails exactly one new map.
    const Row rows[] = {{"selection", 77}, {"background", 308}, {"first object", 60}, {"last object", 24}};
    for (bool clockwise : {false, true}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(::testing::Message() << (clockwise ? "right, " : "left, ") << r.refused);
            PM::Picture p(GSize(11, 7));
            paintCoordinates(*p.background());
            ASSERT_TRUE(p.selection()->selectRect(0, GRect(1, 2, 6, 4), 0));
            paintCoordinates(*addObject(p, 2, 1, 5, 3));
            paintCoordinates(*addObject(p, -1, 4, 3, 2));
            const PictureState before = stateOf(p);
            memory.refused = {r.bytes};
            // The turn must fail and leave the picture as stateOf recorded it beforehand.
            EXPECT_FALSE(clockwise ? p.rotate270NoUndo() : p.rotate90NoUndo());
            expectSameState(stateOf(p), before);
            memory.refused.clear();
            // With memory back, the same picture turns, and the sizes swap to 7 x 11, 3 x 5 and 2
            // x 3.
            ASSERT_TRUE(clockwise ? p.rotate270NoUndo() : p.rotate90NoUndo());
            EXPECT_EQ(p.size(), GSize(7, 11));
            EXPECT_EQ(p.selection()->width(), 7);
            EXPECT_EQ(p.layer(1)->size(), GSize(3, 5));
            EXPECT_EQ(p.layer(2)->size(), GSize(2, 3));
        }
    }
}

TEST(PictureGeometry, EveryGeometryCommandChangesEverythingOrNothing)
{
    RefusingMemSrv memory;
    InstalledMemSrv installed(memory);
    struct Row {
        const char* what;
        bool (*change)(PM::Picture&);
    };
    // Each command as the undo list runs it and as "Allow undo" off runs it.
    const Row rows[] = {
        {"scale", [](PM::Picture& p) { return p.scale(GSize(23, 13), 1); }},
        {"free rotation", [](PM::Picture& p) { return p.rotate(0, 1, 0.3); }},
        {"crop", [](PM::Picture& p) { return p.crop(ClipRect(1, 1, 9, 6)); }},
        {"canvas size", [](PM::Picture& p) { return p.resizeCanvas(GSize(14, 12), 8, GColor(0, 0, 0, 255)); }},
    };
    // Builds the same start picture as above, also updating the selection's bounds and starting a
    // default session before any command runs.
    const auto make = [] {
        auto p = std::make_unique<PM::Picture>(GSize(11, 7));
        paintCoordinates(*p->background());
        EXPECT_TRUE(p->selection()->selectRect(0, GRect(1, 2, 6, 4), 0));
        p->selection()->updateBounds();
        paintCoordinates(*addObject(*p, 2, 1, 5, 3));
        paintCoordinates(*addObject(*p, -1, 4, 3, 2));
        EXPECT_TRUE(p->startDefaultSession());
        return p;
    };
    for (const Row& r : rows) {
        // The byte counts of the maps the command makes anew, learnt on a twin.
        std::set<uint32_t> made;
        {
            // A twin run with nothing refused shows which maps change size. Their byte counts, one
            // byte per pixel for the selection and four for layers, are the allocations to refuse.
            auto twin = make();
            const PictureState before = stateOf(*twin);
            ASSERT_TRUE(r.change(*twin)) << r.what;
            if (twin->selection()->size() != before.size)
                made.insert(uint32_t(twin->selection()->width()) * uint32_t(twin->selection()->height()));
            for (int i = 0; i < twin->layerCount(); ++i)
                if (twin->layer(i)->size() != before.layers[size_t(i)].size)
                    made.insert(uint32_t(twin->layer(i)->width()) * uint32_t(twin->layer(i)->height()) * 4);
        }
        // Each command must make maps of at least two distinct byte counts; the set keeps one
        // entry when two maps share a count.
        ASSERT_GE(made.size(), 2u) << r.what;
        for (bool undo : {false, true}) {
            for (uint32_t bytes : made) {
                SCOPED_TRACE(::testing::Message() << r.what << (undo ? ", undo on" : ", undo off") << ", refused "
                                                  << bytes << " bytes");
                auto p = make();
                UndoOptions options;
                options.enabled = undo;
                // Undo is tried both on and off. Either way a refused allocation must return
                // false, leave the picture as it was and leave nothing to undo.
                ASSERT_TRUE(p->setUndoOptions(options));
                const PictureState before = stateOf(*p);
                memory.refused = {bytes};
                EXPECT_FALSE(r.change(*p));
                memory.refused.clear();
                expectSameState(stateOf(*p), before);
                EXPECT_FALSE(p->canUndo());
            }
        }
    }
}
