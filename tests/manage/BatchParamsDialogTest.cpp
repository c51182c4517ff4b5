// The batch parameters dialog offscreen with typed input: sizes kept in their ranges, empty
// fields, effect rows beyond the eighth left alone, Cancel and the close box writing nothing, and
// the paper colour's swatch.
#include "libs/GUI/NumberEdit.h"
#include "manage/batch/BatchParamsDialog.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/Graphics.h"
#include "tests/manage/BatchTestSupport.h"
#include "ui/controls/MyColorDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace BatchField;

// Fixture for TBatchParamsDialog: run() drives the dialog on a record, tenEntries() builds an
// effect record byte by byte, and swatchIs() reads the paper colour's glyph.
class BatchParamsDialogTest : public batchtest::BatchTest {
protected:
    // Shows the dialog on the record, runs f inside its loop and answers the modal result.
    static int run(BatchAction& record, std::function<void(TBatchParamsDialog&)> f)
    {
        // The dialog has no owner. The record pointer must be set before ShowModal, because the
        // dialog's fields already hold the record's values when f runs, and OK writes back into
        // it.
        TBatchParamsDialog dialog(nullptr);
        dialog.record = &record;
        // f runs once the modal loop is up. If a failed check leaves the dialog open, closer
        // cancels it, so ShowModal still returns and the test goes on.
        whenModal([&] { f(dialog); }, closer(dialog));
        return dialog.ShowModal();
    }

    // An effect record of integer, text and switch entries, ten in all.
    static BatchAction tenEntries()
    {
        // A zeroed 16-byte header comes first. Its size and count words are filled in at the end,
        // once every entry has been appended.
        std::vector<uint8_t> b(16, 0);
        // Appends one 4-byte integer in the block's byte order, as writeBlockInt writes it.
        auto word = [&b](int32_t v) {
            uint8_t w[4];
            writeBlockInt(w, v);
            b.insert(b.end(), w, w + 4);
        };
        // Appends a fixed-width field of n bytes, zero-padded. s must be shorter than n so that a
        // terminator remains.
        auto chars = [&b](const std::string& s, std::size_t n) {
            std::vector<uint8_t> t(n, 0);
            std::memcpy(t.data(), s.data(), s.size());
            b.insert(b.end(), t.begin(), t.end());
        };
        // Entry 0 is an integer: kind 0, range -10 to 10, value 5 and a 64-byte name, 4 + 4 + 4 +
        // 4 + 64 = 80 bytes in all.
        word(0), word(-10), word(10), word(5), chars("Amount", 64);
        // Entry 1 is text: kind 2, a 256-byte text and a 64-byte name, 324 bytes in all.
        word(2), chars("hello", 256), chars("Caption", 64);
        // Entries 2 to 9 are switches: kind 1, value 1 (ticked) and a 64-byte name, 72 bytes each.
        // The record totals 16 + 80 + 324 + 8 * 72 = 996 bytes.
        for (int i = 2; i < 10; ++i)
            word(1), word(1), chars("Switch " + std::to_string(i), 64);
        // Header word 0 holds the whole record's size and the word at 12 holds the entry count,
        // 10.
        writeBlockInt(b.data(), int32_t(b.size()));
        writeBlockInt(b.data() + 4, 1);
        writeBlockInt(b.data() + 12, 10);
        // The dialog must show these two bytes as the mode box's index 3 and the transparency bar
        // and edit at 40.
        b[kBlendMode] = 3;
        b[kTransparency] = 40;
        return BatchAction::fromBytes(b.data(), b.size());
    }

    // The glyph pixel at (x, y) as 0xRRGGBB.
    static uint32_t glyphPixel(TBitmap& glyph, int x, int y)
    {
        // Reads one 32-bit pixel from the scan line and drops the top byte, so alpha never takes
        // part in a comparison.
        return static_cast<const uint32_t*>(glyph.ScanLine(y))[x] & 0xFFFFFF;
    }
    static bool swatchIs(TBitmap& glyph, uint32_t rgb)
    {
        // Every pixel of the inner rectangle, x from 3 to 21 and y from 2 to 14, must be the
        // colour.
        for (int y = 2; y < 15; ++y)
            for (int x = 3; x < 22; ++x)
                if (glyphPixel(glyph, x, y) != rgb)
                    return false;
        // The pixels (1, 1) and (22, 15), just outside that rectangle, must differ, so a glyph
        // filled edge to edge in the colour fails.
        return glyphPixel(glyph, 1, 1) != rgb && glyphPixel(glyph, 22, 15) != rgb;
    }
};

