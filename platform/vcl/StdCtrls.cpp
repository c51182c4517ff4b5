// Standard controls over Qt's own widgets: their keys and committed text travel as messages
// through the control's window procedure before the widget acts on them.
#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/InputEvents.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QtMath>

#include <algorithm>
#include <utility>

namespace {

// Turns the shift state's Shift, Ctrl and Alt flags into Qt modifiers for the keys forwarded to
// the inner widget; with none of them set the result is NoModifier.
Qt::KeyboardModifiers qtModifiers(TShiftState shift)
{
    Qt::KeyboardModifiers m;
    if (shift & ssShift)
        m |= Qt::ShiftModifier;
    if (shift & ssCtrl)
        m |= Qt::ControlModifier;
    if (shift & ssAlt)
        m |= Qt::AltModifier;
    return m;
}

// The Qt key of the virtual keys a text field moves or deletes with; 0 for any other.
int editingKey(unsigned vk, TShiftState shift)
{
    // Only these keys are forwarded to a text field; a 0 result tells the caller to leave the key
    // alone, so it goes on as usual.
    switch (vk) {
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    case VK_DELETE: return Qt::Key_Delete;
    // Shift+Insert pastes, Ctrl+Insert copies.
    case VK_INSERT: return (shift & (ssShift | ssCtrl)) ? int(Qt::Key_Insert) : 0;
    default: return 0;
    }
}

// The keys a closed drop-down list moves its selection or opens with.
int listKey(unsigned vk)
{
    switch (vk) {
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_F1 + 3: return Qt::Key_F4;
    default: return 0;
    }
}

// UTF-16 surrogate ranges: a high unit in 0xD800–0xDBFF starts a pair, a low unit in 0xDC00–0xDFFF
// ends it.
bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }
// Units below 0x20 and 0x7F (DEL) are control characters, handled as commands or left to the
// parent; every other unit, surrogates included, is typed.
bool typesText(char16_t c) { return c >= 0x20 && c != 0x7F; }

// The two overloads convert UTF-16 and UTF-8 text to QString.
QString qs(const std::u16string& s) { return QString::fromStdU16String(s); }
QString qs(const std::string& s) { return QString::fromStdString(s); }

// The control characters a text field answers: backspace and the clipboard and undo keys.
// Answers whether the character was one of them.
bool editCommand(QLineEdit* edit, char16_t c)
{
    // The codes are the Ctrl+letter characters: 0x08 is backspace, 0x01 Ctrl+A, 0x03 Ctrl+C, 0x16
    // Ctrl+V, 0x18 Ctrl+X and 0x1A Ctrl+Z.
    switch (c) {
    case 0x08: edit->backspace(); return true;
    case 0x01: edit->selectAll(); return true;
    case 0x03: edit->copy(); return true;
    case 0x16: edit->paste(); return true;
    case 0x18: edit->cut(); return true;
    case 0x1A: edit->undo(); return true;
    default: return false;
    }
}

} // namespace

// Watches the inner widget, whose keys and commits it turns into messages, and the control's own
// window, where a key the inner widget refused arrives next.
class InnerWidgetFilter : public QObject {
public:
    // releaseInner clears control before the filter and the widget are deleted, so events arriving
    // during teardown pass through untouched.
    explicit InnerWidgetFilter(TQtInnerControl* c) : control(c) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (!control)
            return false;
        // Events of the inner widget go through the control's filter, which turns keys and commits
        // into messages; events of the control's window pass on, except in the case below.
        if (watched == control->inner_)
            return control->filter(e);
        // Qt hands a key the inner widget ignored on to its parent, the control's window, which
        // would deliver it to the window procedure as a new key, forward it again and so on
        // without end. The default handling of a key the control has no use for is to do
        // nothing: it ends here.
        if (control->passing_ && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
            e->accept();
            return true;
        }
        return false;
    }
    TQtInnerControl* control;
};

// ---- TQtInnerControl ----------------------------------------------------------------------------

int TQtInnerControl::FittingWidth() const
{
    // Qt's size hint of the inner widget; 0 before a widget is adopted or after it is released.
    return inner_ ? inner_->sizeHint().width() : 0;
}

TQtInnerControl::~TQtInnerControl()
{
    // Derived destructors release first, while their own members still exist; by the time this
    // runs inner_ is null and releaseInner returns at once.
    releaseInner();
}

void TQtInnerControl::releaseInner()
{
    if (!inner_)
        return;
    // With the filter detached first, events the widget sends while it is being deleted, such as
    // losing focus, no longer reach the control.
    filter_->control = nullptr;
    Widget()->removeEventFilter(filter_);
    Widget()->setFocusProxy(nullptr);
    // inner_ is null before the delete, so anything reached during the deletion sees no widget and
    // forwardEvent does nothing.
    QWidget* inner = std::exchange(inner_, nullptr);
    delete inner;
    delete filter_;
    filter_ = nullptr;
}

