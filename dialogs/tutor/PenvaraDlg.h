// The painting page: the painting effect's presets, mirrored from the effect's own panel, and
// nine sliders for its fine settings.
#pragma once
#include "dialogs/tutor/TutorPages.h"

class GcComboBox;

class PenvaraDlg : public TutorPageDlg {
public:
    PenvaraDlg(GcComponent* parent, Tutor* owner);
    std::uint8_t pageId() const override { return 12; }

    // The page session's effect: the presets of its panel fill the combo box.
    void setEffect(PM::Effect* effect);
    void onPresetChange(GcComboBox*);
    // The sliders show the effect's parameters (a moved slider sends its new position).
    void updateSliders();

    GcComboBox* CbPreset = nullptr;
    GcTrackBar* TbRelief = nullptr;
    GcTrackBar* TbDensity = nullptr;
    GcTrackBar* TbMinSize = nullptr;
    GcTrackBar* TbMaxSize = nullptr;
    GcTrackBar* TbMinDir = nullptr;
    GcTrackBar* TbMaxDir = nullptr;
    GcTrackBar* TbColVarColor = nullptr;
    GcTrackBar* TbColVarSaturation = nullptr;
    GcTrackBar* TbColVarBrightness = nullptr;

private:
    PM::Effect* effect_ = nullptr;
};
