// Point operations made of one byte table per colour channel: the tables are made once per
// parameter set and then every pixel is three look-ups.
#pragma once
#include "effects/framework/PointOp.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

struct ChannelTables {
    std::array<uint8_t, 256> blue{};
    std::array<uint8_t, 256> green{};
    std::array<uint8_t, 256> red{};
};

// The tables of the last key (the parameters they were made from); made again only when the key
// changes, so that a preview applying row by row does not rebuild them for every row. One effect
// object may be applied from the preview thread while the panel changes it, hence the lock; an
// apply holds the tables it was given even when the panel makes new ones meanwhile (handed out
// shared, not copied: a preview asks once a row).
template <class Key, class Tables = ChannelTables>
class ChannelTableCache {
public:
    template <class Make>
    std::shared_ptr<const Tables> get(const Key& key, Make make)
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!tables_ || !(key_ == key)) {
            tables_ = std::make_shared<const Tables>(make());
            key_ = key;
        }
        return tables_;
    }

private:
    std::mutex lock_;
    Key key_{};
    std::shared_ptr<const Tables> tables_;
};

// Every pixel of the rectangle through the tables (B, G, R each through its own).
inline bool applyChannelTables(PM::Effect* progress, const GRect& rect, PixMapARGB32& destination,
                               const PixMapARGB32& source, const PixChannel* mask, const ChannelTables& t)
{
    return applyPointTables(progress, rect, destination, source, mask, t.blue.data(), t.green.data(), t.red.data());
}
