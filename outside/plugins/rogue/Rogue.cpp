// Sample filters that break the rules in ways a host must survive: one throws something that is
// no standard exception, one asks the host to draw on a surface it never handed out.
#include "outside/plugins/PMFilterPlugin.h"
#include "outside/plugins/PMPiplSection.h"
#include "outside/plugins/SampleLog.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr pmpipl::Filter kThrows{"Throws", "Samples", "ThrowsMain", pmpipl::kPlainCases};
PM_FILTER_DESCRIPTION(kThrowsPipl, kThrows);
constexpr pmpipl::Filter kDraws{"Draws", "Samples", "DrawsMain", pmpipl::kPlainCases};
PM_FILTER_DESCRIPTION(kDrawsPipl, kDraws);

// The surface to draw on: the address in PM_SAMPLE_SURFACE (hexadecimal) when set, else one
// made up (the record's own address).
void* surface(FilterRecord* fr)
{
    const char* given = std::getenv("PM_SAMPLE_SURFACE");
    return given ? reinterpret_cast<void*>(std::strtoull(given, nullptr, 16)) : static_cast<void*>(fr);
}

} // namespace

PM_SAMPLE_LOG_EXPORT

extern "C" __attribute__((visibility("default"))) void ThrowsMain(int16_t selector, FilterRecord* fr, intptr_t*,
                                                                  int16_t* result)
{
    sample::note(selector, fr);
    *result = noErr;
    if (selector == filterSelectorStart)
        throw 7;
}

// Shows a 2 x 2 map of pure red at (1, 1) of the surface when started.
extern "C" __attribute__((visibility("default"))) void DrawsMain(int16_t selector, FilterRecord* fr, intptr_t*,
                                                                 int16_t* result)
{
    sample::note(selector, fr);
    *result = noErr;
    if (selector == filterSelectorStart) {
        static const uint8_t red[12] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
        PSPixelMap map{};
        map.bounds = PMRect{0, 0, 2, 2};
        map.imageMode = plugInModeRGBColor;
        map.rowBytes = 6;
        map.colBytes = 3;
        map.planeBytes = 1;
        map.baseAddr = const_cast<uint8_t*>(red);
        const PMRect rect{0, 0, 2, 2};
        const OSErr shown = fr->displayPixels(&map, &rect, 1, 1, surface(fr));
        sample::log() += " shown=" + std::to_string(shown);
        sample::clearRects(fr);
    }
}
