// Portable anymap codec: the text and binary forms of bitmaps, greymaps and pixmaps, one header
// parser and one set of row readers for the three, and the greymap and pixmap writers.
#pragma once
#include "imageio/codecs/RowCodec.h"

namespace codec {

enum class PnmKind { Bitmap, Greymap, Pixmap };

struct PnmInfo {
    PnmKind kind = PnmKind::Bitmap;
    bool binary = false;
    int width = 0;
    int height = 0;
    int pixelFormat = 0;   // 101, 208 or 24
    size_t dataStart = 0;  // the byte after the character that ended the last header number
};

// Parses the header of the given kind: 13 without "P", 15 for another kind's digit, 10 for a size
// below 1 or a maximum value other than 255.
[[nodiscard]] Result pnmReadHeader(std::span<const uint8_t> file, PnmKind kind, PnmInfo& info);
[[nodiscard]] Result pnmDecode(std::span<const uint8_t> file, const PnmInfo& info, uint32_t* pixels,
                               Progress* progress);
// The same from a reader that stands at the first byte of the picture data.
[[nodiscard]] Result pnmDecode(ByteReader data, const PnmInfo& info, uint32_t* pixels, Progress* progress);
[[nodiscard]] Result pnmPreview(std::span<const uint8_t> file, const PnmInfo& info, PreviewTarget& target);
// Writes a greymap (P5/P2) or pixmap (P6/P3) of w x h pixels.
std::vector<uint8_t> pnmEncode(const uint32_t* pixels, int w, int h, PnmKind kind, bool binary,
                               Progress* progress);

} // namespace codec
