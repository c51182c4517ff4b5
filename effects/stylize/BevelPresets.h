// The bevel presets of the highlight effect in their file.
#pragma once
#include "effects/stylize/BevelPresetFormat.h"

#include <string>
#include <vector>

// The presets file at a path: a missing, unreadable or foreign file reads as no presets. Writing
// goes through a temporary file renamed over the old one, so a failed write keeps the old file.
std::vector<BevelPreset> loadBevelFile(const std::string& path);
bool saveBevelFile(const std::string& path, const std::vector<BevelPreset>& presets);
// The user's presets file in the data folder, seeded from the shipped one.
std::string bevelPresetsPath();
