// The 64-byte block of a text object's alignment, colour, shadow and bevel settings.
#include "model/text/TextEffectSettings.h"

#include "libs/GCL/GStream.h"

#include <cstring>

namespace {

void put32(uint8_t *p, uint32_t v)
{
    // Lowest byte first, the same order as TextStream::writeInt32.
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t get32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A one-byte field followed by its three reserved bytes; the reserved bytes are written as they
// were read, so a read followed by a write keeps them.
void putByteField(uint8_t *p, uint8_t value, const uint8_t (&reserved)[3])
{
    p[0] = value;
    std::memcpy(p + 1, reserved, 3);
}

} // namespace

bool TextEffectSettings::writeToStream(GStream &stream) const
{
    uint8_t b[kStreamSize];
    // Offsets follow the struct: byte fields at 0, 8 and 32, each trailed by three reserved bytes,
    // and the 32-bit fields in between; the last field at 60 ends at 64, kStreamSize.
    putByteField(b + 0, alignment, reserved0);
    put32(b + 4, textColour);
    putByteField(b + 8, shadowOn, reserved1);
    // Signed fields go through uint32_t, so -1 is written as FF FF FF FF and the int32_t cast on
    // reading gives -1 again.
    put32(b + 12, uint32_t(shadowDistance));
    put32(b + 16, uint32_t(shadowDirection));
    put32(b + 20, uint32_t(shadowTransparency));
    put32(b + 24, shadowColour);
    put32(b + 28, uint32_t(shadowBlur));
    putByteField(b + 32, bevelOn, reserved2);
    put32(b + 36, uint32_t(edgeForm));
    put32(b + 40, uint32_t(lightDirection));
    put32(b + 44, uint32_t(bevelWidth));
    put32(b + 48, uint32_t(incidence));
    put32(b + 52, uint32_t(depth));
    put32(b + 56, uint32_t(shine));
    put32(b + 60, uint32_t(reflection));
    return stream.write(b, kStreamSize) == kStreamSize;
}

bool TextEffectSettings::readFromStream(GStream &stream)
{
    uint8_t b[kStreamSize];
    // A short read returns before any field is assigned, so the settings stay as they were.
    if (stream.read(b, kStreamSize) != kStreamSize)
        return false;
    alignment = b[0];
    std::memcpy(reserved0, b + 1, 3);
    textColour = get32(b + 4);
    shadowOn = b[8];
    std::memcpy(reserved1, b + 9, 3);
    shadowDistance = int32_t(get32(b + 12));
    shadowDirection = int32_t(get32(b + 16));
    shadowTransparency = int32_t(get32(b + 20));
    shadowColour = get32(b + 24);
    shadowBlur = int32_t(get32(b + 28));
    bevelOn = b[32];
    std::memcpy(reserved2, b + 33, 3);
    edgeForm = int32_t(get32(b + 36));
    lightDirection = int32_t(get32(b + 40));
    bevelWidth = int32_t(get32(b + 44));
    incidence = int32_t(get32(b + 48));
    depth = int32_t(get32(b + 52));
    shine = int32_t(get32(b + 56));
    reflection = int32_t(get32(b + 60));
    return true;
}
