// SelFormToolMode: selects a dragged rectangle or ellipse.
#pragma once
#include "canvas/overlay/OverlayObject.h"
#include "canvas/tools/LazyPanel.h"
#include "canvas/tools/ToolMode.h"

#include <memory>

class SelFormToolModeDlg;

class SelFormToolMode : public ToolMode {
public:
    SelFormToolMode();
    ~SelFormToolMode() override;

    ToolModeID id() const override { return tmSelForm; }
    uint8_t group() const override { return 4; }
    // The variant keys the tool button's glyph.
    GString name() const override { return shape_ == 0 ? "SelRect" : "SelEllipse"; }
    ToolParamsDlg* optionPanel() override;
    SelFormToolModeDlg& panel() { return *panel_; }

    // 0 rectangle, 1 ellipse.
    int shape() const { return shape_; }
    // The panel keeps the old shape's values and shows the new one's.
    void setShape(int shape);

    // Left drags the frame; the release selects it (right opens the object menu).
    void mouseDown(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                   int button) override;
    void mouseMove(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift) override;
    void mouseUp(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                 int button) override;

    // The frame as dragged: left and top where the drag began, not normalised.
    GRect frameRect() const { return rect_; }

private:
    void dragTo(PictureWindow* frame, const GPoint& p, uint8_t shift);

    int shape_ = 0;
    LazyPanel<SelFormToolModeDlg> panel_;
    RectOvOb overlay_;
    GRect rect_;
};
