// GradientToolMode: fills with a gradient along a dragged line.
#pragma once
#include "canvas/overlay/OverlayObject.h"
#include "canvas/tools/LazyPanel.h"
#include "canvas/tools/ToolMode.h"

#include <memory>

class GradientToolModeDlg;

namespace PM {
struct GradientFillSettings;
}

// The dragged line's start and end define a gradient fill of the current layer, blended by the
// panel's mode and transparency, as one undo step.
class GradientToolMode : public ToolMode {
public:
    GradientToolMode();
    ~GradientToolMode() override;

    ToolModeID id() const override { return tmGradient; }
    uint8_t group() const override { return 2; }
    GString name() const override { return "Gradient"; }
    ToolParamsDlg* optionPanel() override;
    GradientToolModeDlg& panel() { return *panel_; }

    void mouseDown(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                   int button) override;
    void mouseMove(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint,
                   uint8_t shift) override;
    void mouseUp(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                 int button) override;

    // The panel's fill settings as the fill takes them.
    PM::GradientFillSettings fillSettings() const;

private:
    LazyPanel<GradientToolModeDlg> panel_;
    LineOvOb line_;
    GPoint start_;
};
