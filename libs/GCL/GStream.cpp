// The shared part of GStream: formatted output and the state query.
#include "libs/GCL/GStream.h"

#include <cstdarg>

#include "libs/GCL/GString.h"

GStream::~GStream() = default;

int32_t GStream::printf(const char* fmt, ...) {
    GString text;
    va_list args;
    va_start(args, fmt);
    text.vformat(fmt, args);
    va_end(args);
    return write(text.c_str(), text.length());
}

bool GStream::isGood() {
    return !hasError();
}
