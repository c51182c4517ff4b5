// GCanvas: the toolkit's thin drawing surface over a device context.
#include "libs/GUI/GCanvas.h"

#include "libs/GUI/GBitmap.h"

// The header's fixed fields are set once here; drawPixels fills in only the width and height on
// each call, so every blit is 32 bits per pixel with no compression.
GCanvas::GCanvas(HDC d) : dc(d)
{
    header = BITMAPINFOHEADER();
    header.biSize = 40;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
}

GRect GCanvas::getClipRect() const
{
    TRect r;
    if (GetClipBox(dc, &r) == 0)
        return GRect();
    return GRect(r.Left, r.Top, r.Right, r.Bottom);
}

bool GCanvas::drawPixels(const GRect& dest, const GRect& src, const std::uint32_t* pixels, const GSize& blockSize)
{
    header.biWidth = blockSize.width;
    // A negative height tells the device that row 0 is the top row, which matches how GBitmap lays
    // out its pixels.
    header.biHeight = -blockSize.height;
    BITMAPINFO info;
    info.bmiHeader = header;
    return StretchDIBits(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, src.left, src.top,
                         src.right - src.left, src.bottom - src.top, pixels, &info, DIB_RGB_COLORS, SRCCOPY) != 0;
}

bool GCanvas::drawBitmap(const GPoint& p, const GBitmap& bitmap)
{
    const GSize s = bitmap.getSize();
    // The source is the whole bitmap and the destination has the same size at p, so the blit never
    // stretches.
    return drawPixels(GRect(p, s), GRect(s), bitmap.getBits(), s);
}

bool GCanvas::fillRect(const GRect& r, const GColor& color)
{
    HBRUSH brush = CreateSolidBrush(color.toColorRef());
    TRect rect(r.left, r.top, r.right, r.bottom);
    const bool done = FillRect(dc, &rect, brush);
    // The brush is deleted whether or not FillRect succeeded, so a failed fill leaks no GDI
    // object.
    DeleteObject(brush);
    return done;
}

int GCanvas::textWidth(const GString& text) const
{
    TSize size;
    // When the measurement fails, the width counts as 0.
    if (!GetTextExtentPoint32(dc, text.c_str(), text.length(), &size))
        return 0;
    return size.cx;
}

bool GCanvas::drawText(const GString& text, const GPoint& p, const GColor& color)
{
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color.toColorRef());
    return ExtTextOut(dc, p.x, p.y, 0, nullptr, text.c_str(), unsigned(text.length()), nullptr);
}
