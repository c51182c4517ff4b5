// HorizonToolMode: straightens the picture along a dragged horizon line.
#pragma once
#include "canvas/tools/ToolMode.h"
#include "toolpanels/ViewToolPanels.h"

#include <memory>

// Straightens the picture along a dragged horizon line.
class HorizonToolMode : public ToolMode {
public:
    HorizonToolMode() : panel_(std::make_unique<HorizonToolModeDlg>()) {}

    ToolModeID id() const override { return tmHorizon; }
    uint8_t group() const override { return 1; }
    GString name() const override { return "Horizon"; }
    ToolParamsDlg* optionPanel() override { return panel_.get(); }
    HorizonToolModeDlg& panel() { return *panel_; }

private:
    std::unique_ptr<HorizonToolModeDlg> panel_;
};
