// Whole-picture geometry with undo and redo on pictures whose objects sit at awkward places: every
// layer's placement, deformation and pixels must come back exactly.
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/LayerDeformation.h"
#include "model/pixels/Selection.h"
#include "model/undo/UndoStreams.h"
#include "model/undo/ops/PicOpCropPicture.h"
#include "model/undo/ops/PicOpFlipPicture.h"
#include "model/undo/ops/PicOpResizePicture.h"
#include "model/undo/ops/PicOpRotatePicture.h"
#include "model/undo/ops/PicOpRotatePicture180.h"
#include "model/undo/ops/PicOpRotatePicture90.h"
#include "model/undo/ops/PicOpScalePicture.h"

#include "libs/GCL/GMemStream.h"
#include "libs/GCL/GTmpFileStream.h"

#include "tests/model/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace pmtest;

namespace {

// Deforms an object through the four corners, as the deformation tool leaves it: rendered from
// its undeformed pixels and placed at the corners' box.
void deform(PM::Object& o, P2D c0, P2D c1, P2D c2, P2D c3)
{
    // The corners are set on a copy of the object's current deformation. ASSERT_TRUE in a void
    // helper returns only from the helper, so on failure the fixture goes on with an undeformed
    // object while the failure is still reported.
    LayerDeformation d = o.deformation();
    d.setCorners(0, c0, c1, c2, c3);
    ASSERT_TRUE(d.isValid());
    // The deformation is rendered from the object's undeformed pixels. Only afterwards is the
    // object placed at the top-left of the corners' bounding box, so its position matches the
    // pixels just made.
    ASSERT_TRUE(o.applyDeformation(d, false));
    const GRect box = d.boundingRect();
    o.setPosition(GPoint(box.left, box.top), false);
}

// Returns the added object so that a fixture can deform it afterwards. The painted coordinates
// give every pixel a distinct value, which lets any misplaced pixel show after undo.
PM::Object* paintedObject(PM::Picture& p, int x, int y, int w, int h)
{
    PM::Object* o = addObject(p, x, y, w, h);
    paintCoordinates(*o);
    return o;
}

// Odd sizes, objects past every edge, a one-pixel object and a one-row one.
std::unique_ptr<PM::Picture> oddPlacements()
{
    // Odd width and height, so that the centred canvas and the turns have a remainder to handle.
    auto p = std::make_unique<PM::Picture>(GSize(37, 23));
    paintCoordinates(*p->background());
    // A rectangular selection makes the selection's bounds and mask part of the state that must
    // come back.
    EXPECT_TRUE(p->selection()->selectRect(0, GRect(3, 2, 17, 11), 0));
    paintedObject(*p, 30, 20, 5, 3);
    // Starting at -4, -3, this 7×5 object reaches past the left and top edges.
    paintedObject(*p, -4, -3, 7, 5);
    // The one-pixel object.
    paintedObject(*p, 11, 6, 1, 1);
    // The one-row object: 13 pixels wide and a single row high.
    paintedObject(*p, 2, 9, 13, 1);
    return p;
}

// Deformed objects with fractional and negative corners beside a plain one.
std::unique_ptr<PM::Picture> deformedObjects()
{
    auto p = std::make_unique<PM::Picture>(GSize(20, 31));
    paintCoordinates(*p->background());
    // An ellipse, so the selection mask has partial rows rather than the other fixture's plain
    // rectangle.
    EXPECT_TRUE(p->selection()->selectEllipse(0, GRect(2, 3, 15, 25), 0));
    PM::Object* a = paintedObject(*p, 3, 4, 9, 7);
    // Corners at 14.5 and 13.25 make a quadrilateral that is not a rectangle and has fractional
    // edges.
    deform(*a, P2D(3, 4), P2D(12, 4), P2D(14.5, 13.25), P2D(3, 11));
    PM::Object* b = paintedObject(*p, -5, 20, 8, 6);
    // The corners at -6 and -5 leave this deformed object partly left of the picture.
    deform(*b, P2D(-6, 19), P2D(4, 21), P2D(3.5, 27), P2D(-5, 26));
    // A plain, undeformed object that starts two rows above the top edge.
    paintedObject(*p, 15, -2, 3, 9);
    return p;
}

// The factory builds a fresh picture for each case, since every case changes the picture it runs
// on.
struct Fixture {
    const char* name;
    std::unique_ptr<PM::Picture> (*make)();
};

const Fixture kFixtures[] = {{"odd placements", oddPlacements}, {"deformed objects", deformedObjects}};

// Each operation is made for the picture it will change, so the factory takes that picture.
struct Operation {
    const char* name;
    std::function<PicOp*(PM::Picture*)> make;
};

const std::vector<Operation>& operations()
{
    // The static local is built once, on the first call, and the same list serves every fixture.
    static const std::vector<Operation> ops = {
        {"crop", [](PM::Picture* p) { return new PicOpCropPicture(p, ClipRect(3, 2, 18, 19)); }},
        {"crop past the left and top edges", [](PM::Picture* p) { return new PicOpCropPicture(p, ClipRect(-10, -7, 15, 16)); }},
        {"canvas larger, centred", [](PM::Picture* p) { return new PicOpResizePicture(p, GSize(45, 40), 4, GColor(1, 2, 3, 255)); }},
        {"canvas smaller, bottom right", [](PM::Picture* p) { return new PicOpResizePicture(p, GSize(17, 14), 8, GColor(1, 2, 3, 255)); }},
        {"scale", [](PM::Picture* p) { return new PicOpScalePicture(p, GSize(13, 41), 2); }},
        {"free rotation", [](PM::Picture* p) { return new PicOpRotatePicture(p, 0, 1, 0.3); }},
        {"free rotation, cropped", [](PM::Picture* p) { return new PicOpRotatePicture(p, 1, 1, -1.1); }},
        {"quarter left", [](PM::Picture* p) { return new PicOpRotatePicture90(p, true); }},
        {"quarter right", [](PM::Picture* p) { return new PicOpRotatePicture90(p, false); }},
        {"half turn", [](PM::Picture* p) { return new PicOpRotatePicture180(p); }},
        {"mirror left-right", [](PM::Picture* p) { return new PicOpFlipPicture(p, true); }},
        {"mirror top-bottom", [](PM::Picture* p) { return new PicOpFlipPicture(p, false); }},
    };
    return ops;
}

} // namespace

