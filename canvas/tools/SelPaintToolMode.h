// SelPaintToolMode: paints the selection with the brush, adding with the left button and
// subtracting with the right one (or always in the subtract mode).
#pragma once
#include "canvas/tools/BrushToolMode.h"
#include "canvas/tools/LazyPanel.h"

#include <memory>

class SelPaintToolModeDlg;

class SelPaintToolMode : public BrushToolMode {
public:
    SelPaintToolMode();
    ~SelPaintToolMode() override;

    ToolModeID id() const override { return tmSelPaint; }
    uint8_t group() const override { return 4; }
    GString name() const override { return "SelPaint"; }
    ToolParamsDlg* optionPanel() override;
    SelPaintToolModeDlg& panel() { return *panel_; }

    void mouseDown(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                   int button) override;
    void mouseMove(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift) override;
    void mouseUp(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                 int button) override;

private:
    // Starts the gesture in the new mode: the old selection goes (kept for undo).
    void clearForNew(PictureWindow* frame, PM::Picture& picture);

    LazyPanel<SelPaintToolModeDlg> panel_;
    PM::Picture* strokePicture_ = nullptr;
    // How the present stroke's undo step was started: 0 cleared the selection, 1 added, 2 subtracted.
    int strokeMode_ = 1;
};
