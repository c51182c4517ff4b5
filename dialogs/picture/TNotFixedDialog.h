// The question whether a running effect is applied before the user leaves it, with Yes, No and
// Cancel, and a box that decides whether the painting layer is taken over into the next effect.
// The box shows the keep-paint-layer setting when the dialog opens and stores its state there
// however the dialog ends, even while hidden.
//
//     TNotFixedDialog question(nullptr, effect->displayName(), painted, switching);
//     switch (question.ShowModal()) { case mrYes: apply; case mrNo: discard; default: stay; }
#pragma once
#include "libs/GCL/GString.h"
#include "ui/skin/SkinFormKinds.h"

#include <memory>

class GcButton;
class GcImage;
class TCheckBox;
class TLabel;

class TNotFixedDialog : public DialogSkinForm {
public:
    // owner may be null; painted asks to fix a painted effect rather than to apply one;
    // showKeepBox shows the box.
    TNotFixedDialog(TForm* owner, const GString& effectName, bool painted, bool showKeepBox);
    ~TNotFixedDialog() override;

    // The question: text 50197 (painted) or 50198 with the name in single quotes.
    static GString Question(const GString& effectName, bool painted);

    TLabel* QuestionLabel() const { return label_.get(); }
    TCheckBox* KeepBox() const { return keepBox_.get(); }
    GcButton* YesButton() const { return yes_.get(); }
    GcButton* NoButton() const { return no_.get(); }
    GcButton* CancelButton() const { return cancel_.get(); }

protected:
    void WndProc(TMessage& message) override;
    bool KeyDownHook(unsigned key, bool firstPress, TShiftState shift) override;

private:
    void YesClick(GcButton*);
    void NoClick(GcButton*);
    void CancelClick(GcButton*);

    std::unique_ptr<TLabel> label_;
    std::unique_ptr<TCheckBox> keepBox_;
    std::unique_ptr<GcImage> symbol_;
    std::unique_ptr<GcButton> yes_;
    std::unique_ptr<GcButton> no_;
    std::unique_ptr<GcButton> cancel_;
};
