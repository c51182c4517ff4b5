// CropToolMode: crops the picture to a dragged rectangle.
#pragma once
#include "canvas/overlay/OverlayObject.h"
#include "canvas/tools/DeformToolMode.h"
#include "canvas/tools/LazyPanel.h"
#include "model/pixels/LayerDeformation.h"
#include "toolpanels/ViewToolPanels.h"

#include <array>
#include <memory>

class PictureView;
class ViewEffect;

namespace PM {
class Picture;
}

// A drag marks the rectangle; a crop session then holds it in the transform frame, whose corners
// and edges resize it and whose inside moves it, while the picture outside it shows darkened.
// Enter or a double click crops (one undo step), Escape gives up.
class CropToolMode : public DeformToolMode {
public:
    CropToolMode();
    ~CropToolMode() override;

    ToolModeID id() const override { return tmCrop; }
    uint8_t group() const override { return 1; }
    GString name() const override { return "Crop"; }

    void mouseDown(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                   int button) override;
    void mouseMove(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint,
                   uint8_t shift) override;
    void mouseUp(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                 int button) override;
    void dblClick(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint) override;
    bool keyDown(PictureWindow* frame, const ToolKey& key) override;

    ToolParamsDlg* optionPanel() override { return panel_.get(); }
    CropToolModeDlg& panel() { return *panel_; }

    // The box around the crop frame; the session crops to its part inside the picture.
    GRect cropRect() const;
    // The session ends (applied or not): the frame hides and the darkening leaves the view.
    void endSession(PM::Picture* picture);
    // The transform frame's corners.
    const LayerDeformation& frameDeformation() const { return transformFrame()->deformation(); }
    bool isFrameVisible() const { return transformFrame()->isVisible(); }

    // "(l,t) -> (r,b)  [w,h]"
    static GString cropStatusText(const GRect& r);
    // Left, top, right and bottom band darkened around the rectangle r in a picture of w x h.
    static std::array<GRect, 4> bands(const GRect& r, int w, int h);

private:
    static bool sessionActive(const PM::Picture* picture);
    void attachViewEffects(PictureWindow* frame);
    void setBands(const PM::Picture* picture);

    LazyPanel<CropToolModeDlg> panel_{[] { return std::make_unique<CropToolModeDlg>(); }};
    RectOvOb rect_;
    // The rectangle being dragged, picture coordinates.
    GRect dragRect_;
    // Where the frame was last pressed, window coordinates.
    GPoint pressPoint_;
    // Left, top, right and bottom band; made at the first session.
    std::array<std::unique_ptr<ViewEffect>, 4> bands_;
    // The view the bands are in while a session runs.
    PictureView* view_ = nullptr;
    // The picture whose crop session runs, else null.
    PM::Picture* sessionPicture_ = nullptr;
};
