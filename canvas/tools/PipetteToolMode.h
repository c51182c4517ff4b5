// PipetteToolMode: picks the drawing colour from the picture.
#pragma once
#include "canvas/tools/ToolMode.h"
#include "toolpanels/PipetteToolModeDlg.h"

#include <memory>

// Picks the drawing colour from the picture.
class PipetteToolMode : public ToolMode {
public:
    PipetteToolMode() : panel_(std::make_unique<PipetteToolModeDlg>()) {}

    ToolModeID id() const override { return tmPipette; }
    uint8_t group() const override { return 0; }
    GString name() const override { return "Pipette"; }
    ToolParamsDlg* optionPanel() override { return panel_.get(); }
    PipetteToolModeDlg& panel() { return *panel_; }

private:
    std::unique_ptr<PipetteToolModeDlg> panel_;
};
