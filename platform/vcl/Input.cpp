// Keyboard, input method, wheel and focus: Qt's events become the messages a Windows window
// procedure expects, with virtual-key codes from one table and the layer's own key state.
#include "platform/vcl/InputEvents.h"
#include "platform/win32/QueueStatus.h"
#include "platform/vcl/Keyboard.h"

#include "platform/vcl/Controls.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Per virtual key: bit 0x80 down, bit 0x01 toggled by each press.
std::array<std::uint8_t, 256> g_keys{};

HWND g_focus = 0;        // the window that has the focus
HWND g_lastFocus = 0;    // the window that lost it last

bool isDown(unsigned vk)
{
    return vk < 256 && (g_keys[vk] & 0x80);
}

void setDown(unsigned vk, bool down)
{
    if (vk == 0 || vk >= 256)
        return;
    if (down && !(g_keys[vk] & 0x80))
        g_keys[vk] ^= 0x01;
    g_keys[vk] = std::uint8_t(down ? (g_keys[vk] | 0x80) : (g_keys[vk] & ~0x80));
}

struct KeyEntry {
    int qt;
    unsigned vk;
    bool extended;
};

// Qt keys that are not letters or digits, with their virtual keys. Shifted symbols of the
// digit row and of the punctuation keys name the key they are typed on (a US layout).
const KeyEntry kKeys[] = {
    {Qt::Key_Escape, VK_ESCAPE, false},   {Qt::Key_Tab, VK_TAB, false},
    {Qt::Key_Backtab, VK_TAB, false},     {Qt::Key_Backspace, VK_BACK, false},
    {Qt::Key_Return, VK_RETURN, false},   {Qt::Key_Enter, VK_RETURN, true},
    {Qt::Key_Insert, VK_INSERT, true},    {Qt::Key_Delete, VK_DELETE, true},
    {Qt::Key_Pause, VK_PAUSE, false},     {Qt::Key_Print, VK_SNAPSHOT, true},
    {Qt::Key_Clear, VK_CLEAR, false},     {Qt::Key_Home, VK_HOME, true},
    {Qt::Key_End, VK_END, true},          {Qt::Key_Left, VK_LEFT, true},
    {Qt::Key_Up, VK_UP, true},            {Qt::Key_Right, VK_RIGHT, true},
    {Qt::Key_Down, VK_DOWN, true},        {Qt::Key_PageUp, VK_PRIOR, true},
    {Qt::Key_PageDown, VK_NEXT, true},    {Qt::Key_Shift, VK_SHIFT, false},
    {Qt::Key_Control, VK_CONTROL, false}, {Qt::Key_Alt, VK_MENU, false},
    {Qt::Key_AltGr, VK_MENU, true},       {Qt::Key_Meta, VK_LWIN, true},
    {Qt::Key_Super_L, VK_LWIN, true},     {Qt::Key_Super_R, VK_RWIN, true},
    {Qt::Key_Menu, VK_APPS, true},        {Qt::Key_CapsLock, VK_CAPITAL, false},
    {Qt::Key_NumLock, VK_NUMLOCK, true},  {Qt::Key_ScrollLock, VK_SCROLL, false},
    {Qt::Key_Help, VK_HELP, false},       {Qt::Key_Space, VK_SPACE, false},
    {Qt::Key_Exclam, '1', false},         {Qt::Key_At, '2', false},
    {Qt::Key_NumberSign, '3', false},     {Qt::Key_Dollar, '4', false},
    {Qt::Key_Percent, '5', false},        {Qt::Key_AsciiCircum, '6', false},
    {Qt::Key_Ampersand, '7', false},      {Qt::Key_Asterisk, '8', false},
    {Qt::Key_ParenLeft, '9', false},      {Qt::Key_ParenRight, '0', false},
    {Qt::Key_Semicolon, VK_OEM_1, false}, {Qt::Key_Colon, VK_OEM_1, false},
    {Qt::Key_Equal, VK_OEM_PLUS, false},  {Qt::Key_Plus, VK_OEM_PLUS, false},
    {Qt::Key_Comma, VK_OEM_COMMA, false}, {Qt::Key_Less, VK_OEM_COMMA, false},
    {Qt::Key_Minus, VK_OEM_MINUS, false}, {Qt::Key_Underscore, VK_OEM_MINUS, false},
    {Qt::Key_Period, VK_OEM_PERIOD, false}, {Qt::Key_Greater, VK_OEM_PERIOD, false},
    {Qt::Key_Slash, VK_OEM_2, false},     {Qt::Key_Question, VK_OEM_2, false},
    {Qt::Key_QuoteLeft, VK_OEM_3, false}, {Qt::Key_AsciiTilde, VK_OEM_3, false},
    {Qt::Key_BracketLeft, VK_OEM_4, false}, {Qt::Key_BraceLeft, VK_OEM_4, false},
    {Qt::Key_Backslash, VK_OEM_5, false}, {Qt::Key_Bar, VK_OEM_5, false},
    {Qt::Key_BracketRight, VK_OEM_6, false}, {Qt::Key_BraceRight, VK_OEM_6, false},
    {Qt::Key_Apostrophe, VK_OEM_7, false}, {Qt::Key_QuoteDbl, VK_OEM_7, false},
};