void TQtInnerControl::adoptInner(QWidget* inner, bool takesFocus)
{
    // One filter watches both the inner widget and the control's window; releaseInner undoes each
    // of these steps.
    inner_ = inner;
    filter_ = new InnerWidgetFilter(this);
    inner->setParent(Widget());
    // The widget covers the whole control; Resize keeps it that way.
    inner->setGeometry(0, 0, Width(), Height());
    inner->installEventFilter(filter_);
    Widget()->installEventFilter(filter_);
    if (takesFocus) {
        // Click focus only: Tab moves between controls through the control's window, which is a
        // tab stop and hands its focus to the widget through the focus proxy.
        inner->setFocusPolicy(Qt::ClickFocus);
        Widget()->setFocusProxy(inner);
        SetTabStop(true);
    } else {
        // A widget that never takes focus leaves keys and focus to the control's window.
        inner->setFocusPolicy(Qt::NoFocus);
    }
    inner->show();
}

void TQtInnerControl::Resize()
{
    if (inner_)
        inner_->setGeometry(0, 0, Width(), Height());
    TWinControl::Resize();
}

void TQtInnerControl::forwardKey(int qtKey, TShiftState shift)
{
    // Only a press is sent; no release follows it.
    QKeyEvent press(QEvent::KeyPress, qtKey, qtModifiers(shift));
    forwardEvent(&press);
}

void TQtInnerControl::forwardEvent(QEvent* e)
{
    if (!inner_)
        return;
    // passing_ makes filter let the event reach the widget instead of turning it into a message
    // again; the earlier value is restored, so nested forwarding keeps it set.
    const bool was = std::exchange(passing_, true);
    QCoreApplication::sendEvent(inner_, e);
    passing_ = was;
}

void TQtInnerControl::typeCharUnit(char16_t& key)
{
    // joinSurrogates holds a high surrogate back until its low half arrives, so a character
    // outside the BMP is typed as one two-unit string.
    const std::u16string text = joinSurrogates(key);
    // The key is cleared even when nothing is typed yet, so a held-back high surrogate does not go
    // on to the parent either.
    key = 0;
    if (text.empty())
        return;
    // During an input method commit the characters are gathered and typed together after delivery,
    // as filter does.
    if (collectingCommit())
        committed() += text;
    else
        typeCommitted(text);
}

std::u16string TQtInnerControl::joinSurrogates(char16_t unit)
{
    // Example: U+1F600 arrives as 0xD83D then 0xDE00; the first call stores 0xD83D and returns
    // empty, the second returns both units.
    if (isHighSurrogate(unit)) {
        highSurrogate_ = unit;
        return {};
    }
    std::u16string s;
    // A low unit with no stored high unit is returned on its own.
    if (isLowSurrogate(unit) && highSurrogate_)
        s += highSurrogate_;
    // Any unit that is not high ends a pending pair, so a high unit followed by anything but a low
    // one is dropped.
    highSurrogate_ = 0;
    s += unit;
    return s;
}

bool TQtInnerControl::filter(QEvent* e)
{
    // While forwarding, every event goes to the widget untouched.
    if (passing_)
        return false;
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Each key press and release of the widget goes the window procedure's way and is eaten;
        // the widget sees a key only when a KeyDown handler sends it back with forwardKey.
        pmvcl::deliverKey(this, static_cast<QKeyEvent*>(e));
        e->accept();
        return true;
    case QEvent::InputMethod: {
        auto* im = static_cast<QInputMethodEvent*>(e);
        // An event with no committed text only updates the composition, and the widget takes it
        // directly.
        if (im->commitString().isEmpty())
            return false;
        // The handle is kept to check afterwards that the control still exists, since a handler
        // run by the delivery can destroy it.
        const HWND self = Handle();
        collecting_ = true;
        commit_.clear();
        // The commit is delivered as characters; while collecting_ is set, typeCharUnit appends
        // each one to the collected commit instead of typing it.
        pmvcl::deliverInputMethod(this, im);
        // If the control was destroyed, none of its members may be touched; the event is still
        // consumed.
        if (!FindControl(self))
            return true;
        collecting_ = false;
        // The collected characters are typed as one string, so the field sees one insertion per
        // commit; characters a handler zeroed are not in it.
        if (!commit_.empty())
            typeCommitted(std::exchange(commit_, {}));
        // The composition the input method still shows goes on to the widget.
        QInputMethodEvent rest(im->preeditString(), im->attributes());
        forwardEvent(&rest);
        return true;
    }
    // Focus changes are reported and then still reach the widget, so it shows its focus state.
    case QEvent::FocusIn:
        pmvcl::focusIn(this);
        return false;
    case QEvent::FocusOut:
        pmvcl::focusOut(this);
        return false;
    default:
        return false;
    }
}

