// The drop-shadow dialog: gives the current object of a picture window a shadow, a copy of the
// object's shape in one colour, blurred at its edge, partly transparent and moved by a distance
// along a direction. Preview puts a trial shadow under the object to judge it in the picture
// window; OK makes the shadow (the previewed one, when there is one) part of the picture as one
// undo step; every other end takes the trial shadow out again.
//
//     TShadowDialog dialog(this);
//     dialog.Target = frame;
//     dialog.ShowModal();
#pragma once
#include "ui/skin/SkinFormKinds.h"

#include <cstdint>
#include <memory>

class GcButton;
class TBitBtn;
class TBitmap;
class TDirectionControl;
class TGroupBox;
class TIntEdit;
class TLabel;
class TPicFrame;
class TUpDown;

namespace PM {
class Object;
}

class TShadowDialog : public DialogSkinForm {
public:
    explicit TShadowDialog(TForm* owner);
    ~TShadowDialog() override;

    // The picture window whose current object gets the shadow; set before showing, not owned.
    TPicFrame* Target = nullptr;
    // The shadow colour, 0x00RRGGBB; a colour the user picks is kept as 0xFFRRGGBB.
    std::uint32_t ShadowColor = 0;

    TIntEdit* DistanceEdit() const { return distance_.get(); }
    TIntEdit* DirectionEdit() const { return direction_.get(); }
    TIntEdit* TransparencyEdit() const { return transparency_.get(); }
    TIntEdit* SmoothEdit() const { return smooth_.get(); }
    TUpDown* DistanceArrows() const { return distanceA_.get(); }
    TDirectionControl* Picker() const { return picker_.get(); }
    TBitBtn* ColorButton() const { return colorButton_.get(); }
    GcButton* OkButton() const { return ok_.get(); }
    GcButton* CancelButton() const { return cancel_.get(); }
    GcButton* PreviewButton() const { return preview_.get(); }
    // The trial shadow in the picture, or null.
    PM::Object* TrialShadow() const { return trial_; }

    // Puts a shadow made from the controls under the current object, in place of an earlier one.
    void PreviewClick(GcButton* = nullptr);

protected:
    void WndProc(TMessage& message) override;
    bool KeyDownHook(unsigned key, bool firstPress, TShiftState shift) override;

private:
    struct Values {
        int distance, direction, transparency, smooth;
    };
    // The controls' values, typed digits not yet left included.
    Values ReadControls();
    PM::Object* MakeShadow();
    void DropTrial();
    void FormClose();
    void DirectionChange();
    void ColorButtonClick();
    void PaintSwatch();
    void RepaintTarget();
    void OkClick(GcButton*);
    void CancelClick(GcButton*);

    std::unique_ptr<TGroupBox> positionBox_;
    std::unique_ptr<TGroupBox> appearanceBox_;
    std::unique_ptr<TLabel> labels_[9];
    std::unique_ptr<TIntEdit> distance_;
    std::unique_ptr<TIntEdit> direction_;
    std::unique_ptr<TIntEdit> transparency_;
    std::unique_ptr<TIntEdit> smooth_;
    std::unique_ptr<TUpDown> distanceA_;
    std::unique_ptr<TUpDown> transparencyA_;
    std::unique_ptr<TUpDown> smoothA_;
    std::unique_ptr<TDirectionControl> picker_;
    std::unique_ptr<TBitmap> glyph_;
    std::unique_ptr<TBitBtn> colorButton_;
    std::unique_ptr<GcButton> ok_;
    std::unique_ptr<GcButton> cancel_;
    std::unique_ptr<GcButton> preview_;
    PM::Object* trial_ = nullptr;
};
