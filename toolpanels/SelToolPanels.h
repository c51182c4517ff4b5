// The option panels of the selection tools: the new/add/remove buttons and each tool's own values.
#pragma once
#include "toolpanels/PaintToolModeDlg.h"
#include "ui/toolparams/ToolParamsDlg.h"

// The form selection's values, one set per shape (0 rectangle, 1 ellipse).
class SelFormToolModeDlg : public ToolParamsDlg, public SelToolModeDlg {
public:
    SelFormToolModeDlg();
    static constexpr int defaultFixedSide = 80;

    // Rectangle: 0 "Normal", 1 "Fixed size", 2 "Line(s)", 3 "Column(s)"; ellipse: 0 "Normal",
    // 1 "Fixed size".
    int style(int shape) const { return sets_[index(shape)].style; }
    void setStyle(int shape, int style);
    int fixedWidth(int shape) const { return sets_[index(shape)].width; }
    int fixedHeight(int shape) const { return sets_[index(shape)].height; }
    // Held to 1..30000.
    void setFixedSize(int shape, int width, int height);
    int edgeBlur(int shape) const { return sets_[index(shape)].blur; }
    // Held to 0..100.
    void setEdgeBlur(int shape, int blur);

private:
    struct Values {
        int style = 0;
        int width = defaultFixedSide;
        int height = defaultFixedSide;
        int blur = 0;
    };
    static int index(int shape) { return shape == 1 ? 1 : 0; }
    Values sets_[2];
};

// The selection brush: template and drawing style as the paint tools', and the selection buttons.
class SelPaintToolModeDlg : public PaintToolModeDlg, public SelToolModeDlg {
public:
    explicit SelPaintToolModeDlg(TemplateChosen chosen);
};

// The magic wand: the selection buttons and the colour tolerances.
class SelMagicWandToolModeDlg : public ToolParamsDlg, public SelToolModeDlg, public MagicWandToolModeDlg {
public:
    SelMagicWandToolModeDlg();
};

// The flood fill: the colour tolerances, then the blend mode and transparency of the fill.
class FloodFillToolModeDlg : public ToolParamsDlg, public MagicWandToolModeDlg, public PaintFxModeDlg {
public:
    FloodFillToolModeDlg();
};

// The lasso's panel: the selection buttons; its "SelLasso" and "SelMagnLasso" buttons switch the
// tool's variant.
class SelLassoToolModeDlg : public ToolParamsDlg, public SelToolModeDlg {
public:
    SelLassoToolModeDlg();
};
