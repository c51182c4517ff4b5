// The save-for-internet dialog: the user sets the JPEG quality (1..100), progressive mode and
// whether the picture's Exif data goes into the file, and sees the picture before and after
// compression side by side with the file size, the compression factor and the download times at
// four line speeds. OK writes the three settings into the JPEG loader's save options, where the
// next JPEG save takes them from; Cancel writes nothing.
//
//     TJPEGWizard wizard(this, picture);
//     if (wizard.ShowModal() == mrOk)
//         save the picture as JPEG (the loader reads the settings back).
//
// Changes of the settings compress again 150 ms after the last of a quick series, so that the
// quality bar can be dragged without a compression per step.
#pragma once
#include "dialogs/OkCancelDialog.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class GTimer;
class GcButton;
class LoaderSrv;
class PixMapARGB32;
class TCheckBox;
class TGroupBox;
class TIntEdit;
class TLabel;
class TPreviewBoxEx3;
class TTrackBar;
class WizardGammaEnv;

namespace PM {
class Picture;
}

class TJPEGWizard : public OkCancelDialog {
public:
    // loader null takes the toolkit's loader service.
    TJPEGWizard(TForm* owner, PM::Picture* picture, LoaderSrv* loader = nullptr);
    ~TJPEGWizard() override;

    // The six estimate texts for a JPEG of `bytes` bytes of a width x height picture, in the order
    // output size, compression factor, and the times at 56, 64, 128 and 384 KBps. While no
    // compression has succeeded (bytes 0) each shows "–" in place of its figure.
    static std::array<GString, 6> Estimates(int bytes, int width, int height);

    // The settings as the dialog holds them.
    int Quality() const { return quality_; }
    bool Progressive() const { return progressive_; }
    bool HoldExif() const { return holdExif_; }
    // The byte count of the last successful compression, 0 before one; compressions done so far.
    int ByteCount() const { return byteCount_; }
    int Compressions() const { return compressions_; }

    // Compresses the picture with the current settings into the result map and stores the byte
    // count; asks the preview for a new render.
    void Compress();
    // The timer's work: compresses, stops the timer and fills the estimate texts.
    void UpdateEstimate();

    void QualityBarChange();
    void QualityEditChange();
    void ProgressiveBoxClick();
    void ExifBoxClick();

    // The controls, for tests and the handlers.
    TPreviewBoxEx3* Preview() const { return preview_.get(); }
    TTrackBar* QualityBar() const { return qualityBar_.get(); }
    TIntEdit* QualityEdit() const { return qualityEdit_.get(); }
    TCheckBox* ProgressiveBox() const { return progressiveBox_.get(); }
    TCheckBox* ExifBox() const { return exifBox_.get(); }
    // 0 output, 1 factor, 2..5 the times at 56, 64, 128, 384 KBps.
    TLabel* EstimateLabel(int index) const;
    TLabel* DownLabel() const { return downLabel_.get(); }
    GTimer* UpdateTimer() const { return timer_.get(); }
    PixMapARGB32* ResultMap() const { return result_.get(); }

    // The dialog that exists (the latest made), else null; for tests of its callers.
    static TJPEGWizard* current();

protected:
    // Writes quality, progressive and holdExif into the JPEG save options.
    void Confirm() override;

private:
    void restartTimer();
    void timerTick(GTimer*);

    PM::Picture* picture_;
    LoaderSrv* loader_;
    PixMapARGB32* source_ = nullptr;
    std::unique_ptr<PixMapARGB32> result_;
    std::unique_ptr<WizardGammaEnv> env_;
    std::unique_ptr<GTimer> timer_;
    int quality_ = 0;
    bool progressive_ = false;
    bool holdExif_ = false;
    int byteCount_ = 0;
    int compressions_ = 0;
    // The last compression's bytes, kept so that the next one reuses their room.
    std::vector<std::uint8_t> encoded_;

    std::unique_ptr<TPreviewBoxEx3> preview_;
    std::unique_ptr<TGroupBox> groupBox_;
    std::unique_ptr<TGroupBox> groupBox2_;
    std::unique_ptr<TLabel> scaleLabels_[4];
    std::unique_ptr<TTrackBar> qualityBar_;
    std::unique_ptr<TIntEdit> qualityEdit_;
    std::unique_ptr<TCheckBox> progressiveBox_;
    std::unique_ptr<TCheckBox> exifBox_;
    std::unique_ptr<TLabel> downLabel_;
    // Output, factor, 56, 64, 128, 384 KBps.
    std::unique_ptr<TLabel> estimates_[6];
};
