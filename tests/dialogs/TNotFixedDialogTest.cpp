// The apply-effect question: its text, its three answers, and the keep-paint-layer box, which
// shows the setting when the dialog opens and stores its state however the dialog ends.
#include "dialogs/picture/TNotFixedDialog.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "ui/Config.h"

#include <string>

namespace {

// Fixture that copies the keep-paint-layer setting in SetUp and writes it back in TearDown,
// because the cases below overwrite the global config.
class TNotFixedDialogTest : public dialogtest::DialogTest {
protected:
    void SetUp() override { saved = theConfig.keepPaintLayerAtEffectSwitch; }
    void TearDown() override { theConfig.keepPaintLayerAtEffectSwitch = saved; }
    // Fallback for whenModal. It returns true only while the dialog is modal and still unanswered,
    // and then sets mrCancel so that ShowModal returns and the test cannot hang.
    static bool closeIfOpen(TNotFixedDialog& dialog)
    {
        const bool open = dialog.Modal() && dialog.ModalResult() == mrNone;
        if (open)
            dialog.SetModalResult(mrCancel);
        return open;
    }
    std::uint8_t saved = 0;
};

TEST_F(TNotFixedDialogTest, AsksAboutTheNamedEffect)
{
    struct Case {
        bool painted;
        const char* text;
    };
    const Case cases[] = {
        {false, "Do you want to apply the effect 'Blur'?"},
        {true, "Do you want to fix the painted effect 'Blur'?"},
    };
    for (const Case& c : cases) {
        // The third argument picks the wording (painted or not). The fourth decides whether the
        // keep box is visible: false hides it here, and true shows it below.
        TNotFixedDialog dialog(nullptr, GString("Blur"), c.painted, false);
        EXPECT_EQ(dialog.QuestionLabel()->Caption(), c.text);
        EXPECT_EQ(std::string(dialog.GetCaption().c_str()), "Warning!");
        EXPECT_FALSE(dialog.KeepBox()->Visible());
    }
    // The '%' in the name must appear literally in the question.
    TNotFixedDialog dialog(nullptr, GString("50% off"), false, true);
    EXPECT_EQ(dialog.QuestionLabel()->Caption(), "Do you want to apply the effect '50% off'?")
        << "the name is not read as a format";
    EXPECT_TRUE(dialog.KeepBox()->Visible());
    EXPECT_EQ(dialog.KeepBox()->Text(), "Take over drawing layer");
}

TEST_F(TNotFixedDialogTest, EveryEndStoresTheBoxAndAnswersItsButton)
{
    struct Case {
        bool setting;
        bool shown;
        bool toggle;
        int button;   // 0 Yes, 1 No, 2 Cancel, 3 Escape
        TModalResult result;
        bool stored;
    };
    // Trace of the second row: setting true opens the box ticked, the click unticks it, and No
    // gives mrNo and stores false. The last row never shows or touches the box, so the setting
    // stays true.
    const Case cases[] = {
        {false, true, true, 0, mrYes, true},
        {true, true, true, 1, mrNo, false},
        {false, true, true, 2, mrCancel, true},   // Cancel still stores the box
        {true, true, false, 3, mrCancel, true},
        {true, false, false, 1, mrNo, true},      // hidden, it keeps what the setting was
    };
    for (const Case& c : cases) {
        theConfig.keepPaintLayerAtEffectSwitch = c.setting;
        TNotFixedDialog dialog(nullptr, GString("Blur"), true, c.shown);
        // Starts as the opposite of the setting, so the check after ShowModal fails if the modal
        // callback never ran.
        bool boxAtOpen = !c.setting;
        whenModal([&] {
            boxAtOpen = dialog.KeepBox()->Checked();
            if (c.toggle)
                pmtest::mouseClick(*dialog.KeepBox(), TPoint(7, 8));
            // Indexed by c.button. Only the value 3 falls through to the Escape key.
            GcButton* buttons[] = {dialog.YesButton(), dialog.NoButton(), dialog.CancelButton()};
            if (c.button < 3)
                click(buttons[c.button]);
            else
                pmtest::keyClick(dialog, Qt::Key_Escape);
        }, [&] { return closeIfOpen(dialog); });
        EXPECT_EQ(dialog.ShowModal(), c.result) << c.button;
        EXPECT_EQ(boxAtOpen, c.setting) << c.button;
        // Compared through != 0 because the setting is held as a number and not as a bool.
        EXPECT_EQ(theConfig.keepPaintLayerAtEffectSwitch != 0, c.stored) << c.button;
    }
}

} // namespace
