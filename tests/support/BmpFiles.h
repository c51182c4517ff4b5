// BMP files of the uncompressed kind the build writes, made by hand for tests of the readers.
#pragma once
#include <cstdint>
#include <string>

namespace pmtest {

// bitCount 24 or 32, rows bottom-up unless topDown (a negative height), each row padded to 4
// bytes with bytes that must not show; pixel (x, y) is pixelAt(x, y) as 0xAARRGGBB (alpha kept in
// a 32-bit file's fourth byte). rowsKept cuts the pixel rows short.
inline std::string plainBmp(int width, int height, int bitCount, bool topDown, std::uint32_t (*pixelAt)(int, int),
                            int rowsKept = -1)
{
    const int bytesPerPixel = bitCount / 8;
    const int rowBytes = (width * bytesPerPixel + 3) & ~3;
    std::string rows;
    for (int i = 0; i < (rowsKept < 0 ? height : rowsKept); ++i) {
        const int y = topDown ? i : height - 1 - i;
        std::string row(std::size_t(rowBytes), '\x55');
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = pixelAt(x, y);
            for (int k = 0; k < bytesPerPixel; ++k)
                row[std::size_t(x * bytesPerPixel + k)] = static_cast<char>(v >> (8 * k));
        }
        rows += row;
    }
    std::string b;
    auto put = [&b](std::uint32_t v, int bytes) {
        for (int k = 0; k < bytes; ++k)
            b += static_cast<char>(v >> (8 * k));
    };
    b += "BM";
    put(std::uint32_t(54 + rows.size()), 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(std::uint32_t(width), 4);
    put(std::uint32_t(topDown ? -height : height), 4);
    put(1, 2);
    put(std::uint32_t(bitCount), 2);
    put(0, 4);   // uncompressed
    put(std::uint32_t(rows.size()), 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    return b + rows;
}

} // namespace pmtest
