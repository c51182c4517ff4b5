// The new-picture dialog: its four number fields and paper colour, what OK hands the caller and
// remembers for the next dialog, and that Cancel remembers nothing.
#include "dialogs/picture/TNewDialog.h"
#include "libs/GUI/GcEdit.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "ui/controls/CtColorChooser.h"
#include "ui/controls/MyColorDialog.h"

#include <QImage>

#include <algorithm>

namespace {

// Clears the remembered values around each test, because every OK stores its values for the next
// dialog.
class TNewDialogTest : public dialogtest::DialogTest {
protected:
    void SetUp() override { TNewDialog::ResetRemembered(); }
    void TearDown() override { TNewDialog::ResetRemembered(); }
    // Selects the number with a double click and types the digits over it.
    static void retype(GcNumEdit* field, const std::string& digits)
    {
        // The double click in the middle of the edit selects the number, so the typed digits
        // replace it instead of joining it.
        TWinControl& edit = *field->getEdit();
        pmtest::mouseDoubleClick(edit, TPoint(edit.Width() / 2, edit.Height() / 2));
        type(edit, digits);
    }
    static bool closeIfOpen(TNewDialog& dialog)
    {
        const bool open = dialog.Modal() && dialog.ModalResult() == mrNone;
        if (open)
            dialog.CancelClick();
        return open;
    }
    // Gives width, height, horizontal resolution, vertical resolution: the order used in every
    // expected vector below.
    static std::vector<int> values(const TNewDialog& d)
    {
        return {d.GetWidth(), d.GetHeight(), d.GetDpiX(), d.GetDpiY()};
    }
};

TEST_F(TNewDialogTest, OkHandsOverAndRemembersTheValuesCancelForgetsThem)
{
    {
        TNewDialog dialog(nullptr);
        EXPECT_EQ(TNewDialog::current(), &dialog);
        // After ResetRemembered, a new dialog shows 800 x 600 at 72 dpi.
        EXPECT_EQ(values(dialog), (std::vector<int>{800, 600, 72, 72}));
        EXPECT_EQ(dialog.GetPaperColor(), 0xFFFFFFu) << "white paper at first";
        whenModal([&] {
            retype(dialog.WidthEdit(), "640");
            retype(dialog.HeightEdit(), "480");
            retype(dialog.DpiXEdit(), "300");
            retype(dialog.DpiYEdit(), "300");
            dialog.PaperButton()->setColor(0xFF0000);   // as the colour dialog will answer
            click(dialog.OkButton());
        }, [&] { return closeIfOpen(dialog); });
        ASSERT_EQ(dialog.ShowModal(), mrOk);
        EXPECT_EQ(values(dialog), (std::vector<int>{640, 480, 300, 300}));
        EXPECT_EQ(dialog.GetPaperColor(), 0xFF0000u);
    }
    {
        TNewDialog dialog(nullptr);
        EXPECT_EQ(values(dialog), (std::vector<int>{640, 480, 300, 300})) << "the last OK comes back";
        EXPECT_EQ(dialog.GetPaperColor(), 0xFF0000u);
        whenModal([&] {
            retype(dialog.WidthEdit(), "50000");
            // The value is clamped as soon as it is typed: 50000 becomes 32000 and, below, 0
            // becomes 1. Cancel then discards both.
            EXPECT_EQ(dialog.GetWidth(), 32000) << "kept within the range";
            retype(dialog.DpiXEdit(), "0");
            EXPECT_EQ(dialog.GetDpiX(), 1);
            click(dialog.CancelButton());
        }, [&] { return closeIfOpen(dialog); });
        EXPECT_EQ(dialog.ShowModal(), mrCancel);
    }
    TNewDialog dialog(nullptr);
    EXPECT_EQ(values(dialog), (std::vector<int>{640, 480, 300, 300})) << "a cancel remembers nothing";
}

// While typing, a field may be empty or below its minimum (1 here): the digits typed into an
// emptied field are the number. Leaving the field, Enter and OK take the clamped value.
TEST_F(TNewDialogTest, AnEmptiedFieldTakesTheDigitsTypedAndIsClampedWhenLeft)
{
    TNewDialog dialog(nullptr);
    auto text = [](GcNumEdit* field) { return std::string(field->getText().c_str()); };
    // Double click selects the number and Delete removes it, leaving an empty field with nothing
    // typed.
    auto empty = [](GcNumEdit* field) {
        TWinControl& edit = *field->getEdit();
        pmtest::mouseDoubleClick(edit, TPoint(edit.Width() / 2, edit.Height() / 2));
        pmtest::keyClick(edit, Qt::Key_Delete);
    };
    whenModal([&] {
        empty(dialog.WidthEdit());
        EXPECT_EQ(text(dialog.WidthEdit()), "") << "an emptied field stays empty";
        // The digits typed into the emptied field give 768, not digits added to the old value.
        type(*dialog.WidthEdit()->getEdit(), "768");
        EXPECT_EQ(text(dialog.WidthEdit()), "768");
        EXPECT_EQ(dialog.GetWidth(), 768);

        // Left empty: the minimum is shown.
        empty(dialog.HeightEdit());
        EXPECT_EQ(text(dialog.HeightEdit()), "");
        pmtest::keyClick(*dialog.HeightEdit()->getEdit(), Qt::Key_Tab);
        EXPECT_EQ(text(dialog.HeightEdit()), "1");
        EXPECT_EQ(dialog.GetHeight(), 1);

        // Below the minimum, then Enter, which also confirms the dialog.
        empty(dialog.DpiXEdit());
        type(*dialog.DpiXEdit()->getEdit(), "0");
        EXPECT_EQ(text(dialog.DpiXEdit()), "0") << "below the minimum while typing";
        // Return clamps the field to 1 and also ends the dialog with OK, so nothing clicks OK and
        // ShowModal still returns mrOk.
        pmtest::keyClick(*dialog.DpiXEdit()->getEdit(), Qt::Key_Return);
        EXPECT_EQ(text(dialog.DpiXEdit()), "1");
    }, [&] { return closeIfOpen(dialog); });
    ASSERT_EQ(dialog.ShowModal(), mrOk);
    // The vertical resolution was never touched and keeps the default of 72.
    EXPECT_EQ(values(dialog), (std::vector<int>{768, 1, 1, 72}));
}

TEST_F(TNewDialogTest, ColourButtonShowsItsColourAsASwatch)
{
    TForm form;
    form.SetBounds(0, 0, 200, 100);
    CtColorChooser chooser(nullptr, setup->skins->toolsToolBarButtonsSkin);
    chooser.setPosition(10, 10);
    chooser.setParentWindow(&form);
    pmtest::showActive(form);
    ASSERT_GT(chooser.getWidth(), 12);
    ASSERT_GT(chooser.getHeight(), 18);
    // The x of the swatch's right-hand sample point: 24, or 7 pixels in from the chooser's right
    // edge when the chooser is narrower than 31.
    const int right = std::min(24, chooser.getWidth() - 7);
    int clicks = 0;
    struct Listener {
        int* count;
        void call(CtColorChooser*) { ++*count; }
    } listener{&clicks};
    chooser.setListener(new GFunctor1_void<Listener, CtColorChooser*>(&listener, &Listener::call));

    // These colours are in 0x00RRGGBB order, like the QRgb values grabbed from the widget, and the
    // mask drops the alpha byte that QImage::pixel adds.
    for (std::uint32_t colour : {0x00FF0000u, 0x000080FFu}) {
        chooser.setColor(colour);
        const QImage shown = chooser.getHost()->Widget()->grab().toImage();
        EXPECT_EQ(shown.pixel(15, 11) & 0xFFFFFF, colour);
        EXPECT_EQ(shown.pixel(6, 4) & 0xFFFFFF, colour);
        EXPECT_EQ(shown.pixel(right, 18) & 0xFFFFFF, colour);
        EXPECT_NE(shown.pixel(2, 2) & 0xFFFFFF, colour) << "the button's own face around the swatch";
    }
    // A click opens the colour dialog; cancelled, it leaves the colour and still tells the listener.
    bool opened = false;
    // The colour dialog is cancelled as soon as it becomes modal, so the chooser must keep its
    // colour.
    whenModal([&] {
        opened = TMyColorDialog::current() != nullptr;
        if (opened)
            TMyColorDialog::current()->SetModalResult(mrCancel);
    });
    click(&chooser);
    EXPECT_TRUE(opened);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(chooser.getColor(), 0x000080FFu) << "cancelled: the colour stays";
    form.Hide();
}

} // namespace

