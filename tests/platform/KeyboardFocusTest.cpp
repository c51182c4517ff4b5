// Keys, typed text, input-method commits, focus and tab order, as a desktop delivers them.
#include "platform/vcl/Forms.h"
#include "platform/vcl/Keyboard.h"

#include "tests/support/WindowInput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Turns a keyboard message into a short string for comparison with the expected tables. Key
// messages give the direction, the virtual key in two hex digits, "n" with the repeat count, then
// " prev" and " ext" when those LParam bits are set, so releasing A reads "up 41 n1 prev".
// Characters become "char" or "syschar" with four hex digits. Any other message gives an empty
// string, which the fixture skips.
std::string describe(const TMessage& m)
{
    char buf[96];
    switch (m.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        const char* name = m.Msg == WM_KEYDOWN ? "down" : m.Msg == WM_SYSKEYDOWN ? "sysdown" : m.Msg == WM_KEYUP ? "up" : "sysup";
        std::snprintf(buf, sizeof buf, "%s %02X n%d%s%s", name, unsigned(m.WParam), KeyRepeatCount(m.LParam),
                      (m.LParam & KF_PREVIOUS_BIT) ? " prev" : "", (m.LParam & KF_EXTENDED_BIT) ? " ext" : "");
        return buf;
    }
    case WM_CHAR:
    case WM_SYSCHAR:
        std::snprintf(buf, sizeof buf, "%s %04X", m.Msg == WM_CHAR ? "char" : "syschar", unsigned(m.WParam));
        return buf;
    default:
        return {};
    }
}

// A form with one control that takes the focus and records the keyboard messages it receives.
struct KeyFixture {
    TForm form;
    TCustomControl box;
    // Described messages the box received, in arrival order; tests clear it between steps.
    std::vector<std::string> seen;
    KeyFixture()
    {
        form.SetBounds(0, 0, 200, 100);
        box.SetBounds(10, 10, 50, 20);
        box.SetTabStop(true);
        box.SetParent(&form);
        // The new WindowProc records a message, then calls the handler it replaced, so the box
        // still handles everything. The lambda holds this, so the fixture must stay where it was
        // built.
        TWndMethod old = box.WindowProc;
        box.WindowProc = [this, old](TMessage& m) {
            std::string d = describe(m);
            if (!d.empty())
                seen.push_back(d);
            old(m);
        };
        // The form is shown and active before the box takes the focus. Processing events lets the
        // focus arrive before any key is sent.
        pmtest::showActive(form);
        box.SetFocus();
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(Keyboard, KeyPressesBecomeVirtualKeysAndCharacters)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::vector<std::string> expected;
    };
    // Each row is one key pressed and released with the given modifiers. Modifiers go down before
    // the key and up after it, as the Shift rows show with key 10. Alt, and F10 alone, turn
    // messages into their sys forms. Ctrl+Z types control character 1A. Delete and Home carry the
    // extended bit unless Home comes from the keypad. Shift+1 reports key 31 but types "!".
    const std::vector<Case> cases = {
        {Qt::Key_A, Qt::NoModifier, {"down 41 n1", "char 0061", "up 41 n1 prev"}},
        {Qt::Key_A, Qt::ShiftModifier, {"down 10 n1", "down 41 n1", "char 0041", "up 41 n1 prev", "up 10 n1 prev"}},
        {Qt::Key_F5, Qt::NoModifier, {"down 74 n1", "up 74 n1 prev"}},
        {Qt::Key_F, Qt::AltModifier,
         {"sysdown 12 n1", "sysdown 46 n1", "syschar 0066", "sysup 46 n1 prev", "sysup 12 n1 prev"}},
        {Qt::Key_Z, Qt::ControlModifier, {"down 11 n1", "down 5A n1", "char 001A", "up 5A n1 prev", "up 11 n1 prev"}},
        {Qt::Key_Delete, Qt::NoModifier, {"down 2E n1 ext", "up 2E n1 prev ext"}},
        {Qt::Key_5, Qt::KeypadModifier, {"down 65 n1", "char 0035", "up 65 n1 prev"}},
        {Qt::Key_Return, Qt::NoModifier, {"down 0D n1", "char 000D", "up 0D n1 prev"}},
        {Qt::Key_F10, Qt::NoModifier, {"sysdown 79 n1", "sysup 79 n1 prev"}},
        {Qt::Key_Home, Qt::NoModifier, {"down 24 n1 ext", "up 24 n1 prev ext"}},
        {Qt::Key_Home, Qt::KeypadModifier, {"down 24 n1", "up 24 n1 prev"}},   // the pad's 7 without Num Lock
        {Qt::Key_Exclam, Qt::ShiftModifier, {"down 10 n1", "down 31 n1", "char 0021", "up 31 n1 prev", "up 10 n1 prev"}},
        {Qt::Key_Escape, Qt::NoModifier, {"down 1B n1", "char 001B", "up 1B n1 prev"}},
    };
    KeyFixture f;
    // The box must hold the focus, or the messages would go to another window.
    ASSERT_EQ(GetFocus(), f.box.Handle());
    for (const Case& c : cases) {
        f.seen.clear();
        pmtest::keyClick(f.box, c.key, c.mods);
        EXPECT_EQ(f.seen, c.expected) << "key " << std::hex << int(c.key) << " mods " << int(c.mods);
    }
    // GetKeyState is negative while a key is down, so after every click Alt and Ctrl must read as
    // up.
    EXPECT_GE(GetKeyState(VK_MENU), 0) << "every key is up again";
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
}

