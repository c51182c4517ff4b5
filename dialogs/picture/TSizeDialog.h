// The scale dialog: a picture's new size in pixels or in percent of its size, optionally keeping
// its aspect ratio, its resolution and the interpolation. The keep-aspect choice and the
// interpolation confirmed with OK come back in the next dialog of the same run.
//
// The main window's scale command:
//     TSizeDialog dialog(this);
//     dialog.SetSize(picture width, picture height);
//     dialog.DpiX = trunc(resolution x); dialog.DpiY = trunc(resolution y);
//     if (dialog.ShowModal() == mrOk)
//         scale to GetWidth() x GetHeight() with GetInterpolation(), then the resolution from
//         DpiX and DpiY.
#pragma once
#include "dialogs/OkCancelDialog.h"

#include <memory>

class TCheckBox;
class TEdit;
class TGroupBox;
class TIntEdit;
class TLabel;
class TRadioGroup;
class TUpDown;

class TSizeDialog : public OkCancelDialog {
public:
    explicit TSizeDialog(TForm* owner);
    ~TSizeDialog() override;

    // The picture's size: the old and the new size, shown in the fields.
    void SetSize(int width, int height);
    // The new size, truncated toward zero.
    int GetWidth() const;
    int GetHeight() const;
    // 0 none, 1 linear, 2 cubic.
    int GetInterpolation() const;

    // The resolution in dpi: written by the caller before the dialog shows, read after OK.
    int DpiX = 72;
    int DpiY = 72;

    TEdit* PixelX() const { return pixelX_.get(); }
    TEdit* PixelY() const { return pixelY_.get(); }
    TEdit* ProzX() const { return prozX_.get(); }
    TEdit* ProzY() const { return prozY_.get(); }
    TCheckBox* RatioBox() const { return ratioBox_.get(); }
    TRadioGroup* InterpolationGroup() const { return interpolation_.get(); }
    TIntEdit* DpiXEdit() const { return dpiXEdit_.get(); }
    TIntEdit* DpiYEdit() const { return dpiYEdit_.get(); }
    TUpDown* DpiXArrows() const { return dpiXArrows_.get(); }
    TUpDown* DpiYArrows() const { return dpiYArrows_.get(); }

    // The dialog that exists (the latest made), else null; for tests of its callers.
    static TSizeDialog* current();
    // Forgets the choices of earlier runs (keep the ratio, linear).
    static void ResetRemembered();

protected:
    void Confirm() override;
    // A size whose picture cannot be made is refused with a message.
    bool AcceptsInput() override { return PictureSizeAllowed(GetWidth(), GetHeight()); }
    void WndProc(TMessage& message) override;

private:
    void ShowSize();
    void PixelXChange();
    void PixelYChange();
    void ProzXChange();
    void ProzYChange();
    void HeightFromWidth();
    void WidthFromHeight();
    void RatioBoxClick();

    float newWidth_ = 0, newHeight_ = 0;
    float oldWidth_ = 0, oldHeight_ = 0;

    std::unique_ptr<TGroupBox> sizeBox_;
    std::unique_ptr<TGroupBox> resBox_;
    std::unique_ptr<TLabel> labels_[9];
    std::unique_ptr<TEdit> pixelX_, pixelY_, prozX_, prozY_;
    std::unique_ptr<TCheckBox> ratioBox_;
    std::unique_ptr<TRadioGroup> interpolation_;
    std::unique_ptr<TIntEdit> dpiXEdit_, dpiYEdit_;
    std::unique_ptr<TUpDown> dpiXArrows_, dpiYArrows_;
};
