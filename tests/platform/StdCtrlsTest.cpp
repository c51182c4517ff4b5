// Standard controls over Qt widgets, driven through the top-level window: keys pass the window
// procedure first, edits report their changes, the check box and combo box their events.
#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/Forms.h"
#include "tests/support/WindowInput.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fixture is a shown, active form with two edits, one above the other, so that Tab has a next
// control to move to. Every test drives input through the form's window.
class StdCtrls : public ::testing::Test {
protected:
    StdCtrls()
    {
        form.SetBounds(0, 0, 300, 200);
        edit.SetParent(&form);
        edit.SetBounds(10, 10, 120, 22);
        next.SetParent(&form);
        next.SetBounds(10, 40, 120, 22);
        pmtest::showActive(form);
    }
    void type(TWinControl& c, const QString& text)
    {
        // Each character goes out as Key_unknown carrying only its text. The control receives it
        // as a typed character (WM_CHAR), not as a key with a code.
        for (QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, pmtest::windowOf(c), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    TForm form;
    TEdit edit;
    TEdit next;
};

TEST_F(StdCtrls, ReplacedWindowProcedureSeesKeysFirstAndCanSwallowThem)
{
    // The replacement calls the saved procedure for every message it does not swallow, and
    // returning early drops a message. The saved procedure is put back at the end, so the
    // fixture's edit ends as it began.
    TWndMethod old = edit.WindowProc;
    std::vector<LPARAM> keyDowns;
    edit.WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_KEYDOWN)
            keyDowns.push_back(m.LParam);
        if ((m.Msg == WM_CHAR && m.WParam == 'x') || (m.Msg == WM_KEYDOWN && m.WParam == VK_LEFT))
            return;
        old(m);
    };
    edit.SetFocus();
    // The 'x' is dropped at WM_CHAR, so only 'a' and 'b' arrive and the cursor rests at 2.
    type(edit, "axb");
    EXPECT_EQ(edit.Text(), "ab");
    pmtest::keyClick(edit, Qt::Key_Left);
    EXPECT_EQ(edit.SelStart(), 2);   // swallowed: the cursor did not move
    // Home is passed on, so unlike Left it moves the cursor.
    pmtest::keyClick(edit, Qt::Key_Home);
    EXPECT_EQ(edit.SelStart(), 0);
    keyDowns.clear();
    // A press and a repeat give two WM_KEYDOWN and the release gives none. The two Right moves
    // take the cursor from 0 to 2.
    pmtest::keyPress(edit, Qt::Key_Right);
    pmtest::keyRepeat(edit, Qt::Key_Right);
    pmtest::keyRelease(edit, Qt::Key_Right);
    ASSERT_EQ(keyDowns.size(), 2u);
    EXPECT_TRUE(IsFirstPress(keyDowns[0]));
    EXPECT_FALSE(IsFirstPress(keyDowns[1]));   // bit 30 on the repeat
    EXPECT_EQ(edit.SelStart(), 2);
    edit.WindowProc = old;
}

TEST_F(StdCtrls, EditReportsEachChangeAndTracksModifiedAndLength)
{
    int changes = 0;
    edit.OnChange = [&](TWinControl*) { ++changes; };
    // With a limit of 4, the fifth character is refused and raises no change: 5 characters typed,
    // 4 changes.
    edit.SetMaxLength(4);
    edit.SetFocus();
    type(edit, "abcde");
    EXPECT_EQ(edit.Text(), "abcd");
    EXPECT_EQ(changes, 4);
    EXPECT_TRUE(edit.Modified());
    pmtest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.Text(), "abc");
    EXPECT_EQ(changes, 5);
    // A change made by code still fires OnChange, but it clears Modified.
    edit.SetText("set");
    EXPECT_EQ(changes, 6);
    EXPECT_FALSE(edit.Modified());
    // The text set by code reaches the underlying QLineEdit.
    EXPECT_EQ(edit.LineEdit()->text(), "set");
}

