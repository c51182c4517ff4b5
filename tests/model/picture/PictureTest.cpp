// Tests of the picture: construction, layer list, current layer, copies and stream forms.
#include "model/picture/Picture.h"

#include "model/picture/Layer.h"
#include "model/pixels/Selection.h"
#include "model/undo/UndoStreams.h"

#include "libs/GCL/GMemStream.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GTmpFileStream.h"

#include "tests/model/PictureTestSupport.h"

#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pmtest;

TEST(Picture, NewPictureHasOneBackgroundLayerAt72Dpi)
{
    ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str()));
    PM::Picture p(GSize(640, 480));
    EXPECT_EQ(p.layerCount(), 1);
    // Checked non-null before `name()` is read through it.
    ASSERT_NE(p.layer(0), nullptr);
    EXPECT_EQ(p.layer(0)->name(), "Background");
    EXPECT_EQ(p.layer(0), p.background());
    EXPECT_EQ(p.currentObject(), nullptr);
    EXPECT_EQ(p.currentLayer(), p.background());
    EXPECT_EQ(p.resolutionX(), 72.0);
    EXPECT_EQ(p.resolutionY(), 72.0);
    EXPECT_EQ(p.width(), 640);
    EXPECT_EQ(p.height(), 480);
    EXPECT_EQ(p.selection()->width(), 640);
    EXPECT_EQ(p.selection()->height(), 480);
    EXPECT_FALSE(p.hasSelection());
    EXPECT_FALSE(p.isModified());
    // Out-of-range indexes give null. `object(0)` is null although `layer(0)` exists, so object
    // indexes do not reach the background.
    EXPECT_EQ(p.layer(1), nullptr);
    EXPECT_EQ(p.object(0), nullptr);
}

TEST(Picture, CurrentLayerChangesNotifyOnceAndRefuseBadIndexes)
{
    PM::Picture p(GSize(20, 10));
    PictureEvents events;
    events.listenTo(p);
    addObject(p, 1, 1, 3, 3);
    // Both out-of-range indexes are refused without a notification.
    EXPECT_FALSE(p.setCurrentLayer(p.layerCount()));
    EXPECT_FALSE(p.setCurrentLayer(-1));
    EXPECT_EQ(events.currentLayerCalls, 0);
    EXPECT_TRUE(p.setCurrentLayer(1));
    // Setting the same layer again still returns true but does not notify a second time.
    EXPECT_TRUE(p.setCurrentLayer(1));
    EXPECT_EQ(events.currentLayerCalls, 1);
    EXPECT_EQ(p.currentLayerIndex(), 1);
    EXPECT_EQ(p.currentObject(), p.object(1));
}

TEST(Picture, RemovingTheCurrentObjectMakesTheBackgroundCurrentFirst)
{
    PM::Picture p(GSize(20, 10));
    PictureEvents events;
    events.listenTo(p);
    PM::Object* o = addObject(p, 1, 1, 3, 3);
    ASSERT_TRUE(p.setCurrentLayer(1));
    // Two notifications follow: one from `setCurrentLayer(1)`, one from the removal.
    ASSERT_TRUE(p.removeLayer(o, true));
    ASSERT_EQ(events.currentLayerCalls, 2);
    // At the second call the object was still listed, and the background was already current.
    EXPECT_EQ(events.layerCountAtCurrentChange[1], 2);
    // The background became current while the object was still listed, so listeners never see a
    // current layer that has already left the list.
    EXPECT_EQ(events.currentIndexAtCurrentChange[1], 0);
    EXPECT_EQ(p.layerCount(), 1);
    // Only layer 0 remains, so index 1 is refused.
    EXPECT_FALSE(p.removeLayerAt(1, true));
}

TEST(Picture, TheBackgroundStaysElementZero)
{
    // Removing the background would leave the picture without one; nothing goes below it either.
    PM::Picture p(GSize(20, 10));
    PM::Object* background = p.background();
    // Both ways of removing the background are refused, leaving the size and layer 0 untouched.
    EXPECT_FALSE(p.removeLayerAt(0, true));
    EXPECT_FALSE(p.removeLayer(background, false));
    ASSERT_EQ(p.layerCount(), 1);
    EXPECT_EQ(p.layer(0), background);
    EXPECT_EQ(p.width(), 20);

    auto* o = new PM::Object(GPoint(2, 2), GSize(3, 3), &p);
    // Inserting at 0 lands at 1, above the background.
    ASSERT_TRUE(p.insertLayer(o, 0));
    EXPECT_EQ(p.layer(0), background);
    EXPECT_EQ(p.layer(1), o);
    EXPECT_EQ(o->index(), 1);
}

