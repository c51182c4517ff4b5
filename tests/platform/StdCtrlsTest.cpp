// Standard controls over Qt widgets, driven through the top-level window: keys pass the window
// procedure first, edits report their changes, the check box and combo box their events.
#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/Forms.h"
#include "tests/support/WindowInput.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
        for (QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, pmtest::windowOf(c), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    TForm form;
    TEdit edit;
    TEdit next;
};

TEST_F(StdCtrls, ReplacedWindowProcedureSeesKeysFirstAndCanSwallowThem)
{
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
    type(edit, "axb");
    EXPECT_EQ(edit.Text(), "ab");
    pmtest::keyClick(edit, Qt::Key_Left);
    EXPECT_EQ(edit.SelStart(), 2);   // swallowed: the cursor did not move
    pmtest::keyClick(edit, Qt::Key_Home);
    EXPECT_EQ(edit.SelStart(), 0);
    keyDowns.clear();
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
    edit.SetMaxLength(4);
    edit.SetFocus();
    type(edit, "abcde");
    EXPECT_EQ(edit.Text(), "abcd");
    EXPECT_EQ(changes, 4);
    EXPECT_TRUE(edit.Modified());
    pmtest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.Text(), "abc");
    EXPECT_EQ(changes, 5);
    edit.SetText("set");
    EXPECT_EQ(changes, 6);
    EXPECT_FALSE(edit.Modified());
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
    const QString text = QString::fromUtf8("Ça ✓ \xF0\x9F\x98\x80");
    ASSERT_TRUE(pmtest::commitText(text));
    EXPECT_EQ(QString::fromStdString(edit.Text()), text);
    EXPECT_EQ(changes, 1);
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
    box.SetChecked(true);
    box.SetChecked(true);
    EXPECT_EQ(clicks, 1);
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
    combo.Items().SetText("green\nBlue\r\nred\n");
    EXPECT_EQ(combo.Items().Count(), 3);
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(combo.GetText(), "");
    combo.SetSorted(true);
    EXPECT_EQ(combo.Items().Text(), "Blue\ngreen\nred\n");
    combo.Items().Add("Amber");
    EXPECT_EQ(combo.Items()[0], "Amber");
    combo.SetItemIndex(2);
    EXPECT_EQ(combo.GetText(), "green");
    EXPECT_EQ(changes, 0);

    // Editable with completion: the typed start is completed, the rest selected.
    combo.SetFocus();
    pmtest::keyClick(combo, Qt::Key_A, Qt::ControlModifier);
    type(combo, "r");
    EXPECT_EQ(combo.GetText(), "red");
    EXPECT_EQ(combo.ComboBox()->lineEdit()->selectedText(), "ed");
    EXPECT_EQ(changes, 1);
    combo.SetAutoComplete(false);
    pmtest::keyClick(combo, Qt::Key_A, Qt::ControlModifier);
    type(combo, "gr");
    EXPECT_EQ(combo.GetText(), "gr");

    combo.SetStyle(csDropDownList);
    combo.SetItemIndex(0);
    changes = 0;
    pmtest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(changes, 1);
    combo.SetDropDownCount(20);
    EXPECT_EQ(combo.DropDownCount(), 20);
    combo.SetItemHeight(31);
    EXPECT_EQ(combo.ComboBox()->view()->sizeHintForRow(0), 31);
    combo.SetText("red");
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
    combo.Items().Insert(99, "z");
    EXPECT_EQ(combo.Items().Text(), "a\nb\nz\n");

    // Items with spaces, commas, quotes or nothing survive the round trip.
    const std::vector<std::string> items = {"/home/my pictures/", "a,b", "say \"hi\"", "", "*abc*"};
    combo.Items().Clear();
    for (const std::string& item : items)
        combo.Items().Add(item);
    const std::string comma = combo.Items().CommaText();
    EXPECT_EQ(comma, R"("/home/my pictures/","a,b","say ""hi""","",*abc*)");
    combo.Items().Clear();
    combo.Items().SetCommaText(comma);
    ASSERT_EQ(combo.Items().Count(), int(items.size()));
    for (int i = 0; i < combo.Items().Count(); ++i)
        EXPECT_EQ(combo.Items()[i], items[i]);

    // Unquoted, a space ends an item as a comma does.
    combo.Items().SetCommaText(" one two,three ,, \"four\"");
    EXPECT_EQ(combo.Items().Text(), "one\ntwo\nthree\n\nfour\n");
    combo.Items().SetCommaText("");
    EXPECT_EQ(combo.Items().Count(), 0);
}

TEST_F(StdCtrls, AComboBoxMadeAsAListLooksAndActsAsOneTurnedIntoAList)
{
    // The same list, once made as a list and once made editable and then turned into a list.
    TComboBox made(csDropDownList);
    TComboBox turned;
    turned.SetStyle(csDropDownList);
    std::string items;
    // More than the screen holds: the open list scrolls.
    for (int i = 0; i < 60; ++i)
        items += "item " + std::to_string(i * 7) + "\n";
    int x = 10;
    for (TComboBox* c : {&made, &turned}) {
        c->SetParent(&form);
        c->SetBounds(x, 100, 110, 21);
        c->SetItemHeight(13);
        c->SetDropDownCount(10);
        c->Items().SetText(items);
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
    EXPECT_EQ(made.ItemIndex(), 4);
    EXPECT_EQ(changes, 1);
    made.SetStyle(csDropDown);
    ASSERT_NE(a->lineEdit(), nullptr) << "and it can still be made editable";
    EXPECT_EQ(made.GetText(), "item 28");
}

TEST_F(StdCtrls, LabelReportsAClickOnItsText)
{
    TLabel label;
    label.SetParent(&form);
    label.SetBounds(10, 130, 100, 16);
    label.SetText("https://example.org");
    int clicks = 0;
    label.OnClick = [&](TWinControl*) { ++clicks; };
    pmtest::mouseClick(label, TPoint(5, 5));
    EXPECT_EQ(clicks, 1);
}

} // namespace

TEST_F(StdCtrls, MemoShowsItsLinesAndTypingLeavesThem)
{
    TMemo memo;
    memo.SetParent(&form);
    memo.SetBounds(10, 70, 120, 40);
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
    for (const Case& c : cases) {
        memo.SetText(c.text);
        std::vector<std::string> lines;
        for (int i = 0; i < memo.LineCount(); ++i)
            lines.push_back(memo.Line(i));
        EXPECT_EQ(lines, c.lines) << c.text;
    }
    memo.SetFocus();
    type(memo, "xyz");
    EXPECT_EQ(memo.Line(0), "a");
    EXPECT_EQ(memo.LineCount(), 3);
}
