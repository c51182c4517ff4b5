// The panel of Highlight.
#include "effects/stylize/TFxHighlightDlg.h"

#include "effects/distort/PanelLabels.h"
#include "effects/stylize/FxHighlight.h"
#include "effects/stylize/StylizeControls.h"
#include "effects/stylize/TPSaveDialog.h"
#include "model/text/BevelProfiles.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"

namespace {

// The image of a bevel profile: its heights from the edge (left) inwards on white.
void drawProfile(int nr, TBitmap& glyph)
{
    // Each of the 32 columns gets one vertical line rising from y = 30.
    glyph.SetSize(32, 32);
    TCanvas* c = glyph.Canvas();
    c->Brush->Color = TColor(0xFFFFFF);
    c->FillRect(TRect(0, 0, 32, 32));
    c->Pen->Color = TColor(0x505050);
    for (int x = 0; x < 32; ++x) {
        // A profile value of 0..255 is scaled to 0..28 pixels. For example 128 gives 128 * 28 /
        // 255 = 14, so the line runs up to y = 15.
        const int height = PM::kProfiles[nr][x] * 28 / 255;
        c->MoveTo(x, 30);
        c->LineTo(x, 29 - height);
    }
}

// This turns a string-table entry into a std::string for captions and checkbox texts.
std::string text(int id)
{
    return LoadRStrG(id).c_str();
}

} // namespace

