// Tests of the picture operations: whole-picture geometry with undo, and the backup bases.
#include "model/undo/PicOp.h"

#include "model/picture/Layer.h"
#include "model/undo/ModalSession.h"
#include "model/undo/UndoStreams.h"
#include "model/pixels/PixChannel.h"
#include "model/undo/ops/PicOpCropPicture.h"
#include "model/undo/ops/PicOpFlipPicture.h"
#include "model/undo/ops/PicOpResizePicture.h"
#include "model/undo/ops/PicOpRotatePicture.h"
#include "model/undo/ops/PicOpRotatePicture180.h"
#include "model/undo/ops/PicOpRotatePicture90.h"
#include "model/undo/ops/PicOpScalePicture.h"
#include "model/picture/Picture.h"
#include "model/pixels/Selection.h"

#include "libs/GCL/GMemStream.h"
#include "libs/GCL/GTmpFileStream.h"

#include "tests/model/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using namespace pmtest;

TEST(PicOp, GeometryWithUndoComesBackExactly)
{
    struct Row {
        const char* what;
        std::function<PicOp*(PM::Picture*)> make;
        // A width of 0 means the size after the operation is not checked.
        GSize sizeAfter;
    };
    const Row rows[] = {
        {"crop", [](PM::Picture* p) { return new PicOpCropPicture(p, ClipRect(2, 1, 7, 5)); }, GSize(5, 4)},
        {"canvas", [](PM::Picture* p) { return new PicOpResizePicture(p, GSize(12, 9), 4, GColor(1, 2, 3, 255)); }, GSize(12, 9)},
        {"scale", [](PM::Picture* p) { return new PicOpScalePicture(p, GSize(4, 3), 2); }, GSize(4, 3)},
        {"rotate", [](PM::Picture* p) { return new PicOpRotatePicture(p, 0, 1, 0.5); }, GSize(0, 0)},
        {"quarter left", [](PM::Picture* p) { return new PicOpRotatePicture90(p, true); }, GSize(6, 8)},
        {"quarter right", [](PM::Picture* p) { return new PicOpRotatePicture90(p, false); }, GSize(6, 8)},
        {"half", [](PM::Picture* p) { return new PicOpRotatePicture180(p); }, GSize(8, 6)},
        {"mirror", [](PM::Picture* p) { return new PicOpFlipPicture(p, true); }, GSize(8, 6)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        PM::Picture p(GSize(8, 6));
        ASSERT_TRUE(p.startDefaultSession());
        paintCoordinates(*p.background());
        ASSERT_TRUE(p.selection()->selectRect(0, GRect(1, 1, 4, 3), 0));
        // The pixels are recorded after the selection is made and before the operation is filed.
        const auto pixels = pixelsOf(*p.background());
        ASSERT_TRUE(p.addAction(new OneOpAction(&p, r.make(&p), r.what)));
        // The size check is skipped only for the free rotation, whose row gives no size.
        if (r.sizeAfter.width > 0) {
            EXPECT_EQ(p.size(), r.sizeAfter);
        }
        const auto donePixels = pixelsOf(*p.background());
        const GSize doneSize = p.size();
        ASSERT_TRUE(p.undo());
        EXPECT_EQ(p.size(), GSize(8, 6));
        EXPECT_EQ(pixelsOf(*p.background()), pixels);
        // The selection's bounds come back with the undo.
        EXPECT_EQ(p.selection()->bounds(), ClipRect(1, 1, 4, 3));
        ASSERT_TRUE(p.redo());
        EXPECT_EQ(p.size(), doneSize);
        EXPECT_EQ(pixelsOf(*p.background()), donePixels);
        // After the redo, the selection's width follows the new picture width.
        EXPECT_EQ(p.selection()->width(), doneSize.width);
    }
}

TEST(PicOp, QuarterTurnLeftFourTimesGivesThePictureBack)
{
    PM::Picture p(GSize(5, 3));
    paintCoordinates(*p.background());
    const auto pixels = pixelsOf(*p.background());
    PicOpRotatePicture90 op(&p, true);
    ASSERT_TRUE(op.doIt());
    // After a turn to the left, the top-left pixel is the old top-right pixel (4, 0), whose
    // painted value is 4.
    EXPECT_EQ(pixelAt(*p.background(), 0, 0), 0xFF000000u | 4u); // counter-clockwise
    // undoIt is called on the operation itself, without any undo list.
    ASSERT_TRUE(op.undoIt());
    EXPECT_EQ(pixelsOf(*p.background()), pixels);
    // The same operation object is run four more times, and each call turns the picture by another
    // quarter.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(op.doIt());
    EXPECT_EQ(pixelsOf(*p.background()), pixels);
}

namespace {

// Backs up the pixels inside rect_ and does nothing else. When alternate_ is set, the base is told
// to use its alternate target.
class RectOp : public BackupLayerPicOp {
public:
    RectOp(PM::Picture* p, int layerIndex, ClipRect rect, bool alternate = false)
        : BackupLayerPicOp(p, layerIndex), rect_(rect), alternate_(alternate) {}
    ClipRect targetRect() const override { return rect_; }
    bool changesPixels() const override { return true; }
    bool usesAlternateTarget() const override { return alternate_; }
    // The operation itself does nothing; only the base's backup paths are under test.
    bool execute() override { return true; }

private:
    ClipRect rect_;
    bool alternate_;
};

// An operation whose base keeps no backup.
class LineOp : public NoBackupLayerPicOp {
public:
    using NoBackupLayerPicOp::NoBackupLayerPicOp;
    ClipRect targetRect() const override { return ClipRect(0, 0, 1, 1); }
    bool execute() override { return true; }
};

} // namespace

TEST(PicOp, LayerBackupsCoverOnlyTheirRectangle)
{
    PM::Picture p(GSize(6, 4));
    paintCoordinates(*p.background());
    // The object becomes layer 1 and spans (2, 1) to (5, 3) in the picture.
    PM::Object* o = addObject(p, 2, 1, 3, 2);
    paintCoordinates(*o);

    // An empty target saves and restores nothing, and both succeed.
    RectOp empty(&p, 1, ClipRect());
    GTmpFileStream s;
    ASSERT_TRUE(empty.saveBackup(s));
    // With an empty target, nothing at all is written to the stream.
    EXPECT_EQ(s.tell(), 0);
    ASSERT_TRUE(s.seek(0, 0));
    EXPECT_TRUE(empty.restoreBackup(s));

    // Only the rectangle's rows are written; the affected area keeps the position of construction.
    RectOp part(&p, 1, ClipRect(1, 0, 3, 2));
    GTmpFileStream t;
    ASSERT_TRUE(part.saveBackup(t));
    const int32_t length = t.tell();
    {
        // The stream holds the rectangle's rows and nothing else.
        PixMapARGB32 rows(GSize(2, 2));
        ASSERT_TRUE(t.seek(0, 0));
        ASSERT_TRUE(readWholeMap(t, rows));
        // After the one 2×2 map nothing is left, so the stream holds no header or trailer.
        EXPECT_EQ(t.tell(), length);
        // The rows are stored row by row from the left: (1,0), (2,0), (1,1), (2,1).
        EXPECT_EQ(std::vector<uint32_t>(rows.data(), rows.data() + 4), (std::vector<uint32_t>{pixelAt(*o, 1, 0), pixelAt(*o, 2, 0), pixelAt(*o, 1, 1),
                                                         pixelAt(*o, 2, 1)}));
    }
    o->setPosition(GPoint(0, 0), false);
    // The affected area is the rectangle offset by the position at construction, (2, 1): (1,0,3,2)
    // becomes (3,1,5,3), even though the object has moved since.
    EXPECT_EQ(part.affectedRect(), ClipRect(3, 1, 5, 3));

    // A restore cut short leaves the layer as it was.
    o->fill(GColor(0, 0, 0, 255));
    const auto black = pixelsOf(*o);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    ASSERT_TRUE(t.seek(0, 0));
    ASSERT_EQ(t.read(bytes.data(), length), length);
    // Four bytes short, the restore fails and the layer stays black.
    GMemStream cut(bytes.data(), length - 4, 0);
    EXPECT_FALSE(part.restoreBackup(cut));
    EXPECT_EQ(pixelsOf(*o), black);
    GMemStream whole(bytes.data(), length, 0);
    ASSERT_TRUE(part.restoreBackup(whole));
    // Pixel (1, 0) gets its painted value 1 back.
    EXPECT_EQ(pixelAt(*o, 1, 0), 0xFF000001u);
    // Pixel (0, 0) lies outside the rectangle and stays black.
    EXPECT_EQ(pixelAt(*o, 0, 0), black[0]);

    // A layer that is gone cannot be saved; an operation that keeps no backup cannot be recorded.
    RectOp missing(&p, 1, ClipRect(0, 0, 1, 1));
    ASSERT_TRUE(p.removeLayerAt(1, true));
    GTmpFileStream u;
    // Saving fails because the operation's layer no longer exists.
    EXPECT_FALSE(missing.saveBackup(u));
    LineOp line(&p, 0);
    EXPECT_FALSE(line.saveBackup(u));
    PicOpAction action(new LineOp(&p, 0));
    // The action cannot toggle, because its operation keeps no backup to save.
    EXPECT_FALSE(action.toggle());
}

namespace {

// Saves the displayed pixels, the effect's work map and the paint mask over one rectangle.
class AllMapsOp : public BackupLayerPicOp {
public:
    AllMapsOp(PM::Picture* p, int layerIndex, ClipRect rect) : BackupLayerPicOp(p, layerIndex), rect_(rect) {}
    ClipRect targetRect() const override { return rect_; }
    bool changesPixels() const override { return true; }
    bool changesEffectPixMap() const override { return true; }
    bool changesPaintMask() const override { return true; }
    bool execute() override { return true; }

private:
    ClipRect rect_;
};

// Copies out the map's first pixel as one 32-bit word.
uint32_t firstWord(const PixMapARGB32& map)
{
    uint32_t v;
    std::memcpy(&v, map.data(), 4);
    return v;
}

} // namespace

TEST(PicOp, RestoreCutShortInALaterPartChangesNoMap)
{
    PM::Picture p(GSize(4, 4));
    PM::Object* o = addObject(p, 1, 1, 2, 1, 0xFF111111u);
    // This prepares the effect's work map and the paint mask that the operation saves.
    ASSERT_TRUE(o->prepareEffectState());
    o->paintMask()->fill(0x40);
    // The rectangle covers the whole 2×1 object.
    AllMapsOp op(&p, 1, ClipRect(0, 0, 2, 1));
    GTmpFileStream saved;
    ASSERT_TRUE(op.saveBackup(saved));
    // Pixels, work map, mask: each part's rows one after the other.
    const int32_t length = saved.tell();
    {
        PixMapARGB32 pixels(GSize(2, 1)), work(GSize(2, 1));
        PixChannel mask(GSize(2, 1));
        ASSERT_TRUE(saved.seek(0, 0));
        // The three parts are stored in this order, and together they fill the stream exactly.
        ASSERT_TRUE(readWholeMap(saved, pixels) && readWholeMap(saved, work) && readWholeMask(saved, mask));
        EXPECT_EQ(saved.tell(), length);
        EXPECT_EQ(firstWord(pixels), 0xFF111111u);
        EXPECT_EQ(mask.bytes()[1], 0x40);
    }

    // Each map is overwritten with its own value, so a partial restore would show in any of them.
    o->fill(GColor(0x22, 0x22, 0x22, 0xFF));
    o->effectPixMap()->fill(GColor(0x33, 0x33, 0x33, 0xFF));
    o->paintMask()->fill(0x90);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    ASSERT_TRUE(saved.seek(0, 0));
    ASSERT_EQ(saved.read(bytes.data(), length), length);

    // The pixels and the work map arrive whole, the mask does not: nothing may change.
    GMemStream cut(bytes.data(), length - 1, 0);
    EXPECT_FALSE(op.restoreBackup(cut));
    // Nothing changed, not even the parts that arrived whole, so the restore must read every part
    // before writing any.
    EXPECT_EQ(pixelAt(*o, 0, 0), 0xFF222222u);
    EXPECT_EQ(firstWord(*o->effectPixMap()), 0xFF333333u);
    EXPECT_EQ(o->paintMask()->bytes()[0], 0x90);

    GMemStream whole(bytes.data(), length, 0);
    ASSERT_TRUE(op.restoreBackup(whole));
    // The full stream restores all three maps.
    EXPECT_EQ(pixelAt(*o, 1, 0), 0xFF111111u);
    EXPECT_EQ(firstWord(*o->effectPixMap()), 0xFF111111u);
    EXPECT_EQ(o->paintMask()->bytes()[1], 0x40);
}

TEST(PicOp, FirstBackupReadsTheAlternateSource)
{
    PM::Picture p(GSize(4, 4));
    PM::Object* o = addObject(p, 0, 0, 2, 1, 0xFF111111u);
    ASSERT_TRUE(o->prepareEffectState()); // the source keeps the pixels from before
    o->fill(GColor(0x22, 0x22, 0x22, 0xFF));
    // The operation is told to use the alternate target.
    RectOp op(&p, 1, ClipRect(0, 0, 1, 1), true);
    PixMapARGB32 first(GSize(1, 1)), second(GSize(1, 1));
    GTmpFileStream a, b;
    ASSERT_TRUE(op.saveBackup(a));
    // A second save right after the first one.
    ASSERT_TRUE(op.saveBackup(b));
    ASSERT_TRUE(a.seek(0, 0));
    ASSERT_TRUE(b.seek(0, 0));
    ASSERT_TRUE(readWholeMap(a, first));
    ASSERT_TRUE(readWholeMap(b, second));
    // The first save reads the source, which holds the pixels from before the fill. The second
    // reads the current pixels.
    EXPECT_EQ(firstWord(first), 0xFF111111u);
    EXPECT_EQ(firstWord(second), 0xFF222222u);
}