// Keys of the numeric pad (Qt marks them with the keypad modifier).
const KeyEntry kPadKeys[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY, false}, {Qt::Key_Plus, VK_ADD, false},
    {Qt::Key_Minus, VK_SUBTRACT, false},    {Qt::Key_Period, VK_DECIMAL, false},
    {Qt::Key_Comma, VK_DECIMAL, false},     {Qt::Key_Slash, VK_DIVIDE, true},
    {Qt::Key_Enter, VK_RETURN, true},       {Qt::Key_Return, VK_RETURN, true},
};

struct VirtualKey {
    unsigned vk = 0;
    bool extended = false;
};

VirtualKey virtualKeyOf(const QKeyEvent* e)
{
    const int key = e->key();
    const bool pad = e->modifiers() & Qt::KeypadModifier;
    if (pad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return {VK_NUMPAD0 + unsigned(key - Qt::Key_0), false};
        for (const KeyEntry& k : kPadKeys)
            if (k.qt == key)
                return {k.vk, k.extended};
    }
    // On X11 the key code tells the digit row whatever the layout types on it.
    const quint32 code = e->nativeScanCode();
    if (!pad && code >= 10 && code <= 19 && QGuiApplication::platformName() == QLatin1String("xcb"))
        return {code == 19 ? unsigned('0') : unsigned('1') + (code - 10), false};
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return {'A' + unsigned(key - Qt::Key_A), false};
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return {'0' + unsigned(key - Qt::Key_0), false};
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return {VK_F1 + unsigned(key - Qt::Key_F1), false};
    for (const KeyEntry& k : kKeys)
        if (k.qt == key)
            // The navigation keys of the numeric pad are not the extended ones.
            return {k.vk, k.extended && !pad};
    return {};
}

bool keepsCharacter(char16_t c)
{
    return c >= 0x20 ? c != 0x7F : (c == '\b' || c == '\t' || c == '\r' || c == 0x1B);
}

// Sends a message that bubbles to the window; answers false when the window went away.
bool sendTo(HWND window, unsigned msg, WPARAM w, LPARAM l, LRESULT* result = nullptr)
{
    TWinControl* c = FindControl(window);
    if (!c)
        return false;
    LRESULT r = c->Perform(msg, w, l);
    if (result)
        *result = r;
    return FindControl(window) != nullptr;
}

void sendChars(HWND window, const QString& text, bool sys, LPARAM keyData)
{
    for (QChar c : text) {
        if (!sendTo(window, sys ? WM_SYSCHAR : WM_CHAR, c.unicode(), keyData))
            return;
    }
}

} // namespace

