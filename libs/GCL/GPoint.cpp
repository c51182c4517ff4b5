// Integer point: stream form and text.
#include "libs/GCL/GPoint.h"

#include "libs/GCL/GStreamIO.h"
#include "libs/GCL/GString.h"

bool GPoint::write(GStream& stream) const {
    const bool okX = writeRaw(stream, x);
    const bool okY = writeRaw(stream, y);
    return okX && okY;
}

bool GPoint::read(GStream& stream) {
    int32_t px = 0, py = 0;
    const bool okX = readRaw(stream, px);
    const bool okY = readRaw(stream, py);
    if (!okX || !okY)
        return false;
    x = px;
    y = py;
    return true;
}

GString GPoint::toString() const {
    GString s;
    s.format("(%d, %d)", x, y);
    return s;
}
