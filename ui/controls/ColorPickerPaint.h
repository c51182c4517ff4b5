// What the colour pickers share: the hue of a point around a centre, gamma mapping of packed
// colours, the inverted marker square and the pixel buffer they paint through.
#pragma once
#include "platform/vcl/ExtCtrls.h"
#include "ui/GammaTables.h"

#include <cstdint>
#include <vector>

namespace colorpick {

// The hue in degrees of the point (dx, dy) from a centre, y growing downward: 0 to the right,
// 90 below, 180 to the left, 270 above; the centre itself gives 90.
float hueAt(int dx, int dy);

// A packed 0x00BBGGRR colour with each channel through the tables (none: unchanged).
std::uint32_t mapBgr(std::uint32_t bgr, const GammaTables* tables);
// 0x00RRGGBB from red, green and blue bytes, each through the tables when given.
std::uint32_t pixelOf(unsigned red, unsigned green, unsigned blue, const GammaTables* tables);

// The six-pixel square outline with its corners (x - 3, y - 3) and (x + 3, y + 3), the
// coordinates cut to integers, drawn with a black not-XOR pen: a second call erases it.
void invertSquare(TCanvas* canvas, float x, float y);
// The outline of r drawn the same way.
void invertRect(TCanvas* canvas, const TRect& r);

// A reusable block of 32-bit pixels (0x00RRGGBB) with a bitmap header, copied onto a canvas.
class PixelRows {
public:
    // Room for w x h pixels, kept when it is already that size.
    std::uint32_t* reserve(int w, int h);
    std::uint32_t* row(int y) { return pixels_.data() + std::size_t(y) * std::size_t(width_); }
    // Copies rows top..bottom-1, columns left..right-1 to the same place on the canvas.
    void copyTo(TCanvas* canvas, int left, int top, int right, int bottom, int atX, int atY);

private:
    std::vector<std::uint32_t> pixels_;
    int width_ = 0, height_ = 0;
};

} // namespace colorpick

// A colour as hue (degrees), saturation and brightness (0..1), as the pickers and their panels
// keep it.
struct HSBTriple {
    float FHue = 0, FSaturation = 1, FBrightness = 1;
    void GetHSB(float& h, float& s, float& b) const
    {
        h = FHue;
        s = FSaturation;
        b = FBrightness;
    }

protected:
    void storeHSB(float h, float s, float b)
    {
        FHue = h;
        FSaturation = s;
        FBrightness = b;
    }
};

// The mouse rule every picker shares: a left press starts a drag and picks at once; each move of
// the drag with the left button still down picks again; the release ends the drag. After each
// pick the control's OnMouseDown or OnMouseMove (with an empty shift state) runs, then OnChange.
// A drag step without the left button does nothing at all.
class TColorPickControl : public TGraphicControl, public HSBTriple {
public:
    TColorPickControl() { ControlStyle |= csCaptureMouse; }
    TNotifyEvent OnChange;

protected:
    // The colour at the point becomes the control's.
    virtual void pick(int x, int y) = 0;
    // Before the pick of a press.
    virtual void pressed() {}
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool FDragging = false;
};