// ---- TCheckBox ----------------------------------------------------------------------------------

TCheckBox::TCheckBox() : box_(new QCheckBox)
{
    adoptInner(box_, true);
    // toggled is emitted whenever the checked state changes, so SetChecked also runs OnClick when
    // it changes the state.
    QObject::connect(box_, &QCheckBox::toggled, [this](bool) {
        if (OnClick)
            OnClick(this);
    });
}

TCheckBox::~TCheckBox()
{
    // Handlers are cleared before the widget is deleted, so that no signal from the teardown runs
    // user code.
    OnClick = nullptr;
    releaseInner();
}

bool TCheckBox::Checked() const
{
    return box_->isChecked();
}

void TCheckBox::SetChecked(bool checked)
{
    box_->setChecked(checked);
}

void TCheckBox::KeyPress(char16_t& key)
{
    // The base runs first, so a handler that zeroes the key stops the toggle.
    TWinControl::KeyPress(key);
    if (key == u' ') {
        // Space is handled here because the widget receives no keys directly; clearing the key
        // stops it going further.
        box_->toggle();
        key = 0;
    }
}

void TCheckBox::TextChanged()
{
    // The window text is the box's caption.
    box_->setText(qs(Text()));
}

// ---- TCustomEdit ------------------------------------------------------------------------------

TCustomEdit::TCustomEdit() : edit_(new QLineEdit)
{
    adoptInner(edit_, true);
    // 32767 is also what SetMaxLength gives the field for a limit of 0.
    edit_->setMaxLength(32767);
    QObject::connect(edit_, &QLineEdit::textChanged, [this](const QString& text) {
        // Only edits the user makes mark the field modified; text set through WM_SETTEXT has
        // settingText_ set and ends unmodified (see WndProc).
        if (!settingText_)
            edit_->setModified(true);
        // Keep the window text in step without writing the field again.
        const std::string utf8 = text.toStdString();
        // The message carries a pointer into utf8, which stays alive until the base procedure
        // returns.
        TMessage m{WM_SETTEXT, 0, reinterpret_cast<LPARAM>(utf8.c_str()), 0};
        syncing_ = true;
        TWinControl::WndProc(m);
        syncing_ = false;
        // Change runs for text the program sets as well as for typed text.
        Change();
    });
}

TCustomEdit::~TCustomEdit()
{
    OnChange = nullptr;
    releaseInner();
}

bool TCustomEdit::Modified() const { return edit_->isModified(); }
void TCustomEdit::SetModified(bool m) { edit_->setModified(m); }
void TCustomEdit::SelectAll() { edit_->selectAll(); }
// Without a selection the caret position is the start.
int TCustomEdit::SelStart() const { return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition(); }
// Counted in UTF-16 units, so a surrogate pair counts as 2.
int TCustomEdit::SelLength() const { return int(edit_->selectedText().size()); }
void TCustomEdit::SetSelStart(int position) { edit_->setCursorPosition(position); }

