// The open dialog with preview over the platform's file dialog.
#include "dialogs/files/OpenDialogEx.h"

#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GTmpWaitCursor.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GuiContext.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/FileDialog.h"
#include "ui/GammaTables.h"

#include <algorithm>
#include <cinttypes>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

// String-table ids for the captions and the information lines.
constexpr int kMsgImageInformation = 49321;
constexpr int kMsgShowPreview = 50170;
constexpr int kMsgBrowser = 49345;
constexpr int kMsgOpen = 49856;
constexpr int kMsgNotAvailable = 49806;
constexpr int kMsgWidth = 49341;
constexpr int kMsgHeight = 49579;
constexpr int kMsgPixels = 50284;
constexpr int kMsgBytes = 49342;
constexpr int kMsgDpi = 50371;
constexpr int kMsgUnknown = 50372;

// The box is 4 pixels wider than the preview, so a full preview has a 2-pixel white margin on each
// side. The box is drawn one pixel taller than it is wide.
constexpr int kPreviewSide = 170;    // the preview the loader renders
constexpr int kPreviewBoxSide = 174; // the white box it is shown in
// The height of the area the template's controls fill below the standard controls.
constexpr int kTemplateHeight = 190;

// The innermost running dialog. execute saves the outer one and puts it back afterwards, so nested
// runs unwind in order.
OpenDialogEx* shownDialog = nullptr;

} // namespace

// The preview box: white, with the preview's pixels centred in it.
class PreviewArea : public TCustomControl {
public:
    // pixels is always read with a row stride of 170, the width of the whole preview buffer, and
    // only its top-left w x h part is copied. A zero or negative size drops the bitmap, so Paint
    // shows only the white box.
    void setPicture(const std::vector<std::uint32_t>& pixels, int w, int h)
    {
        if (w <= 0 || h <= 0) {
            picture_.reset();
        } else {
            picture_ = std::make_unique<TBitmap>();
            picture_->SetPixelFormat(pf32bit);
            picture_->SetSize(w, h);
            for (int y = 0; y < h; ++y) {
                auto* row = static_cast<std::uint32_t*>(picture_->ScanLine(y));
                for (int x = 0; x < w; ++x)
                    row[x] = pixels[std::size_t(y) * kPreviewSide + std::size_t(x)];
            }
        }
        Invalidate();
    }

protected:
    // The whole box is filled white each time, then the picture is centred. For a 100 x 60 picture
    // the origin is ((170 - 100) / 2 + 2, (170 - 60) / 2 + 2) = (37, 57).
    void Paint() override
    {
        Canvas->Brush->Color = clWhite;
        Canvas->Brush->Style = bsSolid;
        Canvas->FillRect(TRect(0, 0, kPreviewBoxSide, kPreviewBoxSide + 1));
        if (picture_)
            Canvas->Draw((kPreviewSide - picture_->GetWidth()) / 2 + 2,
                         (kPreviewSide - picture_->GetHeight()) / 2 + 2, picture_.get());
    }

private:
    std::unique_ptr<TBitmap> picture_;
};

// The controls the dialog adds below the standard ones, for one run.
class OpenDialogTemplate {
public:
    OpenDialogTemplate(OpenDialogEx& owner, TFileDialog& dialog) : owner(owner)
    {
        TWinControl* area = dialog.ExtensionArea();
        infoBox.SetText(LoadRStrG(kMsgImageInformation).c_str());
        infoBox.SetBounds(6, 0, 240, 80);
        infoBox.SetParent(area);
        for (int i = 0; i < 3; ++i) {
            lines[i].SetBounds(10, 20 + 18 * i, 224, 15);
            lines[i].SetParent(&infoBox);
        }
        previewBox.SetText(LoadRStrG(kMsgShowPreview).c_str());
        previewBox.SetBounds(82, 88, 150, 17);
        previewBox.SetChecked(owner.previewOn_);
        previewBox.SetParent(area);
        previewBox.OnClick = [this](TWinControl*) { this->owner.setPreviewOn(previewBox.Checked()); };
        preview.SetBounds(260, 8, kPreviewBoxSide, kPreviewBoxSide + 1);
        preview.SetParent(area);
        browser.setCaption(LoadRStrG(kMsgBrowser));
        // Under the standard controls' Cancel button, as far as the area allows.
        const int left = std::min(dialog.CancelButtonLeft(), area->Width() - 80);
        browser.setBounds(std::max(preview.Left() + kPreviewBoxSide + 8, left), 8, 75, 23);
        browser.setParentWindow(area);
        browser.setOnClick(new GFunctor1_void<OpenDialogTemplate, GcButton*>(this, &OpenDialogTemplate::browserClick));
    }
    // The click handler captures this, so it is cleared before the template's members are
    // destroyed.
    ~OpenDialogTemplate() { previewBox.OnClick = nullptr; }
    void browserClick(GcButton*) { owner.pressBrowser(); }

