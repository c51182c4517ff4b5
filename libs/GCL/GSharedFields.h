// Fixed fields of shared blocks: zero-terminated texts in fields of a set width and little-endian
// 32-bit numbers, read from and written to a block's data.
#pragma once
#include "libs/GCL/GString.h"

#include <cstdint>
#include <cstring>

namespace sharedfields {

// The text of the field when its terminating zero lies inside it; false otherwise.
inline bool readText(const unsigned char* field, std::uint32_t width, GString& out)
{
    const void* end = std::memchr(field, 0, width);
    if (!end)
        return false;
    out = GString(reinterpret_cast<const char*>(field));
    return true;
}

// Whether the text fits a field of that width with its terminating zero.
inline bool fits(const GString& text, std::uint32_t width)
{
    return text.length() >= 0 && std::uint32_t(text.length()) < width;
}

// Writes the text and zero-fills the rest of the field; the caller checked that it fits.
inline void writeText(unsigned char* field, std::uint32_t width, const GString& text)
{
    std::memset(field, 0, width);
    std::memcpy(field, text.c_str(), std::size_t(text.length()));
}

inline std::uint32_t readU32(const unsigned char* at)
{
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

inline void writeU32(unsigned char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace sharedfields
