// The navigation keys on every kind of control that shows one Qt widget, read-only and editable:
// each press reaches the control's window procedure once; a key that the inner widget refuses
// ends there instead of coming back as a new key (which once went round until the stack ran
// out); and the keys move, delete and scroll as a desktop's fields and lists do.
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/StdCtrls.h"

#include "tests/support/WindowInput.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct NavKey {
    Qt::Key qt;
    unsigned vk;
    const char* name;
};

constexpr NavKey kNavKeys[] = {
    {Qt::Key_Left, VK_LEFT, "Left"},   {Qt::Key_Right, VK_RIGHT, "Right"}, {Qt::Key_Up, VK_UP, "Up"},
    {Qt::Key_Down, VK_DOWN, "Down"},   {Qt::Key_Home, VK_HOME, "Home"},    {Qt::Key_End, VK_END, "End"},
    {Qt::Key_PageUp, VK_PRIOR, "PgUp"}, {Qt::Key_PageDown, VK_NEXT, "PgDn"}, {Qt::Key_Delete, VK_DELETE, "Delete"},
};

struct Modifiers {
    Qt::KeyboardModifiers qt;
    const char* name;
};

constexpr Modifiers kModifiers[] = {
    {Qt::NoModifier, ""}, {Qt::ControlModifier, "Ctrl+"}, {Qt::AltModifier, "Alt+"}, {Qt::ShiftModifier, "Shift+"}};

std::string lines(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

std::unique_ptr<TWinControl> combo(TComboBoxStyle style)
{
    auto c = std::make_unique<TComboBox>();
    c->SetStyle(style);
    for (const char* s : {"one", "two", "three"})
        c->Items().Add(s);
    c->SetItemIndex(1);
    return c;
}

// One control of each kind on a form, in the state a user meets it.
struct Kind {
    const char* name;
    std::function<std::unique_ptr<TWinControl>()> make;
};

std::vector<Kind> kinds()
{
    return {
        {"edit",
         [] {
             auto c = std::make_unique<TEdit>();
             c->SetText("alpha beta");
             return std::unique_ptr<TWinControl>(std::move(c));
         }},
        {"memo",
         [] {
             auto c = std::make_unique<TMemo>();
             c->SetText(lines(5));
             return std::unique_ptr<TWinControl>(std::move(c));
         }},
        {"read-only memo",
         [] {
             auto c = std::make_unique<TMemo>();
             c->SetText(lines(40));
             c->SetReadOnly(true);
             return std::unique_ptr<TWinControl>(std::move(c));
         }},
        {"editable combo box", [] { return combo(csDropDown); }},
        {"drop-down list", [] { return combo(csDropDownList); }},
        {"list box",
         [] {
             auto c = std::make_unique<TListBox>();
             for (const char* s : {"one", "two", "three", "four"})
                 c->Items().Add(s);
             c->SetItemIndex(1);
             return std::unique_ptr<TWinControl>(std::move(c));
         }},
        {"track bar",
         [] {
             auto c = std::make_unique<TTrackBar>();
             c->SetRange(0, 20);
             c->SetPosition(10);
             return std::unique_ptr<TWinControl>(std::move(c));
         }},
        {"check box", [] { return std::unique_ptr<TWinControl>(std::make_unique<TCheckBox>()); }},
        {"radio button", [] { return std::unique_ptr<TWinControl>(std::make_unique<TRadioButton>()); }},
        {"button", [] { return std::unique_ptr<TWinControl>(std::make_unique<TButton>()); }},
    };
}

// Counts the presses of one key at the control's window procedure. A press that arrives while
// the control still handles the previous one is a key going round: it is counted and stopped,
// so that the test reports it instead of running out of stack.
class PressCounter {
public:
    explicit PressCounter(TWinControl& c) : control_(c), old_(c.WindowProc)
    {
        c.WindowProc = [this](TMessage& m) {
            const bool press = m.Msg == WM_KEYDOWN || m.Msg == WM_SYSKEYDOWN;
            if (!press || m.WParam != vk) {
                old_(m);
                return;
            }
            ++presses;
            if (inside_) {
                ++nested;
                return;
            }
            inside_ = true;
            old_(m);
            inside_ = false;
        };
    }
    ~PressCounter() { control_.WindowProc = old_; }
    unsigned vk = 0;
    int presses = 0;
    int nested = 0;

private:
    TWinControl& control_;
    TWndMethod old_;
    bool inside_ = false;
};

} // namespace

