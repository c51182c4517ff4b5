// One laid-out line of a text object: its width and height in pixels.
#pragma once
#include "libs/GCL/GVector.h"

#include <cstdint>

struct TextLine {
    std::int32_t width = 0;
    std::int32_t height = 0;
    TextLine() = default;
    TextLine(std::int32_t w, std::int32_t h) : width(w), height(h) {}
    bool operator==(const TextLine&) const = default;
};

using TextLineVector = GVector<TextLine>;
