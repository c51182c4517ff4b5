// The brush window and the tip chooser.
#include "canvas/brush/BrushDialog.h"

#include "canvas/brush/Brush.h"
#include "canvas/brush/BrushSrv.h"
#include "canvas/tools/ToolModeSrv.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GModule.h"
#include "libs/GCL/GSmallFile.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "libs/GUI/GcTrackBar.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/Config.h"
#include "ui/ClampedInt.h"
#include "ui/skin/EditDlg.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr int kCaptionText = 49891;
constexpr int kNoOptionsText = 50334;
constexpr int kSaveText = 50032;
constexpr int kDeleteText = 49700;
constexpr int kBrushNameText = 49898;
constexpr int kSaveBrushText = 49893;
constexpr int kNameTakenText = 49448;
// The tool whose brush shows when the window is made: the paint brush.
constexpr ToolModeID kPaintTool = ToolModeID(11);
constexpr int kPreviewSide = 64;
constexpr TColor kMagenta = 0xFF00FF;

// One number field: its page, label text (0 none), whether a colon follows, range, place.
struct FieldRow {
    TBrushDialog::Param param;
    int page;
    int textId;
    bool colon;
    int min, max;
    int top;
};
// The flattening's field takes 0..100 and its arrows 0..99.
constexpr FieldRow kFields[] = {
    {TBrushDialog::Size, 0, 49543, true, 1, 200, 80},
    {TBrushDialog::Flat, 0, 49418, false, 0, 100, 56},
    {TBrushDialog::Rotate, 0, 49392, true, 0, 359, 104},
    {TBrushDialog::Soft, 0, 50175, false, 0, 100, 128},
    {TBrushDialog::Step, 0, 49187, true, 1, 5000, 152},
    {TBrushDialog::Pressure, 0, 49400, true, 1, 100, 176},
    {TBrushDialog::Spray, 0, 49410, false, 0, 100, 200},
    {TBrushDialog::Change, 1, 49484, false, 0, 100, 8},
    {TBrushDialog::Hold, 1, 49483, false, 0, 100, 32},
    {TBrushDialog::Smear, 1, 49987, false, 0, 100, 56},
    {TBrushDialog::Fader, 1, 49248, true, 0, 100, 80},
    {TBrushDialog::Dots, 2, 49233, true, 1, 100, 8},
    {TBrushDialog::DotRadius, 2, 49921, true, 0, 100, 32},
    {TBrushDialog::DotHue, 2, 49532, true, 0, 100, 148},
    {TBrushDialog::DotSat, 2, 0, false, 0, 100, 170},
    {TBrushDialog::DotBright, 2, 0, false, 0, 100, 192},
    {TBrushDialog::OrbitNum, 3, 49235, true, 1, 100, 30},
    {TBrushDialog::OrbitRadius, 3, 49921, true, 0, 100, 54},
    {TBrushDialog::OrbitRotSpeed, 3, 50104, false, 0, 100, 78},
    {TBrushDialog::OrbitGrowAm, 3, 49923, true, 0, 100, 102},
    {TBrushDialog::OrbitSpeedGrow, 3, 50124, false, 0, 100, 126},
};
// One row per Param; only the count is checked here, while fieldOf also relies on each row sitting
// at its own param's index.
static_assert(std::size(kFields) == TBrushDialog::ParamCount);

// The pages: "Shape", "Color", "Dots", "Orbitals", "Templates".
constexpr int kPageTexts[] = {49512, 49477, 50092, 49867, 50287};

const FieldRow& fieldOf(TBrushDialog::Param p)
{
    // Indexes the table by Param, so the rows must stay in the enum's order.
    return kFields[p];
}

// The fields read when they are left instead of at every change.
bool readOnExit(TBrushDialog::Param p)
{
    // These two get an OnExit handler, every other field an OnChange handler.
    return p == TBrushDialog::Size || p == TBrushDialog::Step;
}

bool redrawsPreview(TBrushDialog::Param p)
{
    // The five whose setters go through setTipParam and rebuild the working tip, so only they
    // change the preview.
    return p == TBrushDialog::Size || p == TBrushDialog::Pressure || p == TBrushDialog::Soft ||
           p == TBrushDialog::Rotate || p == TBrushDialog::Flat;
}

GFileName defaultTipFile()
{
    // Used when the window is given no tip file.
    return GFileName((moduleFolder() + "Brushes/brshp.dat").c_str());
}

