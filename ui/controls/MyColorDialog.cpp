// The colour dialog, the user colours and the rectangle utility.
#include "ui/controls/MyColorDialog.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/NumberEdit.h"
#include "model/pixels/ColorConversion.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/EditRoom.h"
#include "platform/vcl/Keyboard.h"
#include "ui/GammaTables.h"
#include "ui/ResourceBitmap.h"
#include "ui/controls/ColorCombination.h"
#include "ui/controls/ColorWheelPanel.h"
#include "ui/controls/HSBRGBPanel.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kMsgColor = 49477;
constexpr int kMsgRed = 49960;
constexpr int kMsgGreen = 49549;
constexpr int kMsgBlue = 49338;
constexpr int kMsgHue = 50083;
constexpr int kMsgSaturation = 49972;
constexpr int kMsgBrightness = 49555;
constexpr int kMsgCurrentColor = 49197;
constexpr int kMsgHtmlCode = 49598;
constexpr int kMsgUserColors = 49280;
constexpr int kMsgOk = 49860;
constexpr int kMsgCancel = 49185;

// What every colour dialog of this run shares.
struct Shared {
    // Holds the 0x00BBGGRR user colours; initColorSwatches fills them and each dialog writes them
    // back when it closes.
    std::uint32_t userColors[48] = {};
    // Holds the page index shown at the last close, clamped to 0..3 when it is reused.
    int lastPage = 0;
};
Shared& shared()
{
    static Shared s;
    return s;
}

// Set by the latest constructor and cleared only by that same dialog's destructor.
TMyColorDialog* currentDialog = nullptr;

// A VCL colour 0x00BBGGRR as shown through the display-gamma tables.
TColor shown(std::uint32_t bgr)
{
    // The gamma tables work on 0x00RRGGBB, so red and blue are swapped going in and swapped back
    // coming out.
    return TColor(swapRedBlue(applyGammaTables(swapRedBlue(bgr), displayGammaTables())));
}

// A typed percentage as a fraction: half a per cent more keeps trunc(fraction x 100) on the typed
// value after the round trip through the colour; 0 stays 0, so that a typed 0 % brightness is
// black and 0 % saturation grey.
float typedFraction(int percent)
{
    // A typed 50 gives 0.505, which showFields shows as trunc(50.5) = 50; a typed 100 or more
    // gives exactly 1.
    return percent <= 0 ? 0.0f : std::min(1.0f, float(percent) * 0.01f + 0.005f);
}

bool isShape(TWinControl* c) { return dynamic_cast<TShape*>(c) != nullptr; }

// The page icons, drawn by the skin generator; null when missing.
TBitmap* pageIcon(const char* name)
{
    // The bitmaps live in this static list for the whole run, so the returned pointers stay valid
    // after each dialog is gone.
    static std::vector<std::unique_ptr<TBitmap>> kept;
    std::unique_ptr<TBitmap> bitmap = loadResourceBitmap(name);
    if (!bitmap)
        return nullptr;
    kept.push_back(std::move(bitmap));
    return kept.back().get();
}

} // namespace

void initColorSwatches()
{
    for (int i = 0; i < 48; ++i) {
        // Swatch 13 is row 1, column 5: hue 60, saturation 0.75, brightness 1; column 0 of every
        // row has brightness 0 and so is black.
        const int row = i / 8, column = i % 8;
        const float hue = float(row * 60);
        const float saturation = column < 4 ? 1.0f : 1.0f - float(column - 4) * 0.25f;
        const float brightness = column < 4 ? float(column) * 0.25f : 1.0f;
        shared().userColors[i] = packedHsb(hue, saturation, brightness);
    }
}

std::uint32_t userColor(int i)
{
    // An index outside 0..47 answers 0 instead of reading past the table.
    return i >= 0 && i < 48 ? shared().userColors[i] : 0;
}

