// The base form of every effect panel and its table-driven builder.
#include "effects/framework/InternEffectPanel.h"

#include "effects/framework/InternEffect.h"
#include "ui/Config.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GUI/NumberEdit.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include <cmath>

namespace {

// Builds a caption from string-table entry id with ":" appended, so every label row in build shows
// its text followed by a colon.
std::string labelText(int id)
{
    return std::string(LoadRStrG(id).c_str()) + ":";
}

// The bar position that shows a parameter value: value x scale truncated toward zero, in the
// parameter's own precision (a float parameter is multiplied as a float).
int barPosition(const EffectParam& param, double value, double scale)
{
    // A FloatParam's value and the scale are multiplied in float, so the truncated position
    // matches the precision the parameter keeps; other parameters use a double product.
    const double scaled = dynamic_cast<const FloatParam*>(&param) ? double(float(value) * float(scale)) : value * scale;
    // Truncation goes toward zero, so a scaled value of -2.7 gives position -2 and 2.7 gives 2.
    return int(std::trunc(scaled));
}

// Held while a handler writes a parameter that another thread may be applying with.
std::unique_lock<std::mutex> paramWriteLock(const InternEffect* effect)
{
    // Without an effect the returned lock owns no mutex, so the handlers still write the
    // parameter, just without locking.
    return effect ? effect->lockParamWrites() : std::unique_lock<std::mutex>();
}

} // namespace

PanelRow PanelRow::label(PanelBounds at, int textId)
{
    PanelRow r;
    r.control = PanelControl::Label;
    r.bounds = at;
    r.textId = textId;
    return r;
}

PanelRow PanelRow::bar(PanelBounds at, EffectParam& param, int min, int max)
{
    PanelRow r;
    r.control = PanelControl::Bar;
    r.bounds = at;
    r.param = &param;
    r.barMin = min;
    r.barMax = max;
    return r;
}

PanelRow PanelRow::checkBox(PanelBounds at, EffectParam& param, int textId)
{
    PanelRow r;
    r.control = PanelControl::CheckBox;
    r.bounds = at;
    r.param = &param;
    r.textId = textId;
    return r;
}

PanelRow PanelRow::radioGroup(PanelBounds at, EffectParam& param, int textId, int itemsTextId)
{
    PanelRow r;
    r.control = PanelControl::RadioGroup;
    r.bounds = at;
    r.param = &param;
    r.textId = textId;
    r.itemsTextId = itemsTextId;
    return r;
}

// Every modifier copies the row and changes one field, so a table row is built by value in one
// chained expression.
PanelRow PanelRow::scale(double barUnitsPerValue) const
{
    PanelRow r = *this;
    r.barScale = barUnitsPerValue;
    return r;
}

PanelRow PanelRow::line(int steps) const
{
    PanelRow r = *this;
    r.lineSize = steps;
    return r;
}

PanelRow PanelRow::page(int steps) const
{
    PanelRow r = *this;
    r.pageSize = steps;
    return r;
}

PanelRow PanelRow::ticks(int every) const
{
    PanelRow r = *this;
    r.frequency = every;
    return r;
}

PanelRow PanelRow::intEdit(PanelBounds at, int tab) const
{
    PanelRow r = *this;
    r.edit = PanelEdit::Int;
    r.editBounds = at;
    r.editTab = tab;
    return r;
}

PanelRow PanelRow::floatEdit(PanelBounds at, int tab, double bias) const
{
    PanelRow r = *this;
    r.edit = PanelEdit::Float;
    r.editBounds = at;
    r.editTab = tab;
    r.editBias = bias;
    return r;
}

PanelRow PanelRow::editRange(double min, double max) const
{
    PanelRow r = *this;
    r.editMin = min;
    r.editMax = max;
    return r;
}

PanelRow PanelRow::in(TWinControl* container) const
{
    PanelRow r = *this;
    r.parent = container;
    return r;
}

// The form starts hidden; a caption is set only when an effect is given.
InternEffectPanel::InternEffectPanel(TForm* owner, InternEffect* effect) : TForm(owner), effect_(effect)
{
    SetBorderStyle(bsNone);
    SetVisible(false);
    SetColor(TColor(theConfig.panelColor.toColorRef()));
    if (effect_)
        SetCaption(effect_->displayName().c_str());
}

InternEffectPanel::~InternEffectPanel()
{
    // The controls go before the form's window; their handlers must not run on the way.
    for (auto& b : built_) {
        if (auto* bar = dynamic_cast<TTrackBar*>(b->control.get()))
            bar->OnChange = nullptr;
    }
    // Clearing here destroys every built control while the form is still whole, before the TForm
    // base destructor runs.
    built_.clear();
}

