// GBitmap: the skin system's 32-bit top-down bitmap, drawable like any graphic.
#include "libs/GUI/GBitmap.h"

#include "libs/GCL/GExNoMemory.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
// Larger blocks are refused as out of memory rather than attempted.
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;
} // namespace

GBitmap::GBitmap(int w, int h) : width(std::max(0, w)), height(std::max(0, h))
{
    allocate();
}

GBitmap::GBitmap(int w, int h, std::uint32_t* storage)
    : width(std::max(0, w)), height(std::max(0, h)), bits(storage), ownsBits(false)
{
    describe();
}

GBitmap::GBitmap(const std::uint32_t* pixels, int srcWidth, int srcHeight, const GRect& rect)
{
    // Skin descriptions are edited by users: a rectangle outside the image is clipped to it.
    const int left = std::clamp(rect.left, 0, std::max(0, srcWidth));
    const int top = std::clamp(rect.top, 0, std::max(0, srcHeight));
    const int right = std::clamp(rect.right, left, std::max(left, srcWidth));
    const int bottom = std::clamp(rect.bottom, top, std::max(top, srcHeight));
    width = pixels ? right - left : 0;
    height = pixels ? bottom - top : 0;
    allocate();
    for (int y = 0; y < height; ++y)
        std::memcpy(bits + std::int64_t(y) * width, pixels + std::int64_t(top + y) * srcWidth + left,
                    std::size_t(width) * 4);
}

const PixMapARGB32* GBitmap::firstLayerMap(const PM::Picture& picture)
{
    const PM::Layer* layer = picture.layerCount() > 0 ? picture.layer(0) : nullptr;
    return layer ? layer->pixMap(false) : nullptr;
}

// Rows are read with the layer map's own width and the rectangle is clipped to that map, so a
// layer that differs from the picture's size is never read past its end.
GBitmap::GBitmap(const PM::Picture& picture, const GRect& rect)
    : GBitmap(firstLayerMap(picture) ? firstLayerMap(picture)->data() : nullptr,
              firstLayerMap(picture) ? firstLayerMap(picture)->width() : 0,
              firstLayerMap(picture) ? firstLayerMap(picture)->height() : 0, rect)
{
}

GBitmap::GBitmap(const PM::Picture& picture) : GBitmap(picture, GRect(0, 0, picture.width(), picture.height())) {}

GBitmap::GBitmap(const GBitmap& other) : TGraphic(other), width(other.width), height(other.height)
{
    allocate();
    if (width > 0 && height > 0)
        std::memcpy(bits, other.bits, std::size_t(width) * std::size_t(height) * 4);
}

GBitmap::~GBitmap()
{
    if (ownsBits)
        delete[] bits;
}

void GBitmap::allocate()
{
    const std::int64_t count = std::int64_t(width) * height;
    if (count > kMaxPixels)
        throw GExNoMemory();
    bits = new (std::nothrow) std::uint32_t[std::size_t(std::max<std::int64_t>(count, 1))];
    if (!bits)
        throw GExNoMemory();
    describe();
}

void GBitmap::describe()
{
    header = BITMAPINFO();
    header.bmiHeader.biSize = 40;
    header.bmiHeader.biWidth = width;
    header.bmiHeader.biHeight = -height;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
}

GBitmap* GBitmap::createRotated(const GBitmap& src)
{
    const int w = src.width, h = src.height;
    auto* dst = new GBitmap(h, w);
    // Source (x, y) goes to destination column h - 1 - y, row x; destination rows are h wide.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dst->bits[std::int64_t(x) * h + (h - 1 - y)] = src.bits[std::int64_t(y) * w + x];
    return dst;
}

GBitmap* GBitmap::createCopy(const GBitmap& bitmap)
{
    return new GBitmap(bitmap);
}

void GBitmap::Draw(TCanvas* canvas, const TRect& r)
{
    if (!canvas || width <= 0 || height <= 0)
        return;
    StretchDIBits(canvas->Handle(), r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top, 0, 0, width, height, bits,
                  &header, DIB_RGB_COLORS, SRCCOPY);
}