std::uint32_t swapRedBlue(std::uint32_t c)
{
    // For example, 0x112233 becomes 0x332211, and any top byte is dropped.
    return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

void copyRect(int destination[4], const int source[4])
{
    std::copy(source, source + 4, destination);
}

std::uint32_t pickEffectColor(std::uint32_t argb)
{
    // The alpha byte is dropped going in and replaced by 0xFF coming out.
    std::uint32_t colorRef = swapRedBlue(argb & 0xFFFFFF);
    if (!pickColorRef(colorRef))
        return argb;
    return 0xFF000000u | swapRedBlue(colorRef);
}

bool pickColorRef(std::uint32_t& colorRef)
{
    TMyColorDialog dialog(nullptr);
    // The top byte is masked off both before and after the dialog.
    dialog.Color = colorRef & 0xFFFFFF;
    if (dialog.ShowModal() != mrOk)
        return false;
    colorRef = dialog.Color & 0xFFFFFF;
    return true;
}

TMyColorDialog* TMyColorDialog::current()
{
    return currentDialog;
}

TMyColorDialog::TMyColorDialog(TForm*) : DialogSkinForm(nullptr, true)
{
    SetCaption(LoadRStrG(kMsgColor).c_str());
    // This is the base size before the fields are measured; it grows below if the fields need more
    // width.
    SetFormSize(GSize(397 + GetNcWidth(false), 273 + GetNcHeight(false)));
    PlaceOnMainWindow();
    const GammaTables* gamma = &displayGammaTables();

    // The number fields and their captions. Each field is wide enough for its largest number at
    // the dialog's font (25 pixels at the least); wider fields move the colour boxes right.
    struct Field {
        int max, textId;
    } const fields[6] = {{255, kMsgRed},   {255, kMsgGreen},        {255, kMsgBlue},
                         {359, kMsgHue}, {100, kMsgSaturation}, {100, kMsgBrightness}};
    int fieldWidth = 25;
    for (int i = 0; i < 6; ++i) {
        fields_[i] = std::make_unique<TIntEdit>();
        fields_[i]->SetBounds(0, 192, 25, 21);
        fields_[i]->SetParent(this);
        // Takes the widest of the six, so that all the fields share one width.
        fieldWidth = std::max(fieldWidth, EditWidthFor(*fields_[i], EditWidestNumber(*fields_[i], fields[i].max)));
    }
    // Every field's extra width, counted six times, pushes the boxes and buttons to the right.
    const int grown = 6 * (fieldWidth - 25);
    int lefts[6];
    for (int i = 0; i < 6; ++i)
        lefts[i] = 8 + i * (fieldWidth + 9) + (i >= 3 ? 6 : 0);
    for (int i = 0; i < 6; ++i) {
        fields_[i]->SetBounds(lefts[i], 192, fieldWidth, 21);
        fields_[i]->SetMax(fields[i].max);
        // Tab order 2..7 follows the left-to-right layout.
        fields_[i]->SetTabOrder(2 + i);
        fields_[i]->OnChange = [this, i](TWinControl*) { fieldChanged(i); };
        labels_[i] = std::make_unique<TLabel>();
        labels_[i]->SetAutoSize(true);
        labels_[i]->SetCaption(LoadRStrG(fields[i].textId).c_str());
        labels_[i]->SetLeft(lefts[i]);
        labels_[i]->SetTop(176);
        labels_[i]->SetParent(this);
    }
    const int unitIds[3] = {StrId::kUnitDegree, StrId::kUnitPercent, StrId::kUnitPercent};
    for (int i = 0; i < 3; ++i) {
        labels_[6 + i] = std::make_unique<TLabel>();
        labels_[6 + i]->SetAutoSize(true);
        labels_[6 + i]->SetCaption(LoadRStrG(unitIds[i]).c_str());
        // The degree and per-cent units sit just to the right of the hue, saturation and
        // brightness fields.
        labels_[6 + i]->SetLeft(lefts[3 + i] + fieldWidth + 2);
        labels_[6 + i]->SetTop(196);
        labels_[6 + i]->SetParent(this);
    }
    if (grown > 0) {
        SetFormSize(GSize(397 + grown + GetNcWidth(false), 273 + GetNcHeight(false)));
        PlaceOnMainWindow();
    }

    // The four picker pages.
    pages_ = std::make_unique<TPageControl>();
    pages_->SetBounds(8, 4, 200, 168);
    pages_->TabWidth = 32;
    pages_->MultiLine = true;
    pages_->SetParent(this);
    const char* icons[4] = {"BMP_COLORPAGE_SLIDERS", "BMP_COLORPAGE_WHEEL", "BMP_COLORPAGE_RECT",
                            "BMP_COLORPAGE_COMBINATION"};
    for (int i = 0; i < 4; ++i) {
        pages_->Images.push_back(pageIcon(icons[i]));
        sheets_[i] = std::make_unique<TTabSheet>();
        // A missing icon still takes a null slot in Images, so index i keeps matching page i; that
        // sheet then shows no image.
        sheets_[i]->ImageIndex = pages_->Images.back() ? i : -1;
        sheets_[i]->Caption = std::to_string(i + 1);
        sheets_[i]->SetPageControl(pages_.get());
        // Showing a page pushes the dialog's current colour into its panel, because panels do not
        // hear each other's changes.
        sheets_[i]->OnShow = [this, i](TWinControl*) { tellPanel(i); };
    }
    hsbrgb_ = std::make_unique<THSBRGBPanel>();
    hsbrgb_->SetBounds(0, 0, 192, 140);
    wheel_ = std::make_unique<TColorWheelPanel>();
    rect_ = std::make_unique<TColorRectPanel>();
    combination_ = std::make_unique<TColorCombinationPanel>();
    TCustomPanel* panels[4] = {hsbrgb_.get(), wheel_.get(), rect_.get(), combination_.get()};
    for (int i = 0; i < 4; ++i) {
        panels[i]->SetLeft(0);
        panels[i]->SetTop(0);
        panels[i]->SetParent(sheets_[i].get());
    }
    hsbrgb_->SetGammaTables(gamma);
    wheel_->SetGammaTables(gamma);
    rect_->SetGammaTables(gamma);
    combination_->SetGammaTables(gamma);
    // Whichever page the user works on gives the colour; the other pages hear of it when shown.
    const HSBTriple* colours[4] = {hsbrgb_.get(), wheel_.get(), rect_.get(), combination_.get()};
    TNotifyEvent* changes[4] = {&hsbrgb_->OnChange, &wheel_->OnChange, &rect_->OnChange, &combination_->OnChange};
    for (int i = 0; i < 4; ++i)
        *changes[i] = [this, colour = colours[i]](TWinControl*) {
            float h, s, b;
            colour->GetHSB(h, s, b);
            panelChanged(h, s, b);
        };

    // The current colour and its code.
    currentBox_ = std::make_unique<TGroupBox>();
    currentBox_->SetText(LoadRStrG(kMsgCurrentColor).c_str());
    currentBox_->SetBounds(224 + grown, 4, 169, 85);
    currentBox_->SetParent(this);
    color1_ = std::make_unique<TShape>();
    color1_->SetBounds(44, 18, 89, 33);
    color1_->DragMode = dmAutomatic;
    color1_->SetParent(currentBox_.get());
    // Any shape may be dropped here: a swatch, or this box itself.
    color1_->OnDragOver = [](TWinControl*, TWinControl* source, int, int, bool& accept) { accept = isShape(source); };
    color1_->OnDragDrop = [this](TWinControl*, TWinControl* source, int, int) {
        setFromTag(static_cast<TShape*>(source));
    };
    html_ = std::make_unique<TLabel>();
    html_->SetAutoSize(true);
    html_->SetLeft(24);
    html_->SetTop(62);
    html_->SetParent(currentBox_.get());

    // The colour is reset to the default on every construction; callers set Color after this, and
    // FormShow reads it.
    Color = 0xAA33FF;

    // The user colours: a swatch dropped on another copies itself there; pressing one picks it.
    userBox_ = std::make_unique<TGroupBox>();
    userBox_->SetText(LoadRStrG(kMsgUserColors).c_str());
    userBox_->SetBounds(224 + grown, 96, 169, 137);
    userBox_->SetParent(this);
    for (int i = 0; i < 48; ++i) {
        auto swatch = std::make_unique<TShape>();
        swatch->SetBounds(14 + (i % 8) * 18, 20 + (i / 8) * 18, 16, 16);
        swatch->DragMode = dmAutomatic;
        // Tag holds the swatch's raw colour; its brush, set in FormShow, shows that colour through
        // the gamma tables.
        swatch->Tag = std::intptr_t(shared().userColors[i]);
        swatch->SetParent(userBox_.get());
        swatch->OnDragOver = [](TWinControl*, TWinControl* source, int, int, bool& accept) { accept = isShape(source); };
        swatch->OnDragDrop = [](TWinControl* target, TWinControl* source, int, int) {
            auto* to = static_cast<TShape*>(target);
            auto* from = static_cast<TShape*>(source);
            // Both the raw colour and the shown brush colour are copied, so the drop needs no
            // gamma lookup.
            to->Tag = from->Tag;
            to->SetBrushColor(from->Brush().Color);
        };
        // A press that starts a drag picks the swatch's colour at once.
        swatch->OnStartDrag = [this](TWinControl* sender) { setFromTag(static_cast<TShape*>(sender)); };
        swatches_[i] = std::move(swatch);
    }

    // The dialog reopens on the page that was used last.
    pages_->SetActivePageIndex(std::clamp(shared().lastPage, 0, 3));

    auto makeButton = [this](int textId, int x, TModalResult result) {
        auto button = std::make_unique<GcButton>(nullptr);
        button->setCaption(LoadRStrG(textId));
        button->setBounds(x, 238, 65, 25);
        button->setParentWindow(this);
        button->setOnClick(new GFunctor1_void<TMyColorDialog, GcButton*>(
            this, result == mrOk ? &TMyColorDialog::okClick : &TMyColorDialog::cancelClick));
        return button;
    };
    // The buttons stay centred by moving half the growth.
    ok_ = makeButton(kMsgOk, 121 + grown / 2, mrOk);
    cancel_ = makeButton(kMsgCancel, 201 + grown / 2, mrCancel);
    // Escape also cancels, through KeyDownHook.
    cancel_->setKeyCode(int(VK_ESCAPE));

    OnClose = [this](TWinControl*, TCloseAction&) { FormClose(); };
    currentDialog = this;
}

TMyColorDialog::~TMyColorDialog()
{
    // A dialog made later keeps its own registration.
    if (currentDialog == this)
        currentDialog = nullptr;
    // The handlers are cleared before the members go, so no event can run into members that are
    // being destroyed.
    OnClose = nullptr;
    for (auto& field : fields_)
        field->OnChange = nullptr;
    for (auto& sheet : sheets_)
        sheet->OnShow = nullptr;
    // Children go before their parents.
    for (auto& s : swatches_)
        s.reset();
    // The panels go before their sheets.
    combination_.reset();
    rect_.reset();
    wheel_.reset();
    hsbrgb_.reset();
    for (auto& s : sheets_)
        s.reset();
}

void TMyColorDialog::okClick(GcButton*)
{
    SetModalResult(mrOk);
}

void TMyColorDialog::cancelClick(GcButton*)
{
    SetModalResult(mrCancel);
}

bool TMyColorDialog::KeyDownHook(unsigned key, bool firstPress, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        SetModalResult(mrCancel);
        return true;
    }
    return DialogSkinForm::KeyDownHook(key, firstPress, shift);
}

