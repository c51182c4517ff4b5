// CropToolMode: crops the picture to a dragged rectangle.
#include "canvas/tools/CropToolMode.h"

#include "canvas/PictureWindow.h"
#include "canvas/frame/PicFrame.h"
#include "canvas/session/ModalSessions.h"
#include "canvas/view/PictureView.h"
#include "canvas/view/ViewEffect.h"
#include "model/picture/Effect.h"
#include "model/picture/Picture.h"
#include "ui/skin/SkinForm.h"

#include "libs/GCL/GParamSet.h"

#include <string>

namespace {

constexpr int enterKey = 13;
constexpr int escapeKey = 27;
// This bit of the shift argument marks the left button held.
constexpr uint8_t leftHeld = 8;
constexpr GMouseCursorIcon crossCursor = -3;
constexpr GMouseCursorIcon cropCursor = 8;
// Brightness and contrast, turned down to darken what the crop cuts away.
constexpr int bandEffectId = 6;
// This value goes into the band effect's "Brightness" parameter.
constexpr int bandBrightness = -70;

} // namespace

CropToolMode::CropToolMode()
{
    ownOverlays().push_back(&rect_);
}

CropToolMode::~CropToolMode()
{
    // A session still open would call back into this tool when it ends.
    if (sessionActive(sessionPicture_))
        (void)sessionPicture_->endModalSession(2);
    // This runs even when no session is open. It hides the frame and detaches the bands, with no
    // picture to repaint.
    endSession(nullptr);
}

bool CropToolMode::sessionActive(const PM::Picture* picture)
{
    const PM::ModalSession* session = picture ? picture->currentModalSession() : nullptr;
    // Only a modal session of kind 11 counts. With any other session the tool drags a new
    // rectangle.
    return session && session->kind() == 11;
}

GString CropToolMode::cropStatusText(const GRect& r)
{
    // Example: (10,20,110,70) gives "(10,20) -> (110,70)  [100,50]".
    const std::string s = "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ") -> (" +
                          std::to_string(r.right) + "," + std::to_string(r.bottom) + ")  [" +
                          std::to_string(r.right - r.left) + "," + std::to_string(r.bottom - r.top) + "]";
    return GString(s.c_str());
}

std::array<GRect, 4> CropToolMode::bands(const GRect& r, int w, int h)
{
    // The crop is first clipped to the picture. With w=200, h=100 and crop (50,20,150,80): left
    // (0,20,50,80), top (0,0,200,20), right (150,20,200,80), bottom (0,80,200,100). The side bands
    // span only the crop's height, so no area is darkened twice.
    const GRect c = r.intersect(GRect(0, 0, w, h));
    return {GRect(0, c.top, c.left, c.bottom), GRect(0, 0, w, c.top), GRect(c.right, c.top, w, c.bottom),
            GRect(0, c.bottom, w, h)};
}

GRect CropToolMode::cropRect() const
{
    // The crop is the bounding box of the frame's deformation, whatever shape that takes.
    return transformFrame()->deformation().boundingRect();
}

void CropToolMode::mouseDown(PictureWindow* frame, const GPoint& windowPoint, const GPoint& p, uint8_t, int button)
{
    PM::Picture* picture = frame ? frame->picture() : nullptr;
    // Only a left press on a picture starts anything.
    if (button != 0 || !picture)
        return;
    if (sessionActive(picture)) {
        DeformationOvOb* tf = transformFrame();
        tf->setFrame(frame);
        // The press point lets mouseMove tell a real drag from jitter within the same pixel.
        pressPoint_ = windowPoint;
        (void)SkinForm::SetMouseCursor(cursorIcon(tf->beginDrag(windowPoint, false)));
        showStatus(cropStatusText(cropRect()));
    } else {
        (void)SkinForm::SetMouseCursor(crossCursor);
        rect_.setFrame(frame);
        // A new rectangle starts with zero size at the pressed picture point.
        dragRect_ = GRect(p.x, p.y, p.x, p.y);
        rect_.setRect(dragRect_);
        showStatus(positionText(p));
    }
    // The stroke begins in both modes; every path of mouseUp ends it.
    beginStroke();
}

void CropToolMode::mouseMove(PictureWindow* frame, const GPoint& windowPoint, const GPoint& p, uint8_t shift)
{
    PM::Picture* picture = frame ? frame->picture() : nullptr;
    if (!picture)
        return;
    if (sessionActive(picture)) {
        DeformationOvOb* tf = transformFrame();
        tf->setFrame(frame);
        uint8_t code = 0;
        if (isStroking() && windowPoint == pressPoint_) {
            // The pointer has not left the pixel it was pressed on (a real pointer reports moves
            // within it): no drag, for a grabbed corner or edge would jump onto the pointer's
            // picture pixel, which away from 100 % is not where the frame runs.
            tf->setDeformation(tf->startDeformation());
            code = tf->activeZone()->cursorCode(*tf);
        } else {
            LayerDeformation dragged;
            code = tf->dragTo(windowPoint, isStroking(), shift, dragged);
        }
        (void)SkinForm::SetMouseCursor(cursorIcon(code));
        // While the left button is held the status shows the crop; otherwise it shows the
        // position.
        showStatus((shift & leftHeld) ? cropStatusText(cropRect()) : positionText(p));
        return;
    }
    (void)SkinForm::SetMouseCursor(cropCursor);
    if (!isStroking()) {
        showStatus(positionText(p));
        return;
    }
    // The rectangle grows from its previous state toward the pointer.
    const GRect r = dragRectTo(dragRect_, p);
    dragRect_ = r;
    rect_.setRect(r);
    rect_.update(false);
    showStatus(cropStatusText(r));
}

