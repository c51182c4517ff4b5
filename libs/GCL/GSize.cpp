// Integer size: stream forms in machine and big-endian order, and text.
#include "libs/GCL/GSize.h"

#include "libs/GCL/GStreamIO.h"
#include "libs/GCL/GString.h"

// Each form answers whether every byte moved, not only the stream's state afterwards: a write cut
// short or a truncated stream must not pass as a stored size.

bool GSize::write(GStream& stream) const { return writeRawPair(stream, width, height) && stream.isGood(); }

bool GSize::read(GStream& stream) {
    int32_t w = 0, h = 0;
    if (!readRawPair(stream, w, h) || !stream.isGood())
        return false;
    width = w;
    height = h;
    return true;
}

bool GSize::writeBigEndian(GStream& stream) const {
    const bool okW = writeInt32BE(stream, width);
    const bool okH = writeInt32BE(stream, height);
    return okW && okH && stream.isGood();
}

bool GSize::readBigEndian(GStream& stream) {
    int32_t w = 0, h = 0;
    const bool okW = readInt32BE(stream, w);
    const bool okH = readInt32BE(stream, h);
    if (!okW || !okH || !stream.isGood())
        return false;
    width = w;
    height = h;
    return true;
}

GString GSize::toString() const {
    GString s;
    s.format("(%d, %d)", width, height);
    return s;
}
