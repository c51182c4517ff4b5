// The painting page of the task assistant.
#include "dialogs/tutor/PenvaraDlg.h"

#include "effects/painting/TFxPenvaraDlg.h"
#include "libs/GCL/GParamSet.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcTrackBar.h"
#include "model/picture/Effect.h"

namespace {
// The effect parameter behind each slider, in slider order.
const char* const kSliderKeys[9] = {"PaperRelief", "BrushDensity", "MinSize",   "MaxSize",  "MinOrient",
                                    "MaxOrient",   "ColorHVar",    "ColorSVar", "ColorBVar"};

// This gives null both for a null effect and for an effect whose panel is not a TFxPenvaraDlg.
TFxPenvaraDlg* presetPanel(PM::Effect* effect)
{
    return effect ? dynamic_cast<TFxPenvaraDlg*>(effect->panel()) : nullptr;
}
} // namespace

PenvaraDlg::PenvaraDlg(GcComponent* parent, Tutor* owner) : TutorPageDlg(parent, "TUTOR_PENVARA", owner)
{
    bindOrThrow({want("CbPreset", CbPreset), want("TbRelief", TbRelief), want("TbDensity", TbDensity),
                 want("TbMinSize", TbMinSize), want("TbMaxSize", TbMaxSize), want("TbMinDir", TbMinDir),
                 want("TbMaxDir", TbMaxDir), want("TbColVarColor", TbColVarColor),
                 want("TbColVarSaturation", TbColVarSaturation), want("TbColVarBrightness", TbColVarBrightness)});
    CbPreset->setOnChange(new GFunctor1_void<PenvaraDlg, GcComboBox*>(this, &PenvaraDlg::onPresetChange));
    CbPreset->attachToHost();
    // The sliders send keys 8 through 16, in the same order as kSliderKeys.
    int key = 8;
    for (GcTrackBar* bar : {TbRelief, TbDensity, TbMinSize, TbMaxSize, TbMinDir, TbMaxDir, TbColVarColor,
                            TbColVarSaturation, TbColVarBrightness})
        sendsKey(bar, key++);
}

void PenvaraDlg::setEffect(PM::Effect* effect)
{
    effect_ = effect;
    TFxPenvaraDlg* panel = presetPanel(effect);
    // The list is cleared first, so an effect without a preset panel leaves it empty.
    CbPreset->clearItems();
    if (!panel) {
        // With a null effect this returns at once, and the sliders keep their positions.
        updateSliders();
        return;
    }
    CbPreset->setItemsText(GString(panel->PresetList()->Items().Text().c_str()));
    // The choice runs the change handler, so the panel loads it and the sliders follow.
    CbPreset->setItemIndex(panel->PresetList()->ItemIndex(), false);
    onPresetChange(CbPreset);
}

void PenvaraDlg::onPresetChange(GcComboBox*)
{
    if (TFxPenvaraDlg* panel = presetPanel(effect_)) {
        // The panel's own list takes the chosen index, PresetListChange loads that preset, and
        // updateSliders then reads the effect's new parameters.
        panel->PresetList()->SetItemIndex(CbPreset->getItemIndex());
        panel->PresetListChange();
    }
    updateSliders();
}

void PenvaraDlg::updateSliders()
{
    if (!effect_)
        return;
    GParamSet set;
    // The sliders read the effect's current parameters through a parameter set rather than from
    // the panel's controls.
    effect_->storeParams(set);
    GcTrackBar* bars[9] = {TbRelief, TbDensity, TbMinSize, TbMaxSize, TbMinDir, TbMaxDir, TbColVarColor,
                           TbColVarSaturation, TbColVarBrightness};
    for (int i = 0; i < 9; ++i) {
        // A parameter the effect does not have leaves its slider where it is.
        std::int32_t value = 0;
        if (set.getInt(kSliderKeys[i], value))
            bars[i]->setPosition(value, true);
    }
}