TEST(NavigationKeys, EveryKeyReachesEachKindOfControlOnceAndEndsThere)
{
    for (const Kind& kind : kinds()) {
        TForm form;
        form.SetBounds(0, 0, 300, 200);
        std::unique_ptr<TWinControl> control = kind.make();
        control->SetParent(&form);
        control->SetBounds(10, 10, 200, 60);
        ASSERT_TRUE(pmtest::showActive(form));
        control->SetFocus();
        QCoreApplication::processEvents();
        int formPresses = 0;
        unsigned formVk = 0;
        form.OnKeyDown = [&](TWinControl*, std::uint16_t& key, TShiftState) {
            if (key == formVk)
                ++formPresses;
        };
        PressCounter counter(*control);
        for (const Modifiers& mods : kModifiers)
            for (const NavKey& key : kNavKeys) {
                SCOPED_TRACE(std::string(kind.name) + ": " + mods.name + key.name);
                counter.vk = formVk = key.vk;
                counter.presses = counter.nested = formPresses = 0;
                pmtest::keyClick(*control, key.qt, mods.qt);
                // Alt with an arrow opens a drop-down list, which then takes the keys itself.
                if (auto* box = dynamic_cast<TComboBox*>(control.get()))
                    box->ComboBox()->hidePopup();
                EXPECT_EQ(counter.presses, 1);
                EXPECT_EQ(counter.nested, 0) << "the key came back to the control while it handled it";
                EXPECT_LE(formPresses, 1) << "the key reached the form more than once";
            }
    }
}

// What the keys do in a one-line field: the caret moves within the text (Ctrl with Home and End
// too, as on the desktop), Delete deletes the next character, and a key the field has no use for
// (Alt with an arrow) leaves text and caret alone.
TEST(NavigationKeys, OneLineFieldMovesTheCaretAndDeletes)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int caret;
        const char* text;
    } cases[] = {
        {Qt::Key_Left, Qt::NoModifier, 3, "abcdef"},      {Qt::Key_Right, Qt::NoModifier, 5, "abcdef"},
        {Qt::Key_Home, Qt::NoModifier, 0, "abcdef"},      {Qt::Key_End, Qt::NoModifier, 6, "abcdef"},
        {Qt::Key_Home, Qt::ControlModifier, 0, "abcdef"}, {Qt::Key_End, Qt::ControlModifier, 6, "abcdef"},
        {Qt::Key_Left, Qt::AltModifier, 4, "abcdef"},     {Qt::Key_Right, Qt::AltModifier, 4, "abcdef"},
        {Qt::Key_Delete, Qt::NoModifier, 4, "abcdf"},     {Qt::Key_PageDown, Qt::NoModifier, 4, "abcdef"},
    };
    TForm form;
    form.SetBounds(0, 0, 300, 200);
    TEdit edit;
    edit.SetParent(&form);
    edit.SetBounds(10, 10, 200, 22);
    ASSERT_TRUE(pmtest::showActive(form));
    edit.SetFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(int(c.mods) | c.key).toString().toStdString());
        edit.SetText("abcdef");
        pmtest::keyClick(edit, Qt::Key_End);
        for (int i = 0; i < 2; ++i)
            pmtest::keyClick(edit, Qt::Key_Left);
        ASSERT_EQ(edit.SelStart(), 4);
        pmtest::keyClick(edit, c.key, c.mods);
        EXPECT_EQ(edit.SelStart(), c.caret);
        EXPECT_EQ(edit.Text(), c.text);
    }
}

// A read-only box of many lines (a log) scrolls with the navigation keys and keeps its text;
// an editable one moves its caret to the ends with Ctrl+Home and Ctrl+End.
TEST(NavigationKeys, MemoScrollsReadOnlyAndMovesTheCaretEditable)
{
    TForm form;
    form.SetBounds(0, 0, 300, 200);
    TMemo log;
    log.SetParent(&form);
    log.SetBounds(10, 10, 200, 80);
    log.SetReadOnly(true);
    const std::string text = lines(60);
    log.SetText(text);
    ASSERT_TRUE(pmtest::showActive(form));
    log.SetFocus();
    QCoreApplication::processEvents();
    QScrollBar* bar = static_cast<QPlainTextEdit*>(log.InnerWidget())->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    pmtest::keyClick(log, Qt::Key_End, Qt::ControlModifier);
    // The caret's last line comes into view at the bottom; the bar may keep part of a line more.
    EXPECT_GE(bar->value(), bar->maximum() - 1) << "Ctrl+End shows the last lines";
    pmtest::keyClick(log, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 0) << "Ctrl+Home shows the first lines";
    pmtest::keyClick(log, Qt::Key_PageDown);
    pmtest::keyClick(log, Qt::Key_PageDown);
    const int paged = bar->value();
    EXPECT_GT(paged, 0) << "PgDn scrolls down";
    pmtest::keyClick(log, Qt::Key_PageUp);
    EXPECT_LT(bar->value(), paged) << "PgUp scrolls up";
    for (int i = 0; i < 30; ++i)
        pmtest::keyClick(log, Qt::Key_Down);
    EXPECT_GT(bar->value(), 0) << "the arrow keys scroll too";
    pmtest::keyClick(log, Qt::Key_Delete);
    EXPECT_EQ(log.Text(), text) << "a read-only box keeps its text";

    TMemo memo;
    memo.SetParent(&form);
    memo.SetBounds(10, 100, 200, 80);
    memo.SetText("first\nsecond\nthird");
    memo.SetFocus();
    pmtest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(memo.SelStart(), 18);
    pmtest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(memo.SelStart(), 0);
    pmtest::keyClick(memo, Qt::Key_Delete);
    EXPECT_EQ(memo.Line(0), "irst");
}
