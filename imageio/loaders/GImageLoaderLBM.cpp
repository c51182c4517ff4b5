// The LBM loader over the IFF codec.
#include "imageio/loaders/GImageLoaderLBM.h"

#include "imageio/codecs/CodecAdaptor.h"
#include "imageio/loaders/GImage.h"
#include "imageio/codecs/IffCodec.h"

ImageIoResult GImageLoaderLBM::readHeader(GStream& stream, GImage& image, GPreviewRequest* preview)
{
    FileBytes file;
    if (!readWholeStream(stream, file)) return IoResult::ReadWriteFailure;
    codec::IffInfo info;
    codec::Result r = codec::iffReadHeader(file, info);
    // The canvas is added whenever the header gave a size, even if iffReadHeader then failed, so
    // the caller can still see the dimensions. The resolution is set to 0.
    if (info.sizeKnown) {
        addCanvas(image, info.width, info.height);
        image.xDpi = image.yDpi = 0;
    }
    if (r != codec::Ok) return ImageIoResult(r);
    image.pixelFormat = int16_t(info.pixelFormat);
    if (!preview) return IoResult::Ok;
    PreviewBridge bridge(*preview);
    return bridge.done(codec::iffPreview(file, info, bridge.target));
}

ImageIoResult GImageLoaderLBM::readImage(GStream& stream, GImage& image)
{
    FileBytes file;
    if (!readWholeStream(stream, file)) return IoResult::ReadWriteFailure;
    codec::IffInfo info;
    // Each call reads and parses the whole stream again; nothing is kept from readHeader.
    if (codec::Result r = codec::iffReadHeader(file, info); r != codec::Ok) return ImageIoResult(r);
    // A non-Ok checkTarget result for the header's size ends the read before any decoding.
    if (ImageIoResult r = checkTarget(image, info.width, info.height)) return r;
    ImageProgress progress(image);
    return ImageIoResult(codec::iffDecode(file, info, image.layers[0].pixels, &progress));
}
