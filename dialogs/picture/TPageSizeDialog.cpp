// The canvas-size dialog.
#include "dialogs/picture/TPageSizeDialog.h"

#include "dialogs/ColorSwatch.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "ui/ClampedInt.h"
#include "ui/controls/MyColorDialog.h"

#include <string>

namespace {

// These are string-table ids read through LoadRStrG.
constexpr int kMsgPageSize = 50005;
constexpr int kMsgWidth = 49341;
constexpr int kMsgHeight = 49579;
constexpr int kMsgPlacement = 49903;
constexpr int kMsgOriginalSize = 50122;
constexpr int kMsgPaperColor = 49878;
constexpr int kMsgAnchors = 49692;
constexpr int kMsgKeepRatio = 50011;
constexpr int kMsgNewSize = 49796;
constexpr int kMsgPixels = 50284;
constexpr int kMsgStandardFormats = 50042;
constexpr int kMsgAspectRatio = 50012;
constexpr int kMsgAspectPresets = 50273;
constexpr int kMsgKeepWhole = 49641;
constexpr int kMsgCutBorders = 50101;

// This is the upper bound for a typed width or height; the lower bound is 1.
constexpr int kMaxPixels = 32000;

// Width and height of the nine presets, in the order of their list.
constexpr int kPresets[9][2] = {{1, 1}, {3, 2}, {4, 3}, {9, 7}, {16, 9}, {2, 3}, {3, 4}, {7, 9}, {9, 16}};

// These are the choices kept between dialogs of one run. Anchor 4 is the middle column and middle
// row (3 x 1 + 1). A preset of -1 means none is chosen, and crop false means "keep whole".
struct Remembered {
    bool keepRatio = true;
    int anchor = 4;
    std::uint32_t paper = 0xFFFFFF;
    int preset = -1;
    bool crop = false;
};

// A function-local static that lasts the whole run; ResetRemembered overwrites it with the
// defaults.
Remembered& remembered()
{
    static Remembered values;
    return values;
}

// Set by the constructor and cleared by the destructor only if it still points at that dialog.
TPageSizeDialog* currentDialog = nullptr;

} // namespace