// ---- Key state ----------------------------------------------------------------------------------

std::int16_t GetKeyState(int virtualKey)
{
    if (virtualKey <= 0 || virtualKey >= 256)
        return 0;
    const std::uint8_t s = g_keys[std::size_t(virtualKey)];
    return std::int16_t(((s & 0x80) ? 0x8000 : 0) | (s & 0x01));
}

std::int16_t GetAsyncKeyState(int virtualKey)
{
    return std::int16_t(GetKeyState(virtualKey) & std::int16_t(0x8000));
}

TShiftState currentShiftState()
{
    TShiftState s = 0;
    if (isDown(VK_SHIFT))
        s |= ssShift;
    if (isDown(VK_MENU))
        s |= ssAlt;
    if (isDown(VK_CONTROL))
        s |= ssCtrl;
    if (isDown(VK_LBUTTON))
        s |= ssLeft;
    if (isDown(VK_RBUTTON))
        s |= ssRight;
    if (isDown(VK_MBUTTON))
        s |= ssMiddle;
    return s;
}

TShortCut ShortCut(unsigned key, TShiftState shift)
{
    TShortCut s = TShortCut(key & 0xFF);
    if (shift & ssShift)
        s |= scShift;
    if (shift & ssCtrl)
        s |= scCtrl;
    if (shift & ssAlt)
        s |= scAlt;
    return s;
}

// ---- Focus ----------------------------------------------------------------------------------------

HWND GetFocus()
{
    return FindControl(g_focus) ? g_focus : 0;
}

HWND SetFocus(HWND window)
{
    TWinControl* c = FindControl(window);
    if (!c)
        return 0;
    HWND before = GetFocus();
    c->SetFocus();
    return before;
}

namespace pmvcl {

void noteInputState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    pmwin32::noteInputEventArrived();
    setDown(VK_SHIFT, modifiers & Qt::ShiftModifier);
    setDown(VK_CONTROL, modifiers & Qt::ControlModifier);
    setDown(VK_MENU, modifiers & Qt::AltModifier);
    setDown(VK_LBUTTON, buttons & Qt::LeftButton);
    setDown(VK_RBUTTON, buttons & Qt::RightButton);
    setDown(VK_MBUTTON, buttons & Qt::MiddleButton);
}

