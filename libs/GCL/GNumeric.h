// Byte swapping for big-endian file fields and resolution unit conversions.
#pragma once
#include <cstdint>

constexpr uint16_t swapBytes16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }

constexpr uint32_t swapBytes32(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

// Dots per centimetre to dots per inch, plus 0.5 so that truncating gives the nearest whole number.
constexpr double dotsPerCmToDpi(double v) { return v * 2.54 + 0.5; }
// Dots per metre to dots per inch, plus 0.5 so that truncating gives the nearest whole number.
constexpr double dotsPerMeterToDpi(double v) { return v * 2.54 / 100 + 0.5; }
