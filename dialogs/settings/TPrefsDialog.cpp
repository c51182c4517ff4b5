// The settings dialog.
#include "dialogs/settings/TPrefsDialog.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GUI/NumberEdit.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Grids.h"
#include "ui/ClampedInt.h"
#include "ui/skin/GcMessageDlg.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kMsgSettings = 49453;
constexpr int kMsgMonitorGamma = 49768;
constexpr int kMsgGammaCorrection = 49769;
constexpr int kMsgUndoRedo = 50108;
constexpr int kMsgUndoSteps = 50259;
constexpr int kMsgUndoActive = 50260;
constexpr int kMsgUndoMB = 49498;
constexpr int kMsgRedoActive = 50261;
constexpr int kMsgSlideshow = 49377;
constexpr int kMsgJpx = 49618;
constexpr int kMsgInterval = 49613;
constexpr int kMsgSeconds = 50013;
constexpr int kMsgLoop = 50188;
constexpr int kMsgShrink = 49326;
constexpr int kMsgStretch = 49327;
constexpr int kMsgOther = 50026;
constexpr int kMsgOtherSettings = 50024;
constexpr int kMsgExif = 49471;
constexpr int kMsgAutoSize = 49319;
constexpr int kMsgJpxDescription = 50285;
constexpr int kMsgSaveAsCopy = 50382;
constexpr int kMsgNewsCenter = 50397;
constexpr int kMsgRecentFiles = 49234;

// The question whether to overwrite the original or make a copy, and its two answers.
constexpr std::uint8_t kCopyQuestion = 1;
constexpr int kAnswerOverwrite = 3;
constexpr int kAnswerCopy = 4;

constexpr int kGammaWidth = 60;
constexpr int kGammaHeight = 130;

// The dialog most recently constructed; the destructor clears it only while it still points at
// that dialog.
TPrefsDialog* currentDialog = nullptr;

std::unique_ptr<TCheckBox> checkBox(TWinControl* parent, int textId, int left, int top, int width)
{
    auto box = std::make_unique<TCheckBox>();
    box->SetText(LoadRStrG(textId).c_str());
    box->SetBounds(left, top, width, 17);
    box->SetParent(parent);
    return box;
}

// The maximum is set before the minimum.
std::unique_ptr<TIntEdit> intEdit(TWinControl* parent, int left, int top, int tabOrder, int minimum, int maximum)
{
    auto edit = std::make_unique<TIntEdit>();
    edit->SetBounds(left, top, 33, 21);
    edit->SetParent(parent);
    edit->SetTabOrder(tabOrder);
    edit->SetMax(maximum);
    edit->SetMin(minimum);
    return edit;
}

std::unique_ptr<TLabel> label(TWinControl* parent, const std::string& text, int left, int top)
{
    auto l = std::make_unique<TLabel>();
    l->SetAutoSize(true);
    l->SetCaption(text);
    l->SetBounds(left, top, l->Width(), 15);
    l->SetParent(parent);
    return l;
}

std::uint32_t* rowOf(TBitmap& bitmap, int y)
{
    // The bitmap is set to 32 bits per pixel, so each scan line is read as uint32 pixels.
    return static_cast<std::uint32_t*>(bitmap.ScanLine(y));
}

} // namespace

