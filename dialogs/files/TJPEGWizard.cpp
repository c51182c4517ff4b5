// The save-for-internet dialog.
#include "dialogs/files/TJPEGWizard.h"

#include "imageio/exif/ExifTags.h"
#include "imageio/loaders/JPGLoader.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GParamSet.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GTimer.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/NumberEdit.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/GammaTables.h"
#include "ui/controls/PreviewBox.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// String-table ids; each is passed to LoadRStrG when a caption or text is built.
constexpr int kMsgSaveForInternet = 49522;
constexpr int kMsgCompression = 49643;
constexpr int kMsgOutput = 49249;
// Four captions placed around the quality bar at the positions in scalePlaces, matched by index.
constexpr int kMsgScale[4] = {49171, 50246, 50247, 50248};
constexpr int kMsgProgressive = 49916;
constexpr int kMsgHoldExif = 50167;
constexpr int kMsgOutputSize = 49547;
constexpr int kMsgOutputSizeFormat = 49548;
constexpr int kMsgFactor = 49644;
constexpr int kMsgDownloadTime = 49388;
// Paired by index with kSpeeds: text i formats the time at kSpeeds[i] and must take one double.
constexpr int kMsgSpeeds[4] = {49159, 49160, 49161, 49162};
constexpr int kMsgOriginal = 49875;
constexpr int kMsgCompressed = 49642;
// Divisors for the bit count in Estimates: 46080 bytes is 368640 bits, which gives 368640 / 56000
// = 6.6 for the first entry.
constexpr int kSpeeds[4] = {56000, 64000, 128000, 384000};
// The timer's interval; restartTimer stops and starts it on each change, so a tick comes only
// after a pause of this length.
constexpr unsigned kQuietMs = 150;
// The same format key is used for reading the settings in the constructor and writing them in
// Confirm, so both reach the same option set.
constexpr int kJpegFormat = 5;

// Set at the end of the constructor; the destructor clears it only while it still points at that
// wizard, so a later wizard keeps its entry when an older one dies.
TJPEGWizard* currentWizard = nullptr;

// The C formatting of one number into a text of the string table.
template <class T>
GString formatted(int id, T value)
{
    // The format must consume exactly one value of type T; snprintf cuts a longer result to 255
    // characters.
    char text[256];
    std::snprintf(text, sizeof text, LoadRStrG(id).c_str(), value);
    return GString(text);
}

// The text with its "%.1f" figure (and the unit behind it) given as "–".
GString withoutFigure(const GString& format)
{
    std::string text = format.c_str();
    // Everything from "%.1f" to the end is replaced, so "a: %.1f s" becomes "a: –"; a text without
    // "%.1f" is returned unchanged.
    const auto at = text.find("%.1f");
    if (at != std::string::npos)
        text.replace(at, text.size() - at, "\u2013");
    return GString(text.c_str());
}

} // namespace

// The display-gamma tables, all the preview asks of its environment.
class WizardGammaEnv : public EffectEnv {
public:
    // The preview reaches the gamma tables only through env_, which the constructor passes to
    // SetupForPixMaps.
    const uint8_t* gammaTables() override { return reinterpret_cast<const uint8_t*>(&displayGammaTables()); }
};

std::array<GString, 6> TJPEGWizard::Estimates(int bytes, int width, int height)
{
    std::array<GString, 6> texts;
    // Negative counts take this branch too, so the dashes show until a compression succeeds.
    if (bytes <= 0) {
        // Nothing compressed yet: a factor or time of 0 bytes would divide by zero or mislead.
        texts[0] = LoadRStrG(kMsgOutputSize) + " \t \u2013";
        texts[1] = LoadRStrG(kMsgFactor) + ": \t \u2013";
        for (int i = 0; i < 4; ++i)
            texts[2 + i] = withoutFigure(LoadRStrG(kMsgSpeeds[i]));
        return texts;
    }
    char text[256];
    // The format takes the byte count as an int and then the size in KB as a double: 51200 bytes
    // shows 51200 and 50.0.
    std::snprintf(text, sizeof text, LoadRStrG(kMsgOutputSizeFormat).c_str(), bytes, double(float(bytes) / 1024.0f));
    texts[0] = text;
    // The product is computed in 64 bits so that large pictures cannot overflow an int. For 640 x
    // 480 it is 921600, and 46080 bytes gives "1/20.0".
    const std::int64_t raw = std::int64_t(width) * height * 3;
    std::snprintf(text, sizeof text, ": \t 1/%.1f ", double(float(raw) / float(bytes)));
    texts[1] = LoadRStrG(kMsgFactor) + text;
    const std::int64_t bits = std::int64_t(bytes) * 8;
    for (int i = 0; i < 4; ++i)
        texts[2 + i] = formatted(kMsgSpeeds[i], double(float(bits) / float(kSpeeds[i])));
    return texts;
}

