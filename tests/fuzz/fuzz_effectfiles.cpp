// libFuzzer target for the effects' data files; the first byte picks the format and the rest is
// the file's content. Reading must answer with records or none, never crash or hang; records that
// were read write back to bytes that read as the same records.
#include "effects/stylize/BevelPresets.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void bevelPresets(const uint8_t* data, size_t size)
{
    const std::vector<BevelPreset> presets = readBevelPresets(data, size);
    const std::vector<uint8_t> bytes = bevelPresetBytes(presets);
    const std::vector<BevelPreset> again = readBevelPresets(bytes.data(), bytes.size());
    if (again.size() != presets.size() || bevelPresetBytes(again) != bytes)
        std::abort();
    for (const BevelPreset& p : presets)
        if (std::memchr(p.name, 0, sizeof p.name) == nullptr)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    switch (data[0]) {
    case 0: bevelPresets(data + 1, size - 1); break;
    default: break;
    }
    return 0;
}