TEST(GeometryUndo, EveryWholePictureOperationUndoesAndRedoesEveryObject)
{
    // Two fixtures times twelve operations make 24 cases, each on its own new picture.
    for (const Fixture& f : kFixtures) {
        for (const Operation& op : operations()) {
            SCOPED_TRACE(::testing::Message() << f.name << ", " << op.name);
            std::unique_ptr<PM::Picture> p = f.make();
            // Without a session nothing can be filed, so addAction below would fail.
            ASSERT_TRUE(p->startDefaultSession());
            const PictureState before = stateOf(*p);
            // Filing the action also carries the operation out: the state read next is the changed
            // picture.
            ASSERT_TRUE(p->addAction(new OneOpAction(p.get(), op.make(p.get()), op.name)));
            const PictureState done = stateOf(*p);
            ASSERT_TRUE(p->undo());
            expectSameState(stateOf(*p), before);
            ASSERT_TRUE(p->redo());
            expectSameState(stateOf(*p), done);
            // A second undo after the redo checks that the redo left a backup the next undo can
            // use again.
            ASSERT_TRUE(p->undo());
            expectSameState(stateOf(*p), before);
        }
    }
}

TEST(GeometryUndo, UndoingACropPutsTheObjectBack)
{
    PM::Picture p(GSize(60, 40));
    ASSERT_TRUE(p.startDefaultSession());
    PM::Object* o = addObject(p, 30, 20, 4, 4);
    ASSERT_TRUE(p.addAction(new OneOpAction(&p, new PicOpCropPicture(&p, ClipRect(10, 10, 50, 35)), "crop")));
    // The crop's origin (10, 10) is subtracted from the object's position: (30, 20) becomes (20,
    // 10).
    EXPECT_EQ(o->position(), GPoint(20, 10));
    ASSERT_TRUE(p.undo());
    EXPECT_EQ(o->position(), GPoint(30, 20));
    // Undo must restore the deformation's first corner as well as the position.
    EXPECT_EQ(o->deformation().corner(0).x, 30.0);
    EXPECT_EQ(o->deformation().corner(0).y, 20.0);
}

