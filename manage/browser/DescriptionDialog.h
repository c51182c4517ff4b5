// The small dialog in which the user edits one file's description: a memo, OK and Cancel.
// SetCaption puts the text to edit into the memo; the window's own caption stays "Description".
#pragma once
#include "libs/GCL/GString.h"
#include "ui/skin/SkinFormKinds.h"

#include <memory>

class GcButton;
class TMemo;

class TDescriptionDialog : public DialogSkinForm {
public:
    explicit TDescriptionDialog(TForm* owner);
    ~TDescriptionDialog() override;

    // The dialog that exists now (the innermost), else null.
    static TDescriptionDialog* current();

    void SetCaption(const GString& text) override;
    GString GetText() const;
    void SelectAll();
    void OkClick(GcButton* = nullptr);
    void CancelClick(GcButton* = nullptr);
    TMemo* Memo() const { return memo_.get(); }
    GcButton* OkButton() const { return ok_.get(); }

protected:
    bool KeyDownHook(unsigned key, bool firstPress, TShiftState shift) override;

private:
    TDescriptionDialog* previous_;
    std::unique_ptr<TMemo> memo_;
    std::unique_ptr<GcButton> ok_;
    std::unique_ptr<GcButton> cancel_;
};
