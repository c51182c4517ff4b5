// SelMagicWandToolMode: selects the area of like colour under the click.
#pragma once
#include "canvas/tools/ToolMode.h"
#include "toolpanels/AreaToolPanels.h"

#include <memory>

// Selects the area of like colour under the click.
class SelMagicWandToolMode : public ToolMode {
public:
    SelMagicWandToolMode() : panel_(std::make_unique<SelMagicWandToolModeDlg>()) {}

    ToolModeID id() const override { return tmMagicWand; }
    uint8_t group() const override { return 4; }
    GString name() const override { return "MagicWand"; }
    ToolParamsDlg* optionPanel() override { return panel_.get(); }
    SelMagicWandToolModeDlg& panel() { return *panel_; }

private:
    std::unique_ptr<SelMagicWandToolModeDlg> panel_;
};
