// The scale and canvas-size dialogs typed into and clicked through their windows: sizes in pixels
// and percent with the aspect ratio kept, bad entries restored, aspect presets that keep or cut,
// the paper swatch, and the choices that come back in the next dialog only after OK.
#include "dialogs/picture/TPageSizeDialog.h"
#include "dialogs/picture/TSizeDialog.h"
#include "libs/GUI/NumberEdit.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Grids.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "ui/GammaTables.h"

#include <string>
#include <vector>

namespace {

// Resets the remembered choices of both dialogs before and after each test, because a dialog
// constructed after an OK starts from what that OK confirmed, and a choice left over from one test
// would change the next test's starting values.
class SizeDialogsTest : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        TSizeDialog::ResetRemembered();
        TPageSizeDialog::ResetRemembered();
    }
    void TearDown() override
    {
        TSizeDialog::ResetRemembered();
        TPageSizeDialog::ResetRemembered();
        // Turns display gamma off again, because the swatch test switches it on with an exponent
        // of 2 and the other tests expect colours to pass through unchanged.
        buildGammaTables(displayGammaTables(), false, 1, 1, 1);
    }
    // Clicks into the field, selects its text and types over it ("" empties it).
    static void retype(TCustomEdit& field, const std::string& text)
    {
        click(field);
        pmtest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        // Typing nothing would leave the selected text in place, so Backspace deletes the
        // selection to give a field that is truly empty.
        if (text.empty())
            pmtest::keyClick(field, Qt::Key_Backspace);
        type(field, text);
    }
    // Types at the end of the field's text.
    static void append(TEdit& field, const std::string& text)
    {
        // End puts the caret after the current text, so the typed letters join it: with "640" in
        // the field, typing "x" gives "640x", which is not a number.
        click(field);
        pmtest::keyClick(field, Qt::Key_End);
        type(field, text);
    }
    // A click on the box or button of a check box or radio button, left of its text.
    static void tick(TWinControl& control) { pmtest::mouseClick(control, TPoint(6, control.Height() / 2)); }
    // Chooses the item with the keyboard, as a user steps through a closed list.
    static void choose(TComboBox& box, int index)
    {
        // Focus makes the arrow keys reach this box. The loop stops after 10 steps so that a box
        // that ignores the keys cannot loop forever, and the assert then reports the row it
        // stopped on.
        box.SetFocus();
        for (int i = 0; i < 10 && box.ItemIndex() != index; ++i)
            pmtest::keyClick(box, box.ItemIndex() < index ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(box.ItemIndex(), index);
    }
    template <class Dialog>
    static std::function<bool()> closer(Dialog& dialog)
    {
        // Counts the dialog as open only while it is modal and has no result yet. In that case it
        // cancels the dialog and returns true; otherwise it does nothing and returns false.
        return [&dialog] {
            const bool open = dialog.Modal() && dialog.ModalResult() == mrNone;
            if (open)
                dialog.CancelClick();
            return open;
        };
    }
    // Gives the texts in the same order as Case::shown below: pixels x, pixels y, percent x,
    // percent y.
    static std::vector<std::string> texts(const TSizeDialog& d)
    {
        return {d.PixelX()->Text(), d.PixelY()->Text(), d.ProzX()->Text(), d.ProzY()->Text()};
    }
    static std::vector<int> size(const TPageSizeDialog& d) { return {d.GetWidth(), d.GetHeight()}; }
};

} // namespace