TEST_F(StdCtrls, CommittedTextIsOneChangeAndKeepsCharactersBeyondTheBasicPlane)
{
    int changes = 0;
    edit.OnChange = [&](TWinControl*) { ++changes; };
    std::vector<WPARAM> units;
    TWndMethod old = edit.WindowProc;
    edit.WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_CHAR)
            units.push_back(m.WParam);
        old(m);
    };
    edit.SetFocus();
    // The text mixes Latin letters, a symbol from the basic plane and one character beyond it,
    // which takes two UTF-16 units.
    const QString text = QString::fromUtf8("Ça ✓ \xF0\x9F\x98\x80");
    // commitText delivers the whole string as one input-method commit, so the edit reports one
    // change even though each unit passes the window procedure.
    ASSERT_TRUE(pmtest::commitText(text));
    EXPECT_EQ(QString::fromStdString(edit.Text()), text);
    EXPECT_EQ(changes, 1);
    // QString::size counts UTF-16 units, so the character beyond the basic plane accounts for two
    // WM_CHAR messages.
    EXPECT_EQ(units.size(), std::size_t(text.size()));   // one WM_CHAR per UTF-16 unit
    edit.WindowProc = old;
}

TEST_F(StdCtrls, LeavingAnEditSendsExitAndTabGoesToTheForm)
{
    int exits = 0;
    std::vector<unsigned> seen;
    TWndMethod old = edit.WindowProc;
    edit.WindowProc = [&](TMessage& m) {
        seen.push_back(m.Msg);
        old(m);
    };
    edit.OnExit = [&](TWinControl*) { ++exits; };
    edit.SetFocus();
    // Tab is handed to the form, which moves focus to the next edit. Leaving the edit both runs
    // OnExit and passes CM_EXIT through the edit's window procedure.
    pmtest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(next.Focused());
    EXPECT_EQ(exits, 1);
    EXPECT_NE(std::find(seen.begin(), seen.end(), CM_EXIT), seen.end());
    EXPECT_EQ(edit.Text(), "");   // the Tab typed nothing
    edit.WindowProc = old;
}

TEST_F(StdCtrls, CheckBoxClickFollowsEveryChangeByCodeMouseOrSpace)
{
    TCheckBox box;
    box.SetParent(&form);
    box.SetBounds(10, 70, 120, 20);
    box.SetText("Sharpen");
    int clicks = 0;
    box.OnClick = [&](TWinControl*) { ++clicks; };
    // Setting the state it already has fires nothing, so two calls give one click.
    box.SetChecked(true);
    box.SetChecked(true);
    EXPECT_EQ(clicks, 1);
    // (6, 10) falls on the indicator at the box's left end. The mouse unticks the box and Space
    // ticks it again, for 1 + 1 + 1 = 3 clicks.
    pmtest::mouseClick(box, TPoint(6, 10));
    EXPECT_FALSE(box.Checked());
    box.SetFocus();
    pmtest::keyClick(box, Qt::Key_Space);
    EXPECT_TRUE(box.Checked());
    EXPECT_EQ(clicks, 3);
}

