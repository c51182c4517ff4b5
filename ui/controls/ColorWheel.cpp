// The colour wheel and the colour rectangle.
#include "ui/controls/ColorWheel.h"

#include "model/pixels/ColorConversion.h"
#include "platform/vcl/Paint.h"
#include "ui/controls/HSBRGBPanel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979323846f;

} // namespace

// corners[0..3] are top left, top right, bottom right, bottom left. j runs across a and i down u.
// Each byte is blended along the top and bottom rows, then between them, with integer division, so
// a and u must not be 0. With a = u = 72, j = 36, i = 0, tl = 255 and tr = 0, the byte is 127.
std::uint32_t bilinearCorner(const std::uint32_t corners[4], int j, int a, int i, int u, const GammaTables* t)
{
    const int b = a - j;
    unsigned out[3];
    for (int k = 0; k < 3; ++k) {
        const int tl = int((corners[0] >> (8 * k)) & 0xFF), tr = int((corners[1] >> (8 * k)) & 0xFF);
        const int br = int((corners[2] >> (8 * k)) & 0xFF), bl = int((corners[3] >> (8 * k)) & 0xFF);
        out[k] = unsigned(((b * tl + j * tr) / a * (u - i) + i * ((b * bl + j * br) / a)) / u);
    }
    // Bytes are taken low first and passed as red, green and blue, so the corners read as
    // 0x00BBGGRR and the result is 0x00RRGGBB.
    return colorpick::pixelOf(out[0], out[1], out[2], t);
}

// ---- TColorWheel --------------------------------------------------------------------------------

TColorWheel::TColorWheel() : FBackground(ColorToRGB(clBtnFace))
{
    // The button face turned into the pixel order 0x00RRGGBB.
    FBackground = colorpick::pixelOf(FBackground & 0xFF, (FBackground >> 8) & 0xFF, (FBackground >> 16) & 0xFF, nullptr);
    // Saturation 0 places the marker at the centre at first.
    FSaturation = 0;
    SetBounds(0, 0, 132, 132);
}

void TColorWheel::Paint()
{
    bool stop = false;
    if (OnPaint)
        OnPaint(this, stop);
    if (stop)
        return;
    const int w = Width();
    if (w < 2 || Height() < 2 || w > 256 || Height() != w)
        return;
    const int c = w / 2, radius = c - 3;
    const TRect clip = Canvas->ClipRect();
    const int top = std::max(0, clip.Top), bottom = std::min(w, clip.Bottom);
    const int left = std::max(0, clip.Left), right = std::min(w, clip.Right);
    FRows.reserve(w, w);
    for (int y = top; y < bottom; ++y) {
        std::uint32_t* row = FRows.row(y);
        for (int x = left; x < right; ++x) {
            const int d = int(std::sqrt(double((x - c) * (x - c) + (y - c) * (y - c))));
            if (d > radius) {
                row[x] = FBackground;
                continue;
            }
            // Saturation grows from 0 at the centre to 1 on the rim. With width 132 the radius is
            // 63, and d = 31 gives about 0.49.
            const float saturation = d < 1 ? 0.0f : float(d) / float(radius);
            const std::uint32_t bgr =
                colorpick::mapBgr(hsvToRgbPacked(colorpick::hueAt(x - c, y - c), saturation, FBrightness), FGammaTables);
            row[x] = colorpick::pixelOf(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF, nullptr);
        }
    }
    FRows.copyTo(Canvas, left, top, right, bottom, 0, 0);
    DrawMarker();
}

void TColorWheel::DrawMarker()
{
    const int w = Width();
    if (w < 2 || Height() < 2 || w > 256 || Height() != w)
        return;
    const int c = w / 2;
    // The marker's distance from the centre is the saturation times the radius; saturation 0 puts
    // it at (c + 1, c + 1).
    const float r = float(c - 3) * FSaturation;
    const float angle = FHue * kPi / 180.0f;
    colorpick::invertSquare(Canvas, float(c + 1) + std::cos(angle) * r, float(c + 1) + std::sin(angle) * r);
}

