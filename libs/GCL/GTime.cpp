// GTime.
#include "libs/GCL/GTime.h"

#include <cmath>

GTime GTime::now() {
    return GTime(std::time(nullptr));
}

GString GTime::format(const char* fmt) const {
    char buffer[256];
    struct tm local;
    const time_t t = seconds;
    if (!fmt || !::localtime_r(&t, &local))
        return GString("");
    const size_t n = std::strftime(buffer, sizeof buffer, fmt, &local);
    // strftime answers 0 when the text does not fit, leaving the buffer unspecified, so an
    // overlong result formats as "".
    buffer[n < sizeof buffer ? n : 0] = 0;
    return GString(buffer);
}

bool GTime::toString(GString& out) const {
    out = GString(double(seconds), 0);
    return true;
}

bool GTime::fromString(const GString& text) {
    double value = 0;
    (void)text.toDouble(value);
    // Out-of-range or not-a-number texts give 0 rather than an undefined conversion.
    if (!std::isfinite(value) || std::fabs(value) > 9.0e15)
        value = 0;
    // trunc cuts toward zero: "12.9" gives 12 and "-3.7" gives -3.
    seconds = time_t(std::trunc(value));
    return true;
}
