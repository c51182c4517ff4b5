// SelLassoToolMode: selects along a free or magnetic lasso path.
#pragma once
#include "canvas/tools/ToolMode.h"

class SelLassoToolMode : public ToolMode {
public:
    ToolModeID id() const override { return tmSelLasso; }
    uint8_t group() const override { return 4; }
    GString name() const override { return magnetic_ ? "SelMagnLasso" : "SelLasso"; }
    // The path follows single clicks, so the mouse stays free between them.
    bool capturesMouse() const override { return false; }
    // Scrolls while a lasso runs on the active picture and the left button is up.
    bool autoScroll(bool leftButtonDown) const override;

    bool isMagnetic() const { return magnetic_; }
    void setMagnetic(bool magnetic) { magnetic_ = magnetic; }

private:
    bool magnetic_ = false;
};