TEST(GeometryUndo, UndoingAFreeRotationDropsTheDeformationBaseItMade)
{
    PM::Picture p(GSize(30, 20));
    ASSERT_TRUE(p.startDefaultSession());
    PM::Object* o = paintedObject(p, 4, 5, 6, 3);
    // A freshly painted object has no deformation base before the rotation.
    ASSERT_EQ(o->deformationBase(), nullptr);
    ASSERT_TRUE(p.addAction(new OneOpAction(&p, new PicOpRotatePicture(&p, 0, 1, 0.7), "rotate")));
    // The free rotation leaves the object with a deformation base.
    EXPECT_NE(o->deformationBase(), nullptr);
    ASSERT_TRUE(p.undo());
    EXPECT_EQ(o->deformationBase(), nullptr);
    EXPECT_EQ(o->position(), GPoint(4, 5));
    // A box of (4, 5, 10, 8) is the position plus the 6×3 size, so the deformation is the plain
    // box again.
    EXPECT_EQ(o->deformation().boundingRect(), GRect(4, 5, 10, 8));
}

namespace {

std::vector<uint8_t> wholeBackupOf(PM::Picture& p)
{
    GTmpFileStream stream;
    EXPECT_TRUE(p.saveWholeBackup(stream));
    // After the save the stream's position is the backup's length.
    const int32_t length = stream.tell();
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    // The stream is rewound to its start before the bytes are read back.
    EXPECT_TRUE(stream.seek(0, 0));
    EXPECT_EQ(stream.read(bytes.data(), length), length);
    return bytes;
}

// The bytes are taken by value, so the memory stream reads a buffer that lives for the whole call,
// even when the caller passes a temporary.
bool restoreFrom(PM::Picture& p, std::vector<uint8_t> bytes)
{
    GMemStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), 0);
    return p.restoreWholeBackup(stream);
}

} // namespace