void TCustomEdit::SetMaxLength(int characters)
{
    // A negative limit becomes 0, and 0 means no limit, given to the field as 32767.
    maxLength_ = std::max(0, characters);
    edit_->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

void TCustomEdit::SetBorderStyle(TBorderStyle b)
{
    border_ = b;
    edit_->setFrame(b == bsSingle);
}

void TCustomEdit::WndProc(TMessage& m)
{
    switch (m.Msg) {
    case WM_SETTEXT:
        // With syncing_ set the text came from the field itself, so it only goes on to the base
        // procedure.
        if (!syncing_) {
            // Text set by the program: the field shows it and is no longer modified.
            settingText_ = true;
            edit_->setText(m.LParam ? QString::fromUtf8(reinterpret_cast<const char*>(m.LParam)) : QString());
            settingText_ = false;
            // The modified mark is cleared after the text is written, whatever it was before.
            edit_->setModified(false);
            m.Result = 1;
            return;
        }
        break;
    case WM_KILLFOCUS:
        // Losing focus becomes CM_EXIT and is handled here only: neither message reaches the base
        // procedure.
        Perform(CM_EXIT, 0, 0);
        return;
    case CM_EXIT:
        if (OnExit)
            OnExit(this);
        return;
    default:
        break;
    }
    TWinControl::WndProc(m);
}

void TCustomEdit::KeyDown(std::uint16_t& key, TShiftState shift)
{
    TWinControl::KeyDown(key, shift);
    // A key the base handler zeroed is not looked up.
    if (const int qtKey = key ? editingKey(key, shift) : 0) {
        // A one-line field is its whole text: Ctrl+Home and Ctrl+End go to its ends as Home and
        // End do (the Qt field has no use for them).
        if (qtKey == Qt::Key_Home || qtKey == Qt::Key_End)
            shift = TShiftState(shift & ~ssCtrl);
        // Example: Ctrl+Home is sent as Home with no modifier, which puts the caret at position 0.
        forwardKey(qtKey, shift);
        // Zeroing the key marks it handled, so it goes no further.
        key = 0;
    }
}

void TCustomEdit::KeyPress(char16_t& key)
{
    TWinControl::KeyPress(key);
    if (!key)
        return;
    if (!typesText(key) && !isLowSurrogate(key)) {
        // Control characters other than the edit commands stay in key, so the caller passes them
        // on.
        if (editCommand(edit_, key))
            key = 0;
        return;   // Tab, Return and Escape go on to the parent
    }
    typeCharUnit(key);
}

void TCustomEdit::typeCommitted(const std::u16string& text)
{
    insertText(text);
}

void TCustomEdit::insertText(const std::u16string& text)
{
    // Qt's insert replaces any selected text with the new text.
    edit_->insert(qs(text));
}

// The field owns the text and updates the window text through textChanged, so a change of the
// window text has nothing left to update here.
void TCustomEdit::TextChanged() {}

void TCustomEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

// ---- TMemo ------------------------------------------------------------------------------------

TMemo::TMemo() : edit_(new QPlainTextEdit)
{
    adoptInner(edit_, true);
    // The scroll bar always shows while the memo is editable; SetReadOnly shows it only when
    // needed.
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QObject::connect(edit_, &QPlainTextEdit::textChanged, [this]() {
        // As in TCustomEdit, the window text follows the widget's plain text, whose line ends are
        // "\n".
        const std::string utf8 = edit_->toPlainText().toStdString();
        TMessage m{WM_SETTEXT, 0, reinterpret_cast<LPARAM>(utf8.c_str()), 0};
        syncing_ = true;
        TWinControl::WndProc(m);
        syncing_ = false;
        // OnChange runs for text set through WM_SETTEXT as well, since setPlainText also emits
        // textChanged.
        if (OnChange)
            OnChange(this);
    });
}

TMemo::~TMemo()
{
    OnChange = nullptr;
    releaseInner();
}

void TMemo::SelectAll()
{
    edit_->selectAll();
}

void TMemo::SetSelText(const std::string& text)
{
    QString inserted = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // Line ends reach the widget as "\n": "a\r\nb" inserts two lines.
    inserted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    edit_->insertPlainText(inserted);
}

int TMemo::SelStart() const
{
    // selectionStart is the caret position when nothing is selected.
    return edit_->textCursor().selectionStart();
}

void TMemo::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    edit_->setReadOnly(readOnly);
    // Read-only, the caret still walks the text, so that the navigation keys scroll it.
    edit_->setTextInteractionFlags(readOnly ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                            : Qt::TextEditorInteraction);
    // A read-only memo shows its scroll bar only when the text overflows.
    edit_->setVerticalScrollBarPolicy(readOnly ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn);
}

std::vector<std::string> TMemo::lines() const
{
    std::vector<std::string> result;
    const std::string text = Text();
    // Example: "a\r\n\nb\n" gives "a", "" and "b": the "\r" is stripped, the empty middle line is
    // kept and the empty piece after the final "\n" is dropped; empty text gives no lines.
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Only the piece after the last "\n" can be dropped, and only when it is empty.
        if (end < text.size() || !line.empty())
            result.push_back(line);
        start = end + 1;
    }
    return result;
}

int TMemo::LineCount() const
{
    // Each call splits the whole text again.
    return int(lines().size());
}

std::string TMemo::Line(int index) const
{
    const std::vector<std::string> all = lines();
    // An index out of range gives an empty string.
    return index >= 0 && index < int(all.size()) ? all[size_t(index)] : std::string();
}

void TMemo::SetBorder(bool border)
{
    border_ = border;
    edit_->setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame);
    // Without a frame the text stands on the parent's background.
    edit_->viewport()->setAutoFillBackground(border);
    edit_->setAutoFillBackground(border);
}

void TMemo::WndProc(TMessage& m)
{
    // Text the program sets replaces the whole content, "\r\n" turned into "\n"; text echoed from
    // the widget goes only to the base procedure.
    if (m.Msg == WM_SETTEXT && !syncing_) {
        QString text = m.LParam ? QString::fromUtf8(reinterpret_cast<const char*>(m.LParam)) : QString();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        edit_->setPlainText(text);
        m.Result = 1;
        return;
    }
    TQtInnerControl::WndProc(m);
}

void TMemo::KeyDown(std::uint16_t& key, TShiftState shift)
{
    TWinControl::KeyDown(key, shift);
    int qtKey = key ? editingKey(key, shift) : 0;
    // The vertical keys come from listKey, which would also map F4; the condition keeps F4 out.
    if (!qtKey && (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT))
        qtKey = listKey(key);
    if (qtKey) {
        forwardKey(qtKey, shift);
        key = 0;
    }
}

