// How the picture view steps through the picture: window column x shows picture column
// (x * step + start) >> 16, in 16.16 fixed point with the step and start truncated. The renderer
// steps this way, and every conversion between window and picture points goes through the same
// numbers, so that the pixel under the pointer is the one drawn there and figures drawn over the
// picture meet its pixels.
#pragma once
#include <cstdint>

class ViewStepping {
public:
    // zoom: window pixels per picture pixel; scroll: the window position of picture (0, 0),
    // negated.
    ViewStepping(double zoom, int scrollX, int scrollY)
        : step_(stepOf(zoom)), startX_(startOf(scrollX, zoom)), startY_(startOf(scrollY, zoom))
    {
    }

    // Picture pixels per window pixel.
    int64_t step() const { return step_; }
    // Fixed-point picture position of window pixel (0, 0).
    int64_t startX() const { return startX_; }
    int64_t startY() const { return startY_; }
    // Fixed-point picture position of a window column or row.
    int64_t fixedX(int64_t windowX) const { return windowX * step_ + startX_; }
    int64_t fixedY(int64_t windowY) const { return windowY * step_ + startY_; }

    // The picture column (row) drawn at a window column (row). Positions before the picture's
    // corner round toward zero, so a point less than one picture pixel before it gives 0.
    int pictureX(int windowX) const { return wholePixels(fixedX(windowX)); }
    int pictureY(int windowY) const { return wholePixels(fixedY(windowY)); }
    // The first window column (row) drawn from a picture position or beyond it.
    int windowX(double pictureX) const { return firstWindowPixel(pictureX, startX_); }
    int windowY(double pictureY) const { return firstWindowPixel(pictureY, startY_); }

private:
    static int64_t stepOf(double zoom)
    {
        const int64_t s = zoom > 0 ? int64_t(65536 / zoom) : 65536;
        return s > 0 ? s : 1;
    }
    static int64_t startOf(int scroll, double zoom) { return zoom > 0 ? int64_t(scroll * 65536.0 / zoom) : 0; }
    static int wholePixels(int64_t fixed) { return int(fixed >= 0 ? fixed >> 16 : -((-fixed) >> 16)); }
    int firstWindowPixel(double picture, int64_t start) const
    {
        // The smallest window pixel w with w * step + start >= the picture position.
        double fixedPos = picture * 65536.0;
        int64_t target = int64_t(fixedPos);
        if (double(target) < fixedPos)
            ++target;
        const int64_t n = target - start;
        const int64_t q = n / step_;
        return int(q * step_ < n ? q + 1 : q);
    }

    int64_t step_;
    int64_t startX_;
    int64_t startY_;
};
