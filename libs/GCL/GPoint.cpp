// Integer point: stream form and text.
#include "libs/GCL/GPoint.h"

#include "libs/GCL/GStreamIO.h"
#include "libs/GCL/GString.h"

bool GPoint::write(GStream& stream) const { return writeRawPair(stream, x, y); }

bool GPoint::read(GStream& stream) { return readRawPair(stream, x, y); }

// Formats both int32_t coordinates with %d, so the point with x 3 and y -4 gives "(3, -4)".
GString GPoint::toString() const {
    GString s;
    s.format("(%d, %d)", x, y);
    return s;
}