void TMyColorDialog::WndProc(TMessage& m)
{
    DialogSkinForm::WndProc(m);
    // Runs after the base class has handled the message, and only when the window is being shown,
    // not when it is hidden.
    if (m.Msg == WM_SHOWWINDOW && m.WParam)
        FormShow();
}

void TMyColorDialog::GetHSB(float& h, float& s, float& b) const
{
    h = hue_;
    s = saturation_;
    b = brightness_;
}

void TMyColorDialog::hsbFromColor()
{
    float r, g, b;
    unpackRgb(Color, r, g, b);
    rgbToHsv(r, g, b, hue_, saturation_, brightness_);
}

void TMyColorDialog::FormShow()
{
    // Drops any top byte the caller left in Color before the colour is split and shown.
    Color &= 0xFFFFFF;
    hsbFromColor();
    // All four pages get the colour, not only the visible one.
    tellPanels();
    for (auto& swatch : swatches_)
        swatch->SetBrushColor(shown(std::uint32_t(swatch->Tag)));
    showCurrentColor();
    showFields();
}

void TMyColorDialog::FormClose()
{
    // The page and the swatch tags are stored in the shared state, where the next dialog reads
    // them.
    shared().lastPage = pages_->ActivePageIndex();
    for (int i = 0; i < 48; ++i)
        shared().userColors[i] = std::uint32_t(swatches_[i]->Tag);
}

