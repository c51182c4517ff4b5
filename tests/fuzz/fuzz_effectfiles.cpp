// libFuzzer target for the effects' data files: the first byte picks the format, the rest is the
// file's content. Reading must answer with what the file holds, never crash, hang or take memory
// the file does not justify; what was read writes back to bytes that read as the same.
//   0: the user filter's kernels ("fx/filtermatrix.dat").
#include "effects/blur/ConvolutionPresets.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void convolutionPresets(const uint8_t* data, size_t size)
{
    GParamSetVector presets;
    parseConvolutionPresets(data, size, presets);
    if (presets.size() != size / kConvolutionRecordSize)
        std::abort();
    for (const GParamSet* set : presets)
        if (set->name().length() > 255)
            std::abort();
    const std::vector<uint8_t> bytes = convolutionPresetBytes(presets);
    GParamSetVector again;
    parseConvolutionPresets(bytes.data(), bytes.size(), again);
    if (again.size() != presets.size() || convolutionPresetBytes(again) != bytes)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    switch (data[0]) {
    case 0:
        convolutionPresets(data + 1, size - 1);
        break;
    default:
        break;
    }
    return 0;
}
