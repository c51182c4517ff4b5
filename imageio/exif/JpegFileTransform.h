// Turning and mirroring JPEG files in place without decoding them.
#pragma once
#include "libs/GCL/GString.h"

#include <cstdint>
#include <vector>

// Transform codes of the lossless transform: 1 mirror left-right, 2 mirror top-bottom,
// 3 transpose, 4 transverse, 5 rotate 90 degrees clockwise, 6 rotate 180, 7 rotate 270.
namespace JpegTransform {
constexpr int None = 0, FlipH = 1, FlipV = 2, Transpose = 3, Transverse = 4, Rot90 = 5, Rot180 = 6, Rot270 = 7;
}

// Transforms JPEG bytes on their DCT coefficients, dropping partial edge blocks that cannot be
// moved and copying every extra marker (Exif included) unchanged. False on a library error or an
// unknown code; `out` is then untouched.
[[nodiscard]] bool transformJpegBytes(const std::vector<std::uint8_t>& in, int transform,
                                      std::vector<std::uint8_t>& out);

// Rotates or mirrors a JPEG file in place. The result goes to a temporary file under a fresh name,
// created exclusively beside it with the source's mode, which is renamed over the source only when
// everything succeeded. On any failure the source stays as it was, the temporary file is removed
// and the answer is false. A name that is a link turns the file the link leads to, beside that
// file; the link stays as it was.
[[nodiscard]] bool transformJpegFile(const GString& fileName, int transform);
