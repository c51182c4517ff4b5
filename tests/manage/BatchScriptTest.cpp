// Batch action records and scripts: the target sizes of scale and page size, what each action
// does to a picture, effect records over every layer, and scripts written and read back, with
// damaged and hostile files refused without a read outside their records.
#include "effects/EffectSrv.h"
#include "effects/framework/EffectParamBlock.h"
#include "libs/GCL/StringIds.h"
#include "manage/batch/BatchAction.h"
#include "manage/batch/BatchScript.h"
#include "model/picture/Effect.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/manage/BatchTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Effect ids as createEffect takes them. Scripts written here place the first integer entry's
// minimum, maximum, value and name at 16 + 4, + 8, + 12 and + 16.
constexpr int kNegative = 0;
constexpr int kBrightContrast = 6; // three integer entries

// Fixture for batch records and scripts. It builds scale records field by field and compares
// scripts as strings.
class BatchScriptTest : public batchtest::BatchTest {
protected:
    // Writes each argument into its own field. The bools are stored as 0 or 1 words.
    static BatchAction scale(int w, int h, int wp, int hp, bool percent, bool keep, bool noUp = false,
                             bool noDown = false)
    {
        BatchAction a = BatchAction::newOfKind(BatchActionKind::Scale);
        a.setWord(BatchField::kWidth, w);
        a.setWord(BatchField::kHeight, h);
        a.setWord(BatchField::kWidthPercent, wp);
        a.setWord(BatchField::kHeightPercent, hp);
        a.setWord(BatchField::kUsePercent, percent);
        a.setWord(BatchField::kKeepAspect, keep);
        a.setWord(BatchField::kNoEnlarge, noUp);
        a.setWord(BatchField::kNoReduce, noDown);
        return a;
    }
    // The exact bytes batchScriptBytes makes, as a string, so they can be compared with a file's
    // contents.
    static std::string bytesOf(const std::vector<BatchAction>& actions)
    {
        const std::vector<uint8_t> b = batchScriptBytes(actions);
        return std::string(b.begin(), b.end());
    }
    // Six records: scale, page size, rotate, both mirrors, and an effect with a changed blend
    // mode, transparency and first value.
    static std::vector<BatchAction> someActions()
    {
        BatchAction page = BatchAction::newOfKind(BatchActionKind::PageSize);
        page.setWord(BatchField::kWidth, 640);
        page.setWord(BatchField::kPlacement, 8);
        page.setWord(BatchField::kPaperColour, 0x0000FF);
        BatchAction turn = BatchAction::newOfKind(BatchActionKind::Rotate);
        turn.setWord(BatchField::kAngle, 359);
        BatchAction fx = effectRecord(kBrightContrast);
        fx.setByte(BatchField::kBlendMode, 18);
        fx.setByte(BatchField::kTransparency, 99);
        fx.setWord(16 + 12, 77); // the first entry's value
        return {scale(300, 0, 0, 0, false, true), page, turn, BatchAction::newOfKind(BatchActionKind::MirrorVertical),
                BatchAction::newOfKind(BatchActionKind::MirrorHorizontal), fx};
    }
};

TEST_F(BatchScriptTest, TargetSizesFollowTheRecord)
{
    struct Case {
        const char* name;
        int w0, h0;
        BatchAction action;
        // The expected result. For example, a 400 x 100 box on 100 x 50 scales by min(4, 2) = 2,
        // giving 200 x 100, and 50 percent of 101 x 33 truncates 50.5 and 16.5 to 50 and 16.
        int w, h;
    } cases[] = {
        {"width given, aspect kept", 100, 50, scale(300, 0, 0, 0, false, true), 300, 150},
        {"box keeps proportions", 100, 50, scale(40, 40, 0, 0, false, true), 40, 20},
        {"box, height the tighter", 100, 50, scale(400, 100, 0, 0, false, true), 200, 100},
        {"percent, integer width", 101, 33, scale(0, 0, 50, 0, true, true), 50, 16},
        {"nothing given keeps the size", 100, 50, scale(0, 0, 0, 0, false, true), 100, 50},
        {"no aspect, both given", 100, 50, scale(7, 9, 0, 0, false, false), 7, 9},
        {"tiny percent is at least 1", 10, 10, scale(0, 0, 1, 1, true, false), 1, 1},
        {"huge percent of a wide picture", 30000, 1, scale(0, 0, 8000, 0, true, true), 2400000, 80},
    };
    for (const Case& c : cases) {
        // batchTargetSize only computes the size and does not touch any picture.
        const GSize s = batchTargetSize(c.w0, c.h0, c.action);
        EXPECT_EQ(s.width, c.w) << c.name;
        EXPECT_EQ(s.height, c.h) << c.name;
    }
}

