// The PCX loader over the Paintbrush codec.
#include "imageio/loaders/GImageLoaderPCX.h"

#include "imageio/codecs/CodecAdaptor.h"
#include "imageio/loaders/GImage.h"
#include "imageio/codecs/PcxCodec.h"

ImageIoResult GImageLoaderPCX::readHeader(GStream& stream, GImage& image, GPreviewRequest* preview)
{
    FileBytes file;
    if (!readWholeStream(stream, file)) return IoResult::ReadWriteFailure;
    codec::PcxInfo info;
    codec::Result r = codec::pcxReadHeader(file, info);
    // The canvas and its resolution are added when the header gave a positive size, even if
    // pcxReadHeader failed. The pixel format is set only on success.
    if (info.sizeKnown && info.width > 0 && info.height > 0) {
        addCanvas(image, info.width, info.height);
        image.xDpi = uint32_t(info.xDpi);
        image.yDpi = uint32_t(info.yDpi);
    }
    if (r != codec::Ok) return ImageIoResult(r);
    image.pixelFormat = int16_t(info.pixelFormat);
    if (!preview) return IoResult::Ok;
    PreviewBridge bridge(*preview);
    return bridge.done(codec::pcxPreview(file, info, bridge.target));
}

ImageIoResult GImageLoaderPCX::readImage(GStream& stream, GImage& image)
{
    // The whole stream is read and the header parsed again; nothing from readHeader is reused.
    FileBytes file;
    if (!readWholeStream(stream, file)) return IoResult::ReadWriteFailure;
    codec::PcxInfo info;
    if (codec::Result r = codec::pcxReadHeader(file, info); r != codec::Ok) return ImageIoResult(r);
    // A non-Ok checkTarget result for the header's size stops the read before decoding into the
    // first descriptor.
    if (ImageIoResult r = checkTarget(image, info.width, info.height)) return r;
    ImageProgress progress(image);
    return ImageIoResult(codec::pcxDecode(file, info, image.layers[0].pixels, &progress));
}

ImageIoResult GImageLoaderPCX::write(GStream& stream, GImage& image)
{
    // xmax and ymax are signed 16-bit fields (the reader takes them so): 32768 pixels at most a side.
    if (ImageIoResult r = checkSingleArgb32(image, 32768)) return r;
    const GLayerDesc& l = image.layers[0];
    ImageProgress progress(image);
    // The codec builds the whole encoded file in memory from the first descriptor's pixels and
    // resolution, and writeWholeStream then writes it out.
    return writeWholeStream(stream, codec::pcxEncode(l.pixels, int(l.width), int(l.height), image.xDpi, image.yDpi, &progress));
}
