// SelLassoToolMode: selects along a free, polygon or magnetic lasso path. The first left press
// opens a lasso session on the picture; until it ends, input goes to that session.
#pragma once
#include "canvas/overlay/OverlayObject.h"
#include "canvas/tools/LazyPanel.h"
#include "canvas/tools/ToolMode.h"

#include <memory>

class SelLassoToolModeDlg;

namespace PM {
class LassoToolModalSession;
}

class SelLassoToolMode : public ToolMode {
public:
    SelLassoToolMode();
    ~SelLassoToolMode() override;

    ToolModeID id() const override { return tmSelLasso; }
    uint8_t group() const override { return 4; }
    GString name() const override { return magnetic_ ? "SelMagnLasso" : "SelLasso"; }
    // The path follows single clicks, so the mouse stays free between them.
    bool capturesMouse() const override { return false; }
    // Scrolls while a lasso runs on the active picture and the left button is up.
    bool autoScroll(bool leftButtonDown) const override;
    ToolParamsDlg* optionPanel() override;
    SelLassoToolModeDlg& panel() { return *panel_; }

    void mouseDown(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                   int button) override;
    void mouseMove(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift) override;
    void mouseUp(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                 int button) override;
    void dblClick(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint) override;
    // Backspace or Delete drop the last corner, Enter applies, Escape discards.
    bool keyDown(PictureWindow* frame, const ToolKey& key) override;
    bool keyUp(PictureWindow* frame, const ToolKey& key) override;

    bool isMagnetic() const { return magnetic_; }
    // A change discards a running lasso.
    void setMagnetic(bool magnetic);
    // The running session is gone.
    void clearSession();
    PM::LassoToolModalSession* session() const { return session_; }
    // 0 new, 1 add, 2 subtract, from the panel.
    int selectionMode() const;
    PolygonOvOb& pathOverlay() { return path_; }
    PolygonOvOb& previewOverlay() { return preview_; }

private:
    LazyPanel<SelLassoToolModeDlg> panel_;
    PM::LassoToolModalSession* session_ = nullptr;
    PM::Picture* sessionPicture_ = nullptr;
    bool magnetic_ = false;
    PolygonOvOb path_;
    PolygonOvOb preview_;
};
