// The TGA loader over the Targa codec.
#include "imageio/GImageLoaderTGA.h"

#include "imageio/CodecAdaptor.h"
#include "imageio/GImage.h"
#include "imageio/TgaCodec.h"

GImageLoaderTGA::GImageLoaderTGA() { saveOptions.setInt("Compression", 0); }

ImageIoResult GImageLoaderTGA::readHeader(GStream& stream, GImage& image, GPreviewRequest* preview)
{
    std::vector<uint8_t> file;
    if (!readWholeStream(stream, file)) return IoResult::ReadWriteFailure;
    codec::TgaInfo info;
    codec::Result r = codec::tgaReadHeader(file, info);
    if (info.sizeKnown) addCanvas(image, info.width, info.height);
    if (r != codec::Ok) return ImageIoResult(r);
    image.pixelFormat = int16_t(info.pixelFormat);
    if (!preview) return IoResult::Ok;
    PreviewBridge bridge(*preview);
    return bridge.done(codec::tgaPreview(file, info, bridge.target));
}

ImageIoResult GImageLoaderTGA::readImage(GStream& stream, GImage& image)
{
    std::vector<uint8_t> file;
    if (!readWholeStream(stream, file)) return IoResult::ReadWriteFailure;
    codec::TgaInfo info;
    if (codec::Result r = codec::tgaReadHeader(file, info); r != codec::Ok) return ImageIoResult(r);
    if (ImageIoResult r = checkTarget(image, info.width, info.height)) return r;
    ImageProgress progress(image);
    return ImageIoResult(codec::tgaDecode(file, info, image.layers[0].pixels, &progress));
}

ImageIoResult GImageLoaderTGA::write(GStream& stream, GImage& image)
{
    if (ImageIoResult r = checkSingleArgb32(image, 65535)) return r;
    int32_t compression = 0;
    (void)saveOptions.getInt("Compression", compression);
    const GLayerDesc& l = image.layers[0];
    ImageProgress progress(image);
    return writeWholeStream(stream, codec::tgaEncode(l.pixels, int(l.width), int(l.height), compression == 1, &progress));
}
