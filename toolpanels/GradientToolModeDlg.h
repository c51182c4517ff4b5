// The gradient tool's option panel.
#pragma once
#include "ui/toolparams/ToolParamsDlg.h"

class GcCheckBox;
class GcGradientPicker;

// The current gradient, how it fills (shape, repetitions, a limit on its colours, repeating
// beyond its ends) and the blend mode and transparency of the fill. Nothing reacts to a change:
// the tool reads every value when it fills.
class GradientToolModeDlg : public ToolParamsDlg, public PaintFxModeDlg {
public:
    GradientToolModeDlg();
    ~GradientToolModeDlg() override;

    // 0 linear, 1 circular, 2 conical, 3 square, 4 rectangle.
    int fillMode() const;
    int repetitions() const;
    bool limitColors() const;
    int maxColors() const;
    bool repeat() const;

    GcGradientPicker* gradientPicker = nullptr;
    GcLabel* fillModeLabel = nullptr;
    GcComboBox* fillModeCombo = nullptr;
    GcLabel* repetitionsLabel = nullptr;
    GcNumEdit* repetitionsEdit = nullptr;
    GcCheckBox* limitColorsBox = nullptr;
    GcNumEdit* maxColorsEdit = nullptr;
    GcCheckBox* repeatBox = nullptr;
};
