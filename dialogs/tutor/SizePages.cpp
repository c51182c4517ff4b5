// The scale and page-size pages of the task assistant.
#include "dialogs/tutor/SizePages.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcCheckBox.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcText.h"

namespace {

void showOriginalSize(GcTextBlock* block, int width, int height)
{
    GString size;
    // The caption is the resource text followed by " W x H", for example " 640 x 480".
    size.format(" %d x %d", width, height);
    block->setCaption(LoadRStrG(50122) + size);
}

// The formats of the list, in its order, as width : height.
const int kFormats[9][2] = {{1, 1}, {3, 2}, {4, 3}, {9, 7}, {16, 9}, {2, 3}, {3, 4}, {7, 9}, {9, 16}};

} // namespace

FormatSize formatSize(int width0, int height0, int formatWidth, int formatHeight, bool crop)
{
    const double f = double(formatWidth) / double(formatHeight);
    const double p = height0 > 0 ? double(width0) / double(height0) : f;
    int w = 0, h = 0;
    // Cropping cuts the longer side of the two ratios, extending grows the shorter.
    if ((p > f) == crop) {
        w = int(double(height0) * f + 0.5);
        h = height0;
    } else {
        w = width0;
        h = int(double(width0) / f + 0.5);
    }
    // Neither side can come out below one pixel.
    return {w < 1 ? 1 : w, h < 1 ? 1 : h};
}

// ---- ScalePictureDlg --------------------------------------------------------------------------

ScalePictureDlg::ScalePictureDlg(GcComponent* parent, Tutor* owner) : TutorPageDlg(parent, "TUTOR_SCALE_PICTURE", owner)
{
    // All six controls must be bound before the handlers below are attached to them.
    bindOrThrow({want("TbOriginalSize", TbOriginalSize), want("NeWidthPixel", NeWidthPixel),
                 want("NeHeightPixel", NeHeightPixel), want("NeWidthPercent", NeWidthPercent),
                 want("NeHeightPercent", NeHeightPercent), want("ChKeepRatio", ChKeepRatio)});
    using Self = ScalePictureDlg;
    NeWidthPixel->setOnChange(new GFunctor1_void<Self, GcNumEdit*>(this, &Self::onWidthPixelChange));
    NeHeightPixel->setOnChange(new GFunctor1_void<Self, GcNumEdit*>(this, &Self::onHeightPixelChange));
    NeWidthPercent->setOnChange(new GFunctor1_void<Self, GcNumEdit*>(this, &Self::onWidthPercentChange));
    NeHeightPercent->setOnChange(new GFunctor1_void<Self, GcNumEdit*>(this, &Self::onHeightPercentChange));
    ChKeepRatio->setOnClick(new GFunctor1_void<Self, GcCheckBox*>(this, &Self::onKeepRatioClick));
}

void ScalePictureDlg::setOriginalSize(int width, int height)
{
    // The handlers use these values as divisors, so they do nothing until both are positive.
    width0_ = width;
    height0_ = height;
    showOriginalSize(TbOriginalSize, width, height);
    NeWidthPixel->setValue(width);
    NeHeightPixel->setValue(height);
    NeWidthPercent->setValue(100);
    NeHeightPercent->setValue(100);
}

void ScalePictureDlg::getNewSize(int& width, int& height) const
{
    width = NeWidthPixel->getIntValue();
    height = NeHeightPixel->getIntValue();
}

// Before the picture's size is known there is nothing to compute from.
void ScalePictureDlg::onWidthPixelChange(GcNumEdit*)
{
    if (width0_ <= 0 || height0_ <= 0)
        return;
    // The percentage is truncated, so 250 of 400 pixels shows 62 rather than 62.5.
    NeWidthPercent->setValue(double(int(NeWidthPixel->getValue() * 100.0 / width0_)));
    // With the ratio kept, the height is recomputed from this width.
    if (ChKeepRatio->isChecked())
        fitHeightToWidth();
}

void ScalePictureDlg::onHeightPixelChange(GcNumEdit*)
{
    if (width0_ <= 0 || height0_ <= 0)
        return;
    NeHeightPercent->setValue(double(int(NeHeightPixel->getValue() * 100.0 / height0_)));
    if (ChKeepRatio->isChecked())
        fitWidthToHeight();
}

void ScalePictureDlg::onWidthPercentChange(GcNumEdit*)
{
    if (width0_ <= 0 || height0_ <= 0)
        return;
    // The pixel value is truncated, so 50 percent of 333 gives 166.
    NeWidthPixel->setValue(double(int(NeWidthPercent->getValue() * width0_ * 0.01)));
    if (ChKeepRatio->isChecked())
        fitHeightToWidth();
}

