// TFloatEdit and TIntEdit: number fields with a range, read and corrected when left.
#include "libs/GUI/NumberEdit.h"

#include "platform/vcl/SysUtils.h"

template <class T>
void TRangeEdit<T>::SetPosition(T value)
{
    // SetMax and SetMin keep Min at or below Max, so the clamp always lands inside the range.
    if (value > max_)
        value = max_;
    else if (value < min_)
        value = min_;
    position_ = value;
    showPosition();
}

template <class T>
void TRangeEdit<T>::SetMax(T value)
{
    // Example: with Min 10, SetMax(5) sets Max to 10.
    max_ = value < min_ ? min_ : value;
    if (position_ > max_) {
        position_ = max_;
        showPosition();
    }
}

template <class T>
void TRangeEdit<T>::SetMin(T value)
{
    min_ = value > max_ ? max_ : value;
    if (position_ < min_) {
        position_ = min_;
        showPosition();
    }
}

template <class T>
void TRangeEdit<T>::WndProc(TMessage& m)
{
    if (m.Msg == CM_EXIT) {
        // A field left with only the start of a negative number, or nothing, is left alone
        // altogether: no reading, no change event, no exit event.
        const std::string text = Text();
        // These texts skip the base WndProc as well, so the exit message goes no further.
        if (text.empty() || text == "-" || text == "-0")
            return;
        leave();
    }
    TCustomEdit::WndProc(m);
}

template <class T>
void TRangeEdit<T>::leave()
{
    try {
        // position_ changes only when convert succeeds; on EConvertError the old position is shown
        // again.
        position_ = convert(Text());
        if (position_ < min_) {
            position_ = min_;
            showPosition();
            SetModified(true);
        }
        if (position_ > max_) {
            position_ = max_;
            showPosition();
            SetModified(true);
        }
    } catch (const EConvertError&) {
        showPosition();
        SetModified(true);
    }
    // OnChange is raised on every handled exit, whether or not the value changed.
    if (OnChange && raisesChange())
        OnChange(this);
}

// Instantiated here because the template's bodies live in this file.
template class TRangeEdit<float>;
template class TRangeEdit<int>;

// ---- TFloatEdit -----------------------------------------------------------------------------------

TFloatEdit::TFloatEdit()
{
    showPosition();
}

float TFloatEdit::convert(const std::string& text) const
{
    return float(StrToFloat(text));
}

void TFloatEdit::showPosition()
{
    const bool modified = Modified();
    // Precision 4 with 2 decimals; Modified is saved before the write and restored after it.
    SetText(FloatToStrF(position_, ffFixed, 4, 2));
    SetModified(modified);
}

// ---- TIntEdit -------------------------------------------------------------------------------------

TIntEdit::TIntEdit()
{
    showPosition();
}

int TIntEdit::convert(const std::string& text) const
{
    return StrToInt(text);
}

void TIntEdit::showPosition()
{
    // While updating_ is set, raisesChange answers false.
    updating_ = true;
    SetText(std::to_string(position_));
    SetModified(true);
    updating_ = false;
}
