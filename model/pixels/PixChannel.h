// The 8-bit single-channel pixel map: masks, paint masks and the selection.
#pragma once

#include "model/pixels/PixMap.h"
#include "model/pixels/PixMapChannel.h"

class PixMapARGB32SubPixChannel;

// One byte a pixel, rows packed, top row first, format 208. Constructors throw GExNoMemory.
class PixChannel : public PixMap, public PixMapChannel {
public:
    // 1 x 1.
    PixChannel();
    // Contents undefined, or every byte 0 with zeroed.
    explicit PixChannel(const GSize& size, bool zeroed = false);
    PixChannel(const PixChannel& other);
    PixChannel& operator=(const PixChannel&) = delete;
    ~PixChannel() override;

    // Takes the other's size and bytes. False when storage cannot be had; the channel then keeps
    // its own size and bytes.
    [[nodiscard]] bool assign(const PixChannel& other);

    // Exchanges size and storage with another channel; allocates nothing.
    void swapContents(PixChannel& other);

    uint8_t* data() const { return bytes(); }
    uint8_t* row(int y) const { return bytes() + size_t(y) * size_t(size_.width); }

    // The 8-bit twins of the 32-bit map's operations, with the same rules.
    void flipHorizontal() override;
    void flipVertical() override;
    [[nodiscard]] bool crop(const GRect& rect);
    [[nodiscard]] bool resizeCanvas(const GSize& newSize, int anchor, uint8_t value);
    void copyRect(const PixChannel& channel, const GRect& sourceRect, const GPoint& targetPoint);
    // Bytes taken every 4 bytes from a lane of a 32-bit map.
    void copyFromLane(const PixMapARGB32SubPixChannel& view, const GRect& sourceRect, const GPoint& targetPoint);
    void fill(uint8_t value);
    void fillRect(const GRect& rect, uint8_t value);
    [[nodiscard]] bool readRect(GStream& stream, const GRect& rect);
    [[nodiscard]] bool writeRect(GStream& stream, const GRect& rect) const;

    // The byte at the point; 0 outside.
    uint8_t valueAt(const GPoint& point) const override;
    ClipRect boundingRect() const override;
    // The channel Gaussian in place; radii above 127 are cut to 127.
    [[nodiscard]] bool feather(int radius, bool showProgress) override;
    // Grows (radius > 0) or shrinks (radius < 0) the non-zero area; |radius| is cut to 99.
    // False only when the work buffer cannot be had.
    [[nodiscard]] virtual bool growBy(int radius);

protected:
    void rotateCounterClockwiseInto(uint8_t* target) const override;
};
