// FloodFillToolMode: fills the area of like colour under the click.
#pragma once
#include "canvas/tools/LazyPanel.h"
#include "canvas/tools/ToolMode.h"

#include <memory>

class FloodFillToolModeDlg;

// Fills the area of like colour under the left click with the paint colour, compared by the
// panel's tolerances and blended by its mode and transparency, as one undo step.
class FloodFillToolMode : public ToolMode {
public:
    FloodFillToolMode();
    ~FloodFillToolMode() override;

    ToolModeID id() const override { return tmFloodFill; }
    uint8_t group() const override { return 2; }
    GString name() const override { return "FloodFill"; }
    ToolParamsDlg* optionPanel() override;
    FloodFillToolModeDlg& panel() { return *panel_; }

    // The fill bucket the main window registers as program cursor 9.
    static constexpr int8_t kFillCursor = 9;
    void mouseMove(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift) override;
    void mouseDown(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                   int button) override;

private:
    LazyPanel<FloodFillToolModeDlg> panel_;
};
