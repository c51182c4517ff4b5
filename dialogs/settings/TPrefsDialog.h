// The settings dialog: undo and redo limits, the monitor's gamma correction matched against a
// test picture, the slideshow and other settings. The dialog edits a copy of the settings; OK
// writes the copy back (and the answer of the image-copy question), Cancel leaves everything.
//
//     TPrefsDialog dialog(this);
//     dialog.PageControl1()->SetActivePageIndex(TPrefsDialog::MiscPage);   // when asked
//     if (dialog.ShowModal() == mrOk)
//         apply theConfig's new undo options, gamma tables, ...
#pragma once
#include "dialogs/OkCancelDialog.h"
#include "ui/Config.h"

#include <memory>

class TCheckBox;
class TFloatEdit;
class TGroupBox;
class TImage;
class TIntEdit;
class TLabel;
class TPageControl;
class TTabSheet;
class TTrackBar;
class TUpDown;

class TPrefsDialog : public OkCancelDialog {
public:
    enum Page { GammaPage, UndoRedoPage, MiscPage, OtherPage };

    explicit TPrefsDialog(TForm* owner);
    ~TPrefsDialog() override;

    TPageControl* PageControl1() const { return pages_.get(); }
    // The copy the controls edit.
    const Config& Working() const { return work_; }

    // The controls, for the callers' tests.
    TCheckBox* UndoActiveBox() const { return undoActive_.get(); }
    TCheckBox* RedoActiveBox() const { return redoActive_.get(); }
    TCheckBox* UndoMBBox() const { return undoMB_.get(); }
    TCheckBox* UndoStepsBox() const { return undoSteps_.get(); }
    TIntEdit* UndoSizeEdit() const { return undoSizeEdit_.get(); }
    TIntEdit* UndoStepsEdit() const { return undoStepsEdit_.get(); }
    TCheckBox* GammaEnabled() const { return gammaEnabled_.get(); }
    TTrackBar* GammaBar(int channel) const { return gammaBars_[channel].get(); }
    TFloatEdit* GammaEdit(int channel) const { return gammaEdits_[channel].get(); }
    TImage* GammaImage() const { return gammaImage_.get(); }
    TTrackBar* IntervalBar() const { return intervalBar_.get(); }
    TIntEdit* IntervalEdit() const { return intervalEdit_.get(); }
    TCheckBox* LoopBox() const { return loopBox_.get(); }
    TCheckBox* ShrinkBox() const { return shrinkBox_.get(); }
    TCheckBox* StretchBox() const { return stretchBox_.get(); }
    TCheckBox* ExifReadBox() const { return exifRead_.get(); }
    TCheckBox* AutoSizeBox() const { return autoSize_.get(); }
    TCheckBox* JpxBox() const { return jpx_.get(); }
    TCheckBox* JpxDescriptionBox() const { return jpxDescription_.get(); }
    TCheckBox* SaveAsCopyBox() const { return saveAsCopy_.get(); }
    TCheckBox* NewsCenterBox() const { return newsCenter_.get(); }
    TIntEdit* RecentFilesEdit() const { return recentEdit_.get(); }
    TUpDown* UpDownRecentFilesNumber() const { return recentArrows_.get(); }

    static TPrefsDialog* current();

    // The test picture: a black frame around four bands (red, green, blue, grey), each a one-pixel
    // checkerboard of full intensity and black. bgra holds width x height pixels 0xAARRGGBB.
    static void DrawGammaPattern(std::uint32_t* pixels, int width, int height);
    // The four solid patches the user matches against the bands: 127 seen through the gamma
    // values when correction is on, plain 127 when off.
    static void DrawGammaPatches(std::uint32_t* pixels, int width, int height, bool enabled, const double gamma[3]);

protected:
    // Writes the controls into the copy and the copy into the settings.
    void Confirm() override;

private:
    void ShowValues();
    void ShowUndoValues();
    void ShowGammaValues();
    void UndoBoxClick();
    void GammaBarChange(int channel);
    void GammaEditChange(int channel);
    void DrawPatches();
    double& gammaOf(int channel);

    Config work_;
    // While ShowValues sets the controls, their handlers leave the copy alone.
    bool showing_ = false;

    std::unique_ptr<TPageControl> pages_;
    std::unique_ptr<TTabSheet> sheets_[4];
    std::unique_ptr<TGroupBox> undoBox_, slideshowBox_, otherBox_;
    std::unique_ptr<TLabel> labels_[4];
    std::unique_ptr<TCheckBox> undoActive_, redoActive_, undoMB_, undoSteps_;
    std::unique_ptr<TIntEdit> undoSizeEdit_, undoStepsEdit_;
    std::unique_ptr<TCheckBox> gammaEnabled_;
    std::unique_ptr<TTrackBar> gammaBars_[3];
    std::unique_ptr<TFloatEdit> gammaEdits_[3];
    std::unique_ptr<TImage> gammaImage_;
    std::unique_ptr<TTrackBar> intervalBar_;
    std::unique_ptr<TIntEdit> intervalEdit_;
    std::unique_ptr<TCheckBox> loopBox_, shrinkBox_, stretchBox_;
    std::unique_ptr<TCheckBox> exifRead_, autoSize_, jpx_, jpxDescription_, saveAsCopy_, newsCenter_;
    std::unique_ptr<TIntEdit> recentEdit_;
    std::unique_ptr<TUpDown> recentArrows_;
};
