// Packed device-independent bitmaps: checked reading and writing.
#include "platform/win32/PackedDib.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Caps width times height at 2^28 pixels, so the output is at most 1 GiB of words and both sides
// fit an int once checked.
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;
constexpr std::uint32_t kHeader = 40;

std::uint32_t le32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The cast through int32 keeps the sign, so a negative height (rows stored top first) comes out
// negative here.
std::int64_t leInt(const unsigned char* p)
{
    return std::int32_t(le32(p));
}

std::uint16_t le16(const unsigned char* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

void put32(std::string& s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s += char((v >> (8 * i)) & 0xFF);
}

void put16(std::string& s, std::uint16_t v)
{
    s += char(v & 0xFF);
    s += char(v >> 8);
}

// Pixels of three bytes, blue first, as opaque 0xAARRGGBB: four at a time as one byte shuffle,
// the rest one by one.
[[gnu::always_inline]] inline void bgrToArgbRun(const unsigned char* __restrict from, std::uint32_t* __restrict to,
                                                std::size_t pixels)
{
    using Bytes16 = unsigned char __attribute__((vector_size(16)));
    using Words4 = std::uint32_t __attribute__((vector_size(16)));
    std::size_t x = 0;
    // Sixteen bytes are read for the four pixels' twelve, so two more pixels must follow.
    for (; x + 6 <= pixels; x += 4) {
        Bytes16 v;
        std::memcpy(&v, from + 3 * x, 16);
        // Each pixel's B, G, R land in the low three bytes of a little-endian word; the fourth
        // lane takes a dummy byte that the alpha OR below overwrites.
        v = __builtin_shufflevector(v, v, 0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 9, 10, 11, 0);
        Words4 w;
        std::memcpy(&w, &v, 16);
        w |= 0xFF000000u;
        std::memcpy(to + x, &w, 16);
    }
    for (; x < pixels; ++x)
        to[x] = 0xFF000000u | std::uint32_t(from[3 * x + 2]) << 16 | std::uint32_t(from[3 * x + 1]) << 8 | from[3 * x];
}

// The same inline body, compiled with AVX2 enabled; it is only called once the run-time test below
// has found AVX2.
__attribute__((target("avx2"))) void bgrToArgbAvx2(const unsigned char* from, std::uint32_t* to, std::size_t pixels)
{
    bgrToArgbRun(from, to, pixels);
}

void bgrToArgbBaseline(const unsigned char* from, std::uint32_t* to, std::size_t pixels)
{
    bgrToArgbRun(from, to, pixels);
}

// Chosen by a test at run time rather than by the loader (an ifunc): the loader runs an ifunc's
// chooser before a sanitizer's runtime is ready, and the sanitized chooser then crashes.
void bgrToArgb(const unsigned char* from, std::uint32_t* to, std::size_t pixels)
{
    // A function-local static, so the CPU test runs once, on the first call, even with several
    // threads.
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    (avx2 ? bgrToArgbAvx2 : bgrToArgbBaseline)(from, to, pixels);
}

} // namespace

bool readPackedDib(const void* data, std::size_t size, int& width, int& height, std::vector<std::uint32_t>& pixels)
{
    return readPackedDib(data, size, width, height, [&pixels](int w, int h) {
        // Called only after the header has passed its checks, so w*h is at most kMaxPixels.
        pixels.resize(std::size_t(w) * std::size_t(h));
        return pixels.data();
    });
}

