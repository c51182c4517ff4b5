// Group boxes, radio buttons, radio groups and track bars over Qt's own widgets, for the small
// option dialogs built in code.
#pragma once
#include "platform/vcl/StdCtrls.h"

#include <string>
#include <vector>

class QGroupBox;
class QPushButton;
class QRadioButton;
class QSlider;
class TBitmap;

// A frame with a caption (the control's text) around child controls placed inside it.
class TGroupBox : public TQtInnerControl {
public:
    TGroupBox();
    ~TGroupBox() override;

protected:
    void TextChanged() override;

private:
    QGroupBox* box_;
};

// A radio button. Checking it, by the user or by code, unchecks the other radio buttons of the
// same parent. OnClick follows the user's clicks and keys that check it, and code that checks it
// while it was not checked.
class TRadioButton : public TQtInnerControl {
public:
    TRadioButton();
    ~TRadioButton() override;
    bool Checked() const;
    void SetChecked(bool checked);
    TNotifyEvent OnClick;

protected:
    void KeyPress(char16_t& key) override;
    void TextChanged() override;

private:
    void uncheckSiblings();
    QRadioButton* button_;
    bool setting_ = false;
};

// A group box holding one radio button per item, one under the other; ItemIndex is the checked
// item (-1 for none). OnClick follows the user's choices and code that checks another item.
class TRadioGroup : public TGroupBox {
public:
    TRadioGroup();
    ~TRadioGroup() override;
    // Replaces the items by the lines of the text (CR LF or LF between them); none is checked.
    void SetItemsText(const std::string& text);
    int ItemCount() const { return int(buttons_.size()); }
    std::string Item(int index) const;
    int ItemIndex() const;
    // Checks the item; an index outside the items checks none.
    void SetItemIndex(int index);
    // The item's radio button, for placing input on it; null outside the items.
    TRadioButton* Button(int index) const;
    TNotifyEvent OnClick;

protected:
    void Resize() override;

private:
    void clearItems();
    void arrange();
    std::vector<TRadioButton*> buttons_;
};

enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };
// tsNone draws no tick marks; the others draw them every Frequency steps.
enum TTickStyle { tsNone, tsAuto, tsManual };
enum TTrackBarOrientation { trHorizontal, trVertical };

// A slider over [Min, Max] with a tick every Frequency steps, horizontal (Min at the left) or
// vertical (Min at the top). OnChange follows every change of Position, by the user or by code.
class TTrackBar : public TQtInnerControl {
public:
    // The window style bit that makes the bar show a selection band; set on a new bar.
    static constexpr unsigned kSelRangeStyle = 0x20;

    TTrackBar();
    ~TTrackBar() override;
    unsigned WindowStyle() const { return windowStyle_; }
    void SetWindowStyle(unsigned style) { windowStyle_ = style; }
    // The steps of the arrow keys and of the page keys.
    int LineSize() const;
    void SetLineSize(int steps);
    int PageSize() const;
    void SetPageSize(int steps);
    int Position() const;
    // Clamped into the range.
    void SetPosition(int position);
    int Min() const;
    int Max() const;
    void SetRange(int min, int max);
    void SetFrequency(int steps);
    void SetTickMarks(TTickMark marks);
    TTickStyle TickStyle() const { return tickStyle_; }
    void SetTickStyle(TTickStyle style);
    TTrackBarOrientation Orientation() const { return orientation_; }
    // Ticks below a horizontal bar stand right of a vertical one.
    void SetOrientation(TTrackBarOrientation orientation);
    TNotifyEvent OnChange;
    QSlider* Slider() const { return slider_; }

protected:
    // The arrow, page and end keys move the slider.
    void KeyDown(std::uint16_t& key, TShiftState shift) override;

private:
    QSlider* slider_;
    void showTicks();
    unsigned windowStyle_ = kSelRangeStyle;
    TTrackBarOrientation orientation_ = trHorizontal;
    TTickMark tickMarks_ = tmBottomRight;
    TTickStyle tickStyle_ = tsAuto;
};

// A push button captioned with its text. OnClick follows the user's click, the space key while
// it has the focus, and Click() from code.
class TButton : public TQtInnerControl {
public:
    TButton();
    ~TButton() override;
    std::string Caption() const { return Text(); }
    void SetCaption(const std::string& caption) { SetText(caption); }
    void Click();
    TNotifyEvent OnClick;

protected:
    void KeyPress(char16_t& key) override;
    void TextChanged() override;
    QPushButton* button_;
};

// A push button that shows a small picture before its caption.
class TBitBtn : public TButton {
public:
    // Copies the bitmap's pixels; an empty bitmap removes the picture.
    void SetGlyph(TBitmap& glyph);
    bool HasGlyph() const;
};
