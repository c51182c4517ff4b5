// The painting preset file: "PNVR", the brush and paper names in 260-byte fields ending at their
// first zero byte, then the 27 integer settings as 32-bit little-endian values (632 bytes).
#pragma once
#include "effects/painting/PenvaraRender.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace penvara {

constexpr size_t kPresetFileSize = 632;
constexpr size_t kPresetNameField = 260;

struct Preset {
    std::string brush;
    std::string paper;
    Settings values{};
};

// Reads a preset over what `into` holds: nothing without the magic; of a short file the fields
// it holds whole (the rest stays as it was). False without the magic.
bool parsePreset(const uint8_t* data, size_t size, Preset& into);
// The 632 bytes of the file; names longer than 259 bytes are cut at a character boundary.
std::string presetBytes(const Preset& preset);

// Whether a typed preset name may become a file name in the presets folder: not empty, no path
// separator, no "..", no leading ".", no control characters.
bool isPresetFileName(const std::string& name);

} // namespace penvara
