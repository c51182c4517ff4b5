// Standard controls over Qt's own widgets: check box, edit, combo box and label. Editing,
// selection, the clipboard and input methods are Qt's; their events reach the control's window
// procedure as messages first (WM_KEYDOWN, WM_CHAR, ...), and only what the default handling
// gets types, moves or deletes, so a replaced window procedure can swallow any key.
#pragma once
#include "platform/vcl/Controls.h"

#include <memory>
#include <string>
#include <vector>

class QWidget;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QKeyEvent;
class QEvent;
class QInputMethodEvent;
class InnerWidgetFilter;

// Notifications the VCL sends its controls.
constexpr unsigned CM_ENTER = 0xB032;
constexpr unsigned CM_EXIT = 0xB033;

// Cursor ids of controls.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crHandPoint = -21;

// A control whose window shows one Qt widget filling it. The widget takes the focus for the
// control; its keys and committed text become the control's messages.
class TQtInnerControl : public TWinControl {
public:
    ~TQtInnerControl() override;
    QWidget* InnerWidget() const { return inner_; }
    // The width the control needs to show its text whole (with its box, indicator or frame), at
    // its font, as the platform's style measures it.
    int FittingWidth() const;

protected:
    // Takes the inner widget (made by the subclass, no parent yet) into the control's window.
    void adoptInner(QWidget* inner, bool takesFocus);
    // Deletes the inner widget; each subclass calls it first in its destructor, so that the
    // widget's last signals never reach a part already destroyed.
    void releaseInner();
    // Hands an event to the inner widget past the filter.
    void forwardEvent(QEvent* e);
    void Resize() override;
    // Hands a key the default handling keeps to the Qt widget (moving, deleting, opening a list).
    void forwardKey(int qtKey, TShiftState shift);
    // Text committed by an input method arrives as WM_CHAR messages; what reaches the default
    // handling is collected and typed as one piece at the end, so one commit is one change.
    bool collectingCommit() const { return collecting_; }
    std::u16string& committed() { return commit_; }
    virtual void typeCommitted(const std::u16string&) {}
    // The UTF-16 unit of a WM_CHAR joined with a pending high surrogate; empty while one waits.
    std::u16string joinSurrogates(char16_t unit);
    // Types the WM_CHAR unit that reached the default handling (joined with a pending high
    // surrogate, collected while an input method commits) and consumes it.
    void typeCharUnit(char16_t& key);

private:
    friend class InnerWidgetFilter;
    bool filter(QEvent* e);
    QWidget* inner_ = nullptr;
    InnerWidgetFilter* filter_ = nullptr;
    bool passing_ = false;
    bool collecting_ = false;
    std::u16string commit_;
    char16_t highSurrogate_ = 0;
};

// A two-state check box; OnClick follows every change of Checked, by the user or by code.
class TCheckBox : public TQtInnerControl {
public:
    TCheckBox();
    ~TCheckBox() override;
    bool Checked() const;
    void SetChecked(bool checked);
    TNotifyEvent OnClick;

protected:
    void KeyPress(char16_t& key) override;
    void TextChanged() override;

private:
    QCheckBox* box_;
};

// A one-line text field. OnChange follows every change of the text; Modified is set by the
// user's edits; MaxLength (0 for none) counts characters. Leaving the field sends CM_EXIT, whose
// default handling raises OnExit.
class TCustomEdit : public TQtInnerControl {
public:
    TCustomEdit();
    ~TCustomEdit() override;
    bool Modified() const;
    void SetModified(bool m);
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int characters);
    bool AutoSelect = true;
    bool AutoSize = true;
    enum TBorderStyle { bsNone, bsSingle };
    TBorderStyle BorderStyle() const { return border_; }
    void SetBorderStyle(TBorderStyle b);
    void SelectAll();
    // Where the selection starts (the caret without one) and its length, in UTF-16 units as on
    // the platform. SetSelStart drops the selection and puts the caret there.
    int SelStart() const;
    int SelLength() const;
    void SetSelStart(int position);
    TNotifyEvent OnChange;
    QLineEdit* LineEdit() const { return edit_; }

protected:
    void WndProc(TMessage& m) override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void KeyPress(char16_t& key) override;
    void TextChanged() override;
    void typeCommitted(const std::u16string& text) override;
    virtual void Change();

private:
    void insertText(const std::u16string& text);
    QLineEdit* edit_;
    int maxLength_ = 0;
    TBorderStyle border_ = bsSingle;
    bool syncing_ = false;
    bool settingText_ = false;
};

class TEdit : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;
};

