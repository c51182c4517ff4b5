// Truevision Targa codec: header checks, row decoding with run-length packets that run on across
// rows, and the writer of 24- and 32-bit true colour.
#pragma once
#include "imageio/codecs/RowCodec.h"

namespace codec {

struct TgaInfo {
    int width = 0;
    int height = 0;
    int imageType = 0;
    int depth = 0;
    int descriptor = 0;
    int bytesPerPixel = 0;
    bool sizeKnown = false;   // width and height were read (a descriptor may be made)
    bool rle = false;
    bool mapped = false;
    bool grey = false;
    int pixelFormat = 0;      // 208, 16, 24 or 32
    size_t dataStart = 0;     // first byte of the pixel data
    uint32_t palette[256] = {};
};

// Reads and checks the header (and the colour map of a colour-mapped file).
[[nodiscard]] Result tgaReadHeader(std::span<const uint8_t> file, TgaInfo& info);
// Decodes every row into w x h pixels (rows top first), turned upright and unmirrored.
[[nodiscard]] Result tgaDecode(std::span<const uint8_t> file, const TgaInfo& info, uint32_t* pixels,
                               Progress* progress);
// The same from a reader that stands at the first byte of the picture data.
[[nodiscard]] Result tgaDecode(ByteReader data, const TgaInfo& info, uint32_t* pixels, Progress* progress);
[[nodiscard]] Result tgaPreview(std::span<const uint8_t> file, const TgaInfo& info, PreviewTarget& target);
// Encodes w x h pixels as an uncompressed (type 2) or run-length (type 10) top-down file; 32 bits
// with alpha when any alpha byte is not 0, else 24 bits.
std::vector<uint8_t> tgaEncode(const uint32_t* pixels, int w, int h, bool rle, Progress* progress);

} // namespace codec