TEST_F(StdCtrls, ComboBoxItemsSortingCompletionAndChanges)
{
    TComboBox combo;
    combo.SetParent(&form);
    combo.SetBounds(10, 100, 150, 22);
    int changes = 0;
    combo.OnChange = [&](TWinControl*) { ++changes; };
    // "\n" and "\r\n" both split items, and the final newline adds no empty item, so there are 3.
    // Filling the box selects nothing.
    combo.Items().SetText("green\nBlue\r\nred\n");
    EXPECT_EQ(combo.Items().Count(), 3);
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(combo.GetText(), "");
    // Sorting reorders the items already there. A later Add is placed in order too, so "Amber"
    // lands first.
    combo.SetSorted(true);
    EXPECT_EQ(combo.Items().Text(), "Blue\ngreen\nred\n");
    combo.Items().Add("Amber");
    EXPECT_EQ(combo.Items()[0], "Amber");
    // The items are now Amber, Blue, green, red, so index 2 is "green". A selection made by code
    // raises no OnChange.
    combo.SetItemIndex(2);
    EXPECT_EQ(combo.GetText(), "green");
    EXPECT_EQ(changes, 0);

    // Editable with completion: the typed start is completed, the rest selected.
    combo.SetFocus();
    // Ctrl+A selects the whole text, so the typed "r" replaces it. Completion then fills in "red"
    // and selects the added "ed", and the user's edit counts as one change.
    pmtest::keyClick(combo, Qt::Key_A, Qt::ControlModifier);
    type(combo, "r");
    EXPECT_EQ(combo.GetText(), "red");
    EXPECT_EQ(combo.ComboBox()->lineEdit()->selectedText(), "ed");
    EXPECT_EQ(changes, 1);
    combo.SetAutoComplete(false);
    pmtest::keyClick(combo, Qt::Key_A, Qt::ControlModifier);
    type(combo, "gr");
    EXPECT_EQ(combo.GetText(), "gr");

    // In csDropDownList style the box has no edit, and Down moves the selection from 0 to 1,
    // raising one change.
    combo.SetStyle(csDropDownList);
    combo.SetItemIndex(0);
    changes = 0;
    pmtest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(changes, 1);
    combo.SetDropDownCount(20);
    EXPECT_EQ(combo.DropDownCount(), 20);
    // The item height set on the box becomes the row height of its list view.
    combo.SetItemHeight(31);
    EXPECT_EQ(combo.ComboBox()->view()->sizeHintForRow(0), 31);
    combo.SetText("red");
    // Text equal to an item selects it: "red" is at index 3 after "Amber". Text that matches none
    // clears the selection.
    EXPECT_EQ(combo.ItemIndex(), 3);
    combo.SetText("purple");
    EXPECT_EQ(combo.ItemIndex(), -1);
}

