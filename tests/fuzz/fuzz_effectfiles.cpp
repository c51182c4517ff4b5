// libFuzzer target for the effects' data files; the first byte picks the format and the rest is
// the file's content. Reading must answer with records or none, never crash or hang; records that
// were read write back to bytes that read as the same records.
#include "effects/blur/ConvolutionPresets.h"
#include "effects/painting/CharMap.h"
#include "effects/painting/PenvaraPreset.h"
#include "effects/plugins/PiplReader.h"
#include "effects/stylize/BevelPresets.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A brush or paper BMP: a map of at most the cap a side, or an empty one.
void grayMap(const uint8_t* data, size_t size)
{
    CharMap map;
    map.loadBmpBytes(data, size);
    if (map.empty())
        return;
    if (map.width() > CharMap::kMaxSide || map.height() > CharMap::kMaxSide)
        std::abort();
    // Every value is readable.
    unsigned sum = 0;
    for (int y = 0; y < map.height(); ++y)
        sum += map.at(map.width() - 1, y);
    (void)sum;
}

// A painting preset file.
void paintingPreset(const uint8_t* data, size_t size)
{
    penvara::Preset preset;
    if (!penvara::parsePreset(data, size, preset))
        return;
    if (preset.brush.size() > 259 || preset.paper.size() > 259)
        std::abort();
    const std::string bytes = penvara::presetBytes(preset);
    penvara::Preset again;
    if (bytes.size() != penvara::kPresetFileSize ||
        !penvara::parsePreset(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), again) ||
        again.brush != preset.brush || again.paper != preset.paper || again.values != preset.values)
        std::abort();
}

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

// The user filter's kernels ("fx/filtermatrix.dat").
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

// A filter plug-in module's file: its ".pipl" section found and read, every record readable.
void pluginModule(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> section;
    if (pipl::readElfSection(pipl::MemorySource(data, size), ".pipl", section) && section.size() > pipl::kMaxSectionSize)
        std::abort();
    // The section reader also gets the raw bytes, as if they were a section.
    for (const std::vector<uint8_t>& bytes : {section, std::vector<uint8_t>(data, data + size)})
        for (const auto& record : pipl::readSection(bytes.data(), bytes.size()))
            if (record->name.length() > 255 || record->category.length() > 255 ||
                record->entryName.length() >= int32_t(bytes.size()))
                std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    switch (data[0]) {
    case 0: bevelPresets(data + 1, size - 1); break;
    case 1: grayMap(data + 1, size - 1); break;
    case 2: paintingPreset(data + 1, size - 1); break;
    case 3: convolutionPresets(data + 1, size - 1); break;
    case 4: pluginModule(data + 1, size - 1); break;
    default: break;
    }
    return 0;
}
