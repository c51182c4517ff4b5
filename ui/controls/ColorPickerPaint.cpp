// What the colour pickers share.
#include "ui/controls/ColorPickerPaint.h"

#include <cmath>

namespace colorpick {

float hueAt(int dx, int dy)
{
    constexpr double pi = 3.14159265358979323846;
    // atan gives -90..90 degrees. The two tests lift points above the centre into 270..360, and dx
    // < 0 adds 180. For example, (-1, -1) gives 45 + 180 = 225, and (1, -1) gives -45 + 360 = 315.
    double a = dx == 0 ? pi / 2 : std::atan(double(dy) / double(dx));
    if (dy < 0 && dx > 0)
        a += 2 * pi;
    else if (dy < 0 && dx == 0)
        a += pi;
    if (dx < 0)
        a += pi;
    return float(a * 180.0 / pi);
}

std::uint32_t mapBgr(std::uint32_t bgr, const GammaTables* t)
{
    // The red table reads the low byte and writes it back there, so the result keeps the
    // 0x00BBGGRR order.
    if (!t)
        return bgr & 0xFFFFFFu;
    return std::uint32_t(t->red[bgr & 0xFF]) | std::uint32_t(t->green[(bgr >> 8) & 0xFF]) << 8 |
           std::uint32_t(t->blue[(bgr >> 16) & 0xFF]) << 16;
}

std::uint32_t pixelOf(unsigned red, unsigned green, unsigned blue, const GammaTables* t)
{
    // Masking keeps each table index within 0..255.
    red &= 0xFF, green &= 0xFF, blue &= 0xFF;
    if (t)
        red = t->red[red], green = t->green[green], blue = t->blue[blue];
    return red << 16 | green << 8 | blue;
}

void invertSquare(TCanvas* canvas, float x, float y)
{
    invertRect(canvas, TRect(int(x - 3), int(y - 3), int(x + 3), int(y + 3)));
}

void invertRect(TCanvas* canvas, const TRect& r)
{
    const TPen savedPen = *canvas->Pen;
    const TBrush savedBrush = *canvas->Brush;
    canvas->Pen->Color = clBlack;
    canvas->Pen->Width = 1;
    canvas->Pen->Style = psSolid;
    // A black not-XOR pen inverts each pixel it touches, and a clear brush leaves the inside
    // alone, so drawing twice restores the picture.
    canvas->Pen->Mode = pmNotXor;
    canvas->Brush->Style = bsClear;
    canvas->Rectangle(r);
    *canvas->Pen = savedPen;
    *canvas->Brush = savedBrush;
}

std::uint32_t* PixelRows::reserve(int w, int h)
{
    // The block is reallocated and zeroed only when the size changes, so painters may fill just
    // their clip rectangle.
    if (w != width_ || h != height_) {
        width_ = w;
        height_ = h;
        pixels_.assign(std::size_t(w) * std::size_t(h), 0);
    }
    return pixels_.data();
}

void PixelRows::copyTo(TCanvas* canvas, int left, int top, int right, int bottom, int atX, int atY)
{
    if (right <= left || bottom <= top)
        return;
    BITMAPINFO info;
    info.bmiHeader.biWidth = width_;
    // A negative height makes a top-down bitmap, so buffer row 0 is the top row on the canvas.
    info.bmiHeader.biHeight = -height_;
    StretchDIBits(canvas->Handle(), atX + left, atY + top, right - left, bottom - top, left, top, right - left,
                  bottom - top, pixels_.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

} // namespace colorpick

void TColorPickControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button != mbLeft) {
        TGraphicControl::MouseDown(button, shift, x, y);
        return;
    }
    // pressed runs before the first pick, so a control can prepare for the press.
    pressed();
    FDragging = true;
    pick(x, y);
    TGraphicControl::MouseDown(button, shift, x, y);
    if (OnChange)
        OnChange(this);
}

void TColorPickControl::MouseMove(TShiftState shift, int x, int y)
{
    if (!FDragging) {
        TGraphicControl::MouseMove(shift, x, y);
        return;
    }
    if (!(shift & ssLeft))
        return;
    pick(x, y);
    TGraphicControl::MouseMove(0, x, y);
    if (OnChange)
        OnChange(this);
}

void TColorPickControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft)
        FDragging = false;
    TGraphicControl::MouseUp(button, shift, x, y);
}
