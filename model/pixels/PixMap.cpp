// The pixel-map family's base classes: size and format, and storage in one memory chunk.
#include "model/pixels/PixMap.h"

#include "libs/GCL/GExNoMemory.h"
#include "libs/GCL/GStream.h"
#include "model/pixels/MemChunk.h"
#include "model/pixels/MemSrv.h"
#include "model/pixels/Resample.h"

#include <algorithm>
#include <cstring>

// Codes of one depth share a bit count, so for example 108, 208 and 308 all give 8 and 32 and 400
// both give 32. A code not listed gives 0.
int bitsPerPixel(int code)
{
    switch (code) {
    case 15: return 15;
    case 16: case 216: case 316: return 16;
    case 24: return 24;
    case 32: case 400: return 32;
    case 48: return 48;
    case 64: return 64;
    case 101: case 201: case 301: return 1;
    case 102: case 202: case 302: return 2;
    case 103: return 3;
    case 104: case 204: case 304: return 4;
    case 105: return 5;
    case 106: return 6;
    case 107: return 7;
    case 108: case 208: case 308: return 8;
    default: return 0;
    }
}

int64_t checkedByteCount(const GSize& size, int bits)
{
    if (size.width < 0 || size.height < 0)
        return -1;
    // The product is taken in 64 bits so large sides cannot wrap. Example: 20000 x 20000 is
    // 400,000,000 pixels, under the cap, while 30000 x 20000 is 600,000,000 and gives -1.
    const int64_t pixels = int64_t(size.width) * int64_t(size.height);
    if (pixels > kMaxMapPixels)
        return -1;
    // The result rounds down, so 10 pixels at 1 bit give 1 byte.
    return pixels * bits / 8;
}

BasePixMap::~BasePixMap() = default;

namespace {

std::unique_ptr<MemChunk> makeChunk(MemSrv& service, const GSize& size, int bits, bool zeroed = false)
{
    const int64_t bytes = checkedByteCount(size, bits);
    // MemChunk::create takes a signed 32-bit size, so larger counts are refused here rather than
    // truncated.
    if (bytes < 0 || bytes > 0x7FFFFFFF)
        return nullptr;
    return std::unique_ptr<MemChunk>(MemChunk::create(service, int32_t(bytes), zeroed));
}

} // namespace

PixMap::PixMap(const GSize& size, uint16_t format, bool zeroed) : BasePixMap(size, format)
{
    chunk_ = makeChunk(coreMemSrv(), size, bitsPerPixel(format), zeroed);
    if (!chunk_)
        throw GExNoMemory();
}

PixMap::PixMap(const PixMap& other, uint16_t format) : BasePixMap(other.size_, format)
{
    // A source without a chunk and a refused clone both leave chunk_ null, and both are turned
    // into the exception below.
    if (other.chunk_)
        chunk_.reset(other.chunk_->clone());
    if (!chunk_)
        throw GExNoMemory();
}

PixMap::~PixMap() = default;

uint8_t* PixMap::bytes() const
{
    return chunk_ ? chunk_->data() : nullptr;
}

int64_t PixMap::byteSizeFor(const GSize& size) const
{
    // Unlike checkedByteCount, this size is neither capped nor checked for negative sides.
    return int64_t(size.width) * int64_t(size.height) * bitsPerPixel(format_) / 8;
}

std::unique_ptr<MemChunk> PixMap::newStorage(const GSize& size) const
{
    // Taking the current chunk's service keeps a map made under a test service allocating from
    // that same service.
    return makeChunk(chunk_ ? chunk_->service() : coreMemSrv(), size, bitsPerPixel(format_));
}

bool PixMap::takeStorage(std::unique_ptr<MemChunk> chunk)
{
    // A chunk of another byte size would leave the pixel rows and the storage out of step, so it
    // is refused and the map keeps its own storage.
    if (!chunk || chunk->size() != byteSize())
        return false;
    adopt(std::move(chunk), size_);
    return true;
}