void TMemo::KeyPress(char16_t& key)
{
    TWinControl::KeyPress(key);
    // In a read-only memo typed characters are not inserted but stay in key, so they go on.
    if (!key || readOnly_)
        return;
    if (key == u'\r') {
        // Without WantReturns the Return key stays in key and goes on to the parent.
        if (WantReturns) {
            edit_->insertPlainText(QStringLiteral("\n"));
            key = 0;
        }
        return;
    }
    if (key == 8) {
        // The widget gets no key events directly, so backspace is done through its cursor here.
        edit_->textCursor().deletePreviousChar();
        key = 0;
        return;
    }
    if (!typesText(key) && !isLowSurrogate(key))
        return;
    typeCharUnit(key);
}

void TMemo::typeCommitted(const std::u16string& text)
{
    // Checked here too because committed input method text arrives through typeCommitted, not
    // KeyPress.
    if (readOnly_)
        return;
    edit_->insertPlainText(qs(text));
}

// ---- TStrings -----------------------------------------------------------------------------------

int TStrings::IndexOf(const std::string& s) const
{
    // Exact, case-sensitive comparison; the first match wins, and -1 means none.
    for (int i = 0; i < Count(); ++i)
        if (Get(i) == s)
            return i;
    return -1;
}

std::string TStrings::Text() const
{
    std::string all;
    // Every item is followed by "\n", the last one too: items a and b give "a\nb\n".
    for (int i = 0; i < Count(); ++i)
        all += Get(i) + "\n";
    return all;
}

// Example: "a\r\nb\n" gives a and b; a final "\n" adds no empty item, but "a\n\n" gives a and an
// empty item. Empty text leaves no items.
void TStrings::SetText(const std::string& text)
{
    Clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        Add(line);
        start = end + 1;
    }
}

void TStrings::Insert(int index, const std::string& s)
{
    // The list is rebuilt through Clear and Add with s placed among the copies; index is clamped
    // to 0..Count, so -1 puts s first and a large index puts it last.
    std::vector<std::string> items;
    for (int i = 0; i < Count(); ++i)
        items.push_back(Get(i));
    items.insert(items.begin() + std::clamp(index, 0, Count()), s);
    Clear();
    for (const std::string& item : items)
        Add(item);
}

std::string TStrings::CommaText() const
{
    std::string all;
    for (int i = 0; i < Count(); ++i) {
        const std::string item = Get(i);
        // An item is quoted when it is empty or holds a blank, a control character, a comma or a
        // quote, and quotes inside are doubled: items a, b c and x"y give a,"b c","x""y".
        const bool quote = item.empty() || std::any_of(item.begin(), item.end(), [](char c) {
                               return static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"';
                           });
        if (i > 0)
            all += ',';
        if (!quote) {
            all += item;
            continue;
        }
        all += '"';
        for (char c : item)
            all += c == '"' ? std::string("\"\"") : std::string(1, c);
        all += '"';
    }
    return all;
}

void TStrings::SetCommaText(const std::string& text)
{
    Clear();
    // Every character up to and including space counts as blank.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t i = 0;
    while (i < text.size() && blank(text[i]))
        ++i;
    while (i < text.size()) {
        std::string item;
        // A quoted item runs to its closing quote, a doubled quote giving one quote; an unquoted
        // item ends at a comma or a blank, so a b gives two items.
        if (text[i] == '"') {
            for (++i; i < text.size(); ++i) {
                if (text[i] != '"') {
                    item += text[i];
                    continue;
                }
                if (i + 1 < text.size() && text[i + 1] == '"')
                    item += '"', ++i;
                else {
                    ++i;
                    break;
                }
            }
        } else {
            while (i < text.size() && text[i] != ',' && !blank(text[i]))
                item += text[i++];
        }
        Add(item);
        // Blanks and one comma between items are skipped: a , b gives a and b, a,,b gives a, an
        // empty item and b, and a trailing comma adds nothing.
        while (i < text.size() && blank(text[i]))
            ++i;
        if (i < text.size() && text[i] == ',') {
            ++i;
            while (i < text.size() && blank(text[i]))
                ++i;
        }
    }
}

// ---- TComboBox ----------------------------------------------------------------------------------