TPrefsDialog::TPrefsDialog(TForm*)
    : OkCancelDialog(LoadRStrG(kMsgSettings), 377, 297, GPoint(108, 261), GPoint(196, 261))
{
    pages_ = std::make_unique<TPageControl>();
    pages_->SetBounds(8, 8, 361, 245);
    pages_->SetParent(this);
    // Four pages, in the order gamma, undo and redo, slideshow, other.
    const int sheetTexts[4] = {kMsgMonitorGamma, kMsgUndoRedo, kMsgSlideshow, kMsgOther};
    for (int i = 0; i < 4; ++i) {
        sheets_[i] = std::make_unique<TTabSheet>();
        sheets_[i]->Caption = LoadRStrG(sheetTexts[i]).c_str();
        sheets_[i]->SetPageControl(pages_.get());
    }
    TTabSheet* gammaSheet = sheets_[GammaPage].get();

    // Monitor gamma: the test picture, the switch and a bar and a field per channel.
    gammaImage_ = std::make_unique<TImage>();
    gammaImage_->SetBounds(4, 34, kGammaWidth, kGammaHeight);
    gammaImage_->SetParent(gammaSheet);
    gammaImage_->Bitmap()->SetPixelFormat(pf32bit);
    gammaImage_->Bitmap()->SetSize(kGammaWidth, kGammaHeight);
    gammaEnabled_ = checkBox(gammaSheet, kMsgGammaCorrection, 4, 8, 300);
    const int gammaTops[3] = {40, 72, 104};
    const int gammaTabs[3] = {6, 4, 5};
    for (int c = 0; c < 3; ++c) {
        auto bar = std::make_unique<TTrackBar>();
        bar->SetBounds(72, gammaTops[c] - 4, 186, 30);
        bar->SetParent(gammaSheet);
        bar->SetWindowStyle(bar->WindowStyle() & ~TTrackBar::kSelRangeStyle);
        // Bar positions are the gamma times 100, so 25..700 matches the field's 0.25..7.
        bar->SetRange(25, 700);
        bar->SetPageSize(25);
        bar->SetFrequency(25);
        bar->SetPosition(100);
        // Each handler captures its channel number.
        bar->OnChange = [this, c](TWinControl*) { GammaBarChange(c); };
        gammaBars_[c] = std::move(bar);
        auto edit = std::make_unique<TFloatEdit>();
        edit->SetBounds(264, gammaTops[c], 41, 21);
        edit->SetParent(gammaSheet);
        edit->SetTabOrder(gammaTabs[c]);
        edit->SetMax(7.0f);
        edit->SetMin(0.25f);
        edit->SetPosition(1.0f);
        edit->OnChange = [this, c](TWinControl*) { GammaEditChange(c); };
        gammaEdits_[c] = std::move(edit);
    }
    // Setting the box while values are shown can fire this handler, and showing_ makes it ignore
    // that.
    gammaEnabled_->OnClick = [this](TWinControl*) {
        if (showing_)
            return;
        work_.monitorGammaEnabled = gammaEnabled_->Checked();
        ShowGammaValues();
    };

    // Undo and redo.
    undoBox_ = std::make_unique<TGroupBox>();
    undoBox_->SetText(LoadRStrG(kMsgUndoRedo).c_str());
    undoBox_->SetBounds(8, 8, 337, 110);
    undoBox_->SetParent(sheets_[UndoRedoPage].get());
    undoActive_ = checkBox(undoBox_.get(), kMsgUndoActive, 12, 24, 250);
    undoMB_ = checkBox(undoBox_.get(), kMsgUndoMB, 28, 50, 240);
    undoSteps_ = checkBox(undoBox_.get(), kMsgUndoSteps, 28, 74, 240);
    redoActive_ = checkBox(undoBox_.get(), kMsgRedoActive, 12, 90, 250);
    // Undo memory runs 1..1000, starting at 20; steps run 1..100, starting at 10.
    undoSizeEdit_ = intEdit(undoBox_.get(), 272, 48, 2, 1, 1000);
    undoSizeEdit_->SetPosition(20);
    undoStepsEdit_ = intEdit(undoBox_.get(), 272, 72, 5, 1, 100);
    undoStepsEdit_->SetPosition(10);
    for (TCheckBox* box : {undoActive_.get(), redoActive_.get(), undoMB_.get(), undoSteps_.get()})
        box->OnClick = [this](TWinControl*) { UndoBoxClick(); };

    // The slideshow.
    slideshowBox_ = std::make_unique<TGroupBox>();
    slideshowBox_->SetText(LoadRStrG(kMsgSlideshow).c_str());
    slideshowBox_->SetBounds(8, 8, 337, 130);
    slideshowBox_->SetParent(sheets_[MiscPage].get());
    labels_[0] = label(slideshowBox_.get(), std::string(LoadRStrG(kMsgInterval).c_str()) + ":", 12, 20);
    labels_[1] = label(slideshowBox_.get(), LoadRStrG(kMsgSeconds).c_str(), 232, 20);
    intervalBar_ = std::make_unique<TTrackBar>();
    intervalBar_->SetBounds(12, 40, 313, 30);
    intervalBar_->SetParent(slideshowBox_.get());
    intervalBar_->SetWindowStyle(intervalBar_->WindowStyle() & ~TTrackBar::kSelRangeStyle);
    intervalBar_->SetRange(1, 180);
    intervalBar_->SetFrequency(10);
    intervalEdit_ = intEdit(slideshowBox_.get(), 194, 16, 4, 1, 180);
    intervalEdit_->SetPosition(5);
    // Bar and field follow each other; the field passes its value on only when it was edited, so
    // setting it from the bar does not echo back.
    intervalBar_->OnChange = [this](TWinControl*) { intervalEdit_->SetPosition(intervalBar_->Position()); };
    intervalEdit_->OnChange = [this](TWinControl*) {
        if (intervalEdit_->Modified())
            intervalBar_->SetPosition(intervalEdit_->Position());
    };
    loopBox_ = checkBox(slideshowBox_.get(), kMsgLoop, 12, 76, 300);
    shrinkBox_ = checkBox(slideshowBox_.get(), kMsgShrink, 12, 94, 300);
    stretchBox_ = checkBox(slideshowBox_.get(), kMsgStretch, 12, 112, 300);

    // Other settings.
    otherBox_ = std::make_unique<TGroupBox>();
    otherBox_->SetText(LoadRStrG(kMsgOtherSettings).c_str());
    otherBox_->SetBounds(8, 8, 337, 206);
    otherBox_->SetParent(sheets_[OtherPage].get());
    exifRead_ = checkBox(otherBox_.get(), kMsgExif, 12, 22, 310);
    autoSize_ = checkBox(otherBox_.get(), kMsgAutoSize, 12, 44, 310);
    jpx_ = checkBox(otherBox_.get(), kMsgJpx, 12, 66, 310);
    jpxDescription_ = checkBox(otherBox_.get(), kMsgJpxDescription, 28, 88, 294);
    saveAsCopy_ = checkBox(otherBox_.get(), kMsgSaveAsCopy, 12, 110, 310);
    newsCenter_ = checkBox(otherBox_.get(), kMsgNewsCenter, 12, 132, 310);
    labels_[2] = label(otherBox_.get(), LoadRStrG(kMsgRecentFiles).c_str(), 12, 179);
    recentEdit_ = intEdit(otherBox_.get(), 296, 176, 6, 0, 30);
    recentArrows_ = std::make_unique<TUpDown>();
    recentArrows_->SetBounds(329, 176, 12, 21);
    recentArrows_->SetParent(otherBox_.get());
    recentArrows_->Min = 0;
    recentArrows_->Max = 30;
    // The arrows write their position into the field, and the field writes its position back to
    // the arrows.
    recentArrows_->Associate = [this](int position) { recentEdit_->SetPosition(position); };
    recentEdit_->OnChange = [this](TWinControl*) { recentArrows_->SetPosition(recentEdit_->Position()); };
    // Clicking any of the three boxes enables the description box only while the JPX box is
    // checked.
    for (TCheckBox* box : {jpx_.get(), saveAsCopy_.get(), newsCenter_.get()})
        box->OnClick = [this](TWinControl*) { jpxDescription_->SetEnabled(jpx_->Checked()); };

    pages_->SetActivePageIndex(OtherPage);
    // All edits go to the working copy; the settings change only in Confirm.
    work_ = theConfig;
    recentArrows_->SetPosition(work_.recentFilesNumber);
    recentEdit_->SetPosition(work_.recentFilesNumber);
    ShowValues();
    // Marks this dialog as the current one, returned by current().
    currentDialog = this;
}