void CropToolMode::mouseUp(PictureWindow* frame, const GPoint& windowPoint, const GPoint& p, uint8_t, int button)
{
    PM::Picture* picture = frame ? frame->picture() : nullptr;
    // A right release opens the object menu, then only ends the stroke.
    if (button == 1) {
        if (auto* picFrame = dynamic_cast<TPicFrame*>(frame))
            picFrame->ShowObjectPopup(windowPoint, false);
    }
    // Every early return still ends the stroke, so isStroking never stays set.
    if (button != 0 || !picture) {
        endStroke();
        return;
    }
    showStatus(positionText(p));
    const ClipRect whole(0, 0, picture->width(), picture->height());
    DeformationOvOb* tf = transformFrame();
    if (sessionActive(picture)) {
        // A frame turned inside out falls back to where the press found it.
        if (isStroking())
            tf->revertIfInvalid();
        setBands(picture);
        picture->invalidate(whole);
        frame->invalidateAll();
    } else if (isStroking()) {
        rect_.setVisible(false);
        LayerDeformation r;
        // Normalising makes a drag up and to the left give the same rectangle as one down and to
        // the right.
        r.setFromRect(dragRect_.normalized());
        tf->setFrame(frame);
        tf->setDeformation(r);
        tf->setVisible(true);
        // sessionPicture_ and the bands are set only when the picture accepts the session. A
        // refused session hides the frame again.
        if (picture->startModalSession(new PM::CropModalSession(picture, this))) {
            sessionPicture_ = picture;
            attachViewEffects(frame);
            setBands(picture);
        } else {
            tf->setVisible(false);
        }
        picture->invalidate(whole);
        frame->invalidateAll();
    }
    endStroke();
}

void CropToolMode::dblClick(PictureWindow* frame, const GPoint&, const GPoint&)
{
    PM::Picture* picture = frame ? frame->picture() : nullptr;
    if (!sessionActive(picture))
        return;
    (void)picture->endModalSession(1);
    frame->invalidateAll();
}

bool CropToolMode::keyDown(PictureWindow* frame, const ToolKey& key)
{
    PM::Picture* picture = frame ? frame->picture() : nullptr;
    // Keys other than Enter and Escape, or any key with no session open, return false.
    if (!sessionActive(picture) || (key.code != enterKey && key.code != escapeKey))
        return false;
    (void)picture->endModalSession(key.code == enterKey ? 1 : 2);
    frame->invalidateAll();
    return true;
}

void CropToolMode::attachViewEffects(PictureWindow* frame)
{
    auto* picFrame = dynamic_cast<TPicFrame*>(frame);
    PictureView* view = picFrame ? picFrame->View() : nullptr;
    if (!view)
        return;
    // The four band effects are made once and reused by later sessions.
    if (!bands_[0]) {
        for (auto& band : bands_) {
            bool ok = false;
            band = std::make_unique<ViewEffect>(bandEffectId, GRect(), ok);
            if (PM::Effect* effect = band->effect()) {
                GParamSet params;
                // The effect's parameters are read out, one is changed and all are loaded back, so
                // the others keep their values.
                effect->storeParams(params);
                (void)params.setInt("Brightness", bandBrightness);
                effect->loadParams(params);
            }
        }
    }
    // The bands are added to the view at each session start; endSession takes them off.
    for (auto& band : bands_)
        view->addViewEffect(band.get());
    view_ = view;
}

void CropToolMode::setBands(const PM::Picture* picture)
{
    // Before the first attach, or with no picture, there are no bands to place.
    if (!bands_[0] || !picture)
        return;
    const std::array<GRect, 4> r = bands(cropRect(), picture->width(), picture->height());
    for (std::size_t i = 0; i < 4; ++i)
        bands_[i]->setRect(r[i]);
}

void CropToolMode::endSession(PM::Picture* picture)
{
    transformFrame()->setVisible(false);
    // Clearing sessionPicture_ keeps the destructor from ending the session a second time.
    sessionPicture_ = nullptr;
    if (view_)
        for (auto& band : bands_)
            (void)view_->removeViewEffect(band.get());
    view_ = nullptr;
    if (picture)
        picture->invalidate(ClipRect(0, 0, picture->width(), picture->height()));
}
