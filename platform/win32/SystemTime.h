// SYSTEMTIME, the broken-down calendar time that file times are handed over in.
#pragma once
#include <cstdint>

struct SYSTEMTIME {
    std::uint16_t wYear = 0;          // full year, e.g. 2024
    std::uint16_t wMonth = 0;         // 1 to 12
    std::uint16_t wDayOfWeek = 0;     // 0 Sunday to 6 Saturday
    std::uint16_t wDay = 0;           // 1 to 31
    std::uint16_t wHour = 0;
    std::uint16_t wMinute = 0;
    std::uint16_t wSecond = 0;
    std::uint16_t wMilliseconds = 0;
};