TEST(Keyboard, AutoRepeatSetsThePreviousStateAndKeyStateFollows)
{
    KeyFixture f;
    pmtest::keyPress(f.box, Qt::Key_Right);
    EXPECT_LT(GetKeyState(VK_RIGHT), 0) << "down while held";
    EXPECT_LT(GetAsyncKeyState(VK_RIGHT), 0);
    // Each repeat is another key-down with the previous-state bit set. No key-up comes until the
    // release.
    pmtest::keyRepeat(f.box, Qt::Key_Right);
    pmtest::keyRepeat(f.box, Qt::Key_Right);
    pmtest::keyRelease(f.box, Qt::Key_Right);
    EXPECT_EQ(f.seen, (std::vector<std::string>{"down 27 n1 ext", "down 27 n1 prev ext", "down 27 n1 prev ext",
                                                "up 27 n1 prev ext"}))
        << "repeats are presses with the previous-state bit; no key-up between them";
    EXPECT_GE(GetKeyState(VK_RIGHT), 0);

    // The toggle bit flips with each press (Caps Lock is on after one press, off after two).
    const int before = GetKeyState(VK_CAPITAL) & 1;
    pmtest::keyClick(f.box, Qt::Key_CapsLock);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, before ^ 1);
}

TEST(Keyboard, InputMethodCommitArrivesAsCharacters)
{
    KeyFixture f;
    // Each UTF-16 unit of committed text arrives as one WM_CHAR with no key messages around it: é
    // is 00E9 and 漢 is 6F22.
    ASSERT_TRUE(pmtest::commitText(QString::fromUtf8("é漢")));
    EXPECT_EQ(f.seen, (std::vector<std::string>{"char 00E9", "char 6F22"}));
    f.seen.clear();
    // A character outside the basic plane arrives as its two UTF-16 units.
    ASSERT_TRUE(pmtest::commitText(QString::fromUtf8("𝄞")));
    // U+1D11E less 0x10000 is 0xD11E. Its top ten bits, 0x34, give 0xD800 + 0x34 = D834, and its
    // low ten bits, 0x11E, give 0xDC00 + 0x11E = DD1E.
    EXPECT_EQ(f.seen, (std::vector<std::string>{"char D834", "char DD1E"}));
}