void TMyColorDialog::tellPanel(int page)
{
    switch (page) {
    case 0: hsbrgb_->SetHSB(hue_, saturation_, brightness_); break;
    case 1: wheel_->SetHSB(hue_, saturation_, brightness_); break;
    case 2: rect_->SetHSB(hue_, saturation_, brightness_); break;
    default: combination_->SetHSB(hue_, saturation_, brightness_); break;
    }
}

void TMyColorDialog::tellPanels()
{
    for (int page = 0; page < 4; ++page)
        tellPanel(page);
}

void TMyColorDialog::showCurrentColor()
{
    // Tag keeps the raw colour, so dropping this box on a swatch stores that colour there.
    color1_->Tag = std::intptr_t(Color);
    color1_->SetBrushColor(shown(Color));
    char code[16];
    // The HTML code is #RRGGBB, so the bytes are swapped back first; 0xAA33FF prints as #FF33AA.
    std::snprintf(code, sizeof code, "#%06X", unsigned(swapRedBlue(Color)));
    html_->SetCaption((LoadRStrG(kMsgHtmlCode) + " " + code).c_str());
}

void TMyColorDialog::showFields()
{
    // int(hue_) % 360 shows a hue of 360 as 0.
    const int values[6] = {int(Color & 0xFF),         int((Color >> 8) & 0xFF),     int((Color >> 16) & 0xFF),
                           int(hue_) % 360,           int(saturation_ * 100),       int(brightness_ * 100)};
    for (int i = 0; i < 6; ++i) {
        fields_[i]->SetPosition(values[i]);
        // Only what the user types counts as a change.
        fields_[i]->SetModified(false);
    }
}