TPrefsDialog::~TPrefsDialog()
{
    if (currentDialog == this)
        currentDialog = nullptr;
}

TPrefsDialog* TPrefsDialog::current()
{
    return currentDialog;
}

double& TPrefsDialog::gammaOf(int channel)
{
    return channel == 0 ? work_.gammaRed : channel == 1 ? work_.gammaGreen : work_.gammaBlue;
}

void TPrefsDialog::ShowValues()
{
    ShowUndoValues();
    ShowGammaValues();
    // Set after the two calls above, since each ends by clearing showing_.
    showing_ = true;
    // The box is checked only when the stored answer to the copy question is Copy.
    saveAsCopy_->SetChecked(GcMessageDlg::GetStoredResult(kCopyQuestion) == kAnswerCopy);
    newsCenter_->SetChecked(work_.showNewsCenter);
    jpx_->SetChecked(work_.jpx);
    jpxDescription_->SetChecked(work_.jpxImportDescription);
    jpxDescription_->SetEnabled(jpx_->Checked());

    intervalBar_->SetPosition(work_.slideshowInterval);
    // The field takes the bar's position, so the value is held in the bar's 1..180 range.
    intervalEdit_->SetPosition(intervalBar_->Position());
    loopBox_->SetChecked(work_.slideshowLoop);
    // Bit 1 of the display setting is shrink and bit 2 is stretch.
    shrinkBox_->SetChecked(work_.slideshowDisplay & 1);
    stretchBox_->SetChecked(work_.slideshowDisplay & 2);
    exifRead_->SetChecked(work_.readExif);
    autoSize_->SetChecked(work_.autoSize);
    showing_ = false;
}

