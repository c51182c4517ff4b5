// The painting panel and the small dialog that names a saved preset.
#include "effects/painting/TFxPenvaraDlg.h"

#include "effects/painting/CharMap.h"
#include "effects/painting/FxPenvara.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "libs/GUI/NumberEdit.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FileDialog.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/StdCtrls.h"

#include <sstream>

namespace {

std::string text(int id)
{
    return LoadRStrG(id).c_str();
}

// The lines of a text with CR LF or LF between them.
std::vector<std::string> lines(const std::string& s)
{
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(s);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

constexpr int kSwatchWidth = 25;
constexpr int kSwatchHeight = 17;

} // namespace

// ---- the save dialog ------------------------------------------------------------------------

TFxPenvaraSaveDlg::TFxPenvaraSaveDlg(TForm* owner) : DialogSkinForm(owner, true)
{
    // The form is sized so its client area is 226 by 70 pixels, with the non-client frame widths
    // added on top.
    SetFormSize(GSize(226 + GetNcWidth(false), 70 + GetNcHeight(false)));
    PlaceOnMainWindow();
    SetCaption(LoadRStrG(49456));

    label_ = std::make_unique<TLabel>();
    label_->SetBounds(8, 12, 65, 13);
    label_->SetCaption(text(49781) + ":");
    label_->SetColor(Color());
    label_->SetAutoSize(true);
    label_->SetParent(this);

    presetName_ = std::make_unique<TEdit>();
    presetName_->SetBounds(80, 8, 137, 21);
    // Caps a preset name at 64 characters before it reaches PresetName and savePreset.
    presetName_->SetMaxLength(64);
    presetName_->SetText(text(50105));
    presetName_->SetParent(this);

    ok_ = std::make_unique<TButton>();
    ok_->SetBounds(32, 40, 73, 25);
    ok_->SetCaption(text(49860));
    // Setting the modal result ends the ShowModal call in SaveButtonClick, which goes on only when
    // the result is mrOk.
    ok_->OnClick = [this](TWinControl*) { SetModalResult(mrOk); };
    ok_->SetParent(this);

    cancel_ = std::make_unique<TButton>();
    cancel_->SetBounds(120, 40, 73, 25);
    cancel_->SetCaption(text(49185));
    cancel_->OnClick = [this](TWinControl*) { SetModalResult(mrCancel); };
    cancel_->SetParent(this);

    // The name edit takes the focus, so the user can type over the default text at once and press
    // Return.
    presetName_->SetFocus();
}

TFxPenvaraSaveDlg::~TFxPenvaraSaveDlg() = default;

std::string TFxPenvaraSaveDlg::PresetName() const
{
    return presetName_->Text();
}

bool TFxPenvaraSaveDlg::KeyDownHook(unsigned key, bool firstPress, TShiftState shift)
{
    // Return and Escape are handled here and return true, so the base hook never sees them. Every
    // other key goes on to DialogSkinForm's hook.
    if (key == VK_RETURN) {
        SetModalResult(mrOk);
        return true;
    }
    if (key == VK_ESCAPE) {
        SetModalResult(mrCancel);
        return true;
    }
    return DialogSkinForm::KeyDownHook(key, firstPress, shift);
}

// ---- the panel --------------------------------------------------------------------------------

TGroupBox* TFxPenvaraDlg::box(TWinControl* parent, int x, int y, int w, int h, int textId)
{
    // The panel keeps each group box in boxes_, so the raw pointer it returns stays valid for the
    // panel's whole life.
    auto b = std::make_unique<TGroupBox>();
    b->SetParent(parent);
    b->SetBounds(x, y, w, h);
    b->SetText(text(textId));
    boxes_.push_back(std::move(b));
    return boxes_.back().get();
}

TLabel* TFxPenvaraDlg::label(TWinControl* parent, int x, int y, const std::string& caption, bool rightAligned)
{
    // Auto-size is set before the caption and position, so Width() below is the width of the
    // caption text.
    auto l = std::make_unique<TLabel>();
    l->SetParent(parent);
    l->SetAutoSize(true);
    l->SetCaption(caption);
    l->SetLeft(x);
    l->SetTop(y);
    // A right-aligned label ends where the designed one began to grow from.
    if (rightAligned)
        l->SetLeft(std::max(0, x - l->Width()));
    // A right-aligned label moves its left edge back by its width and stops at 0. For example, x =
    // 60 with a 45-pixel caption gives left 15, and a 70-pixel caption gives left 0.
    labels_.push_back(std::move(l));
    return labels_.back().get();
}

std::unique_ptr<TComboBox> TFxPenvaraDlg::typeCombo(TWinControl* parent, int x, int y, int w, IntParam& param)
{
    auto c = std::make_unique<TComboBox>();
    c->SetParent(parent);
    c->SetStyle(csDropDownList);
    c->SetBounds(x, y, w, 21);
    // Each line of one string-table text becomes one item, so item index n is the value n written
    // to the parameter. Lines of the text are split by lines(), with CR LF or LF between them.
    for (const std::string& item : lines(text(50221)))
        c->Items().Add(item);
    TComboBox* raw = c.get();
    // The lambda holds param by reference, so the IntParam must outlive the combo. Here each one
    // is a field of the effect.
    c->OnChange = [this, raw, &param](TWinControl*) {
        // UpdateControls sets refreshing_ while it calls SetItemIndex. Without this return, that
        // programmatic change would write the value back and call ParamsChanged again.
        if (refreshing_)
            return;
        param = raw->ItemIndex();
        ParamsChanged();
    };
    return c;
}

std::unique_ptr<TRadioButton> TFxPenvaraDlg::radio(TWinControl* parent, int x, int y, int w, int textId,
                                                   IntParam& param, int value)
{
    // Each radio stands for one fixed value of param. Clicking it stores that value, unless
    // UpdateControls is setting the check marks.
    auto r = std::make_unique<TRadioButton>();
    r->SetParent(parent);
    r->SetBounds(x, y, w, 17);
    r->SetText(text(textId));
    // Checking one unchecks its sibling (the platform does that for buttons of one parent).
    r->OnClick = [this, &param, value](TWinControl*) {
        if (refreshing_)
            return;
        param = value;
        ParamsChanged();
    };
    return r;
}

TFxPenvaraDlg::TFxPenvaraDlg(TForm* owner, FxPenvara* effect) : InternEffectPanel(owner, effect), fx_(effect)
{
    // The panel and its page control share one size, 210 by 387, which is also the size passed to
    // build below.
    SetBounds(0, 0, 210, 387);
    pages_ = std::make_unique<TPageControl>();
    pages_->SetParent(this);
    pages_->SetBounds(0, 0, 210, 387);
    pages_->MultiLine = true;
    // Tab sheets are created in the order of the calls below, which fixes their page indices:
    // brush is 0 and presets is 6.
    auto sheet = [this](int textId) {
        auto s = std::make_unique<TTabSheet>();
        s->Caption = text(textId);
        s->SetPageControl(pages_.get());
        sheets_.push_back(std::move(s));
        return sheets_.back().get();
    };
    TTabSheet* brushSheet = sheet(49891);
    TTabSheet* sizeSheet = sheet(49543);
    TTabSheet* directionSheet = sheet(49956);
    TTabSheet* colorSheet = sheet(49477);
    TTabSheet* transparencySheet = sheet(50088);
    TTabSheet* paperSheet = sheet(49876);
    TTabSheet* presetsSheet = sheet(50166);

    TGroupBox* brushBox = box(brushSheet, 4, 4, 197, 173, 49260);
    TGroupBox* placementBox = box(brushSheet, 4, 180, 197, 133, 50126);
    TGroupBox* sizeBox = box(sizeSheet, 4, 4, 197, 181, 49897);
    TGroupBox* orientationBox = box(directionSheet, 4, 4, 197, 181, 50191);
    TGroupBox* brushColorBox = box(colorSheet, 4, 4, 197, 77, 49894);
    TGroupBox* deviationBox = box(colorSheet, 4, 84, 197, 153, 49189);
    TGroupBox* transparencyBox = box(transparencySheet, 4, 4, 197, 181, 49900);
    TGroupBox* paperColorBox = box(paperSheet, 4, 4, 197, 77, 49878);
    TGroupBox* structureBox = box(paperSheet, 4, 84, 197, 193, 50063);
    TGroupBox* presetsBox = box(presetsSheet, 4, 4, 197, 109, 50255);

    FxPenvara& fx = *effect;
    // The bar rows are listed in the same order as the values of the Row enum, from density to
    // brightness. Each row gives the bar's bounds, the parameter, its range and the tick step.
    // Most rows also give a number edit and a second number, and each names its group box. The
    // three colour-deviation rows have no number edit.
    build(210, 387, {
        PanelRow::bar({8, 104, 137, 25}, fx.brushDensity, 1, 40).ticks(4).intEdit({152, 104, 33, 21}, 2).in(brushBox),
        PanelRow::bar({8, 144, 137, 25}, fx.brushRelief, 0, 3).ticks(1).intEdit({152, 144, 33, 21}, 4).in(brushBox),
        PanelRow::bar({64, 20, 89, 29}, fx.placeHorz, 0, 100).ticks(10).intEdit({152, 20, 33, 21}, 1).in(placementBox),
        PanelRow::bar({64, 52, 89, 29}, fx.placeVert, 0, 100).ticks(10).intEdit({152, 52, 33, 21}, 3).in(placementBox),
        PanelRow::bar({64, 20, 89, 29}, fx.minSize, 1, 100).ticks(10).intEdit({152, 20, 33, 21}, 1).in(sizeBox),
        PanelRow::bar({64, 52, 89, 29}, fx.maxSize, 1, 100).ticks(10).intEdit({152, 52, 33, 21}, 3).in(sizeBox),
        PanelRow::bar({64, 144, 89, 29}, fx.sizeVar, 0, 98).ticks(10).intEdit({152, 144, 33, 21}, 6).in(sizeBox),
        PanelRow::bar({72, 20, 89, 29}, fx.minOrient, 0, 359).ticks(30).intEdit({160, 20, 33, 21}, 1).in(orientationBox),
        PanelRow::bar({72, 52, 89, 29}, fx.maxOrient, 0, 359).ticks(30).intEdit({160, 52, 33, 21}, 3).in(orientationBox),
        PanelRow::bar({72, 144, 89, 29}, fx.orientVar, 0, 100).ticks(10).intEdit({160, 144, 33, 21}, 6).in(orientationBox),
        PanelRow::bar({64, 20, 89, 29}, fx.minTransp, 0, 100).ticks(10).intEdit({152, 20, 33, 21}, 1).in(transparencyBox),
        PanelRow::bar({64, 52, 89, 29}, fx.maxTransp, 0, 100).ticks(10).intEdit({152, 52, 33, 21}, 3).in(transparencyBox),
        PanelRow::bar({64, 144, 89, 29}, fx.transpVar, 0, 100).ticks(10).intEdit({152, 144, 33, 21}, 6).in(transparencyBox),
        PanelRow::bar({56, 156, 101, 25}, fx.paperRelief, 0, 255).ticks(16).intEdit({152, 156, 33, 21}, 2).in(structureBox),
        PanelRow::bar({8, 40, 185, 25}, fx.colorHVar, 0, 255).ticks(16).in(deviationBox),
        PanelRow::bar({8, 80, 185, 25}, fx.colorSVar, 0, 255).ticks(16).in(deviationBox),
        PanelRow::bar({8, 120, 185, 25}, fx.colorBVar, 0, 255).ticks(16).in(deviationBox),
    });

    // Brush page.
    brushImage_ = std::make_unique<TImage>();
    // The image's 64 by 64 bounds match the bitmap size set near the end of the constructor, so
    // the preview is shown unscaled.
    brushImage_->SetParent(brushBox);
    brushImage_->SetBounds(8, 16, 64, 64);
    loadButton_ = std::make_unique<TButton>();
    loadButton_->SetParent(brushBox);
    loadButton_->SetBounds(76, 36, 117, 25);
    loadButton_->SetCaption(text(49892) + "...");
    loadButton_->OnClick = [this](TWinControl*) { LoadButtonClick(); };
    label(brushBox, 16, 88, text(49378) + ":");
    label(brushBox, 16, 128, text(49950) + ":");
    label(placementBox, 60, 24, text(49584), true);
    label(placementBox, 60, 56, text(50146), true);
    label(placementBox, 188, 24, "%");
    label(placementBox, 188, 56, "%");
    label(placementBox, 24, 88, text(49907));
    // The combo objects are returned to the panel's members, and UpdateControls later uses those
    // members to show the effect's values.
    placeType_ = typeCombo(placementBox, 72, 104, 113, fx.placeType);

    // Size and direction pages.
    label(sizeBox, 8, 24, text(50252));
    label(sizeBox, 8, 56, text(50249));
    label(sizeBox, 8, 88, text(49545));
    sizeType_ = typeCombo(sizeBox, 72, 104, 121, fx.sizeType);
    label(sizeBox, 8, 148, text(50125));
    label(orientationBox, 8, 24, text(50254));
    label(orientationBox, 8, 56, text(50251));
    label(orientationBox, 8, 88, text(50193));
    orientType_ = typeCombo(orientationBox, 80, 104, 113, fx.orientType);
    label(orientationBox, 8, 148, text(50125));

    // Colour page.
    brushColor1_ = radio(brushColorBox, 8, 24, 101, 50163, fx.brushType, 0);
    brushColor2_ = radio(brushColorBox, 8, 48, 137, 49254, fx.brushType, 1);
    label(brushColorBox, 136, 24, text(49894) + ":", true);
    brushColorButton_ = std::make_unique<TBitBtn>();
    brushColorButton_->SetParent(brushColorBox);
    brushColorButton_->SetBounds(152, 44, 29, 21);
    brushColorButton_->OnClick = [this](TWinControl*) { BrushColorButtonClick(); };
    label(deviationBox, 16, 24, text(49481));
    label(deviationBox, 16, 64, text(49973));
    label(deviationBox, 16, 104, text(49556));

    // Transparency page.
    label(transparencyBox, 8, 24, text(50253));
    label(transparencyBox, 8, 56, text(50250));
    label(transparencyBox, 8, 88, text(50090) + ":");
    transpType_ = typeCombo(transparencyBox, 72, 104, 113, fx.transpType);
    label(transparencyBox, 8, 148, text(50125));

    // Paper page.
    paperColor2_ = radio(paperColorBox, 8, 24, 113, 50163, fx.bgType, 1);
    paperColor1_ = radio(paperColorBox, 8, 48, 121, 49254, fx.bgType, 0);
    label(paperColorBox, 136, 24, text(49878) + ":", true);
    paperColorButton_ = std::make_unique<TBitBtn>();
    paperColorButton_->SetParent(paperColorBox);
    paperColorButton_->SetBounds(152, 44, 29, 21);
    paperColorButton_->OnClick = [this](TWinControl*) { PaperColorButtonClick(); };
    paperImage_ = std::make_unique<TImage>();
    paperImage_->SetParent(structureBox);
    paperImage_->SetBounds(52, 16, 96, 96);
    loadPButton_ = std::make_unique<TButton>();
    loadPButton_->SetParent(structureBox);
    loadPButton_->SetBounds(48, 120, 105, 25);
    loadPButton_->SetCaption(text(50064));
    loadPButton_->OnClick = [this](TWinControl*) { LoadPButtonClick(); };
    label(structureBox, 8, 160, text(49950) + ":");

    // Presets page.
    label(presetsBox, 16, 24, text(49781) + ":");
    presetList_ = std::make_unique<TComboBox>();
    presetList_->SetParent(presetsBox);
    presetList_->SetStyle(csDropDownList);
    presetList_->SetBounds(24, 40, 145, 21);
    presetList_->OnChange = [this](TWinControl*) { PresetListChange(); };
    delButton_ = std::make_unique<TButton>();
    delButton_->SetParent(presetsBox);
    delButton_->SetBounds(8, 72, 81, 25);
    delButton_->SetCaption(text(49700));
    delButton_->OnClick = [this](TWinControl*) { DelButtonClick(); };
    saveButton_ = std::make_unique<TButton>();
    saveButton_->SetParent(presetsBox);
    saveButton_->SetBounds(104, 72, 81, 25);
    saveButton_->SetCaption(text(50032) + "...");
    saveButton_->OnClick = [this](TWinControl*) { SaveButtonClick(); };

    // One open dialog serves both load buttons. loadFile resets its folder and file name before
    // each use.
    openDialog_ = std::make_unique<TFileDialog>(this, TFileDialog::fdOpen);
    openDialog_->SetFilter(text(50190));

    // 24-bit bitmaps give three bytes per pixel in the B, G, R order that the preview loops write
    // through ScanLine. The sizes set here fix the preview resolution that those loops read back.
    brushImage_->Bitmap()->SetPixelFormat(pf24bit);
    brushImage_->Bitmap()->SetSize(64, 64);
    paperImage_->Bitmap()->SetPixelFormat(pf24bit);
    paperImage_->Bitmap()->SetSize(96, 96);
    pages_->SetActivePageIndex(0);
    // Only the names are filled in here. No entry is selected, so no preset is loaded while the
    // panel is being built.
    fillPresetList();
}

TFxPenvaraDlg::~TFxPenvaraDlg()
{
    // No handler may run while the controls go.
    refreshing_ = true;
}

void TFxPenvaraDlg::UpdateControls()
{
    // The base class runs first, then the flag guards the combo and radio updates against their
    // own change handlers.
    InternEffectPanel::UpdateControls();
    refreshing_ = true;
    placeType_->SetItemIndex(fx_->placeType);
    sizeType_->SetItemIndex(fx_->sizeType);
    orientType_->SetItemIndex(fx_->orientType);
    transpType_->SetItemIndex(fx_->transpType);
    brushColor1_->SetChecked(fx_->brushType == 0);
    // Both radios are set explicitly, so a brushType or bgType other than 0 or 1 leaves both of
    // them unchecked.
    brushColor2_->SetChecked(fx_->brushType == 1);
    paperColor1_->SetChecked(fx_->bgType == 0);
    paperColor2_->SetChecked(fx_->bgType == 1);
    refreshing_ = false;
    paintSwatch(*brushColorButton_, fx_->brushColor);
    paintSwatch(*paperColorButton_, fx_->bgColor);
    showBrushPreview();
    showPaperPreview();
}

void TFxPenvaraDlg::paintSwatch(TBitBtn& button, int colour)
{
    TBitmap glyph;
    glyph.SetPixelFormat(pf24bit);
    glyph.SetSize(kSwatchWidth, kSwatchHeight);
    // DisplayColor's result is taken as 0x00RRGGBB, while the face colour from Color() is in the
    // platform's order. The mask keeps only the three colour bytes.
    const uint32_t shown = DisplayColor(uint32_t(colour));
    const uint32_t face = uint32_t(Color()) & 0xFFFFFF;
    for (int y = 0; y < kSwatchHeight; ++y) {
        auto* line = static_cast<uint8_t*>(glyph.ScanLine(y));
        for (int x = 0; x < kSwatchWidth; ++x) {
            // The colour fills columns 3 to 21 and rows 2 to 14, a 19 by 13 block. This leaves a
            // face-coloured frame of 3 pixels at the left and right and 2 pixels at the top and
            // bottom of the 25 by 17 glyph.
            const bool inside = x >= 3 && x < 22 && y >= 2 && y < 15;
            // The swatch is 0x00RRGGBB; the face colour is in the platform's order, 0x00BBGGRR.
            const uint8_t b = inside ? uint8_t(shown) : uint8_t(face >> 16);
            const uint8_t g = inside ? uint8_t(shown >> 8) : uint8_t(face >> 8);
            const uint8_t r = inside ? uint8_t(shown >> 16) : uint8_t(face);
            // Scan lines hold B, G, R. For example, shown = 0x00336699 writes 0x99, 0x66, 0x33.
            line[x * 3] = b;
            line[x * 3 + 1] = g;
            line[x * 3 + 2] = r;
        }
    }
    button.SetGlyph(glyph);
}

void TFxPenvaraDlg::showBrushPreview()
{
    const CharMap* brush = fx_->brushMap();
    // With no brush map the image keeps whatever it showed before.
    if (!brush)
        return;
    TBitmap* bmp = brushImage_->Bitmap();
    const int w = bmp->GetWidth(), h = bmp->GetHeight();
    // 16.16 fixed-point step from preview pixels to brush pixels. For a 100-wide brush in the
    // 64-wide image, sx = 100 × 65536 / 64 = 102400, and column 63 maps to (102400 × 63) >> 16 =
    // 98.
    const int64_t sx = int64_t(brush->width()) * 65536 / w, sy = int64_t(brush->height()) * 65536 / h;
    for (int row = 0; row < h; ++row) {
        auto* line = static_cast<uint8_t*>(bmp->ScanLine(row));
        const int64_t by = (sy * row) >> 16;
        for (int col = 0; col < w; ++col) {
            const int64_t bx = (sx * col) >> 16;
            // The bounds test gives black for any pixel outside the map. A map with zero width or
            // height therefore shows as all black.
            const uint8_t v = bx < brush->width() && by < brush->height() ? brush->at(int(bx), int(by)) : 0;
            line[col * 3] = line[col * 3 + 1] = line[col * 3 + 2] = v;
        }
    }
    brushImage_->Invalidate();
}

void TFxPenvaraDlg::showPaperPreview()
{
    const CharMap* paper = fx_->paperMap();
    // An empty map would make the modulo below divide by zero, so the old picture is kept instead.
    if (!paper || paper->empty())
        return;
    TBitmap* bmp = paperImage_->Bitmap();
    const int w = bmp->GetWidth(), h = bmp->GetHeight();
    for (int row = 0; row < h; ++row) {
        auto* line = static_cast<uint8_t*>(bmp->ScanLine(row));
        for (int col = 0; col < w; ++col) {
            // The paper is tiled, not scaled. For a 40-pixel-wide map, column 95 reads map column
            // 15.
            const uint8_t v = paper->at(col % paper->width(), row % paper->height());
            line[col * 3] = line[col * 3 + 1] = line[col * 3 + 2] = v;
        }
    }
    paperImage_->Invalidate();
}

void TFxPenvaraDlg::fillPresetList()
{
    presetList_->Items().Clear();
    // The list shows the names in the order presetNames gives them, and PresetListChange and
    // DelButtonClick use the list text as the preset's name.
    for (const std::string& name : fx_->presetNames())
        presetList_->Items().Add(name);
}

void TFxPenvaraDlg::choosePreset(int entry)
{
    // This goes through the same handler as a user's choice, so the effect is loaded, the controls
    // refreshed and ParamsChanged raised.
    presetList_->SetItemIndex(entry);
    PresetListChange();
}

void TFxPenvaraDlg::PresetListChange()
{
    const int index = presetList_->ItemIndex();
    // Index -1 clears the effect's selection and skips the load below.
    fx_->setSelectedPreset(index);
    if (index >= 0)
        fx_->loadPreset(presetList_->Items().Get(index));
    // Rebuilt and shown even when the file was not read.
    fx_->rebuildMaps();
    // UpdateControls shows the loaded values on the controls and previews. ParamsChanged comes
    // after it, once the controls show the new values.
    UpdateControls();
    ParamsChanged();
}

void TFxPenvaraDlg::SaveButtonClick()
{
    auto dialog = std::make_unique<TFxPenvaraSaveDlg>(this);
    // SaveDialog() returns this pointer only while ShowModal runs. It is reset before the dialog
    // is destroyed at the end of this method.
    saveDialog_ = dialog.get();
    const TModalResult result = dialog->ShowModal();
    saveDialog_ = nullptr;
    if (result != mrOk)
        return;
    const std::string name = dialog->PresetName();
    // A name that already exists is refused with an error, and nothing is written.
    if (fx_->presetExists(name)) {
        errorBox(LoadRStrG(49458));
        return;
    }
    if (!fx_->savePreset(name)) {
        errorBox(LoadRStrG(49461));
        return;
    }
    // After the list is refilled, the new entry is looked up by name with a case-insensitive
    // compare. If it is not found, index stays -1 and both the effect's selection and the list's
    // are cleared.
    fillPresetList();
    int index = -1;
    for (int i = 0; i < presetList_->Items().Count(); ++i) {
        if (GString(presetList_->Items().Get(i).c_str()).compareNoCase(GString(name.c_str())) == 0) {
            index = i;
            break;
        }
    }
    fx_->setSelectedPreset(index);
    presetList_->SetItemIndex(index);
    // Saving sets UserDefined.
    ParamsChanged();
}

void TFxPenvaraDlg::DelButtonClick()
{
    const int index = presetList_->ItemIndex();
    if (index < 0)
        return;
    // The delete goes ahead only when the message box returns mbrYes.
    if (messageBox(LoadRStrG(49462), 3, 2, false) != mbrYes)
        return;
    // The list text of the chosen entry is the name passed to deletePreset. On failure the list
    // and selection are left as they were.
    if (!fx_->deletePreset(presetList_->Items().Get(index))) {
        errorBox(LoadRStrG(49459));
        return;
    }
    fillPresetList();
    // After a delete, no preset is selected, in the effect or in the list.
    fx_->setSelectedPreset(-1);
    presetList_->SetItemIndex(-1);
}

void TFxPenvaraDlg::loadFile(int kind)
{
    // Each kind of map has its own start folder under the effect's folder. The file name is
    // cleared so a name from the other kind does not carry over.
    const GFileName folder = CharMap::kindFolder(kind, fx_->fxFolder());
    openDialog_->SetFolder(folder.c_str());
    openDialog_->SetFileNameText("");
    if (openDialog_->Execute() && !openDialog_->FileNames().empty()) {
        // Only the first chosen file is taken, even if the dialog returns more than one.
        const std::string path = openDialog_->FileNames().front();
        if (kind == CharMap::Brush) {
            fx_->takeBrushFile(path);
            showBrushPreview();
        } else {
            fx_->takePaperFile(path);
            showPaperPreview();
        }
    }
    // This runs whether or not a file was chosen.
    ParamsChanged();
}

void TFxPenvaraDlg::LoadButtonClick()
{
    loadFile(CharMap::Brush);
}

void TFxPenvaraDlg::LoadPButtonClick()
{
    loadFile(CharMap::Paper);
}

void TFxPenvaraDlg::BrushColorButtonClick()
{
    // The picker starts from the current colour. The result is stored before the swatch is
    // repainted from the stored value.
    fx_->brushColor = int32_t(PickColor(uint32_t(fx_->brushColor.operator int32_t())));
    paintSwatch(*brushColorButton_, fx_->brushColor);
    ParamsChanged();
}

void TFxPenvaraDlg::PaperColorButtonClick()
{
    // This follows the brush colour handler, for the paper colour and its swatch.
    fx_->bgColor = int32_t(PickColor(uint32_t(fx_->bgColor.operator int32_t())));
    paintSwatch(*paperColorButton_, fx_->bgColor);
    ParamsChanged();
}
