// The window's composited pixels, kept as a ring: scrolling moves the origin instead of the pixels.
#pragma once
#include "model/pixels/PixMapARGB32.h"

#include "libs/GCL/GRect.h"
#include "libs/GCL/GSize.h"

#include <algorithm>
#include <cstdint>

class GCanvas;

// A window-sized map whose window pixel (x, y) lies at map position ((x + origin x) mod width,
// (y + origin y) mod height). A scroll changes the origin, so it costs nothing however large the
// window; a window rectangle then lies in the map in up to four pieces, which the readers and
// writers below go through one after another.
class ViewBackBuffer {
public:
    // Filled with 0. Throws GExNoMemory when the storage cannot be had.
    explicit ViewBackBuffer(const GSize& size);

    GSize size() const { return map_.size(); }
    int width() const { return map_.width(); }
    int height() const { return map_.height(); }

    // Window pixel (x, y), inside the window.
    uint32_t pixel(int x, int y) const { return map_.row(wrap(y + originY_, height()))[wrap(x + originX_, width())]; }

    // The content moves by (dx, dy): window pixel (x, y) shows afterwards what (x - dx, y - dy)
    // showed; the pixels that came into view hold stale ones until rendered again.
    void scroll(int dx, int dy);

    // f(piece, mapPoint) for each piece of the window rectangle (clipped to the window) that is
    // contiguous in the map, mapPoint being where the piece's top-left pixel lies there.
    template <typename F>
    void forPieces(const GRect& window, F&& f) const
    {
        const int l = std::max(window.left, 0), t = std::max(window.top, 0);
        const int r = std::min(window.right, width()), b = std::min(window.bottom, height());
        if (l >= r || t >= b)
            return;
        // The window column and row where the map wraps round to its start.
        const int xs[3] = {l, std::clamp(width() - originX_, l, r), r};
        const int ys[3] = {t, std::clamp(height() - originY_, t, b), b};
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                if (xs[i] < xs[i + 1] && ys[j] < ys[j + 1])
                    f(GRect(xs[i], ys[j], xs[i + 1], ys[j + 1]),
                      GPoint(wrap(xs[i] + originX_, width()), wrap(ys[j] + originY_, height())));
    }

    // Copies the window rectangle into the map at the point.
    void read(const GRect& window, PixMapARGB32& to, const GPoint& at) const;
    // Copies the source rectangle of the map to the window point.
    void write(const PixMapARGB32& from, const GRect& fromRect, const GPoint& windowAt);
    // Draws the window rectangle onto the canvas at the same place.
    void draw(GCanvas& canvas, const GRect& window) const;

    // The map itself, in map positions: for writers that go by forPieces.
    PixMapARGB32& map() { return map_; }

private:
    static int wrap(int v, int size)
    {
        const int m = v % size;
        return m < 0 ? m + size : m;
    }

    PixMapARGB32 map_;
    // The map position of window pixel (0, 0).
    int originX_ = 0;
    int originY_ = 0;
};
