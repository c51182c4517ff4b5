// The TGA loader over the Targa codec.
#include "imageio/GImageLoaderTGA.h"

#include "imageio/CodecAdaptor.h"
#include "imageio/GImage.h"
#include "imageio/TgaCodec.h"

// Compression defaults to 0; write passes true to the encoder only for the value 1.
GImageLoaderTGA::GImageLoaderTGA() { saveOptions.setInt("Compression", 0); }

ImageIoResult GImageLoaderTGA::readHeader(GStream& stream, GImage& image, GPreviewRequest* preview)
{
    // The header comes from the file's head; a preview needs the whole file.
    StreamedFile head(stream);
    if (!head.ok()) return IoResult::ReadWriteFailure;
    FileBytes whole;
    std::span<const uint8_t> file = head.head();
    // A preview with a cut head reads the whole file before the header is parsed.
    if (preview && head.cut()) {
        if (!head.readWhole(whole)) return IoResult::ReadWriteFailure;
        file = whole.span();
    }
    codec::TgaInfo info;
    codec::Result r = codec::tgaReadHeader(file, info);
    // Retries on the whole file only when the failed parse used the cut head.
    if (r != codec::Ok && head.cut() && file.size() == head.head().size()) {
        // A header longer than the head.
        if (!head.readWhole(whole)) return IoResult::ReadWriteFailure;
        file = whole.span();
        r = codec::tgaReadHeader(file, info);
    }
    // A known size gets its canvas even when the header fails afterwards.
    if (info.sizeKnown) addCanvas(image, info.width, info.height);
    if (r != codec::Ok) return ImageIoResult(r);
    image.pixelFormat = int16_t(info.pixelFormat);
    if (!preview) return IoResult::Ok;
    PreviewBridge bridge(*preview);
    return bridge.done(codec::tgaPreview(file, info, bridge.target));
}

ImageIoResult GImageLoaderTGA::readImage(GStream& stream, GImage& image)
{
    StreamedFile file(stream);
    if (!file.ok()) return IoResult::ReadWriteFailure;
    codec::TgaInfo info;
    codec::Result r = codec::tgaReadHeader(file.head(), info);
    if (file.cut() && (r != codec::Ok || info.dataStart > file.head().size())) {
        // A header or colour map longer than the head: read the whole file.
        FileBytes whole;
        if (!file.readWhole(whole)) return IoResult::ReadWriteFailure;
        if ((r = codec::tgaReadHeader(whole, info)) != codec::Ok) return ImageIoResult(r);
        if (ImageIoResult c = checkTarget(image, info.width, info.height)) return c;
        // Progress is made only on the paths that decode.
        ImageProgress progress(image);
        return ImageIoResult(codec::tgaDecode(whole.span(), info, image.layers[0].pixels, &progress));
    }
    if (r != codec::Ok) return ImageIoResult(r);
    // The canvas must already have pixels of the header's size, else BadHeader.
    if (ImageIoResult c = checkTarget(image, info.width, info.height)) return c;
    ImageProgress progress(image);
    return ImageIoResult(codec::tgaDecode(file.readerFrom(info.dataStart), info, image.layers[0].pixels, &progress));
}

ImageIoResult GImageLoaderTGA::write(GStream& stream, GImage& image)
{
    // Sides above 65535 are refused as too large for the format.
    if (ImageIoResult r = checkSingleArgb32(image, 65535)) return r;
    int32_t compression = 0;
    (void)saveOptions.getInt("Compression", compression);
    const GLayerDesc& l = image.layers[0];
    ImageProgress progress(image);
    // Any compression value other than 1 passes false to the encoder.
    return writeWholeStream(stream, codec::tgaEncode(l.pixels, int(l.width), int(l.height), compression == 1, &progress));
}
