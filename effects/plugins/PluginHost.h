// Running one filter plug-in on one layer's pixels through the published filter protocol.
#pragma once
#include "model/undo/ClipRect.h"

#include <cstdint>
#include <functional>

class PixMapARGB32;
class TCanvas;
class PixChannel;
struct FilterRecord;

using FilterEntry = void (*)(int16_t selector, FilterRecord* record, intptr_t* data, int16_t* result);

// What a run works on. The target is a copy of the source and receives the result; the source
// and the selection are only read.
struct PluginRunRecord {
    const PixMapARGB32* source = nullptr;
    PixMapARGB32* target = nullptr;
    const PixChannel* selection = nullptr;  // one byte a pixel, the layer's size on the background
    int32_t width = 0, height = 0;
    bool hasSelection = false;
    ClipRect area;  // the object's opaque pixels, or the selection's bounds on the background
    bool isObject = false;
    FilterEntry entryPoint = nullptr;
    intptr_t window = 0;
    const uint8_t* gammaTables = nullptr;  // 768 bytes: red, green, blue
    std::function<void(int done, int total)> progress;
    std::function<uint32_t(uint32_t rgb)> pickColor;  // 0x00RRGGBB in and out
    uint32_t colour1 = 0, colour2 = 0;                // 0x00RRGGBB
    int32_t hRes = 0x480000, vRes = 0x480000;
    uint8_t filterCaseInfo[7][4] = {};
};

namespace pluginhost {

// The rectangles of the protocol are 16-bit: larger layers are refused.
inline constexpr int kMaxSide = 32767;

// The protocol run: selectors parameters, prepare, start, continue until the plug-in asks for no
// more data, finish; then the last output is stored and, on the background with a selection,
// blended through it. True when the plug-in reported success and handed back nothing unusable
// (a foreign handle or buffer, a row length that does not fit its buffer); the target may be
// partly written either way. One run at a time: a run started inside another fails. Whatever
// the plug-in throws ends the run as failed, with its blocks freed.
bool runFilterPlugin(PluginRunRecord& record);

// Picks the filter case (1, 2 or 3) for the layer; false when none can be used.
bool chooseFilterCase(const uint8_t info[7][4], bool isObject, bool hasSelection, int& filterCase);

// Blocks the plug-ins allocated that are not freed yet (every run frees its own at its end).
int liveBlocks();

// A drawing surface handed to a plug-in (a preview in its dialog): while the object lives, the
// plug-in's displayPixels may draw on that canvas. Any other context a plug-in passes is refused
// and fails its run, so a plug-in cannot make the host write through a pointer of its choosing.
class HandedCanvas {
public:
    explicit HandedCanvas(TCanvas* canvas);
    ~HandedCanvas();
    HandedCanvas(const HandedCanvas&) = delete;
    HandedCanvas& operator=(const HandedCanvas&) = delete;

private:
    TCanvas* canvas_;
};

} // namespace pluginhost