TEST_F(SizeDialogsTest, ScaleKeepsTheRatioAndRestoresBadEntries)
{
    TSizeDialog dialog(nullptr);
    dialog.SetSize(640, 480);
    // The resolution is set after SetSize, and the field is expected to show 300, so SetSize must
    // not overwrite it.
    dialog.DpiX = 300;
    dialog.DpiY = 150;
    EXPECT_EQ(std::string(dialog.GetCaption().c_str()), "Scale");
    EXPECT_EQ(dialog.InterpolationGroup()->ItemCount(), 3);
    EXPECT_EQ(dialog.InterpolationGroup()->Item(2), "Cubic (slow)");
    whenModal([&] {
        EXPECT_EQ(dialog.DpiXEdit()->Text(), "300") << "the resolution set after the size shows";
        EXPECT_EQ(dialog.DpiYArrows()->Position(), 150);
        EXPECT_EQ(texts(dialog), (std::vector<std::string>{"640", "480", "100", "100"}));
        EXPECT_TRUE(dialog.RatioBox()->Checked());
        EXPECT_EQ(dialog.GetInterpolation(), 1);

        struct Case {
            TEdit* field;
            bool append;   // typed at the end instead of over the text
            std::string typed;
            std::vector<std::string> shown;   // pixels x, y, percent x, y
            int width, height;
        };
        // Each case starts from the state the previous case left, and percents stay relative to
        // the 640 x 480 given to SetSize. For example, a height of 120 gives a width of 120 * 640
        // / 480 = 160 at 25%, and 10% typed into ProzY gives 64 x 48 even though the case before
        // it left the picture at 1280 x 960.
        const Case cases[] = {
            {dialog.PixelX(), false, "320", {"320", "240", "50", "50"}, 320, 240},
            // The height's percent repeats the width's, not its own 52.08.
            {dialog.PixelX(), false, "333", {"333", "250", "52", "52"}, 333, 250},
            // Emptied: the empty text is 0, below the minimum 1.
            {dialog.PixelX(), false, "", {"1", "1", "0", "0"}, 1, 1},
            {dialog.PixelX(), false, "640", {"640", "480", "100", "100"}, 640, 480},
            // Letters bring the last width back.
            {dialog.PixelX(), true, "x", {"640", "480", "100", "100"}, 640, 480},
            {dialog.PixelY(), false, "120", {"160", "120", "25", "25"}, 160, 120},
            {dialog.PixelX(), false, "40000", {"32000", "24000", "5000", "5000"}, 32000, 24000},
            {dialog.ProzX(), false, "200", {"1280", "960", "200", "200"}, 1280, 960},
            {dialog.ProzY(), false, "10", {"64", "48", "10", "10"}, 64, 48},
        };
        // The order matters: the "x" case can only bring back 640 because the case just before it
        // set 640.
        for (const Case& c : cases) {
            if (c.append)
                append(*c.field, c.typed);
            else
                retype(*c.field, c.typed);
            EXPECT_EQ(texts(dialog), c.shown) << '"' << c.typed << '"';
            EXPECT_EQ(dialog.GetWidth(), c.width) << '"' << c.typed << '"';
            EXPECT_EQ(dialog.GetHeight(), c.height) << '"' << c.typed << '"';
        }

        // Without the ratio the height stays; ticking it again derives the height anew.
        tick(*dialog.RatioBox());
        ASSERT_FALSE(dialog.RatioBox()->Checked());
        retype(*dialog.PixelX(), "100");
        EXPECT_EQ(dialog.GetHeight(), 48);
        // 100 / 640 is 15.625 percent, and the field shows 15.
        EXPECT_EQ(dialog.ProzX()->Text(), "15");
        tick(*dialog.RatioBox());
        // With the ratio ticked again, the height comes from the width and the original ratio: 100
        // * 480 / 640 = 75.
        EXPECT_EQ(dialog.GetHeight(), 75);
        EXPECT_EQ(dialog.PixelY()->Text(), "75");

        // Button 2 is "Cubic (slow)". A resolution of 20000 is above the upper limit of 10000 that
        // is checked after OK.
        tick(*dialog.InterpolationGroup()->Button(2));
        retype(*dialog.DpiXEdit(), "20000");
        click(dialog.OkButton());
    }, closer(dialog));
    ASSERT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(dialog.GetInterpolation(), 2);
    EXPECT_EQ(dialog.DpiX, 10000) << "kept within 1..10000";
    EXPECT_EQ(dialog.DpiY, 150);

    // The dialog is constructed after the OK above, so it starts from the interpolation and ratio
    // that the OK confirmed.
    TSizeDialog next(nullptr);
    EXPECT_EQ(next.GetInterpolation(), 2) << "the choice confirmed comes back";
    EXPECT_TRUE(next.RatioBox()->Checked());
}

TEST_F(SizeDialogsTest, ScaleByOnePercentOfANarrowPictureGivesOnePixel)
{
    TSizeDialog dialog(nullptr);
    dialog.SetSize(50, 40);
    whenModal([&] {
        retype(*dialog.ProzX(), "1");
        // Width 50 at 1% is 0.5 and height 40 at 1% is 0.4; both are raised to 1, the smallest
        // size allowed.
        EXPECT_EQ(dialog.PixelX()->Text(), "1") << "0.5 pixels are raised to 1";
        EXPECT_EQ(dialog.GetWidth(), 1);
        EXPECT_EQ(dialog.GetHeight(), 1);
        // Choices made but cancelled are not remembered.
        tick(*dialog.RatioBox());
        tick(*dialog.InterpolationGroup()->Button(0));
        click(dialog.CancelButton());
    }, closer(dialog));
    // After Cancel, the next dialog still has the ratio ticked and interpolation 1, the state
    // ResetRemembered gives, not the ratio and interpolation changed above.
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    TSizeDialog next(nullptr);
    EXPECT_TRUE(next.RatioBox()->Checked());
    EXPECT_EQ(next.GetInterpolation(), 1);
}