TEST(Picture, UniqueNamesFollowTheTopmostNumberedLayer)
{
    PM::Picture p(GSize(10, 10));
    EXPECT_EQ(p.makeUniqueName("Object"), "Object 1");
    PM::Object* a = addObject(p, 0, 0, 1, 1);
    PM::Object* b = addObject(p, 0, 0, 1, 1);
    // Layer 1 is named Object 3 and topmost layer 2 is named Object 2. The answer is Object 3 (2 +
    // 1), not Object 4.
    a->setName("Object 3");
    b->setName("Object 2");
    // The topmost numbered layer decides, not the largest number.
    EXPECT_EQ(p.makeUniqueName("Object"), "Object 3");
    b->setName("Object x");
    // With the topmost layer unnumbered, the answer is Object 1 although layer 1 still holds
    // Object 3.
    EXPECT_EQ(p.makeUniqueName("Object"), "Object 1");
}

TEST(Picture, CopyClonesLayersButNotTheCurrentObject)
{
    PM::Picture p(GSize(8, 6));
    paintCoordinates(*p.background());
    addObject(p, 2, 3, 4, 2, 0xFF0000FFu);
    ASSERT_TRUE(p.setCurrentLayer(1));
    p.setModified(true);
    p.setResolution(300, 150);

    // The copy keeps the modified flag and resolution but has no current object, though layer 1
    // was current in the source.
    PM::Picture copy(p);
    EXPECT_EQ(copy.layerCount(), 2);
    EXPECT_EQ(copy.currentObject(), nullptr);
    EXPECT_TRUE(copy.isModified());
    EXPECT_EQ(copy.resolutionX(), 300.0);
    EXPECT_EQ(copy.layer(1)->picture(), &copy);
    EXPECT_EQ(copy.layer(1)->position(), GPoint(2, 3));
    EXPECT_EQ(pixelsOf(*copy.background()), pixelsOf(*p.background()));
    // The copy's layers belong to the copy and have their own pixel maps.
    EXPECT_NE(copy.layer(1)->pixMap(), p.layer(1)->pixMap());
}

TEST(Picture, StreamFormRoundTrips)
{
    PM::Picture p(GSize(8, 6));
    paintCoordinates(*p.background());
    PM::Object* o = addObject(p, 2, 3, 4, 2, 0xFF0000FFu);
    o->setName("Blue");
    o->setTransparency(40);
    o->setMixOp(3);
    // An object partly left of the picture checks that a negative position survives the stream.
    addObject(p, -1, 0, 2, 2);
    ASSERT_TRUE(p.setCurrentLayer(1));
    p.setModified(true);

    GTmpFileStream stream;
    ASSERT_TRUE(p.writeToStream(stream));
    ASSERT_TRUE(stream.seek(0, 0));
    // The 3x3 start size makes the 8x6 result proof that the read replaced it.
    PM::Picture q(GSize(3, 3));
    ASSERT_TRUE(q.readFromStream(stream));
    EXPECT_EQ(q.layerCount(), 3);
    EXPECT_EQ(q.currentLayerIndex(), 1);
    EXPECT_TRUE(q.isModified());
    EXPECT_EQ(q.size(), GSize(8, 6));
    EXPECT_EQ(q.layer(1)->kind(), 1);
    EXPECT_EQ(q.layer(1)->name(), "Blue");
    EXPECT_EQ(q.layer(1)->transparency(), 40);
    EXPECT_EQ(q.layer(1)->mixOp(), 3);
    EXPECT_EQ(q.layer(2)->position(), GPoint(-1, 0));
    EXPECT_EQ(q.layer(1)->picture(), &q);
    EXPECT_EQ(pixelsOf(*q.background()), pixelsOf(*p.background()));
}

