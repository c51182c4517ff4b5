// HorizonToolMode: straightens the picture along a dragged horizon line.
#include "canvas/tools/HorizonToolMode.h"

#include "canvas/PictureWindow.h"
#include "canvas/frame/PicFrame.h"
#include "model/picture/Picture.h"
#include "ui/skin/SkinForm.h"

#include "libs/GCL/GStringTable.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>

namespace {

constexpr GMouseCursorIcon horizonCursor = 10;
constexpr int rotateLeftText = 50391;
constexpr int rotateRightText = 50392;

} // namespace

HorizonToolMode::HorizonToolMode()
{
    ownOverlays().push_back(&line_);
}

// P is the end with the larger x, so dx is never negative, and the result is 2 pi minus the line's
// angle, in (0, 2 pi]. Example: start (0,1), end (10,0) gives dy = -1, dx = 10, a = -0.0997 + 2
// pi, result 0.0997.
double HorizonToolMode::rotationAngle(const GPoint& start, const GPoint& end)
{
    constexpr double pi = std::numbers::pi;
    // P is the right end of the line; on equal x the start.
    GPoint p = start, q = end;
    if (p.x < q.x)
        std::swap(p, q);
    const double dy = double(p.y) - double(q.y);
    const double dx = double(p.x) - double(q.x);
    // A vertical line counts as pi/2, or as 3 pi/2 when the start's y is the smaller.
    double a = dx != 0 ? std::atan(dy / dx) : pi / 2;
    if (dy < 0 && dx > 0)
        a += 2 * pi;
    else if (dy < 0 && dx == 0)
        a += pi;
    return 2 * pi - a;
}

GString HorizonToolMode::correctionText(const GPoint& start, const GPoint& end)
{
    const double degrees = rotationAngle(start, end) * 180 / std::numbers::pi;
    if (degrees == 0)
        return GString();
    // A turn of more than 90 degrees to the left is a small one to the right.
    const bool right = degrees > 90;
    char number[32];
    // Two decimals: 0.0997 rad is 5.71 degrees, shown with the left text, while 354.29 degrees
    // would show as 5.71 with the right text.
    std::snprintf(number, sizeof number, "%.*f", 2, right ? 360 - degrees : degrees);
    return LoadRStrG(right ? rotateRightText : rotateLeftText) + ": " + number + "\u00B0";
}

void HorizonToolMode::mouseDown(PictureWindow* frame, const GPoint&, const GPoint& p, uint8_t, int button)
{
    if (button != 0 || !frame)
        return;
    beginStroke();
    start_ = p;
    line_.setFrame(frame);
    line_.setSegment(p, p);
}

// While dragging, the status adds the correction for the line so far, and the line's end follows
// the pointer.
void HorizonToolMode::mouseMove(PictureWindow*, const GPoint&, const GPoint& p, uint8_t)
{
    (void)SkinForm::SetMouseCursor(horizonCursor);
    if (!isStroking()) {
        showStatus(positionText(p));
        return;
    }
    showStatus(positionText(p) + "   " + correctionText(start_, p));
    line_.setEnd(p);
}

void HorizonToolMode::mouseUp(PictureWindow* frame, const GPoint& windowPoint, const GPoint& p, uint8_t, int button)
{
    PM::Picture* picture = frame ? frame->picture() : nullptr;
    // Rotate takes the panel's crop and aspect flags, and the window is redrawn only when it
    // succeeds.
    if (button == 0) {
        showStatus(positionText(p));
        line_.setVisible(false);
        // A level line, or a click, turns nothing.
        if (isStroking() && picture && start_.y != p.y &&
            picture->rotate(cropBorders(), keepAspectRatio(), rotationAngle(start_, p)))
            frame->invalidateAll();
    } else if (button == 1) {
        if (auto* picFrame = dynamic_cast<TPicFrame*>(frame))
            picFrame->ShowObjectPopup(windowPoint, false);
    }
    // The stroke ends on every button, so a right release in the middle of a drag leaves the
    // picture unturned.
    endStroke();
}