TEST_F(SizeDialogsTest, CanvasPresetsKeepTheWholePictureOrCutTheOverlap)
{
    struct Case {
        int oldWidth, oldHeight, preset;
        bool crop;
        int width, height;
    };
    // With preset 4 (16:9), 640 x 480 either grows to 480 * 16 / 9 = 853.33, shown as 853 wide
    // (keep), or is cut to 640 * 9 / 16 = 360 high (crop). Preset 5 (2:3) gives 640 x 960 or 320 x
    // 480, and preset 0 (1:1) gives 640 x 640 or 480 x 480. The 1-pixel cases check that no side
    // falls below 1.
    const Case cases[] = {
        {640, 480, 4, false, 853, 480}, {640, 480, 4, true, 640, 360},  {640, 480, 5, false, 640, 960},
        {640, 480, 5, true, 320, 480},  {640, 480, 0, false, 640, 640}, {640, 480, 0, true, 480, 480},
        {1, 1, 0, true, 1, 1},          {1, 1, 8, true, 1, 1},          {1, 1, 4, true, 1, 1},
        {1, 1, 8, false, 1, 2},         {1, 1, 4, false, 2, 1},
        {1, 200, 4, true, 1, 1},        {200, 1, 8, true, 1, 1},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        ASSERT_TRUE(TPageSizeDialog::PresetSize(c.preset, c.crop, c.oldWidth, c.oldHeight, w, h));
        EXPECT_EQ(w, c.width) << c.oldWidth << "x" << c.oldHeight << " preset " << c.preset << " crop " << c.crop;
        EXPECT_EQ(h, c.height) << c.oldWidth << "x" << c.oldHeight << " preset " << c.preset << " crop " << c.crop;
    }
    int w = 0, h = 0;
    // The list has 9 presets (0..8), so -1 and 9 fall outside it and PresetSize returns false.
    EXPECT_FALSE(TPageSizeDialog::PresetSize(-1, false, 640, 480, w, h));
    EXPECT_FALSE(TPageSizeDialog::PresetSize(9, false, 640, 480, w, h));
}

