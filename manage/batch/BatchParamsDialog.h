// The dialog that edits one batch action in place: the size of a scale or page-size action, the
// angle of a rotation, or the blend mode, transparency and first eight parameter entries of an
// effect. Only OK writes into the record.
#pragma once
#include "ui/skin/SkinFormKinds.h"

#include <array>
#include <cstdint>
#include <memory>

class BatchAction;
class GcButton;
class TBitBtn;
class TBitmap;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TIntEdit;
class TLabel;
class TRadioButton;
class TTrackBar;

class TBatchParamsDialog : public DialogSkinForm {
public:
    static constexpr int kRows = 8;

    explicit TBatchParamsDialog(TForm* owner);
    ~TBatchParamsDialog() override;

    // The edited record (not owned); the dialog closes at once without one.
    BatchAction* record = nullptr;

    // The width, height and percent fields, the unit radios and the aspect box of a size block.
    struct SizeBlock {
        std::unique_ptr<TGroupBox> box;
        std::unique_ptr<TLabel> widthLabel, heightLabel, x1, x2;
        std::unique_ptr<TEdit> widthPixels, heightPixels, widthPercent, heightPercent;
        std::unique_ptr<TRadioButton> pixelRadio, percentRadio;
        std::unique_ptr<TCheckBox> keepAspect;
    };
    // One parameter row of an effect.
    struct Row {
        std::unique_ptr<TLabel> label;
        std::unique_ptr<TCheckBox> check;
        std::unique_ptr<TEdit> text;
        std::unique_ptr<TTrackBar> bar;
        std::unique_ptr<TIntEdit> number;
    };

    // Published parts, for the tests.
    const SizeBlock& ScaleBlock() const { return scale_; }
    const SizeBlock& PageBlock() const { return page_; }
    TGroupBox* RotateBox() const { return rotateBox_.get(); }
    TGroupBox* FxBox() const { return fxBox_.get(); }
    TTrackBar* RotBar() const { return rotBar_.get(); }
    TIntEdit* RotEdit() const { return rotEdit_.get(); }
    TComboBox* SInterpBox() const { return interp_.get(); }
    TCheckBox* SSizeUBox() const { return noEnlarge_.get(); }
    TCheckBox* SSizeDBox() const { return noReduce_.get(); }
    TComboBox* PPlacemBox() const { return placement_.get(); }
    TBitBtn* PPaperColor() const { return paperButton_.get(); }
    TBitmap& PaperGlyph() const { return *paperGlyph_; }
    TComboBox* FModeBox() const { return mode_.get(); }
    TTrackBar* FTransBar() const { return transBar_.get(); }
    TIntEdit* FTransEdit() const { return transEdit_.get(); }
    const Row& ParamRow(int k) const { return rows_[std::size_t(k)]; }
    GcButton* OkButton() const { return ok_.get(); }
    GcButton* CancelButton() const { return cancel_.get(); }
    // The paper colour being edited, 0x00BBGGRR.
    uint32_t paperColour = 0xFFFFFF;

    void OkClick(GcButton* = nullptr);
    void CancelClick(GcButton* = nullptr);
    // Opens the colour dialog on the paper colour; OK takes the chosen one.
    void PPaperColorClick();

protected:
    void WndProc(TMessage& message) override;
    bool KeyDownHook(unsigned key, bool firstPress, TShiftState shift) override;

private:
    void FormShow();
    // Writes the controls into the record (after OK only).
    void FormClose();
    void ShowEffectParams();
    void ReadEffectParams();
    // The entry at offset of the record on row k; each answers the entry's size (0 for an
    // unknown kind or an entry that does not fit in the record).
    int ShowParamEntry(int offset, int k);
    int ReadParamEntry(int offset, int k);
    void showSize(SizeBlock& block);
    void readSize(SizeBlock& block);
    void percentMode(SizeBlock& block, bool percent);
    void paintSwatch();

    SizeBlock scale_, page_;
    std::unique_ptr<TGroupBox> rotateBox_, fxBox_;
    std::unique_ptr<TLabel> rotLabel_, interpLabel_, placementLabel_, paperLabel_, transLabel_, modeLabel_;
    std::unique_ptr<TTrackBar> rotBar_, transBar_;
    std::unique_ptr<TIntEdit> rotEdit_, transEdit_;
    std::unique_ptr<TComboBox> interp_, placement_, mode_;
    std::unique_ptr<TCheckBox> noEnlarge_, noReduce_;
    std::unique_ptr<TBitBtn> paperButton_;
    std::unique_ptr<TBitmap> paperGlyph_;
    std::array<Row, kRows> rows_;
    std::unique_ptr<GcButton> ok_;
    std::unique_ptr<GcButton> cancel_;
    bool shown_ = false;
};