void ScalePictureDlg::onHeightPercentChange(GcNumEdit*)
{
    if (width0_ <= 0 || height0_ <= 0)
        return;
    NeHeightPixel->setValue(double(int(NeHeightPercent->getValue() * height0_ * 0.01)));
    if (ChKeepRatio->isChecked())
        fitWidthToHeight();
}

void ScalePictureDlg::onKeepRatioClick(GcCheckBox*)
{
    // Checking the box brings the height back in line with the width; unchecking it changes
    // nothing.
    if (width0_ > 0 && height0_ > 0 && ChKeepRatio->isChecked())
        fitHeightToWidth();
}

void ScalePictureDlg::fitHeightToWidth()
{
    // Example: for an original of 400x300, a width of 200 gives int(200/1.333 + 0.5) = 150. The
    // height percentage copies the width's, so the two match.
    NeHeightPixel->setValue(double(int(NeWidthPixel->getValue() / (double(width0_) / height0_) + 0.5)));
    NeHeightPercent->setValue(NeWidthPercent->getValue());
}

void ScalePictureDlg::fitWidthToHeight()
{
    // This mirrors fitHeightToWidth: the width is rounded from the height and the original ratio,
    // and the width percentage copies the height's.
    NeWidthPixel->setValue(double(int(NeHeightPixel->getValue() / (double(height0_) / width0_) + 0.5)));
    NeWidthPercent->setValue(NeHeightPercent->getValue());
}

// ---- PageSizeDlg ------------------------------------------------------------------------------

PageSizeDlg::PageSizeDlg(GcComponent* parent, Tutor* owner) : TutorPageDlg(parent, "TUTOR_PAGE_SIZE", owner)
{
    bindOrThrow({want("TbOriginalSize", TbOriginalSize), want("CbPlacement", CbPlacement),
                 want("NeWidthPixel", NeWidthPixel), want("NeHeightPixel", NeHeightPixel),
                 want("CbFormats", CbFormats), want("ChCutBorders", ChCutBorders)});
    using Self = PageSizeDlg;
    CbFormats->setItemsText(LoadRStrG(50273));
    CbFormats->setOnChange(new GFunctor1_void<Self, GcComboBox*>(this, &Self::onFormatChange));
    CbPlacement->setItemsText(LoadRStrG(49692));
    CbPlacement->setItemIndex(4, false);
    CbFormats->attachToHost();
    CbPlacement->attachToHost();
    // Cut borders stays disabled until a format is chosen, because it only matters to applyFormat.
    ChCutBorders->setEnabled(false);
    ChCutBorders->setOnClick(new GFunctor1_void<Self, GcCheckBox*>(this, &Self::onCutBordersClick));
    NeWidthPixel->setOnChange(new GFunctor1_void<Self, GcNumEdit*>(this, &Self::onSizeEdit));
    NeHeightPixel->setOnChange(new GFunctor1_void<Self, GcNumEdit*>(this, &Self::onSizeEdit));
}

void PageSizeDlg::setOriginalSize(int width, int height)
{
    width0_ = width;
    height0_ = height;
    showOriginalSize(TbOriginalSize, width, height);
    NeWidthPixel->setValue(width);
    NeHeightPixel->setValue(height);
}

void PageSizeDlg::getNewSize(int& width, int& height) const
{
    width = NeWidthPixel->getIntValue();
    height = NeHeightPixel->getIntValue();
}

int PageSizeDlg::getPlacement() const
{
    return CbPlacement->getItemIndex();
}

void PageSizeDlg::onSizeEdit(GcNumEdit*)
{
    // A typed size drops the format choice. onFormatChange then finds index -1 and changes no
    // size, and the box is disabled again, so the typed values stay.
    CbFormats->setItemIndex(-1, false);
    onFormatChange(CbFormats);
    ChCutBorders->setEnabled(false);
}

void PageSizeDlg::onFormatChange(GcComboBox*)
{
    ChCutBorders->setEnabled(true);
    applyFormat();
}

void PageSizeDlg::onCutBordersClick(GcCheckBox*)
{
    applyFormat();
}

void PageSizeDlg::applyFormat()
{
    const int index = CbFormats->getItemIndex();
    // Only indexes 0 to 8 have a row in kFormats; -1 means no format is chosen.
    if (index < 0 || index > 8 || width0_ <= 0 || height0_ <= 0)
        return;
    // For example, index 4 is 16:9, and the cut-borders box chooses between cropping and
    // extending.
    const FormatSize s = formatSize(width0_, height0_, kFormats[index][0], kFormats[index][1], ChCutBorders->isChecked());
    NeWidthPixel->setValue(s.width);
    NeHeightPixel->setValue(s.height);
}
