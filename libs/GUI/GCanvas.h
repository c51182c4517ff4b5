// GCanvas: the toolkit's thin drawing surface over a device context: 32-bit pixel blits, solid
// rectangles and transparent text.
#pragma once
#include "libs/GCL/GColor.h"
#include "libs/GCL/GPoint.h"
#include "libs/GCL/GRect.h"
#include "libs/GCL/GSize.h"
#include "libs/GCL/GString.h"

#include "platform/vcl/Graphics.h"

#include <cstdint>

class GBitmap;

// Owns nothing: the device context belongs to whoever handed it in.
class GCanvas {
public:
    explicit GCanvas(HDC dc);

    void setDC(HDC dc) { this->dc = dc; }
    HDC getDC() const { return dc; }
    // The device context's clip box.
    GRect getClipRect() const;

    // Copies the source rectangle of a block of top-down 32-bit pixels of blockSize into the
    // destination rectangle, stretching when the sizes differ. False when nothing was drawn.
    [[nodiscard]] bool drawPixels(const GRect& dest, const GRect& src, const std::uint32_t* pixels,
                                  const GSize& blockSize);
    // The whole bitmap, unscaled, with its top-left corner at p.
    [[nodiscard]] bool drawBitmap(const GPoint& p, const GBitmap& bitmap);
    // Fills r (right and bottom excluded) with the colour's RGB; alpha plays no part.
    [[nodiscard]] bool fillRect(const GRect& r, const GColor& color);
    // Width in pixels of the text in the device context's current font.
    int textWidth(const GString& text) const;
    // Draws the text with its top-left corner at p in the colour's RGB, on a transparent
    // background; the background mode and text colour stay set on the device context.
    [[nodiscard]] bool drawText(const GString& text, const GPoint& p, const GColor& color);

private:
    HDC dc;
    BITMAPINFOHEADER header;
};