// A standard size chosen in the list fills both fields; its row comes back after OK only.
TEST_F(TNewDialogTest, AStandardSizeFillsTheFieldsAndItsRowIsRemembered)
{
    // The same keyboard stepping as SizeDialogsTest's choose, bounded at 10 steps.
    const auto choose = [](TComboBox& box, int index) {
        box.SetFocus();
        for (int i = 0; i < 10 && box.ItemIndex() != index; ++i)
            pmtest::keyClick(box, box.ItemIndex() < index ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(box.ItemIndex(), index);
    };
    // The cancelled pass runs first. The second pass then checks again that the row is 5, which
    // shows that the cancel stored nothing.
    for (bool ok : {false, true}) {
        TNewDialog dialog(nullptr);
        ASSERT_EQ(dialog.StandardBox()->Items().Count(), 9);
        EXPECT_EQ(dialog.StandardBox()->ItemIndex(), 5);
        EXPECT_EQ(dialog.StandardBox()->GetText(), "800 x 600");
        whenModal([&] {
            choose(*dialog.StandardBox(), 2);
            // Choosing a row sets only the size; both resolutions stay at 72.
            EXPECT_EQ(values(dialog), (std::vector<int>{120, 100, 72, 72}));
            choose(*dialog.StandardBox(), 6);
            EXPECT_EQ(values(dialog), (std::vector<int>{1024, 768, 72, 72}));
            click(ok ? dialog.OkButton() : dialog.CancelButton());
        }, [&] { return closeIfOpen(dialog); });
        EXPECT_EQ(dialog.ShowModal(), ok ? mrOk : mrCancel);
    }
    TNewDialog dialog(nullptr);
    // Only the OK pass stored row 6, and a new dialog starts on it with 1024 x 768.
    EXPECT_EQ(dialog.StandardBox()->ItemIndex(), 6);
    EXPECT_EQ(values(dialog), (std::vector<int>{1024, 768, 72, 72}));
}
