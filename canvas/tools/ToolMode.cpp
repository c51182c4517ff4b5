// An input mode of the picture window: the interface every tool implements.
#include "canvas/tools/ToolMode.h"

#include "canvas/PictureWindow.h"
#include "canvas/Shell.h"
#include "canvas/brush/Brush.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "ui/skin/SkinForm.h"

#include <algorithm>
#include <cstdlib>
#include <string>

// Only the brush is released here; the overlays are owned by the tool, but the vector does not
// delete them.
ToolMode::~ToolMode()
{
    delete brush_;
}

void ToolMode::currentObjectChanged(PictureWindow* frame)
{
    // A null frame is allowed and then nothing is repainted.
    if (frame)
        frame->invalidateAll();
}

GString ToolMode::positionText(const GPoint& p)
{
    // For example, the point (12,5) gives "  (12,5)", with the two leading blanks kept so it can
    // start a longer status text.
    return GString(("  (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")").c_str());
}

GRect ToolMode::dragRectTo(const GRect& anchor, const GPoint& p)
{
    // The rectangle is not normalised. For anchor (10,10) and p (14,8), r starts as (10,10,14,8).
    // Right grows to 15, so column 14 is inside. Bottom stays 8, below top.
    GRect r(anchor.left, anchor.top, p.x, p.y);
    if (r.right >= r.left)
        ++r.right;
    if (r.bottom >= r.top)
        ++r.bottom;
    return r;
}

GPoint ToolMode::snapToPixelCorner(const PictureWindow& frame, const GPoint& w, const GPoint& p)
{
    // The view positions of this pixel's corner and of the next pixel's corner. The nearer one
    // wins, and a tie keeps p. For corners at view x 30 and 40 and w.x 37, 3 < 7, so x becomes p.x
    // + 1.
    const GPoint at = frame.pictureToView(p);
    const GPoint next = frame.pictureToView(GPoint(p.x + 1, p.y + 1));
    GPoint r = p;
    if (std::abs(next.x - w.x) < std::abs(w.x - at.x))
        ++r.x;
    if (std::abs(next.y - w.y) < std::abs(w.y - at.y))
        ++r.y;
    if (const PM::Picture* picture = frame.picture()) {
        // The max(0, …) keeps the clamp range valid for a picture with zero width or height, where
        // the result is 0.
        r.x = std::clamp(r.x, 0, std::max(0, picture->width() - 1));
        r.y = std::clamp(r.y, 0, std::max(0, picture->height() - 1));
    }
    return r;
}

PM::Object* ToolMode::pickObject(PM::Picture* picture, const GPoint& picturePoint)
{
    if (!picture)
        return nullptr;
    PM::Object* object = picture->objectAt(picturePoint);
    // The layer switches only on a change. With no object under the point, layer 0 (the
    // background) is chosen.
    if (object != picture->currentObject())
        (void)picture->setCurrentLayer(object ? picture->layerIndexOf(object) : 0);
    return object;
}

void ToolMode::setBrush(PM::Brush* brush)
{
    // Installing the held brush again must not delete it.
    if (brush == brush_)
        return;
    delete brush_;
    brush_ = brush;
    // The tool reacts to the new brush before the shell shows it.
    brushChanged();
    Shell::showBrush(brush_);
}

void ToolMode::beginStroke()
{
    // The stroke counts as started even when no brush is set.
    stroking_ = true;
    if (brush_)
        brush_->beginStroke();
}

void ToolMode::showStatus(const GString& text)
{
    Shell::showStatus(text);
}

void ToolMode::showCursor(int8_t id)
{
    (void)SkinForm::SetMouseCursor(id);
}

void ToolMode::showAreaCursor(const PM::Picture* picture, const GPoint& picturePoint)
{
    showCursor(picture && picture->objectAt(picturePoint) ? -7 : -3);
}
