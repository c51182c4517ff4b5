// The Photo CD loader's own decoding: the file check, the three stored resolutions decoded from
// their luminance and chrominance planes, and the YCC conversion.
#pragma once
#include "imageio/codecs/RowCodec.h"

namespace codec {

constexpr size_t kPcdBaseFileSize = 786432;

// Checks an image pack: 1 when it cannot be read, 13 without "PCD_IPI" at 2048, 15 for a file
// shorter than 786432 bytes or an overview pack. limitResolution tells a file of exactly 786432
// bytes, which holds the resolutions up to 768 x 512 only.
[[nodiscard]] Result pcdCheckFile(std::span<const uint8_t> file, bool& limitResolution);
// The orientation 0..3 in byte 72.
int pcdOrientation(std::span<const uint8_t> file);
// One pixel from luminance and chrominance bytes, as blue, green, red with alpha 255.
uint32_t pcdYccToRgb(int y, int c1, int c2);
// Size of a stored resolution 1..3 (landscape), its offset, and the size in an orientation.
void pcdResolutionSize(int resolution, int& width, int& height);
// Decodes resolution 1..3 into pixels of its oriented size; 10 when the file is too short for it.
[[nodiscard]] Result pcdDecodePlanes(std::span<const uint8_t> file, int resolution, int orientation, uint32_t* pixels);
// A preview from the 192 x 128 image for boxes narrower than 512, else from the 768 x 512 one.
[[nodiscard]] Result pcdPreview(std::span<const uint8_t> file, int orientation, PreviewTarget& target);

} // namespace codec
