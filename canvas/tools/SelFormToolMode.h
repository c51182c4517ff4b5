// SelFormToolMode: selects a dragged rectangle or ellipse.
#pragma once
#include "canvas/tools/ToolMode.h"
#include "toolpanels/SelFormToolModeDlg.h"

#include <memory>

class SelFormToolMode : public ToolMode {
public:
    SelFormToolMode()
        : panel_(std::make_unique<SelFormToolModeDlg>([this] { return shape_; }, [this](int s) { setShape(s); }))
    {
    }

    ToolModeID id() const override { return tmSelForm; }
    uint8_t group() const override { return 4; }
    // The variant keys the tool button's glyph.
    GString name() const override { return shape_ == 0 ? "SelRect" : "SelEllipse"; }
    ToolParamsDlg* optionPanel() override { return panel_.get(); }
    SelFormToolModeDlg& panel() { return *panel_; }

    // 0 rectangle, 1 ellipse.
    int shape() const { return shape_; }
    void setShape(int shape) { shape_ = shape == 1 ? 1 : 0; }

private:
    int shape_ = 0;
    std::unique_ptr<SelFormToolModeDlg> panel_;
};