TEST(Keyboard, UnusedKeysGoUpToTheParentThenToTheFormsShortCuts)
{
    KeyFixture f;
    std::vector<std::string> order;
    // Setting key to 0 marks the key as used, so neither the form's handler nor the short-cut hook
    // is called for X.
    f.box.OnKeyDown = [&](TWinControl*, std::uint16_t& key, TShiftState) {
        order.push_back("box");
        if (key == 'X')
            key = 0;   // used here
    };
    f.form.OnKeyDown = [&](TWinControl*, std::uint16_t&, TShiftState) { order.push_back("form"); };
    std::vector<TShortCut> shortCuts;
    // The hook records each short cut it is offered, built from the key and the current shift
    // state. It claims only S.
    f.form.OnShortCut = [&](TMessage& m, bool& handled) {
        shortCuts.push_back(ShortCut(unsigned(m.WParam), currentShiftState()));
        handled = m.WParam == 'S';
    };
    std::vector<char16_t> typed;
    f.box.OnKeyPress = [&](TWinControl*, char16_t& c) { typed.push_back(c); };

    pmtest::keyClick(f.box, Qt::Key_X);
    EXPECT_EQ(order, (std::vector<std::string>{"box"}));
    EXPECT_TRUE(shortCuts.empty());

    order.clear();
    // The box leaves Y unused, so Y goes on to the form's OnKeyDown and then to the form's short
    // cuts.
    pmtest::keyClick(f.box, Qt::Key_Y);
    EXPECT_EQ(order, (std::vector<std::string>{"box", "form"}));
    EXPECT_EQ(shortCuts, (std::vector<TShortCut>{TShortCut('Y')}));
    EXPECT_EQ(typed, (std::vector<char16_t>{u'x', u'y'}))
        << "a key a window used, or no short cut took, still types (only a short cut stops the text)";

    shortCuts.clear();
    typed.clear();
    pmtest::keyClick(f.box, Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(shortCuts.empty());
    // Only the last recorded short cut is compared, so any entry from the Ctrl key's own press
    // does not matter. Because the hook claimed Ctrl+S, no character follows.
    EXPECT_EQ(shortCuts.back(), TShortCut(scCtrl | 'S'));
    EXPECT_TRUE(typed.empty()) << "a key taken as a short cut types nothing";
}

TEST(Focus, TabAndShiftTabCycleThroughTheTabOrder)
{
    TForm form;
    form.SetBounds(0, 0, 300, 100);
    TCustomControl a, b, c, plain;
    std::vector<std::string> log;
    int i = 0;
    // a, b and c each sit 60 pixels further right and get a tab stop. Each also gets a WindowProc
    // that logs focus changes and characters before passing the message on.
    for (TCustomControl* e : {&a, &b, &c}) {
        e->SetBounds(10 + 60 * i++, 10, 50, 20);
        e->SetTabStop(true);
        e->SetParent(&form);
        TWndMethod old = e->WindowProc;
        // WM_SETFOCUS carries the window that lost the focus in WParam, and WM_KILLFOCUS the one
        // gaining it. name maps a handle to "a", "b", "c", or "-" for any other.
        e->WindowProc = [&log, e, old, &a, &b, &c](TMessage& m) {
            auto name = [&](HWND h) { return h == a.Handle() ? "a" : h == b.Handle() ? "b" : h == c.Handle() ? "c" : "-"; };
            if (m.Msg == WM_SETFOCUS)
                log.push_back(std::string("set ") + name(e->Handle()) + " from " + name(HWND(m.WParam)));
            if (m.Msg == WM_KILLFOCUS)
                log.push_back(std::string("kill ") + name(e->Handle()) + " to " + name(HWND(m.WParam)));
            if (m.Msg == WM_CHAR)
                log.push_back("char");
            old(m);
        };
    }
    plain.SetBounds(200, 10, 50, 20);
    plain.SetParent(&form);   // no tab stop: skipped, and a click leaves the focus where it is
    // Moving c to position 0 pushes a to 1 and b to 2, giving the order c, a, b.
    c.SetTabOrder(0);         // tab order c, a, b
    EXPECT_EQ(c.TabOrder(), 0);
    EXPECT_EQ(b.TabOrder(), 2);
    ASSERT_TRUE(pmtest::showActive(form));
    pmtest::mouseClick(a, TPoint(5, 5));
    EXPECT_EQ(GetFocus(), a.Handle()) << "a click focuses a tab stop";
    // plain has no tab stop, so clicking it leaves the focus on a.
    pmtest::mouseClick(plain, TPoint(5, 5));
    EXPECT_EQ(GetFocus(), a.Handle());

    log.clear();
    pmtest::keyClick(a, Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), b.Handle());
    pmtest::keyClick(a, Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), c.Handle()) << "round the end to the first in tab order";
    pmtest::keyClick(a, Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), a.Handle());
    pmtest::keyClick(a, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(GetFocus(), c.Handle());
    // Each move logs the loser's kill before the gainer's set. Tab from b wraps to c, the first in
    // order, and Shift+Tab from a goes back to c. No "char" entry appears, because Tab moves the
    // focus without typing.
    EXPECT_EQ(log, (std::vector<std::string>{"kill a to b", "set b from a", "kill b to c", "set c from b", "kill c to a",
                                             "set a from c", "kill a to c", "set c from a"}))
        << "no character for the Tab key";

    b.SetEnabled(false);
    pmtest::keyClick(a, Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), a.Handle()) << "a disabled control is skipped";
}

