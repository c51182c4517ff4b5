// The base of the program's small fixed dialogs that end with OK or Cancel: a skinned dialog of
// a given client size with the two skinned buttons (73 x 25) at their places. OK stores what the
// dialog edits and ends with mrOk; Cancel, Escape and the close box end with mrCancel and store
// nothing; Return confirms like OK.
#pragma once
#include "libs/GCL/GPoint.h"
#include "libs/GCL/GString.h"
#include "ui/skin/SkinFormKinds.h"

#include <memory>

class GcButton;

class OkCancelDialog : public DialogSkinForm {
public:
    ~OkCancelDialog() override;

    GcButton* OkButton() const { return ok_.get(); }
    GcButton* CancelButton() const { return cancel_.get(); }
    void OkClick(GcButton* = nullptr);
    void CancelClick(GcButton* = nullptr);

protected:
    OkCancelDialog(const GString& caption, int clientWidth, int clientHeight, GPoint okAt, GPoint cancelAt);
    // Writes the controls' state where the dialog keeps its result, before the dialog ends with
    // mrOk.
    virtual void Confirm() = 0;
    // Whether the controls' state may end the dialog with OK; a dialog that answers false has
    // told the user why and stays open.
    virtual bool AcceptsInput() { return true; }
    // For the size dialogs' AcceptsInput: whether the maps of a picture of that size can be made;
    // otherwise the user is told that the memory is not there.
    static bool PictureSizeAllowed(int width, int height);

    bool KeyDownHook(unsigned key, bool firstPress, TShiftState shift) override;

private:
    std::unique_ptr<GcButton> ok_;
    std::unique_ptr<GcButton> cancel_;
};
