// Interchange File Format picture codec: planar "ILBM" and chunky "PBM " forms with 1-8 planes
// through a colour map or 24 planes of true colour, plain or ByteRun1-compressed. Read only.
#pragma once
#include "imageio/codecs/RowCodec.h"

namespace codec {

struct IffInfo {
    int width = 0;
    int height = 0;
    int planes = 0;
    int masking = 0;
    int compression = 0;
    bool chunky = false;      // "PBM " form
    bool sizeKnown = false;   // width and height were read
    int pixelFormat = 0;      // 101..108 or 24
    size_t chunksStart = 0;   // the first chunk after the bitmap header
};

[[nodiscard]] Result iffReadHeader(std::span<const uint8_t> file, IffInfo& info);
// Walks the chunks up to "BODY" and decodes it; 0 also when the walk ends without a body.
[[nodiscard]] Result iffDecode(std::span<const uint8_t> file, const IffInfo& info, uint32_t* pixels,
                               Progress* progress);
[[nodiscard]] Result iffPreview(std::span<const uint8_t> file, const IffInfo& info, PreviewTarget& target);

} // namespace codec
