// The scale dialog.
#include "dialogs/picture/TSizeDialog.h"

#include "dialogs/DialogControls.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/NumberEdit.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Messages.h"
#include "ui/ClampedInt.h"

#include <string>

namespace {

// String-table ids that LoadRStrG turns into the caption, the group titles, the labels and the
// interpolation items.
constexpr int kMsgScale = 50015;
constexpr int kMsgNote = 49570;
constexpr int kMsgSize = 49543;
constexpr int kMsgWidth = 49341;
constexpr int kMsgHeight = 49579;
constexpr int kMsgPixels = 50284;
constexpr int kMsgKeepRatio = 50011;
constexpr int kMsgResolution = 49242;
constexpr int kMsgDpiHorizontal = 49389;
constexpr int kMsgDpiVertical = 49391;
constexpr int kMsgInterpolation = 49609;
constexpr int kMsgInterpolations = 49637;

// Upper bounds for the pixel, percent and dpi fields; the lower bound is 1 for each.
constexpr int kMaxPixels = 32000;
constexpr int kMaxPercent = 32000;
constexpr int kMaxDpi = 10000;

// What the last dialog confirmed with OK, for this run of the program.
struct Remembered {
    // Defaults are ratio kept and interpolation item 1. Confirm writes these values, each new
    // dialog's constructor reads them, and ResetRemembered restores the defaults.
    bool keepRatio = true;
    int interpolation = 1;
};

Remembered& remembered()
{
    // A function-local static, created on first use and shared by every dialog of the run.
    static Remembered values;
    return values;
}

// The most recently constructed dialog that is still alive; current() returns it.
TSizeDialog* currentDialog = nullptr;

std::string number(int value)
{
    return std::to_string(value);
}

// The percent a new length is of the old one, truncated; 0 while no old size is known.
int percentOf(float length, float old)
{
    // For example, 150 of 200 gives 75, and 1 of 3 gives 33.
    return old > 0 ? int(length * 100 / old) : 0;
}

// The percent field's fallback: the length times 100, truncated, then divided by the old length.
int wholePercent(float length, float old)
{
    // For example, a length of 150.5 against 200 gives int(15050) / 200 = 75.25, which truncates
    // to 75.
    return old > 0 ? int(float(int(length * 100)) / old) : 0;
}

} // namespace

