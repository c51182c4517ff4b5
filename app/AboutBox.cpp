// The about box.
#include "app/AboutBox.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GMemoryStatus.h"
#include "libs/GCL/GModule.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcText.h"
#include "libs/GUI/GuiContext.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/ResourceBitmap.h"

#include <string>

namespace {

// The client area the dialog is laid out in; the constructor adds the frame's non-client width and
// height to it, so the whole form ends up larger than 501 by 371.
constexpr int kClientWidth = 501;
constexpr int kClientHeight = 371;
constexpr TColor kPanelColour = 14736346;   // red 218, green 219, blue 224
constexpr int kAboutText = 50097;
constexpr int kVersionText = 50139;
constexpr int kNoticeText = 49352;
constexpr int kWebsiteLinkText = 50331;
constexpr int kOkText = 49860;
// The text at index i goes with the place at index i in kLinkLabelPlaces, and the same holds for
// kNoticeTexts and kNoticePlaces. The arrays must therefore keep the same length and order.
constexpr int kLinkLabelTexts[3] = {50274, 50275, 50276};
constexpr int kNoticeTexts[4] = {49383, 49163, 49204, 50076};
constexpr int kPhysicalText = 49890;
constexpr int kSwapText = 49256;
constexpr int kFreeText = 49516;

struct Place {
    int left, top, width, height;
};
constexpr Place kNoticePlaces[4] = {{16, 100, 209, 39}, {248, 100, 233, 45}, {248, 144, 233, 65}, {248, 208, 232, 52}};
constexpr Place kLinkLabelPlaces[3] = {{16, 160, 42, 13}, {16, 184, 52, 13}, {16, 208, 64, 13}};
constexpr Place kLinkPlaces[3] = {{96, 160, 77, 13}, {96, 184, 123, 13}, {96, 208, 103, 13}};

} // namespace

GString TAboutBox::MemoryLine(const GString& label, std::uint64_t totalBytes, std::uint64_t availableBytes)
{
    // Whole kilobytes by integer division, so the remainder is dropped: 1500 bytes show as 1 kB,
    // and anything under 1024 bytes shows as 0 kB.
    return label + ": " + GString(std::to_string(totalBytes / 1024).c_str()) + " kB, " +
           GString(std::to_string(availableBytes / 1024).c_str()) + " kB " + LoadRStrG(kFreeText);
}

// Makes a label on the panel in the panel's colour and keeps it in labels_, which owns it for the
// dialog's life. The answer stays valid after later push_backs, because the vector moves only the
// unique_ptrs and never the labels themselves.
TLabel* TAboutBox::label(int left, int top, int width, int height, const GString& text)
{
    auto l = std::make_unique<TLabel>();
    l->SetBounds(left, top, width, height);
    l->SetCaption(text.c_str());
    l->SetColor(kPanelColour);
    l->SetParent(panel_.get());
    labels_.push_back(std::move(l));
    return labels_.back().get();
}