// The base gets the window size and the OK/Cancel positions; the bounds are then set again with a
// 75 x 25 size.
TPageSizeDialog::TPageSizeDialog(TForm*)
    : OkCancelDialog(LoadRStrG(kMsgPageSize), 303, 337, GPoint(74, 304), GPoint(154, 304))
{
    OkButton()->setBounds(74, 304, 75, 25);
    CancelButton()->setBounds(154, 304, 75, 25);

    sizeBox_ = std::make_unique<TGroupBox>();
    sizeBox_->SetText(LoadRStrG(kMsgNewSize).c_str());
    sizeBox_->SetBounds(8, 28, 287, 150);
    sizeBox_->SetParent(this);
    formatBox_ = std::make_unique<TGroupBox>();
    formatBox_->SetText(LoadRStrG(kMsgStandardFormats).c_str());
    formatBox_->SetBounds(8, 184, 287, 112);
    formatBox_->SetParent(this);

    sizeLabel_ = std::make_unique<TLabel>();
    sizeLabel_->SetAutoSize(true);
    sizeLabel_->SetCaption(LoadRStrG(kMsgOriginalSize).c_str());
    // Autosize measures the text width, and the height is then fixed at 15 pixels.
    sizeLabel_->SetBounds(12, 8, sizeLabel_->Width(), 15);
    sizeLabel_->SetParent(this);

    struct LabelPlace {
        TWinControl* parent;
        std::string text;
        int left, top;
    };
    // Six labels: four sit in the size group, one is the "pixels" unit right of the edits, and one
    // is in the formats group. The placement, paper-colour and aspect-ratio texts get a trailing
    // colon.
    const LabelPlace places[6] = {
        {sizeBox_.get(), LoadRStrG(kMsgWidth).c_str(), 12, 24},
        {sizeBox_.get(), LoadRStrG(kMsgHeight).c_str(), 12, 52},
        {sizeBox_.get(), std::string(LoadRStrG(kMsgPlacement).c_str()) + ":", 12, 100},
        {sizeBox_.get(), std::string(LoadRStrG(kMsgPaperColor).c_str()) + ":", 12, 126},
        {sizeBox_.get(), LoadRStrG(kMsgPixels).c_str(), 160, 38},
        {formatBox_.get(), std::string(LoadRStrG(kMsgAspectRatio).c_str()) + ":", 12, 24},
    };
    for (int i = 0; i < 6; ++i) {
        labels_[i] = std::make_unique<TLabel>();
        labels_[i]->SetAutoSize(true);
        labels_[i]->SetCaption(places[i].text);
        labels_[i]->SetBounds(places[i].left, places[i].top, labels_[i]->Width(), 15);
        labels_[i]->SetParent(places[i].parent);
    }

    widthEdit_ = std::make_unique<TEdit>();
    widthEdit_->SetBounds(90, 20, 60, 21);
    widthEdit_->SetParent(sizeBox_.get());
    widthEdit_->OnChange = [this](TWinControl*) { WidthEditChange(); };
    heightEdit_ = std::make_unique<TEdit>();
    heightEdit_->SetBounds(90, 48, 60, 21);
    heightEdit_->SetParent(sizeBox_.get());
    heightEdit_->OnChange = [this](TWinControl*) { HeightEditChange(); };

    sizeRelation_ = std::make_unique<TCheckBox>();
    sizeRelation_->SetText(LoadRStrG(kMsgKeepRatio).c_str());
    sizeRelation_->SetBounds(12, 74, 260, 17);
    sizeRelation_->SetParent(sizeBox_.get());

    positionBox_ = std::make_unique<TComboBox>();
    positionBox_->SetStyle(csDropDownList);
    positionBox_->SetBounds(120, 96, 150, 21);
    positionBox_->SetParent(sizeBox_.get());
    positionBox_->Items().SetText(LoadRStrG(kMsgAnchors).c_str());

    // This is a 25 x 17 bitmap that PaintSwatch fills with the paper colour and puts on the
    // button.
    glyph_ = std::make_unique<TBitmap>();
    glyph_->SetSize(25, 17);
    paperColor_ = std::make_unique<TBitBtn>();
    paperColor_->SetBounds(120, 121, 41, 23);
    paperColor_->SetParent(sizeBox_.get());
    paperColor_->OnClick = [this](TWinControl*) { PaperColorClick(); };

    aspectList_ = std::make_unique<TComboBox>();
    aspectList_->SetStyle(csDropDownList);
    aspectList_->SetBounds(100, 20, 176, 21);
    aspectList_->SetParent(formatBox_.get());
    aspectList_->Items().SetText(LoadRStrG(kMsgAspectPresets).c_str());
    // Choosing a list entry applies the preset at once.
    aspectList_->OnChange = [this](TWinControl*) { ApplyPreset(); };

    radioKeep_ = std::make_unique<TRadioButton>();
    radioKeep_->SetText(LoadRStrG(kMsgKeepWhole).c_str());
    radioKeep_->SetBounds(12, 52, 268, 17);
    radioKeep_->SetParent(formatBox_.get());
    radioCrop_ = std::make_unique<TRadioButton>();
    radioCrop_->SetText(LoadRStrG(kMsgCutBorders).c_str());
    radioCrop_->SetBounds(12, 78, 268, 17);
    radioCrop_->SetParent(formatBox_.get());

    // The remembered state is applied before the click handlers are bound below.
    const Remembered& r = remembered();
    PaperColorRGB = r.paper;
    positionBox_->SetItemIndex(r.anchor);
    PaintSwatch();
    sizeRelation_->SetChecked(r.keepRatio);
    settingUp_ = true;
    (r.crop ? radioCrop_ : radioKeep_)->SetChecked(true);
    settingUp_ = false;
    aspectList_->SetItemIndex(r.preset);
    // The keep/crop choice only matters for a preset, so both radio buttons are disabled while
    // none is selected.
    radioKeep_->SetEnabled(r.preset != -1);
    radioCrop_->SetEnabled(r.preset != -1);

    // Bound only now: the remembered states above are shown, not acted on.
    sizeRelation_->OnClick = [this](TWinControl*) { SizeRelationClick(); };
    radioKeep_->OnClick = [this](TWinControl*) {
        if (!settingUp_)
            ApplyPreset();
    };
    radioCrop_->OnClick = [this](TWinControl*) {
        if (!settingUp_)
            ApplyPreset();
    };
    currentDialog = this;
}

TPageSizeDialog::~TPageSizeDialog()
{
    if (currentDialog == this)
        currentDialog = nullptr;
}

TPageSizeDialog* TPageSizeDialog::current()
{
    return currentDialog;
}

void TPageSizeDialog::ResetRemembered()
{
    remembered() = Remembered();
}

// Must come before ShowModal. The old size is the base of every ratio and preset computation, and
// the new size starts equal to it.
void TPageSizeDialog::SetSize(int width, int height)
{
    oldWidth_ = newWidth_ = width;
    oldHeight_ = newHeight_ = height;
}

// On WM_SHOWWINDOW with a non-zero WParam, FormShow runs after the base has handled the message.
void TPageSizeDialog::WndProc(TMessage& message)
{
    OkCancelDialog::WndProc(message);
    if (message.Msg == WM_SHOWWINDOW && message.WParam)
        FormShow();
}

// Shows the original size, for example "<original-size text> 800 x 600 <pixels text>", and writes
// the size into the edits. Written texts are not Modified(), so the change handlers return at
// once.
void TPageSizeDialog::FormShow()
{
    sizeLabel_->SetCaption(std::string(LoadRStrG(kMsgOriginalSize).c_str()) + " " + std::to_string(newWidth_) + " x " +
                           std::to_string(newHeight_) + " " + LoadRStrG(kMsgPixels).c_str());
    sizeLabel_->SetBounds(sizeLabel_->Left(), sizeLabel_->Top(), sizeLabel_->Width(), 15);
    widthEdit_->SetText(std::to_string(newWidth_));
    heightEdit_->SetText(std::to_string(newHeight_));
    const bool preset = aspectList_->ItemIndex() != -1;
    radioKeep_->SetEnabled(preset);
    radioCrop_->SetEnabled(preset);
}

