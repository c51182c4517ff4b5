// The option panels of the lasso, the magic wand and the flood fill, built from the shared
// control groups.
#pragma once
#include "ui/toolparams/ToolParamsDlg.h"

#include <functional>

class GcButton;
class GcButtonGroup;

// Free or magnetic lasso, and how the lasso's selection combines with the present one.
class SelLassoToolModeDlg : public ToolParamsDlg, public SelToolModeDlg {
public:
    // setMagnetic is the tool's own switch of its variant.
    explicit SelLassoToolModeDlg(std::function<void(bool)> setMagnetic, GcComponent* parent = nullptr);
    ~SelLassoToolModeDlg() override;

    bool isMagnetic() const;
    // Latches the free or the magnetic button without acting.
    void latchVariant(bool magnetic);

    GcButton* freeLassoButton = nullptr;
    GcButton* magneticLassoButton = nullptr;
    // Owned by its buttons.
    GcButtonGroup* lassoGroup = nullptr;

private:
    void onFreeLassoClicked(GcButton*);
    void onMagneticLassoClicked(GcButton*);
    void chooseVariant(bool magnetic);

    std::function<void(bool)> setMagnetic_;
};

// New or added selection (the wand removes nothing) and the colour tolerance.
class SelMagicWandToolModeDlg : public ToolParamsDlg, public SelToolModeDlg, public MagicWandToolModeDlg {
public:
    explicit SelMagicWandToolModeDlg(GcComponent* parent = nullptr);
};

// The colour tolerance, then the blend mode and transparency of the fill.
class FloodFillToolModeDlg : public ToolParamsDlg, public PaintFxModeDlg, public MagicWandToolModeDlg {
public:
    explicit FloodFillToolModeDlg(GcComponent* parent = nullptr);
};
