// The user filter's named kernels, kept in "fx/filtermatrix.dat": fixed records of 368 bytes,
// little-endian, no header: a 256-byte name field, 25 weights, divisor, bias and 4 unused bytes.
#pragma once
#include "libs/GCL/GParamSet.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kConvolutionRecordSize = 368;

// Appends one set per whole record (its name, "Kernel", "Divisor", "Bias" as stored); a record
// cut short at the end is dropped. A name field without a zero byte gives its first 255 bytes.
void parseConvolutionPresets(const uint8_t* data, size_t size, GParamSetVector& presets);
// The records of the sets in order; names longer than 255 bytes are cut to that, missing values
// written as the identity kernel, divisor 1, bias 0.
std::vector<uint8_t> convolutionPresetBytes(const GParamSetVector& presets);

// The file's presets appended to the vector; a missing or unreadable file gives none.
void loadConvolutionPresets(const std::string& path, GParamSetVector& presets);
// Replaces the file through a temporary one, so a failed write leaves it as it was; false then.
[[nodiscard]] bool saveConvolutionPresets(const std::string& path, const GParamSetVector& presets);
// The presets file of the data folder ("" when the folder cannot be had).
std::string convolutionPresetsPath();