TEST(Focus, ReactivatingAFormRestoresItsFocusedControl)
{
    TForm first, second;
    first.SetBounds(0, 0, 200, 100);
    second.SetBounds(300, 0, 200, 100);
    TCustomControl a, b, other;
    a.SetBounds(0, 0, 50, 20);
    b.SetBounds(60, 0, 50, 20);
    other.SetBounds(0, 0, 50, 20);
    for (TCustomControl* e : {&a, &b})
        e->SetTabStop(true), e->SetParent(&first);
    other.SetTabStop(true);
    other.SetParent(&second);
    // Counts of b's OnEnter and OnExit calls.
    int bSet = 0, bKill = 0;
    b.OnEnter = [&](TWinControl*) { ++bSet; };
    b.OnExit = [&](TWinControl*) { ++bKill; };

    ASSERT_TRUE(pmtest::showActive(first));
    b.SetFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(GetFocus(), b.Handle());
    ASSERT_TRUE(pmtest::showActive(second));
    other.SetFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(GetFocus(), other.Handle());
    // Focusing other in the second form took the focus from b once.
    EXPECT_EQ(bKill, 1);

    ASSERT_TRUE(pmtest::showActive(first));
    // Reactivating the first form gives the focus back to b, its last focused control, and fires
    // b's OnEnter a second time.
    EXPECT_EQ(GetFocus(), b.Handle());
    EXPECT_EQ(bSet, 2);
    first.Hide();
    second.Hide();
}

TEST(Focus, AFormWithoutControlsGetsTheKeysItself)
{
    TForm form;
    form.SetBounds(0, 0, 100, 100);
    ASSERT_TRUE(pmtest::showActive(form));
    // SetFocus returns the window that held the focus before. That was not the form, so the call
    // really moved the focus.
    const HWND before = SetFocus(form.Handle());
    EXPECT_NE(before, form.Handle());
    QCoreApplication::processEvents();
    EXPECT_EQ(GetFocus(), form.Handle());
    std::vector<std::uint16_t> keys;
    std::vector<bool> first;
    TWndMethod old = form.WindowProc;
    form.WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_KEYDOWN) {
            keys.push_back(std::uint16_t(m.WParam));
            // IsFirstPress reads the press's LParam: true for the first key-down, false for the
            // repeat.
            first.push_back(IsFirstPress(m.LParam));
        }
        old(m);
    };
    pmtest::keyPress(form, Qt::Key_Space);
    pmtest::keyRepeat(form, Qt::Key_Space, Qt::NoModifier, " ");
    pmtest::keyRelease(form, Qt::Key_Space);
    // Only key-downs are recorded, so the release adds no entry.
    EXPECT_EQ(keys, (std::vector<std::uint16_t>{VK_SPACE, VK_SPACE}));
    EXPECT_EQ(first, (std::vector<bool>{true, false}));
    form.Hide();
}
