// The user's settings as fields.
#include "ui/Config.h"

// Holds the one settings object and converts pixel rows between padded bottom-up 24-bit bitmaps
// and tight top-down 32-bit buffers.
Config theConfig;

namespace {

int64_t paddedRowBytes(int width)
{
    // Adding width % 4 to 3 * width always gives a multiple of 4. For width 5 that is 15 + 1 = 16
    // bytes, and for width 2 it is 6 + 2 = 8.
    return int64_t(width) * 3 + width % 4;
}

} // namespace

void expandRows24To32(const uint8_t* source, uint8_t* target, int width, int height)
{
    if (!source || !target || width <= 0 || height <= 0)
        return;
    const int64_t stride = paddedRowBytes(width);
    for (int y = 0; y < height; ++y) {
        // Target row y is read from source row height - 1 - y, which turns the bottom-up order
        // around.
        const uint8_t* in = source + stride * (height - 1 - y);
        uint8_t* out = target + int64_t(y) * width * 4;
        for (int x = 0; x < width; ++x, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 0;
        }
    }
}

void packRows32To24(const uint8_t* source, uint8_t* target, int width, int height)
{
    if (!source || !target || width <= 0 || height <= 0)
        return;
    const int64_t stride = paddedRowBytes(width);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = source + int64_t(y) * width * 4;
        // Only the pixel bytes of each row are written, so the padding at its end is never
        // touched.
        uint8_t* out = target + stride * (height - 1 - y);
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }
}
