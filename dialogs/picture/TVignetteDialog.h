// A small dialog that asks for one whole number of pixels: the width of a vignette around the
// selection or the current object, or how far to grow or shrink the selection.
//
// The caller sets the question and the start value, and where needed the window caption and the
// maximum, then reads the number after OK:
//     TVignetteDialog dialog(this);
//     dialog.SetCaption(LoadRStrG(49722));
//     dialog.GroupBox()->SetText(LoadRStrG(49264).c_str());
//     dialog.SetMaximum(99);
//     dialog.SetValue(10);
//     if (dialog.ShowModal() == mrOk)
//         grow the selection by -dialog.GetValue();
#pragma once
#include "dialogs/OkCancelDialog.h"

#include <memory>

class GcNumEdit;
class TGroupBox;
class TLabel;

class TVignetteDialog : public OkCancelDialog {
public:
    // Captioned "Vignette", the number 0 within 0..63.
    explicit TVignetteDialog(TForm* owner);
    ~TVignetteDialog() override;

    // The number, truncated toward zero.
    int GetValue() const;
    // Shows the value, clamped into the field's range.
    void SetValue(int value);
    // A new upper end of the range; the value shown is left as it is until the user types.
    void SetMaximum(int maximum);

    // The box around the field; its text is the caller's question.
    TGroupBox* GroupBox() const { return groupBox_.get(); }
    GcNumEdit* NumberEdit() const { return edit_.get(); }

    // The dialog that exists (the latest made), else null; for tests of its callers.
    static TVignetteDialog* current();

protected:
    // Shows the clamped number in place of a field left empty or below its minimum.
    void Confirm() override;

private:
    std::unique_ptr<TGroupBox> groupBox_;
    std::unique_ptr<TLabel> pixelsLabel_;
    std::unique_ptr<GcNumEdit> edit_;
};
