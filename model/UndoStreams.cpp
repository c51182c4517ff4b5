// Helpers for the temporary-file streams that hold undo backups.
#include "model/UndoStreams.h"

#include "model/ClipRect.h"
#include "model/PixChannel.h"
#include "model/PixMapARGB32.h"

#include "libs/GCL/GExNoMemory.h"
#include "libs/GCL/GRect.h"
#include "libs/GCL/GStreamIO.h"
#include "libs/GCL/GTmpFileStream.h"

std::unique_ptr<GTmpFileStream> newTmpStream()
{
    // Null when the stream reports a bad state or its construction throws anything, so callers
    // need only a null check.
    try {
        auto stream = std::make_unique<GTmpFileStream>();
        if (!stream->isGood())
            return nullptr;
        return stream;
    } catch (...) {
        // The temporary folder is full or not writable: the caller answers false.
        return nullptr;
    }
}

int64_t streamLength(GStream& stream)
{
    // The length comes from seeking to the end (origin 2) and reading the position; the old
    // position is sought again with its result ignored, and -1 means the seek to the end failed.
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
    // A rectangle takes 16 bytes: left, top, right and bottom, each big-endian.
    return writeInt32BE(stream, r.left) && writeInt32BE(stream, r.top) && writeInt32BE(stream, r.right) &&
           writeInt32BE(stream, r.bottom);
}

bool readClipRect(GStream& stream, ClipRect& r)
{
    // Reading into a local leaves r unchanged when the stream ends before all four values arrive.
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
    // Bytes go lowest first: 0x01020304 is written as 04 03 02 01, and readLittleEndian32 joins
    // them back in the same order.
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

static GRect toGRect(const ClipRect& r)
{
    return GRect(r.left, r.top, r.right, r.bottom);
}

bool writeMapRect(GStream& stream, PixMapARGB32& map, const ClipRect& rect)
{
    // An empty rectangle writes nothing, so the matching read must be given the same empty
    // rectangle to stay in step with the stream.
    if (rect.isEmpty())
        return true; // no rows to move
    return map.writeRect(stream, toGRect(rect));
}

bool writeMaskRect(GStream& stream, PixChannel& mask, const ClipRect& rect)
{
    if (rect.isEmpty())
        return true; // no rows to move
    return mask.writeRect(stream, toGRect(rect));
}

bool readMapRect(GStream& stream, PixMapARGB32& map, const ClipRect& rect)
{
    if (rect.isEmpty())
        return true; // no rows to move
    const GRect target = toGRect(rect);
    // The rectangle must lie inside the map; rows are read into a map of the rectangle's size and
    // copied only after all arrived, so a short read or lack of memory returns false with the map
    // unchanged.
    if (!GRect(GSize(map.width(), map.height())).contains(target))
        return false;
    try {
        PixMapARGB32 rows(GSize(rect.width(), rect.height()));
        if (!rows.readRect(stream, GRect(GSize(rect.width(), rect.height()))))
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
    const GRect target = toGRect(rect);
    // The same rule as for maps: rows land in the mask only after the whole rectangle was read.
    if (!GRect(GSize(mask.width(), mask.height())).contains(target))
        return false;
    try {
        PixChannel rows(GSize(rect.width(), rect.height()));
        if (!rows.readRect(stream, GRect(GSize(rect.width(), rect.height()))))
            return false;
        mask.copyRect(rows, GRect(GSize(rect.width(), rect.height())), GPoint(rect.left, rect.top));
        return true;
    } catch (const GExNoMemory&) {
        return false;
    }
}
