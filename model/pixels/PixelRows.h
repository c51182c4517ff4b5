// Row loops shared by the 32-bit maps and the 8-bit channels: turns, mirrors, copies and fills.
#pragma once

#include "libs/GCL/GRect.h"
#include "libs/GCL/GStream.h"
#include "model/undo/ClipRect.h"
#include "model/pixels/PixMap.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace pixelrows {

// A window of the map turned clockwise by whole quarters (0..3) into a buffer of the window's
// size: target (x, y) = turned (window.left + x, window.top + y), where the turned map is height
// wide and width high for an odd number of quarters. The window lies inside the turned map.
// Worked in tiles so that both sides stay in cache.
template <typename T>
void turnWindow(const T* source, int width, int height, int quarters, const GRect& window, T* target)
{
    // The source element of turned (X, Y) is origin + X * stepX + Y * stepY.
    const ptrdiff_t w = width, lastRow = ptrdiff_t(height - 1) * w;
    ptrdiff_t origin = 0, stepX = 1, stepY = w;
    switch (quarters & 3) {
    case 1: origin = lastRow, stepX = -w, stepY = 1; break;                 // source (Y, height - 1 - X)
    case 2: origin = lastRow + w - 1, stepX = -1, stepY = -w; break;        // source (width - 1 - X, height - 1 - Y)
    case 3: origin = w - 1, stepX = w, stepY = -1; break;                   // source (width - 1 - Y, X)
    default: break;
    }
    constexpr int kTile = 64;
    const int targetWidth = window.right - window.left, targetHeight = window.bottom - window.top;
    for (int ty = 0; ty < targetHeight; ty += kTile) {
        const int yEnd = std::min(targetHeight, ty + kTile);
        for (int tx = 0; tx < targetWidth; tx += kTile) {
            const int xEnd = std::min(targetWidth, tx + kTile);
            for (int y = ty; y < yEnd; ++y) {
                T* out = target + size_t(y) * size_t(targetWidth);
                const T* line = source + origin + ptrdiff_t(window.top + y) * stepY + ptrdiff_t(window.left) * stepX;
                for (int x = tx; x < xEnd; ++x)
                    out[x] = line[ptrdiff_t(x) * stepX];
            }
        }
    }
}

// Quarter turn counter-clockwise into a new buffer: target (x, y) = source (width - 1 - y, x);
// the target is height wide and width high.
template <typename T>
void rotateCounterClockwise(const T* source, int width, int height, T* target)
{
    turnWindow(source, width, height, 3, GRect(0, 0, height, width), target);
}

template <typename T>
void flipHorizontal(T* data, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        T* row = data + size_t(y) * size_t(width);
        std::reverse(row, row + width);
    }
}

template <typename T>
void flipVertical(T* data, int width, int height)
{
    for (int i = 0, j = height - 1; i < j; ++i, --j)
        std::swap_ranges(data + size_t(i) * size_t(width), data + size_t(i + 1) * size_t(width),
                         data + size_t(j) * size_t(width));
}

// Copies the clipped area row by row; when both are the same buffer, the order of rows and the
// moves within a row keep overlapping areas intact.
template <typename T>
void copyArea(const T* source, int sourceWidth, T* target, int targetWidth, const CopyArea& a)
{
    if (a.isEmpty())
        return;
    const size_t rowBytes = size_t(a.width) * sizeof(T);
    auto row = [&](int i) {
        std::memmove(target + size_t(a.targetY + i) * size_t(targetWidth) + a.targetX,
                     source + size_t(a.sourceY + i) * size_t(sourceWidth) + a.sourceX, rowBytes);
    };
    if (source == target && a.targetY > a.sourceY) {
        for (int i = a.height - 1; i >= 0; --i)
            row(i);
    } else {
        for (int i = 0; i < a.height; ++i)
            row(i);
    }
}

template <typename T>
void fillRect(T* data, int width, const GRect& r, T value)
{
    for (int y = r.top; y < r.bottom; ++y)
        std::fill(data + size_t(y) * size_t(width) + r.left, data + size_t(y) * size_t(width) + r.right, value);
}

