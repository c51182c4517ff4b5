// Edit widgets on a form, driven by keys and input-method commits through the window: the number
// field's typing, stepping and acceleration, the Tab order of a dialog's fields, and the combo box.
#include "libs/GUI/GcEdit.h"

#include "libs/GUI/GBitmap.h"
#include "libs/GUI/GcCheckBox.h"
#include "libs/GUI/SkinModel.h"
#include "libs/GUI/GcTrackBar.h"
#include "platform/vcl/CommonDialogs.h"
#include "tests/gui/WidgetTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>

#include <memory>

using widgettest::Counter;

namespace {

class GcEditTest : public widgettest::WidgetTest {
protected:
    GcEditTest()
    {
        // Counts every beep in this test and keeps the previous hook. The destructor puts that
        // hook back, so each test counts only its own beeps.
        previousBeep = pmvcl::setMessageBeepHook([this](unsigned) { ++beeps; });
    }
    ~GcEditTest() override { pmvcl::setMessageBeepHook(previousBeep); }

    // A number field on the form with the focus in its edit.
    void placeFocused(GcEdit& e)
    {
        place(e, 10, 10, 80, 23);
        // Focus goes to the inner edit, because key events are sent to field(e), not to the widget
        // itself.
        e.getEdit()->SetFocus();
    }
    TWinControl& field(GcEdit& e) { return *e.getEdit(); }
    void type(GcEdit& e, const QString& text)
    {
        // Each character is sent as a separate click with Key_unknown and the character as its
        // text, so it arrives as typed text rather than as a named key.
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, pmtest::windowOf(field(e)), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Selects the whole text with the keyboard (Home, then Shift+End).
    void selectAll(GcEdit& e)
    {
        pmtest::keyClick(field(e), Qt::Key_Home);
        pmtest::keyClick(field(e), Qt::Key_End, Qt::ShiftModifier);
    }

    int beeps = 0;
    pmvcl::MessageBeepHook previousBeep;
};

// The value is always the typed number clamped into the range. Above the maximum the text shows
// the maximum at once (no digit can bring it back); empty or below the minimum it stays as typed,
// since that is how typing a number starts, and shows the minimum when Enter is pressed (or the
// field is left, as the new-picture dialog's test shows).
TEST_F(GcEditTest, TypedNumbersAreClampedAboveAtOnceAndBelowWhenConfirmed)
{
    GcNumEdit n(nullptr);
    // Range 10 to 20. Typing "5" is below the minimum, so the value is 10 while the text stays "5"
    // until Enter. Then "1" and "2" give 12, and a further "5" would make 125, so both value and
    // text become 20 at once.
    n.setRange(10, 20);
    n.setValue(15);
    placeFocused(n);
    Counter<GcNumEdit*> changes;
    n.setOnChange(changes.make());

    selectAll(n);
    type(n, "5");
    EXPECT_EQ(n.getValue(), 10);
    EXPECT_EQ(n.getText(), GString("5"));
    pmtest::keyClick(field(n), Qt::Key_Return);
    EXPECT_EQ(n.getText(), GString("10"));

    selectAll(n);
    type(n, "1");
    EXPECT_EQ(n.getText(), GString("1"));
    type(n, "2");
    EXPECT_EQ(n.getValue(), 12);
    EXPECT_EQ(n.getText(), GString("12"));
    type(n, "5");
    EXPECT_EQ(n.getValue(), 20);
    EXPECT_EQ(n.getText(), GString("20"));

    selectAll(n);
    pmtest::keyClick(field(n), Qt::Key_Delete);
    EXPECT_EQ(n.getValue(), 10);
    EXPECT_EQ(n.getText(), GString(""));
    pmtest::keyClick(field(n), Qt::Key_Return);
    EXPECT_EQ(n.getText(), GString("10"));
    // Five change calls over the whole sequence, and no key was refused with a beep.
    EXPECT_EQ(changes.count(), 5);
    EXPECT_EQ(beeps, 0);
}

TEST_F(GcEditTest, SetValueShowsGeneralFormatAndAnswersWhetherInRange)
{
    GcNumEdit n(nullptr);
    Counter<GcNumEdit*> changes;
    n.setOnChange(changes.make());
    // A new field shows "0". Values set from code never call onChange, which the count of 0 at the
    // end checks.
    EXPECT_EQ(n.getText(), GString("0"));
    EXPECT_TRUE(n.setValue(0.5));
    EXPECT_EQ(n.getText(), GString("0.5"));
    EXPECT_EQ(n.getIntValue(), 0);
    // The default maximum is 100: setting 150 returns false and shows 100.
    EXPECT_FALSE(n.setValue(150));
    EXPECT_EQ(n.getText(), GString("100"));
    n.setRange(-10, 10000000);
    n.setValue(-1.5);
    // getIntValue truncates toward zero: 0.5 gives 0 and -1.5 gives -1.
    EXPECT_EQ(n.getIntValue(), -1);
    EXPECT_TRUE(n.setValue(1234567));
    // General format with six significant digits, so 1234567 shows as "1.23457E+06".
    EXPECT_EQ(n.getText(), GString("1.23457E+06"));
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(GcEditTest, UpAndDownStepWithModifiersAndClamp)
{
    GcNumEdit n(nullptr);
    placeFocused(n);
    struct Case {
        double from;
        Qt::KeyboardModifiers mods;
        double to;
    } cases[] = {
        {99.5, Qt::NoModifier, 100}, {0, Qt::ControlModifier, 100}, {0, Qt::ShiftModifier, 10},
        {5, Qt::NoModifier, 6},
    };
    for (const Case& c : cases) {
        n.setValue(c.from);
        pmtest::keyClick(field(n), Qt::Key_Up, c.mods);
        EXPECT_EQ(n.getValue(), c.to) << c.from;
    }
    n.setValue(5);
    pmtest::keyClick(field(n), Qt::Key_Down);
    EXPECT_EQ(n.getValue(), 4);
    // With a step of 0, Up leaves the value at 4.
    n.setStep(0);
    pmtest::keyClick(field(n), Qt::Key_Up);
    EXPECT_EQ(n.getValue(), 4);
}

TEST_F(GcEditTest, HoldingUpAcceleratesByKeyDownsAndStartsOverAfterTheRelease)
{
    GcNumEdit n(nullptr);
    n.setRange(0, 1e7);
    placeFocused(n);
    // The press and 48 repeats are 49 key downs, each adding 1, so the value reaches 49.
    pmtest::keyPress(field(n), Qt::Key_Up);
    for (int i = 2; i <= 49; ++i)
        pmtest::keyRepeat(field(n), Qt::Key_Up);
    EXPECT_EQ(n.getValue(), 49);
    for (int i = 50; i <= 99; ++i)
        pmtest::keyRepeat(field(n), Qt::Key_Up);
    // The 50th to 99th key downs each add 10: 49 + 500 = 549.
    EXPECT_EQ(n.getValue(), 49 + 50 * 10);
    pmtest::keyRepeat(field(n), Qt::Key_Up);
    pmtest::keyRepeat(field(n), Qt::Key_Up);
    // The 100th and 101st key downs each add 100: 549 + 200 = 749.
    EXPECT_EQ(n.getValue(), 549 + 200);
    pmtest::keyRelease(field(n), Qt::Key_Up);
    // After the release, counting starts over, so a fresh click adds 1 again: 750.
    pmtest::keyClick(field(n), Qt::Key_Up);
    EXPECT_EQ(n.getValue(), 750);
}

TEST_F(GcEditTest, OnlyDigitsAndEditingKeysPassAndPastedTextIsRead)
{
    GcNumEdit n(nullptr);
    n.setValue(3);
    placeFocused(n);
    type(n, "a");
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(n.getText(), GString("3"));
    // A dotless i (U+0131) must not pass for the digit 1 (its low byte is 0x31).
    type(n, QString(QChar(0x0131)));
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(n.getValue(), 3);

    QGuiApplication::clipboard()->setText("12");
    selectAll(n);
    pmtest::keyClick(field(n), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(n.getValue(), 12);
    // Pasted text is taken whole. "1.5" is shown, but the value stays at the previous 12, and
    // pasting does not beep.
    QGuiApplication::clipboard()->setText("1.5");
    selectAll(n);
    pmtest::keyClick(field(n), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(n.getText(), GString("1.5"));
    EXPECT_EQ(n.getValue(), 12);
    EXPECT_EQ(beeps, 2);
}

// Counts text changes of a plain edit widget.
class CountingEdit : public GcEdit {
public:
    using GcEdit::GcEdit;
    int changes = 0;
    // Called once for each text change of the edit, so changes counts them.
    void textChanged() override { ++changes; }
};

TEST_F(GcEditTest, InputMethodCommitIsOneChangeOfTheWholeText)
{
    CountingEdit e(nullptr);
    placeFocused(e);
    ASSERT_TRUE(pmtest::commitText(QString::fromUtf8("Grüße €")));
    EXPECT_EQ(e.getText(), GString("Grüße €"));
    // The whole committed string, including the non-ASCII characters, arrives as one change.
    EXPECT_EQ(e.changes, 1);
}

TEST_F(GcEditTest, TabAndShiftTabCycleTheFieldsInCreationOrder)
{
    GcEdit a(nullptr), b(nullptr);
    GcCheckBox box(nullptr);
    GcEdit c(nullptr);
    place(a, 10, 10, 80, 23);
    place(b, 10, 40, 80, 23);
    place(box, 10, 70, 80, 20);
    place(c, 10, 100, 80, 23);
    // The focus order: the inner controls of the widgets, in the order they were created. The
    // check box takes part through its box.
    TWinControl* order[] = {a.getEdit(), b.getEdit(), box.getBox(), c.getEdit()};
    order[0]->SetFocus();
    for (int i = 1; i <= 4; ++i) {
        // For i = 4 the Tab is sent from c and must wrap around to a. The backward loop starts
        // from a and must wrap around to c.
        pmtest::keyClick(*order[(i - 1) % 4], Qt::Key_Tab);
        EXPECT_TRUE(order[i % 4]->Focused()) << i;
    }
    for (int i = 3; i >= 0; --i) {
        pmtest::keyClick(*order[(i + 1) % 4], Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(order[i]->Focused()) << i;
    }
}

TEST_F(GcEditTest, EditFrameSurroundsAWhiteField)
{
    GcEdit e(nullptr);
    place(e, 10, 10, 80, 23);
    const QImage img = grab(e);
    // Pixel (4, 11) lies in the frame's white area, to the left of the inner edit.
    EXPECT_EQ(rgb(img, 4, 11), 0xFFFFFFu);   // the white field left of the edit itself
    GBitmap* left = setup->skins->controlsSkin->getButtonPhases("NeSoloLeft")->phase[0];
    // The outermost column must match the skin's left-end bitmap at the same row. The mask drops
    // the top byte so it compares with rgb's 24-bit value.
    EXPECT_EQ(rgb(img, 0, 11), left->getBits()[11 * 3] & 0xFFFFFF);
}

TEST_F(GcEditTest, ComboBoxCaptionAndSelectionFromCodeCallNothing)
{
    GcComboBox combo(nullptr);
    combo.setItemsText("Red\nGreen\nBlue");
    Counter<GcComboBox*> changes;
    combo.setOnChange(changes.make());
    EXPECT_EQ(combo.itemCount(), 3);
    // The items come back one per line, with a newline after the last one as well.
    EXPECT_EQ(combo.getItemsText(), GString("Red\nGreen\nBlue\n"));
    EXPECT_EQ(combo.getItemIndex(), -1);

    combo.setCaption("Green");
    EXPECT_EQ(combo.getItemIndex(), 1);
    // A caption that matches no item leaves a non-editable combo as it was.
    combo.setCaption("Purple");   // no such item: nothing changes
    EXPECT_EQ(combo.getItemIndex(), 1);
    EXPECT_EQ(combo.getText(), GString("Green"));
    // Setting the index from code calls onChange with neither flag value.
    combo.setItemIndex(2, true);
    combo.setItemIndex(0, false);
    EXPECT_EQ(combo.getItemIndex(), 0);
    EXPECT_EQ(changes.count(), 0);

    combo.setEditable(true);
    // Once the combo is editable, any caption becomes its text, still without calling onChange.
    combo.setCaption("Purple");
    EXPECT_EQ(combo.getText(), GString("Purple"));
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(GcEditTest, ComboBoxIsParkedUntilAttachedAndReportsTheUsersChoice)
{
    GcComboBox combo(nullptr);
    // Until it is attached, the box lives in the context's parking window.
    EXPECT_EQ(combo.getBox()->Parent(), guiContext().parkingWindow);
    combo.addItem("One");
    combo.addItem("Two");
    place(combo, 10, 10, 120, 22);
    combo.attachToHost();
    EXPECT_EQ(combo.getBox()->Parent(), combo.getHost());
    // After attachToHost the box is a child of the host and takes the 120 width it was placed
    // with.
    EXPECT_EQ(combo.getBox()->Width(), 120);
    Counter<GcComboBox*> changes;
    combo.setOnChange(changes.make());
    combo.getBox()->SetFocus();
    // A Down key from the user selects the first item and calls onChange once, unlike the
    // selections made from code above.
    pmtest::keyClick(*combo.getBox(), Qt::Key_Down);
    EXPECT_EQ(combo.getItemIndex(), 0);
    EXPECT_EQ(changes.count(), 1);
    // resetParentWindow sends the box back to the parking window.
    combo.resetParentWindow();
    EXPECT_EQ(combo.getBox()->Parent(), guiContext().parkingWindow);
}

} // namespace
