// The scale page and the page-size page: a new picture size or a new canvas size, computed from
// the picture's size as the user types; the page session reads the result when it is applied.
#pragma once
#include "dialogs/tutor/TutorPages.h"

class GcCheckBox;
class GcComboBox;
class GcNumEdit;
class GcTextBlock;

class ScalePictureDlg : public TutorPageDlg {
public:
    ScalePictureDlg(GcComponent* parent, Tutor* owner);
    std::uint8_t pageId() const override { return 18; }

    void setOriginalSize(int width, int height);
    // The two pixel fields.
    void getNewSize(int& width, int& height) const;

    void onWidthPixelChange(GcNumEdit*);
    void onHeightPixelChange(GcNumEdit*);
    void onWidthPercentChange(GcNumEdit*);
    void onHeightPercentChange(GcNumEdit*);
    void onKeepRatioClick(GcCheckBox*);

    GcTextBlock* TbOriginalSize = nullptr;
    GcNumEdit* NeWidthPixel = nullptr;
    GcNumEdit* NeHeightPixel = nullptr;
    GcNumEdit* NeWidthPercent = nullptr;
    GcNumEdit* NeHeightPercent = nullptr;
    GcCheckBox* ChKeepRatio = nullptr;

private:
    void fitHeightToWidth();
    void fitWidthToHeight();
    int width0_ = 0;
    int height0_ = 0;
};

class PageSizeDlg : public TutorPageDlg {
public:
    PageSizeDlg(GcComponent* parent, Tutor* owner);
    std::uint8_t pageId() const override { return 19; }

    void setOriginalSize(int width, int height);
    void getNewSize(int& width, int& height) const;
    // Where the picture sits on the new canvas: 3 x column + row, 4 the centre.
    int getPlacement() const;

    void onSizeEdit(GcNumEdit*);
    void onFormatChange(GcComboBox*);
    void onCutBordersClick(GcCheckBox*);
    // The two pixel fields take the chosen format, extended or cropped from the picture's size.
    void applyFormat();

    GcTextBlock* TbOriginalSize = nullptr;
    GcComboBox* CbPlacement = nullptr;
    GcNumEdit* NeWidthPixel = nullptr;
    GcNumEdit* NeHeightPixel = nullptr;
    GcComboBox* CbFormats = nullptr;
    GcCheckBox* ChCutBorders = nullptr;

private:
    int width0_ = 0;
    int height0_ = 0;
};

// The size a format of width : height gives a picture of width0 x height0: cropped to it or
// extended to it, never below 1 x 1.
struct FormatSize {
    int width;
    int height;
};
FormatSize formatSize(int width0, int height0, int formatWidth, int formatHeight, bool crop);
