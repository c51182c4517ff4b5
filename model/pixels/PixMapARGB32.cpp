// The 32-bit colour map that holds every layer, object and picture.
#include "model/pixels/PixMapARGB32.h"

#include "libs/GCL/GExNoMemory.h"
#include "model/pixels/MemChunk.h"
#include "model/pixels/PixMapARGB32SubPixChannel.h"
#include "model/pixels/PixelRows.h"

#include <algorithm>
#include <new>
#include <cstdlib>
#include <cstring>

PixMapARGB32::PixMapARGB32(const GSize& size) : PixMap(size, kPixelFormatARGB32) {}

PixMapARGB32::PixMapARGB32(const void* pixels, int width, int height) : PixMap(GSize(width, height), kPixelFormatARGB32)
{
    // With null pixels the contents stay undefined. Otherwise the caller's buffer must hold at
    // least width x height x 4 bytes.
    if (pixels && chunk_->size() > 0)
        std::memcpy(chunk_->data(), pixels, size_t(chunk_->size()));
}

PixMapARGB32::PixMapARGB32(const PixMapARGB32& other) : PixMap(other, kPixelFormatARGB32) {}

PixMapARGB32::~PixMapARGB32() = default;

PixMapARGB32* PixMapARGB32::clone(const PixMapARGB32* map)
{
    if (!map)
        return nullptr;
    // Callers (effects preparing their buffers) test the result instead of catching.
    try {
        // Both the core's exception and the standard allocation failure become a null result.
        return new PixMapARGB32(*map);
    } catch (const GExNoMemory&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void PixMapARGB32::storageChanged()
{
    // The alpha view made by channel() is told of every new chunk or size, so it keeps following
    // this map's storage.
    if (alphaView_)
        alphaView_->sync();
}

bool PixMapARGB32::assign(const PixMapARGB32* other)
{
    if (!other)
        return false;
    if (other == this)
        return true;
    // resize keeps the contents only at the same size, and every pixel is overwritten by the copy
    // below in either case.
    if (!resize(other->size()))
        return false;
    assignPixels(*other);
    return true;
}

void PixMapARGB32::rotateCounterClockwiseInto(uint8_t* target) const
{
    pixelrows::rotateCounterClockwise(data(), size_.width, size_.height, reinterpret_cast<uint32_t*>(target));
}

void PixMapARGB32::flipHorizontal()
{
    pixelrows::flipHorizontal(data(), size_.width, size_.height);
}

void PixMapARGB32::flipVertical()
{
    pixelrows::flipVertical(data(), size_.width, size_.height);
}

bool PixMapARGB32::crop(const GRect& rect)
{
    return cropStorage(rect);
}

bool PixMapARGB32::resizeCanvas(const GSize& newSize, int anchor, uint32_t argb)
{
    std::unique_ptr<MemChunk> storage = newStorage(newSize);
    if (!storage)
        return false;
    auto* target = reinterpret_cast<uint32_t*>(storage->data());
    // The whole new canvas starts as the background colour, and the old pixels are then copied
    // over it at the anchored offset.
    std::fill(target, target + size_t(newSize.width) * size_t(newSize.height), argb);
    pixelrows::copyArea(data(), size_.width, target, newSize.width,
                        pixelrows::canvasArea(size_, newSize, pixelrows::canvasOffset(size_, newSize, anchor)));
    adopt(std::move(storage), newSize);
    return true;
}

bool PixMapARGB32::resizeCanvas(const GSize& newSize, int anchor, const GColor& colour)
{
    return resizeCanvas(newSize, anchor, colour.toARGB());
}

void PixMapARGB32::copyRect(const PixMapARGB32& source, const GRect& sourceRect, const GPoint& targetPoint)
{
    const CopyArea area = clipCopyArea(source.size(), sourceRect, size_, targetPoint);
    pixelrows::copyArea(source.data(), source.width(), data(), size_.width, area);
}

void PixMapARGB32::assignPixels(const PixMapARGB32& source)
{
    copyRect(source, GRect(source.size()), GPoint(0, 0));
}

void PixMapARGB32::fill(const GColor& colour)
{
    fill(colour.toARGB());
}

void PixMapARGB32::fillRect(const GRect& rect, const GColor& colour)
{
    fillRect(rect, colour.toARGB());
}

void PixMapARGB32::fill(uint32_t argb)
{
    fillRect(GRect(size_), argb);
}

void PixMapARGB32::fillRect(const GRect& rect, uint32_t argb)
{
    pixelrows::fillRect(data(), size_.width, clampToMap(rect, size_), argb);
}

uint8_t PixMapARGB32::alphaAt(const GPoint& point) const
{
    if (!GRect(size_).contains(point))
        return 0;
    // Alpha is the top byte of the ARGB word.
    return uint8_t(row(point.y)[point.x] >> 24);
}

GColor PixMapARGB32::colorAt(const GPoint& point) const
{
    // A point outside reads as opaque black rather than transparent.
    if (!GRect(size_).contains(point))
        return GColor(0, 0, 0, 255);
    GColor colour;
    colour.setARGB(row(point.y)[point.x]);
    return colour;
}

GColor PixMapARGB32::averageColor(const GRect& rect) const
{
    // Each side is clamped to the map, and a rectangle left empty after clamping gives opaque
    // black, which also keeps n below from being 0.
    const GRect r = GRect(std::clamp(rect.left, 0, size_.width), std::clamp(rect.top, 0, size_.height),
                          std::clamp(rect.right, 0, size_.width), std::clamp(rect.bottom, 0, size_.height));
    if (r.right <= r.left || r.bottom <= r.top)
        return GColor(0, 0, 0, 255);
    // The sums are 64-bit, so even the largest map cannot overflow them. The averages round down:
    // for red 255 and red 0 the result is 127. Alpha is ignored and the result is always opaque.
    uint64_t red = 0, green = 0, blue = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* p = row(y);
        for (int x = r.left; x < r.right; ++x) {
            red += (p[x] >> 16) & 0xFF;
            green += (p[x] >> 8) & 0xFF;
            blue += p[x] & 0xFF;
        }
    }
    const uint64_t n = uint64_t(r.right - r.left) * uint64_t(r.bottom - r.top);
    return GColor(uint8_t(red / n), uint8_t(green / n), uint8_t(blue / n), 255);
}

bool PixMapARGB32::writeRect(GStream& stream, const GRect& rect) const
{
    return pixelrows::writeRect(stream, data(), size_, rect);
}

bool PixMapARGB32::readRect(GStream& stream, const GRect& rect)
{
    return pixelrows::readRect(stream, data(), size_, rect);
}

PixMapARGB32SubPixChannel* PixMapARGB32::channel(int lane)
{
    // Only lane 3, alpha, has a view. It is made on first request and kept, so every call returns
    // the same pointer.
    if (lane != 3)
        return nullptr;
    if (!alphaView_)
        alphaView_ = std::make_unique<PixMapARGB32SubPixChannel>(*this, 3);
    return alphaView_.get();
}

void PixMapARGB32::plot(int64_t x, int64_t y)
{
    // Coordinates are compared in 64 bits, so the far-off points that drawLine and drawEllipse can
    // produce are dropped without wrapping. XOR with all ones inverts every channel, alpha
    // included, so drawing the same shape twice restores the pixels.
    if (x >= 0 && y >= 0 && x < size_.width && y < size_.height)
        plotData_[size_t(y) * size_t(size_.width) + size_t(x)] ^= 0xFFFFFFFFu;
}

void PixMapARGB32::xorPixel(int x, int y)
{
    // plot writes through plotData_, so every drawing entry point loads it from data() before
    // plotting.
    plotData_ = data();
    plot(x, y);
}

void PixMapARGB32::drawLine(int x0, int y0, int x1, int y1)
{
    const int w = size_.width, h = size_.height;
    // A line whose two ends both lie beyond the same edge cannot touch the map.
    if ((x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) || (x0 >= w && x1 >= w) || (y0 >= h && y1 >= h))
        return;
    plotData_ = data();
    const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    // Steps i of the major axis whose coordinate start + i x step lies in [0, limit): the minor
    // coordinate of step i is start + i x slope, so the steps outside can be skipped at once
    // instead of one by one (a line far off the map would otherwise take as long as its length).
    auto stepRange = [](int64_t start, int step, int64_t steps, int limit, int64_t& first, int64_t& end) {
        first = 0;
        end = steps;
        if (step > 0) {
            first = std::max<int64_t>(first, -start);
            end = std::min<int64_t>(end, int64_t(limit) - start);
        } else {
            first = std::max<int64_t>(first, start - (int64_t(limit) - 1));
            end = std::min<int64_t>(end, start + 1);
        }
    };
    int64_t first, end;
    if (adx >= ady) {
        // Equal ends plot nothing. In general the loop plots adx (or ady) points from (x0, y0) and
        // stops one short of the end point.
        if (adx == 0)
            return;
        // The slope is in 16.16 fixed point, and the minor coordinate starts half a pixel in so
        // that the shift rounds to the nearest row. Example: dx 4 and dy 1 give slope 16384, and
        // at step 2 the row becomes y0 + 1.
        const int64_t slope = dy * 65536 / adx;
        const int64_t minor = int64_t(y0) * 65536 + 32768;
        const int stepX = dx > 0 ? 1 : -1;
        stepRange(x0, stepX, adx, w, first, end);
        for (int64_t i = first; i < end; ++i)
            plot(x0 + i * stepX, (minor + i * slope) >> 16);
    } else {
        const int64_t slope = dx * 65536 / ady;
        const int64_t minor = int64_t(x0) * 65536 + 32768;
        const int stepY = dy > 0 ? 1 : -1;
        stepRange(y0, stepY, ady, h, first, end);
        for (int64_t i = first; i < end; ++i)
            plot((minor + i * slope) >> 16, y0 + i * stepY);
    }
}

void PixMapARGB32::drawRectOutline(const GRect& rect)
{
    const GRect r = rect.normalized();
    if (r.right == r.left || r.bottom == r.top)
        return;
    // A rectangle one pixel wide is a single vertical line. Because the end point is left out,
    // that line covers the rows top to bottom - 1.
    if (r.right - r.left == 1) {
        drawLine(r.left, r.top, r.left, r.bottom);
        return;
    }
    if (r.bottom - r.top == 1) {
        drawLine(r.left, r.top, r.right, r.top);
        return;
    }
    // Each edge stops one short of its end corner, which the next edge then starts on, so every
    // corner is inverted exactly once and the XOR does not cancel it.
    drawLine(r.left, r.top, r.right - 1, r.top);
    drawLine(r.right - 1, r.top, r.right - 1, r.bottom - 1);
    drawLine(r.right - 1, r.bottom - 1, r.left, r.bottom - 1);
    drawLine(r.left, r.bottom - 1, r.left, r.top);
}

void PixMapARGB32::drawEllipse(const GRect& rect)
{
    plotData_ = data();
    const int64_t cx = (int64_t(rect.left) + rect.right) / 2, cy = (int64_t(rect.top) + rect.bottom) / 2;
    // The semi-axes are shrunk by one so that the outline stays inside the rectangle. Example: (0,
    // 0, 10, 6) gives centre (5, 3), a = 4 and b = 2.
    const int64_t a = (int64_t(rect.right) - rect.left) / 2 - 1, b = (int64_t(rect.bottom) - rect.top) / 2 - 1;
    if (a < 0 || b < 0)
        return;
    // Each walk point goes to the four quadrants; points on an axis are plotted once.
    auto plot4 = [&](int64_t x, int64_t y) {
        plot(cx + x, cy + y);
        if (x != 0)
            plot(cx - x, cy + y);
        if (y != 0) {
            plot(cx + x, cy - y);
            if (x != 0)
                plot(cx - x, cy - y);
        }
    };
    const int64_t a2 = a * a, b2 = b * b;
    if (b == 0) {
        for (int64_t x = 0; x <= a; ++x)
            plot4(x, 0);
        return;
    }
    int64_t x = 0, y = b;
    // Region 1: slope above -1, from the top point.
    int64_t d1 = 4 * b2 - 4 * a2 * b + a2;
    while (b2 * x < a2 * y) {
        plot4(x, y);
        if (d1 < 0) {
            d1 += 4 * b2 * (2 * x + 3);
        } else {
            d1 += 4 * b2 * (2 * x + 3) + 4 * a2 * (-2 * y + 2);
            --y;
        }
        ++x;
    }
    // Region 2: down to the horizontal axis.
    int64_t d2 = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
    while (y >= 0) {
        plot4(x, y);
        if (d2 > 0) {
            d2 += 4 * a2 * (-2 * y + 3);
        } else {
            d2 += 4 * b2 * (2 * x + 2) + 4 * a2 * (-2 * y + 3);
            ++x;
        }
        --y;
    }
}
