// Integer size (width, height) with its little- and big-endian stream forms.
#pragma once
#include <cstdint>

// Same layout as GPoint: width then height.
struct GSize {
    int32_t width = 0;
    int32_t height = 0;

    constexpr GSize() = default;
    constexpr GSize(int32_t w, int32_t h) : width(w), height(h) {}

    friend constexpr bool operator==(const GSize&, const GSize&) = default;
};
