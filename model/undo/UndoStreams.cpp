// Helpers for the temporary-file streams that hold undo backups.
#include "model/undo/UndoStreams.h"

#include "model/undo/ClipRect.h"
#include "model/pixels/PixChannel.h"
#include "model/pixels/PixMapARGB32.h"

#include "libs/GCL/GExNoMemory.h"
#include "libs/GCL/GRect.h"
#include "libs/GCL/GStreamIO.h"
#include "libs/GCL/GTmpFileStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

std::unique_ptr<GTmpFileStream> newTmpStream()
{
    // The temporary folder may be full or not writable: the caller answers false then.
    try {
        auto stream = std::make_unique<GTmpFileStream>();
        if (!stream->isGood())
            return nullptr;
        return stream;
    } catch (...) {
        return nullptr;
    }
}

int64_t streamLength(GStream& stream)
{
    const int64_t position = stream.tell();
    if (!stream.seek(0, 2))
        return -1;
    const int64_t length = stream.tell();
    (void)stream.seek(static_cast<int32_t>(position), 0);
    return length;
}

bool writeBigEndian32(GStream& stream, int32_t value)
{
    return writeInt32BE(stream, value);
}

bool readBigEndian32(GStream& stream, int32_t& value)
{
    return readInt32BE(stream, value);
}

bool writeClipRect(GStream& stream, const ClipRect& r)
{
    return writeInt32BE(stream, r.left) && writeInt32BE(stream, r.top) && writeInt32BE(stream, r.right) &&
           writeInt32BE(stream, r.bottom);
}

bool readClipRect(GStream& stream, ClipRect& r)
{
    ClipRect v;
    if (!readInt32BE(stream, v.left) || !readInt32BE(stream, v.top) || !readInt32BE(stream, v.right) ||
        !readInt32BE(stream, v.bottom))
        return false;
    r = v;
    return true;
}

bool writeLittleEndian32(GStream& stream, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return stream.write(b, 4) == 4;
}

bool readLittleEndian32(GStream& stream, int32_t& value)
{
    uint8_t b[4];
    if (stream.read(b, 4) != 4)
        return false;
    value = static_cast<int32_t>(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24));
    return true;
}

bool writeByte(GStream& stream, uint8_t value)
{
    return stream.write(&value, 1) == 1;
}

bool readByte(GStream& stream, uint8_t& value)
{
    return stream.read(&value, 1) == 1;
}

// Moves the rows of a rectangle in as few stream calls as possible: rows that lie next to each
// other in memory go in one call, others are gathered into blocks of about 1 MiB.
static bool writeRows(GStream& stream, const uint8_t* first, size_t stride, size_t rowBytes, int rows)
{
    constexpr size_t kBlock = size_t(1) << 20;
    constexpr size_t kMaxCall = size_t(1) << 30;
    if (rowBytes == stride) {
        size_t left = rowBytes * static_cast<size_t>(rows);
        const uint8_t* p = first;
        while (left > 0) {
            const size_t n = std::min(left, kMaxCall);
            if (stream.write(p, static_cast<int32_t>(n)) != static_cast<int32_t>(n))
                return false;
            p += n;
            left -= n;
        }
        return stream.isGood();
    }
    const int rowsPerBlock = static_cast<int>(std::max<size_t>(1, kBlock / rowBytes));
    std::vector<uint8_t> block(rowBytes * static_cast<size_t>(std::min(rows, rowsPerBlock)));
    for (int y = 0; y < rows; y += rowsPerBlock) {
        const int n = std::min(rowsPerBlock, rows - y);
        for (int i = 0; i < n; ++i)
            std::memcpy(block.data() + static_cast<size_t>(i) * rowBytes, first + static_cast<size_t>(y + i) * stride, rowBytes);
        const size_t bytes = rowBytes * static_cast<size_t>(n);
        if (stream.write(block.data(), static_cast<int32_t>(bytes)) != static_cast<int32_t>(bytes))
            return false;
    }
    return stream.isGood();
}

static bool readAll(GStream& stream, uint8_t* target, size_t bytes)
{
    constexpr size_t kMaxCall = size_t(1) << 30;
    while (bytes > 0) {
        const size_t n = std::min(bytes, kMaxCall);
        if (stream.read(target, static_cast<int32_t>(n)) != static_cast<int32_t>(n))
            return false;
        target += n;
        bytes -= n;
    }
    return true;
}

static bool insideMap(const ClipRect& rect, int width, int height)
{
    return rect.left >= 0 && rect.top >= 0 && rect.right <= width && rect.bottom <= height &&
           rect.left < rect.right && rect.top < rect.bottom;
}

bool writeMapRect(GStream& stream, PixMapARGB32& map, const ClipRect& rect)
{
    if (rect.isEmpty())
        return true; // no rows to move
    if (!insideMap(rect, map.width(), map.height()))
        return false;
    const size_t stride = static_cast<size_t>(map.width()) * 4;
    const uint8_t* first = reinterpret_cast<const uint8_t*>(map.row(rect.top)) + static_cast<size_t>(rect.left) * 4;
    return writeRows(stream, first, stride, static_cast<size_t>(rect.width()) * 4, rect.height());
}

bool writeMaskRect(GStream& stream, PixChannel& mask, const ClipRect& rect)
{
    if (rect.isEmpty())
        return true; // no rows to move
    if (!insideMap(rect, mask.width(), mask.height()))
        return false;
    const size_t stride = static_cast<size_t>(mask.width());
    const uint8_t* first = mask.bytes() + static_cast<size_t>(rect.top) * stride + static_cast<size_t>(rect.left);
    return writeRows(stream, first, stride, static_cast<size_t>(rect.width()), rect.height());
}

// Rectangles that are whole maps are read straight into them; any other goes through a map of its
// own size first, so that a short read leaves the target untouched.
bool readMapRect(GStream& stream, PixMapARGB32& map, const ClipRect& rect)
{
    if (rect.isEmpty())
        return true; // no rows to move
    if (!insideMap(rect, map.width(), map.height()))
        return false;
    try {
        PixMapARGB32 rows(GSize(rect.width(), rect.height()));
        if (!readAll(stream, reinterpret_cast<uint8_t*>(rows.data()),
                     static_cast<size_t>(rect.width()) * static_cast<size_t>(rect.height()) * 4))
            return false;
        map.copyRect(rows, GRect(GSize(rect.width(), rect.height())), GPoint(rect.left, rect.top));
        return true;
    } catch (const GExNoMemory&) {
        return false;
    }
}

bool readMaskRect(GStream& stream, PixChannel& mask, const ClipRect& rect)
{
    if (rect.isEmpty())
        return true; // no rows to move
    if (!insideMap(rect, mask.width(), mask.height()))
        return false;
    try {
        PixChannel rows(GSize(rect.width(), rect.height()));
        if (!readAll(stream, rows.bytes(), static_cast<size_t>(rect.width()) * static_cast<size_t>(rect.height())))
            return false;
        mask.copyRect(rows, GRect(GSize(rect.width(), rect.height())), GPoint(rect.left, rect.top));
        return true;
    } catch (const GExNoMemory&) {
        return false;
    }
}

bool readWholeMap(GStream& stream, PixMapARGB32& map)
{
    return readAll(stream, reinterpret_cast<uint8_t*>(map.data()),
                   static_cast<size_t>(map.width()) * static_cast<size_t>(map.height()) * 4);
}

bool readWholeMask(GStream& stream, PixChannel& mask)
{
    return readAll(stream, mask.bytes(), static_cast<size_t>(mask.width()) * static_cast<size_t>(mask.height()));
}
