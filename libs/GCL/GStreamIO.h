// Whole-value transfers through a GStream: 32-bit integers in a chosen byte order, raw values.
#pragma once
#include <cstdint>
#include <cstring>

#include "libs/GCL/GStream.h"

// True only when all four bytes moved.
inline bool writeInt32BE(GStream& stream, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    return stream.write(b, 4) == 4;
}

// True only when all four bytes arrived; value is untouched otherwise.
inline bool readInt32BE(GStream& stream, int32_t& value) {
    uint8_t b[4];
    if (stream.read(b, 4) != 4)
        return false;
    value = static_cast<int32_t>((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]);
    return true;
}

// The value's bytes in machine order; true only when all of them moved.
template <class T>
bool writeRaw(GStream& stream, const T& value) {
    return stream.write(&value, sizeof(T)) == static_cast<int32_t>(sizeof(T));
}

// True only when all of the value's bytes arrived; value is untouched otherwise.
template <class T>
bool readRaw(GStream& stream, T& value) {
    unsigned char b[sizeof(T)];
    if (stream.read(b, sizeof(T)) != static_cast<int32_t>(sizeof(T)))
        return false;
    std::memcpy(&value, b, sizeof(T));
    return true;
}

// Two values one after the other, the form of points and sizes. Both transfers are attempted;
// true only when both moved whole. The read changes the values only then.
template <class T>
bool writeRawPair(GStream& stream, const T& first, const T& second) {
    const bool ok1 = writeRaw(stream, first);
    const bool ok2 = writeRaw(stream, second);
    return ok1 && ok2;
}

template <class T>
bool readRawPair(GStream& stream, T& first, T& second) {
    T a{}, b{};
    const bool ok1 = readRaw(stream, a);
    const bool ok2 = readRaw(stream, b);
    if (!ok1 || !ok2)
        return false;
    first = a;
    second = b;
    return true;
}