void putPixel(TBitmap& b, int x, int y, int grey)
{
    // Writes the grey into the three colour bytes of a pixel; any format other than 24-bit is
    // taken as 4 bytes per pixel.
    auto* row = static_cast<std::uint8_t*>(b.ScanLine(y));
    const int bpp = b.PixelFormat() == pf24bit ? 3 : 4;
    for (int k = 0; k < 3; ++k)
        row[x * bpp + k] = std::uint8_t(grey);
}

} // namespace

// ---- TBitmapChooser -----------------------------------------------------------------------------

std::vector<TBitmapChooser::Tip> TBitmapChooser::readTips(const std::uint8_t* data, std::size_t size)
{
    // Each record is "TBS\n", a 32-bit little-endian side n, then n x n bytes row by row; reading
    // stops at kMaxTips records, at a missing tag or at a bad side, and the tips read before are
    // kept.
    std::vector<Tip> tips;
    std::size_t at = 0;
    while (tips.size() < std::size_t(kMaxTips)) {
        // at never passes size, since each advance is checked first, so size - at cannot wrap.
        if (size - at < 8 || std::memcmp(data + at, "TBS\n", 4) != 0)
            break;
        std::int32_t n = 0;
        // Bytes assembled high to low: 20 00 00 00 gives a side of 32.
        for (int k = 3; k >= 0; --k)
            n = std::int32_t(std::uint32_t(n) << 8 | data[at + 4 + std::size_t(k)]);
        // A side outside the brush sizes, or a tip longer than the bytes left, ends the file.
        if (n < 1 || n > BrushSrv::maxTipSize || std::uint64_t(n) * std::uint64_t(n) > size - at - 8)
            break;
        Tip tip;
        tip.side = n;
        tip.bytes.assign(data + at + 8, data + at + 8 + std::size_t(n) * std::size_t(n));
        tips.push_back(std::move(tip));
        // Moves past the tag, the side and the tip bytes to the next record.
        at += 8 + std::size_t(n) * std::size_t(n);
    }
    return tips;
}

std::unique_ptr<TBitmap> TBitmapChooser::MakeGlyph(const Tip& tip)
{
    auto glyph = std::make_unique<TBitmap>();
    glyph->SetPixelFormat(pf24bit);
    glyph->SetSize(32, 32);
    const int n = tip.side;
    // Tips wider than the 32 x 32 glyph are box-averaged: n = 100 gives scale 0.32, so glyph row 0
    // averages tip rows 0..2 and row 1 rows 3..5; an empty box shows white.
    if (n > 32) {
        const double scale = 32.0 / n;
        for (int y = 0; y < 32; ++y) {
            const int y0 = int(y / scale), y1 = std::min(int((y + 1) / scale), n);
            for (int x = 0; x < 32; ++x) {
                const int x0 = int(x / scale), x1 = std::min(int((x + 1) / scale), n);
                long sum = 0, count = 0;
                for (int yy = y0; yy < y1; ++yy)
                    for (int xx = x0; xx < x1; ++xx) {
                        sum += tip.bytes[std::size_t(yy) * std::size_t(n) + std::size_t(xx)];
                        ++count;
                    }
                // Inverted so ink shows dark on white.
                putPixel(*glyph, x, y, 255 - int(count ? sum / count : 0));
            }
        }
        TCanvas* c = glyph->Canvas();
        c->Font->Name = "Arial";
        c->Font->Size = 8;
        c->Font->Style = TFontStyles(fsBold);
        c->Font->Color = clRed;
        c->Brush->Style = bsClear;
        // Shrunk glyphs carry their true side in red; the brush style is set back to solid
        // afterwards.
        c->TextOut(1, 20, std::to_string(n));
        c->Brush->Style = bsSolid;
    } else {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                putPixel(*glyph, x, y, 255);
        // Smaller tips sit 1:1 in the middle of a white glyph: n = 20 gives an offset of 6.
        const int off = (32 - n) / 2;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                putPixel(*glyph, off + x, off + y, 255 - tip.bytes[std::size_t(y) * std::size_t(n) + std::size_t(x)]);
    }
    return glyph;
}