TEST_F(BatchScriptTest, ScaleKeepsTheFlagsAndActionsChangeThePicture)
{
    struct Case {
        const char* name;
        BatchAction action;
        int w, h;
    } cases[] = {
        {"enlarged", scale(300, 0, 0, 0, false, true), 300, 150},
        {"do not enlarge", scale(300, 0, 0, 0, false, true, true), 100, 50},
        {"do not reduce", scale(40, 40, 0, 0, false, true, false, true), 100, 50},
        {"both flags keep the size", scale(300, 0, 0, 0, false, true, true, true), 100, 50},
        {"reduced", scale(40, 40, 0, 0, false, true), 40, 20},
    };
    for (const Case& c : cases) {
        // A new 100 x 50 picture for each case, so no case sees another's result.
        PM::Picture picture(GSize(100, 50));
        // batchScale reports success even when a flag keeps the size unchanged.
        EXPECT_TRUE(batchScale(&picture, c.action));
        EXPECT_EQ(picture.width(), c.w) << c.name;
        EXPECT_EQ(picture.height(), c.h) << c.name;
    }
}

TEST_F(BatchScriptTest, PageSizeAddsOpaquePaperAndRotateZeroChangesNothing)
{
    PM::Picture picture(GSize(4, 2));
    picture.layer(0)->pixMap()->fill(0xFF102030u);
    BatchAction page = BatchAction::newOfKind(BatchActionKind::PageSize);
    page.setWord(BatchField::kWidth, 8);
    page.setWord(BatchField::kHeight, 2);
    page.setWord(BatchField::kKeepAspect, 0);
    page.setWord(BatchField::kPlacement, 0); // top left
    page.setWord(BatchField::kPaperColour, 0x0000FF); // red in the lowest byte
    EXPECT_TRUE(batchPageSize(&picture, page));
    ASSERT_EQ(picture.width(), 8);
    const PixMapARGB32* map = picture.layer(0)->pixMap();
    // With top-left placement, the original pixel stays at (0, 0).
    EXPECT_EQ(map->row(0)[0], 0xFF102030u);
    // Row 1, column 7 lies in the added area to the right of the 4-pixel-wide original. The stored
    // 0x0000FF comes out as opaque ARGB 0xFFFF0000.
    EXPECT_EQ(map->row(1)[7], 0xFFFF0000u) << "paper is red and opaque";

    // All 8 x 2 = 16 pixels, taken before the rotate to compare after it.
    const std::vector<uint32_t> before(map->data(), map->data() + 16);
    // A rotate record as newOfKind makes it must leave all 16 pixels as they were.
    EXPECT_TRUE(batchRotate(&picture, BatchAction::newOfKind(BatchActionKind::Rotate)));
    EXPECT_EQ(std::vector<uint32_t>(picture.layer(0)->pixMap()->data(), picture.layer(0)->pixMap()->data() + 16),
              before);
}

// Rotate 90 followed by Mosaic: the turn is exact (207 x 301 from 301 x 207, no edge of the
// background), so the mosaic's cells, each the colour of its first pixel, stay the picture's own.
TEST_F(BatchScriptTest, RotateByAQuarterThenMosaicKeepsEveryEdge)
{
    constexpr int kMosaic = 32;
    constexpr uint32_t kColour = 0xFF4080C0u;
    // Both quarter turns, the half turn and a negative angle.
    for (int angle : {90, 270, 180, -90}) {
        SCOPED_TRACE(angle);
        PM::Picture picture(GSize(301, 207));
        picture.layer(0)->pixMap()->fill(kColour);
        BatchAction turn = BatchAction::newOfKind(BatchActionKind::Rotate);
        turn.setWord(BatchField::kAngle, angle);
        EXPECT_TRUE(batchRotate(&picture, turn));
        EXPECT_TRUE(batchApplyEffect(&picture, effectRecord(kMosaic), nullptr));
        // Quarter turns swap width and height. The half turn keeps them.
        EXPECT_EQ(picture.size(), angle == 180 ? GSize(301, 207) : GSize(207, 301));
        const PixMapARGB32* map = picture.layer(0)->pixMap();
        // Counts pixels of any other colour. A background edge left by an inexact turn would show
        // up here.
        int other = 0;
        for (int y = 0; y < map->height(); ++y)
            for (int x = 0; x < map->width(); ++x)
                other += map->row(y)[x] != kColour;
        EXPECT_EQ(other, 0) << "pixels not of the picture's colour";
    }
}