void InternEffectPanel::build(int clientWidth, int clientHeight, std::initializer_list<PanelRow> rows)
{
    // The panel sits at the origin of its owner, sized to the client size the table was designed
    // for.
    SetBounds(0, 0, clientWidth, clientHeight);
    for (const PanelRow& row : rows) {
        auto b = std::make_unique<Built>();
        b->row = row;
        // The raw pointer captured by the handlers stays valid after push_back, because growing
        // built_ moves only the unique_ptrs, never the Built objects themselves.
        Built* raw = b.get();
        const PanelBounds& r = row.bounds;
        // A row without a container goes straight onto the panel; with one, its bounds are
        // relative to that container.
        TWinControl* parent = row.parent ? row.parent : this;
        switch (row.control) {
        case PanelControl::Label: {
            auto label = std::make_unique<TLabel>();
            label->SetParent(parent);
            label->SetCaption(labelText(row.textId));
            label->SetBounds(r.left, r.top, r.width, r.height);
            // Auto-size is switched on after the bounds, so the label keeps its top-left corner
            // and fits its width and height to the text.
            label->SetAutoSize(true);
            b->control = std::move(label);
            break;
        }
        case PanelControl::Bar: {
            auto bar = std::make_unique<TTrackBar>();
            bar->SetParent(parent);
            bar->SetBounds(r.left, r.top, r.width, r.height);
            bar->SetRange(row.barMin, row.barMax);
            bar->SetFrequency(row.frequency);
            bar->SetLineSize(row.lineSize);
            bar->SetPageSize(row.pageSize);
            bar->SetTickMarks(tmBottomRight);
            HideTrackBarSelRange(bar.get());
            bar->OnChange = [this, raw](TWinControl*) { barChanged(*raw); };
            b->control = std::move(bar);
            // Unless editRange gave editMin < editMax, the edit's range is the bar's range in
            // parameter units: for example, a bar of 0..100 with scale 10 gives an edit of 0..10.
            // The default 0 and 0 counts as no range given.
            const double lo = row.editMin < row.editMax ? row.editMin : row.barMin / row.barScale;
            const double hi = row.editMin < row.editMax ? row.editMax : row.barMax / row.barScale;
            const PanelBounds& e = row.editBounds;
            if (row.edit == PanelEdit::Int) {
                auto edit = std::make_unique<TIntEdit>();
                edit->SetParent(parent);
                edit->SetBounds(e.left, e.top, e.width, e.height);
                // The limits are truncated for an int edit, so a derived range of 0..2.5 becomes
                // 0..2.
                edit->SetMin(int(lo));
                edit->SetMax(int(hi));
                edit->OnChange = [this, raw](TWinControl*) { editChanged(*raw); };
                b->edit = std::move(edit);
            } else if (row.edit == PanelEdit::Float) {
                auto edit = std::make_unique<TFloatEdit>();
                edit->SetParent(parent);
                edit->SetBounds(e.left, e.top, e.width, e.height);
                edit->SetMin(float(lo));
                edit->SetMax(float(hi));
                edit->OnChange = [this, raw](TWinControl*) { editChanged(*raw); };
                b->edit = std::move(edit);
            }
            // The default tab of -1 leaves the edit's tab order as the platform assigns it.
            if (b->edit && row.editTab >= 0)
                b->edit->SetTabOrder(row.editTab);
            break;
        }
        case PanelControl::CheckBox: {
            auto box = std::make_unique<TCheckBox>();
            box->SetParent(parent);
            box->SetBounds(r.left, r.top, r.width, r.height);
            box->SetText(LoadRStrG(row.textId).c_str());
            box->OnClick = [this, raw](TWinControl*) {
                // While UpdateControls is loading, setting the box's state must not write back
                // into the parameter or ask for a preview.
                if (loading_ || !raw->row.param)
                    return;
                {
                    const auto lock = paramWriteLock(effect_);
                    // The check state is stored as 1 for checked and 0 for unchecked.
                    raw->row.param->set(static_cast<TCheckBox*>(raw->control.get())->Checked() ? 1 : 0);
                }
                // The inner scope releases the write lock before the effect is told about the
                // change.
                ParamsChanged();
            };
            b->control = std::move(box);
            break;
        }
        case PanelControl::RadioGroup: {
            auto group = std::make_unique<TRadioGroup>();
            group->SetParent(parent);
            group->SetBounds(r.left, r.top, r.width, r.height);
            group->SetText(LoadRStrG(row.textId).c_str());
            group->SetItemsText(LoadRStrG(row.itemsTextId).c_str());
            group->OnClick = [this, raw](TWinControl*) {
                if (loading_ || !raw->row.param)
                    return;
                {
                    const auto lock = paramWriteLock(effect_);
                    // The selected item's index is stored as the parameter's value, the inverse of
                    // what load does.
                    raw->row.param->set(static_cast<TRadioGroup*>(raw->control.get())->ItemIndex());
                }
                ParamsChanged();
            };
            b->control = std::move(group);
            break;
        }
        }
        built_.push_back(std::move(b));
    }
}

// The bar position is converted back to parameter units: position 25 with scale 10 stores 2.5. The
// edit is then refreshed from the stored value.
void InternEffectPanel::barChanged(Built& b)
{
    if (loading_ || !b.row.param)
        return;
    {
        const auto lock = paramWriteLock(effect_);
        b.row.param->set(static_cast<TTrackBar*>(b.control.get())->Position() / b.row.barScale);
    }
    showInEdit(b);
    ParamsChanged();
}

