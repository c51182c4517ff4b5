// FloodFillToolMode: fills the area of like colour under the click.
#pragma once
#include "canvas/tools/ToolMode.h"
#include "toolpanels/AreaToolPanels.h"

#include <memory>

// Fills the area of like colour under the click.
class FloodFillToolMode : public ToolMode {
public:
    FloodFillToolMode() : panel_(std::make_unique<FloodFillToolModeDlg>()) {}

    ToolModeID id() const override { return tmFloodFill; }
    uint8_t group() const override { return 2; }
    GString name() const override { return "FloodFill"; }
    ToolParamsDlg* optionPanel() override { return panel_.get(); }
    FloodFillToolModeDlg& panel() { return *panel_; }

private:
    std::unique_ptr<FloodFillToolModeDlg> panel_;
};
