// The bevel presets file format: "BEV1", a signed 32-bit record count and 108-byte records (106
// bytes of settings, 2 zero bytes), little-endian. Header-only and free of project includes, so
// that the generator of the shipped presets writes the same bytes.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

struct BevelPreset {
    int32_t direction = 0;
    int32_t bevelW = 10;
    int32_t depth = 75;
    int32_t envLight = 50;
    int32_t smooth = 100;
    int32_t glanz = 100;
    int32_t inclination = 0;
    int32_t metal = 0;
    int32_t color = 0xFFFFFF;
    int32_t bevelNr = 0;
    // Zero-terminated, at most 63 characters.
    char name[64] = {};
    uint8_t edge = 1;
    // 1: saved by the user and may be deleted; 0: protected.
    uint8_t user = 1;

    void setName(const std::string& text)
    {
        std::memset(name, 0, sizeof name);
        std::memcpy(name, text.data(), std::min(text.size(), sizeof name - 1));
    }
};

constexpr size_t kBevelRecordBytes = 106;
constexpr size_t kBevelRecordStride = 108;

namespace bevelformat {

inline constexpr uint8_t kMagic[4] = {'B', 'E', 'V', '1'};

inline int32_t readInt(const uint8_t* at)
{
    return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

inline void writeInt(std::vector<uint8_t>& out, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(uint32_t(value) >> (8 * i)));
}

} // namespace bevelformat

// The records of a presets file's bytes: none unless it starts with "BEV1"; a count beyond the
// records present gives the complete ones; a negative count gives none. A name without its zero
// byte ends at 63 characters.
inline std::vector<BevelPreset> readBevelPresets(const uint8_t* data, size_t size)
{
    std::vector<BevelPreset> out;
    if (size < 8 || std::memcmp(data, bevelformat::kMagic, 4) != 0)
        return out;
    const int32_t count = bevelformat::readInt(data + 4);
    size_t at = 8;
    for (int32_t i = 0; i < count && at + kBevelRecordBytes <= size; ++i, at += kBevelRecordStride) {
        const uint8_t* r = data + at;
        BevelPreset p;
        int32_t* fields[] = {&p.direction, &p.bevelW, &p.depth, &p.envLight, &p.smooth,
                             &p.glanz,     &p.inclination, &p.metal, &p.color, &p.bevelNr};
        for (size_t f = 0; f < std::size(fields); ++f)
            *fields[f] = bevelformat::readInt(r + 4 * f);
        std::memcpy(p.name, r + 40, 63);
        p.name[63] = 0;
        p.edge = r[104];
        p.user = r[105];
        out.push_back(p);
    }
    return out;
}

inline std::vector<uint8_t> bevelPresetBytes(const std::vector<BevelPreset>& presets)
{
    std::vector<uint8_t> out(bevelformat::kMagic, bevelformat::kMagic + 4);
    bevelformat::writeInt(out, int32_t(presets.size()));
    for (const BevelPreset& p : presets) {
        for (int32_t v : {p.direction, p.bevelW, p.depth, p.envLight, p.smooth, p.glanz, p.inclination, p.metal,
                          p.color, p.bevelNr})
            bevelformat::writeInt(out, v);
        out.insert(out.end(), p.name, p.name + 64);
        out.push_back(p.edge);
        out.push_back(p.user);
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}
