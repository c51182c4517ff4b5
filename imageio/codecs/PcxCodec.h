// ZSoft Paintbrush codec: 1-bit, 4-plane, 8-bit palette and 24-bit three-plane pictures, raw or
// run-length coded, and the writer of 24-bit run-length files.
#pragma once
#include "imageio/codecs/RowCodec.h"

namespace codec {

struct PcxInfo {
    int width = 0;
    int height = 0;
    int xDpi = 0;
    int yDpi = 0;
    bool sizeKnown = false;   // width, height and resolution were read
    int planes = 0;
    int bits = 0;
    int bytesPerLine = 0;
    bool rle = false;
    int pixelFormat = 0;      // 101, 104, 108 or 24
    uint32_t palette[256] = {};  // the header's 16 colours, or the 256 colours at the file's end
};

[[nodiscard]] Result pcxReadHeader(std::span<const uint8_t> file, PcxInfo& info);
[[nodiscard]] Result pcxDecode(std::span<const uint8_t> file, const PcxInfo& info, uint32_t* pixels,
                               Progress* progress);
[[nodiscard]] Result pcxPreview(std::span<const uint8_t> file, const PcxInfo& info, PreviewTarget& target);
// A 24-bit run-length file of w x h pixels with the given resolution (its low 16 bits).
std::vector<uint8_t> pcxEncode(const uint32_t* pixels, int w, int h, unsigned xDpi, unsigned yDpi,
                               Progress* progress);
// One line of run-length bytes (runs of up to 63; single bytes of 0xC0 and above as runs of one).
void pcxEncodeLine(ByteWriter& out, const uint8_t* line, size_t n);

} // namespace codec
