// The panel of the user filter.
#include "effects/blur/TFxConvolutionDlg.h"

#include "effects/blur/ConvolutionPresets.h"
#include "effects/blur/FxConvolution.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/SysUtils.h"
#include "ui/skin/EditDlg.h"

#include <algorithm>
#include <string>

namespace {

// String-table identifiers passed to LoadRStrG, by their use below: the weight group's caption,
// the divisor and bias labels, the two button captions, and the name dialog's title and prompt.
constexpr int kMsgMatrix = 49739;
constexpr int kMsgDivisor = 49387;
constexpr int kMsgBias = 49255;
constexpr int kMsgSave = 50032;
constexpr int kMsgDelete = 49700;
constexpr int kMsgNewName = 49800;
constexpr int kMsgName = 49781;
// The tool-tip background of the classic scheme marks the centre weight.
constexpr TColor kInfoBackground = 0xE1FFFF;

// A label whose right edge stands at right, as a right-aligned label of that width shows.
std::unique_ptr<TLabel> rightLabel(TWinControl* parent, int right, int top, const GString& text)
{
    // Auto-size is on before the caption is set, so Width() is the text's width when the left edge
    // right - Width() is worked out; the height stays 13.
    auto label = std::make_unique<TLabel>();
    label->SetAutoSize(true);
    label->SetCaption(text.c_str());
    label->SetBounds(right - label->Width(), top, label->Width(), 13);
    label->SetParent(parent);
    return label;
}

} // namespace

// The empty table gives a 210 x 257 panel and every control is placed by hand; path_ comes from
// convolutionPresetsPath(), and loadMatrices() at the end reads from it.
TFxConvolutionDlg::TFxConvolutionDlg(TForm* owner, FxConvolution* fx)
    : InternEffectPanel(owner, fx), fx_(fx), path_(convolutionPresetsPath())
{
    build(210, 257, {});
    matrixGroup_ = std::make_unique<TGroupBox>();
    matrixGroup_->SetText(LoadRStrG(kMsgMatrix).c_str());
    matrixGroup_->SetBounds(8, 0, 193, 145);
    matrixGroup_->SetParent(this);
    // Edits are made row by row, so each one's Tag and vector index is r * kSize + c, the kernel
    // index kernelChanged writes; with kSize 5, row 1, column 3 gets 8.
    for (int r = 0; r < FxConvolution::kSize; ++r) {
        for (int c = 0; c < FxConvolution::kSize; ++c) {
            auto edit = std::make_unique<TEdit>();
            edit->SetBounds(8 + 36 * c, 18 + 24 * r, 33, 21);
            edit->Tag = r * FxConvolution::kSize + c;
            // Entry (2, 2), the centre of a 5 x 5 kernel, gets the tint.
            if (r == 2 && c == 2)
                edit->SetColor(kInfoBackground);
            edit->SetParent(matrixGroup_.get());
            TEdit* e = edit.get();
            // The handler captures the raw pointer to know which weight changed; kernelEdits_ owns
            // the edit for the panel's lifetime.
            edit->OnChange = [this, e](TWinControl*) { kernelChanged(e); };
            kernelEdits_.push_back(std::move(edit));
        }
    }
    // Right edges of 45 and 161 put each label just left of its edit, which starts at 48 or 164.
    divisorLabel_ = rightLabel(this, 13 + 32, 156, LoadRStrG(kMsgDivisor));
    divisorEdit_ = std::make_unique<TEdit>();
    divisorEdit_->SetBounds(48, 152, 41, 21);
    divisorEdit_->SetParent(this);
    divisorEdit_->OnChange = [this](TWinControl*) { divisorChanged(); };
    biasLabel_ = rightLabel(this, 115 + 46, 156, LoadRStrG(kMsgBias));
    biasEdit_ = std::make_unique<TEdit>();
    biasEdit_->SetBounds(164, 152, 37, 21);
    biasEdit_->SetParent(this);
    biasEdit_->OnChange = [this](TWinControl*) { biasChanged(); };

    // The list and both buttons are raw pointers from new, deleted in the destructor; each handler
    // is a functor bound to this panel.
    presetList_ = new GcComboBox(nullptr);
    presetList_->setBounds(20, 190, 160, 21);
    presetList_->setDropDownCount(30);
    presetList_->setOnChange(new GFunctor1_void<TFxConvolutionDlg, GcComboBox*>(this, &TFxConvolutionDlg::presetChosen));
    presetList_->setParentWindow(this);
    presetList_->attachToHost();

    saveButton_ = new GcButton(nullptr);
    saveButton_->setCaption(LoadRStrG(kMsgSave));
    saveButton_->setBounds(20, 220, 75, 25);
    saveButton_->setOnClick(new GFunctor1_void<TFxConvolutionDlg, GcButton*>(this, &TFxConvolutionDlg::saveClicked));
    saveButton_->setParentWindow(this);
    deleteButton_ = new GcButton(nullptr);
    deleteButton_->setCaption(LoadRStrG(kMsgDelete));
    deleteButton_->setBounds(110, 220, 75, 25);
    deleteButton_->setOnClick(
        new GFunctor1_void<TFxConvolutionDlg, GcButton*>(this, &TFxConvolutionDlg::deleteClicked));
    deleteButton_->setParentWindow(this);

    loadMatrices();
}