void TColorWheel::SetHSB(float h, float s, float b)
{
    // Without a parent, the values are not stored either.
    if (!Parent())
        return;
    // A new brightness recolours the whole disc, so everything is repainted and Paint draws the
    // marker. Otherwise the old marker is inverted away and the new one drawn.
    if (b != FBrightness) {
        storeHSB(h, s, b);
        InvalidateRect(Handle(), nullptr, false);
        return;
    }
    DrawMarker();
    storeHSB(h, s, b);
    DrawMarker();
}

void TColorWheel::pick(int x, int y)
{
    const int c = Width() / 2, radius = c - 3;
    // The distance is capped at the radius, so a drag outside the disc gives saturation 1 at the
    // pointer's hue.
    const int d = std::min(int(std::sqrt(double((y - c) * (y - c) + (x - c) * (x - c)))), radius);
    const float saturation = d < 1 || radius <= 0 ? 0.0f : float(d) / float(radius);
    SetHSB(colorpick::hueAt(x - c, y - c), saturation, FBrightness);
}

// ---- TColorRect ---------------------------------------------------------------------------------

TColorRect::TColorRect()
{
    SetBounds(0, 0, 134, 134);
}

void TColorRect::Paint()
{
    const int w = Width(), h = Height();
    const int iw = w - 6, ih = h - 6;
    if (iw < 2 || ih < 2 || iw > 256)
        return;
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = clBtnFace;
    for (const TRect& r : {TRect(0, 0, w, 3), TRect(0, 0, 3, h), TRect(w - 3, 0, w, h), TRect(0, h - 3, w, h)})
        Canvas->FillRect(r);
    FCorners[1] = packedHsb(FHue, 1, 1);
    const TRect clip = Canvas->ClipRect();
    // The clip is moved into gradient coordinates by the frame's 3 pixels and cut to the gradient.
    const int top = std::max(0, clip.Top - 3), bottom = std::min(ih, clip.Bottom - 3);
    const int left = std::max(0, clip.Left - 3), right = std::min(iw, clip.Right - 3);
    FRows.reserve(iw, ih);
    for (int i = top; i < bottom; ++i) {
        std::uint32_t* row = FRows.row(i);
        for (int j = left; j < right; ++j)
            row[j] = bilinearCorner(FCorners, j, iw - 1, i, ih - 1, FGammaTables);
    }
    FRows.copyTo(Canvas, left, top, right, bottom, 3, 3);
    DrawMarker();
}

void TColorRect::DrawMarker()
{
    const int w = Width(), h = Height();
    if (w - 6 < 2 || h - 6 < 2 || w - 6 > 256)
        return;
    const int a = int(FSaturation * 255), b = int(FBrightness * 255);
    // The marker is a 6-pixel square with its lower left corner at (x, y). With width and height
    // 134, saturation 1 and brightness 1 give x = 128 and y = 6.
    const int x = a * (w - 6) / 255, y = h - b * (h - 6) / 255;
    colorpick::invertRect(Canvas, TRect(x, y - 6, x + 6, y));
}

void TColorRect::SetHSB(float h, float s, float b)
{
    // A new hue needs the whole gradient painted, and the values are stored even without a parent.
    if (h != FHue) {
        storeHSB(h, s, b);
        if (Parent())
            InvalidateRect(Handle(), nullptr, false);
        return;
    }
    DrawMarker();
    storeHSB(h, s, b);
    DrawMarker();
}

void TColorRect::pick(int x, int y)
{
    const int iw = Width() - 6, ih = Height() - 6;
    float s = 1, b = 0;
    // At or left of the frame gives 0, inside gives the fraction across iw, and past the right
    // edge keeps the initial 1. With iw 128, x = 67 gives 64 / 128 = 0.5.
    if (x <= 3)
        s = 0;
    else if (x - 3 < iw)
        s = iw == 0 ? 0.0f : float(x - 3) / float(iw);
    // Brightness likewise gives 1 at or above the frame, a fraction inside, and keeps the initial
    // 0 below the gradient.
    if (y <= 3)
        b = 1;
    else if (y - 3 < ih)
        b = ih == 0 ? 0.0f : 1.0f - float(y - 3) / float(ih);
    SetHSB(FHue, s, b);
}
