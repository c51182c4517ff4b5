// Anything that can be read as one 8-bit channel, and the storage-less channel view.
#pragma once

#include "libs/GCL/GPoint.h"
#include "model/undo/ClipRect.h"
#include "model/pixels/PixMap.h"

// A channel: a PixChannel or one byte lane of a 32-bit map.
class PixMapChannel {
public:
    virtual ~PixMapChannel() = default;
    // The smallest rectangle holding every non-zero byte; all zeros when there is none.
    virtual ClipRect boundingRect() const = 0;
    // Blurs the channel in place with the channel Gaussian; false when the work buffer cannot be had.
    [[nodiscard]] virtual bool feather(int radius, bool showProgress) = 0;
    virtual uint8_t valueAt(const GPoint& point) const = 0;
};

// A channel view without storage of its own.
class SubPixChannel : public BasePixMap, public PixMapChannel {
protected:
    SubPixChannel(const GSize& size, uint16_t format) : BasePixMap(size, format) {}
};