// The undo and gamma parts are shown again after their switches; the other pages keep what the
// user changed there until OK reads it.
void TPrefsDialog::ShowUndoValues()
{
    showing_ = true;
    undoSizeEdit_->SetPosition(work_.maxMB);
    undoStepsEdit_->SetPosition(work_.maxSteps);
    undoActive_->SetChecked(work_.allowUndo);
    redoActive_->SetChecked(work_.allowRedo);
    undoMB_->SetChecked(work_.limitSize);
    undoSteps_->SetChecked(work_.limitSteps);
    const bool undo = work_.allowUndo != 0;
    // Each limit field is enabled only when undo is on and its limit box is checked.
    undoStepsEdit_->SetEnabled(undo && undoSteps_->Checked());
    undoSizeEdit_->SetEnabled(undo && undoMB_->Checked());
    for (TCheckBox* box : {redoActive_.get(), undoMB_.get(), undoSteps_.get()})
        box->SetEnabled(undo);
    showing_ = false;
}

void TPrefsDialog::ShowGammaValues()
{
    showing_ = true;
    const bool gamma = work_.monitorGammaEnabled != 0;
    for (int c = 0; c < 3; ++c) {
        gammaEdits_[c]->SetPosition(float(gammaOf(c)));
        // Bars take the gamma times 100, truncated: 1.5 becomes 150.
        gammaBars_[c]->SetPosition(int(gammaOf(c) * 100));
        gammaEdits_[c]->SetEnabled(gamma);
        gammaBars_[c]->SetEnabled(gamma);
    }
    gammaEnabled_->SetChecked(gamma);
    DrawPatches();
    showing_ = false;
}

void TPrefsDialog::UndoBoxClick()
{
    if (showing_)
        return;
    // Copies the boxes and fields into the working copy, then shows them again so that the
    // enabling follows the boxes.
    work_.allowUndo = undoActive_->Checked();
    work_.allowRedo = redoActive_->Checked();
    work_.limitSize = undoMB_->Checked();
    work_.limitSteps = undoSteps_->Checked();
    // The numbers typed so far stay when the boxes are shown again.
    work_.maxMB = undoSizeEdit_->Position();
    work_.maxSteps = undoStepsEdit_->Position();
    ShowUndoValues();
}

void TPrefsDialog::GammaBarChange(int channel)
{
    // The values shown at the start are the stored ones, not their rounding to the bar.
    if (showing_)
        return;
    // Bar position 175 gives a gamma of 1.75, which the field then shows.
    gammaOf(channel) = gammaBars_[channel]->Position() * 0.01;
    gammaEdits_[channel]->SetPosition(float(gammaOf(channel)));
    DrawPatches();
}

void TPrefsDialog::GammaEditChange(int channel)
{
    if (showing_)
        return;
    // The bar's truncation lands on the hundredth typed.
    gammaOf(channel) = double(gammaEdits_[channel]->Position()) + 0.001;
    gammaBars_[channel]->SetPosition(int(gammaOf(channel) * 100));
    DrawPatches();
}

void TPrefsDialog::DrawGammaPattern(std::uint32_t* pixels, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        // The rows fall into four bands of about a quarter of the height each: red, green, blue
        // and white. On 130 rows, row 33 is still band 0 and row 34 is band 1.
        const int band = height > 1 ? ((y - 1) * 4) / (height - 1) : 0;
        const std::uint32_t full = band == 0 ? 0xFF0000u : band == 1 ? 0x00FF00u : band == 2 ? 0x0000FFu : 0xFFFFFFu;
        for (int x = 0; x < width; ++x) {
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            // Inside the black border, pixels alternate between the band colour and black by (x +
            // y) parity. Alpha is always 255.
            pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                0xFF000000u | (!edge && (x + y) % 2 == 1 ? full : 0u);
        }
    }
}