class TComboBox::Strings : public TStrings {
public:
    explicit Strings(TComboBox* owner) : box(owner) {}
    // The items live only in the Qt box; this class reads and writes them there.
    int Count() const override { return box->combo_->count(); }
    std::string Get(int index) const override { return box->combo_->itemText(index).toStdString(); }
    int Add(const std::string& s) override
    {
        QComboBox* c = box->combo_;
        const QString text = qs(s);
        int at = c->count();
        // A sorted box inserts before the first item that compares greater ignoring case, so an
        // equal item goes after existing ones: adding banana to apple and Cherry gives position 1.
        if (box->sorted_)
            for (int i = 0; i < c->count(); ++i)
                if (QString::compare(text, c->itemText(i), Qt::CaseInsensitive) < 0) {
                    at = i;
                    break;
                }
        // keepSelection stops Qt from selecting the first item put into an empty list.
        box->keepSelection([&] { c->insertItem(at, text); });
        return at;
    }
    void Insert(int index, const std::string& s) override
    {
        // Insert ignores sorting and puts the item where asked, clamped to 0..Count.
        const int at = std::clamp(index, 0, Count());
        box->keepSelection([&] { box->combo_->insertItem(at, qs(s)); });
    }
    void Delete(int index) override
    {
        // An index out of range is ignored.
        if (index >= 0 && index < Count())
            box->keepSelection([&] { box->combo_->removeItem(index); });
    }
    void Clear() override
    {
        box->keepSelection([&] { box->combo_->clear(); });
    }
    TComboBox* box;
};

// Rows of the drop-down list as high as ItemHeight.
class ComboItemDelegate : public QStyledItemDelegate {
public:
    ComboItemDelegate(const int* height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // The height is read through the pointer on each call, so SetItemHeight takes effect
        // without a new delegate; the pointer targets the owning control's itemHeight_.
        s.setHeight(*height_);
        return s;
    }

private:
    const int* height_;
};

// The list view is most of what a box costs to make, and most boxes are never opened: it is made
// when the list first drops down or the Qt box is handed out.
class TComboBox::Box : public QComboBox {
public:
    explicit Box(const TComboBox* owner) : owner_(owner) {}
    void showPopup() override
    {
        // The list is set up before Qt shows it.
        owner_->makeList();
        QComboBox::showPopup();
    }

    // The width of the box's size hint when it adjusts to its contents, the other texts counted as
    // items: measured as Qt measures them, without switching the box to that policy, which would
    // make the list.
    int contentsWidth(const std::vector<std::string>& alsoShown) const
    {
        const QFontMetrics fm = fontMetrics();
        const int iconWidth = iconSize().width() + 4;
        bool hasIcon = false;
        QSize size;
        if (count() == 0 && alsoShown.empty())
            size.setWidth(7 * fm.horizontalAdvance(u'x'));
        for (int i = 0; i < count(); ++i) {
            const bool icon = !itemIcon(i).isNull();
            hasIcon = hasIcon || icon;
            // Each item's text width, plus the icon width and 4 pixels when the item has an icon.
            size.setWidth(std::max(size.width(), fm.boundingRect(itemText(i)).width() + (icon ? iconWidth : 0)));
        }
        for (const std::string& text : alsoShown)
            size.setWidth(std::max(size.width(), fm.boundingRect(QString::fromStdString(text)).width()));
        if (minimumContentsLength() > 0) {
            // Computed in 64 bits; a minimum too large for a widget size is ignored.
            const qint64 least = qint64(minimumContentsLength()) * fm.horizontalAdvance(u'X') + (hasIcon ? iconWidth : 0);
            if (least <= QWIDGETSIZE_MAX)
                size.setWidth(std::max(size.width(), int(least)));
        }
        // The height is the font height rounded up, at least 14, plus 2, and at least the icon
        // height plus 2 when any item has an icon.
        size.setHeight(std::max(qCeil(QFontMetricsF(fm).height()), 14) + 2);
        if (hasIcon)
            size.setHeight(std::max(size.height(), iconSize().height() + 2));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // The style adds the frame and the arrow button around the content size.
        return style()->sizeFromContents(QStyle::CT_ComboBox, &option, size, this).width();
    }

private:
    const TComboBox* owner_;
};

TComboBox::TComboBox(TComboBoxStyle initial) : combo_(new Box(this)), items_(std::make_unique<Strings>(this))
{
    adoptInner(combo_, true);
    // A list-style box stays without an edit field; the others get one that never adds typed text
    // as an item.
    if (initial == csDropDownList) {
        style_ = csDropDownList;
        madeAsList_ = true;
    } else {
        combo_->setEditable(true);
        combo_->setInsertPolicy(QComboBox::NoInsert);
    }
    SetDropDownCount(8);
    // activated comes from choosing an item in the list; Change is skipped while the control
    // itself is changing the box.
    QObject::connect(combo_, &QComboBox::activated, [this](int) {
        if (!syncing_)
            Change();
    });
    // Every change of the current text, by the user or the program, is copied to the window text;
    // syncing_ is saved and restored because this can run inside keepSelection or WndProc.
    QObject::connect(combo_, &QComboBox::currentTextChanged, [this](const QString& text) {
        const std::string utf8 = text.toStdString();
        TMessage m{WM_SETTEXT, 0, reinterpret_cast<LPARAM>(utf8.c_str()), 0};
        const bool was = syncing_;
        syncing_ = true;
        TWinControl::WndProc(m);
        syncing_ = was;
    });
}

