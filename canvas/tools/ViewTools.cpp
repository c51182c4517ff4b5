// The zoom, hand and gradient tools.
#include "canvas/PictureWindow.h"
#include "canvas/Shell.h"
#include "canvas/frame/PicFrame.h"
#include "canvas/tools/GradientToolMode.h"
#include "canvas/tools/HandToolMode.h"
#include "canvas/tools/ZoomToolMode.h"
#include "model/picture/Effect.h"
#include "model/picture/EffectHooks.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "toolpanels/GradientToolModeDlg.h"
#include "ui/skin/SkinForm.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The bit of the shift state that HandToolMode::mouseMove needs set before it scrolls; without it
// the hand only changes the cursor.
constexpr uint8_t leftHeld = 8;
constexpr GMouseCursorIcon magnifyCursor = 1;
constexpr GMouseCursorIcon gradientCursor = 7;
constexpr GMouseCursorIcon systemHand = -4;
constexpr GMouseCursorIcon systemNoEntry = -7;
// The effect id passed to fillGradient when no effect session is open, or when the current layer
// has no effect.
constexpr int paintEffectId = 36;
// String table entry that GradientToolMode::mouseMove appends to the position text while an effect
// session is open.
constexpr int onlyTransparencyVisibleText = 49275;

// Must stay in ascending order: nextZoomStep returns the first entry greater than the zoom.
constexpr double zoomSteps[] = {0.1, 0.25, 1.0 / 3.0, 0.5, 2.0 / 3.0, 0.75, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 15, 20};

// False when no hooks are installed, so the gradient tool then behaves as outside a session.
bool effectSessionOpen()
{
    const PM::EffectHooks* hooks = PM::effectHooks();
    return hooks && hooks->hasEffectSession();
}

} // namespace

// ---- ZoomToolMode -----------------------------------------------------------------------------

ZoomToolMode::ZoomToolMode()
{
    // Registers the drag rectangle among the tool's own overlays; mouseDown attaches it to the
    // frame it draws in.
    ownOverlays().push_back(&rect_);
}

// The comparison is strict, so a zoom equal to a step moves on: 1.0 gives 2, 0.3 gives 1/3, and 20
// or more stays at 20.
double ZoomToolMode::nextZoomStep(double zoom)
{
    for (double step : zoomSteps)
        if (step > zoom)
            return step;
    return zoomSteps[std::size(zoomSteps) - 1];
}

void ZoomToolMode::zoomActualPixels()
{
    Shell::frameCommand(FrameCommand::ActualPixels);
}

void ZoomToolMode::zoomWholePicture()
{
    Shell::frameCommand(FrameCommand::ViewAll);
}

void ZoomToolMode::mouseDown(PictureWindow* frame, const GPoint&, const GPoint& p, uint8_t, int button)
{
    // Only the left button with a frame starts a stroke; the rectangle starts as a single point at
    // the picture position.
    if (button != 0 || !frame)
        return;
    beginStroke();
    rect_.setFrame(frame);
    dragRect_ = GRect(p.x, p.y, p.x, p.y);
    rect_.setRect(dragRect_);
}

void ZoomToolMode::mouseMove(PictureWindow* frame, const GPoint&, const GPoint& p, uint8_t)
{
    (void)SkinForm::SetMouseCursor(magnifyCursor);
    showStatus(positionText(p));
    if (isStroking() && frame) {
        dragRect_ = dragRectTo(dragRect_, p);
        rect_.setRect(dragRect_);
    }
}

void ZoomToolMode::mouseUp(PictureWindow* frame, const GPoint& windowPoint, const GPoint& p, uint8_t, int button)
{
    // A right click opens the zoom menu only on a TPicFrame.
    auto* picFrame = dynamic_cast<TPicFrame*>(frame);
    if (button == 1 && picFrame) {
        picFrame->ShowZoomPopup(windowPoint);
    } else if (button == 0 && frame) {
        // The drag's size is measured in view pixels, so a click wobbling by up to 2 pixels still
        // counts as a click at any zoom.
        const GPoint a = frame->pictureToView(GPoint(dragRect_.left, dragRect_.top));
        const GPoint b = frame->pictureToView(GPoint(dragRect_.right, dragRect_.bottom));
        rect_.setVisible(false);
        if (isStroking() && picFrame) {
            const double zoom = picFrame->GetZoom();
            const bool resize = Shell::adaptWindowSize();
            if (std::abs(a.x - b.x) <= 2 && std::abs(a.y - b.y) <= 2) {
                // A click zooms one step in, keeping the clicked picture point in place.
                picFrame->SetZoomAtPicturePoint(nextZoomStep(zoom), p, resize);
            } else {
                // The rectangle runs from the press corner to the release point, normalised so
                // that x0 <= x1 and y0 <= y1.
                const int x0 = std::min(dragRect_.left, p.x), x1 = std::max(dragRect_.left, p.x);
                const int y0 = std::min(dragRect_.top, p.y), y1 = std::max(dragRect_.top, p.y);
                const int w = x1 - x0, h = y1 - y0;
                // Factor that fits the rectangle into the client area. At zoom 1, a 200 x 100
                // rectangle in an 800 x 600 client gives fx 4 and fy 6. The smaller factor wins,
                // so the new zoom is 4, centred on the rectangle. A zero-width side gives 10 for
                // that axis, leaving the other axis to decide.
                const double fx = zoom * w == 0 ? 10.0 : picFrame->GetSkinClientWidth() / (zoom * w);
                const double fy = zoom * h == 0 ? 10.0 : picFrame->GetSkinClientHeight() / (zoom * h);
                picFrame->SetZoomAtPicturePoint(zoom * std::min(fx, fy), GPoint(x0 + w / 2, y0 + h / 2), resize);
            }
        }
    }
    // Runs for every button, including when no stroke was begun.
    endStroke();
}