TEST_F(BatchParamsDialogTest, SizesAreKeptInTheirRangesAndEmptyFieldsAreZero)
{
    struct Case {
        const char* name;
        bool percent;   // the user picks percent first
        int field;      // the edited field
        std::string typed;
        // The value the edited field must hold after OK. 40000 pixels is cut to 32000, 9000
        // percent to 8000, and an emptied field stores 0.
        int stored;
    } cases[] = {
        {"pixels above the range", false, kWidth, "40000", 32000},
        {"percent above the range", true, kWidthPercent, "9000", 8000},
        {"height in pixels", false, kHeight, "250", 250},
        {"emptied width", false, kWidth, "", 0},
    };
    for (const Case& c : cases) {
        // Scale and page size are checked through the same block fields, so every case runs on
        // both kinds.
        for (BatchActionKind kind : {BatchActionKind::Scale, BatchActionKind::PageSize}) {
            BatchAction record = BatchAction::newOfKind(kind);
            // A width of 17 shows that the field is filled from the record. The height stays 0 and
            // must show as an empty field.
            record.setWord(kWidth, 17);
            // A copy of the record, kept to check the size fields that a case does not edit.
            const BatchAction before = record;
            EXPECT_EQ(run(record, [&](TBatchParamsDialog& d) {
                          const auto& b = kind == BatchActionKind::Scale ? d.ScaleBlock() : d.PageBlock();
                          EXPECT_EQ(b.widthPixels->Text(), "17");
                          EXPECT_EQ(b.heightPixels->Text(), "") << "a 0 shows as an empty field";
                          // Ticking the percent radio must enable the percent field. In the pixel
                          // cases it stays disabled.
                          if (c.percent)
                              tick(*b.percentRadio);
                          EXPECT_EQ(b.widthPercent->Enabled(), c.percent);
                          TEdit* edit = c.field == kWidth      ? b.widthPixels.get()
                                        : c.field == kHeight   ? b.heightPixels.get()
                                                               : b.widthPercent.get();
                          retype(*edit, c.typed);
                          // OK writes the fields back into the record and ends the loop with mrOk.
                          click(d.OkButton());
                      }),
                      mrOk)
                << c.name;
            EXPECT_EQ(record.word(c.field), c.stored) << c.name;
            // kUsePercent follows the radio: it is 1 only when percent was ticked.
            EXPECT_EQ(record.word(kUsePercent), c.percent ? 1 : 0) << c.name;
            // The other three size fields keep their record values. For example, the width stays
            // 17 when only the height is typed.
            for (int other : {kWidth, kHeight, kWidthPercent, kHeightPercent})
                if (other != c.field) {
                    EXPECT_EQ(record.word(other), before.word(other)) << c.name;
                }
        }
    }
}

TEST_F(BatchParamsDialogTest, AnEffectShowsEightEntriesAndKeepsTheRest)
{
    BatchAction record = tenEntries();
    const BatchAction before = record;
    ASSERT_EQ(run(record, [&](TBatchParamsDialog& d) {
                  // These come from the blend mode byte 3 and the transparency byte 40 set in
                  // tenEntries. Both the bar and its edit show 40.
                  EXPECT_EQ(d.FModeBox()->ItemIndex(), 3);
                  EXPECT_EQ(d.FTransBar()->Position(), 40);
                  EXPECT_EQ(d.FTransEdit()->Position(), 40);
                  const auto& number = d.ParamRow(0);
                  // An integer entry shows a bar and hides the check box. Its label is the stored
                  // name followed by a colon.
                  EXPECT_TRUE(number.bar->Visible());
                  EXPECT_FALSE(number.check->Visible());
                  EXPECT_EQ(number.label->Caption(), "Amount:");
                  // The bar's range comes from the entry's minimum and maximum words, -10 and 10.
                  EXPECT_EQ(number.bar->Min(), -10);
                  EXPECT_EQ(number.bar->Max(), 10);
                  EXPECT_EQ(number.number->Position(), 5);
                  EXPECT_EQ(d.ParamRow(1).text->Text(), "hello");
                  EXPECT_EQ(d.ParamRow(1).label->Caption(), "Caption:");
                  // Every row from 2 to the last shown row is a switch, ticked because each stored
                  // value is 1.
                  for (int k = 2; k < TBatchParamsDialog::kRows; ++k) {
                      EXPECT_TRUE(d.ParamRow(k).check->Visible()) << k;
                      EXPECT_TRUE(d.ParamRow(k).check->Checked()) << k;
                  }
                  EXPECT_EQ(d.ParamRow(7).check->Text(), "Switch 7");
                  // The user unticks the last shown switch, types a text and moves the number.
                  tick(*d.ParamRow(7).check);
                  retype(*d.ParamRow(1).text, "bye");
                  d.ParamRow(0).bar->SetFocus();
                  // One Right step moves the bar from 5 to 6, and the linked number field follows
                  // it.
                  pmtest::keyClick(*d.ParamRow(0).bar, Qt::Key_Right);
                  EXPECT_EQ(number.number->Position(), 6) << "the bar moves its field";
                  click(d.OkButton());
              }),
              mrOk);
    // Entry 0's value word sits at 16 + 12: after the header, then the kind, minimum and maximum
    // words.
    EXPECT_EQ(record.word(16 + 12), 6);
    // The text starts 16 + 80 + 4 bytes in, past the header, entry 0 and the text entry's kind
    // word. The typed text must end with a terminator.
    EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 16 + 80 + 4), "bye");
    // Row 7 holds the eighth entry: 16 + 80 + 324 + 5 * 72 = 780, past the header, the integer and
    // text entries and five switches.
    const int eighth = 16 + 80 + 324 + 5 * 72;
    // The switch's value word follows its 4-byte kind word.
    EXPECT_EQ(record.word(eighth + 4), 0) << "the eighth entry was unticked";
    // The ninth and tenth entries, 2 * 72 bytes starting right after the eighth, have no row in
    // the dialog and must match the earlier copy byte for byte.
    EXPECT_EQ(std::memcmp(record.data() + eighth + 72, before.data() + eighth + 72, 2 * 72), 0)
        << "the ninth and tenth entries keep their bytes";
    EXPECT_EQ(record.byteAt(kBlendMode), 3);
    EXPECT_EQ(record.byteAt(kTransparency), 40);
}