void PixMap::adopt(std::unique_ptr<MemChunk> chunk, const GSize& size)
{
    chunk_ = std::move(chunk);
    size_ = size;
    // The hook runs only after both the chunk and the size are set, so whatever it updates sees
    // them consistent with each other.
    storageChanged();
}

bool PixMap::resize(const GSize& size)
{
    if (size == size_)
        return true;
    const int64_t bytes = checkedByteCount(size, bitsPerPixel(format_));
    // size_ changes only after the chunk has resized, so a refusal leaves the old size with the
    // old storage.
    if (bytes < 0 || bytes > 0x7FFFFFFF || !chunk_ || !chunk_->resize(int32_t(bytes)))
        return false;
    size_ = size;
    storageChanged();
    return true;
}

bool PixMap::writeToStream(GStream& stream) const
{
    if (!size_.writeBigEndian(stream))
        return false;
    // The format is written low byte first.
    const uint8_t format[2] = {uint8_t(format_), uint8_t(format_ >> 8)};
    if (stream.write(format, 2) != 2)
        return false;
    return chunk_ && chunk_->writeToStream(stream);
}

bool PixMap::readFromStream(GStream& stream)
{
    GSize size;
    if (!size.readBigEndian(stream))
        return false;
    uint8_t formatBytes[2];
    if (stream.read(formatBytes, 2) != 2)
        return false;
    // The byte count that follows is assembled little-endian in the same way.
    const uint16_t format = uint16_t(formatBytes[0] | formatBytes[1] << 8);
    // A map holds only its own format; anything else would be read with the wrong pixel size.
    if (format != format_)
        return false;
    const int64_t expected = checkedByteCount(size, bitsPerPixel(format));
    uint8_t countBytes[4];
    if (expected < 0 || expected > 0x7FFFFFFF || stream.read(countBytes, 4) != 4)
        return false;
    const uint32_t count = uint32_t(countBytes[0]) | uint32_t(countBytes[1]) << 8 | uint32_t(countBytes[2]) << 16 |
                           uint32_t(countBytes[3]) << 24;
    // A stored count of 0 is refused even when the stored size holds no pixels.
    if (count != uint64_t(expected) || count == 0)
        return false;
    // The first byte decides success: a stream that ends here leaves the map as it was.
    uint8_t first = 0;
    if (stream.read(&first, 1) != 1)
        return false;
    std::unique_ptr<MemChunk> storage;
    uint8_t* target = nullptr;
    // Reading a map of its own size overwrites the current storage in place. Any other size reads
    // into new storage that is adopted only at the end.
    if (size == size_ && chunk_) {
        target = chunk_->data();
    } else {
        storage = newStorage(size);
        if (!storage)
            return false;
        target = storage->data();
    }
    // A short read after the first byte leaves the tail zero.
    std::memset(target, 0, count);
    target[0] = first;
    // The result of this read is not checked, so a stream that ends early still gives true, with
    // the unread tail left at the zeros written above.
    if (count > 1)
        (void)stream.read(target + 1, int32_t(count - 1));
    if (storage)
        adopt(std::move(storage), size);
    return true;
}

bool PixMap::rotate180()
{
    // Flipping in both directions turns every pixel by half a turn in place, so no storage is
    // needed and the call cannot fail.
    flipHorizontal();
    flipVertical();
    return true;
}

bool PixMap::rotate90()
{
    return turnQuarter(false);
}

bool PixMap::rotateClockwise90()
{
    return turnQuarter(true);
}

bool PixMap::turnQuarter(bool clockwise)
{
    std::unique_ptr<MemChunk> storage = quarterTurnStorage();
    if (!storage)
        return false;
    turnQuarterInto(std::move(storage), clockwise);
    return true;
}

std::unique_ptr<MemChunk> PixMap::quarterTurnStorage() const
{
    // Width and height swap, for example a 3 x 2 map needs storage for 2 x 3 pixels.
    return newStorage(GSize(size_.height, size_.width));
}

void PixMap::turnQuarterInto(std::unique_ptr<MemChunk> storage, bool clockwise)
{
    // The pixels are read from the old storage before adopt releases it.
    rotateCounterClockwiseInto(storage->data());
    adopt(std::move(storage), GSize(size_.height, size_.width));
    // Clockwise is counter-clockwise followed by a half turn, which works in place.
    if (clockwise)
        (void)rotate180();
}

