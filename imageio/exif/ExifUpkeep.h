// Keeping an Exif segment consistent with the picture it is saved with.
#pragma once
#include <cstdint>
#include <vector>

// Refreshes a raw Exif segment (2-byte big-endian length counting itself, "Exif" 0 0, TIFF
// structure; malloc'd) for a picture of width x height 32-bit pixels: rewrites ExifImageWidth and
// ExifImageHeight, and with `regenerate` replaces the embedded thumbnail by one of at most 160 x 120
// sampled from the pixels (quality 75), correcting the segment length and the thumbnail length entry.
// A thumbnail that would make the segment exceed the 65535 bytes a JPEG marker can hold is left out.
// `transform` is the lossless transform code: with 1..7 the pixels are ignored, the orientation entry
// is turned along and the thumbnail is transformed the same way; a segment that would outgrow one
// marker keeps its old thumbnail. A thumbnail is only what the IFD1 entries 513 and 514 point at.
// Answers the new thumbnail's byte count when the length entry was rewritten, else 0. The segment
// pointer is replaced when the segment changes size.
int updateExifSegment(std::uint8_t** segment, const std::uint32_t* pixels, int width, int height, int transform,
                      bool regenerate);

// Encodes 32-bit pixels (B,G,R,A) as a baseline JPEG without JFIF header, no chroma subsampling.
// Empty on failure.
std::vector<std::uint8_t> encodeJpegToMemory(const std::uint32_t* pixels, int width, int height, int quality);
