// TEditDlg: a small skinned dialog that asks for one line of text (a name for something), with
// OK and Cancel.
#pragma once
#include "libs/GCL/GString.h"
#include "ui/skin/SkinFormKinds.h"

#include <memory>

class GcButton;
class TEdit;
class TLabel;

class TEditDlg : public DialogSkinForm {
public:
    // Longest text the field takes, in characters.
    static constexpr int kMaxTextLength = 48;

    TEditDlg(TForm* owner, const GString& caption, const GString& labelText);
    ~TEditDlg() override;

    void SetText(const GString& text);
    GString GetText() const;

    // The parts, for the toolkit's tests.
    TLabel* GetLabel() const { return label.get(); }
    TEdit* GetEdit() const { return edit.get(); }
    GcButton* GetOkButton() const { return okButton; }
    GcButton* GetCancelButton() const { return cancelButton; }

protected:
    // Enter confirms as OK does, Escape cancels, also while the field has the focus.
    bool KeyDownHook(unsigned key, bool firstPress, TShiftState shift) override;

private:
    void okClicked(GcButton*);
    void cancelClicked(GcButton*);

    std::unique_ptr<TLabel> label;
    std::unique_ptr<TEdit> edit;
    GcButton* okButton = nullptr;
    GcButton* cancelButton = nullptr;
};
