// The GIF loader: the kit reads; the writer quantizes to 256 colours with error diffusion.
#include "imageio/loaders/GImageLoaderGIF.h"

#include "imageio/loaders/GImage.h"
#include "model/pixels/ColorQuantizer.h"
#include "platform/cximage/CxImage.h"

// The default 1 falls to the last branch of the mapping in write, so a fresh loader saves LZW.
GImageLoaderGIF::GImageLoaderGIF() { saveOptions.setInt("Compression", 1); }

void GImageLoaderGIF::addEncodingLimits(const GImage&, GEncodingLimits& limits) const
{
    limits.push_back({GEncodingLimit::Max256Colours, 1});
}

ImageIoResult GImageLoaderGIF::write(const GString& fileName, GImage& image)
{
    if (image.layers.empty()) return IoResult::WrongLayerCount;
    const GLayerDesc& l = image.layers[0];
    // Only the first descriptor is written, and only when it is 32-bit with pixels; anything else
    // gives WrongPixelFormat before the kit is touched.
    if (l.pixelFormat != 32 || !l.pixels) return IoResult::WrongPixelFormat;
    CxImage kit;
    if (!kit.createFromArgb32(l.pixels, int(l.width), int(l.height))) return IoResult::NoMemory;
    // The quantizer builds its colour table from a local vector of the kit's bitmap bytes. That
    // table, 256 entries of 4 bytes, then drives the kit's reduction to 8 bits.
    ColorQuantizer quantizer(256, 8);
    std::vector<uint8_t> dib = kit.dib();
    if (!quantizer.processImage(dib.data())) return IoResult::CodecError;
    uint8_t palette[256 * 4] = {};
    quantizer.setColorTable(palette);
    if (!kit.decreaseBpp8(palette, true)) return IoResult::CodecError;
    // A missing option leaves 1. The mapping below goes by value: 0 gives uncompressed, 2
    // run-length, and every other value LZW.
    int32_t compression = 1;
    (void)saveOptions.getInt("Compression", compression);
    // The kit's options: 0 LZW, 1 none, 2 run-length.
    kit.setCodecOption(compression == 0 ? CxImage::GifUncompressed : compression == 2 ? CxImage::GifRunLength : CxImage::GifLzw);
    return kit.save(fileName.c_str(), CxImage::TypeGif) ? IoResult::Ok : IoResult::CodecError;
}