TEST_F(BatchScriptTest, AnEffectRunsOverEveryLayerEvenAfterOneRefusesIt)
{
    PM::Picture picture(GSize(4, 4));
    picture.layer(0)->pixMap()->fill(0xFF000000u);
    // A 2 x 2 object at the origin, inserted above the background at index 1 and then filled
    // black.
    ASSERT_TRUE(picture.insertLayer(new PM::Object(GPoint(0, 0), GSize(2, 2), &picture), 1));
    picture.layer(1)->pixMap()->fill(0xFF000000u);
    // The background holds an effect already, so it refuses (and deletes) the batch's effect.
    ASSERT_TRUE(picture.layer(0)->attachEffect(effects->createEffect(kNegative, -1), false));

    TLabel status;
    // The whole run still reports success, although the background refused the effect.
    EXPECT_TRUE(batchApplyEffect(&picture, effectRecord(kNegative), &status));
    // Pixel (1, 1) lies inside the 2 x 2 object. Black inverted gives white, checked on the colour
    // bits only.
    EXPECT_EQ(picture.layer(1)->pixMap()->row(1)[1] & 0xFFFFFFu, 0xFFFFFFu) << "the object was inverted";
    // The status label's text must end in "...".
    EXPECT_EQ(status.Text().substr(status.Text().size() - 3), "...");
    // Removes the effect attached above, so the next run starts without it.
    picture.layer(0)->detachEffect(false, false, true);

    // An id without an effect leaves the picture alone.
    BatchAction none = effectRecord(kNegative);
    // An effect id for which the service makes no effect.
    none.setByte(BatchField::kEffectId, 250);
    EXPECT_TRUE(batchApplyEffect(&picture, none, nullptr));
    // The object stays white, so the record with no effect neither inverted it back nor failed the
    // run.
    EXPECT_EQ(picture.layer(1)->pixMap()->row(1)[1] & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_F(BatchScriptTest, ScriptsReadBackByteForByte)
{
    pmtest::ScratchDir dir;
    std::vector<BatchAction> actions = someActions();
    BatchAction later = BatchAction::newOfKind(BatchActionKind::Rotate);
    // The kind word is set to 7 directly, a kind that newOfKind is not asked for.
    later.setWord(BatchField::kKind, 7); // a kind of a later program is kept as it is
    actions.push_back(later);
    const std::string path = dir.file("round.pvs");
    ASSERT_TRUE(writeBatchScriptFile(path, actions));
    const std::string file = pmtest::ScratchDir::read(path);
    // A script file starts with the four characters "PVS ".
    EXPECT_EQ(file.substr(0, 4), "PVS ");
    // The file's bytes are exactly those batchScriptBytes makes for the same list.
    EXPECT_EQ(file, bytesOf(actions));

    std::vector<BatchAction> back;
    ASSERT_EQ(readBatchScriptFile(path, back), ScriptReadResult::Done);
    ASSERT_EQ(back.size(), actions.size());
    for (std::size_t i = 0; i < back.size(); ++i)
        EXPECT_TRUE(back[i] == actions[i]) << "record " << i;
    // The blend mode at byte 10 and the transparency at byte 11 survive the round trip.
    EXPECT_EQ(back[5].byteAt(10), 18);
    EXPECT_EQ(back[5].byteAt(11), 99);
    // A record of kind 7 reads back intact but has an empty name.
    EXPECT_EQ(batchActionName(back[6]), GString(""));

    // A held byte 9 never reaches the file, and a read clears it.
    actions[5].setByte(9, 0x5A);
    EXPECT_EQ(bytesOf(actions), file);
    std::string patched = file;
    // The effect record is second to last, so it starts at the file's size minus the sizes of the
    // last two records.
    const std::size_t fxAt = patched.size() - std::size_t(later.size()) - std::size_t(actions[5].size());
    patched[fxAt + 9] = 0x5A;
    back.clear();
    ASSERT_EQ(readBatchScript(reinterpret_cast<const uint8_t*>(patched.data()), patched.size(), back),
              ScriptReadResult::Done);
    // Byte 9 set in the file reads back as 0.
    EXPECT_EQ(back[5].byteAt(9), 0);
}

TEST_F(BatchScriptTest, OtherFilesAreNoScriptAndLeaveTheList)
{
    // Four near misses: a zero fourth character, a wrong fourth character, lower case, and a
    // 2-byte file.
    for (const std::string& bytes : {std::string("PVS\0\0\0\0\0", 8), std::string("PVSX\0\0\0\0", 8),
                                    std::string("pvs \0\0\0\0", 8), std::string("PV")}) {
        std::vector<BatchAction> actions = someActions();
        EXPECT_EQ(readBatchScript(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), actions),
                  ScriptReadResult::NotScript);
        // On NotScript the list is left as it was, still six records.
        EXPECT_EQ(actions.size(), someActions().size());
    }
    std::vector<BatchAction> actions = someActions();
    // A valid header with a count of zero reads as Done and leaves the list empty.
    const std::string empty("PVS \0\0\0\0", 8);
    EXPECT_EQ(readBatchScript(reinterpret_cast<const uint8_t*>(empty.data()), empty.size(), actions),
              ScriptReadResult::Done);
    EXPECT_TRUE(actions.empty());
    // A path in a folder that does not exist gives CannotOpen rather than NotScript.
    EXPECT_EQ(readBatchScriptFile("/nonexistent/folder/x.pvs", actions), ScriptReadResult::CannotOpen);
}

TEST_F(BatchScriptTest, DamagedRecordsEndTheReadAndKeepWhatCameBefore)
{
    const std::vector<BatchAction> good = someActions();
    const std::string whole = bytesOf({good[0], good[1], good[5]});
    // The 8-byte file header, then the first two records, so thirdAt is where the effect record's
    // bytes begin.
    const std::size_t thirdAt = 8 + 52 + 48;

    // Each case: the third record replaced by these bytes (the count still says 3).
    auto word = [](int32_t v) {
        std::string s(4, '\0');
        writeBlockInt(reinterpret_cast<uint8_t*>(s.data()), v);
        return s;
    };
    // A copy of the whole effect record with the bytes at offset replaced by with.
    auto patchedFx = [&](std::size_t offset, const std::string& with) {
        std::string r = whole.substr(thirdAt);
        r.replace(offset, with.size(), with);
        return r;
    };
    // Sixty-four 'A's fill the first entry's 64-byte name at 16 + 16 and leave it no terminator.
    std::string unterminated = patchedFx(16 + 16, std::string(64, 'A'));
    BatchAction wide = scale(1000000000, 0, 0, 0, false, true);
    BatchAction negative = scale(-1, 0, 0, 0, false, true);
    BatchAction rotate = BatchAction::newOfKind(BatchActionKind::Rotate);
    rotate.setWord(BatchField::kAngle, 360);
    // A rotate record's first 20 bytes, grown to 24 with zeros and its size word rewritten to 24.
    BatchAction longRotate = BatchAction::fromBytes(rotate.data(), 20);
    std::vector<uint8_t> padded(longRotate.data(), longRotate.data() + 20);
    padded.resize(24, 0);
    writeBlockInt(padded.data(), 24);
    struct Case {
        const char* name;
        // The bytes that stand in the third record's place. "Size 2^31" writes INT32_MIN, and
        // "size far past the cap" is a size near INT32_MAX with only 68 bytes after it.
        std::string third;
    } cases[] = {
        {"cut inside the third record", whole.substr(thirdAt, 40)},
        {"cut inside its size word", whole.substr(thirdAt, 2)},
        {"size 8", word(8) + word(5) + std::string(16, '\0')},
        {"size 2^31", word(int32_t(0x80000000u)) + word(5)},
        {"size far past the cap", word(0x7FFFFFF0) + word(7) + std::string(64, '\0')},
        {"effect record not its block's size", patchedFx(0, word(int32_t(good[5].size() + 4))) + word(0)},
        {"entry past the end", patchedFx(12, word(4))},
        {"entry of an unknown kind", patchedFx(16, word(9))},
        {"unterminated name", unterminated},
        {"blend mode 40", patchedFx(10, std::string(1, char(40)))},
        {"transparency 100", patchedFx(11, std::string(1, char(100)))},
        {"no such effect", patchedFx(8, std::string(1, char(250)))},
        {"width of 10^9", bytesOf({wide}).substr(8)},
        {"negative width", bytesOf({negative}).substr(8)},
        {"angle 360", bytesOf({rotate}).substr(8)},
        {"rotate of another size", std::string(padded.begin(), padded.end())},
    };
    for (const Case& c : cases) {
        // A heap block of exactly the file's size, so that a read past it is caught.
        const std::string text = whole.substr(0, thirdAt) + c.third;
        // A vector sized exactly to the text, so that any read past its end leaves the heap block.
        std::vector<uint8_t> file(text.begin(), text.end());
        std::vector<BatchAction> actions;
        // Every case reads as Damaged.
        EXPECT_EQ(readBatchScript(file.data(), file.size(), actions), ScriptReadResult::Damaged) << c.name;
        // The two records before the damage are still in the list, equal to the originals.
        ASSERT_EQ(actions.size(), 2u) << c.name;
        EXPECT_TRUE(actions[1] == good[1]) << c.name;
    }
}

TEST_F(BatchScriptTest, LoadedEffectEntriesTakeTheProgramsNamesAndRangesButKeepValues)
{
    BatchAction stored = effectRecord(kBrightContrast);
    const BatchAction fresh = stored;
    // The first integer entry as an older program stored it: other range, other name, a value
    // outside the present range.
    stored.setWord(16 + 4, -5);
    stored.setWord(16 + 8, 5);
    stored.setWord(16 + 12, 300);
    // "Old name" with its terminator, 9 bytes.
    std::memcpy(stored.data() + 16 + 16, "Old name", 9);
    std::vector<BatchAction> back;
    const std::string file = bytesOf({stored});
    ASSERT_EQ(readBatchScript(reinterpret_cast<const uint8_t*>(file.data()), file.size(), back),
              ScriptReadResult::Done);
    ASSERT_EQ(back.size(), 1u);
    // The minimum and maximum are taken from the effect's present block, not from the file.
    EXPECT_EQ(back[0].word(16 + 4), fresh.word(16 + 4));
    EXPECT_EQ(back[0].word(16 + 8), fresh.word(16 + 8));
    // The stored value of 300 is kept, even though it lies outside the present range.
    EXPECT_EQ(back[0].word(16 + 12), 300);
    // The name likewise comes from the present block.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back[0].data() + 32)),
              std::string(reinterpret_cast<const char*>(fresh.data() + 32)));
}

TEST_F(BatchScriptTest, AFailedWriteSaysSoAndLeavesWhatWasThere)
{
    pmtest::ScratchDir dir;
    // A folder that does not exist makes the write fail.
    EXPECT_FALSE(writeBatchScriptFile(dir.file("missing/x.pvs"), someActions()));
    // A folder in the script's place cannot be replaced: the write fails after the bytes were
    // written aside, and the folder keeps its file.
    std::filesystem::create_directory(dir.file("taken.pvs"));
    const std::string inside = dir.write("taken.pvs/keep", "old contents");
    // A folder in the script's place makes the write fail, and the file inside that folder keeps
    // its contents.
    EXPECT_FALSE(writeBatchScriptFile(dir.file("taken.pvs"), someActions()));
    EXPECT_EQ(pmtest::ScratchDir::read(inside), "old contents");

    const std::string path = dir.write("old.pvs", "old contents");
    ASSERT_TRUE(writeBatchScriptFile(path, someActions()));
    // An existing file is replaced by the whole script.
    EXPECT_EQ(pmtest::ScratchDir::read(path), bytesOf(someActions()));
}

} // namespace
