// The one-number dialog: the number typed comes back within the range the caller set, the start
// value and maximum as the caller sets them, and Cancel and Escape end without OK.
#include "dialogs/picture/TVignetteDialog.h"
#include "libs/GUI/GcEdit.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "tests/dialogs/DialogTestSupport.h"

namespace {

// Each helper drives the dialog through its window: retype replaces the field's text, closeIfOpen
// ends a dialog that is still waiting, and shown reads the text the field displays.
class TVignetteDialogTest : public dialogtest::DialogTest {
protected:
    static void retype(GcNumEdit* field, const std::string& digits)
    {
        TWinControl& edit = *field->getEdit();
        // The double-click in the middle of the edit selects the number there, so the typed digits
        // replace it instead of being added to it.
        pmtest::mouseDoubleClick(edit, TPoint(edit.Width() / 2, edit.Height() / 2));
        type(edit, digits);
    }
    static bool closeIfOpen(TVignetteDialog& dialog)
    {
        // Cancels only while the dialog runs modally and has no result yet, and reports whether it
        // had to.
        const bool open = dialog.Modal() && dialog.ModalResult() == mrNone;
        if (open)
            dialog.CancelClick();
        return open;
    }
    static std::string shown(const TVignetteDialog& dialog)
    {
        return dialog.NumberEdit()->getText().c_str();
    }
};

TEST_F(TVignetteDialogTest, OpensAsTheCallerSetsItUp)
{
    TVignetteDialog dialog(nullptr);
    EXPECT_EQ(TVignetteDialog::current(), &dialog);
    EXPECT_EQ(std::string(dialog.GetCaption().c_str()), "Vignette");
    EXPECT_EQ(dialog.GetValue(), 0);
    EXPECT_EQ(dialog.NumberEdit()->getMax(), 63);
    EXPECT_EQ(dialog.NumberEdit()->getMin(), 0);

    dialog.SetValue(10);
    EXPECT_EQ(dialog.GetValue(), 10);
    EXPECT_EQ(shown(dialog), "10");

    struct Case {
        int maximum, set, expected;
    };
    // SetValue clamps into the range; SetMaximum alone leaves the value shown as it was.
    const Case cases[] = {{63, 200, 63}, {63, -5, 0}, {99, 99, 99}, {99, 120, 99}};
    for (const Case& c : cases) {
        dialog.SetMaximum(c.maximum);
        dialog.SetValue(c.set);
        EXPECT_EQ(dialog.GetValue(), c.expected) << c.maximum << " " << c.set;
    }
    // The value is set before the maximum is lowered, so 90 stays shown above the new maximum of
    // 40.
    dialog.SetValue(90);
    dialog.SetMaximum(40);
    EXPECT_EQ(dialog.GetValue(), 90) << "a lower maximum does not change the value shown";
    EXPECT_EQ(dialog.NumberEdit()->getMax(), 40);
}

TEST_F(TVignetteDialogTest, TheTypedNumberComesBackWithinTheMaximum)
{
    struct Case {
        int maximum;
        const char* typed;
        int expected;
    };
    const Case cases[] = {
        {63, "80", 63},  // vignettes
        {99, "80", 80},  // growing and shrinking the selection
        {99, "150", 99},
        {63, "7", 7},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so no maximum or typed value carries over from the case
        // before.
        TVignetteDialog dialog(nullptr);
        dialog.SetMaximum(c.maximum);
        dialog.SetValue(10);
        // The first lambda types and presses OK while ShowModal below runs; the second closes the
        // dialog if it is still open.
        whenModal([&] {
            retype(dialog.NumberEdit(), c.typed);
            click(dialog.OkButton());
        }, [&] { return closeIfOpen(dialog); });
        ASSERT_EQ(dialog.ShowModal(), mrOk) << c.typed;
        // Typed 80 under maximum 63 comes back as 63, and the field then shows "63" too.
        EXPECT_EQ(dialog.GetValue(), c.expected) << c.maximum << " " << c.typed;
        EXPECT_EQ(shown(dialog), std::to_string(c.expected)) << c.typed;
    }
}

TEST_F(TVignetteDialogTest, AnEmptiedFieldGivesZeroAndReturnConfirms)
{
    TVignetteDialog dialog(nullptr);
    dialog.SetValue(10);
    whenModal([&] {
        TWinControl& edit = *dialog.NumberEdit()->getEdit();
        pmtest::mouseDoubleClick(edit, TPoint(edit.Width() / 2, edit.Height() / 2));
        // Delete removes the selected number and leaves the field empty; Return then confirms as
        // OK would.
        pmtest::keyClick(edit, Qt::Key_Delete);
        pmtest::keyClick(edit, Qt::Key_Return);
    }, [&] { return closeIfOpen(dialog); });
    ASSERT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(dialog.GetValue(), 0);
    EXPECT_EQ(shown(dialog), "0");
}

TEST_F(TVignetteDialogTest, CancelAndEscapeEndWithoutOk)
{
    // One pass closes with the Cancel button and one with Escape, each on a new dialog.
    for (bool escape : {false, true}) {
        TVignetteDialog dialog(nullptr);
        dialog.SetValue(10);
        whenModal([&] {
            retype(dialog.NumberEdit(), "20");
            if (escape)
                pmtest::keyClick(*dialog.NumberEdit()->getEdit(), Qt::Key_Escape);
            else
                click(dialog.CancelButton());
        }, [&] { return closeIfOpen(dialog); });
        EXPECT_EQ(dialog.ShowModal(), mrCancel) << (escape ? "Escape" : "Cancel");
    }
}

} // namespace