TEST_F(StdCtrls, ComboBoxItemsInsertAndCommaText)
{
    TComboBox combo;
    combo.SetParent(&form);
    combo.Items().SetText("b\n");
    combo.Items().Insert(0, "a");
    // An index past the end appends the item.
    combo.Items().Insert(99, "z");
    EXPECT_EQ(combo.Items().Text(), "a\nb\nz\n");

    // Items with spaces, commas, quotes or nothing survive the round trip.
    const std::vector<std::string> items = {"/home/my pictures/", "a,b", "say \"hi\"", "", "*abc*"};
    combo.Items().Clear();
    for (const std::string& item : items)
        combo.Items().Add(item);
    const std::string comma = combo.Items().CommaText();
    // Items holding a space, comma or quote, and the empty item, are quoted, with inner quotes
    // doubled. "*abc*" needs none and stays bare.
    EXPECT_EQ(comma, R"("/home/my pictures/","a,b","say ""hi""","",*abc*)");
    combo.Items().Clear();
    combo.Items().SetCommaText(comma);
    ASSERT_EQ(combo.Items().Count(), int(items.size()));
    for (int i = 0; i < combo.Items().Count(); ++i)
        EXPECT_EQ(combo.Items()[i], items[i]);

    // Unquoted, a space ends an item as a comma does.
    combo.Items().SetCommaText(" one two,three ,, \"four\"");
    // Unquoted outer spaces are dropped, ",," yields an empty item and the quotes around "four"
    // are removed, for five items.
    EXPECT_EQ(combo.Items().Text(), "one\ntwo\nthree\n\nfour\n");
    combo.Items().SetCommaText("");
    EXPECT_EQ(combo.Items().Count(), 0);
}

TEST_F(StdCtrls, AComboBoxMadeAsAListLooksAndActsAsOneTurnedIntoAList)
{
    // The same list, once made as a list and once made editable and then turned into a list.
    TComboBox made(csDropDownList);
    // This box is made with the default style and then turned into a list, to compare against one
    // made as a list.
    TComboBox turned;
    turned.SetStyle(csDropDownList);
    std::string items;
    // More than the screen holds: the open list scrolls.
    for (int i = 0; i < 60; ++i)
        items += "item " + std::to_string(i * 7) + "\n";
    // Each box is placed 130 pixels further right so the two do not overlap.
    int x = 10;
    for (TComboBox* c : {&made, &turned}) {
        c->SetParent(&form);
        c->SetBounds(x, 100, 110, 21);
        c->SetItemHeight(13);
        c->SetDropDownCount(10);
        c->Items().SetText(items);
        // With 60 rows of 13 pixels and 10 rows shown, the open list has to scroll.
        c->SetItemIndex(3);
        x += 130;
    }
    QComboBox* a = made.ComboBox();
    QComboBox* b = turned.ComboBox();
    EXPECT_EQ(made.Style(), csDropDownList);
    EXPECT_FALSE(a->isEditable());
    EXPECT_EQ(a->lineEdit(), nullptr);
    EXPECT_EQ(a->focusPolicy(), b->focusPolicy());
    EXPECT_EQ(a->sizeHint(), b->sizeHint());
    EXPECT_EQ(made.FittingWidth({"item 1000"}), turned.FittingWidth({"item 1000"}));
    EXPECT_EQ(a->view()->verticalScrollBarPolicy(), b->view()->verticalScrollBarPolicy());
    EXPECT_EQ(a->view()->sizeHintForRow(0), 13);
    // The grabbed images are compared pixel for pixel.
    EXPECT_EQ(a->grab().toImage(), b->grab().toImage()) << "the closed boxes";
    // Each list open alone: an open list closes any other.
    auto openList = [](QComboBox* c) {
        c->showPopup();
        const QImage shown = c->view()->window()->grab().toImage();
        c->hidePopup();
        return shown;
    };
    EXPECT_EQ(openList(a), openList(b)) << "the open lists";

    // Keys move the selection as in any list.
    int changes = 0;
    made.OnChange = [&](TWinControl*) { ++changes; };
    made.SetFocus();
    pmtest::keyClick(made, Qt::Key_Down);
    // From index 3, Down selects 4 and raises one change.
    EXPECT_EQ(made.ItemIndex(), 4);
    EXPECT_EQ(changes, 1);
    made.SetStyle(csDropDown);
    ASSERT_NE(a->lineEdit(), nullptr) << "and it can still be made editable";
    // Turning editable keeps the selection: index 4 is "item " plus 4 * 7 = 28.
    EXPECT_EQ(made.GetText(), "item 28");
}

TEST_F(StdCtrls, AComboBoxMakesItsListWhenItFirstDropsDown)
{
    // Made as a list, filled, measured and shown, a box has no list yet (an editable one may have
    // had it made by Qt); dropped down by the mouse, the list has the box's row height, scroll bar
    // and items.
    struct Case {
        TComboBoxStyle style;
        Qt::ScrollBarPolicy bar;
    };
    // Both styles are expected to show the scroll bar as needed.
    for (const Case& k : {Case{csDropDownList, Qt::ScrollBarAsNeeded}, Case{csDropDown, Qt::ScrollBarAsNeeded}}) {
        SCOPED_TRACE(k.style == csDropDownList ? "made as a list" : "made editable");
        TComboBox box(k.style);
        box.SetParent(&form);
        box.SetBounds(10, 100, 110, 21);
        box.SetItemHeight(13);
        box.SetDropDownCount(10);
        for (int i = 0; i < 60; ++i)
            box.Items().Add("item " + std::to_string(i * 7));
        box.SetItemIndex(3);
        EXPECT_GT(box.FittingWidth({"item 1000"}), 0);
        form.Widget()->repaint();
        // Only the list style is checked here, since Qt may already have made the view for the
        // editable box.
        if (k.style == csDropDownList) {
            EXPECT_TRUE(form.Widget()->findChildren<QAbstractItemView*>().isEmpty()) << "a list before it is needed";
        }

        // The arrow at the box's right end drops the list down.
        pmtest::mouseClick(box, TPoint(100, 10));
        // The open list is the active popup, and null means the click did not drop it down.
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        const QList<QAbstractItemView*> views = form.Widget()->findChildren<QAbstractItemView*>();
        // Exactly one view must exist, so the one checked is the list made for this drop-down.
        ASSERT_EQ(views.size(), 1);
        QAbstractItemView* view = views.front();
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(view->model()->rowCount(), 60);
        EXPECT_EQ(view->sizeHintForRow(0), 13);
        EXPECT_EQ(view->verticalScrollBarPolicy(), k.bar);
        // The popup is closed so the next box's click opens its own list.
        popup->close();
    }
}

TEST_F(StdCtrls, AComboBoxFitsItsWidestTextAsQtSizesABoxToItsContents)
{
    // The box's own measure against Qt's size hint of the same box adjusting to its contents
    // with the other texts among its items; the box is left as it was.
    struct Case {
        const char* name;
        TComboBoxStyle style;
        std::vector<std::string> items;
        std::vector<std::string> alsoShown;
        int minimumLength;
    };
    const Case cases[] = {
        {"empty", csDropDownList, {}, {}, 0},
        {"empty with other texts", csDropDownList, {}, {"888.8%", "88.88%"}, 0},
        {"items wider than the others", csDropDownList, {"1%", "100%", "Wide wide item WWW"}, {"888.8%"}, 0},
        {"others wider than the items", csDropDownList, {"1%", "50%"}, {"888.8%", "88.88%"}, 0},
        {"editable", csDropDown, {"one", "three", "eleven"}, {"twelve"}, 0},
        {"at least so many characters", csDropDownList, {"a", "b"}, {}, 12},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TComboBox box(k.style);
        box.SetParent(&form);
        box.SetBounds(10, 100, 60, 21);
        for (const std::string& item : k.items)
            box.Items().Add(item);
        if (!k.items.empty())
            box.SetItemIndex(1);
        QComboBox* qt = box.ComboBox();
        // The minimum length is set before measuring, so the last case must be wide enough for 12
        // characters despite its one-letter items.
        qt->setMinimumContentsLength(k.minimumLength);
        // The other texts count in the measure but are not added. The unchanged item count and the
        // size-adjust policy show the box was left as it was.
        const int fitting = box.FittingWidth(k.alsoShown);
        EXPECT_EQ(box.Items().Count(), int(k.items.size()));
        EXPECT_EQ(qt->sizeAdjustPolicy(), QComboBox::AdjustToContentsOnFirstShow);

        // Only now are the texts really added and the policy switched, so that Qt's own size hint
        // gives the width to match.
        for (const std::string& text : k.alsoShown)
            qt->addItem(QString::fromStdString(text));
        qt->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        EXPECT_EQ(fitting, qt->sizeHint().width());
        EXPECT_GT(fitting, 0);
    }
}

TEST_F(StdCtrls, LabelReportsAClickOnItsText)
{
    TLabel label;
    label.SetParent(&form);
    label.SetBounds(10, 130, 100, 16);
    label.SetText("https://example.org");
    int clicks = 0;
    label.OnClick = [&](TWinControl*) { ++clicks; };
    // (5, 5) falls on the start of the text.
    pmtest::mouseClick(label, TPoint(5, 5));
    EXPECT_EQ(clicks, 1);
}

} // namespace

TEST_F(StdCtrls, MemoShowsItsLinesAndTypingLeavesThem)
{
    TMemo memo;
    memo.SetParent(&form);
    memo.SetBounds(10, 70, 120, 40);
    // Being read-only is what keeps the typing below from changing the lines.
    memo.SetReadOnly(true);
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"Position of the\r\nlight source", {"Position of the", "light source"}},
        {"one\ntwo\n", {"one", "two"}},
        {"", {}},
        {"a\n\nb", {"a", "", "b"}},
    };
    // "\r\n" and "\n" both end a line, a final newline adds no empty line, empty text has no lines
    // and a blank middle line is kept.
    for (const Case& c : cases) {
        memo.SetText(c.text);
        std::vector<std::string> lines;
        for (int i = 0; i < memo.LineCount(); ++i)
            lines.push_back(memo.Line(i));
        EXPECT_EQ(lines, c.lines) << c.text;
    }
    memo.SetFocus();
    // The memo still holds the last case, "a\n\nb", and the typing leaves its three lines
    // unchanged.
    type(memo, "xyz");
    EXPECT_EQ(memo.Line(0), "a");
    EXPECT_EQ(memo.LineCount(), 3);
}
