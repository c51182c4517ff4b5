// The canvas-size dialog: a picture's new canvas size, where the old picture stands on it, the
// paper colour of the added area, and sizes derived from aspect-ratio presets that keep the whole
// picture or cut what overlaps. The choices confirmed with OK come back in the next dialog of
// the same run.
//
// The main window's canvas-size command:
//     TPageSizeDialog dialog(this);
//     dialog.SetSize(picture width, picture height);
//     if (dialog.ShowModal() == mrOk)
//         resize the canvas to GetWidth() x GetHeight() at anchor PositionBox()->ItemIndex(),
//         the added area PaperColorRGB made opaque.
#pragma once
#include "dialogs/OkCancelDialog.h"

#include <cstdint>
#include <memory>

class TBitBtn;
class TBitmap;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TRadioButton;

class TPageSizeDialog : public OkCancelDialog {
public:
    explicit TPageSizeDialog(TForm* owner);
    ~TPageSizeDialog() override;

    // The picture's size: the old and the new size.
    void SetSize(int width, int height);
    int GetWidth() const { return newWidth_; }
    int GetHeight() const { return newHeight_; }

    // The paper colour, 0x00RRGGBB.
    std::uint32_t PaperColorRGB = 0xFFFFFF;

    TEdit* WidthEdit() const { return widthEdit_.get(); }
    TEdit* HeightEdit() const { return heightEdit_.get(); }
    // The anchor: 3 x column + row, column 0 left to 2 right, row 0 top to 2 bottom.
    TComboBox* PositionBox() const { return positionBox_.get(); }
    TCheckBox* SizeRelation() const { return sizeRelation_.get(); }
    TComboBox* AspectList() const { return aspectList_.get(); }
    TRadioButton* RadioKeep() const { return radioKeep_.get(); }
    TRadioButton* RadioCrop() const { return radioCrop_.get(); }
    TBitBtn* PaperColor() const { return paperColor_.get(); }
    TLabel* SizeLabel() const { return sizeLabel_.get(); }
    // The paper button's picture: the colour as the screen shows it, in a frame.
    TBitmap* Glyph() const { return glyph_.get(); }

    // The size a preset gives an old picture: crop cuts what overlaps, else the canvas grows so
    // that the whole picture stays. Never 0 in either direction; index outside the presets:
    // false.
    static bool PresetSize(int preset, bool crop, int oldWidth, int oldHeight, int& width, int& height);

    static TPageSizeDialog* current();
    // Forgets the choices of earlier runs.
    static void ResetRemembered();

protected:
    void Confirm() override;
    // A size whose picture cannot be made is refused with a message.
    bool AcceptsInput() override { return PictureSizeAllowed(GetWidth(), GetHeight()); }
    void WndProc(TMessage& message) override;

private:
    void FormShow();
    void WidthEditChange();
    void HeightEditChange();
    void SizeRelationClick();
    void ApplyPreset();
    void ClearPreset();
    void PaperColorClick();
    void PaintSwatch();

    int newWidth_ = 0, newHeight_ = 0;
    int oldWidth_ = 0, oldHeight_ = 0;
    // While the dialog checks a radio button itself, the preset is not applied.
    bool settingUp_ = false;

    std::unique_ptr<TGroupBox> sizeBox_, formatBox_;
    std::unique_ptr<TLabel> labels_[6];
    std::unique_ptr<TLabel> sizeLabel_;
    std::unique_ptr<TEdit> widthEdit_, heightEdit_;
    std::unique_ptr<TComboBox> positionBox_, aspectList_;
    std::unique_ptr<TCheckBox> sizeRelation_;
    std::unique_ptr<TRadioButton> radioKeep_, radioCrop_;
    std::unique_ptr<TBitBtn> paperColor_;
    std::unique_ptr<TBitmap> glyph_;
};
