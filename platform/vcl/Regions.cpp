// Regions over QRegion.
#include "platform/vcl/Regions.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/RegionAccess.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

// The object an HRGN points at. The create functions allocate it with new, and DeleteObject or
// SetWindowRgn deletes it; its region holds the pixels.
struct RegionObject {
    QRegion region;
};

namespace {
// The kind comes from the rectangle count: no pixels gives NULLREGION, one rectangle gives
// SIMPLEREGION, and more gives COMPLEXREGION.
int kindOf(const QRegion& r)
{
    return r.isEmpty() ? NULLREGION : r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
} // namespace

const QRegion& pmvcl::regionOf(HRGN region)
{
    // A null handle reads as this one shared empty region, so callers always get a reference back.
    static const QRegion empty;
    return region ? region->region : empty;
}

bool pmvcl::setRegionOf(HRGN region, const QRegion& pixels)
{
    if (!region)
        return false;
    region->region = pixels;
    return true;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto* r = new RegionObject;
    // An empty or inverted rectangle still yields a handle, holding no pixels. QRegion takes a
    // width and height, so (10, 20, 30, 50) becomes 20 x 30 pixels at (10, 20).
    if (right > left && bottom > top)
        r->region = QRegion(left, top, right - left, bottom - top);
    return r;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    auto* r = new RegionObject;
    const int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0)
        return r;
    // Row by row: within a corner's height the row is narrowed by the corner ellipse.
    const double rx = std::min(ellipseWidth, w) / 2.0, ry = std::min(ellipseHeight, h) / 2.0;
    // Example with a 10 x 10 rectangle and 4 x 4 ellipses, so rx = ry = 2. Row 0 has fromEdge 0.5
    // and t 0.75, giving an inset of lround(2 - 2 * 0.661) = 1 and a row 8 pixels wide. Row 1 has
    // fromEdge 1.5 and t 0.25, giving lround(0.064) = 0, a full row. The bottom rows mirror the
    // top because fromEdge measures from the nearer edge.
    for (int y = 0; y < h; ++y) {
        int inset = 0;
        const double fromEdge = std::min(y, h - 1 - y) + 0.5;
        if (ry > 0 && fromEdge < ry) {
            const double t = (ry - fromEdge) / ry;
            inset = int(std::lround(rx - rx * std::sqrt(std::max(0.0, 1.0 - t * t))));
        }
        // Once the two insets meet, the row has no pixels left and is skipped.
        if (w - 2 * inset > 0)
            r->region += QRect(left + inset, top + y, w - 2 * inset, 1);
    }
    return r;
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode)
{
    // Only RGN_COPY reads no b, so only that mode accepts a null b. Each result is computed before
    // it is assigned, so dest may also be a or b.
    if (!dest || !a || (mode != RGN_COPY && !b))
        return RGN_ERROR;
    switch (mode) {
    case RGN_AND: dest->region = a->region.intersected(b->region); break;
    case RGN_OR: dest->region = a->region.united(b->region); break;
    case RGN_XOR: dest->region = a->region.xored(b->region); break;
    case RGN_DIFF: dest->region = a->region.subtracted(b->region); break;
    case RGN_COPY: dest->region = a->region; break;
    default: return RGN_ERROR;
    }
    return kindOf(dest->region);
}

bool PtInRegion(HRGN region, int x, int y)
{
    return region && region->region.contains(QPoint(x, y));
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    if (!region)
        return RGN_ERROR;
    region->region.translate(dx, dy);
    return kindOf(region->region);
}

int GetRgnBox(HRGN region, TRect* box)
{
    if (!region || !box)
        return RGN_ERROR;
    // QRect's right() and bottom() are inclusive, so adding 1 gives the exclusive edges. A region
    // made by CreateRectRgn(10, 20, 30, 50) answers the box (10, 20, 30, 50); an empty region
    // answers a default TRect.
    const QRect b = region->region.boundingRect();
    *box = b.isEmpty() ? TRect() : TRect(b.left(), b.top(), b.right() + 1, b.bottom() + 1);
    return kindOf(region->region);
}

bool DeleteObject(HRGN region)
{
    // Deleting null does nothing, so the answer only tells whether a handle was passed.
    delete region;
    return region != nullptr;
}

bool SetWindowRgn(HWND window, HRGN region, bool redraw)
{
    TWinControl* c = FindControl(window);
    // The call takes the region over even when no control has the handle, so the region is deleted
    // here as well.
    if (!c) {
        delete region;
        return false;
    }
    // The mask is in the widget's own coordinates; without a region the whole widget shows again.
    if (region)
        c->Widget()->setMask(region->region);
    else
        c->Widget()->clearMask();
    delete region;
    if (redraw)
        c->Widget()->update();
    return true;
}