TBitmapChooser::TBitmapChooser(TBrushDialog* dialog, const GFileName& tipFile) : TForm(nullptr), dialog_(dialog)
{
    // The chooser has no owner; a 136-wide view holds the content panel of buttons, with the
    // scroll bar beside it moving the panel.
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetBounds(0, 0, 146, 218);
    view_ = std::make_unique<TCustomPanel>();
    view_->SetBevelOuter(bvNone);
    view_->SetBounds(0, 0, 136, 218);
    view_->SetParent(this);
    content_ = std::make_unique<TCustomPanel>();
    content_->SetBevelOuter(bvNone);
    content_->SetParent(view_.get());
    scroll_ = std::make_unique<TScrollBar>();
    scroll_->SetKind(sbVertical);
    scroll_->SetBounds(136, 0, 10, 218);
    scroll_->SetParent(this);
    scroll_->SmallChange = kButtonSide;
    scroll_->LargeChange = 218;
    scroll_->OnScroll = [this](TScrollBar*, TScrollCode, int&) { scrolled(); };

    // An empty file name falls back to the default tip file.
    const std::string path = (tipFile.isEmpty() ? defaultTipFile() : tipFile).c_str();
    std::string bytes;
    // A file that cannot be read or is empty leaves no tips and so no buttons.
    if (readSmallFile(path, smallfile::kBrushesCap, bytes) == GSmallFileRead::Read && !bytes.empty()) {
        // The chooser takes at most 256 tips of at most 200 x 200 bytes: no more than that counts.
        constexpr std::size_t kMostBytes = std::size_t(kMaxTips) * (8 + 200 * 200);
        tips_ = readTips(reinterpret_cast<const std::uint8_t*>(bytes.data()), std::min(kMostBytes, bytes.size()));
    }
    for (int i = 0; i < TipCount(); ++i) {
        auto button = std::make_unique<TSpeedButton>();
        button->Flat = true;
        // Four buttons to a row, each kButtonSide square.
        button->SetBounds(kButtonSide * (i % 4), kButtonSide * (i / 4), kButtonSide, kButtonSide);
        std::unique_ptr<TBitmap> glyph = MakeGlyph(tips_[std::size_t(i)]);
        button->SetGlyph(glyph.get());
        // Each button captures its own index for TipButtonClick.
        button->OnClick = [this, i](TWinControl*) { TipButtonClick(i); };
        button->SetParent(content_.get());
        buttons_.push_back(std::move(button));
    }
    // The content is at least as high as the view; the scroll maximum is 0 when every button fits.
    content_->SetBounds(0, 0, 136, std::max(ContentHeight(), 218));
    scroll_->SetMin(0);
    scroll_->SetMax(std::max(0, ContentHeight() - 218));
    // Clicking outside the chooser hides it.
    OnDeactivate = [this](TWinControl*) { Hide(); };
}

TBitmapChooser::~TBitmapChooser()
{
    // The handlers that capture this are cleared before the members go.
    OnDeactivate = nullptr;
    scroll_->OnScroll = nullptr;
}

int TBitmapChooser::ContentHeight() const
{
    // Rows are rounded up: 9 tips take 3 rows.
    return TipCount() == 0 ? 0 : ((TipCount() - 1) / 4) * kButtonSide + kButtonSide;
}

void TBitmapChooser::scrolled()
{
    // The content moves up by the scroll position inside the fixed view.
    content_->SetBounds(0, -scroll_->Position(), content_->Width(), content_->Height());
}

void TBitmapChooser::TipButtonClick(int index)
{
    // An index outside the tips read does nothing.
    if (index < 0 || index >= TipCount())
        return;
    ToolModeSrv* tools = toolModeSrv();
    ToolMode* mode = tools ? tools->current(false) : nullptr;
    // The tip goes to the current tool's brush; with no tool or no brush only the chooser closes.
    PM::Brush* brush = mode ? mode->brush() : nullptr;
    if (brush) {
        const Tip& tip = tips_[std::size_t(index)];
        // Softening a tip of a new side works from the unsoftened tip.
        const int soft = brush->soft();
        brush->setSoft(0);
        // setTip rebuilds at the old size without notifying; setSize then sets the size to the
        // tip's side, so the new tip draws 1:1, and does nothing when the size already matches.
        brush->setTip(tip.bytes.data(), tip.side);
        brush->setSize(tip.side);
        // Putting the softness back rebuilds once more, now from the unsoftened tip at its own
        // side; a softness of 0 was never changed.
        brush->setSoft(soft);
    }
    // Hides the chooser, gives focus back to the window and refreshes every field from the brush.
    Hide();
    if (dialog_) {
        dialog_->SetFocus();
        dialog_->UpdateControls();
    }
}