void TMyColorDialog::panelChanged(float h, float s, float b)
{
    hue_ = h;
    saturation_ = s;
    brightness_ = b;
    // Only the preview and the fields are refreshed here; the other pages get the colour when they
    // are shown.
    Color = packedHsb(h, s, b);
    showCurrentColor();
    showFields();
}

void TMyColorDialog::fieldChanged(int field)
{
    TIntEdit* edit = fields_[field].get();
    // Positions set by showFields are not marked as modified, so only typed values come through
    // here and the fields' own updates do not feed back into the colour.
    if (!edit->Modified())
        return;
    const int value = edit->Position();
    switch (field) {
    case 0: Color = (Color & 0xFFFF00) | std::uint32_t(value); break;
    case 1: Color = (Color & 0xFF00FF) | std::uint32_t(value) << 8; break;
    case 2: Color = (Color & 0x00FFFF) | std::uint32_t(value) << 16; break;
    case 3: hue_ = float(value); break;
    case 4: saturation_ = typedFraction(value); break;
    default: brightness_ = typedFraction(value); break;
    }
    // An RGB field rewrites the triple from Color, while an HSB field rewrites Color from the
    // triple.
    if (field < 3)
        hsbFromColor();
    else
        Color = packedHsb(hue_, saturation_, brightness_);
    showCurrentColor();
    showFields();
    // Unlike a panel change, a typed value goes to all four pages at once.
    tellPanels();
}

void TMyColorDialog::setFromTag(TShape* shape)
{
    // The tag is masked, so a tag with a top byte set still gives a 0x00BBGGRR colour.
    Color = std::uint32_t(shape->Tag) & 0xFFFFFF;
    hsbFromColor();
    tellPanels();
    showCurrentColor();
    showFields();
}
