// The 68 samples of the effect browser: which effect and preset each starts, and its caption.
// Item 0 shows the original picture and starts nothing.
#pragma once
#include <array>
#include <cstdint>

struct BrowserSample {
    int16_t effectId;  // -1: none
    int16_t preset;    // -1 keeps the effect's current parameters
    int32_t captionId;
    const char* suffix;  // "", " (1)", " (2)", " (3)"
};

inline constexpr int kBrowserSampleCount = 68;

// The table, by item index.
const std::array<BrowserSample, kBrowserSampleCount>& browserSamples();