WPARAM mouseKeyFlags(Qt::MouseButtons held)
{
    WPARAM keys = 0;
    if (held & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (held & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (held & Qt::MiddleButton)
        keys |= MK_MBUTTON;
    if (isDown(VK_SHIFT))
        keys |= MK_SHIFT;
    if (isDown(VK_CONTROL))
        keys |= MK_CONTROL;
    return keys;
}

void deliverKey(TWinControl* target, QKeyEvent* e)
{
    const bool press = e->type() == QEvent::KeyPress;
    // Windows repeats a held key with presses only; Qt's repeated releases are not key-ups.
    if (!press && e->isAutoRepeat())
        return;
    const VirtualKey key = virtualKeyOf(e);
    // The modifier keys' own events report the modifiers as they were before; every other
    // event reports them as they are.
    if (key.vk != VK_SHIFT && key.vk != VK_CONTROL && key.vk != VK_MENU)
        noteInputState(e->modifiers(), QGuiApplication::mouseButtons());
    const bool wasDown = isDown(key.vk) || (press && e->isAutoRepeat());
    setDown(key.vk, press);
    // AltGr arrives as the extended Alt key: the right one.
    if (key.vk == VK_MENU && key.extended)
        setDown(VK_RMENU, press);

    const bool alt = isDown(VK_MENU);
    const bool ctrl = isDown(VK_CONTROL);
    // Alt (with or without another key) and F10 make system keys, unless Control is held too.
    const bool sys = !ctrl && (alt || key.vk == VK_MENU || key.vk == VK_F10);

    // Qt delivers every repeat as an event of its own (no key compression): a count of 1.
    LPARAM data = 1;
    if (QGuiApplication::platformName() == QLatin1String("xcb") && e->nativeScanCode() > 8)
        data |= LPARAM((e->nativeScanCode() - 8) & 0xFF) << 16;
    if (key.extended)
        data |= KF_EXTENDED_BIT;
    if (alt)
        data |= KF_ALTDOWN_BIT;
    if (!press)
        data |= KF_PREVIOUS_BIT | KF_UP_BIT;
    else if (wasDown)
        data |= KF_PREVIOUS_BIT;

    const HWND window = target->Handle();
    LRESULT consumed = 0;
    if (key.vk) {
        const unsigned msg = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        if (!sendTo(window, msg, key.vk, data, &consumed))
            return;
    }
    // A key the form took as a short cut or for moving the focus types nothing.
    if (!press || consumed)
        return;
    QString typed;
    if (ctrl && !alt) {
        // Control with a letter types its control character; with other keys nothing.
        if (key.vk >= 'A' && key.vk <= 'Z')
            typed = QChar(char16_t(key.vk - 'A' + 1));
    } else {
        for (QChar c : e->text())
            if (keepsCharacter(c.unicode()) || c.isSurrogate())
                typed += c;
    }
    sendChars(window, typed, sys, data);
}

void deliverInputMethod(TWinControl* target, QInputMethodEvent* e)
{
    if (e->commitString().isEmpty())
        return;
    sendChars(target->Handle(), e->commitString(), false, 1);
}

void deliverWheel(TWinControl* target, QWheelEvent* e)
{
    // Sums of the turns not yet delivered; a turn the other way starts afresh.
    static int pendingV = 0, pendingH = 0;
    noteInputState(e->modifiers(), e->buttons());
    if (HWND holder = GetCapture())
        if (TWinControl* c = FindControl(holder))
            target = c;
    const QPoint global = e->globalPosition().toPoint();
    const WPARAM keys = mouseKeyFlags(e->buttons());
    const HWND window = target->Handle();
    // Qt counts a turn to the left as positive; Windows a tilt to the right.
    const int turns[2] = {e->angleDelta().y(), -e->angleDelta().x()};
    int* pending[2] = {&pendingV, &pendingH};
    const unsigned msgs[2] = {WM_MOUSEWHEEL, WM_MOUSEHWHEEL};
    for (int i = 0; i < 2; ++i) {
        if (turns[i] == 0)
            continue;
        int& sum = *pending[i];
        if ((sum > 0 && turns[i] < 0) || (sum < 0 && turns[i] > 0))
            sum = 0;
        sum += turns[i];
        const int notches = sum / WHEEL_DELTA;
        if (notches == 0)
            continue;
        sum -= notches * WHEEL_DELTA;
        if (!sendTo(window, msgs[i], MAKEWPARAM(unsigned(keys), unsigned(notches * WHEEL_DELTA)),
                    MAKELPARAM(global.x(), global.y())))
            return;
    }
}

void focusIn(TWinControl* target)
{
    g_focus = target->Handle();
    const HWND before = FindControl(g_lastFocus) && g_lastFocus != g_focus ? g_lastFocus : 0;
    target->Perform(WM_SETFOCUS, before, 0);
}

void focusOut(TWinControl* target)
{
    const HWND window = target->Handle();
    g_lastFocus = window;
    if (g_focus == window)
        g_focus = 0;
    // The focus may go to a Qt widget inside a control (an edit field's): that control.
    TWinControl* next = nullptr;
    for (QWidget* w = QApplication::focusWidget(); w && !next; w = w->isWindow() ? nullptr : w->parentWidget())
        next = controlOfWidget(w);
    target->Perform(WM_KILLFOCUS, next && next != target ? next->Handle() : 0, 0);
}

} // namespace pmvcl
