// Sun raster codec: 1-, 8- and 24-bit pictures, plain or byte-encoded, and the plain 24-bit writer.
#pragma once
#include "imageio/codecs/RowCodec.h"

namespace codec {

struct RasInfo {
    int width = 0;
    int height = 0;
    int depth = 0;
    int type = 0;
    int mapType = 0;
    uint32_t mapLength = 0;
    bool sizeKnown = false;   // width and height were read
    int pixelFormat = 0;      // 101, 108 or 24
    size_t mapStart = 32;
    size_t dataStart = 0;     // after the colour map
    uint32_t palette[256] = {}; // 8-bit pictures: the colour map, or a grey ramp
};

[[nodiscard]] Result rasReadHeader(std::span<const uint8_t> file, RasInfo& info);
[[nodiscard]] Result rasDecode(std::span<const uint8_t> file, const RasInfo& info, uint32_t* pixels,
                               Progress* progress);
// The same from a reader that stands at the first byte of the picture data.
[[nodiscard]] Result rasDecode(ByteReader data, const RasInfo& info, uint32_t* pixels, Progress* progress);
[[nodiscard]] Result rasPreview(std::span<const uint8_t> file, const RasInfo& info, PreviewTarget& target);
std::vector<uint8_t> rasEncode(const uint32_t* pixels, int w, int h, Progress* progress);

} // namespace codec