TAboutBox::TAboutBox(TForm* owner) : DialogSkinForm(owner, true)
{
    SetFormSize(GSize(kClientWidth + GetNcWidth(false), kClientHeight + GetNcHeight(false)));
    PlaceOnMainWindow();
    const GString product = guiContext().productTitle(true, false);
    const GString about = LoadRStrG(kAboutText);
    // An empty title leaves the caption empty. Otherwise every "%s" in the about text becomes the
    // title with its version, while the title label below shows the title without it.
    SetCaption(product.isEmpty() ? GString() : about.replaceAll("%s", guiContext().productTitle(true, true)));

    panel_ = std::make_unique<TCustomPanel>();
    panel_->SetBounds(4, 4, 493, 333);
    panel_->SetBevelOuter(bvLowered);
    panel_->SetColor(kPanelColour);
    panel_->SetParent(this);

    title_ = label(15, 16, 193, 28, product);
    title_->SetAutoSize(true);
    title_->Font.Name = "Arial Black";
    title_->Font.Size = -20;
    title_->Font.Color = clBlack;
    title_->ApplyFont();
    version_ = label(16, 40, 55, 18, LoadRStrG(kVersionText) + " " + fileVersionText(4));
    version_->SetAutoSize(true);
    version_->Font.Name = "Arial Black";
    version_->Font.Size = -13;
    version_->ApplyFont();
    label(16, 64, 83, 13, LoadRStrG(kNoticeText))->SetAutoSize(true);
    for (int i = 0; i < 4; ++i) {
        const Place& p = kNoticePlaces[i];
        // Notices keep their fixed boxes and wrap their text inside the given width instead of
        // auto-sizing.
        TLabel* notice = label(p.left, p.top, p.width, p.height, LoadRStrG(kNoticeTexts[i]));
        notice->SetWordWrap(true);
    }
    for (int i = 0; i < 3; ++i) {
        const Place& p = kLinkLabelPlaces[i];
        label(p.left, p.top, p.width, p.height, LoadRStrG(kLinkLabelTexts[i]) + ":");
    }
    // The web link shows its text; no address of another maker is given, so the links open only
    // what their texts are (web and mail addresses), and the contact lines stay empty.
    const GString linkTexts[3] = {LoadRStrG(kWebsiteLinkText), GString(), GString()};
    for (int i = 0; i < 3; ++i) {
        const Place& p = kLinkPlaces[i];
        // The links and the OK button are made with no owner, so the destructor deletes them.
        links_[i] = new GcWebLink(nullptr);
        links_[i]->setBounds(p.left, p.top, p.width, p.height);
        links_[i]->setCaption(linkTexts[i]);
        links_[i]->setParentWindow(panel_.get());
    }

    logo_ = std::make_unique<TImage>();
    // When the resource does not load, nothing is drawn, but the image is still placed on the
    // panel.
    if (std::unique_ptr<TBitmap> logo = loadResourceBitmap("BMP_ABOUT_LOGO")) {
        // The logo is copied into a 32-bit bitmap of the same size, and the image's bounds take
        // that size, so the picture is shown at its own dimensions.
        logo_->Bitmap()->SetPixelFormat(pf32bit);
        logo_->Bitmap()->SetSize(logo->GetWidth(), logo->GetHeight());
        logo_->Bitmap()->Canvas()->Draw(0, 0, logo.get());
        logo_->SetBounds(380, 28, logo->GetWidth(), logo->GetHeight());
    }
    logo_->SetParent(panel_.get());

    separator_ = std::make_unique<TBevel>();
    separator_->SetShape(bsTopLine);
    separator_->SetBounds(8, 288, 478, 41);
    separator_->SetParent(panel_.get());

    // The memory figures are read once, when the dialog is built, and are not refreshed while it
    // is open.
    GMemoryStatus status;
    memory_[0] = label(16, 296, 72, 13, MemoryLine(LoadRStrG(kPhysicalText), status.totalPhysical, status.availablePhysical));
    memory_[1] = label(16, 312, 84, 13, MemoryLine(LoadRStrG(kSwapText), status.totalPageFile, status.availablePageFile));
    // Auto-size lets the widths given above follow the length of each memory line.
    for (TLabel* m : memory_)
        m->SetAutoSize(true);

    ok_ = new GcButton(nullptr);
    ok_->setCaption(LoadRStrG(kOkText));
    ok_->setBounds(218, 344, 65, 25);
    ok_->setOnClick(new GFunctor1_void<TAboutBox, GcButton*>(this, &TAboutBox::okClicked));
    ok_->setParentWindow(this);
}

TAboutBox::~TAboutBox()
{
    // Only the objects made with no owner are deleted here. The unique_ptr members go after this
    // body in reverse declaration order, so the separator, the logo and the labels are destroyed
    // before the panel they sit on.
    delete ok_;
    for (GcWebLink* link : links_)
        delete link;
}

void TAboutBox::okClicked(GcButton*)
{
    // Setting the modal result ends ShowModal with mrOk, which closes the box.
    SetModalResult(mrOk);
}