// ---- TBrushDialog -------------------------------------------------------------------------------

void TBrushDialog::Range(Param p, int& min, int& max)
{
    // Both values come from the field table.
    min = fieldOf(p).min;
    max = fieldOf(p).max;
}

TBrushDialog::TBrushDialog(TForm* owner, const GFileName& tipFile) : TForm(owner), tipFile_(tipFile)
{
    SetCaption(LoadRStrG(kCaptionText).c_str());
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetColor(TColor(theConfig.panelColor.toColorRef()));
    // The window and its page control share one size.
    SetBounds(0, 0, 199, 233);

    noOptions_ = std::make_unique<TLabel>();
    noOptions_->SetCaption(LoadRStrG(kNoOptionsText).c_str());
    noOptions_->SetBounds(8, 8, 183, 40);
    noOptions_->SetParent(this);
    noOptions_->SetVisible(false);

    pages_ = std::make_unique<TPageControl>();
    pages_->MultiLine = true;
    pages_->SetBounds(0, 0, 199, 233);
    pages_->SetParent(this);
    for (int textId : kPageTexts) {
        auto sheet = std::make_unique<TTabSheet>();
        sheet->Caption = LoadRStrG(textId).c_str();
        sheet->SetPageControl(pages_.get());
        sheets_.push_back(std::move(sheet));
    }
    // Page 0 holds the preview button and the shape fields.
    TTabSheet* shapePage = sheets_[0].get();

    shape_ = std::make_unique<TSpeedButton>();
    shape_->SetBounds(4, 4, 70, 70);
    {
        // A blank 64 x 64 glyph until UpdatePreview draws the tip.
        TBitmap glyph;
        glyph.SetPixelFormat(pf24bit);
        glyph.SetSize(kPreviewSide, kPreviewSide);
        shape_->SetGlyph(&glyph);
    }
    shape_->OnClick = [this](TWinControl*) { shapeClick(); };
    shape_->SetParent(shapePage);

    for (const FieldRow& f : kFields) {
        TTabSheet* page = sheets_[std::size_t(f.page)].get();
        // Shape fields sit right of the preview button, those on other pages at the left edge.
        const int left = f.page == 0 ? 80 : 8;
        if (f.textId) {
            auto label = std::make_unique<TLabel>();
            GString text = LoadRStrG(f.textId);
            if (f.colon)
                text += ":";
            label->SetCaption(text.c_str());
            // The hue label sits above the hue, saturation and brightness rows and is wider, as
            // the other two rows have no label of their own.
            const bool above = f.param == DotHue;
            label->SetBounds(left, above ? f.top - 16 : f.top + 3, above ? 120 : 80, 13);
            label->SetParent(page);
            labels_.push_back(std::move(label));
        }
        auto edit = std::make_unique<TEdit>();
        const int editLeft = f.page == 0 ? 144 : 120;
        // The step field is wider, since its range reaches 5000.
        edit->SetBounds(editLeft, f.top, f.param == Step ? 33 : 25, 21);
        edit->SetParent(page);
        const Param p = f.param;
        if (readOnExit(p))
            edit->OnExit = [this, p](TWinControl*) { editChanged(p, true); };
        else
            edit->OnChange = [this, p](TWinControl*) { editChanged(p, false); };
        auto arrows = std::make_unique<TUpDown>();
        arrows->SetBounds(editLeft + edit->Width(), f.top, 15, 21);
        arrows->Min = f.min;
        // The flattening's arrows stop at 99, while its field takes up to 100.
        arrows->Max = p == Flat ? 99 : f.max;
        TEdit* e = edit.get();
        // Moving the arrows writes their value into the field's text.
        arrows->Associate = [e](int v) { e->SetText(std::to_string(v)); };
        arrows->OnChangingEx = [this, p](TUpDown*, bool& allow, int value, TUpDownDirection) {
            arrowsChanging(p, allow, value);
        };
        arrows->SetParent(page);
        edits_[p] = std::move(edit);
        arrows_[p] = std::move(arrows);
    }

    // Makes one check box on a page, whose clicks go to checkClicked with the box itself.
    auto check = [this](std::unique_ptr<TCheckBox>& box, TTabSheet* page, int textId, int top) {
        box = std::make_unique<TCheckBox>();
        box->SetText(LoadRStrG(textId).c_str());
        box->SetBounds(8, top, 180, 17);
        box->SetParent(page);
        TCheckBox* b = box.get();
        box->OnClick = [this, b](TWinControl*) { checkClicked(b); };
    };
    check(dotLinear_, sheets_[2].get(), 49683, 56);
    check(orbits_, sheets_[3].get(), 49868, 8);
    check(orbitsMiddle_, sheets_[3].get(), 49758, 152);

    const int rangeTexts[3] = {49481, 49973, 49556};
    for (int i = 0; i < 3; ++i) {
        auto label = std::make_unique<TLabel>();
        label->SetCaption(LoadRStrG(rangeTexts[i]).c_str());
        label->SetBounds(8, 78 + 20 * i + 3, 70, 13);
        label->SetParent(sheets_[2].get());
        labels_.push_back(std::move(label));
        // Three bars, 0..255, for the maxima of dot hue, saturation and brightness in that order;
        // they are held as raw pointers and deleted in the destructor.
        rangeBars_[i] = new GcTrackBar(nullptr);
        rangeBars_[i]->setMin(0);
        rangeBars_[i]->setMax(255);
        rangeBars_[i]->setPosition(0, false);
        rangeBars_[i]->setBounds(78, 78 + 20 * i, 80, 20);
        rangeBars_[i]->setOnChange(
            new GFunctor2_void<TBrushDialog, GcTrackBar*, bool>(this, &TBrushDialog::rangeBarChanged));
        rangeBars_[i]->setParentWindow(sheets_[2].get());
        rangeLabels_[i] = std::make_unique<TLabel>();
        rangeLabels_[i]->SetBounds(162, 78 + 20 * i + 3, 28, 13);
        rangeLabels_[i]->SetParent(sheets_[2].get());
    }

    templates_ = std::make_unique<TStringGrid>();
    templates_->FixedRows = 0;
    templates_->SetColCount(1);
    templates_->SetColWidth(0, 170);
    templates_->DefaultRowHeight = 16;
    templates_->SetRowCount(1);
    templates_->SetBounds(6, 6, 180, 144);
    templates_->SetParent(sheets_[4].get());
    // A left click on a cell picks that row's template.
    templates_->OnMouseDown = [this](TWinControl*, TMouseButton button, TShiftState, int x, int y) {
        int col = 0, row = 0;
        if (button == mbLeft && templates_->MouseToCell(x, y, col, row))
            TemplatesListBoxClick(row);
    };

    // Both buttons are held as raw pointers and deleted in the destructor.
    saveButton_ = new GcButton(nullptr);
    saveButton_->setCaption(LoadRStrG(kSaveText) + "...");
    saveButton_->setBounds(6, 155, 89, 25);
    saveButton_->setOnClick(new GFunctor1_void<TBrushDialog, GcButton*>(this, &TBrushDialog::saveClicked));
    saveButton_->setParentWindow(sheets_[4].get());
    deleteButton_ = new GcButton(nullptr);
    deleteButton_->setCaption(LoadRStrG(kDeleteText) + "...");
    deleteButton_->setBounds(100, 155, 84, 25);
    deleteButton_->setOnClick(new GFunctor1_void<TBrushDialog, GcButton*>(this, &TBrushDialog::deleteClicked));
    deleteButton_->setParentWindow(sheets_[4].get());
    // Delete stays off until a template the user made is chosen.
    deleteButton_->setEnabled(false);

    // The list is filled first; the window then shows the paint tool's brush, or the "no options"
    // label without one.
    FillTemplates();
    ToolModeSrv* tools = toolModeSrv();
    ToolMode* paint = tools ? tools->mode(kPaintTool) : nullptr;
    SetBrush(paint ? paint->brush() : nullptr);
}

