// The option panels of the selection tools: how a new selection combines with the present one,
// and each tool's own values.
#pragma once
#include "toolpanels/PaintToolModeDlg.h"
#include "toolpanels/ToolParamsDlg.h"

#include <cstdint>

// The "SelNew", "SelAdd" and "SelSub" buttons.
class SelToolModeDlg : public ToolParamsDlg {
public:
    // 0 new, 1 add, 2 subtract.
    int selectionMode() const { return selectionMode_; }
    void setSelectionMode(int mode) { selectionMode_ = mode == 1 || mode == 2 ? mode : 0; }

private:
    int selectionMode_ = 0;
};

// The form selection's values, one set per shape (0 rectangle, 1 ellipse).
class SelFormToolModeDlg : public SelToolModeDlg {
public:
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
class SelPaintToolModeDlg : public PaintToolModeDlg {
public:
    using PaintToolModeDlg::PaintToolModeDlg;
    int selectionMode() const { return modes_.selectionMode(); }
    void setSelectionMode(int mode) { modes_.setSelectionMode(mode); }

private:
    SelToolModeDlg modes_;
};

// What the magic wand and the flood fill compare colours with: the start colour (0xAARRGGBB) and
// three tolerances, of red, green and blue or, with hsb, of colour shade, saturation and
// brightness.
struct WandParams {
    uint32_t colour = 0;
    int tolerance1 = 0;
    int tolerance2 = 0;
    int tolerance3 = 0;
    bool hsb = false;
};

class MagicWandToolModeDlg {
public:
    virtual ~MagicWandToolModeDlg() = default;
    // The colour is 0: the tool puts the one under the pointer in.
    WandParams wandParams() const;
    // Tolerances held to 0..255.
    void setTolerances(int t1, int t2, int t3);
    // The mode combo: entry 1 compares hue, saturation and brightness.
    void setHsb(bool hsb) { hsb_ = hsb; }

private:
    int t1_ = 32, t2_ = 32, t3_ = 32;
    bool hsb_ = false;
};

class SelMagicWandToolModeDlg : public SelToolModeDlg, public MagicWandToolModeDlg {};

class FloodFillToolModeDlg : public ToolParamsDlg, public MagicWandToolModeDlg, public PaintFxModeDlg {};

// The lasso's panel: the selection buttons; its "SelLasso" and "SelMagnLasso" buttons switch the
// tool's variant.
class SelLassoToolModeDlg : public SelToolModeDlg {};
