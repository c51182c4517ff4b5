// The 8-bit single-channel pixel map: masks, paint masks and the selection.
#include "model/pixels/PixChannel.h"

#include "model/pixels/ChannelFilters.h"
#include "model/pixels/MemChunk.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/PixMapARGB32SubPixChannel.h"
#include "model/pixels/PixelRows.h"

#include <algorithm>
#include <cstring>

// A channel built without a size is 1 x 1, and its one byte is left as the memory service hands it
// because the base constructor defaults zeroed to false.
PixChannel::PixChannel() : PixMap(GSize(1, 1), kPixelFormatChannel) {}

PixChannel::PixChannel(const GSize& size, bool zeroed) : PixMap(size, kPixelFormatChannel, zeroed) {}

// The base copy constructor clones the other's chunk and throws GExNoMemory when there is no chunk
// to clone or the clone is refused.
PixChannel::PixChannel(const PixChannel& other) : PixMap(other, kPixelFormatChannel) {}

PixChannel::~PixChannel() = default;

bool PixChannel::assign(const PixChannel& other)
{
    // Copying onto itself would only allocate and fill a second block with the same bytes, so it
    // returns at once.
    if (&other == this)
        return true;
    // New storage first: a refused allocation leaves this channel whole instead of without storage.
    std::unique_ptr<MemChunk> storage = newStorage(other.size());
    if (!storage)
        return false;
    // A map with a zero side gets a block of size 0, and the copy is skipped so that no pointer
    // into an empty block is used.
    if (storage->size() > 0)
        std::memcpy(storage->data(), other.data(), size_t(storage->size()));
    adopt(std::move(storage), other.size());
    return true;
}

void PixChannel::swapContents(PixChannel& other)
{
    // The chunks move through adopt rather than a plain swap, so each channel's storageChanged
    // hook runs with its new size and storage.
    std::unique_ptr<MemChunk> mine = std::move(chunk_);
    const GSize mySize = size_;
    adopt(std::move(other.chunk_), other.size_);
    other.adopt(std::move(mine), mySize);
}

void PixChannel::rotateCounterClockwiseInto(uint8_t* target) const
{
    pixelrows::rotateCounterClockwise(data(), size_.width, size_.height, target);
}

void PixChannel::flipHorizontal()
{
    pixelrows::flipHorizontal(data(), size_.width, size_.height);
}

void PixChannel::flipVertical()
{
    pixelrows::flipVertical(data(), size_.width, size_.height);
}

bool PixChannel::crop(const GRect& rect)
{
    return cropStorage(rect);
}

bool PixChannel::resizeCanvas(const GSize& newSize, int anchor, uint8_t value)
{
    // The new block is first filled with value and then receives the old pixels at the offset the
    // anchor picks. Only the overlap that canvasArea gives is copied, so growing and shrinking
    // both work, and the old storage is dropped only on success.
    std::unique_ptr<MemChunk> storage = newStorage(newSize);
    if (!storage)
        return false;
    if (storage->size() > 0)
        std::memset(storage->data(), value, size_t(storage->size()));
    pixelrows::copyArea(data(), size_.width, storage->data(), newSize.width,
                        pixelrows::canvasArea(size_, newSize, pixelrows::canvasOffset(size_, newSize, anchor)));
    adopt(std::move(storage), newSize);
    return true;
}

void PixChannel::copyRect(const PixChannel& channel, const GRect& sourceRect, const GPoint& targetPoint)
{
    // clipCopyArea clips the rectangle to both channels, so a source rectangle or target point
    // partly outside copies only the overlap.
    pixelrows::copyArea(channel.data(), channel.width(), data(), size_.width,
                        clipCopyArea(channel.size(), sourceRect, size_, targetPoint));
}

void PixChannel::copyFromLane(const PixMapARGB32SubPixChannel& view, const GRect& sourceRect, const GPoint& targetPoint)
{
    const PixMapARGB32& map = view.map();
    // Example: for lane 3 of a map 10 pixels wide, source pixel (2, 1) is read from byte (1 x 10 +
    // 2) x 4 + 3 = 51 of the map.
    const CopyArea a = clipCopyArea(map.size(), sourceRect, size_, targetPoint);
    if (a.isEmpty())
        return;
    const auto* lanes = map.bytes() + view.lane();
    for (int y = 0; y < a.height; ++y) {
        const uint8_t* src = lanes + (size_t(a.sourceY + y) * size_t(map.width()) + size_t(a.sourceX)) * 4;
        uint8_t* dst = row(a.targetY + y) + a.targetX;
        for (int x = 0; x < a.width; ++x)
            dst[x] = src[size_t(x) * 4];
    }
}

void PixChannel::fill(uint8_t value)
{
    fillRect(GRect(size_), value);
}

void PixChannel::fillRect(const GRect& rect, uint8_t value)
{
    pixelrows::fillRect(data(), size_.width, clampToMap(rect, size_), value);
}

bool PixChannel::readRect(GStream& stream, const GRect& rect)
{
    return pixelrows::readRect(stream, data(), size_, rect);
}

bool PixChannel::writeRect(GStream& stream, const GRect& rect) const
{
    return pixelrows::writeRect(stream, data(), size_, rect);
}

uint8_t PixChannel::valueAt(const GPoint& point) const
{
    // Points outside the channel read as 0 instead of touching memory past the rows.
    if (!GRect(size_).contains(point))
        return 0;
    return row(point.y)[point.x];
}

ClipRect PixChannel::boundingRect() const
{
    return pixelrows::nonZeroBounds<1>(data(), size_.width, size_.height);
}

bool PixChannel::feather(int radius, bool showProgress)
{
    // The plane is passed as one byte per pixel with a row stride equal to the width, and work
    // buffers come from the same memory service as the channel's own chunk.
    return featherPlane(data(), size_.width, size_.height, 1, size_.width, radius, showProgress, chunk_->service());
}

bool PixChannel::growBy(int radius)
{
    return growPlane(data(), size_.width, size_.height, radius, chunk_->service());
}