// The rows of a rectangle that lies wholly inside the map, without header. Stops at the first row
// not moved in full or when the stream reports an error.
template <typename T>
bool writeRect(GStream& stream, const T* data, const GSize& size, const GRect& r)
{
    if (r.left > r.right || r.top > r.bottom || !GRect(size).contains(r))
        return false;
    const int32_t rowBytes = int32_t(size_t(r.right - r.left) * sizeof(T));
    for (int y = r.top; y < r.bottom; ++y) {
        if (stream.write(data + size_t(y) * size_t(size.width) + r.left, rowBytes) != rowBytes || !stream.isGood())
            return false;
    }
    return stream.isGood();
}

template <typename T>
bool readRect(GStream& stream, T* data, const GSize& size, const GRect& r)
{
    if (r.left > r.right || r.top > r.bottom || !GRect(size).contains(r))
        return false;
    const int32_t rowBytes = int32_t(size_t(r.right - r.left) * sizeof(T));
    for (int y = r.top; y < r.bottom; ++y) {
        if (stream.read(data + size_t(y) * size_t(size.width) + r.left, rowBytes) != rowBytes || !stream.isGood())
            return false;
    }
    return stream.isGood();
}

// The smallest rectangle holding every non-zero byte of a plane whose bytes lie Step apart (1 for a
// channel, 4 for a lane of a 32-bit map); empty when all are zero. Whole rows are tested only from
// the top and the bottom; the rows between are scanned from each side up to the edge found so far.
template <size_t Step>
ClipRect nonZeroBounds(const uint8_t* plane, int width, int height)
{
    const size_t rowBytes = size_t(width) * Step;
    auto rowIsZero = [&](int y) {
        const uint8_t* r = plane + size_t(y) * rowBytes;
        uint8_t any = 0;
        for (int x = 0; x < width; ++x)
            any |= r[size_t(x) * Step];
        return any == 0;
    };
    int top = 0;
    while (top < height && rowIsZero(top))
        ++top;
    if (top == height)
        return ClipRect();
    int bottom = height;
    while (rowIsZero(bottom - 1))
        --bottom;
    int left = width, right = 0;
    for (int y = top; y < bottom; ++y) {
        const uint8_t* r = plane + size_t(y) * rowBytes;
        int x = 0;
        while (x < left && r[size_t(x) * Step] == 0)
            ++x;
        left = std::min(left, x);
        int xr = width;
        while (xr > right && r[size_t(xr - 1) * Step] == 0)
            --xr;
        right = std::max(right, xr);
    }
    return ClipRect(left, top, right, bottom);
}

// Offset of the old pixels inside a canvas of the new size for an anchor 0..8: anchor / 3 picks
// the column (left, centre, right), anchor % 3 the row (top, middle, bottom).
inline GPoint canvasOffset(const GSize& oldSize, const GSize& newSize, int anchor)
{
    const int dw = newSize.width - oldSize.width, dh = newSize.height - oldSize.height;
    auto pick = [](int choice, int delta) { return choice == 1 ? delta / 2 : choice == 2 ? delta : 0; };
    const int a = anchor >= 0 && anchor <= 8 ? anchor : 0;
    return GPoint(pick(a / 3, dw), pick(a % 3, dh));
}

// The old pixels inside the new canvas at the offset (negative when shrinking), clipped to both.
inline CopyArea canvasArea(const GSize& oldSize, const GSize& newSize, const GPoint& offset)
{
    CopyArea a;
    a.sourceX = std::max(0, -offset.x);
    a.sourceY = std::max(0, -offset.y);
    a.targetX = std::max(0, offset.x);
    a.targetY = std::max(0, offset.y);
    a.width = std::min(oldSize.width - a.sourceX, newSize.width - a.targetX);
    a.height = std::min(oldSize.height - a.sourceY, newSize.height - a.targetY);
    return a;
}

} // namespace pixelrows
