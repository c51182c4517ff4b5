// One byte lane of a 32-bit map seen as an 8-bit channel.
#pragma once

#include "model/pixels/PixMapChannel.h"

class PixChannel;
class PixMapARGB32;

// A view on lane 0 blue, 1 green, 2 red or 3 alpha of a map it does not own; it always describes
// the map's current size. The map owns its alpha view.
class PixMapARGB32SubPixChannel : public SubPixChannel {
public:
    PixMapARGB32SubPixChannel(PixMapARGB32& map, int lane);
    ~PixMapARGB32SubPixChannel() override;

    PixMapARGB32& map() const { return *map_; }
    int lane() const { return lane_; }

    ClipRect boundingRect() const override;
    // The channel Gaussian over the lane, stepping 4 bytes a pixel.
    [[nodiscard]] bool feather(int radius, bool showProgress) override;
    // Always 0: the lane's values are read through the other operations.
    uint8_t valueAt(const GPoint& point) const override;

    // Every byte v of the lane becomes (factor x v) >> 8; 256 keeps the lane.
    void scale(uint16_t factor);
    // Copies a rectangle of a channel, or of another map's lane, into this lane (clipped as copyRect).
    void copyFromChannel(const PixChannel& channel, const GRect& sourceRect, const GPoint& targetPoint);
    void copyFromLane(const PixMapARGB32SubPixChannel& view, const GRect& sourceRect, const GPoint& targetPoint);

    // Follows the map's size; called by the map.
    void sync();

private:
    uint8_t* laneBytes() const;

    PixMapARGB32* map_;
    int lane_;
};
