// The free-rotation dialog: the angle of a rotation of the whole picture, typed or set on a dial,
// and whether the borders the rotation exposes are cut away. A live preview shows all visible
// layers turned about the picture's centre and, while cutting is on, the kept rectangle as dashed
// lines. The dialog only collects the choice; the window may be resized and its size is kept in
// the settings.
//
// The main window's free-rotation command:
//     TRotateDialog dialog(this, picture);
//     if (dialog.ShowModal() == mrOk && dialog.Angle != 0)
//         rotate the picture by dialog.Angle degrees, cutting when CropBox is enabled and checked.
#pragma once
#include "ui/skin/SkinFormKinds.h"

#include <memory>

class GcButton;
class GcNumEdit;
class TCallbackPreview;
class TCheckBox;
class TDirectionControl;
class TGroupBox;
class TLabel;

namespace PM {
class Picture;
}

class TRotateDialog : public ResizeSkinForm {
public:
    // The picture is previewed; it must outlive the dialog. One dialog at a time.
    TRotateDialog(TForm* owner, PM::Picture* picture);
    ~TRotateDialog() override;

    // Degrees, 0..360.
    double Angle = 0;

    TCheckBox* CropBox() const { return cropBox_.get(); }
    GcNumEdit* AngleEdit() const { return angleEdit_.get(); }
    TDirectionControl* Picker() const { return picker_.get(); }
    TCallbackPreview* Preview() const { return preview_.get(); }
    GcButton* OkButton() const { return ok_.get(); }
    GcButton* CancelButton() const { return cancel_.get(); }

    // Shows the angle in the edit and on the dial, reduced below 360 first, and renders.
    void ShowAngle();

    // Forgets the crop choice of earlier dialogs of this run.
    static void ResetRemembered();

protected:
    void Resize() override;
    GSizeConstraints GetSizeLimits() override;
    void PaintClient(GCanvas* canvas) override;
    bool KeyDownHook(unsigned key, bool firstPress, TShiftState shift) override;

private:
    void AngleEditChange(GcNumEdit* = nullptr);
    void DegControlChange();
    void CropBoxClick();
    void OkClick(GcButton* = nullptr);
    void CancelClick(GcButton* = nullptr);
    void Layout();
    void SetRenderAngle();

    std::unique_ptr<TGroupBox> groupBox_;
    std::unique_ptr<TCheckBox> cropBox_;
    std::unique_ptr<TLabel> angleLabel_;
    std::unique_ptr<TLabel> degreeLabel_;
    std::unique_ptr<GcNumEdit> angleEdit_;
    std::unique_ptr<TDirectionControl> picker_;
    std::unique_ptr<TCallbackPreview> preview_;
    std::unique_ptr<GcButton> ok_;
    std::unique_ptr<GcButton> cancel_;
};
