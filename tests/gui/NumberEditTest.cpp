// TIntEdit and TFloatEdit on a form, typed into through the window and left with Tab.
#include "libs/GUI/NumberEdit.h"

#include "platform/vcl/SysUtils.h"
#include "tests/gui/WidgetTestSupport.h"

namespace {

// The plain edit is where Tab sends focus; the counters tally the int edit's OnChange and OnExit
// calls.
class NumberEditTest : public widgettest::WidgetTest {
protected:
    NumberEditTest()
    {
        ints.SetParent(&form);
        ints.SetBounds(10, 10, 80, 22);
        other.SetParent(&form);
        other.SetBounds(10, 40, 80, 22);
        ints.OnChange = [this](TWinControl*) { ++changes; };
        ints.OnExit = [this](TWinControl*) { ++exits; };
        pmtest::showActive(form);
    }
    // Focuses the field, selects everything and types the text, then leaves with Tab.
    void typeAndLeave(TWinControl& field, const QString& text)
    {
        field.SetFocus();
        // Ctrl+A selects the old text so the typed characters replace it.
        pmtest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        // Characters go as Key_unknown clicks carrying the character as text, through the field's
        // window.
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, pmtest::windowOf(field), Qt::Key_unknown, QString(c), Qt::NoModifier);
        pmtest::keyClick(field, Qt::Key_Tab);
    }
    TIntEdit ints;
    TEdit other;
    int changes = 0;
    int exits = 0;
};

TEST_F(NumberEditTest, IntEditClampsTypedNumberWhenLeft)
{
    EXPECT_EQ(ints.Text(), "0");
    typeAndLeave(ints, "250");
    EXPECT_TRUE(other.Focused());
    // 250 lies above the range, so leaving sets the position to 100 and rewrites the text to
    // match.
    EXPECT_EQ(ints.Position(), 100);
    EXPECT_EQ(ints.Text(), "100");
    EXPECT_TRUE(ints.Modified());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(exits, 1);
}

TEST_F(NumberEditTest, IntEditRestoresThePositionForTextThatIsNoNumber)
{
    ints.SetPosition(42);
    typeAndLeave(ints, "abc");
    // Text that is no number is replaced by the position's text, while the typing itself still
    // counted one change.
    EXPECT_EQ(ints.Text(), "42");
    EXPECT_EQ(ints.Position(), 42);
    EXPECT_EQ(changes, 1);
}

TEST_F(NumberEditTest, IntEditLeftWithAMinusAloneDoesNothingAtAll)
{
    ints.SetPosition(7);
    // The empty start types nothing, leaving the field blank after Delete.
    for (const char* start : {"-", "-0", ""}) {
        SCOPED_TRACE(start);
        ints.SetFocus();
        pmtest::keyClick(ints, Qt::Key_A, Qt::ControlModifier);
        pmtest::keyClick(ints, Qt::Key_Delete);
        for (const char* c = start; *c; ++c)
            QTest::sendKeyEvent(QTest::Click, pmtest::windowOf(ints), Qt::Key_unknown, QString(QChar(*c)), Qt::NoModifier);
        pmtest::keyClick(ints, Qt::Key_Tab);
        EXPECT_TRUE(other.Focused());
        EXPECT_EQ(ints.Text(), start);
        EXPECT_EQ(ints.Position(), 7);
    }
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(exits, 0);
}

TEST_F(NumberEditTest, FloatEditShowsTwoDecimalsWithTheUsersSeparatorAndKeepsItsRange)
{
    {
        TFloatEdit f;
        EXPECT_EQ(f.Text(), std::string("0") + DecimalSeparator + "00");
        f.SetPosition(80);
        // Lowering the maximum below the position pulls the position down to 50.
        f.SetMax(50);
        EXPECT_EQ(f.Position(), 50.0f);
        EXPECT_EQ(f.Text(), std::string("50") + DecimalSeparator + "00");
        f.SetMin(70);
        // A minimum of 70 above the maximum of 50 ends as 50; set from code, none of this marks
        // the field modified.
        EXPECT_EQ(f.Min(), 50.0f);
        EXPECT_FALSE(f.Modified());
        f.SetMax(100000);
        f.SetPosition(12345.678f);
        EXPECT_NE(f.Text().find('E'), std::string::npos);
    }
    // DecimalSeparator is a global, so it is set back after the comma block.
    const char saved = DecimalSeparator;
    DecimalSeparator = ',';
    {
        TFloatEdit f;
        EXPECT_EQ(f.Text(), "0,00");
        f.SetParent(&form);
        f.SetBounds(10, 70, 80, 22);
        int fchanges = 0;
        f.OnChange = [&](TWinControl*) { ++fchanges; };
        // With ',' as separator, "12,5" reads as 12.5.
        typeAndLeave(f, "12,5");
        EXPECT_EQ(f.Position(), 12.5f);
        EXPECT_EQ(fchanges, 1);
    }
    DecimalSeparator = saved;
}

} // namespace