TEST(Picture, FailedReadLeavesThePictureAsItWas)
{
    PM::Picture source(GSize(5, 4));
    paintCoordinates(*source.background());
    addObject(source, 1, 1, 2, 2);
    GTmpFileStream stream;
    ASSERT_TRUE(source.writeToStream(stream));
    // Length of the full stream: header, background and one object.
    const int32_t length = stream.tell();

    // The kind byte of the second record is the first byte after the first record; find it by
    // writing the first part alone.
    PM::Picture firstOnly(GSize(5, 4));
    paintCoordinates(*firstOnly.background());
    GTmpFileStream head;
    ASSERT_TRUE(firstOnly.writeToStream(head));
    // The background-only stream ends where the second record of the full stream begins, which is
    // where its kind byte sits.
    const int32_t secondKindAt = head.tell();

    struct Row {
        const char* what;
        int32_t cutAt;     // the stream ends here
        int32_t kindAt;    // -1, or where a kind byte 7 is written
    };
    const Row rows[] = {
        {"unknown kind of the second record", length, secondKindAt},
        {"stream cut in the second layer's pixels", length - 3, -1},
        {"stream cut in the header", 6, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row copies the full bytes afresh, so one row's kind byte 7 does not reach the
        // others.
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        ASSERT_TRUE(stream.seek(0, 0));
        ASSERT_EQ(stream.read(bytes.data(), length), length);
        if (r.kindAt >= 0)
            bytes[static_cast<size_t>(r.kindAt)] = 7;
        // The memory stream sees only the first `cutAt` bytes.
        GMemStream mem(bytes.data(), r.cutAt, 0);

        PM::Picture target(GSize(3, 2));
        paintCoordinates(*target.background());
        addObject(target, 0, 0, 1, 1, 0xFFABCDEFu);
        const std::vector<uint32_t> before = pixelsOf(*target.background());
        // For each row the read fails and the target keeps its two layers, its 3x2 size, its
        // background pixels and its object's colour.
        EXPECT_FALSE(target.readFromStream(mem));
        EXPECT_EQ(target.layerCount(), 2);
        EXPECT_EQ(target.size(), GSize(3, 2));
        EXPECT_EQ(pixelsOf(*target.background()), before);
        EXPECT_EQ(pixelAt(*target.layer(1), 0, 0), 0xFFABCDEFu);
    }
}

TEST(Picture, WholeBackupRestoresSizeSelectionAndPixels)
{
    PM::Picture p(GSize(6, 4));
    paintCoordinates(*p.background());
    addObject(p, 1, 1, 2, 2, 0xFF00FF00u);
    ASSERT_TRUE(p.selection()->selectRect(0, GRect(1, 1, 3, 2), 0));
    GTmpFileStream backup;
    ASSERT_TRUE(p.saveWholeBackup(backup));
    const std::vector<uint32_t> before = pixelsOf(*p.background());

    // The crop leaves 3x2, as the size check after the failed restore confirms.
    ASSERT_TRUE(p.cropNoUndo(ClipRect(1, 1, 4, 3)));
    ASSERT_TRUE(backup.seek(0, 0));
    // Restores the 6x4 size, the pixels and the 1,1 to 3,2 selection on a 6-wide mask.
    ASSERT_TRUE(p.restoreWholeBackup(backup));
    EXPECT_EQ(p.size(), GSize(6, 4));
    EXPECT_EQ(pixelsOf(*p.background()), before);
    EXPECT_EQ(p.selection()->bounds(), ClipRect(1, 1, 3, 2));
    EXPECT_EQ(p.selection()->width(), 6);

    // A backup cut short changes nothing.
    ASSERT_TRUE(p.cropNoUndo(ClipRect(1, 1, 4, 3)));
    const std::vector<uint32_t> cropped = pixelsOf(*p.background());
    ASSERT_TRUE(backup.seek(0, 0));
    std::vector<uint8_t> bytes(static_cast<size_t>(streamLength(backup)));
    ASSERT_EQ(backup.read(bytes.data(), static_cast<int32_t>(bytes.size())), static_cast<int32_t>(bytes.size()));
    // Dropping the last 5 bytes makes the restore fail, and the cropped size, pixels and selection
    // width stay as they were.
    GMemStream shortBackup(bytes.data(), static_cast<int32_t>(bytes.size()) - 5, 0);
    EXPECT_FALSE(p.restoreWholeBackup(shortBackup));
    EXPECT_EQ(p.size(), GSize(3, 2));
    EXPECT_EQ(pixelsOf(*p.background()), cropped);
    EXPECT_EQ(p.selection()->width(), 3);
}
