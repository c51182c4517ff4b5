// The option panel of the pipette and of the white-balance pick: how large an area a sample
// averages, and the colour last sampled.
#pragma once
#include "ui/toolparams/ToolParamsDlg.h"

class GColor;
class GcComboBox;
class GcLabel;
class GcPipette;

class PipetteToolModeDlg : public ToolParamsDlg {
public:
    explicit PipetteToolModeDlg(GcComponent* parent = nullptr);
    ~PipetteToolModeDlg() override;

    // The entries of the range list: a dragged rectangle, one pixel, the odd squares 3x3 to 11x11.
    static constexpr int kSampleRanges = 7;

    // 0 a dragged rectangle, 1 one pixel, 2..6 the odd squares 3x3 to 11x11; others are ignored.
    void setSampleIndex(int index);
    bool isAreaSample() const;
    // The side of the averaged square; -1 for a dragged rectangle.
    int sampleSize() const;
    // Shows the colour, opaque as the screen shows it, and repaints the swatch.
    void showColor(const GColor& colour);

    GcPipette* colorSwatch = nullptr;
    GcLabel* sampleLabel = nullptr;
    GcComboBox* sampleCombo = nullptr;
};