TEST(GeometryUndo, WholeBackupKeepsItsPixelRecordsAndAppendsThePlacement)
{
    std::unique_ptr<PM::Picture> p = deformedObjects();
    const PictureState before = stateOf(*p);
    // The backup is taken before anything changes, so the later restores have a known target.
    const std::vector<uint8_t> backup = wholeBackupOf(*p);
    // Size, selection bounds and mask, then each layer's size and pixels from the top down; read
    // record by record to find where the pixel records end.
    size_t pixelRecords = 0;
    {
        std::vector<uint8_t> copy = backup;
        GMemStream stream(copy.data(), static_cast<int32_t>(copy.size()), 0);
        int32_t w = 0, h = 0;
        ClipRect bounds;
        // The header holds the width, the height and the selection bounds, and the width must
        // equal the picture's.
        ASSERT_TRUE(readBigEndian32(stream, w) && readBigEndian32(stream, h) && readClipRect(stream, bounds));
        ASSERT_EQ(GSize(w, h), p->size());
        PixChannel mask(GSize(w, h));
        ASSERT_TRUE(readWholeMask(stream, mask));
        // The layer records run from the top layer down to the background.
        for (int i = p->layerCount() - 1; i >= 0; --i) {
            ASSERT_TRUE(readBigEndian32(stream, w) && readBigEndian32(stream, h));
            ASSERT_EQ(GSize(w, h), p->layer(i)->size());
            PixMapARGB32 rows(GSize(w, h));
            ASSERT_TRUE(readWholeMap(stream, rows));
            // Each pixel record equals the layer's pixel map byte for byte, at four bytes per
            // pixel.
            EXPECT_EQ(std::memcmp(rows.data(), p->layer(i)->pixMap(false)->data(), size_t(w) * size_t(h) * 4), 0);
        }
        // This offset is where the pixel records end and the placement records begin.
        pixelRecords = static_cast<size_t>(stream.tell());
    }
    ASSERT_GT(backup.size(), pixelRecords + 4);
    // The width of 20 in big-endian order puts 0 in the first byte and 20 in the fourth.
    EXPECT_EQ(backup[0], 0);
    EXPECT_EQ(backup[3], 20); // width, big-endian
    // The placement part opens with the four-byte tag 'PLC1'.
    EXPECT_EQ(std::vector<uint8_t>(backup.begin() + pixelRecords, backup.begin() + pixelRecords + 4),
              (std::vector<uint8_t>{'P', 'L', 'C', '1'}));

    // Cropping to (2, 3, 17, 29) changes the size and every layer's position, which gives the
    // restores something to undo.
    ASSERT_TRUE(p->cropNoUndo(ClipRect(2, 3, 17, 29)));
    const PictureState cropped = stateOf(*p);

    // Cut inside the placement records: nothing changes.
    EXPECT_FALSE(restoreFrom(*p, std::vector<uint8_t>(backup.begin(), backup.end() - 3)));
    expectSameState(stateOf(*p), cropped);
    // Only the pixel records: sizes and pixels come back, the layers stay where they are.
    ASSERT_TRUE(restoreFrom(*p, std::vector<uint8_t>(backup.begin(), backup.begin() + pixelRecords)));
    EXPECT_EQ(p->size(), before.size);
    // Layer 3 keeps its cropped position, because no placement was read.
    EXPECT_EQ(p->layer(3)->position(), cropped.layers[3].position);
    EXPECT_TRUE(pixelsOf(*p->layer(1)) == before.layers[1].pixels);
    // The whole backup gives the picture back as it was.
    ASSERT_TRUE(restoreFrom(*p, backup));
    expectSameState(stateOf(*p), before);
}

TEST(GeometryUndo, TurnAndReverseTurnReturnEveryObject)
{
    struct Pair {
        const char* name;
        // Pointers to member functions, so that each pair of turns can be called on a new picture.
        bool (PM::Picture::*there)();
        bool (PM::Picture::*back)();
    };
    const Pair pairs[] = {
        {"left, right", &PM::Picture::rotate90NoUndo, &PM::Picture::rotate270NoUndo},
        {"right, left", &PM::Picture::rotate270NoUndo, &PM::Picture::rotate90NoUndo},
        {"half, half", &PM::Picture::rotate180NoUndo, &PM::Picture::rotate180NoUndo},
        {"mirror left-right twice", &PM::Picture::flipHorizontalNoUndo, &PM::Picture::flipHorizontalNoUndo},
        {"mirror top-bottom twice", &PM::Picture::flipVerticalNoUndo, &PM::Picture::flipVerticalNoUndo},
    };
    for (const Fixture& f : kFixtures) {
        for (const Pair& pair : pairs) {
            SCOPED_TRACE(::testing::Message() << f.name << ", " << pair.name);
            std::unique_ptr<PM::Picture> p = f.make();
            const PictureState before = stateOf(*p);
            // The turn is called through the member pointer on the picture the fixture made.
            ASSERT_TRUE(((*p).*pair.there)());
            ASSERT_TRUE(((*p).*pair.back)());
            expectSameState(stateOf(*p), before);
        }
        // The trace stays active to the end of this fixture's pass, so it names the four-turn
        // check.
        SCOPED_TRACE(::testing::Message() << f.name << ", four quarter turns");
        std::unique_ptr<PM::Picture> p = f.make();
        const PictureState before = stateOf(*p);
        // Four quarter turns in the same direction must bring every layer back exactly.
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(p->rotate90NoUndo());
        expectSameState(stateOf(*p), before);
    }
}