void TPrefsDialog::DrawGammaPatches(std::uint32_t* pixels, int width, int height, bool enabled, const double gamma[3])
{
    int v[3];
    for (int c = 0; c < 3; ++c)
        v[c] = enabled && gamma[c] > 0 ? int(255 * std::pow(127.0 / 255.0, 1.0 / gamma[c])) : 127;
    const std::uint32_t colours[4] = {
        std::uint32_t(v[0]) << 16, std::uint32_t(v[1]) << 8, std::uint32_t(v[2]),
        std::uint32_t(v[0]) << 16 | std::uint32_t(v[1]) << 8 | std::uint32_t(v[2])};
    // On 130 rows, b is 32 and the patches are 16 rows high, starting at rows 8, 41, 74 and 106.
    // On 60 columns they span columns 15..44. The patches are red, green, blue and grey.
    const int b = (height - 2) / 4;
    const int patchHeight = b - 2 * (b / 4);
    const int tops[4] = {b / 4, b / 4 + b + 1, b / 4 + 2 * (b + 1), b / 4 + 2 * (b + 1) + b};
    for (int p = 0; p < 4; ++p)
        for (int y = tops[p]; y < tops[p] + patchHeight && y < height; ++y)
            for (int x = width / 4; x < width - width / 4; ++x)
                pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = 0xFF000000u | colours[p];
}

void TPrefsDialog::DrawPatches()
{
    TBitmap& bitmap = *gammaImage_->Bitmap();
    // The picture is drawn into a buffer first and then copied row by row, since bitmap rows are
    // reached only through ScanLine.
    std::vector<std::uint32_t> pixels(std::size_t(kGammaWidth) * kGammaHeight);
    DrawGammaPattern(pixels.data(), kGammaWidth, kGammaHeight);
    const double gamma[3] = {work_.gammaRed, work_.gammaGreen, work_.gammaBlue};
    DrawGammaPatches(pixels.data(), kGammaWidth, kGammaHeight, work_.monitorGammaEnabled != 0, gamma);
    for (int y = 0; y < kGammaHeight; ++y)
        std::copy_n(pixels.data() + std::size_t(y) * kGammaWidth, kGammaWidth, rowOf(bitmap, y));
    // Invalidate makes the image repaint with the new pixels.
    gammaImage_->Invalidate();
}

void TPrefsDialog::Confirm()
{
    work_.allowUndo = undoActive_->Checked();
    work_.allowRedo = redoActive_->Checked();
    work_.limitSize = undoMB_->Checked();
    work_.limitSteps = undoSteps_->Checked();
    // Digits typed but not yet left count as well.
    readClampedInt(*undoSizeEdit_, work_.maxMB, undoSizeEdit_->Min(), undoSizeEdit_->Max(), undoSizeEdit_->Position());
    readClampedInt(*undoStepsEdit_, work_.maxSteps, undoStepsEdit_->Min(), undoStepsEdit_->Max(),
                   undoStepsEdit_->Position());
    // The copy question's stored answer is set from the box, as Copy or Overwrite.
    GcMessageDlg::SetStoredResult(kCopyQuestion, saveAsCopy_->Checked() ? kAnswerCopy : kAnswerOverwrite);
    work_.showNewsCenter = newsCenter_->Checked();
    work_.jpx = jpx_->Checked();
    work_.jpxImportDescription = jpxDescription_->Checked();
    // The interval is read within 1..180, with the bar's position passed alongside.
    readClampedInt(*intervalEdit_, work_.slideshowInterval, 1, 180, intervalBar_->Position());
    work_.readExif = exifRead_->Checked();
    work_.autoSize = autoSize_->Checked();
    work_.slideshowLoop = loopBox_->Checked();
    // The two boxes are packed back into the display bits, 1 for shrink and 2 for stretch.
    work_.slideshowDisplay = (shrinkBox_->Checked() ? 1 : 0) + (stretchBox_->Checked() ? 2 : 0);
    readClampedInt(*recentEdit_, work_.recentFilesNumber, 0, 30, recentArrows_->Position());
    // The whole working copy replaces the settings at once.
    theConfig = work_;
}