TJPEGWizard* TJPEGWizard::current()
{
    return currentWizard;
}

// The owner is not used. A null loader falls back to the toolkit's service, and that may be null
// too; the settings then stay at their start values and Confirm writes nothing.
TJPEGWizard::TJPEGWizard(TForm*, PM::Picture* picture, LoaderSrv* loader)
    : OkCancelDialog(LoadRStrG(kMsgSaveForInternet) + "...", 409, 520, GPoint(113, 492), GPoint(209, 492)),
      picture_(picture), loader_(loader ? loader : guiContext().loaderSrv), env_(std::make_unique<WizardGammaEnv>())
{
    preview_ = std::make_unique<TPreviewBoxEx3>();
    preview_->SetBounds(0, 0, 409, 233);
    preview_->SetParent(this);
    preview_->FBeforeLabel->SetCaption(LoadRStrG(kMsgOriginal).c_str());
    preview_->FAfterLabel->SetCaption(LoadRStrG(kMsgCompressed).c_str());
    preview_->FInfoLabel->SetVisible(false);

    groupBox_ = std::make_unique<TGroupBox>();
    groupBox_->SetText(LoadRStrG(kMsgCompression).c_str());
    groupBox_->SetBounds(4, 236, 401, 109);
    groupBox_->SetParent(this);

    qualityBar_ = std::make_unique<TTrackBar>();
    qualityBar_->SetBounds(24, 32, 241, 25);
    qualityBar_->SetParent(groupBox_.get());
    qualityBar_->SetRange(1, 100);
    qualityBar_->SetFrequency(5);
    qualityBar_->SetTickMarks(tmBottomRight);
    // Clears the selection-range style bit on the bar.
    qualityBar_->SetWindowStyle(qualityBar_->WindowStyle() & ~TTrackBar::kSelRangeStyle);
    // The form's default, so that stored settings equal to it fire nothing.
    qualityBar_->SetPosition(80);

    // The edit mirrors the bar with the same 1..100 range; the two handlers keep them equal.
    qualityEdit_ = std::make_unique<TIntEdit>();
    qualityEdit_->SetBounds(266, 32, 25, 21);
    qualityEdit_->SetParent(groupBox_.get());
    qualityEdit_->SetMin(1);
    qualityEdit_->SetMax(100);
    qualityEdit_->SetPosition(80);
    qualityEdit_->SetTabOrder(1);

    const GPoint scalePlaces[4] = {GPoint(16, 16), GPoint(8, 56), GPoint(160, 16), GPoint(160, 56)};
    for (int i = 0; i < 4; ++i) {
        scaleLabels_[i] = std::make_unique<TLabel>();
        scaleLabels_[i]->SetAutoSize(true);
        scaleLabels_[i]->SetCaption(LoadRStrG(kMsgScale[i]).c_str());
        scaleLabels_[i]->SetBounds(scalePlaces[i].x, scalePlaces[i].y, scaleLabels_[i]->Width(), 13);
        scaleLabels_[i]->SetParent(groupBox_.get());
    }

    progressiveBox_ = std::make_unique<TCheckBox>();
    progressiveBox_->SetText(LoadRStrG(kMsgProgressive).c_str());
    progressiveBox_->SetBounds(8, 76, 240, 17);
    progressiveBox_->SetParent(groupBox_.get());

    exifBox_ = std::make_unique<TCheckBox>();
    exifBox_->SetText(LoadRStrG(kMsgHoldExif).c_str());
    exifBox_->SetBounds(8, 348, 390, 17);
    exifBox_->SetParent(this);

    groupBox2_ = std::make_unique<TGroupBox>();
    groupBox2_->SetText(LoadRStrG(kMsgOutput).c_str());
    groupBox2_->SetBounds(4, 368, 401, 120);
    groupBox2_->SetParent(this);
    // Labels 0 and 1 span the group's width; labels 2..5 form two columns below downLabel_, which
    // sits at y 56.
    const GRect estimatePlaces[6] = {GRect(8, 16, 347, 17),  GRect(8, 36, 347, 17),  GRect(8, 76, 164, 17),
                                     GRect(192, 76, 164, 17), GRect(8, 96, 164, 17), GRect(192, 96, 164, 17)};
    for (int i = 0; i < 6; ++i) {
        estimates_[i] = std::make_unique<TLabel>();
        // The GRect's right and bottom fields hold the width and height here, as SetBounds takes
        // them.
        estimates_[i]->SetBounds(estimatePlaces[i].left, estimatePlaces[i].top, estimatePlaces[i].right,
                                 estimatePlaces[i].bottom);
        estimates_[i]->SetParent(groupBox2_.get());
    }
    // These captions are overwritten when UpdateEstimate runs at the end of the constructor.
    estimates_[0]->SetCaption(LoadRStrG(kMsgOutputSize).c_str());
    estimates_[1]->SetCaption((LoadRStrG(kMsgFactor) + ":").c_str());
    downLabel_ = std::make_unique<TLabel>();
    downLabel_->SetCaption((LoadRStrG(kMsgDownloadTime) + ":").c_str());
    downLabel_->SetBounds(8, 56, 164, 17);
    downLabel_->SetParent(groupBox2_.get());

    // The timer is made before any handler is hooked, because every handler calls restartTimer on
    // timer_.
    timer_ = std::make_unique<GTimer>(new GFunctor1_void<TJPEGWizard, GTimer*>(this, &TJPEGWizard::timerTick), kQuietMs);

    // A setting missing from the option set leaves its start value: quality 0 (clamped to 1 by
    // the bar and the edit), the flags off.
    if (GParamSet* options = loader_ ? loader_->saveOptions(GImageFormat(kJpegFormat)) : nullptr) {
        // A missing quality leaves 0, which the bar and the edit raise to 1.
        std::int32_t quality = 0;
        (void)options->getInt("Quality", quality);
        quality_ = quality;
        (void)options->getBool("Progressive", progressive_);
        (void)options->getBool("HoldExif", holdExif_);
    }

    // Only layer 0's pixels are compressed. With no picture or layer, source_ stays null, Compress
    // never succeeds and the estimates keep their dashes.
    PM::Layer* background = picture_ ? picture_->layer(0) : nullptr;
    source_ = background ? background->pixMap() : nullptr;
    if (source_) {
        // result_ is the map each compression decodes into, and the preview shows it beside
        // source_; if the clone fails, nothing is compressed.
        result_.reset(PixMapARGB32::clone(source_));
        if (result_)
            preview_->SetupForPixMaps(GRect(0, 0, picture_->width(), picture_->height()), source_, result_.get(),
                                      env_.get(), preview_->Width(), preview_->Height(), 0, 0);
    }

    // The handlers are hooked before the controls are set, and setting a control can fire its
    // handler, which overwrites quality_, progressive_ and holdExif_. These copies keep the stored
    // values.
    const int quality = quality_;
    const bool progressive = progressive_, holdExif = holdExif_;
    qualityBar_->OnChange = [this](TWinControl*) { QualityBarChange(); };
    qualityEdit_->OnChange = [this](TWinControl*) { QualityEditChange(); };
    progressiveBox_->OnClick = [this](TWinControl*) { ProgressiveBoxClick(); };
    exifBox_->OnClick = [this](TWinControl*) { ExifBoxClick(); };
    qualityBar_->SetPosition(quality);
    qualityEdit_->SetPosition(quality);
    // QualityEditChange acts only when the flag is set, so clearing it leaves only later typing to
    // count.
    qualityEdit_->SetModified(false);
    progressiveBox_->SetChecked(progressive);
    exifBox_->SetChecked(holdExif);
    // The bar clamps a stored quality out of its range; the dialog works with what it shows.
    quality_ = qualityBar_->Position();
    // Compresses once right away and stops any timer that the setting calls above started.
    UpdateEstimate();
    currentWizard = this;
}