void InternEffectPanel::editChanged(Built& b)
{
    if (loading_ || !b.row.param)
        return;
    // The bias is applied only on the way into the parameter; showInEdit displays the parameter
    // without taking it off again.
    double value = 0;
    if (auto* e = dynamic_cast<TIntEdit*>(b.edit.get()))
        value = e->Position();
    else if (auto* f = dynamic_cast<TFloatEdit*>(b.edit.get()))
        value = f->Position();
    {
        const auto lock = paramWriteLock(effect_);
        b.row.param->set(value + b.row.editBias);
    }
    // Moving the bar runs its own change handler when the position changes.
    static_cast<TTrackBar*>(b.control.get())->SetPosition(barPosition(*b.row.param, b.row.param->get(), b.row.barScale));
    ParamsChanged();
}

// An int edit shows the parameter truncated, so 2.9 appears as 2; a row without an edit is left
// unchanged.
void InternEffectPanel::showInEdit(Built& b)
{
    if (auto* e = dynamic_cast<TIntEdit*>(b.edit.get()))
        e->SetPosition(int(b.row.param->get()));
    else if (auto* f = dynamic_cast<TFloatEdit*>(b.edit.get()))
        f->SetPosition(float(b.row.param->get()));
}

// The bar, check box or radio group is set from the parameter's current value; a row without a
// parameter, and any label, is skipped.
void InternEffectPanel::load(Built& b)
{
    if (!b.row.param)
        return;
    switch (b.row.control) {
    case PanelControl::Bar:
        static_cast<TTrackBar*>(b.control.get())
            ->SetPosition(barPosition(*b.row.param, b.row.param->get(), b.row.barScale));
        showInEdit(b);
        break;
    case PanelControl::CheckBox:
        // Any non-zero value shows as checked.
        static_cast<TCheckBox*>(b.control.get())->SetChecked(b.row.param->get() != 0);
        break;
    case PanelControl::RadioGroup:
        static_cast<TRadioGroup*>(b.control.get())->SetItemIndex(int(b.row.param->get()));
        break;
    case PanelControl::Label:
        break;
    }
}

void InternEffectPanel::UpdateControls()
{
    // Setting positions and check states here fires the controls' handlers; loading_ makes each of
    // them return before writing anything back.
    loading_ = true;
    for (auto& b : built_)
        load(*b);
    loading_ = false;
}

void InternEffectPanel::HideTrackBarSelRange(TTrackBar* bar)
{
    // Only the selection-range style bit is cleared, and the rest of the window style is kept.
    if (bar)
        bar->SetWindowStyle(bar->WindowStyle() & ~TTrackBar::kSelRangeStyle);
}

uint32_t InternEffectPanel::DisplayColor(uint32_t colour) const
{
    const uint8_t* t = effect_ ? effect_->env().gammaTables() : nullptr;
    // Without an effect or gamma tables the colour passes through unchanged, with its top byte
    // cleared.
    if (!t)
        return colour & 0x00FFFFFFu;
    // The three tables lie back to back, red at 0..255, green at 256..511 and blue at 512..767.
    // For example, 0x00102030 reads t[0x10], t[256 + 0x20] and t[512 + 0x30].
    const uint32_t r = t[(colour >> 16) & 0xFF], g = t[256 + ((colour >> 8) & 0xFF)], b = t[512 + (colour & 0xFF)];
    return (r << 16) | (g << 8) | b;
}

uint32_t InternEffectPanel::PickColor(uint32_t colour)
{
    // Without an effect the colour comes back unchanged, as if the picker had been cancelled.
    return effect_ ? effect_->env().pickColor(colour) : colour;
}

void InternEffectPanel::PickGradient(int32_t* table256)
{
    // Without an effect the table is not touched.
    if (effect_)
        effect_->env().pickGradient(table256);
}

void InternEffectPanel::ParamsChanged()
{
    if (effect_)
        effect_->paramsChanged();
}

TTrackBar* InternEffectPanel::Bar(int row) const
{
    // Row numbers are positions in the rows given to build, labels included. A row whose control
    // is of another kind gives null, as does an index out of range.
    return row >= 0 && row < int(built_.size()) ? dynamic_cast<TTrackBar*>(built_[size_t(row)]->control.get()) : nullptr;
}

TWinControl* InternEffectPanel::Edit(int row) const
{
    // Only bar rows ever get an edit, so every other row gives null.
    return row >= 0 && row < int(built_.size()) ? built_[size_t(row)]->edit.get() : nullptr;
}

TCheckBox* InternEffectPanel::CheckBox(int row) const
{
    return row >= 0 && row < int(built_.size()) ? dynamic_cast<TCheckBox*>(built_[size_t(row)]->control.get()) : nullptr;
}

TRadioGroup* InternEffectPanel::RadioGroup(int row) const
{
    return row >= 0 && row < int(built_.size()) ? dynamic_cast<TRadioGroup*>(built_[size_t(row)]->control.get())
                                                 : nullptr;
}

TLabel* InternEffectPanel::Label(int row) const
{
    return row >= 0 && row < int(built_.size()) ? dynamic_cast<TLabel*>(built_[size_t(row)]->control.get()) : nullptr;
}
