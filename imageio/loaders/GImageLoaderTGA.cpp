// The TGA loader over the Targa codec.
#include "imageio/loaders/GImageLoaderTGA.h"

#include "imageio/codecs/CodecAdaptor.h"
#include "imageio/loaders/GImage.h"
#include "imageio/codecs/TgaCodec.h"

// The default lives in the pool's instance and is copied into each new loader by createLoader.
GImageLoaderTGA::GImageLoaderTGA() { saveOptions.setInt("Compression", 0); }

ImageIoResult GImageLoaderTGA::readHeader(GStream& stream, GImage& image, GPreviewRequest* preview)
{
    // The header comes from the file's head; a preview needs the whole file.
    StreamedFile head(stream);
    FileBytes whole;
    std::span<const uint8_t> file;
    codec::TgaInfo info;
    ImageIoResult r = parseFromHead(head, whole, preview != nullptr, info, file,
                                    [&](std::span<const uint8_t> f, codec::TgaInfo& i) { return codec::tgaReadHeader(f, i); });
    // The canvas is added before the result is checked, so a header that gave its size and then
    // failed still leaves a canvas.
    if (info.sizeKnown) addCanvas(image, info.width, info.height);
    if (r != IoResult::Ok) return r;
    // The pixel format is recorded only after a successful parse.
    image.pixelFormat = int16_t(info.pixelFormat);
    if (!preview) return IoResult::Ok;
    PreviewBridge bridge(*preview);
    return bridge.done(codec::tgaPreview(file, info, bridge.target));
}

ImageIoResult GImageLoaderTGA::readImage(GStream& stream, GImage& image)
{
    // The header is parsed again, and tgaDecode fills the single layer's pixels.
    return decodeSingleLayer<codec::TgaInfo>(
        stream, image, [&](std::span<const uint8_t> f, codec::TgaInfo& i) { return codec::tgaReadHeader(f, i); },
        [](codec::ByteReader data, const codec::TgaInfo& i, uint32_t* pixels, codec::Progress* p) {
            return codec::tgaDecode(std::move(data), i, pixels, p);
        });
}

ImageIoResult GImageLoaderTGA::write(GStream& stream, GImage& image)
{
    // Targa stores width and height in 16-bit fields, hence the 65535 limit given to the check.
    if (ImageIoResult r = checkSingleArgb32(image, 65535)) return r;
    int32_t compression = 0;
    (void)saveOptions.getInt("Compression", compression);
    const GLayerDesc& l = image.layers[0];
    ImageProgress progress(image);
    // Only a Compression value of 1 asks for compression; 0, 2 or any other value writes the file
    // uncompressed.
    return writeWholeStream(stream, codec::tgaEncode(l.pixels, int(l.width), int(l.height), compression == 1, &progress));
}
