// GMemStream.
#include "libs/GCL/GMemStream.h"

#include <cstring>

GMemStream::GMemStream(void* buffer, int32_t size, uint8_t accessMode)
    : GStream(accessMode), buffer(static_cast<uint8_t*>(buffer)), size(size < 0 ? 0 : size) {}

bool GMemStream::seek(int32_t offset, int origin) {
    int64_t target;
    switch (origin) {
    // Origin 0 is the start, 1 the current position and 2 the end; the sum is 64-bit so that it
    // cannot overflow before the range test.
    case 0: target = offset; break;
    case 1: target = int64_t(position) + offset; break;
    case 2: target = int64_t(size) + offset; break;
    default: return false;
    }
    // Seeking exactly to the end is allowed; anything past it or before the start fails.
    if (target < 0 || target > size)
        return false;
    position = int32_t(target);
    // Once set, the end flag stays: readers test it after a run of reads.
    if (position == size)
        atEnd = true;
    return true;
}

int32_t GMemStream::read(void* out, int32_t count) {
    if (count <= 0)
        return 0;
    // The count is cut to the bytes left: with size 10, position 8 and count 5, two bytes are
    // copied.
    const int32_t n = count < size - position ? count : size - position;
    if (n > 0)
        std::memcpy(out, buffer + position, size_t(n));
    position += n;
    if (position == size)
        atEnd = true;
    return n;
}

int32_t GMemStream::write(const void* in, int32_t count) {
    if (count <= 0)
        return 0;
    const int32_t n = count < size - position ? count : size - position;
    if (n > 0)
        std::memcpy(buffer + position, in, size_t(n));
    position += n;
    if (position == size)
        atEnd = true;
    // Only a short write sets the error flag; a short read just returns fewer bytes.
    if (n < count)
        writeFailed = true;
    return n;
}

int GMemStream::getByte() {
    uint8_t b;
    return read(&b, 1) == 1 ? b : -1;
}

int GMemStream::putByte(int value) {
    const uint8_t b = uint8_t(value);
    // The byte written is returned as 0 to 255, so putByte(-1) returns 255, not the -1 of failure.
    return write(&b, 1) == 1 ? int(b) : -1;
}

bool GMemStream::setSize(int32_t) {
    // The value asked for is ignored; the block cannot change size.
    return false;
}
