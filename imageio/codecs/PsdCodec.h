// Photoshop codec: the sections of a file, its layer records and their channel data, the merged
// image, and the layered writer with its composite and PackBits rows.
#pragma once
#include "imageio/codecs/RowCodec.h"

#include <string>

namespace codec {

struct PsdChannel {
    int id = 0;            // -1 transparency, -2 user mask, 0.. colour channels
    uint32_t length = 0;   // bytes of the channel's data, its compression field included
};

struct PsdRecord {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<PsdChannel> channels;
    char key[4] = {'n', 'o', 'r', 'm'};
    uint8_t opacity = 255;
    uint8_t flags = 0;
    std::string name;
    bool empty() const { return bottom == top || right == left; }
};

struct PsdInfo {
    int channels = 0;
    int width = 0;
    int height = 0;
    int depth = 0;
    int mode = 0;
    int pixelFormat = 0;        // 101, 208, 108 or 24
    uint32_t palette[256] = {}; // the file's palette, or a grey ramp for greyscale and duotone
    int xDpi = 0;
    int yDpi = 0;
    std::vector<PsdRecord> records;
    size_t layerDataStart = 0;  // channel data of the first record
    size_t mergedStart = 0;     // the merged image's compression field
};

// A layer as the editor sees it: one per non-empty record, or the canvas alone.
struct PsdLayer {
    int width = 0;
    int height = 0;
    std::string name;
    bool visible = false;
    int x = 0;
    int y = 0;
    int transparency = 0;   // per cent, 0 opaque
    int mixOp = 0;          // the editor's blend mode 0..18
};

// Reads every section up to the merged image and checks it.
[[nodiscard]] Result psdReadInfo(std::span<const uint8_t> file, PsdInfo& info);
// The layers of the file: the canvas first when the first record covers it exactly, else the
// non-empty records in file order; the canvas alone (read from the merged image) when there are
// no records or all of them are empty.
std::vector<PsdLayer> psdLayers(const PsdInfo& info);
// Decodes into one pixel buffer per layer of psdLayers, each of that layer's size.
[[nodiscard]] Result psdDecode(std::span<const uint8_t> file, const PsdInfo& info,
                               std::span<uint32_t* const> pixels, Progress* progress);
// A preview sampled from the merged image.
[[nodiscard]] Result psdPreview(std::span<const uint8_t> file, const PsdInfo& info, PreviewTarget& target);

// Opacity byte and transparency per cent, as the layer records store them.
int psdTransparency(int opacity);
int psdOpacity(int transparency);
int psdMixOp(const char key[4]);
const char* psdKey(int mixOp);

// A layer to write, with its pixels (width x height, B, G, R, A).
struct PsdWriteLayer {
    PsdLayer layer;
    const uint32_t* pixels = nullptr;
};
// The blend of one layer pixel over the composite, by mix mode and transparency.
using PsdBlend = uint32_t (*)(uint32_t dst, uint32_t src, int mixOp, int transparency);
// Writes the layers (the first gives the canvas size) and their composite; compression 0 writes
// raw rows, any other value PackBits rows.
std::vector<uint8_t> psdEncode(std::span<const PsdWriteLayer> layers, unsigned xDpi, unsigned yDpi,
                               int compression, PsdBlend blend, Progress* progress);
// PackBits of one row; answers the bytes written.
size_t psdPackRow(ByteWriter& out, const uint8_t* row, size_t n);

} // namespace codec