void TComboBox::makeList() const
{
    if (listMade_)
        return;
    // listMade_ is set first, so the calls from showPopup and ComboBox set the list up once.
    listMade_ = true;
    combo_->setItemDelegate(new ComboItemDelegate(&itemHeight_, combo_));
    // A box made editable and then a list keeps the list's scroll bar of the editable box: the
    // one made as a list has the same.
    if (madeAsList_)
        combo_->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QComboBox* TComboBox::ComboBox() const
{
    // Outside code may use the view, so the list is finished before the box is handed out.
    makeList();
    return combo_;
}

int TComboBox::FittingWidth(const std::vector<std::string>& alsoShown) const
{
    // The style's own measure of the texts with the box's frame and button.
    return static_cast<const Box*>(combo_)->contentsWidth(alsoShown);
}

TComboBox::~TComboBox()
{
    OnChange = nullptr;
    releaseInner();
}

template <class F>
void TComboBox::keepSelection(F&& change)
{
    // Qt selects the first item put into an empty list and moves the selection with removals;
    // the VCL's list keeps what was selected (none stays none), and an edited text stays.
    const QString selected = ItemIndex() >= 0 ? combo_->currentText() : QString();
    const bool hadSelection = ItemIndex() >= 0;
    const QString edited = combo_->isEditable() ? combo_->currentText() : QString();
    const bool was = syncing_;
    // Set so that the signals the change emits do not run Change.
    syncing_ = true;
    change();
    int index = hadSelection ? combo_->findText(selected, Qt::MatchExactly) : -1;
    combo_->setCurrentIndex(index);
    // With no item selected the edit field gets back its text, which clear or insertItem may have
    // replaced.
    if (combo_->isEditable() && index < 0)
        combo_->setEditText(edited);
    syncing_ = was;
}

TStrings& TComboBox::Items() { return *items_; }

void TComboBox::SetStyle(TComboBoxStyle s)
{
    if (s == style_)
        return;
    // What the list was given as made comes before what a new style gives it.
    makeList();
    style_ = s;
    keepSelection([&] {
        // Switching the editable state can reset Qt's selection, so it runs inside keepSelection.
        combo_->setEditable(s == csDropDown);
        if (s == csDropDown)
            combo_->setInsertPolicy(QComboBox::NoInsert);
    });
    // An editable box gets a line edit with Qt's completer; applying the setting again removes it.
    SetAutoComplete(autoComplete_);
}

int TComboBox::ItemIndex() const
{
    return combo_->currentIndex();
}

void TComboBox::SetItemIndex(int index)
{
    const bool was = syncing_;
    syncing_ = true;
    // An index out of range selects nothing.
    combo_->setCurrentIndex(index >= 0 && index < combo_->count() ? index : -1);
    syncing_ = was;
}

void TComboBox::SetSorted(bool s)
{
    // Turning sorting off keeps the current order; turning it on adds every item again through
    // Add, which sorts.
    if (s == sorted_)
        return;
    sorted_ = s;
    if (!s)
        return;
    std::vector<std::string> all;
    for (int i = 0; i < items_->Count(); ++i)
        all.push_back(items_->Get(i));
    const QString selected = ItemIndex() >= 0 ? combo_->currentText() : QString();
    keepSelection([&] {
        combo_->clear();
        for (const std::string& item : all)
            items_->Add(item);
    });
    // The selected text is looked up again after the items are sorted.
    if (!selected.isEmpty())
        SetItemIndex(combo_->findText(selected, Qt::MatchExactly));
}

void TComboBox::SetAutoComplete(bool a)
{
    autoComplete_ = a;
    // Completion is the control's own (below); Qt's completer would act on keys we never pass.
    if (combo_->isEditable())
        combo_->setCompleter(nullptr);
}

int TComboBox::DropDownCount() const
{
    return combo_->maxVisibleItems();
}

void TComboBox::SetDropDownCount(int n)
{
    // At least one row.
    combo_->setMaxVisibleItems(std::max(1, n));
}

void TComboBox::SetItemHeight(int h)
{
    // At least 1; the delegate reads it for each row's size hint.
    itemHeight_ = std::max(1, h);
}

std::string TComboBox::GetText() const
{
    // The edit text of an editable box, or the selected item's text in a list box.
    return combo_->currentText().toStdString();
}

void TComboBox::WndProc(TMessage& m)
{
    if (m.Msg == WM_SETTEXT && !syncing_) {
        const QString text = m.LParam ? QString::fromUtf8(reinterpret_cast<const char*>(m.LParam)) : QString();
        syncing_ = true;
        // An editable box shows any text; a list box selects the item with exactly that text, or
        // nothing when none matches.
        if (combo_->isEditable())
            combo_->setEditText(text);
        else
            combo_->setCurrentIndex(combo_->findText(text, Qt::MatchExactly));
        syncing_ = false;
        m.Result = 1;
        return;
    }
    TWinControl::WndProc(m);
}

void TComboBox::KeyDown(std::uint16_t& key, TShiftState shift)
{
    TWinControl::KeyDown(key, shift);
    if (!key)
        return;
    // The list keys work in both styles; editing keys only where there is an edit field.
    int qtKey = listKey(key);
    if (!qtKey && combo_->isEditable())
        qtKey = editingKey(key, shift);
    if (qtKey) {
        forwardKey(qtKey, shift);
        key = 0;
    }
}

void TComboBox::KeyPress(char16_t& key)
{
    TWinControl::KeyPress(key);
    if (!key)
        return;
    QLineEdit* edit = combo_->lineEdit();
    if (!typesText(key) && !isLowSurrogate(key)) {
        // Control characters act only on an edit field; a list box leaves them in key.
        const QString before = edit ? edit->text() : QString();
        if (edit && editCommand(edit, key)) {
            key = 0;
            // Change runs only when the command altered the text, so copying or selecting all does
            // not run it.
            if (edit->text() != before)
                Change();
        }
        return;
    }
    typeCharUnit(key);
}

void TComboBox::typeCommitted(const std::u16string& text)
{
    // The view is asked for only once the list is made, since asking for it would make it; a list
    // not yet made cannot be showing.
    if (AutoDropDown && !(listMade_ && combo_->view()->isVisible()))
        combo_->showPopup();
    if (QLineEdit* edit = combo_->lineEdit()) {
        edit->insert(qs(text));
        // Completes the typed start with the first item that begins with it, the rest selected.
        const QString typed = edit->text();
        // Completion happens only while the caret is at the end of a non-empty text.
        if (autoComplete_ && edit->cursorPosition() == typed.size() && !typed.isEmpty())
            for (int i = 0; i < combo_->count(); ++i) {
                const QString item = combo_->itemText(i);
                // The first item in list order that is longer than the typed text and starts with
                // it, ignoring case; typed "ap" and item "Apple" give "apple" with "ple" selected,
                // so the next typed letter replaces the suggestion.
                if (item.size() > typed.size() && item.startsWith(typed, Qt::CaseInsensitive)) {
                    edit->setText(typed + item.mid(typed.size()));
                    edit->setSelection(int(typed.size()), int(item.size() - typed.size()));
                    break;
                }
            }
        Change();
        return;
    }
    // A list without an edit field selects the item that the typed letters begin.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, qs(text));
    // The typed text goes to the box as the text of a key press with no key code.
    forwardEvent(&press);
}

// As in TCustomEdit, the box holds the text itself.
void TComboBox::TextChanged() {}

void TComboBox::Change()
{
    if (OnChange)
        OnChange(this);
}

// ---- TLabel ---------------------------------------------------------------------------------------

TLabel::TLabel() : label_(new QLabel)
{
    // The label shows text only; the control's window takes the mouse.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    adoptInner(label_, false);
    // Applied at once, so the label's font and colour follow Font from the start.
    ApplyFont();
}

TLabel::~TLabel()
{
    OnClick = nullptr;
    releaseInner();
}

void TLabel::ApplyFont()
{
    label_->setFont(toQFont(Font));
    QPalette p = label_->palette();
    const auto c = COLORREF(Font.Color);
    // The colour is split into its red, green and blue parts for QColor.
    p.setColor(QPalette::WindowText, QColor(int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c))));
    label_->setPalette(p);
    // A font change can change the text's size.
    adjustSize();
}

