// CropToolMode: crops the picture to a dragged rectangle.
#pragma once
#include "canvas/tools/DeformToolMode.h"
#include "toolpanels/ViewToolPanels.h"

#include <memory>

class CropToolMode : public DeformToolMode {
public:
    CropToolMode() : panel_(std::make_unique<CropToolModeDlg>()) {}

    ToolModeID id() const override { return tmCrop; }
    uint8_t group() const override { return 1; }
    GString name() const override { return "Crop"; }
    ToolParamsDlg* optionPanel() override { return panel_.get(); }
    CropToolModeDlg& panel() { return *panel_; }

private:
    std::unique_ptr<CropToolModeDlg> panel_;
};