void TPageSizeDialog::ClearPreset()
{
    aspectList_->SetItemIndex(-1);
    radioKeep_->SetEnabled(false);
    radioCrop_->SetEnabled(false);
}

// Only typed text counts. A value that readClampedInt accepts (1..32000) becomes the new width.
// With the ratio kept, the height follows: old 800 x 600 and 1000 typed give int(1000 / 1.333 +
// 0.5) = 750. Any typing drops the preset.
void TPageSizeDialog::WidthEditChange()
{
    if (!widthEdit_->Modified())
        return;
    int v = 0;
    if (readClampedInt(*widthEdit_, v, 1, kMaxPixels, newWidth_)) {
        newWidth_ = v;
        if (sizeRelation_->Checked() && oldHeight_ > 0 && oldWidth_ > 0)
            newHeight_ = int(newWidth_ / (double(oldWidth_) / double(oldHeight_)) + 0.5);
        heightEdit_->SetText(std::to_string(newHeight_));
    }
    ClearPreset();
}

void TPageSizeDialog::HeightEditChange()
{
    if (!heightEdit_->Modified())
        return;
    int v = 0;
    if (readClampedInt(*heightEdit_, v, 1, kMaxPixels, newHeight_)) {
        newHeight_ = v;
        if (sizeRelation_->Checked() && oldHeight_ > 0 && oldWidth_ > 0) {
            // This is the mirror case: old 800 x 600 and 300 typed give int(300 / 0.75 + 0.5) =
            // 400.
            newWidth_ = int(newHeight_ / (double(oldHeight_) / double(oldWidth_)) + 0.5);
            widthEdit_->SetText(std::to_string(newWidth_));
        }
    }
    ClearPreset();
}

// Ticking the box recomputes the height from the current width and drops the preset; unticking
// changes nothing.
void TPageSizeDialog::SizeRelationClick()
{
    if (!sizeRelation_->Checked())
        return;
    if (oldHeight_ > 0 && oldWidth_ > 0)
        newHeight_ = int(newWidth_ / (double(oldWidth_) / double(oldHeight_)) + 0.5);
    heightEdit_->SetText(std::to_string(newHeight_));
    ClearPreset();
}

bool TPageSizeDialog::PresetSize(int preset, bool crop, int oldWidth, int oldHeight, int& width, int& height)
{
    if (preset < 0 || preset > 8 || oldWidth <= 0 || oldHeight <= 0)
        return false;
    const double r = double(oldWidth) / double(oldHeight);
    const double c = double(kPresets[preset][0]) / double(kPresets[preset][1]);
    // Crop: the canvas lies inside the picture; keep: the picture lies inside the canvas.
    if ((r <= c) == crop) {
        width = oldWidth;
        height = int(oldWidth / c + 0.5);
    } else {
        width = int(oldHeight * c + 0.5);
        height = oldHeight;
    }
    // Extreme ratios can round a side to 0, so both sides are raised to at least 1.
    width = width < 1 ? 1 : width;
    height = height < 1 ? 1 : height;
    return true;
}

// A preset replaces the proportional link, so the box is unticked first, even when there is no
// valid preset and nothing else changes.
void TPageSizeDialog::ApplyPreset()
{
    const bool crop = radioCrop_->Checked();
    sizeRelation_->SetChecked(false);
    int width = 0, height = 0;
    if (!PresetSize(aspectList_->ItemIndex(), crop, oldWidth_, oldHeight_, width, height))
        return;
    newWidth_ = width;
    newHeight_ = height;
    radioKeep_->SetEnabled(true);
    radioCrop_->SetEnabled(true);
    // Written texts do not count as typing, so the preset stays selected.
    heightEdit_->SetText(std::to_string(newHeight_));
    widthEdit_->SetText(std::to_string(newWidth_));
}

// The colour dialog and the paper colour store red and blue in opposite order, so swapRedBlue
// converts both ways. The mask drops the top byte. Cancel keeps the old colour.
void TPageSizeDialog::PaperColorClick()
{
    TMyColorDialog dialog(this);
    dialog.Color = swapRedBlue(PaperColorRGB);
    if (dialog.ShowModal() != mrOk)
        return;
    PaperColorRGB = swapRedBlue(dialog.Color) & 0xFFFFFFu;
    PaintSwatch();
}

// Must follow every change of PaperColorRGB, or the button shows the old colour.
void TPageSizeDialog::PaintSwatch()
{
    paintColorSwatch(*glyph_, PaperColorRGB);
    paperColor_->SetGlyph(*glyph_);
}

// Runs only on OK. The list index is stored even when it is -1, and crop is stored as "keep not
// checked".
void TPageSizeDialog::Confirm()
{
    Remembered& r = remembered();
    r.keepRatio = sizeRelation_->Checked();
    r.anchor = positionBox_->ItemIndex();
    r.paper = PaperColorRGB;
    r.preset = aspectList_->ItemIndex();
    r.crop = !radioKeep_->Checked();
}