// A text of several lines with a vertical scroll bar. With WantReturns off, Return goes on to
// the form (its default button) instead of breaking the line; line breaks in the text stay.
// Read-only, the user can select but not change it, and it wraps at its width; without a border
// it takes its parent's colour.
class TMemo : public TQtInnerControl {
public:
    TMemo();
    ~TMemo() override;
    bool WantReturns = true;
    void SelectAll();
    // Replaces the selected text by the text, or inserts it at the caret; the caret follows it.
    void SetSelText(const std::string& text);
    // Where the caret stands, in characters from the start.
    int SelStart() const;
    TNotifyEvent OnChange;
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return readOnly_; }
    // The text's lines (CR LF or LF between them); a text ending in a line break has no empty
    // last line.
    int LineCount() const;
    std::string Line(int index) const;
    bool HasBorder() const { return border_; }
    void SetBorder(bool border);

protected:
    void WndProc(TMessage& m) override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void KeyPress(char16_t& key) override;
    void typeCommitted(const std::u16string& text) override;

private:
    std::vector<std::string> lines() const;
    QPlainTextEdit* edit_;
    bool syncing_ = false;
    bool readOnly_ = false;
    bool border_ = true;
};

// The items of a list control, one text each.
class TStrings {
public:
    virtual ~TStrings() = default;
    virtual int Count() const = 0;
    virtual std::string Get(int index) const = 0;
    std::string operator[](int index) const { return Get(index); }
    virtual int Add(const std::string& s) = 0;
    // Puts the text at the index (clamped to 0..Count()), before the item there. The default
    // lists the items again; lists that can insert in place do.
    virtual void Insert(int index, const std::string& s);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual int IndexOf(const std::string& s) const;
    // All items, each followed by a line break; empty without items.
    std::string Text() const;
    // Replaces all items by the lines of the text.
    void SetText(const std::string& text);
    // All items separated by commas; an item that is empty or holds a space, a comma, a quote or a
    // control character is written in double quotes with its quotes doubled.
    std::string CommaText() const;
    // Replaces all items by those of a comma text: quoted items as written, unquoted ones ending at
    // a comma or a space.
    void SetCommaText(const std::string& text);
};

enum TComboBoxStyle { csDropDown, csDropDownList };

// A drop-down list, editable (csDropDown) or not (csDropDownList). OnChange follows the user's
// selections and edits; setting ItemIndex or Text in code raises none.
class TComboBox : public TQtInnerControl {
public:
    // Editable (csDropDown) unless made as a list: a list is never given an edit field at all.
    explicit TComboBox(TComboBoxStyle initial = csDropDown);
    ~TComboBox() override;
    TStrings& Items();
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle s);
    int ItemIndex() const;
    void SetItemIndex(int index);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool s);
    bool AutoComplete() const { return autoComplete_; }
    void SetAutoComplete(bool a);
    bool AutoDropDown = false;
    int DropDownCount() const;
    void SetDropDownCount(int n);
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int h);
    // The text shown: the selected item's, or the edited text.
    std::string GetText() const;
    // The width that shows the widest item, and the widest of the other texts the box may show,
    // whole beside the drop-down button, at the box's font.
    int FittingWidth(const std::vector<std::string>& alsoShown = {}) const;
    TNotifyEvent OnChange;
    // The Qt box, its drop-down list made.
    QComboBox* ComboBox() const;

protected:
    void WndProc(TMessage& m) override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void KeyPress(char16_t& key) override;
    void TextChanged() override;
    void typeCommitted(const std::u16string& text) override;
    virtual void Change();

private:
    class Strings;
    friend class Strings;
    class Box;
    friend class Box;
    template <class F>
    void keepSelection(F&& change);
    // Gives the drop-down list its rows and scroll bar; made when first needed.
    void makeList() const;
    QComboBox* combo_;
    std::unique_ptr<Strings> items_;
    TComboBoxStyle style_ = csDropDown;
    bool sorted_ = false;
    bool autoComplete_ = true;
    int itemHeight_ = 16;
    bool syncing_ = false;
    bool madeAsList_ = false;
    mutable bool listMade_ = false;
};

// A line of static text. Clicks reach OnClick through the control's own mouse handling.
class TLabel : public TQtInnerControl {
public:
    TLabel();
    ~TLabel() override;
    TFont Font;
    bool ParentFont = true;
    // Takes Font and the cursor into the window.
    void ApplyFont();
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor c);
    std::string Caption() const { return Text(); }
    void SetCaption(const std::string& caption) { SetText(caption); }
    // With AutoSize the control takes the size of its text (an empty text is 0 wide).
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool a);
    // Long texts break into lines at the width.
    bool WordWrap() const;
    void SetWordWrap(bool on);
    TNotifyEvent OnClick;

protected:
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void TextChanged() override;

private:
    void adjustSize();
    QLabel* label_;
    TCursor cursor_ = crDefault;
    bool autoSize_ = false;
};