bool PixMap::resample(const GSize& newSize, int type, GProgressListener* listener)
{
    // This is the count of bytes per pixel: 4 for ARGB32 and 1 for a channel. A depth below 8 bits
    // gives 0 and is refused.
    const int channels = bitsPerPixel(format_) / 8;
    if (channels <= 0 || newSize.width <= 0 || newSize.height <= 0 || size_.width <= 0 || size_.height <= 0)
        return false;
    std::unique_ptr<MemChunk> storage = newStorage(newSize);
    if (!storage)
        return false;
    if (!::resample(chunk_->data(), storage->data(), newSize.width, newSize.height, size_.width, size_.height, channels,
                    type, listener))
        return false;
    adopt(std::move(storage), newSize);
    return true;
}

bool PixMap::cropStorage(const GRect& rect)
{
    // Example: the rectangle (-5, 2, 50, 8) on a 40 x 10 map clamps to (0, 2, 40, 8), so the
    // result is 40 x 6. An inverted rectangle clamps to a width or height of 0.
    const GRect r(std::clamp(rect.left, 0, size_.width), std::clamp(rect.top, 0, size_.height),
                  std::clamp(rect.right, 0, size_.width), std::clamp(rect.bottom, 0, size_.height));
    const GSize cropped(std::max(r.right - r.left, 0), std::max(r.bottom - r.top, 0));
    if (cropped == size_)
        return true;
    std::unique_ptr<MemChunk> storage = newStorage(cropped);
    if (!storage)
        return false;
    // Each cropped row is a contiguous run inside a source row, so one memcpy per row copies it.
    const size_t pixelBytes = size_t(bitsPerPixel(format_) / 8);
    const size_t rowBytes = size_t(cropped.width) * pixelBytes, sourceRowBytes = size_t(size_.width) * pixelBytes;
    const uint8_t* source = chunk_->data() + size_t(r.top) * sourceRowBytes + size_t(r.left) * pixelBytes;
    for (int y = 0; y < cropped.height; ++y)
        std::memcpy(storage->data() + size_t(y) * rowBytes, source + size_t(y) * sourceRowBytes, rowBytes);
    adopt(std::move(storage), cropped);
    return true;
}

CopyArea clipCopyArea(const GSize& source, const GRect& sourceRect, const GSize& target, const GPoint& targetPoint)
{
    CopyArea area;
    // Clip to the source; the clipped rectangle's top-left goes to the target point.
    const int64_t sl = std::max<int64_t>(sourceRect.left, 0), st = std::max<int64_t>(sourceRect.top, 0);
    const int64_t sr = std::min<int64_t>(sourceRect.right, source.width);
    const int64_t sb = std::min<int64_t>(sourceRect.bottom, source.height);
    if (sr <= sl || sb <= st)
        return area;
    int64_t tl = targetPoint.x, tt = targetPoint.y;
    int64_t tr = tl + (sr - sl), tb = tt + (sb - st);
    int64_t sx = sl, sy = st;
    if (tl < 0) {
        sx -= tl;
        tl = 0;
    }
    if (tt < 0) {
        sy -= tt;
        tt = 0;
    }
    tr = std::min<int64_t>(tr, target.width);
    tb = std::min<int64_t>(tb, target.height);
    if (tr <= tl || tb <= tt)
        return area;
    area.sourceX = int(sx);
    area.sourceY = int(sy);
    area.targetX = int(tl);
    area.targetY = int(tt);
    area.width = int(tr - tl);
    area.height = int(tb - tt);
    return area;
}

GRect clampToMap(const GRect& rect, const GSize& size)
{
    // Normalising first keeps a rectangle given with right < left from clamping to an empty one.
    const GRect r = rect.normalized();
    return GRect(std::clamp(r.left, 0, size.width), std::clamp(r.top, 0, size.height),
                 std::clamp(r.right, 0, size.width), std::clamp(r.bottom, 0, size.height));
}
