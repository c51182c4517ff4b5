// Reading a small file of ours whole (settings, skins, brushes, presets, ...), safely.
#pragma once
#include "libs/GCL/GFileIdentity.h"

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
} // namespace smallfile

enum class GSmallFileRead {
    Read,     // bytes hold the whole file
    Missing,  // nothing lies under the path (or a folder on the way is missing)
    Refused,  // something lies there that is not a readable plain file within the cap: it reads
              // as damaged and must never be written over
};

// Reads the file at path whole into bytes (emptied first). The open never waits (a pipe, a
// device), only a plain file is read (links are followed, so a link to a device is refused),
// and no more than cap bytes are read, also from a file that grows meanwhile. identity, when
// given, receives the identity of the very file read.
[[nodiscard]] GSmallFileRead readSmallFile(const std::string& path, std::uint64_t cap, std::string& bytes,
                                           GFileIdentity* identity = nullptr);
