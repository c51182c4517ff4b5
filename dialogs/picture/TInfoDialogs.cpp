// The histogram and picture information dialogs.
#include "dialogs/picture/TInfoDialogs.h"

#include "imageio/exif/ExifTags.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GuiContext.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Grids.h"
#include "ui/controls/Histogram.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kMsgHistogram = 49574;
constexpr int kMsgChannels = 49622;
constexpr int kMsgCurves[4] = {49960, 49549, 49338, 49539};   // red, green, blue, grey
constexpr int kMsgCancel = 49185;
constexpr int kMsgOk = 49860;
constexpr int kMsgImageInformation = 49321;
constexpr int kMsgFile = 49356;
constexpr int kMsgImage = 49297;
constexpr int kMsgState = 50054;
constexpr int kMsgGeneral = 49216;
constexpr int kMsgExifData = 49470;
constexpr int kMsgYes = 49614;
constexpr int kMsgNo = 49788;
constexpr int kMsgUnknown = 50372;
constexpr int kMsgDpiHorizontal = 49389;
constexpr int kMsgDpiVertical = 49391;
// The captions of the fields, in the order of TPicInfoDialog::Field; 0: the text as it stands.
constexpr int kMsgFields[TPicInfoDialog::FieldCount] = {49362, 49364, 49543, 49242, 49535, 49722, 49850};

// The curves shown, for the program's run.
bool rememberedCurves[4] = {true, true, true, true};

} // namespace

namespace {

// The characters of a UTF-8 text, each its bytes.
std::vector<std::string> charactersOf(const std::string& text)
{
    // A lead byte of 0xF0 or more starts a four-byte character, 0xE0 or more a three-byte one, and
    // 0xC0 or more a two-byte one. Any other byte, including a continuation byte met on its own,
    // counts as a character of one byte.
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xF0)
            n = 4;
        else if (lead >= 0xE0)
            n = 3;
        else if (lead >= 0xC0)
            n = 2;
        // A sequence cut short at the end of the text is held to the bytes left. For example, a
        // text ending in a lone 0xE2 gets a last character of that one byte, and nothing is read
        // past the end.
        n = std::min(n, text.size() - i);
        chars.push_back(text.substr(i, n));
        i += n;
    }
    return chars;
}

// Concatenates count characters starting at from, and stops at the end of chars. A range past the
// end gives a shorter text, and a from past the end gives an empty one.
std::string joined(const std::vector<std::string>& chars, std::size_t from, std::size_t count)
{
    std::string text;
    for (std::size_t i = from; i < from + count && i < chars.size(); ++i)
        text += chars[i];
    return text;
}

} // namespace

GString shortenPath(const GString& path, int limit)
{
    // Characters, not bytes: a name in UTF-8 is cut between characters.
    const std::string text = path.c_str();
    // Only '/' separates the name. A path without one is treated as a name alone.
    const std::size_t slash = text.find_last_of('/');
    const std::vector<std::string> whole = charactersOf(text);
    const std::vector<std::string> name = charactersOf(slash == std::string::npos ? text : text.substr(slash + 1));
    // A limit below 6 is treated as 6, so the three leading characters and the three dots always
    // fit.
    const std::size_t n = std::size_t(std::max(limit, 6));
    // The name plus three dots does not fit. With n = 30 and a 40-character name, the result is
    // "..." followed by the name's last 27 characters.
    if (name.size() + 3 > n)
        return ("..." + joined(name, name.size() - (n - 3), n - 3)).c_str();
    // A path that fits is returned unchanged, as the GString it came in.
    if (whole.size() <= n)
        return path;
    // With n = 30, a 10-character name and a 50-character path, the result is the first 3
    // characters, "...", then the last 24 characters: exactly 30.
    return (joined(whole, 0, 3) + "..." + joined(whole, whole.size() - (n - 6), n - 6)).c_str();
}

// ---- Histogram ----------------------------------------------------------------------------------

