// ZoomToolMode: zooms in and out around the clicked point.
#pragma once
#include "canvas/tools/ToolMode.h"
#include "toolpanels/ViewToolPanels.h"

#include <memory>

// Zooms in and out around the clicked point.
class ZoomToolMode : public ToolMode {
public:
    ZoomToolMode() : panel_(std::make_unique<ZoomToolModeDlg>()) {}

    ToolModeID id() const override { return tmZoom; }
    uint8_t group() const override { return 0; }
    GString name() const override { return "Zoom"; }
    ToolParamsDlg* optionPanel() override { return panel_.get(); }
    ZoomToolModeDlg& panel() { return *panel_; }

private:
    std::unique_ptr<ZoomToolModeDlg> panel_;
};
