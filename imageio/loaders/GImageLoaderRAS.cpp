// The RAS loader over the Sun raster codec.
#include "imageio/loaders/GImageLoaderRAS.h"

#include "imageio/codecs/CodecAdaptor.h"
#include "imageio/loaders/GImage.h"
#include "imageio/codecs/RasCodec.h"

ImageIoResult GImageLoaderRAS::readHeader(GStream& stream, GImage& image, GPreviewRequest* preview)
{
    // The header comes from the file's head; a preview needs the whole file.
    StreamedFile head(stream);
    // whole and file are handed to parseFromHead. file is the span the preview decodes from, and
    // whole is declared here so that it outlives that decode.
    FileBytes whole;
    std::span<const uint8_t> file;
    codec::RasInfo info;
    ImageIoResult r = parseFromHead(head, whole, preview != nullptr, info, file,
                                    [&](std::span<const uint8_t> f, codec::RasInfo& i) { return codec::rasReadHeader(f, i); });
    // The canvas is added whenever the size was read, even when the parse then fails, so the image
    // can carry a canvas alongside an error result.
    if (info.sizeKnown) {
        addCanvas(image, info.width, info.height);
        // Both resolutions are set to 0.
        image.xDpi = image.yDpi = 0;
    }
    if (r != IoResult::Ok) return r;
    image.pixelFormat = int16_t(info.pixelFormat);
    if (!preview) return IoResult::Ok;
    PreviewBridge bridge(*preview);
    return bridge.done(codec::rasPreview(file, info, bridge.target));
}

ImageIoResult GImageLoaderRAS::readImage(GStream& stream, GImage& image)
{
    // The header is parsed again from the stream, and rasDecode fills the single layer's pixels.
    return decodeSingleLayer<codec::RasInfo>(
        stream, image, [&](std::span<const uint8_t> f, codec::RasInfo& i) { return codec::rasReadHeader(f, i); },
        [](codec::ByteReader data, const codec::RasInfo& i, uint32_t* pixels, codec::Progress* p) {
            return codec::rasDecode(std::move(data), i, pixels, p);
        });
}

ImageIoResult GImageLoaderRAS::write(GStream& stream, GImage& image)
{
    // A nonzero result from the single-layer 32-bit check is returned as it is.
    if (ImageIoResult r = checkSingleArgb32(image, 0x7FFFFFFF / 4)) return r;
    const GLayerDesc& l = image.layers[0];
    // 3 bytes per written pixel: 40000 by 40000 needs 4800000000 bytes, which is more than
    // 0xFFFFFFF0, so the image is refused.
    if (uint64_t(l.width) * 3 * l.height > 0xFFFFFFF0u) return IoResult::BadHeader; // the length field is 32 bits
    ImageProgress progress(image);
    return writeWholeStream(stream, codec::rasEncode(l.pixels, int(l.width), int(l.height), &progress));
}
