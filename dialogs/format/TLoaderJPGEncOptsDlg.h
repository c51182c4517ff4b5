// The JPEG encoder options: quality (a bar and a number field that follow each other),
// progressive mode and whether the picture's Exif data is kept.
#pragma once
#include "dialogs/format/FormatOptionsDlg.h"

#include <memory>

class TCheckBox;
class TGroupBox;
class TIntEdit;
class TLabel;
class TTrackBar;

class TLoaderJPGEncOptsDlg : public FormatOptionsDlg {
public:
    // Reads "Quality", "Progressive" and "HoldExif" into the controls.
    explicit TLoaderJPGEncOptsDlg(GParamSet& options);
    ~TLoaderJPGEncOptsDlg() override;

    TTrackBar* QualityBar() const { return qualityBar_.get(); }
    TIntEdit* QualityEdit() const { return qualityEdit_.get(); }
    TCheckBox* ProgressiveBox() const { return progressiveBox_.get(); }
    TCheckBox* ExifBox() const { return exifBox_.get(); }

protected:
    // The bar's position as "Quality", the boxes as "Progressive" and "HoldExif"; a number
    // still being typed counts.
    void StoreOptions() override;

private:
    void QualityBarChange();
    void QualityEditChange();

    std::unique_ptr<TGroupBox> group_;
    std::unique_ptr<TLabel> labels_[4];
    std::unique_ptr<TCheckBox> progressiveBox_;
    std::unique_ptr<TIntEdit> qualityEdit_;
    std::unique_ptr<TTrackBar> qualityBar_;
    std::unique_ptr<TCheckBox> exifBox_;
    bool syncing_ = false;
};