// ---- HandToolMode -----------------------------------------------------------------------------

void HandToolMode::mouseDown(PictureWindow* frame, const GPoint& windowPoint, const GPoint&, uint8_t, int button)
{
    if (button != 0 || !frame)
        return;
    // The press point and the scroll position at that moment anchor the whole drag.
    press_ = windowPoint;
    scrollAtPress_ = GPoint(frame->scrollX(), frame->scrollY());
}

void HandToolMode::mouseMove(PictureWindow* frame, const GPoint& windowPoint, const GPoint&, uint8_t shift)
{
    (void)SkinForm::SetMouseCursor(systemHand);
    auto* picFrame = dynamic_cast<TPicFrame*>(frame);
    // The new scroll is the scroll at press plus the press point minus the current point. Starting
    // from scroll 100, a drag 10 pixels right gives scroll 90, so the picture follows the pointer.
    if ((shift & leftHeld) && picFrame)
        picFrame->ScrollTo(GPoint(scrollAtPress_.x + press_.x - windowPoint.x,
                                  scrollAtPress_.y + press_.y - windowPoint.y));
}

// ---- GradientToolMode -------------------------------------------------------------------------

GradientToolMode::GradientToolMode() : panel_([] { return std::make_unique<GradientToolModeDlg>(); })
{
    // The gradient's start-to-end line is shown through this overlay while dragging.
    ownOverlays().push_back(&line_);
}

GradientToolMode::~GradientToolMode() = default;

ToolParamsDlg* GradientToolMode::optionPanel()
{
    return panel_.get();
}

PM::GradientFillSettings GradientToolMode::fillSettings() const
{
    PM::GradientFillSettings s;
    // Read from the panel on each call, so the fill uses the options as they stand at mouse-up.
    s.shape = panel_->fillMode();
    s.repetitions = panel_->repetitions();
    s.limitSteps = panel_->limitColors();
    s.steps = panel_->maxColors();
    s.repeat = panel_->repeat();
    return s;
}

void GradientToolMode::mouseDown(PictureWindow* frame, const GPoint&, const GPoint& p, uint8_t, int button)
{
    if (button != 0 || !frame)
        return;
    beginStroke();
    start_ = p;
    line_.setFrame(frame);
    line_.setSegment(p, p);
}

void GradientToolMode::mouseMove(PictureWindow* frame, const GPoint&, const GPoint& p, uint8_t)
{
    const PM::Picture* picture = frame ? frame->picture() : nullptr;
    if (!picture)
        return;
    // Filling works on the current layer only; elsewhere the pointer says so.
    const int current = std::max(0, picture->currentLayerIndex());
    (void)SkinForm::SetMouseCursor(picture->objectIndexAt(p) == current ? gradientCursor : systemNoEntry);
    GString text = positionText(p);
    // During an effect session the status line adds that only transparency is visible.
    if (effectSessionOpen())
        text += LoadRStrG(onlyTransparencyVisibleText);
    showStatus(text);
    if (isStroking())
        line_.setEnd(p);
}

void GradientToolMode::mouseUp(PictureWindow* frame, const GPoint& windowPoint, const GPoint& p, uint8_t, int button)
{
    PM::Picture* picture = frame ? frame->picture() : nullptr;
    // A right click opens the object menu even when the frame has no picture.
    if (button == 1) {
        if (auto* picFrame = dynamic_cast<TPicFrame*>(frame))
            picFrame->ShowObjectPopup(windowPoint, false);
    } else if (button == 0 && picture) {
        showStatus(positionText(p));
        line_.setVisible(false);
        if (isStroking()) {
            // Clamped to 0 as in mouseMove, so a negative current index fills the first layer.
            const int index = std::max(0, picture->currentLayerIndex());
            const bool inSession = effectSessionOpen();
            const PM::Layer* layer = picture->layer(index);
            const PM::Effect* effect = layer ? layer->effect() : nullptr;
            // Inside an effect session, the fill uses the current layer's own effect id if it has
            // one; otherwise it uses paintEffectId.
            const int effectId = inSession && effect ? int(effect->effectId()) : paintEffectId;
            // The layer takes the panel's transparency as its effect transparency: 0 shows the
            // gradient whole.
            if (picture->fillGradient(index, uint8_t(effectId), inSession, start_, p, fillSettings(),
                                      uint8_t(panel_->mixOp()), panel_->mixTransparency()))
                frame->invalidateAll();
        }
    }
    // Ends the stroke for every button, so a later move no longer drags the line.
    endStroke();
}