THistogrammDialog::THistogrammDialog(TForm*, PM::Picture* picture) : DialogSkinForm(nullptr, true)
{
    SetCaption(LoadRStrG(kMsgHistogram));
    SetFormSize(GSize(365 + GetNcWidth(false), 164 + GetNcHeight(false)));
    PlaceOnMainWindow();

    histogram_ = std::make_unique<THistogram>();
    histogram_->SetBounds(8, 8, 250, 121);
    histogram_->SetParent(this);
    group_ = std::make_unique<TGroupBox>();
    group_->SetText(LoadRStrG(kMsgChannels).c_str());
    group_->SetBounds(268, 8, 93, 113);
    group_->SetParent(this);
    // The grey box sits 6 pixels lower than a step of 20 would place it, apart from the three
    // colour boxes.
    const int tops[4] = {18, 38, 58, 84};
    for (int c = 0; c < 4; ++c) {
        boxes_[c] = std::make_unique<TCheckBox>();
        boxes_[c]->SetText(LoadRStrG(kMsgCurves[c]).c_str());
        boxes_[c]->SetBounds(12, tops[c], 75, 17);
        boxes_[c]->SetParent(group_.get());
        // This first state is replaced below by what the histogram reports.
        boxes_[c]->SetChecked(true);
    }
    close_ = std::make_unique<GcButton>(nullptr);
    close_->setCaption(LoadRStrG(kMsgCancel));
    close_->setBounds(146, 136, 73, 25);
    close_->setParentWindow(this);
    // Closing ends the modal loop with mrOk; the dialog changes nothing in the picture.
    close_->setOnClick(new GFunctor1_void<THistogrammDialog, GcButton*>(this, &THistogrammDialog::CloseClick));

    // Without a picture the empty histogram shows every curve, whatever was switched off before.
    bool curves[4] = {true, true, true, true};
    // A picture without a current layer is handled like no picture: the counts stay as the control
    // made them and all curves show.
    if (PM::Layer* layer = picture ? picture->currentLayer() : nullptr) {
        // The counts are zeroed first, so the table starts from nothing whatever the control held
        // before the layer's pixel map fills it.
        std::fill(std::begin(histogram_->FHistogram), std::end(histogram_->FHistogram), 0);
        layer->pixMap(false)->histogram(histogram_->FHistogram);
        // The remembered curves apply only when there is something to show.
        std::copy(std::begin(rememberedCurves), std::end(rememberedCurves), curves);
    }
    histogram_->SetRed(curves[0]);
    histogram_->SetGreen(curves[1]);
    histogram_->SetBlue(curves[2]);
    histogram_->SetGray(curves[3]);
    // The boxes show what the histogram reports after the setters, not the values asked for.
    const bool shown[4] = {histogram_->Red(), histogram_->Green(), histogram_->Blue(), histogram_->Gray()};
    for (int c = 0; c < 4; ++c) {
        boxes_[c]->SetChecked(shown[c]);
        // The handlers are bound after the boxes are checked, so setting the first state calls no
        // BoxClick and leaves the remembered curves alone.
        boxes_[c]->OnClick = [this, c](TWinControl*) { BoxClick(c); };
    }
}

THistogrammDialog::~THistogrammDialog() = default;

void THistogrammDialog::CloseClick(GcButton*)
{
    SetModalResult(mrOk);
}

void THistogrammDialog::ResetRemembered()
{
    // Every later dialog with a picture starts again with all four curves shown.
    std::fill(std::begin(rememberedCurves), std::end(rememberedCurves), true);
}

void THistogrammDialog::BoxClick(int curve)
{
    const bool on = boxes_[curve]->Checked();
    switch (curve) {
    // The remembered value is read back from the histogram, so the next dialog starts from what
    // this one showed.
    case 0: histogram_->SetRed(on); rememberedCurves[0] = histogram_->Red(); break;
    case 1: histogram_->SetGreen(on); rememberedCurves[1] = histogram_->Green(); break;
    case 2: histogram_->SetBlue(on); rememberedCurves[2] = histogram_->Blue(); break;
    default: histogram_->SetGray(on); rememberedCurves[3] = histogram_->Gray(); break;
    }
}

// ---- Picture information ------------------------------------------------------------------------

