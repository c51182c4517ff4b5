// Two read-only dialogs about a picture: its histograms, and its file, size, resolution, state
// and Exif entries.
//
//     THistogrammDialog histogram(this, ActivePicture());   // the picture may be null
//     histogram.ShowModal();
//     TPicInfoDialog info(this, ActivePicture());
//     info.ShowModal();
#pragma once
#include "libs/GCL/GString.h"
#include "ui/skin/SkinFormKinds.h"

#include <memory>

class GcButton;
class TCheckBox;
class TGroupBox;
class THistogram;
class TLabel;
class TPageControl;
class TStringGrid;
class TTabSheet;

namespace PM {
class Picture;
}

// The path as shown in at most limit characters: the whole path when it fits; the first three
// characters, "..." and its end otherwise; "..." and the end of the file name alone when even the
// name with the dots is too long.
GString shortenPath(const GString& path, int limit);

class THistogrammDialog : public DialogSkinForm {
public:
    // Counts the current layer of the picture (none: an empty histogram, all curves on).
    THistogrammDialog(TForm* owner, PM::Picture* picture);
    ~THistogrammDialog() override;

    THistogram* Histogram() const { return histogram_.get(); }
    // Red, green, blue, grey.
    TCheckBox* Box(int curve) const { return boxes_[curve].get(); }
    GcButton* CloseButton() const { return close_.get(); }

    // Forgets the curves switched off in earlier dialogs.
    static void ResetRemembered();

    void CloseClick(GcButton* = nullptr);

private:
    void BoxClick(int curve);

    std::unique_ptr<THistogram> histogram_;
    std::unique_ptr<TGroupBox> group_;
    std::unique_ptr<TCheckBox> boxes_[4];
    std::unique_ptr<GcButton> close_;
};

class TPicInfoDialog : public DialogSkinForm {
public:
    TPicInfoDialog(TForm* owner, PM::Picture* picture);
    ~TPicInfoDialog() override;

    // The texts shown: file name, file type, size, resolution, saved, mask, objects.
    enum Field { FileName, DataType, Size, Resolution, Saved, Mask, Objects, FieldCount };
    std::string Text(Field field) const;
    TLabel* CaptionLabel(Field field) const { return captions_[field].get(); }
    TLabel* ValueLabel(Field field) const { return values_[field].get(); }
    TGroupBox* GroupOf(Field field) const;
    TPageControl* PageControl() const { return pages_.get(); }
    TStringGrid* ExifGrid() const { return exifGrid_.get(); }
    GcButton* OkButton() const { return ok_.get(); }

    void OkClick(GcButton* = nullptr);

private:
    void ShowPicture();
    // Places the labels, groups, pages and button around the texts shown.
    void Arrange();

    PM::Picture* picture_;
    std::unique_ptr<TPageControl> pages_;
    std::unique_ptr<TTabSheet> generalSheet_, exifSheet_;
    std::unique_ptr<TGroupBox> fileBox_, picBox_, statusBox_;
    std::unique_ptr<TLabel> captions_[FieldCount];
    std::unique_ptr<TLabel> values_[FieldCount];
    std::unique_ptr<TStringGrid> exifGrid_;
    std::unique_ptr<GcButton> ok_;
};
