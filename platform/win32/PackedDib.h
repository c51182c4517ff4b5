// Packed device-independent bitmaps (a 40-byte or longer header, then the pixel rows), as the
// clipboard and drops carry them: reading with every size checked, and writing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Reads a packed bitmap of 1, 4, 8 (through its colour table), 16, 24 or 32 bits, uncompressed or
// with bit fields, into 0xAARRGGBB words, top row first (alpha as stored in 32-bit pixels, opaque
// otherwise). False, and nothing read, for other headers or when the rows it promises are not
// all there; sizes are computed in 64 bits and pixel counts capped.
[[nodiscard]] bool readPackedDib(const void* data, std::size_t size, int& width, int& height,
                                 std::vector<std::uint32_t>& pixels);
// The same into the w x h words destination gives once the header has been checked (rows of w,
// top row first); destination may return null to read nothing (false then). Saves a copy when
// the pixels go straight into a picture.
[[nodiscard]] bool readPackedDib(const void* data, std::size_t size, int& width, int& height,
                                 const std::function<std::uint32_t*(int width, int height)>& destination);
// A 32-bit packed bitmap of 0xAARRGGBB words given top row first; rows stored bottom first, the
// fourth byte holding alpha.
std::string writePackedDib(int width, int height, const std::uint32_t* pixels);