// The panel is a page control of three sheets: light, properties and shape. Rows are built in
// sheet coordinates and then moved onto their sheets. Below the pages sit a caption, the preset
// list and its save and delete buttons.
TFxHighlightDlg::TFxHighlightDlg(TForm* owner, FxHighlight* fx) : InternEffectPanel(owner, fx), fx_(fx)
{
    pages_ = std::make_unique<TPageControl>();
    pages_->SetParent(this);
    pages_->SetBounds(0, 0, 209, 221);
    const int sheetText[3] = {49678, 49445, 49929};
    // The sheets are made before build so that the reparenting below has somewhere to put the
    // rows.
    for (int i = 0; i < 3; ++i) {
        sheets_[i] = std::make_unique<TTabSheet>();
        sheets_[i]->Caption = text(sheetText[i]);
        sheets_[i]->SetPageControl(pages_.get());
    }
    // Rows in sheet coordinates; the first seven are the bars, each moved onto its sheet below.
    build(210, 302,
          {
              PanelRow::bar({0, 80, 153, 25}, fx->envLight, 1, 100).ticks(10).intEdit({156, 80, 29, 21}, 5),
              PanelRow::bar({0, 120, 153, 25}, fx->glanz, 0, 300).ticks(21).intEdit({156, 120, 29, 21}, 6),
              PanelRow::bar({0, 164, 153, 25}, fx->inclination, 0, 90).ticks(5).intEdit({156, 164, 29, 21}, 7),
              PanelRow::bar({0, 24, 153, 25}, fx->bevelW, 1, 32).page(10).ticks(3).intEdit({156, 24, 29, 21}, 7),
              PanelRow::bar({0, 66, 153, 25}, fx->depth, 1, 100).ticks(10).intEdit({156, 66, 29, 21}, 6),
              PanelRow::bar({0, 110, 153, 25}, fx->metal, 0, 255).ticks(16).intEdit({156, 110, 29, 21}, 5),
              PanelRow::bar({0, 154, 153, 25}, fx->smooth, 0, 100).ticks(10).intEdit({156, 154, 29, 21}, 4),
              PanelRow::label({8, 4}, 49956),
              PanelRow::label({120, 18}, 49680),
              PanelRow::label({8, 66}, 49682),
              PanelRow::label({8, 150}, 49433),
              PanelRow::label({8, 10}, 49341),
              PanelRow::label({8, 52}, 50078),
              PanelRow::label({8, 96}, 50316),
              PanelRow::label({8, 140}, 49538),
              PanelRow::label({8, 24}, 49929),
              PanelRow::label({12, 226}, 49453),
          });
    // This maps each row to its sheet. Bars 0-2 go to the light sheet and 3-6 to the properties
    // sheet. Labels 7-10 go to light, 11-14 to properties and 15 to shape. Row 16, the caption
    // over the preset list, is not in the table and stays on the panel.
    const int sheetOfRow[16] = {0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 2};
    for (int row = 0; row < 16; ++row) {
        TTabSheet* sheet = sheets_[sheetOfRow[row]].get();
        // A bar row carries its edit, so both are moved to the sheet.
        if (row < 7) {
            Bar(row)->SetParent(sheet);
            Edit(row)->SetParent(sheet);
        } else {
            Label(row)->SetParent(sheet);
        }
    }
    TTabSheet* light = sheets_[0].get();
    // Each caption is made on the panel, moved to its sheet and kept in captions_. That lets the
    // destructor free them before the sheets.
    captions_.push_back(distort::plainLabel(this, 8, 106, 49536));
    captions_.back()->SetParent(light);
    captions_.push_back(distort::plainLabel(this, 48, 34, StrId::kDegreeSign));
    captions_.back()->SetParent(light);
    // An editMax of 359 makes the degree edit show the direction modulo 360. The edit takes tab
    // position 0 on the light sheet.
    direction_ = std::make_unique<stylize::DirectionPair>(this, light, fx->direction, 64, 12, 16, 32, 359, 0);
    colorButton_ = distort::colourButton(this, light, 144, 36, fx->color);

    TTabSheet* shape = sheets_[2].get();
    bevelBtn_ = std::make_unique<TSpeedButton>();
    bevelBtn_->SetParent(shape);
    bevelBtn_->SetBounds(128, 12, 41, 41);
    profileMenu_ = std::make_unique<TPopupMenu>();
    // Item n picks profile n, for seven profiles 0..6, the same range that ProfileItemClick and
    // UpdateControls clamp to. Each caption counts from 1.
    for (int n = 0; n < 7; ++n) {
        auto* item = new TMenuItem;
        item->Caption = std::to_string(n + 1);
        item->Tag = n;
        // n is captured by value so that each item keeps its own profile number.
        item->OnClick = [this, n](TMenuItem*) { ProfileItemClick(n); };
        profileMenu_->Items()->Add(item);
    }
    // The menu opens at the button's top-left corner, converted to screen coordinates.
    bevelBtn_->OnClick = [this](TWinControl*) {
        const TPoint at = bevelBtn_->ClientToScreen(TPoint(0, 0));
        profileMenu_->Popup(at.X, at.Y);
    };
    // The note on what the preview shows stays hidden, as designed.
    captions_.push_back(distort::plainLabel(this, 8, 92, 49571));
    captions_.back()->SetParent(shape);
    captions_.back()->Hide();
    edgeBox_ = std::make_unique<TCheckBox>();
    edgeBox_->SetParent(shape);
    edgeBox_->SetBounds(8, 64, 185, 17);
    edgeBox_->SetText(text(49927));
    // The updating_ check ignores clicks caused by UpdateControls setting the box from the effect.
    edgeBox_->OnClick = [this](TWinControl*) {
        if (updating_)
            return;
        fx_->edge = edgeBox_->Checked();
        ParamsChanged();
    };

    presetList_ = std::make_unique<TComboBox>();
    presetList_->SetParent(this);
    presetList_->SetStyle(csDropDownList);
    presetList_->SetBounds(12, 246, 185, 21);
    presetList_->OnChange = [this](TWinControl*) { PresetListChange(); };
    saveButton_ = std::make_unique<TButton>();
    saveButton_->SetParent(this);
    saveButton_->SetBounds(12, 276, 89, 21);
    saveButton_->SetCaption(text(50032) + "...");
    saveButton_->OnClick = [this](TWinControl*) { SaveButtonClick(); };
    delButton_ = std::make_unique<TButton>();
    delButton_->SetParent(this);
    delButton_->SetBounds(108, 276, 89, 21);
    delButton_->SetCaption(text(49700));
    // Delete stays disabled until a user preset (user != 0) is selected, as fillPresetList and
    // PresetListChange decide.
    delButton_->SetEnabled(false);
    delButton_->OnClick = [this](TWinControl*) { DelButtonClick(); };
    pages_->SetActivePageIndex(0);

    // AskPresetName is a replaceable hook: here it shows the save dialog. If it is cleared or
    // returns false, SaveButtonClick saves nothing.
    AskPresetName = [this](std::string& name) {
        TPSaveDialog dialog(this);
        const bool ok = dialog.ShowModal() == mrOk;
        if (ok)
            name = dialog.PresetName()->Text();
        return ok;
    };
    // The presets are loaded before the first UpdateControls, and the list is left with nothing
    // selected.
    loadBevels(bevelPresetsPath());
    UpdateControls();
}