bool readPackedDib(const void* data, std::size_t size, int& width, int& height,
                   const std::function<std::uint32_t*(int width, int height)>& destination)
{
    const auto* p = static_cast<const unsigned char*>(data);
    if (!p || size < kHeader)
        return false;
    const std::uint32_t headerSize = le32(p);
    const std::int64_t w = leInt(p + 4);
    const std::int64_t rawHeight = leInt(p + 8);
    const std::uint16_t bits = le16(p + 14);
    const std::uint32_t compression = le32(p + 16);
    const std::uint32_t clrUsed = le32(p + 32);
    const std::int64_t h = rawHeight < 0 ? -rawHeight : rawHeight;
    // The planes field (offset 12) must be 1, and the header must lie inside the data.
    if (headerSize < kHeader || headerSize > size || le16(p + 12) != 1 || w < 1 || h < 1 || w * h > kMaxPixels)
        return false;
    const bool bitFields = compression == 3;
    // Compression 3 marks bit fields, taken only for 16 and 32 bits; any other compressed form is
    // refused.
    if (compression != 0 && !(bitFields && (bits == 16 || bits == 32)))
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    // The colour table, or the three masks behind a plain 40-byte header.
    std::int64_t tableEntries = 0;
    // An 8-bit bitmap with clrUsed 0 gets 256 entries (1024 bytes); a clrUsed above 2^bits is cut
    // down to 2^bits.
    if (bits <= 8)
        tableEntries = clrUsed != 0 ? std::min<std::int64_t>(clrUsed, std::int64_t(1) << bits) : std::int64_t(1) << bits;
    std::int64_t tableBytes = tableEntries * 4;
    if (bitFields && headerSize == kHeader)
        tableBytes = 12;
    else if (bits > 8 && !bitFields)
        tableBytes = std::int64_t(clrUsed) * 4;
    const std::int64_t pixelsAt = std::int64_t(headerSize) + tableBytes;
    // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, (72+31)/32 = 3 words, so 12
    // bytes.
    const std::int64_t rowBytes = ((w * bits + 31) / 32) * 4;
    // pixelsAt is checked against size first, so the subtraction cannot go negative.
    if (pixelsAt > std::int64_t(size) || rowBytes * h > std::int64_t(size) - pixelsAt)
        return false;
    std::uint32_t masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    // Without bit fields, 16-bit pixels are 5-5-5, the top bit unused.
    if (bits == 16 && !bitFields) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    if (bitFields) {
        // The masks follow a plain header and are part of the longer ones.
        if (headerSize != kHeader && headerSize < kHeader + 12)
            return false;
        for (int i = 0; i < 3; ++i)
            masks[i] = le32(p + kHeader + 4 * i);
    }
    // For mask 0x7C00 the shift is 10 and the mask becomes 0x1F; a value of 16 gives
    // (16*255+15)/31 = 132, and 31 gives 255.
    auto channel = [](std::uint32_t v, std::uint32_t mask) -> std::uint32_t {
        if (mask == 0)
            return 0;
        int shift = 0;
        while (!(mask & 1u)) {
            mask >>= 1;
            ++shift;
        }
        // Scaled to 0..255 whatever the mask's width.
        const std::uint64_t value = (v >> shift) & mask;
        return std::uint32_t((value * 255 + mask / 2) / mask);
    };
    const unsigned char* table = p + headerSize;
    // Every pixel is written below.
    std::uint32_t* const pixels = destination(int(w), int(h));
    if (!pixels)
        return false;
    for (std::int64_t y = 0; y < h; ++y) {
        // A bottom-up bitmap stores the last row first, so output row y reads stored row h-1-y.
        const unsigned char* row = p + pixelsAt + (rawHeight < 0 ? y : h - 1 - y) * rowBytes;
        std::uint32_t* out = pixels + std::size_t(y) * std::size_t(w);
        if (bits == 24) {
            // The commonest depth (scans, pasted photos), a row at a time.
            bgrToArgb(row, out, std::size_t(w));
            continue;
        }
        for (std::int64_t x = 0; x < w; ++x) {
            std::uint32_t v = 0;
            switch (bits) {
            case 1:
            case 4:
            case 8: {
                const std::int64_t bit = x * bits;
                // Pixels fill each byte from its top bit: at 4 bits, x=3 gives bit 12, so row[1]
                // shifted by 0, i.e. its low nibble.
                const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // An index past the colour table reads as opaque black.
                v = index < tableEntries ? (le32(table + 4 * index) & 0x00FFFFFFu) | 0xFF000000u : 0xFF000000u;
                break;
            }
            case 16: {
                const std::uint32_t raw = le16(row + 2 * x);
                v = 0xFF000000u | channel(raw, masks[0]) << 16 | channel(raw, masks[1]) << 8 | channel(raw, masks[2]);
                break;
            }
            case 24:
                v = 0xFF000000u | std::uint32_t(row[3 * x + 2]) << 16 | std::uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
                break;
            default: {
                const std::uint32_t raw = le32(row + 4 * x);
                // Plain 32-bit pixels are little-endian B, G, R, A bytes and so already
                // 0xAARRGGBB; with bit fields the stored top byte is kept as alpha.
                v = bitFields ? (raw & 0xFF000000u) | channel(raw, masks[0]) << 16 | channel(raw, masks[1]) << 8 |
                                    channel(raw, masks[2])
                              : raw;
                break;
            }
            }
            out[x] = v;
        }
    }
    // The outputs are set only on success.
    width = int(w);
    height = int(h);
    return true;
}

std::string writePackedDib(int width, int height, const std::uint32_t* pixels)
{
    std::string dib;
    put32(dib, 40);
    put32(dib, std::uint32_t(width));
    put32(dib, std::uint32_t(height));
    put16(dib, 1);
    put16(dib, 32);
    put32(dib, 0);
    // The image size field; the four zero words after it fill the 40-byte header (two resolutions
    // and two colour counts).
    put32(dib, std::uint32_t(width) * std::uint32_t(height) * 4);
    for (int i = 0; i < 4; ++i)
        put32(dib, 0);
    // The height is written positive, so rows are stored bottom first: the last row of pixels
    // comes first.
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x)
            put32(dib, pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]);
    return dib;
}