TBrushDialog::~TBrushDialog()
{
    // The handlers that capture this are cleared before the controls go.
    for (auto& e : edits_)
        if (e) {
            e->OnChange = nullptr;
            e->OnExit = nullptr;
        }
    templates_->OnMouseDown = nullptr;
    for (GcTrackBar* bar : rangeBars_)
        delete bar;
    delete saveButton_;
    delete deleteButton_;
}

int TBrushDialog::paramValue(Param p) const
{
    // brush_ must not be null; every caller checks it first. ParamCount reads as 0.
    const PM::Brush& b = *brush_;
    switch (p) {
    case Size: return b.size();
    case Flat: return b.flat();
    case Rotate: return b.rotate();
    case Soft: return b.soft();
    case Step: return b.step();
    case Pressure: return b.pressure();
    case Spray: return b.spray();
    case Change: return b.change();
    case Hold: return b.hold();
    case Smear: return b.smear();
    case Fader: return b.fader();
    case Dots: return b.dots();
    case DotRadius: return b.dotRadius();
    case DotHue: return b.dotHue();
    case DotSat: return b.dotSat();
    case DotBright: return b.dotBright();
    case OrbitNum: return b.orbitNum();
    case OrbitRadius: return b.orbitRadius();
    case OrbitRotSpeed: return b.orbitRotSpeed();
    case OrbitGrowAm: return b.orbitGrowAm();
    case OrbitSpeedGrow: return b.orbitSpeedGrow();
    case ParamCount: break;
    }
    return 0;
}

