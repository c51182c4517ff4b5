// ZoomToolMode: zooms in and out around the clicked point.
#pragma once
#include "canvas/overlay/OverlayObject.h"
#include "canvas/tools/LazyPanel.h"
#include "canvas/tools/ToolMode.h"
#include "toolpanels/ViewToolPanels.h"

#include <memory>

// A click zooms in one step about the clicked point; a dragged rectangle is fitted into the
// window. The right button opens the zoom menu.
class ZoomToolMode : public ToolMode {
public:
    ZoomToolMode();

    ToolModeID id() const override { return tmZoom; }
    uint8_t group() const override { return 0; }
    GString name() const override { return "Zoom"; }

    void mouseDown(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                   int button) override;
    void mouseMove(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint,
                   uint8_t shift) override;
    void mouseUp(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                 int button) override;

    ToolParamsDlg* optionPanel() override { return panel_.get(); }
    ZoomToolModeDlg& panel() { return *panel_; }

    // The view commands of the zoom panel's buttons (the main window's 100 % and whole picture).
    static void zoomActualPixels();
    static void zoomWholePicture();
    // The first zoom step above the zoom, or the largest step when none is.
    static double nextZoomStep(double zoom);

private:
    LazyPanel<ZoomToolModeDlg> panel_{[] { return std::make_unique<ZoomToolModeDlg>(); }};
    RectOvOb rect_;
    // The dragged rectangle, picture coordinates.
    GRect dragRect_;
};