TPicInfoDialog::TPicInfoDialog(TForm*, PM::Picture* picture) : DialogSkinForm(nullptr, true), picture_(picture)
{
    SetCaption(LoadRStrG(kMsgImageInformation));
    SetFormSize(GSize(404 + GetNcWidth(false), 216 + GetNcHeight(false)));
    PlaceOnMainWindow();

    pages_ = std::make_unique<TPageControl>();
    pages_->SetBounds(8, 8, 388, 174);
    pages_->SetParent(this);
    generalSheet_ = std::make_unique<TTabSheet>();
    generalSheet_->Caption = LoadRStrG(kMsgGeneral).c_str();
    generalSheet_->SetPageControl(pages_.get());
    exifSheet_ = std::make_unique<TTabSheet>();
    exifSheet_->Caption = LoadRStrG(kMsgExifData).c_str();
    exifSheet_->SetPageControl(pages_.get());

    // Each group is made on the general sheet with the designed bounds. Arrange moves and widens
    // the groups afterwards.
    auto group = [this](int textId, int left, int top, int width, int height) {
        auto g = std::make_unique<TGroupBox>();
        g->SetText(LoadRStrG(textId).c_str());
        g->SetBounds(left, top, width, height);
        g->SetParent(generalSheet_.get());
        return g;
    };
    fileBox_ = group(kMsgFile, 6, 4, 368, 56);
    picBox_ = group(kMsgImage, 6, 62, 180, 78);
    statusBox_ = group(kMsgState, 194, 62, 180, 78);
    struct Place {
        TGroupBox* box;
        int top;
    };
    // The entries follow the order of Field. The file group and the picture group hold two rows
    // each and the status group three, at tops 16, 34 and 52.
    const Place places[FieldCount] = {{fileBox_.get(), 16}, {fileBox_.get(), 34}, {picBox_.get(), 16},
                                      {picBox_.get(), 34},  {statusBox_.get(), 16}, {statusBox_.get(), 34},
                                      {statusBox_.get(), 52}};
    for (int f = 0; f < FieldCount; ++f) {
        captions_[f] = std::make_unique<TLabel>();
        captions_[f]->SetAutoSize(true);
        // "Saved:" carries its colon already.
        std::string caption = LoadRStrG(kMsgFields[f]).c_str();
        // A caption without a trailing colon gets one, so an empty text becomes ":".
        if (caption.empty() || caption.back() != ':')
            caption += ":";
        captions_[f]->SetCaption(caption);
        // Auto-size has already measured the caption, so its own width and height are kept.
        captions_[f]->SetBounds(10, places[f].top, captions_[f]->Width(), captions_[f]->Height());
        captions_[f]->SetParent(places[f].box);
        // A value takes the room its text needs; Arrange places it and makes room for it.
        values_[f] = std::make_unique<TLabel>();
        values_[f]->SetAutoSize(true);
        values_[f]->SetParent(places[f].box);
    }

    exifGrid_ = std::make_unique<TStringGrid>();
    exifGrid_->SetParent(exifSheet_.get());
    exifGrid_->SetBounds(0, 0, 380, 140);
    // There are no fixed rows, so every row is an Exif entry.
    exifGrid_->FixedRows = 0;
    exifGrid_->DefaultRowHeight = 16;
    exifGrid_->SetColCount(2);
    exifGrid_->SetColWidth(0, 136);
    exifGrid_->SetColWidth(1, 136);

    ok_ = std::make_unique<GcButton>(nullptr);
    ok_->setCaption(LoadRStrG(kMsgOk));
    ok_->setBounds(172, 190, 73, 25);
    ok_->setParentWindow(this);
    ok_->setOnClick(new GFunctor1_void<TPicInfoDialog, GcButton*>(this, &TPicInfoDialog::OkClick));
    // The values must be set before Arrange, because Arrange measures the value labels to size the
    // groups.
    ShowPicture();
    Arrange();
}

void TPicInfoDialog::Arrange()
{
    // The designed layout is the least the dialog takes; long values (a wide file name, a
    // resolution with many digits, a long file type) widen their group, and the page and the
    // dialog follow.
    constexpr int kCaptionLeft = 10, kGap = 6, kMargin = 6, kFirstRow = 16, kRowStep = 18, kBelow = 8;
    struct Group {
        std::vector<Field> rows;
        int valueLeft, width, height;
    };
    // The starting value column, width and height are the designed layout. They only grow below.
    Group file{{FileName, DataType}, 90, 368, 56};
    Group pic{{Size, Resolution}, 80, 180, 78};
    Group status{{Saved, Mask, Objects}, 80, 180, 78};
    for (Group* g : {&file, &pic, &status}) {
        for (Field f : g->rows)
            g->valueLeft = std::max(g->valueLeft, kCaptionLeft + captions_[f]->Width() + kGap);
        int top = kFirstRow;
        for (Field f : g->rows) {
            TLabel& caption = *captions_[f];
            TLabel& value = *values_[f];
            caption.SetBounds(kCaptionLeft, top, caption.Width(), caption.Height());
            value.SetBounds(g->valueLeft, top, value.Width(), value.Height());
            g->width = std::max(g->width, g->valueLeft + value.Width() + kMargin);
            const int rowHeight = std::max(caption.Height(), value.Height());
            g->height = std::max(g->height, top + rowHeight + kBelow);
            // Rows are at least 18 apart, and further apart for a taller value such as the
            // two-line resolution.
            top += std::max(kRowStep, rowHeight + 2);
        }
    }
    // The two lower groups share one height, and their right edge is the file group's.
    constexpr int kLeft = 6, kTop = 4, kSpace = 8;
    // Example: picture group 180 wide, status group 200 and file group 368. The file group becomes
    // max(368, 388) = 388, and the status group 388 − 180 − 8 = 200. A file group of 420 instead
    // widens the status group to 232.
    file.width = std::max(file.width, pic.width + kSpace + status.width);
    status.width = file.width - pic.width - kSpace;
    const int lowerHeight = std::max(pic.height, status.height);
    const int lowerTop = kTop + file.height + 2;
    fileBox_->SetBounds(kLeft, kTop, file.width, file.height);
    picBox_->SetBounds(kLeft, lowerTop, pic.width, lowerHeight);
    statusBox_->SetBounds(kLeft + pic.width + kSpace, lowerTop, status.width, lowerHeight);

    // The sheet lies 4 pixels inside the page below the tabs, and keeps 4 pixels below the groups.
    const TRect page = pages_->PageRect();
    // The page control never shrinks below its designed size.
    const int pagesWidth = std::max(pages_->Width(), kLeft + file.width + kLeft + 8);
    const int pagesHeight = std::max(pages_->Height(), page.Top + lowerTop + lowerHeight + 4 + 8);
    pages_->SetBounds(8, 8, pagesWidth, pagesHeight);
    // The Exif grid takes the sheet's full area.
    exifGrid_->SetBounds(0, 0, generalSheet_->Width(), generalSheet_->Height());

    // The client area never goes below the designed 404 × 216.
    const int clientWidth = std::max(404, 8 + pagesWidth + 8);
    const int clientHeight = std::max(216, 8 + pagesHeight + 8 + 25 + 1);
    // The button stays centred: a client 460 wide moves it by (460 − 404) / 2 = 28, to 200.
    ok_->setBounds(172 + (clientWidth - 404) / 2, 8 + pagesHeight + 8, 73, 25);
    SetFormSize(GSize(clientWidth + GetNcWidth(false), clientHeight + GetNcHeight(false)));
    // The dialog is placed again, because its size may have changed.
    PlaceOnMainWindow();
}

