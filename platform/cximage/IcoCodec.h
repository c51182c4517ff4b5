// Windows icon reading (bitmap and PNG entries) and writing (one 32-bit bitmap entry with its mask).
#pragma once
#include "platform/cximage/CxImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cxico {

// The largest entry of an icon file (the deepest of equal sizes) as 32-bit pixels; transparent
// pixels have alpha 0. bpp tells the entry's depth (24 for 32-bit entries, alpha kept apart).
bool decode(const std::vector<uint8_t>& file, CxImage::Pixels& out, std::string& error);
// One entry of up to 256 x 256 pixels: 32 bits with alpha and an AND mask of the pixels whose
// alpha is 0.
bool encode(const CxImage::Pixels& px, std::vector<uint8_t>& out);

} // namespace cxico