TFxConvolutionDlg::~TFxConvolutionDlg()
{
    // Handlers are detached first, so a change raised while the members are destroyed cannot reach
    // this panel's methods.
    for (auto& edit : kernelEdits_)
        edit->OnChange = nullptr;
    divisorEdit_->OnChange = nullptr;
    biasEdit_->OnChange = nullptr;
    delete presetList_;
    delete saveButton_;
    delete deleteButton_;
}

void TFxConvolutionDlg::showNumber(TEdit* edit, int value)
{
    // With writing_ raised the change handlers return at once instead of reading back what the
    // panel wrote; clearing Modified marks the text as not typed.
    writing_ = true;
    edit->SetText(std::to_string(value));
    edit->SetModified(false);
    writing_ = false;
}

void TFxConvolutionDlg::UpdateControls()
{
    // Each weight, the divisor and the bias go through showNumber, so none of these writes counts
    // as an edit.
    InternEffectPanel::UpdateControls();
    for (int i = 0; i < FxConvolution::kEntries; ++i)
        showNumber(kernelEdits_[size_t(i)].get(), fx_->kernel[i]);
    showNumber(divisorEdit_.get(), fx_->divisor);
    showNumber(biasEdit_.get(), fx_->bias);
}

int TFxConvolutionDlg::readEdit(TEdit* edit, int min, int max, int fallback)
{
    const std::string text = edit->Text();
    // These texts read as 0 held into range without rewriting the field, so a cleared divisor
    // field reads as 1 (clamp of 0 to 1..255) while the user is still typing.
    if (text.empty() || text == "-" || text == "-0")
        return std::clamp(0, min, max);
    int value = fallback;
    // Text StrToInt rejects is replaced by the fallback; a number outside the range is held to the
    // nearer bound and written back, e.g. 300 in the bias field becomes 255.
    try {
        value = StrToInt(text);
    } catch (const EConvertError&) {
        showNumber(edit, fallback);
        return fallback;
    }
    if (value < min || value > max) {
        value = std::clamp(value, min, max);
        showNumber(edit, value);
    }
    return value;
}

void TFxConvolutionDlg::kernelChanged(TEdit* edit)
{
    if (writing_)
        return;
    // The user's typing decides, also when the number is corrected in the field.
    const bool typed = edit->Modified();
    const int value = readEdit(edit, FxConvolution::kWeightMin, FxConvolution::kWeightMax, 0);
    if (!typed)
        return;
    // Tag, set in the constructor, is this field's index into fx_->kernel.
    fx_->kernel[edit->Tag] = value;
    ParamsChanged();
}

void TFxConvolutionDlg::divisorChanged()
{
    if (writing_)
        return;
    const bool typed = divisorEdit_->Modified();
    // Held to 1..255, with non-numbers falling back to 1, so the divisor never reaches 0 from this
    // field.
    const int value = readEdit(divisorEdit_.get(), 1, 255, 1);
    if (!typed)
        return;
    fx_->divisor = value;
    ParamsChanged();
}

void TFxConvolutionDlg::biasChanged()
{
    if (writing_)
        return;
    const bool typed = biasEdit_->Modified();
    // Held to -255..255, with non-numbers falling back to 0.
    const int value = readEdit(biasEdit_.get(), -255, 255, 0);
    if (!typed)
        return;
    fx_->bias = value;
    ParamsChanged();
}

void TFxConvolutionDlg::presetChosen(GcComboBox*)
{
    const int index = presetList_->getItemIndex();
    // No selection, or an index beyond presets_, is ignored.
    if (index < 0 || size_t(index) >= presets_.size())
        return;
    // The set is loaded into the effect first, then the fields are refreshed from it, then the
    // effect hears that its parameters changed.
    fx_->loadParams(*presets_[size_t(index)]);
    UpdateControls();
    fx_->paramsChanged();
}

void TFxConvolutionDlg::saveClicked(GcButton*)
{
    TEditDlg dialog(this, LoadRStrG(kMsgNewName), LoadRStrG(kMsgName) + ":");
    dialog.SetText(GString());
    // Cancelling leaves everything as it is; otherwise the effect's current parameters become a
    // new set under the typed name.
    if (dialog.ShowModal() != mrOk)
        return;
    auto set = std::make_unique<GParamSet>();
    fx_->storeParams(*set);
    set->setName(dialog.GetText());
    // presets_ holds owning raw pointers: the set is released into it here and deleted when
    // removed in deleteClicked.
    presets_.push_back(set.release());
    (void)saveMatrices();
    refillList();
}

void TFxConvolutionDlg::deleteClicked(GcButton*)
{
    const int index = presetList_->getItemIndex();
    // With no valid selection nothing is removed, but the file is still rewritten and the list
    // refilled.
    if (index >= 0 && size_t(index) < presets_.size()) {
        GParamSet* gone = presets_[size_t(index)];
        presets_.erase(presets_.begin() + index);
        delete gone;
    }
    (void)saveMatrices();
    refillList();
}

void TFxConvolutionDlg::loadMatrices()
{
    // Emptied first, so a second load replaces the list instead of appending to it.
    presets_.clear();
    loadConvolutionPresets(path_, presets_);
    refillList();
}

bool TFxConvolutionDlg::saveMatrices()
{
    return saveConvolutionPresets(path_, presets_);
}

void TFxConvolutionDlg::refillList()
{
    // Names go to the list as one text, one per line in presets_ order, so the list's item index
    // is the presets_ index used by presetChosen and deleteClicked.
    GString text;
    for (size_t i = 0; i < presets_.size(); ++i) {
        if (i)
            text += "\n";
        text += presets_[i]->name();
    }
    presetList_->setItemsText(text);
}