TFxHighlightDlg::~TFxHighlightDlg()
{
    // Every handler capturing this is cleared first, so none of them runs during the teardown that
    // follows.
    colorButton_->OnClick = nullptr;
    bevelBtn_->OnClick = nullptr;
    edgeBox_->OnClick = nullptr;
    presetList_->OnChange = nullptr;
    saveButton_->OnClick = nullptr;
    delButton_->OnClick = nullptr;
    // The controls go before the sheets they stand on.
    captions_.clear();
    direction_.reset();
    colorButton_.reset();
    bevelBtn_.reset();
    edgeBox_.reset();
}

void TFxHighlightDlg::UpdateControls()
{
    InternEffectPanel::UpdateControls();
    // The preset list is made after the direction pair, colour button, profile button and edge
    // box. If it exists, so do all the controls used below.
    if (!presetList_)
        return;
    updating_ = true;
    direction_->update();
    edgeBox_->SetChecked(fx_->edge);
    updating_ = false;
    TBitmap glyph;
    // The profile number is clamped to 0..6 so that kProfiles is indexed only within the seven
    // profiles the menu offers.
    drawProfile(std::clamp(int(fx_->bevelNr), 0, 6), glyph);
    bevelBtn_->SetGlyph(&glyph);
    swatch_ = DisplayColor(uint32_t(int32_t(fx_->color)));
    distort::paintSwatch(*colorButton_, swatch_);
}

void TFxHighlightDlg::ProfileItemClick(int n)
{
    // UpdateControls redraws the profile glyph before ParamsChanged reports the change.
    fx_->bevelNr = std::clamp(n, 0, 6);
    UpdateControls();
    ParamsChanged();
}

void TFxHighlightDlg::loadBevels(const std::string& path)
{
    path_ = path;
    // An empty path gives an empty list without reading any file.
    presets_ = path.empty() ? std::vector<BevelPreset>() : loadBevelFile(path);
    fillPresetList(-1);
}

bool TFxHighlightDlg::saveBevels()
{
    return saveBevelFile(path_, presets_);
}

void TFxHighlightDlg::fillPresetList(int index)
{
    presetList_->Items().Clear();
    for (const BevelPreset& p : presets_)
        presetList_->Items().Add(p.name);
    const int count = int(presets_.size());
    // An index outside -1..count-1 selects nothing. For example 5 with three presets gives -1.
    presetList_->SetItemIndex(index >= -1 && index < count ? index : -1);
    // Delete is offered only for user presets; the built-in ones, with user 0, stay disabled.
    delButton_->SetEnabled(index >= 0 && index < count && presets_[size_t(index)].user != 0);
}

void TFxHighlightDlg::PresetListChange()
{
    const int index = presetList_->ItemIndex();
    // ItemIndex is -1 when nothing is chosen, and then neither the effect nor the buttons change.
    if (index < 0 || index >= int(presets_.size()))
        return;
    delButton_->SetEnabled(presets_[size_t(index)].user != 0);
    // The preset is copied into the effect first. The controls are then refreshed from it, and the
    // change is reported.
    fx_->takeBevel(presets_[size_t(index)]);
    UpdateControls();
    ParamsChanged();
}

void TFxHighlightDlg::SaveButtonClick()
{
    std::string name;
    if (!AskPresetName || !AskPresetName(name))
        return;
    BevelPreset preset;
    // The preset takes the effect's current values and then the entered name. It is appended,
    // written to the file and selected as the last entry.
    fx_->putBevel(preset);
    preset.setName(name);
    presets_.push_back(preset);
    saveBevels();
    fillPresetList(int(presets_.size()) - 1);
}

void TFxHighlightDlg::DelButtonClick()
{
    const int index = presetList_->ItemIndex();
    // A built-in preset (user 0) or no selection leaves the list and the file untouched.
    if (index < 0 || index >= int(presets_.size()) || presets_[size_t(index)].user == 0)
        return;
    presets_.erase(presets_.begin() + index);
    saveBevels();
    // After deleting, nothing is selected, so the delete button is disabled again.
    fillPresetList(-1);
}
