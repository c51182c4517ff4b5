// Small fixtures of the effect tests: maps filled with telling pixels, a progress recorder, and
// the string table the labels come from.
#pragma once
#include "model/pixels/EnvProgress.h"
#include "model/pixels/PixChannel.h"
#include "model/pixels/PixMapARGB32.h"

#include "libs/GCL/GStringTable.h"

#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace fxtest {

// A w x h map whose pixels differ in every byte from their neighbours (alpha too).
inline PixMapARGB32 patternMap(int w, int h, uint32_t seed = 1)
{
    PixMapARGB32 map(GSize(w, h));
    uint32_t v = seed * 2654435761u;
    for (int i = 0; i < w * h; ++i) {
        v = v * 1664525u + 1013904223u;
        map.data()[i] = v;
    }
    return map;
}

inline PixMapARGB32 filledMap(int w, int h, uint32_t argb)
{
    PixMapARGB32 map(GSize(w, h));
    map.fill(argb);
    return map;
}

inline std::vector<uint32_t> pixels(const PixMapARGB32& map)
{
    return std::vector<uint32_t>(map.data(), map.data() + size_t(map.width()) * size_t(map.height()));
}

// 0xAARRGGBB of red, green, blue and alpha.
constexpr uint32_t argb(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255)
{
    return a << 24 | r << 16 | g << 8 | b;
}

// Records the percentages the progress display is given while installed.
struct ProgressRecorder : EnvProgressDisplay {
    ProgressRecorder() { setEnvProgressDisplay(this); }
    ~ProgressRecorder() override { setEnvProgressDisplay(nullptr); }
    void setProgress(int percent, bool) override { shown.push_back(percent); }
    std::vector<int> shown;
};

inline void loadStrings()
{
    ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str()));
}

} // namespace fxtest
