// The warning before a picture with objects is saved into a format that keeps only one layer:
// "Yes" (modal result 6) goes on with a flattened copy, "No" (7) or closing the window (2) stops.
#pragma once
#include "ui/skin/SkinFormKinds.h"

#include <memory>

class GcButton;
class TLabel;

class TSaveObjectsDialog : public DialogSkinForm {
public:
    explicit TSaveObjectsDialog(TForm* owner);
    ~TSaveObjectsDialog() override;

    GcButton* YesButton() const { return yes_.get(); }
    GcButton* NoButton() const { return no_.get(); }
    TLabel* Label1() const { return label_.get(); }

    // The dialog that exists (the latest made), else null; for tests of its callers.
    static TSaveObjectsDialog* current();

protected:
    // Escape closes without an answer.
    bool KeyDownHook(unsigned key, bool firstPress, TShiftState shift) override;

private:
    void YesClick(GcButton*);
    void NoClick(GcButton*);

    std::unique_ptr<TLabel> label_;
    std::unique_ptr<GcButton> yes_;
    std::unique_ptr<GcButton> no_;
};
