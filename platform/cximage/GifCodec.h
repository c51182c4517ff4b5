// GIF reading over giflib and writing in three ways: giflib's LZW, and two encoders of our own
// whose code streams stay valid GIF: literal codes only ("uncompressed") and runs built from the
// codes the decoder's table grows.
#pragma once
#include "platform/cximage/CxImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cxgif {

// The first picture of a GIF file on its logical screen; transparent and uncovered pixels have
// alpha 0. False with an error text when the file cannot be decoded.
bool decode(const std::vector<uint8_t>& file, CxImage::Pixels& out, std::string& error);
// An 8-bit picture (index and palette) as a GIF file with the given option (CxImage::GifOption).
bool encode(const CxImage::Pixels& px, int option, std::vector<uint8_t>& out);
// The code stream (minimum code size 8) of the indices, in data sub-blocks ending with a zero
// block, for the two encoders of our own.
std::vector<uint8_t> encodeCodes(const uint8_t* index, size_t count, bool runs);

} // namespace cxgif