TJPEGWizard::~TJPEGWizard()
{
    if (currentWizard == this)
        currentWizard = nullptr;
    // The timer goes first so that no tick runs UpdateEstimate while the controls are being torn
    // down.
    timer_.reset();
    qualityBar_->OnChange = nullptr;
    qualityEdit_->OnChange = nullptr;
    progressiveBox_->OnClick = nullptr;
    exifBox_->OnClick = nullptr;
    // The preview's render thread reads the result map until the preview is gone.
    preview_.reset();
}

TLabel* TJPEGWizard::EstimateLabel(int index) const
{
    // An index outside 0..5 gives null.
    return index >= 0 && index < 6 ? estimates_[index].get() : nullptr;
}

void TJPEGWizard::restartTimer()
{
    (void)timer_->stop();
    (void)timer_->start();
}

void TJPEGWizard::timerTick(GTimer*)
{
    UpdateEstimate();
}

void TJPEGWizard::QualityBarChange()
{
    // The edit is synced and its flag cleared, so its own change event does not feed the value
    // back.
    quality_ = qualityBar_->Position();
    qualityEdit_->SetPosition(quality_);
    qualityEdit_->SetModified(false);
    restartTimer();
}

void TJPEGWizard::QualityEditChange()
{
    // The flag is cleared before the bar is synced, so a change event raised by that sync is
    // ignored here.
    if (!qualityEdit_->Modified())
        return;
    qualityEdit_->SetModified(false);
    quality_ = qualityEdit_->Position();
    qualityBar_->SetPosition(quality_);
    restartTimer();
}