    OpenDialogEx& owner;
    TGroupBox infoBox;
    TLabel lines[3];
    TCheckBox previewBox;
    PreviewArea preview;
    GcButton browser{nullptr};
};

// preview_ starts as 170 x 170 zeros; each selection fills it again.
OpenDialogEx::OpenDialogEx(bool multiSelect, LoaderSrv* loader)
    : loader_(loader), multiSelect_(multiSelect), preview_(std::size_t(kPreviewSide) * kPreviewSide, 0)
{
}

OpenDialogEx::~OpenDialogEx() = default;

bool OpenDialogEx::execute(bool& browserPressed)
{
    // Both the member and the out-parameter are reset, so no Browser press carries over from an
    // earlier run.
    browserPressed_ = false;
    browserPressed = false;
    names_.clear();
    info_.clear();
    TFileDialog dialog(guiContext().mainWindow, TFileDialog::fdOpen);
    dialog.SetCaption((LoadRStrG(kMsgOpen) + "...").c_str());
    dialog.SetFilter(filter_.c_str());
    dialog.SetFilterIndex(filterIndex_);
    dialog.SetMultiSelect(multiSelect_);
    dialog.SetFolder(folder_.c_str());
    dialog.SetExtensionHeight(kTemplateHeight);
    bool confirmed = false;
    {
        OpenDialogTemplate controls(*this, dialog);
        dialog_ = &dialog;
        template_ = &controls;
        // Each selection change refreshes the information lines and the preview.
        dialog.OnSelectionChange = [this](TWinControl*) { updatePreview(); };
        OpenDialogEx* const outer = std::exchange(shownDialog, this);
        confirmed = dialog.Execute();
        shownDialog = outer;
        dialog.OnSelectionChange = nullptr;
        // The folder is read whatever ended the run, so lastFolder follows wherever the user
        // navigated.
        lastFolder_ = GFileName(dialog.Folder().c_str());
        template_ = nullptr;
        dialog_ = nullptr;
    }
    // A run closed by Browser yields no names and a false result, even when Execute reported a
    // confirmation.
    if (confirmed && !browserPressed_)
        for (const std::string& name : dialog.FileNames())
            names_.push_back(GFileName(name.c_str()));
    browserPressed = browserPressed_;
    return confirmed && !browserPressed_;
}

OpenDialogEx* OpenDialogEx::shown()
{
    return shownDialog;
}

GString OpenDialogEx::infoLine(int line) const
{
    // A line outside 0 to 2, or a call outside execute, gives an empty string.
    if (!template_ || line < 0 || line > 2)
        return GString();
    return GString(template_->lines[line].Caption().c_str());
}

TWinControl* OpenDialogEx::previewArea() const
{
    return template_ ? &template_->preview : nullptr;
}

TCheckBox* OpenDialogEx::previewCheckBox() const
{
    return template_ ? &template_->previewBox : nullptr;
}

GcButton* OpenDialogEx::browserButton() const
{
    return template_ ? &template_->browser : nullptr;
}

void OpenDialogEx::setPreviewOn(bool on)
{
    previewOn_ = on;
    // On the second pass, triggered by the click event, the box agrees with on, so the preview is
    // then updated or cleared.
    if (template_ && template_->previewBox.Checked() != on)
        template_->previewBox.SetChecked(on);   // comes back here through its click event
    else if (on)
        updatePreview();
    else if (template_)
        template_->preview.setPicture(preview_, 0, 0);
}

void OpenDialogEx::pressBrowser()
{
    if (!dialog_)
        return;
    // The folder is read before CloseDialog, while the platform dialog is still open.
    browserFolder_ = GFileName(dialog_->Folder().c_str());
    browserPressed_ = true;
    dialog_->CloseDialog();
}

