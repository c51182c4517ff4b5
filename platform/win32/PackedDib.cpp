// Packed device-independent bitmaps: checked reading and writing.
#include "platform/win32/PackedDib.h"

namespace {

constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;

std::uint32_t le32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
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

} // namespace

bool readPackedDib(const void* data, std::size_t size, int& width, int& height, std::vector<std::uint32_t>& pixels)
{
    const auto* p = static_cast<const unsigned char*>(data);
    if (!p || size < 40)
        return false;
    const std::uint32_t headerSize = le32(p);
    const std::int32_t w = std::int32_t(le32(p + 4));
    const std::int32_t rawHeight = std::int32_t(le32(p + 8));
    const std::uint16_t planes = le16(p + 12);
    const std::uint16_t bits = le16(p + 14);
    const std::uint32_t compression = le32(p + 16);
    if (headerSize < 40 || headerSize > size || planes != 1 || (bits != 24 && bits != 32) || compression != 0)
        return false;
    if (w <= 0 || rawHeight == 0 || rawHeight == INT32_MIN)
        return false;
    const std::int64_t h = rawHeight < 0 ? -std::int64_t(rawHeight) : rawHeight;
    if (std::int64_t(w) * h > kMaxPixels)
        return false;
    const std::int64_t rowBytes = ((std::int64_t(w) * bits + 31) / 32) * 4;
    // A 24- or 32-bit bitmap may carry an optional colour table (biClrUsed entries of 4 bytes)
    // between its header and its rows.
    const std::int64_t pixelsAt = std::int64_t(headerSize) + std::int64_t(le32(p + 32)) * 4;
    if (pixelsAt + rowBytes * h > std::int64_t(size))
        return false;
    pixels.assign(std::size_t(w) * std::size_t(h), 0);
    for (std::int64_t y = 0; y < h; ++y) {
        const std::int64_t srcRow = rawHeight < 0 ? y : h - 1 - y;
        const unsigned char* s = p + pixelsAt + srcRow * rowBytes;
        std::uint32_t* d = pixels.data() + y * w;
        for (std::int32_t x = 0; x < w; ++x) {
            if (bits == 32)
                d[x] = le32(s + 4 * x);
            else
                d[x] = 0xFF000000u | std::uint32_t(s[3 * x]) | std::uint32_t(s[3 * x + 1]) << 8 |
                       std::uint32_t(s[3 * x + 2]) << 16;
        }
    }
    width = w;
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
    put32(dib, std::uint32_t(width) * std::uint32_t(height) * 4);
    for (int i = 0; i < 4; ++i)
        put32(dib, 0);
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x)
            put32(dib, pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]);
    return dib;
}
