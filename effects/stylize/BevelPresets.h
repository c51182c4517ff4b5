// The bevel presets of the highlight effect: named settings kept in one binary file, "BEV1", a
// record count and 108-byte records (106 bytes of settings, 2 zero bytes).
#pragma once
#include <cstddef>
#include <cstdint>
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

    void setName(const std::string& text);
};

constexpr size_t kBevelRecordBytes = 106;
constexpr size_t kBevelRecordStride = 108;

// The records of a presets file's bytes: none unless it starts with "BEV1"; a count beyond the
// records present gives the complete ones; a negative count gives none. A name without its zero
// byte ends at 63 characters.
std::vector<BevelPreset> readBevelPresets(const uint8_t* data, size_t size);
std::vector<uint8_t> bevelPresetBytes(const std::vector<BevelPreset>& presets);

// The presets file at a path: a missing, unreadable or foreign file reads as no presets. Writing
// goes through a temporary file renamed over the old one, so a failed write keeps the old file.
std::vector<BevelPreset> loadBevelFile(const std::string& path);
bool saveBevelFile(const std::string& path, const std::vector<BevelPreset>& presets);
// The user's presets file in the data folder, seeded from the shipped one.
std::string bevelPresetsPath();