// The owner is ignored. The base receives the caption, 275 by 321 and the OK and Cancel positions,
// and the two buttons are then given their full bounds.
TSizeDialog::TSizeDialog(TForm*)
    : OkCancelDialog(LoadRStrG(kMsgScale), 275, 321, GPoint(53, 288), GPoint(149, 288))
{
    OkButton()->setBounds(53, 288, 65, 25);
    CancelButton()->setBounds(149, 288, 65, 25);

    sizeBox_ = makeGroupBox(this, LoadRStrG(kMsgSize).c_str(), 8, 4, 259, 134);
    resBox_ = makeGroupBox(this, LoadRStrG(kMsgResolution).c_str(), 8, 142, 259, 72);

    // Both height labels read "x " followed by the height text, between the width and height
    // fields.
    const std::string heightText = "x " + std::string(LoadRStrG(kMsgHeight).c_str());
    struct LabelPlace {
        TWinControl* parent;
        std::string text;
        int left, top;
    };
    const LabelPlace places[9] = {
        {sizeBox_.get(), LoadRStrG(kMsgWidth).c_str(), 12, 28},
        {sizeBox_.get(), heightText, 122, 28},
        {sizeBox_.get(), LoadRStrG(kMsgPixels).c_str(), 220, 28},
        {sizeBox_.get(), LoadRStrG(kMsgWidth).c_str(), 12, 56},
        {sizeBox_.get(), heightText, 122, 56},
        {sizeBox_.get(), "%", 220, 56},
        {resBox_.get(), LoadRStrG(kMsgDpiVertical).c_str(), 84, 47},
        {resBox_.get(), LoadRStrG(kMsgDpiHorizontal).c_str(), 84, 23},
        {sizeBox_.get(), LoadRStrG(kMsgNote).c_str(), 12, 108},
    };
    for (int i = 0; i < 9; ++i)
        labels_[i] = makeLabel(places[i].parent, places[i].text, places[i].left, places[i].top);

    // All four text fields sit in the size box, and each change reaches its handler through the
    // member pointer.
    auto edit = [this](int left, int top, void (TSizeDialog::*handler)()) {
        auto e = std::make_unique<TEdit>();
        e->SetBounds(left, top, 50, 21);
        e->SetParent(sizeBox_.get());
        e->OnChange = [this, handler](TWinControl*) { (this->*handler)(); };
        return e;
    };
    pixelX_ = edit(66, 24, &TSizeDialog::PixelXChange);
    pixelY_ = edit(166, 24, &TSizeDialog::PixelYChange);
    prozX_ = edit(66, 52, &TSizeDialog::ProzXChange);
    prozY_ = edit(166, 52, &TSizeDialog::ProzYChange);

    ratioBox_ = std::make_unique<TCheckBox>();
    ratioBox_->SetText(LoadRStrG(kMsgKeepRatio).c_str());
    ratioBox_->SetBounds(12, 82, 240, 17);
    ratioBox_->SetParent(sizeBox_.get());
    // The checkbox and the interpolation choice start from the remembered values, not from fixed
    // defaults.
    ratioBox_->SetChecked(remembered().keepRatio);
    ratioBox_->OnClick = [this](TWinControl*) { RatioBoxClick(); };

    // The resolution: a number field with arrows beside it for each direction.
    auto dpiField = [this](int top, int tabOrder, int& dpi, std::unique_ptr<TIntEdit>& field,
                           std::unique_ptr<TUpDown>& arrows) {
        field = std::make_unique<TIntEdit>();
        field->SetBounds(24, top, 41, 21);
        field->SetParent(resBox_.get());
        field->SetTabOrder(tabOrder);
        field->SetMax(kMaxDpi);
        field->SetMin(1);
        field->SetPosition(72);
        arrows = std::make_unique<TUpDown>();
        arrows->SetBounds(65, top, 12, 21);
        arrows->SetParent(resBox_.get());
        arrows->Min = 1;
        arrows->Max = kMaxDpi;
        arrows->SetPosition(72);
        TIntEdit* f = field.get();
        TUpDown* a = arrows.get();
        field->OnChange = [&dpi, f, a](TWinControl*) {
            if (!f->Modified())
                return;
            dpi = f->Position();
            a->SetPosition(dpi);
        };
        arrows->Associate = [f](int position) { f->SetPosition(position); };
        // Steps outside 1..kMaxDpi are refused; an allowed step is stored before the arrows move.
        arrows->OnChangingEx = [&dpi](TUpDown*, bool& allow, int newValue, TUpDownDirection) {
            allow = newValue >= 1 && newValue <= kMaxDpi;
            if (allow)
                dpi = newValue;
        };
    };
    dpiField(20, 0, DpiX, dpiXEdit_, dpiXArrows_);
    dpiField(44, 2, DpiY, dpiYEdit_, dpiYArrows_);

    interpolation_ = std::make_unique<TRadioGroup>();
    interpolation_->SetText(LoadRStrG(kMsgInterpolation).c_str());
    interpolation_->SetBounds(8, 218, 259, 64);
    interpolation_->SetParent(this);
    interpolation_->SetItemsText(LoadRStrG(kMsgInterpolations).c_str());
    interpolation_->SetItemIndex(remembered().interpolation);

    // Set last, so current() only returns a fully built dialog.
    currentDialog = this;
}

TSizeDialog::~TSizeDialog()
{
    // The pointer is cleared only if it still names this dialog; destroying an older dialog leaves
    // a newer one current.
    if (currentDialog == this)
        currentDialog = nullptr;
}

TSizeDialog* TSizeDialog::current()
{
    return currentDialog;
}

void TSizeDialog::ResetRemembered()
{
    remembered() = Remembered();
}

void TSizeDialog::SetSize(int width, int height)
{
    // Old and new start equal, so both percents read 100. A zero size leaves the percents at 0 and
    // turns off the ratio coupling.
    oldWidth_ = newWidth_ = float(width);
    oldHeight_ = newHeight_ = float(height);
    ShowSize();
}

int TSizeDialog::GetWidth() const
{
    // Truncated: a width of 100.5 from a percent entry returns 100.
    return int(newWidth_);
}

int TSizeDialog::GetHeight() const
{
    return int(newHeight_);
}

int TSizeDialog::GetInterpolation() const
{
    return interpolation_->ItemIndex();
}

