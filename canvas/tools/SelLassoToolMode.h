// SelLassoToolMode: selects along a free or magnetic lasso path.
#pragma once
#include "canvas/tools/ToolMode.h"
#include "toolpanels/AreaToolPanels.h"

#include <memory>

class SelLassoToolMode : public ToolMode {
public:
    SelLassoToolMode() : panel_(std::make_unique<SelLassoToolModeDlg>([this](bool m) { setMagnetic(m); })) {}

    ToolModeID id() const override { return tmSelLasso; }
    uint8_t group() const override { return 4; }
    GString name() const override { return magnetic_ ? "SelMagnLasso" : "SelLasso"; }
    // The path follows single clicks, so the mouse stays free between them.
    bool capturesMouse() const override { return false; }
    // Scrolls while a lasso runs on the active picture and the left button is up.
    bool autoScroll(bool leftButtonDown) const override;
    ToolParamsDlg* optionPanel() override { return panel_.get(); }
    SelLassoToolModeDlg& panel() { return *panel_; }

    bool isMagnetic() const { return magnetic_; }
    void setMagnetic(bool magnetic) { magnetic_ = magnetic; }

private:
    bool magnetic_ = false;
    std::unique_ptr<SelLassoToolModeDlg> panel_;
};
