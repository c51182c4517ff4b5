// TColorWheel and TColorRect: a disc of hues by angle and saturations by distance at one
// brightness, and a square of saturations and brightnesses at one hue.
#pragma once
#include "platform/vcl/ExtCtrls.h"
#include "ui/GammaTables.h"
#include "ui/controls/ColorPickerPaint.h"

#include <cstdint>
#include <functional>

// Raised first in each paint; a handler that sets stop keeps the picker from painting.
using TPickerPaintEvent = std::function<void(TWinControl* sender, bool& stop)>;

class TColorWheel : public TColorPickControl {
public:
    TColorWheel();
    // Moves the marker, or paints the disc anew when the brightness changes.
    void SetHSB(float h, float s, float b);
    // The pixel shown outside the disc, 0x00RRGGBB; no repaint.
    void SetBackgroundColor(std::uint32_t pixel) { FBackground = pixel & 0xFFFFFF; }
    // Inverts the marker: a second call erases it.
    void DrawMarker();

    TPickerPaintEvent OnPaint;
    // The caller's tables, or none; set it and invalidate the wheel.
    const GammaTables* FGammaTables = nullptr;

protected:
    void Paint() override;
    void pick(int x, int y) override;

private:

    std::uint32_t FBackground;
    colorpick::PixelRows FRows;
};

class TColorRect : public TColorPickControl {
public:
    TColorRect();
    // Moves the marker, or paints the square anew when the hue changes.
    void SetHSB(float h, float s, float b);
    void DrawMarker();

    const GammaTables* FGammaTables = nullptr;
    // White, the pure hue (made at each paint), black, black: 0x00BBGGRR.
    std::uint32_t FCorners[4] = {0xFFFFFF, 0x0000FF, 0, 0};

protected:
    void Paint() override;
    void pick(int x, int y) override;

private:

    colorpick::PixelRows FRows;
};

// What the square of saturations (left to right) and brightnesses (top to bottom) shows at
// column j of a columns, row i of u rows, from four corners 0x00BBGGRR (top-left, top-right,
// bottom-right, bottom-left), as 0x00RRGGBB through the tables.
std::uint32_t bilinearCorner(const std::uint32_t corners[4], int j, int a, int i, int u, const GammaTables* t);
