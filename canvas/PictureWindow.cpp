// Conversions between window and picture coordinates.
#include "canvas/PictureWindow.h"

#include "canvas/view/ViewStepping.h"

PictureWindow::~PictureWindow() = default;

GPoint PictureWindow::viewToPicture(const GPoint& p) const
{
    // A fresh stepping is built from the present zoom and scroll on each call, so a changed zoom
    // or scroll needs no reset here.
    const ViewStepping s(zoom(), scrollX(), scrollY());
    return GPoint(s.pictureX(p.x), s.pictureY(p.y));
}

GPoint PictureWindow::pictureToView(const GPoint& p) const
{
    // Integer points take the double path, so both forms step alike.
    return pictureToViewDouble(p.x, p.y);
}

GPoint PictureWindow::pictureToViewDouble(double x, double y) const
{
    const ViewStepping s(zoom(), scrollX(), scrollY());
    return GPoint(s.windowX(x), s.windowY(y));
}

GRect PictureWindow::pictureToViewRect(const GRect& r, bool outline) const
{
    const GPoint a = pictureToView(GPoint(r.left, r.top));
    const GPoint b = pictureToView(GPoint(r.right, r.bottom));
    // Only a collapse in both axes gives the empty rectangle; a result of zero width but some
    // height is returned as it is.
    if (a.x == b.x && a.y == b.y)
        return GRect(0, 0, 0, 0);
    if (outline)
        return GRect(a.x - 1, a.y - 1, b.x + 2, b.y + 2);
    return GRect(a.x, a.y, b.x, b.y);
}
