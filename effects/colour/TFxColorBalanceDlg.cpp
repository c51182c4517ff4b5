// The panel of Colour balance.
#include "effects/colour/TFxColorBalanceDlg.h"

#include "effects/colour/FxColorBalance.h"
#include "ui/Config.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcCheckBox.h"
#include "libs/GUI/NumberEdit.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include <algorithm>

namespace {

// Makes a control, sets its parent and bounds, and hands ownership to the caller's unique_ptr
// member.
template <class C>
std::unique_ptr<C> placed(TForm* parent, int left, int top, int width, int height)
{
    auto c = std::make_unique<C>();
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
}

// The group boxes' children stand on the panel, offset by their group's corner.
constexpr int kColourLeft = 4, kColourTop = 4, kRangeLeft = 4, kRangeTop = 180;

} // namespace

TFxColorBalanceDlg::TFxColorBalanceDlg(TForm* owner, FxColorBalance* fx) : InternEffectPanel(owner, fx), fx_(fx)
{
    // No rows: every control below is placed by hand, in panel coordinates.
    build(208, 290, {});
    colourGroup_ = placed<TGroupBox>(this, kColourLeft, kColourTop, 197, 169);
    colourGroup_->SetText(LoadRStrG(49477).c_str());
    const int labelIds[3] = {49354, 49704, 49534};
    for (int c = 0; c < 3; ++c) {
        // Rows 40 apart: bars at 32, 72 and 112 within the colour group.
        const int top = 32 + 40 * c;
        labels_[c] = std::make_unique<TLabel>();
        labels_[c]->SetParent(this);
        labels_[c]->SetCaption(LoadRStrG(labelIds[c]).c_str());
        labels_[c]->SetBounds(kColourLeft + 16, kColourTop + top - 12, 120, 13);
        bars_[c] = placed<TTrackBar>(this, kColourLeft + 4, kColourTop + top, 157, 25);
        bars_[c]->SetRange(-100, 100);
        bars_[c]->SetFrequency(16);
        bars_[c]->SetTickMarks(tmBottomRight);
        HideTrackBarSelRange(bars_[c].get());
        // Each handler captures this and its own index, so the destructor clears them before the
        // controls go.
        bars_[c]->OnChange = [this, c](TWinControl*) { barChanged(c); };
        edits_[c] = placed<TIntEdit>(this, kColourLeft + 160, kColourTop + top, 29, 21);
        edits_[c]->SetMin(-100);
        edits_[c]->SetMax(100);
        edits_[c]->SetTabOrder(1 + 2 * c);
        edits_[c]->OnChange = [this, c](TWinControl*) { editChanged(c); };
    }
    // A raw pointer with no owner set; the destructor deletes it.
    connectBox_ = new GcCheckBox(nullptr);
    connectBox_->setCaption(LoadRStrG(49623));
    connectBox_->setBackgroundColor(theConfig.panelColor);
    connectBox_->setParentWindow(this);
    connectBox_->setBounds(kColourLeft + 40, kColourTop + 140, 140, 23);

    rangeGroup_ = placed<TGroupBox>(this, kRangeLeft, kRangeTop, 197, 105);
    rangeGroup_->SetText(LoadRStrG(49282).c_str());
    const int rangeIds[3] = {49983, 49759, 49679};
    for (int r = 0; r < 3; ++r) {
        radios_[r] = placed<TRadioButton>(this, kRangeLeft + 16, kRangeTop + 16 + 20 * r, 113, 17);
        radios_[r]->SetText(LoadRStrG(rangeIds[r]).c_str());
        // Choosing a range only shows its shifts.
        radios_[r]->OnClick = [this, r](TWinControl*) {
            if (updating_)
                return;
            // Only the range is stored and the controls reloaded; ParamsChanged is not called,
            // since the shown range is no part of the result.
            fx_->tonalRange = r;
            UpdateControls();
        };
    }
    brightBox_ = placed<TCheckBox>(this, kRangeLeft + 40, kRangeTop + 80, 129, 17);
    brightBox_->SetText(LoadRStrG(49560).c_str());
    brightBox_->OnClick = [this](TWinControl*) {
        if (updating_)
            return;
        fx_->keepLum = brightBox_->Checked();
        ParamsChanged();
    };
}

TFxColorBalanceDlg::~TFxColorBalanceDlg()
{
    delete connectBox_;
    // The handlers go to null before the member controls are destroyed after this body, so no
    // change event can reach the half-destroyed panel.
    for (auto& bar : bars_)
        if (bar)
            bar->OnChange = nullptr;
    for (auto& radio : radios_)
        if (radio)
            radio->OnClick = nullptr;
    if (brightBox_)
        brightBox_->OnClick = nullptr;
}

TCheckBox* TFxColorBalanceDlg::ConnectBox() const
{
    return connectBox_->getBox();
}

void TFxColorBalanceDlg::barChanged(int colour)
{
    if (updating_)
        return;
    // The delta is taken from the edit's old position before the edit is moved: a bar moved to 25
    // with its edit at 10 gives 15.
    const int delta = bars_[colour]->Position() - edits_[colour]->Position();
    edits_[colour]->SetPosition(bars_[colour]->Position());
    applyDelta(colour, delta);
    ParamsChanged();
}

void TFxColorBalanceDlg::editChanged(int colour)
{
    if (updating_ || !edits_[colour]->Modified())
        return;
    const int delta = edits_[colour]->Position() - bars_[colour]->Position();
    // The bar's own handler follows and, finding its edit already there, only stores the shift.
    bars_[colour]->SetPosition(edits_[colour]->Position());
    applyDelta(colour, delta);
    ParamsChanged();
}

void TFxColorBalanceDlg::applyDelta(int colour, int delta)
{
    // With the connect box on, the other two colours move by the same delta: red +15 takes green
    // from -20 to -5 and blue from 0 to 15. A delta of 0 moves nothing, which ends the chain the
    // bars' handlers start.
    if (connectBox_->isChecked() && delta != 0) {
        for (int other = 0; other < 3; ++other) {
            if (other == colour)
                continue;
            // The edit first: the bar's handler then finds no difference and only stores.
            edits_[other]->SetPosition(edits_[other]->Position() + delta);
            bars_[other]->SetPosition(bars_[other]->Position() + delta);
        }
    }
    // Only this colour's shift is stored here; each moved bar's own handler stores its colour.
    fx_->shift(fx_->tonalRange, colour) = bars_[colour]->Position();
}

void TFxColorBalanceDlg::UpdateControls()
{
    InternEffectPanel::UpdateControls();
    // Set while the controls are loaded, so their handlers return at once instead of storing or
    // spreading shifts.
    updating_ = true;
    brightBox_->SetChecked(fx_->keepLum);
    // The range is held to 0..2 for the radio index, and the shifts shown are read for that held
    // range.
    const int range = std::clamp(fx_->tonalRange, 0, 2);
    for (int c = 0; c < 3; ++c) {
        const int v = fx_->shift(range, c);
        bars_[c]->SetPosition(v);
        edits_[c]->SetPosition(v);
    }
    radios_[range]->SetChecked(true);
    updating_ = false;
}