void TLabel::SetCursor(TCursor c)
{
    cursor_ = c;
    // Only the hand cursor is shown; any other value gives the default cursor.
    if (c == crHandPoint)
        Widget()->setCursor(Qt::PointingHandCursor);
    else
        Widget()->unsetCursor();
}

void TLabel::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TWinControl::MouseUp(button, shift, x, y);
    // A click needs the left button released inside the label; releasing outside it does not
    // click.
    if (button == mbLeft && x >= 0 && y >= 0 && x < Width() && y < Height() && OnClick)
        OnClick(this);
}

void TLabel::TextChanged()
{
    label_->setText(qs(Text()));
    // With AutoSize on, the label is resized to the new text.
    adjustSize();
}

bool TLabel::WordWrap() const
{
    return label_->wordWrap();
}

void TLabel::SetWordWrap(bool on)
{
    label_->setWordWrap(on);
}

void TLabel::SetAutoSize(bool a)
{
    autoSize_ = a;
    // Turning AutoSize on resizes the label at once.
    adjustSize();
}

void TLabel::adjustSize()
{
    if (!autoSize_)
        return;
    const QSize hint = label_->sizeHint();
    // The position stays; an empty label gets width 0 but keeps the hint's height.
    SetBounds(Left(), Top(), Text().empty() ? 0 : hint.width(), hint.height());
}