void TBrushDialog::setParam(Param p, int v)
{
    // The five tip-shaping setters rebuild the tip and can refuse a value the tip cannot take;
    // paramValue then still reads the old value.
    PM::Brush& b = *brush_;
    switch (p) {
    case Size: b.setSize(v); break;
    case Flat: b.setFlat(v); break;
    case Rotate: b.setRotate(v); break;
    case Soft: b.setSoft(v); break;
    case Step: b.setStep(v); break;
    case Pressure: b.setPressure(v); break;
    case Spray: b.setSpray(v); break;
    case Change: b.setChange(v); break;
    case Hold: b.setHold(v); break;
    case Smear: b.setSmear(v); break;
    case Fader: b.setFader(v); break;
    case Dots: b.setDots(v); break;
    case DotRadius: b.setDotRadius(v); break;
    case DotHue: b.setDotHue(v); break;
    case DotSat: b.setDotSat(v); break;
    case DotBright: b.setDotBright(v); break;
    case OrbitNum: b.setOrbitNum(v); break;
    case OrbitRadius: b.setOrbitRadius(v); break;
    case OrbitRotSpeed: b.setOrbitRotSpeed(v); break;
    case OrbitGrowAm: b.setOrbitGrowAm(v); break;
    case OrbitSpeedGrow: b.setOrbitSpeedGrow(v); break;
    case ParamCount: break;
    }
}

void TBrushDialog::SetBrush(PM::Brush* brush)
{
    // Visibility is set before the comparison, so a null brush always shows the "no options"
    // label.
    pages_->SetVisible(brush != nullptr);
    noOptions_->SetVisible(brush == nullptr);
    if (!brush) {
        brush_ = nullptr;
        return;
    }
    // The same brush again leaves the controls as they are.
    if (brush == brush_)
        return;
    // A different brush forgets the chosen template.
    chosenTemplate_ = -1;
    templates_->Invalidate();
    brush_ = brush;
    UpdateControls();
}

void TBrushDialog::UpdatePreview()
{
    if (!brush_)
        return;
    TBitmap glyph;
    glyph.SetPixelFormat(pf24bit);
    glyph.SetSize(kPreviewSide, kPreviewSide);
    // drawPreview builds a pending tip before drawing it.
    brush_->drawPreview(glyph);
    shape_->SetGlyph(&glyph);
}