void TSizeDialog::ShowSize()
{
    pixelX_->SetText(number(int(newWidth_)));
    pixelY_->SetText(number(int(newHeight_)));
    prozX_->SetText(number(percentOf(newWidth_, oldWidth_)));
    prozY_->SetText(number(percentOf(newHeight_, oldHeight_)));
    dpiXEdit_->SetPosition(DpiX);
    dpiXArrows_->SetPosition(DpiX);
    dpiYEdit_->SetPosition(DpiY);
    dpiYArrows_->SetPosition(DpiY);
}

void TSizeDialog::WndProc(TMessage& message)
{
    // The base handles the message first, and the fields are then refreshed from the current
    // state.
    OkCancelDialog::WndProc(message);
    // The caller sets the resolution after the size: the fields show it when the dialog shows.
    if (message.Msg == WM_SHOWWINDOW && message.WParam)
        ShowSize();
}

void TSizeDialog::PixelXChange()
{
    // Only user edits recompute. For example, with an old size of 200 by 100, typing 300 shows
    // 150%; with the ratio kept, the height becomes 150 and its percent 150.
    if (!pixelX_->Modified())
        return;
    int v = 0;
    // Text is read within 1..kMaxPixels, with the current width as the fallback.
    readClampedInt(*pixelX_, v, 1, kMaxPixels, int(newWidth_));
    newWidth_ = float(v);
    prozX_->SetText(number(percentOf(newWidth_, oldWidth_)));
    if (ratioBox_->Checked())
        HeightFromWidth();
}

void TSizeDialog::PixelYChange()
{
    if (!pixelY_->Modified())
        return;
    int v = 0;
    readClampedInt(*pixelY_, v, 1, kMaxPixels, int(newHeight_));
    newHeight_ = float(v);
    prozY_->SetText(number(percentOf(newHeight_, oldHeight_)));
    if (ratioBox_->Checked())
        WidthFromHeight();
}

void TSizeDialog::ProzXChange()
{
    if (!prozX_->Modified())
        return;
    int p = 0;
    readClampedInt(*prozX_, p, 1, kMaxPercent, wholePercent(newWidth_, oldWidth_));
    // The fractional width is kept: 50% of 201 is 100.5, shown as 100. A result below 1 becomes 1,
    // as with 1% of 50.
    newWidth_ = float(p) * oldWidth_ * 0.01f;
    if (newWidth_ < 1.0f)
        newWidth_ = 1.0f;
    pixelX_->SetText(number(int(newWidth_)));
    if (ratioBox_->Checked())
        HeightFromWidth();
}

void TSizeDialog::ProzYChange()
{
    if (!prozY_->Modified())
        return;
    int p = 0;
    readClampedInt(*prozY_, p, 1, kMaxPercent, wholePercent(newHeight_, oldHeight_));
    newHeight_ = float(p) * oldHeight_ * 0.01f;
    if (newHeight_ < 1.0f)
        newHeight_ = 1.0f;
    pixelY_->SetText(number(int(newHeight_)));
    if (ratioBox_->Checked())
        WidthFromHeight();
}

void TSizeDialog::HeightFromWidth()
{
    if (oldWidth_ <= 0 || oldHeight_ <= 0)
        return;
    const double ratio = double(oldWidth_) / double(oldHeight_);
    // Rounded to the nearest pixel: from 200 by 100, a width of 301 gives 301 / 2 + 0.5 = 151.
    newHeight_ = float(int(newWidth_ / ratio + 0.5));
    pixelY_->SetText(number(int(newHeight_)));
    // The percent of the width stands for both, as typed.
    prozY_->SetText(prozX_->Text());
}

void TSizeDialog::WidthFromHeight()
{
    if (oldWidth_ <= 0 || oldHeight_ <= 0)
        return;
    const double ratio = double(oldHeight_) / double(oldWidth_);
    newWidth_ = float(int(newHeight_ / ratio + 0.5));
    pixelX_->SetText(number(int(newWidth_)));
    prozX_->SetText(prozY_->Text());
}

void TSizeDialog::RatioBoxClick()
{
    // Ticking the box snaps the height to the width; unticking changes nothing.
    if (ratioBox_->Checked())
        HeightFromWidth();
}

void TSizeDialog::Confirm()
{
    // Resolution digits typed but not yet left count as well.
    readClampedInt(*dpiXEdit_, DpiX, 1, kMaxDpi, DpiX);
    readClampedInt(*dpiYEdit_, DpiY, 1, kMaxDpi, DpiY);
    // The crop and interpolation choices are written to the remembered values only here.
    remembered().keepRatio = ratioBox_->Checked();
    remembered().interpolation = interpolation_->ItemIndex();
}
