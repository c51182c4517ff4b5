// Reading a small file of ours whole (settings, skins, brushes, presets, ...), safely.
#pragma once
#include "libs/GCL/GFileIdentity.h"
#include "platform/win32/PlainFile.h"

#include <cstdint>
#include <string>

// The largest file of each kind that is read. Anything larger is not one of ours (or was
// damaged into something else): reading it would only cost time and memory.
namespace smallfile {
inline constexpr std::uint64_t kSettingsCap = 16u << 20;      // settings ini (print layouts too), counters
inline constexpr std::uint64_t kSkinCap = 8u << 20;           // skin and other XML documents
inline constexpr std::uint64_t kBrushesCap = 256u << 20;      // brush list and brush tips
inline constexpr std::uint64_t kPresetsCap = 64u << 20;       // effect and painting presets
inline constexpr std::uint64_t kGradientCap = 16u << 20;      // one gradient file
inline constexpr std::uint64_t kAlbumCap = 64u << 20;         // one album
inline constexpr std::uint64_t kDescriptionsCap = 16u << 20;  // a folder's picture descriptions
inline constexpr std::uint64_t kScriptCap = 4u << 20;         // a batch script
inline constexpr std::uint64_t kManifestCap = 1u << 20;       // an update's manifest
inline constexpr std::uint64_t kStringTableCap = 4u << 20;    // the string table
} // namespace smallfile

// Read, Missing or Refused, as the platform's reader answers.
using GSmallFileRead = pmwin32::PlainFileRead;

// Reads the file at path whole into bytes, as pmwin32::readPlainFile does: the open never waits,
// only a plain file within cap bytes is read. identity, when given, receives the identity of the
// very file read.
[[nodiscard]] GSmallFileRead readSmallFile(const std::string& path, std::uint64_t cap, std::string& bytes,
                                           GFileIdentity* identity = nullptr);