void TBrushDialog::UpdateControls()
{
    if (!brush_)
        return;
    // An orbit count of 0 is raised to 1, the least its field takes; this set notifies the brush's
    // listeners.
    if (brush_->orbitNum() == 0)
        brush_->setOrbitNum(1);
    UpdatePreview();
    // updating_ makes the handlers ignore the texts, positions and checks written below, and
    // SetModified(false) marks the texts as the window's own.
    updating_ = true;
    for (int i = 0; i < ParamCount; ++i) {
        const Param p = Param(i);
        const int v = paramValue(p);
        edits_[p]->SetText(std::to_string(v));
        edits_[p]->SetModified(false);
        arrows_[p]->SetPosition(v);
    }
    const int ranges[3] = {brush_->dotHueMax(), brush_->dotSatMax(), brush_->dotBrightMax()};
    for (int i = 0; i < 3; ++i) {
        rangeBars_[i]->setPosition(ranges[i], false);
        rangeLabels_[i]->SetCaption(std::to_string(ranges[i]));
    }
    dotLinear_->SetChecked(brush_->dotLinear());
    orbits_->SetChecked(brush_->orbits());
    orbitsMiddle_->SetChecked(brush_->orbitsMiddle());
    updating_ = false;
    // Dot hue, saturation and brightness fields are live only for a linear brush, the orbit fields
    // only with orbits on.
    const bool linear = brush_->dotLinear();
    for (Param p : {DotHue, DotSat, DotBright}) {
        edits_[p]->SetEnabled(linear);
        arrows_[p]->SetEnabled(linear);
    }
    const bool orbits = brush_->orbits();
    orbitsMiddle_->SetEnabled(orbits);
    for (Param p : {OrbitNum, OrbitRadius, OrbitRotSpeed, OrbitGrowAm, OrbitSpeedGrow}) {
        edits_[p]->SetEnabled(orbits);
        arrows_[p]->SetEnabled(orbits);
    }
}

void TBrushDialog::editChanged(Param p, bool onExit)
{
    if (updating_ || !brush_)
        return;
    TEdit& edit = *edits_[p];
    // Texts the window writes itself are not the user's.
    if (!onExit && !edit.Modified())
        return;
    const FieldRow& f = fieldOf(p);
    int value = 0;
    updating_ = true;
    // Reads the text within the field's range, with the present value to go back to; when it
    // reports no new value nothing is stored.
    const bool modified = readClampedInt(edit, value, f.min, f.max, paramValue(p));
    updating_ = false;
    if (!modified)
        return;
    setParam(p, value);
    // Keeps the arrows on the value just stored.
    arrows_[p]->SetPosition(value);
    if (redrawsPreview(p))
        UpdatePreview();
}

void TBrushDialog::arrowsChanging(Param p, bool& allow, int value)
{
    // Without a brush every arrow move is refused.
    if (!brush_) {
        allow = false;
        return;
    }
    const FieldRow& f = fieldOf(p);
    const int max = p == Flat ? 99 : f.max;
    // A value outside the range is refused and not stored.
    allow = value >= f.min && value <= max;
    if (allow && !(p == Flat && brush_->flat() == value)) {
        // updating_ makes the field handlers ignore any change raised while the value is stored.
        updating_ = true;
        setParam(p, value);
        updating_ = false;
    }
    // The preview is redrawn even when the move was refused.
    if (redrawsPreview(p))
        UpdatePreview();
}

void TBrushDialog::rangeBarChanged(GcTrackBar* bar, bool)
{
    if (updating_ || !brush_)
        return;
    // The bar's index picks the maximum: 0 hue, 1 saturation, 2 brightness; its label shows the
    // new value.
    for (int i = 0; i < 3; ++i) {
        if (rangeBars_[i] != bar)
            continue;
        const int v = bar->getPosition();
        if (i == 0)
            brush_->setDotHueMax(v);
        else if (i == 1)
            brush_->setDotSatMax(v);
        else
            brush_->setDotBrightMax(v);
        rangeLabels_[i]->SetCaption(std::to_string(v));
    }
}

void TBrushDialog::checkClicked(TCheckBox* box)
{
    if (updating_ || !brush_)
        return;
    // Linear dots and orbits re-run UpdateControls, since they switch other fields on or off; the
    // middle-orbit box changes nothing else.
    if (box == dotLinear_.get()) {
        brush_->setDotLinear(box->Checked());
        UpdateControls();
    } else if (box == orbits_.get()) {
        brush_->setOrbits(box->Checked());
        UpdateControls();
    } else if (box == orbitsMiddle_.get()) {
        brush_->setOrbitsMiddle(box->Checked());
    }
}

TBitmapChooser* TBrushDialog::Chooser()
{
    // Made on first use, when the tip file is read, and kept afterwards, so the file is read only
    // once per window.
    if (!chooser_)
        chooser_ = std::make_unique<TBitmapChooser>(this, tipFile_);
    return chooser_.get();
}

void TBrushDialog::shapeClick()
{
    // The screen point under the preview button's bottom-left corner, where the chooser opens.
    const TPoint corner = shape_->ClientToScreen(TPoint(0, shape_->Height()));
    TBitmapChooser* chooser = Chooser();
    chooser->SetBounds(corner.X, corner.Y, chooser->Width(), chooser->Height());
    chooser->Show();
}

