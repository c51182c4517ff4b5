// TFloatEdit and TIntEdit: one-line edit fields for a number within a range. The user types
// freely; when the field is left, the text is read, kept in the range, written back and the
// field's own OnChange is raised.
#pragma once
#include "platform/vcl/StdCtrls.h"

#include <string>

// What both fields share: the range, the position and the exit rule; T is the number's type.
template <class T>
class TRangeEdit : public TCustomEdit {
public:
    // The field's own change event, raised when the field is left (not per keystroke).
    TNotifyEvent OnChange;
    T Position() const { return position_; }
    T Max() const { return max_; }
    T Min() const { return min_; }
    // Clamped into the range (above Max gives Max, else below Min gives Min), stored and shown.
    void SetPosition(T value);
    // Raised to Min when below it; the position follows into the range.
    void SetMax(T value);
    // Lowered to Max when above it; the position follows into the range.
    void SetMin(T value);

protected:
    void WndProc(TMessage& m) override;
    // The number of a text; throws EConvertError when it is none.
    virtual T convert(const std::string& text) const = 0;
    // Shows the position in the field's format.
    virtual void showPosition() = 0;
    virtual bool raisesChange() const { return true; }

    T position_ = 0;
    T max_ = 100;
    T min_ = 0;

private:
    void leave();
};

// Fixed format with two decimals and the user's decimal separator (at most four significant
// digits; more integer digits than that give scientific form). Writing the position leaves
// Modified as it is.
class TFloatEdit : public TRangeEdit<float> {
public:
    TFloatEdit();

protected:
    float convert(const std::string& text) const override;
    void showPosition() override;
};

// Plain decimal integers. Every text the field writes itself sets Modified.
class TIntEdit : public TRangeEdit<int> {
public:
    TIntEdit();

protected:
    int convert(const std::string& text) const override;
    void showPosition() override;
    bool raisesChange() const override { return !updating_; }

private:
    bool updating_ = false;
};
