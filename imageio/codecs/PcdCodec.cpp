// The Photo CD loader's decoding of the stored resolutions.
#include "imageio/codecs/PcdCodec.h"

#include <algorithm>
#include <cstring>

namespace codec {

namespace {
// Byte offset of each stored resolution's planes, indexed by resolution 1..3; entry 0 is never
// read, because pcdDecodePlanes refuses resolution 0 before walkPlanes runs.
constexpr size_t kOffsets[4] = {0, 8192, 47104, 196608};

unsigned channel(double v)
{
    double t = v + 0.5;
    int i = int(t); // truncation toward zero
    return unsigned(std::clamp(i, 0, 255));
}
} // namespace

Result pcdCheckFile(std::span<const uint8_t> file, bool& limitResolution)
{
    limitResolution = false;
    // The signature is compared at offset 2048, so a file shorter than 2055 bytes cannot be
    // checked at all and counts as unreadable rather than foreign.
    if (file.size() < 2048 + 7) return ReadFailed;
    if (std::memcmp(file.data() + 2048, "PCD_IPI", 7) != 0) return BadSignature;
    if (file.size() < kPcdBaseFileSize) return Unsupported;
    limitResolution = file.size() == kPcdBaseFileSize;
    // An overview pack starts with "PCD_OPA" and is refused here even though it passed the
    // signature and size checks.
    if (std::memcmp(file.data(), "PCD_OPA", 7) == 0) return Unsupported;
    return Ok;
}

// Only the low two bits of byte 72 are kept, so the result is 0..3; a file of 72 bytes or fewer
// gives 0.
int pcdOrientation(std::span<const uint8_t> file) { return file.size() > 72 ? file[72] & 3 : 0; }

uint32_t pcdYccToRgb(int y, int c1, int c2)
{
    // The scaled luminance is shared by all three channels; c2 feeds the first and second channel
    // and c1 the second and third, each centred by a fixed offset first.
    double l = 1.407488 * y;
    return bgra(channel(l + 1.3230336 * (c2 - 137)), channel(l - 0.3954176 * (c1 - 156) - 0.67392 * (c2 - 137)),
                channel(l + 2.0360448 * (c1 - 156)));
}

void pcdResolutionSize(int resolution, int& width, int& height)
{
    // Each step doubles both sides: 1 gives 192 x 128, 2 gives 384 x 256, 3 gives 768 x 512.
    // pcdDecodePlanes checks the range, and pcdPreview picks only 1 or 3.
    width = 192 << (resolution - 1);
    height = 128 << (resolution - 1);
}

namespace {

// Walks the stored planes; put(i, j, pixel) receives stored column i and row j.
template <typename Put>
Result walkPlanes(std::span<const uint8_t> file, int resolution, Put put)
{
    int c, r;
    pcdResolutionSize(resolution, c, r);
    size_t start = kOffsets[resolution];
    // The planes take 1.5 bytes per pixel, a full luminance plane plus two chroma planes of a
    // quarter size each; 192 x 128 needs 36864 bytes after its offset.
    if (start + size_t(c) * size_t(r) * 3 / 2 > file.size()) return Inconsistent;
    const uint8_t* group = file.data() + start;
    // The planes are stored in groups: two luminance rows of c bytes, then a c1 row and a c2 row
    // of c/2 bytes each, so each group is 3c bytes long and serves two picture rows.
    for (int k = 0; k < r / 2; ++k, group += size_t(c) * 3) {
        const uint8_t* c1 = group + 2 * size_t(c);
        const uint8_t* c2 = c1 + c / 2;
        for (int row = 0; row < 2; ++row) {
            const uint8_t* y = group + size_t(row) * size_t(c);
            // Each chroma byte covers two neighbouring columns in both rows of the group.
            for (int i = 0; i < c; ++i) put(i, 2 * k + row, pcdYccToRgb(y[i], c1[i / 2], c2[i / 2]));
        }
    }
    return Ok;
}

// Where stored column i, row j lands in a picture of the orientation.
inline size_t orientedIndex(int orientation, int c, int r, int i, int j)
{
    // Orientations 1 and 3 swap the sides, so the row stride is r; orientation 2 keeps stride c.
    // With c = 192 and r = 128, orientation 1 sends stored (0, 0) to row 191, column 0, index 191
    // x 128.
    switch (orientation) {
    case 1: return size_t(c - 1 - i) * size_t(r) + size_t(j);
    case 2: return size_t(r - 1 - j) * size_t(c) + size_t(c - 1 - i);
    case 3: return size_t(i) * size_t(r) + size_t(r - 1 - j);
    default: return size_t(j) * size_t(c) + size_t(i);
    }
}

} // namespace

Result pcdDecodePlanes(std::span<const uint8_t> file, int resolution, int orientation, uint32_t* pixels)
{
    if (resolution < 1 || resolution > 3) return BadOption;
    int c, r;
    pcdResolutionSize(resolution, c, r);
    return walkPlanes(file, resolution, [&](int i, int j, uint32_t p) {
        // pixels must hold c x r values; every orientation maps onto the same count.
        uint32_t& dst = pixels[orientedIndex(orientation, c, r, i, j)];
        dst = (dst & 0xFF000000u) | (p & 0x00FFFFFFu); // the alpha byte is not written
    });
}

Result pcdPreview(std::span<const uint8_t> file, int orientation, PreviewTarget& target)
{
    int resolution = target.maxWidth < 512 ? 1 : 3;
    int c, r;
    pcdResolutionSize(resolution, c, r);
    // The whole resolution is decoded first, because the sampler takes rows of the oriented
    // picture, and for a turned orientation those are not rows of the stored planes.
    std::vector<uint32_t> full(size_t(c) * size_t(r));
    if (Result res = pcdDecodePlanes(file, resolution, orientation, full.data()); res != Ok) return res;
    bool turned = orientation & 1;
    // Odd orientations swap the sides, so the 768 x 512 resolution is sampled as 512 x 768.
    int w = turned ? r : c, h = turned ? c : r;
    PreviewSampler sampler(w, h, target);
    for (int y = 0; y < h; ++y) sampler.put(y, full.data() + size_t(y) * size_t(w));
    // Preview pixels carry red, green and blue with the top byte 0.
    for (int y = 0; y < sampler.height(); ++y)
        for (int x = 0; x < sampler.width(); ++x) sampler.destPixels(y)[x] &= 0x00FFFFFFu;
    return Ok;
}

} // namespace codec