void TBrushDialog::FillTemplates()
{
    BrushSrv* srv = brushSrv();
    const int count = srv ? int(srv->brushes().size()) : 0;
    // Without a service or templates, the grid keeps one empty row.
    templates_->SetRowCount(std::max(1, count));
    for (int i = 0; i < std::max(1, count); ++i)
        templates_->SetCell(0, i, i < count ? srv->brushAt(i)->name().c_str() : "");
    // Refilling forgets the chosen template.
    chosenTemplate_ = -1;
    templates_->Invalidate();
}

void TBrushDialog::handToTool(PM::Brush* brush)
{
    ToolModeSrv* tools = toolModeSrv();
    ToolMode* mode = tools ? tools->current(false) : nullptr;
    // With no current tool nothing takes the copy, so it is deleted here and the window shows its
    // "no options" label.
    if (!mode) {
        delete brush;
        SetBrush(nullptr);
        return;
    }
    brush_ = brush;
    // The current tool gets the brush the window now edits.
    mode->setBrush(brush);
}

void TBrushDialog::TemplatesListBoxClick(int index)
{
    BrushSrv* srv = brushSrv();
    // An index outside the template list does nothing.
    if (!srv || index < 0 || std::size_t(index) >= srv->brushes().size())
        return;
    PM::Brush* chosen = srv->brushAt(index);
    chosenTemplate_ = index;
    (void)templates_->SetRow(index);
    // Delete is offered only for templates the user made.
    deleteButton_->setEnabled(chosen->isUserMade());
    // Edits go to a copy, so the template stays as saved.
    PM::Brush* copy = chosen->clone();
    pages_->SetVisible(true);
    noOptions_->SetVisible(false);
    // brush_ is set directly rather than through SetBrush, which would clear chosenTemplate_.
    brush_ = copy;
    UpdateControls();
    handToTool(copy);
    chosenTemplate_ = index;
}

void TBrushDialog::SaveTemplate()
{
    BrushSrv* srv = brushSrv();
    if (!brush_ || !srv)
        return;
    // The dialog starts with the brush's present name.
    GString text = brush_->name();
    // Asks again until the name is free or the dialog is cancelled.
    for (;;) {
        TEditDlg dialog(this, LoadRStrG(kSaveBrushText), LoadRStrG(kBrushNameText) + ":");
        dialog.SetText(text);
        if (dialog.ShowModal() != mrOk)
            return;
        text = dialog.GetText();
        // The name the template would get: the brush cuts it at the first dot and at 63
        // characters, so "Soft.2" meets "Soft".
        std::unique_ptr<PM::Brush> probe(brush_->clone());
        probe->setName(text);
        PM::Brush* same = srv->findByName(probe->name());
        // A name held by another template shows a message and asks again with the typed text.
        if (same && same != brush_) {
            (void)messageBox(LoadRStrG(kNameTakenText), 0, 2, false);
            continue;
        }
        break;
    }
    // The brush in hand takes the name too, so it and its saved copy agree.
    brush_->setName(text);
    // The saved copy is a separate brush marked as user-made, handed to the service and written
    // out; refilling the list then clears the chosen row.
    PM::Brush* saved = brush_->clone();
    saved->setUserMade(true);
    srv->add(saved);
    (void)srv->save();
    FillTemplates();
}

void TBrushDialog::DeleteTemplate()
{
    BrushSrv* srv = brushSrv();
    if (!srv)
        return;
    // The template chosen in the list, -1 when none.
    const int index = chosenTemplate_;
    // Only a template the user made goes, and only the one chosen: the built-in templates the
    // tools rely on stay, whatever their names.
    if (index < 0 || std::size_t(index) >= srv->brushes().size() || !srv->brushAt(index)->isUserMade())
        return;
    (void)srv->removeAt(index);
    (void)srv->save();
    // After the removal the list is refilled and nothing is chosen, so delete is switched off.
    FillTemplates();
    deleteButton_->setEnabled(false);
    // With no templates left, the tool keeps the brush it has.
    if (srv->brushes().empty())
        return;
    // A copy of template 0: the template itself stays untouched by later edits.
    PM::Brush* copy = srv->brushAt(0)->clone();
    brush_ = copy;
    UpdateControls();
    handToTool(copy);
}
