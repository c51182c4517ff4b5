// The Exif block of a losslessly turned or mirrored JPEG kept current: its size entries, its
// orientation and its thumbnail turned the same way; a JFIF segment beside it is dropped.
#pragma once
#include <cstdint>
#include <vector>

// Works on the transformed JPEG's bytes (transform = the lossless transform code that made them).
// A file without an Exif block is left as it is. False when the markers before the scan cannot be
// walked; the bytes are then unchanged.
bool refreshExifAfterTransform(std::vector<std::uint8_t>& jpeg, int transform);