TEST_F(BatchParamsDialogTest, CancelAndTheCloseBoxLeaveTheRecord)
{
    BatchAction rotate = BatchAction::newOfKind(BatchActionKind::Rotate);
    rotate.setWord(kAngle, 90);
    // A default scale, a default page size, a rotate at 90 and the ten-entry effect. Each has its
    // own editing path below.
    const BatchAction records[] = {BatchAction::newOfKind(BatchActionKind::Scale),
                                   BatchAction::newOfKind(BatchActionKind::PageSize), rotate, tenEntries()};
    for (bool closeBox : {false, true}) {
        for (const BatchAction& original : records) {
            BatchAction record = original;
            EXPECT_EQ(run(record, [&](TBatchParamsDialog& d) {
                          // Something changed first, then given up.
                          if (record.kind() == int32_t(BatchActionKind::Rotate)) {
                              EXPECT_EQ(d.RotEdit()->Position(), 90);
                              d.RotBar()->SetFocus();
                              pmtest::keyClick(*d.RotBar(), Qt::Key_Right);
                          } else if (record.kind() == int32_t(BatchActionKind::Effect)) {
                              tick(*d.ParamRow(2).check);
                          } else {
                              const auto& b = record.kind() == int32_t(BatchActionKind::Scale) ? d.ScaleBlock()
                                                                                                : d.PageBlock();
                              retype(*b.widthPixels, "5");
                              tick(*b.keepAspect);
                          }
                          // The close box must end the dialog with mrCancel just as the Cancel
                          // button does.
                          if (closeBox)
                              d.Close();
                          else
                              click(d.CancelButton());
                      }),
                      mrCancel);
            // After either way of leaving, the edited copy must still equal the record it was
            // copied from.
            EXPECT_TRUE(record == original) << "kind " << original.kind() << (closeBox ? ", close box" : ", Cancel");
        }
    }
}

TEST_F(BatchParamsDialogTest, ThePaperSwatchShowsTheColourBeforeAndAfterChoosing)
{
    BatchAction record = BatchAction::newOfKind(BatchActionKind::PageSize);
    // The colour word keeps red in its lowest byte, so the stored 0x0000FF must appear in the
    // glyph as RGB 0xFF0000.
    record.setWord(kPaperColour, 0x0000FF); // red
    ASSERT_EQ(run(record, [&](TBatchParamsDialog& d) {
                  EXPECT_TRUE(swatchIs(d.PaperGlyph(), 0xFF0000)) << "red before choosing";
                  // Queued before the click. Once the colour dialog is modal, it checks that the
                  // stored word arrives unchanged, picks green and closes with OK.
                  whenModal([] {
                      TMyColorDialog* colours = TMyColorDialog::current();
                      ASSERT_NE(colours, nullptr);
                      EXPECT_EQ(colours->Color, 0x0000FFu);
                      colours->Color = 0x00FF00; // green
                      colours->SetModalResult(mrOk);
                  });
                  // The click runs the colour dialog modally, nested inside this dialog's loop.
                  // The queued code above answers it.
                  click(*d.PPaperColor());
                  // Green is 0x00FF00 in both byte orders, so the glyph and the stored word must
                  // read the same value.
                  EXPECT_TRUE(swatchIs(d.PaperGlyph(), 0x00FF00)) << "green after choosing";
                  click(d.OkButton());
              }),
              mrOk);
    // OK stores the chosen colour in the record's kPaperColour word.
    EXPECT_EQ(record.word(kPaperColour), 0x00FF00);
}

} // namespace
