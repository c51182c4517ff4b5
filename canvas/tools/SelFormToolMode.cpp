// SelFormToolMode: selects a dragged rectangle or ellipse.
#include "canvas/tools/SelFormToolMode.h"

#include "canvas/PictureWindow.h"
#include "canvas/frame/PicFrame.h"
#include "canvas/tools/SelectionEdits.h"
#include "model/picture/EditorPictures.h"
#include "model/picture/Picture.h"
#include "toolpanels/SelFormToolModeDlg.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// Drags a rectangle or ellipse frame over the picture and turns it into a selection on release.
// mouseDown starts a stroke and anchors rect_ at the press; dragTo, called from both mouseDown and
// mouseMove, recomputes rect_ from the panel's style for the current shape and redraws the overlay
// and the status text. mouseUp hides the overlay, reports the rectangle to one picture kind and to
// template editors, then calls selectShape. rect_ keeps the press corner as left and top, so it
// may stay inverted until it is normalised.
constexpr uint8_t ctrlHeld = 4;
constexpr uint8_t leftHeld = 8;

// Orders each pair of coordinates, e.g. (10,20,4,5) becomes (4,5,10,20).
GRect normalised(const GRect& r)
{
    return GRect(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom));
}

} // namespace

SelFormToolMode::SelFormToolMode()
    : panel_([this] {
          // The panel is made on first use; its callbacks read shape_ and route shape changes back
          // through setShape.
          return std::make_unique<SelFormToolModeDlg>([this] { return shape_; }, [this](int s) { setShape(s); });
      })
{
    ownOverlays().push_back(&overlay_);
}

SelFormToolMode::~SelFormToolMode() = default;

void SelFormToolMode::setShape(int shape)
{
    // Any value but 1 becomes 0, the rectangle.
    shape = shape == 1 ? 1 : 0;
    if (shape == shape_)
        return;
    // showShapeSettings runs while shape_ still holds the old shape; latchShape follows once
    // shape_ is updated.
    panel_->showShapeSettings(shape);
    shape_ = shape;
    panel_->latchShape(shape);
}

ToolParamsDlg* SelFormToolMode::optionPanel()
{
    return panel_.get();
}

void SelFormToolMode::mouseDown(PictureWindow* frame, const GPoint&, const GPoint& p, uint8_t shift, int button)
{
    PM::Picture* picture = frame ? frame->picture() : nullptr;
    if (button != 0 || !picture || isStroking())
        return;
    // A press on an object only picks it; no stroke begins, so the later release selects nothing.
    if (pickObject(picture, p)) {
        showCursor(-7);
        return;
    }
    showCursor(-3);
    beginStroke();
    rect_ = GRect(p.x, p.y, p.x, p.y);
    overlay_.setFrame(frame);
    overlay_.setEllipse(shape_ == 1);
    // The first dragTo at the press point gives a 1 by 1 frame at once, e.g. press (7,3) makes
    // rect_ (7,3,8,4); shift is passed on so Ctrl squaring applies from the start.
    dragTo(frame, p, uint8_t(shift | leftHeld));
}

void SelFormToolMode::dragTo(PictureWindow* frame, const GPoint& p, uint8_t shift)
{
    const PM::Picture* picture = frame->picture();
    const int w = panel_->fixedWidth(shape_), h = panel_->fixedHeight(shape_);
    GRect r;
    // Styles 1 to 3 use the panel's fixed sizes: 1 a w by h box at the pointer, 2 a full-width
    // band h tall, 3 a full-height band w wide; any other style drags from the press corner.
    switch (panel_->style(shape_)) {
    case 1:
        r = GRect(p.x, p.y, p.x + w, p.y + h);
        break;
    case 2:
        r = GRect(0, p.y, picture->width(), p.y + h);
        break;
    case 3:
        r = GRect(p.x, 0, p.x + w, picture->height());
        break;
    default: {
        r = GRect(rect_.left, rect_.top, p.x, p.y);
        if (shift & ctrlHeld) {
            // The shorter side grows to the longer one in its own direction; a side of length 0
            // points up or left.
            const int dx = r.right - r.left, dy = r.bottom - r.top;
            const int ax = std::abs(dx), ay = std::abs(dy);
            // Worked: dx 30, dy -10 gives ax 30 above ay 10, so bottom becomes top - 30, a 30 by
            // 30 square upward.
            if (ax > ay)
                r.bottom = r.top + (dy > 0 ? ax : -ax);
            else if (ay > ax)
                r.right = r.left + (dx > 0 ? ay : -ay);
        }
        break;
    }
    }
    // Each side that runs forward grows by one so the pointer's pixel is inside, e.g. from (5,5)
    // to (8,9) gives (5,5,9,10); a backward side is left as it is.
    if (r.right >= r.left)
        ++r.right;
    if (r.bottom >= r.top)
        ++r.bottom;
    rect_ = r;
    overlay_.setRect(r);
    overlay_.update(false);
    // The status shows both corners, then the absolute width and height, then the string for the
    // current shape.
    showStatus(GString(("(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")->(" +
                        std::to_string(r.right) + "," + std::to_string(r.bottom) + ")  [" +
                        std::to_string(std::abs(r.right - r.left)) + "," + std::to_string(std::abs(r.bottom - r.top)) +
                        "] ")
                           .c_str()) +
               LoadRStrG(shape_ == 1 ? 49154 : 49153));
}

void SelFormToolMode::mouseMove(PictureWindow* frame, const GPoint&, const GPoint& p, uint8_t shift)
{
    if ((shift & leftHeld) && isStroking() && frame && frame->picture()) {
        showCursor(-3);
        dragTo(frame, p, shift);
        return;
    }
    showAreaCursor(frame ? frame->picture() : nullptr, p);
    showStatus(positionText(p));
}

void SelFormToolMode::mouseUp(PictureWindow* frame, const GPoint& windowPoint, const GPoint& p, uint8_t, int button)
{
    PM::Picture* picture = frame ? frame->picture() : nullptr;
    if (button == 0 && picture) {
        const GRect r = rect_;
        overlay_.setVisible(false);
        showStatus(positionText(p));
        // The clipboard gets left,top,right,bottom exactly as dragged, without normalising.
        if (picture->kind() == 3)
            (void)copyTextToClipboard(std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                                      std::to_string(r.right) + "," + std::to_string(r.bottom));
        // The template editor gets the part of the drawn rectangle on the picture; a drag up or
        // left is taken corner to corner, as it is selected.
        if (auto* form = dynamic_cast<PM::TemplateEditorPicture*>(picture)) {
            const GRect on = normalised(r).intersect(GRect(0, 0, picture->width(), picture->height()));
            (void)form->notifySelectionRect(TRect(on.left, on.top, on.right, on.bottom));
        }
        // Only a stroke begun by mouseDown selects; a release after an object pick does not.
        if (isStroking()) {
            if (shape_ == 0) {
                selectShape(*frame, panel_->selectionMode(), normalised(r), panel_->edgeBlur(0), false);
            } else {
                // The ellipse box is mirrored around the press corner, so the press point becomes
                // the centre: press (10,10) with rect_ (10,10,16,14) gives (4,6,16,14).
                const GRect e(2 * r.left - r.right, 2 * r.top - r.bottom, r.right, r.bottom);
                selectShape(*frame, panel_->selectionMode(), normalised(e), panel_->edgeBlur(1), true);
            }
        }
    } else if (button == 1) {
        if (auto* picFrame = dynamic_cast<TPicFrame*>(frame))
            picFrame->ShowObjectPopup(windowPoint, false);
    }
    // endStroke runs for every button and also when no picture is left.
    endStroke();
}