GString OpenDialogEx::sizeLine(const Thumbnail& info)
{
    return LoadRStrG(kMsgWidth) + ": " + GString(info.width) + "  " + LoadRStrG(kMsgHeight) + ": " +
           GString(info.height) + " " + LoadRStrG(kMsgPixels);
}

GString OpenDialogEx::colourLine(int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 0:
    // A depth of 0 shares the 32-bit line.
    case 32: return LoadRStrG(49164);
    case 24: return LoadRStrG(49165);
    case 16: return LoadRStrG(49166);
    case 15: return LoadRStrG(49167);
    case 8: return LoadRStrG(49168);
    case 4: return LoadRStrG(49169);
    case 1: return LoadRStrG(49170);
    // Any depth not listed reads as not available.
    default: return LoadRStrG(kMsgNotAvailable);
    }
}

GString OpenDialogEx::resolutionLine(const Thumbnail& info, std::uint64_t fileBytes)
{
    GString text;
    // A resolutionX of zero is shown as unknown; resolutionY is not checked.
    if (info.resolutionX == 0)
        text = LoadRStrG(kMsgDpi) + " " + LoadRStrG(kMsgUnknown);
    else
        text.format("%.2f, %.2f dpi", info.resolutionX, info.resolutionY);
    GString bytes;
    // For example, 12345 bytes at 72 dpi gives "72.00, 72.00 dpi;  12345 " followed by the bytes
    // word.
    bytes.format(";  %" PRIu64 " ", fileBytes);
    return text + bytes + LoadRStrG(kMsgBytes);
}

void OpenDialogEx::updatePreview()
{
    if (!template_ || !dialog_)
        return;
    GTmpWaitCursor wait;
    // The white pre-fill shows through wherever the loader leaves the buffer untouched.
    std::fill(preview_.begin(), preview_.end(), 0xFFFFFFFFu);
    const std::string path = dialog_->CurrentPath();
    LoaderSrv* loader = loader_ ? loader_ : guiContext().loaderSrv;
    std::error_code error;
    // The error_code overload reports a failure through error instead of throwing, and that
    // failure leads to the not-available branch.
    const std::uint64_t bytes = path.empty() ? 0 : std::filesystem::file_size(path, error);
    TLabel* lines = template_->lines;
    // An empty path, an unreadable size, a missing loader or a failing readInfo all show the
    // not-available line, clear info_ and drop the picture. readInfo gets previewOn_ and the 170 x
    // 170 buffer to fill.
    if (path.empty() || error || !loader ||
        !loader->readInfo(path.c_str(), info_, previewOn_, GSize(kPreviewSide, kPreviewSide), preview_.data())) {
        lines[0].SetCaption(LoadRStrG(kMsgNotAvailable).c_str());
        lines[1].SetCaption("");
        lines[2].SetCaption("");
        info_.clear();
        template_->preview.setPicture(preview_, 0, 0);
        return;
    }
    lines[0].SetCaption(sizeLine(info_).c_str());
    lines[1].SetCaption(colourLine(info_.bitsPerPixel).c_str());
    lines[2].SetCaption(resolutionLine(info_, bytes).c_str());
    if (!previewOn_) {
        // With the preview off, the stored preview size is zeroed, so info() reports no picture,
        // matching the empty box.
        info_.previewWidth = info_.previewHeight = 0;
        template_->preview.setPicture(preview_, 0, 0);
        return;
    }
    const GammaTables& gamma = displayGammaTables();
    // The size is clamped to 170, so a larger reported preview stays within the buffer's rows and
    // columns.
    const int w = std::min(info_.previewWidth, kPreviewSide), h = std::min(info_.previewHeight, kPreviewSide);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t& p = preview_[std::size_t(y) * kPreviewSide + std::size_t(x)];
            // Each channel goes through its own display-gamma table, and the top byte is set to
            // 0xFF. For p = 0x00102030 the indexes are blue 0x30, green 0x20 and red 0x10.
            p = std::uint32_t(gamma.blue[p & 0xFF]) | std::uint32_t(gamma.green[(p >> 8) & 0xFF]) << 8 |
                std::uint32_t(gamma.red[(p >> 16) & 0xFF]) << 16 | 0xFF000000u;
        }
    template_->preview.setPicture(preview_, w, h);
}
