// The 64-byte block of a text object's alignment, colour, shadow and bevel settings.
#pragma once

#include <cstdint>

class GStream;

// Copied as a whole between the text tool, the text-effects dialog and the text object, and stored
// unchanged in the text object's stream form. Colours hold blue in bits 0-7, green in 8-15 and red
// in 16-23.
struct TextEffectSettings {
    uint8_t alignment = 2; // 1 left, 2 centred, 3 right
    uint8_t reserved0[3] = {0, 0, 0};
    uint32_t textColour = 0;
    uint8_t shadowOn = 0;
    uint8_t reserved1[3] = {0, 0, 0};
    int32_t shadowDistance = 0;     // pixels, 0-100
    int32_t shadowDirection = 0;    // degrees, 0 up, 90 right
    int32_t shadowTransparency = 0; // per cent, 0-99
    uint32_t shadowColour = 0;
    int32_t shadowBlur = 0;         // edge blur in pixels, 0-100
    uint8_t bevelOn = 0;
    uint8_t reserved2[3] = {0, 0, 0};
    int32_t edgeForm = 0;           // 0-6
    int32_t lightDirection = 0;     // degrees
    int32_t bevelWidth = 4;         // pixels, 1-32
    int32_t incidence = 0;          // degrees, 0-90
    int32_t depth = 1;              // 1-100
    int32_t shine = 0;              // 0-1000
    int32_t reflection = 0;         // 0-255

    static constexpr int kStreamSize = 64;

    // Each field little-endian at its offset, the reserved bytes as they are.
    [[nodiscard]] bool writeToStream(GStream &stream) const;
    [[nodiscard]] bool readFromStream(GStream &stream);

    bool operator==(const TextEffectSettings &) const = default;
};

static_assert(sizeof(TextEffectSettings) == TextEffectSettings::kStreamSize);
