// The colour-combination picker and its panel.
#include "ui/controls/ColorCombination.h"

#include "model/pixels/ColorConversion.h"
#include "platform/vcl/Paint.h"
#include "ui/controls/HSBRGBPanel.h"

#include <algorithm>
#include <cmath>

TColorCombination::TColorCombination()
{
    const COLORREF face = ColorToRGB(clBtnFace);
    // The button face packed as 0x00RRGGBB without gamma, used for every pixel outside the ring
    // and the square.
    FBackground = colorpick::pixelOf(GetRValue(face), GetGValue(face), GetBValue(face), nullptr);
    SetBounds(0, 0, 132, 132);
}

TColorCombination::Geometry TColorCombination::geometry() const
{
    const int w = Width(), c = w / 2;
    // For a width of 132: centre 66, ring radii 52 and 63, and a square from 29 to 102 with side
    // 73.
    return {c, (c - 3) * 5 / 6, c - 3, w * 2 / 9, w * 7 / 9, w * 5 / 9};
}

void TColorCombination::Paint()
{
    bool stop = false;
    if (OnPaint)
        OnPaint(this, stop);
    if (stop)
        return;
    const int w = Width();
    // Only a square control 2 to 512 pixels wide is painted. DrawMarkers makes the same test, so
    // markers appear only where the picture does.
    if (w < 2 || Height() < 2 || w > 512 || Height() != w)
        return;
    const Geometry g = geometry();
    // Corners in the order top left, top right, bottom right, bottom left: white, then packedHsb
    // of the hue at full saturation and brightness, then black along the bottom.
    const std::uint32_t corners[4] = {0xFFFFFF, packedHsb(FHue, 1, 1), 0, 0};
    const TRect clip = Canvas->ClipRect();
    // Only the clip rectangle is computed. Because reserve leaves a block of the same size alone,
    // the buffer keeps its other pixels.
    const int top = std::max(0, clip.Top), bottom = std::min(w, clip.Bottom);
    const int left = std::max(0, clip.Left), right = std::min(w, clip.Right);
    FRows.reserve(w, w);
    for (int y = top; y < bottom; ++y) {
        std::uint32_t* row = FRows.row(y);
        for (int x = left; x < right; ++x) {
            // The truncated distance from the centre decides the ring, whose colour is the pure
            // hue of the point's angle.
            const int d = int(std::sqrt(double((x - g.c) * (x - g.c) + (y - g.c) * (y - g.c))));
            if (d >= g.inner && d <= g.outer) {
                float r, gr, b;
                hsvToRgb(colorpick::hueAt(x - g.c, y - g.c), 1, 1, r, gr, b);
                row[x] = colorpick::pixelOf(unsigned(r * 255), unsigned(gr * 255), unsigned(b * 255), FGammaTables);
            } else if (x >= g.x0 && x <= g.x1 && y >= g.x0 && y <= g.x1) {
                row[x] = bilinearCorner(corners, x - g.x0, g.side, y - g.x0, g.side, FGammaTables);
            } else {
                row[x] = FBackground;
            }
        }
    }
    FRows.copyTo(Canvas, left, top, right, bottom, 0, 0);
    DrawMarkers();
}

void TColorCombination::DrawMarkers()
{
    const int w = Width();
    if (w < 2 || Height() < 2 || w > 512 || Height() != w)
        return;
    const Geometry g = geometry();
    // The hue marker runs on a circle inside the ring. With width 132 its radius is 66 - 3 - 5 =
    // 58, between the radii 52 and 63.
    const float r = float(g.c - 3 - w / 24);
    const float angle = FHue * 3.14159265358979323846f / 180.0f;
    colorpick::invertSquare(Canvas, float(g.c + 1) + std::cos(angle) * r, float(g.c + 1) + std::sin(angle) * r);
    const int x = g.x0 + int(FSaturation * 255) * g.side / 255;
    // Brightness counts up from the square's bottom, since the top row is brightness 1.
    const int y = Height() - g.x0 - int(FBrightness * 255) * g.side / 255;
    colorpick::invertSquare(Canvas, float(x), float(y));
}

void TColorCombination::SetHSB(float h, float s, float b)
{
    const bool newHue = h != FHue;
    // Inverting the old markers a second time erases them; the new values are then stored and
    // drawn.
    DrawMarkers();
    storeHSB(h, s, b);
    DrawMarkers();
    if (newHue && Parent()) {
        // The square and a two-pixel border; the ring keeps its pixels.
        const Geometry g = geometry();
        const TRect square(g.x0 - 2, g.x0 - 2, Width() - g.x0 + 2, Height() - g.x0 + 2);
        InvalidateRect(Handle(), &square, false);
    }
}

void TColorCombination::pick(int x, int y)
{
    const Geometry g = geometry();
    // The first pick after a press fixes the mode for the whole drag: 1 when it lands in the
    // square, otherwise 0, even outside the ring.
    if (pressStarted) {
        pressStarted = false;
        FDragMode = x >= g.x0 && x <= g.x1 && y >= g.x0 && y <= g.x1 ? 1 : 0;
    }
    if (FDragMode == 0) {
        SetHSB(colorpick::hueAt(x - g.c, y - g.c), FSaturation, FBrightness);
        return;
    }
    // The square marker sits three pixels left of and above the pointer.
    const int xs = x - 3, ys = y - 3;
    float s, b;
    // Saturation is clamped to 0 and 1 beyond the square's sides, and side 0 gives 0 instead of
    // dividing by zero.
    if (xs < g.x0)
        s = 0;
    else if (xs > g.x1)
        s = 1;
    else
        s = g.side == 0 ? 0.0f : float(xs - g.x0) / float(g.side);
    if (ys < g.x0)
        b = 1;
    else if (ys > g.x1)
        b = 0;
    else
        b = g.side == 0 ? 0.0f : 1.0f - float(ys - g.x0) / float(g.side);
    SetHSB(FHue, s, b);
}

// ---- TColorCombinationPanel ---------------------------------------------------------------------

TColorCombinationPanel::TColorCombinationPanel() : FCombination(new TColorCombination)
{
    SetBevelOuter(bvNone);
    SetBounds(0, 0, 192, 140);
    FCombination->SetBounds(4, 4, 131, 131);
    FCombination->SetParent(this);
    // Copies the control's colour into the panel before raising the panel's own OnChange.
    FCombination->OnChange = [this](TWinControl*) {
        FCombination->GetHSB(FHue, FSaturation, FBrightness);
        if (OnChange)
            OnChange(this);
    };
}

TColorCombinationPanel::~TColorCombinationPanel()
{
    // The control is detached from the panel before it is deleted through this pointer.
    FCombination->SetParent(nullptr);
    delete FCombination;
}

void TColorCombinationPanel::SetHSB(float h, float s, float b)
{
    storeHSB(h, s, b);
    // TColorCombination::SetHSB raises no OnChange, so setting the colour from code causes no
    // callback.
    FCombination->SetHSB(h, s, b);
}

void TColorCombinationPanel::SetGammaTables(const GammaTables* tables)
{
    FCombination->FGammaTables = tables;
    FCombination->Invalidate();
}