void TJPEGWizard::ProgressiveBoxClick()
{
    progressive_ = progressiveBox_->Checked();
    restartTimer();
}

void TJPEGWizard::ExifBoxClick()
{
    holdExif_ = exifBox_->Checked();
    restartTimer();
}

void TJPEGWizard::Compress()
{
    // With no source or no clone, nothing is compressed and byteCount_ keeps its value; a render
    // is still requested.
    if (source_ && result_) {
        ExifTags* exif = picture_->exif();
        // The Exif block goes in only when it is wanted and present. The encoder gets the address
        // of the picture's own pointer, so it can replace the block in place.
        std::uint8_t** block = holdExif_ && exif && exif->block ? &exif->block : nullptr;
        JpegEncoderSettings settings;
        settings.quality = quality_;
        settings.progressive = progressive_ ? 1 : 0;
        // Seeded with the last count; a failed round trip leaves byteCount_ and compressions_
        // unchanged.
        int bytes = byteCount_;
        bool done = false;
        {
            // The render thread reads the result map one row at a time under this lock.
            auto lock = preview_->LockMaps();
            done = jpegRoundTrip(source_->data(), result_->data(), source_->width(), source_->height(), settings,
                                 bytes, block, &encoded_);
        }
        if (done) {
            byteCount_ = bytes;
            ++compressions_;
            // The upkeep may have replaced the block; its length field counts itself.
            if (block && *block)
                exif->blockLength = (int((*block)[0]) << 8) | (*block)[1];
        }
    }
    preview_->RequestRender();
}

void TJPEGWizard::UpdateEstimate()
{
    // Stopping the timer here drops a tick that was still pending, so one series of changes costs
    // one compression.
    Compress();
    (void)timer_->stop();
    // Without a source, byteCount_ never leaves 0, so Estimates takes its dash branch and the zero
    // size does not matter.
    const int width = source_ ? source_->width() : 0;
    const int height = source_ ? source_->height() : 0;
    const std::array<GString, 6> texts = Estimates(byteCount_, width, height);
    for (int i = 0; i < 6; ++i)
        estimates_[i]->SetCaption(texts[std::size_t(i)].c_str());
}

void TJPEGWizard::Confirm()
{
    // Without a loader or a JPEG option set, nothing is stored and the next save uses whatever the
    // set already held.
    if (GParamSet* options = loader_ ? loader_->saveOptions(GImageFormat(kJpegFormat)) : nullptr) {
        (void)options->setInt("Quality", quality_);
        (void)options->setBool("Progressive", progressive_);
        (void)options->setBool("HoldExif", holdExif_);
    }
}