TEST_F(SizeDialogsTest, CanvasSizeFromPresetsAndTypingAndItsChoicesAfterOk)
{
    {
        TPageSizeDialog dialog(nullptr);
        dialog.SetSize(640, 480);
        EXPECT_EQ(dialog.PositionBox()->ItemIndex(), 4);
        EXPECT_EQ(dialog.PositionBox()->Items()[4], "Center");
        EXPECT_EQ(dialog.AspectList()->Items().Count(), 9);
        whenModal([&] {
            EXPECT_EQ(dialog.SizeLabel()->Caption(), "Original size: 640 x 480 pixels");
            EXPECT_EQ(dialog.WidthEdit()->Text(), "640");
            // Keep and Crop apply only to a preset, so with no preset chosen they are disabled.
            EXPECT_FALSE(dialog.RadioKeep()->Enabled()) << "no preset chosen";
            EXPECT_TRUE(dialog.RadioKeep()->Checked());

            choose(*dialog.AspectList(), 4);   // 16:9
            EXPECT_EQ(size(dialog), (std::vector<int>{853, 480}));
            EXPECT_EQ(dialog.WidthEdit()->Text(), "853");
            EXPECT_FALSE(dialog.SizeRelation()->Checked()) << "a preset unticks the ratio";
            EXPECT_TRUE(dialog.RadioCrop()->Enabled());
            tick(*dialog.RadioCrop());
            EXPECT_EQ(size(dialog), (std::vector<int>{640, 360}));
            EXPECT_EQ(dialog.HeightEdit()->Text(), "360");
            EXPECT_EQ(dialog.AspectList()->ItemIndex(), 4) << "the written sizes keep the preset";

            // Typing a size clears the preset and disables the two choices.
            retype(*dialog.WidthEdit(), "700");
            EXPECT_EQ(dialog.AspectList()->ItemIndex(), -1);
            EXPECT_FALSE(dialog.RadioKeep()->Enabled());
            EXPECT_FALSE(dialog.RadioCrop()->Enabled());
            EXPECT_EQ(size(dialog), (std::vector<int>{700, 360})) << "the ratio is off";

            // Ticking the ratio derives the height from the width.
            tick(*dialog.SizeRelation());
            EXPECT_EQ(size(dialog), (std::vector<int>{700, 525}));
            retype(*dialog.HeightEdit(), "240");
            EXPECT_EQ(size(dialog), (std::vector<int>{320, 240}));
            EXPECT_EQ(dialog.WidthEdit()->Text(), "320");
            retype(*dialog.HeightEdit(), "99999");
            EXPECT_EQ(dialog.HeightEdit()->Text(), "32000");

            // The preset is applied to the original 640 x 480 and not to the 320 x 32000 typed
            // above, so cropping to 2:3 gives 320 x 480.
            choose(*dialog.AspectList(), 5);   // 2:3, cropping still chosen
            EXPECT_EQ(size(dialog), (std::vector<int>{320, 480}));
            tick(*dialog.RadioKeep());
            EXPECT_EQ(size(dialog), (std::vector<int>{640, 960}));
            tick(*dialog.RadioCrop());
            choose(*dialog.PositionBox(), 6);
            // Set directly, so the colour dialog never opens.
            dialog.PaperColorRGB = 0x336699;   // as the colour dialog answers
            click(dialog.OkButton());
        }, closer(dialog));
        ASSERT_EQ(dialog.ShowModal(), mrOk);
        EXPECT_EQ(size(dialog), (std::vector<int>{320, 480}));
        EXPECT_EQ(dialog.PositionBox()->ItemIndex(), 6);
    }
    {
        TPageSizeDialog dialog(nullptr);
        // This dialog starts with what the OK above confirmed: position 6, preset 5 with Crop, and
        // the ratio that the preset unticked.
        EXPECT_EQ(dialog.PositionBox()->ItemIndex(), 6) << "the choices confirmed come back";
        EXPECT_EQ(dialog.AspectList()->ItemIndex(), 5);
        EXPECT_TRUE(dialog.RadioCrop()->Checked());
        EXPECT_FALSE(dialog.SizeRelation()->Checked());
        EXPECT_EQ(dialog.PaperColorRGB, 0x336699u);
        dialog.SetSize(1, 1);
        whenModal([&] {
            // Crop is enabled from the start because the preset remembered from the OK is still
            // chosen.
            EXPECT_TRUE(dialog.RadioCrop()->Enabled());
            choose(*dialog.AspectList(), 0);   // 1:1 cut from 1 x 1
            EXPECT_EQ(size(dialog), (std::vector<int>{1, 1}));
            choose(*dialog.PositionBox(), 0);
            click(dialog.CancelButton());
        }, closer(dialog));
        EXPECT_EQ(dialog.ShowModal(), mrCancel);
    }
    TPageSizeDialog dialog(nullptr);
    EXPECT_EQ(dialog.PositionBox()->ItemIndex(), 6) << "a cancel remembers nothing";
    EXPECT_EQ(dialog.AspectList()->ItemIndex(), 5);
}

TEST_F(SizeDialogsTest, ThePaperSwatchShowsTheColourThroughTheDisplayGamma)
{
    struct Case {
        bool gamma;
        TColor inside;   // 0x00BBGGRR
    };
    // Paper 0x804020 (red 128, green 64, blue 32); gamma 2 gives trunc(255 * (v / 255) ^ 0.5).
    const Case cases[] = {{false, 0x204080}, {true, 0x5A7FB4}};
    for (const Case& c : cases) {
        buildGammaTables(displayGammaTables(), c.gamma, 2.0, 2.0, 2.0);
        // Each case confirms the paper colour afresh through a seed dialog's OK, and the dialog
        // built after it draws that colour in its swatch.
        TPageSizeDialog::ResetRemembered();
        TPageSizeDialog seed(nullptr);
        seed.SetSize(10, 10);
        whenModal([&] {
            seed.PaperColorRGB = 0x804020;
            click(seed.OkButton());
        }, closer(seed));
        ASSERT_EQ(seed.ShowModal(), mrOk);
        TPageSizeDialog dialog(nullptr);
        TCanvas* glyph = dialog.Glyph()->Canvas();
        // (3,2) and (21,14) lie inside the swatch's rectangle, and (22,15) lies one pixel past its
        // lower right corner.
        EXPECT_EQ(glyph->Pixel(3, 2), c.inside) << c.gamma;
        EXPECT_EQ(glyph->Pixel(21, 14), c.inside) << c.gamma;
        EXPECT_NE(glyph->Pixel(22, 15), c.inside) << "only the swatch's rectangle";
        EXPECT_TRUE(dialog.PaperColor()->HasGlyph());
    }
}
