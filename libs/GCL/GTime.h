// GTime, a calendar time in whole seconds since 1 January 1970 UTC.
#pragma once
#include <ctime>

#include "libs/GCL/GString.h"

class GTime {
public:
    GTime() = default;
    explicit GTime(time_t t) : seconds(t) {}
    GTime(const GTime&) = default;
    GTime& operator=(const GTime& other) { return assign(other); }
    virtual ~GTime() = default;

    static GTime now();

    GTime& assign(const GTime& other) {
        seconds = other.seconds;
        return *this;
    }
    // The local time by strftime with fmt (at most 255 characters).
    GString format(const char* fmt) const;
    // this minus other, in seconds.
    double secondsSince(const GTime& other) const { return double(seconds) - double(other.seconds); }

    // The stored form: the seconds as a decimal text without fraction. Always true.
    virtual bool toString(GString& out) const;
    // The seconds from a decimal text, fraction dropped (text without a number gives 0). Always true.
    virtual bool fromString(const GString& text);

    time_t seconds = 0;
};
