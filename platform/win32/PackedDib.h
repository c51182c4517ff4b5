// Packed device-independent bitmaps (a 40-byte or longer header, then the pixel rows), as the
// clipboard and drops carry them: reading with every size checked, and writing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads a 24- or 32-bit uncompressed packed bitmap into 0xAARRGGBB words, top row first (24-bit
// pixels become opaque). False, and nothing read, when the header is not one of those or the
// rows it promises are not all there; sizes are computed in 64 bits and pixel counts capped.
[[nodiscard]] bool readPackedDib(const void* data, std::size_t size, int& width, int& height,
                                 std::vector<std::uint32_t>& pixels);
// A 32-bit packed bitmap of 0xAARRGGBB words given top row first; rows stored bottom first, the
// fourth byte holding alpha.
std::string writePackedDib(int width, int height, const std::uint32_t* pixels);