TPicInfoDialog::~TPicInfoDialog() = default;

void TPicInfoDialog::OkClick(GcButton*)
{
    SetModalResult(mrOk);
}

std::string TPicInfoDialog::Text(Field field) const
{
    return values_[field]->Caption();
}

TGroupBox* TPicInfoDialog::GroupOf(Field field) const
{
    // This relies on the order of Field. FileName and DataType are in the file group, Size and
    // Resolution in the picture group, and the rest in the status group.
    return field <= DataType ? fileBox_.get() : field <= Resolution ? picBox_.get() : statusBox_.get();
}

void TPicInfoDialog::ShowPicture()
{
    // Without a picture every value stays empty and the Exif tab keeps its empty grid.
    if (!picture_)
        return;
    const PM::Picture& p = *picture_;
    values_[Size]->SetCaption(std::to_string(p.width()) + " x " + std::to_string(p.height()));
    values_[FileName]->SetCaption(shortenPath(p.fileName(), 30).c_str());
    char resolution[256];
    // The text has two lines, each value with two decimals. snprintf cuts anything beyond 255
    // bytes.
    std::snprintf(resolution, sizeof resolution, "%.2f %s\n%.2f %s", p.resolutionX(),
                  LoadRStrG(kMsgDpiHorizontal).c_str(), p.resolutionY(), LoadRStrG(kMsgDpiVertical).c_str());
    values_[Resolution]->SetCaption(resolution);
    const LoaderSrv* loader = guiContext().loaderSrv;
    // The type is "unknown" when the format is 0 or there is no loader service to name it.
    values_[DataType]->SetCaption(p.format() != 0 && loader ? loader->formatName(GImageFormat(p.format())).c_str()
                                                             : LoadRStrG(kMsgUnknown).c_str());
    const GString yes = LoadRStrG(kMsgYes), no = LoadRStrG(kMsgNo);
    // Saved answers the opposite of isModified.
    values_[Saved]->SetCaption((p.isModified() ? no : yes).c_str());
    values_[Mask]->SetCaption((p.hasSelection() ? yes : no).c_str());
    // The count shown is the number of layers less one.
    values_[Objects]->SetCaption(std::to_string(p.layerCount() - 1));

    const ExifTags* exif = p.exif();
    // Without Exif entries the Exif sheet is detached from the page control, so only the general
    // tab shows.
    if (!exif || exif->mainMap.isEmpty()) {
        exifSheet_->SetPageControl(nullptr);
        return;
    }
    exifGrid_->SetRowCount(int(exif->mainMap.size()));
    // Ten pixels is the least width the value column gets.
    int row = 0, widest = 10;
    TCanvas* canvas = exifGrid_->Canvas;
    for (const auto& [id, tag] : exif->mainMap) {
        exifGrid_->SetCell(0, row, tag->name.c_str());
        exifGrid_->SetCell(1, row, tag->value.c_str());
        // Without a canvas the text cannot be measured, and the column keeps the floor.
        if (canvas)
            widest = std::max(widest, canvas->TextWidth(tag->value.c_str()));
        ++row;
    }
    // The value column gets 16 pixels beyond its widest text. The name column stays at 136.
    exifGrid_->SetColWidth(1, widest + 16);
}
