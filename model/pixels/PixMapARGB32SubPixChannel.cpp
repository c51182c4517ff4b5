// One byte lane of a 32-bit map seen as an 8-bit channel.
#include "model/pixels/PixMapARGB32SubPixChannel.h"

#include "model/pixels/ChannelFilters.h"
#include "model/pixels/MemChunk.h"
#include "model/pixels/PixChannel.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/PixelRows.h"

#include <algorithm>

// The view keeps only a pointer to the map, so the map must outlive it; the size given here is the
// map's size at construction, and sync keeps it current afterwards.
PixMapARGB32SubPixChannel::PixMapARGB32SubPixChannel(PixMapARGB32& map, int lane)
    : SubPixChannel(map.size(), kPixelFormatARGB32), map_(&map), lane_(lane)
{
}

PixMapARGB32SubPixChannel::~PixMapARGB32SubPixChannel() = default;

void PixMapARGB32SubPixChannel::sync()
{
    // Only the size is copied. The bytes are always fetched through the map, so after the map
    // changes size, the operations here read the right storage but clip with whatever size the
    // last sync left.
    size_ = map_->size();
}

uint8_t* PixMapARGB32SubPixChannel::laneBytes() const
{
    // This is the address of the lane's first byte, and each further byte of the lane lies 4 bytes
    // on; for example, the alpha of pixel i is at offset i x 4 + 3.
    return map_->bytes() + lane_;
}

ClipRect PixMapARGB32SubPixChannel::boundingRect() const
{
    return pixelrows::nonZeroBounds<4>(laneBytes(), size_.width, size_.height);
}

bool PixMapARGB32SubPixChannel::feather(int radius, bool showProgress)
{
    // A pixel step of 4 and a row stride of width x 4 bytes let the plane filter work in place on
    // the interleaved lane, leaving the other three lanes untouched.
    return featherPlane(laneBytes(), size_.width, size_.height, 4, size_.width * 4, radius, showProgress,
                        map_->chunk()->service());
}

uint8_t PixMapARGB32SubPixChannel::valueAt(const GPoint&) const
{
    return 0;
}

void PixMapARGB32SubPixChannel::scale(uint16_t factor)
{
    uint8_t* lanes = laneBytes();
    const size_t n = size_t(size_.width) * size_t(size_.height);
    // For example, factor 128 turns 200 into 100, and factor 256 gives (256 x v) >> 8 = v.
    for (size_t i = 0; i < n; ++i)
        lanes[i * 4] = uint8_t((uint32_t(factor) * lanes[i * 4]) >> 8);
}

void PixMapARGB32SubPixChannel::copyFromChannel(const PixChannel& channel, const GRect& sourceRect,
                                                const GPoint& targetPoint)
{
    // The area is clipped against the channel's size and this view's synced size, so every target
    // row stays inside the lane.
    const CopyArea a = clipCopyArea(channel.size(), sourceRect, size_, targetPoint);
    if (a.isEmpty())
        return;
    uint8_t* lanes = laneBytes();
    for (int y = 0; y < a.height; ++y) {
        const uint8_t* src = channel.row(a.sourceY + y) + a.sourceX;
        uint8_t* dst = lanes + (size_t(a.targetY + y) * size_t(size_.width) + size_t(a.targetX)) * 4;
        for (int x = 0; x < a.width; ++x)
            dst[size_t(x) * 4] = src[x];
    }
}

void PixMapARGB32SubPixChannel::copyFromLane(const PixMapARGB32SubPixChannel& view, const GRect& sourceRect,
                                             const GPoint& targetPoint)
{
    const CopyArea a = clipCopyArea(view.size(), sourceRect, size_, targetPoint);
    if (a.isEmpty())
        return;
    const uint8_t* from = view.laneBytes();
    uint8_t* lanes = laneBytes();
    // Only views on the same map can overlap. As in copyArea, rows are copied bottom-up when the
    // target lies lower, and right to left when a target byte lies after its source byte, so no
    // byte is overwritten before it is read.
    const bool sameMap = view.map_ == map_;
    auto copyRow = [&](int y) {
        const uint8_t* src = from + (size_t(a.sourceY + y) * size_t(view.width()) + size_t(a.sourceX)) * 4;
        uint8_t* dst = lanes + (size_t(a.targetY + y) * size_t(size_.width) + size_t(a.targetX)) * 4;
        if (sameMap && dst > src)
            for (int x = a.width - 1; x >= 0; --x)
                dst[size_t(x) * 4] = src[size_t(x) * 4];
        else
            for (int x = 0; x < a.width; ++x)
                dst[size_t(x) * 4] = src[size_t(x) * 4];
    };
    if (sameMap && a.targetY > a.sourceY)
        for (int y = a.height - 1; y >= 0; --y)
            copyRow(y);
    else
        for (int y = 0; y < a.height; ++y)
            copyRow(y);
}
