// HorizonToolMode: straightens the picture along a dragged horizon line.
#pragma once
#include "canvas/overlay/OverlayObject.h"
#include "canvas/tools/LazyPanel.h"
#include "canvas/tools/ToolMode.h"
#include "toolpanels/ViewToolPanels.h"

#include <memory>

// The user drags along something that should be level; the status bar shows the correction and
// the release turns the whole picture by it, as one undo step.
class HorizonToolMode : public ToolMode {
public:
    HorizonToolMode();

    ToolModeID id() const override { return tmHorizon; }
    uint8_t group() const override { return 1; }
    GString name() const override { return "Horizon"; }

    void mouseDown(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                   int button) override;
    void mouseMove(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint,
                   uint8_t shift) override;
    void mouseUp(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                 int button) override;

    ToolParamsDlg* optionPanel() override { return panel_.get(); }
    HorizonToolModeDlg& panel() { return *panel_; }

    // Cut the blank corners the turn leaves ("No borders"), and when cutting keep the picture's
    // aspect ratio, as the panel's boxes say.
    bool cropBorders() const { return panel_->cropBorders(); }
    bool keepAspectRatio() const { return panel_->keepAspectRatio(); }

    // The turn, in radians from 0 to 2 pi, that makes the line from start to end level.
    static double rotationAngle(const GPoint& start, const GPoint& end);
    // "Rotate left: 5.71°" or "Rotate right: ..." for the line.
    static GString correctionText(const GPoint& start, const GPoint& end);

private:
    LazyPanel<HorizonToolModeDlg> panel_{[] { return std::make_unique<HorizonToolModeDlg>(); }};
    GPoint start_;
    LineOvOb line_;
};
