// What tools, overlays and sessions need of a picture window: its picture, zoom, scroll and
// repaint area, and the conversions between window and picture coordinates.
#pragma once
#include "libs/GCL/GPoint.h"
#include "libs/GCL/GRect.h"

namespace PM {
class Picture;
}

// The picture window implements this; tests implement it with a recorder.
class PictureWindow {
public:
    virtual ~PictureWindow();

    virtual PM::Picture* picture() const = 0;
    // Window pixels per picture pixel.
    virtual double zoom() const = 0;
    // Scroll positions in zoomed pixels.
    virtual int scrollX() const = 0;
    virtual int scrollY() const = 0;
    // Adds the window rectangle to the area waiting for a repaint.
    virtual void invalidateRect(const GRect& rect) = 0;
    virtual void invalidateAll() = 0;
    // Shows the picture's present state in the window's caption (name, size, zoom, effect).
    virtual void updateCaption() {}

    // The conversions follow the renderer's stepping (ViewStepping): a window point gives the
    // picture pixel drawn there (window points less than one zoomed pixel left of or above the
    // picture's corner still give 0), and a picture point gives the first window pixel drawn from
    // it or beyond.
    GPoint viewToPicture(const GPoint& p) const;
    GPoint pictureToView(const GPoint& p) const;
    GPoint pictureToViewDouble(double x, double y) const;
    // Empty when both corners meet one window point; the outline form grows the result by 1 at
    // the left and top and 2 at the right and bottom, to cover a stroke just outside the area.
    GRect pictureToViewRect(const GRect& r, bool outline) const;
};
