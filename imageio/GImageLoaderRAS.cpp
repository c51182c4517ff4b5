// The RAS loader over the Sun raster codec.
#include "imageio/GImageLoaderRAS.h"

#include "imageio/CodecAdaptor.h"
#include "imageio/GImage.h"
#include "imageio/RasCodec.h"

ImageIoResult GImageLoaderRAS::readHeader(GStream& stream, GImage& image, GPreviewRequest* preview)
{
    // The header comes from the file's head; a preview needs the whole file.
    StreamedFile head(stream);
    if (!head.ok()) return IoResult::ReadWriteFailure;
    FileBytes whole;
    std::span<const uint8_t> file = head.head();
    // A preview with a cut head needs every byte, so the whole file is read before parsing.
    if (preview && head.cut()) {
        if (!head.readWhole(whole)) return IoResult::ReadWriteFailure;
        file = whole.span();
    }
    codec::RasInfo info;
    codec::Result r = codec::rasReadHeader(file, info);
    // Retries only when the first parse saw just the cut head; a failure on the whole file stands.
    if (r != codec::Ok && head.cut() && file.size() == head.head().size()) {
        // A header longer than the head.
        if (!head.readWhole(whole)) return IoResult::ReadWriteFailure;
        file = whole.span();
        r = codec::rasReadHeader(file, info);
    }
    // The size is added whenever the header got that far, even if parsing failed afterwards, with
    // DPI set to 0 on both axes.
    if (info.sizeKnown) {
        addCanvas(image, info.width, info.height);
        image.xDpi = image.yDpi = 0;
    }
    // The error is returned only after the canvas is added, so a partial header still reports its
    // size.
    if (r != codec::Ok) return ImageIoResult(r);
    image.pixelFormat = int16_t(info.pixelFormat);
    if (!preview) return IoResult::Ok;
    PreviewBridge bridge(*preview);
    return bridge.done(codec::rasPreview(file, info, bridge.target));
}

ImageIoResult GImageLoaderRAS::readImage(GStream& stream, GImage& image)
{
    StreamedFile file(stream);
    if (!file.ok()) return IoResult::ReadWriteFailure;
    codec::RasInfo info;
    codec::Result r = codec::rasReadHeader(file.head(), info);
    ImageProgress progress(image);
    // Falls back to the whole file when the head is cut and the header failed there or the data
    // starts past it.
    if (file.cut() && (r != codec::Ok || info.dataStart > file.head().size())) {
        // A header longer than the head: read the whole file.
        FileBytes whole;
        if (!file.readWhole(whole)) return IoResult::ReadWriteFailure;
        if ((r = codec::rasReadHeader(whole, info)) != codec::Ok) return ImageIoResult(r);
        if (ImageIoResult c = checkTarget(image, info.width, info.height)) return c;
        return ImageIoResult(codec::rasDecode(whole.span(), info, image.layers[0].pixels, &progress));
    }
    if (r != codec::Ok) return ImageIoResult(r);
    // The caller's canvas must have pixels and match the header's size exactly.
    if (ImageIoResult c = checkTarget(image, info.width, info.height)) return c;
    return ImageIoResult(codec::rasDecode(file.readerFrom(info.dataStart), info, image.layers[0].pixels, &progress));
}

ImageIoResult GImageLoaderRAS::write(GStream& stream, GImage& image)
{
    // Each side is capped at 0x7FFFFFFF / 4, and then the three-bytes-per-pixel data length must
    // stay at or under 0xFFFFFFF0.
    if (ImageIoResult r = checkSingleArgb32(image, 0x7FFFFFFF / 4)) return r;
    const GLayerDesc& l = image.layers[0];
    // E.g. 40000 by 40000 gives 4.8e9 bytes, over the limit, so BadHeader.
    if (uint64_t(l.width) * 3 * l.height > 0xFFFFFFF0u) return IoResult::BadHeader; // the length field is 32 bits
    ImageProgress progress(image);
    // The codec encodes into memory, and writeWholeStream sends that buffer.
    return writeWholeStream(stream, codec::rasEncode(l.pixels, int(l.width), int(l.height), &progress));
}
