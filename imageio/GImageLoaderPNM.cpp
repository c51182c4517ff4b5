// The portable anymap loaders over the anymap codec.
#include "imageio/GImageLoaderPNM.h"

#include "imageio/CodecAdaptor.h"
#include "imageio/GImage.h"

// Both kinds default to the binary encoding, which writeAnymap reads back.
GImageLoaderPGM::GImageLoaderPGM() : GImageLoaderPNM(codec::PnmKind::Greymap) { saveOptions.setBool("BinaryEncoding", true); }
GImageLoaderPPM::GImageLoaderPPM() : GImageLoaderPNM(codec::PnmKind::Pixmap) { saveOptions.setBool("BinaryEncoding", true); }

void GImageLoaderPGM::addEncodingLimits(const GImage&, GEncodingLimits& limits) const
{
    // Declares that a greymap is written as grey only.
    limits.push_back({GEncodingLimit::GreyOnly, 1});
}

ImageIoResult GImageLoaderPNM::readHeader(GStream& stream, GImage& image, GPreviewRequest* preview)
{
    // The header comes from the file's head; a preview needs the whole file.
    StreamedFile head(stream);
    if (!head.ok()) return IoResult::ReadWriteFailure;
    FileBytes whole;
    std::span<const uint8_t> file = head.head();
    // With a preview and a cut head, the whole file is read up front so one buffer serves both the
    // header and the preview.
    if (preview && head.cut()) {
        if (!head.readWhole(whole)) return IoResult::ReadWriteFailure;
        file = whole.span();
    }
    codec::PnmInfo info;
    codec::Result r = codec::pnmReadHeader(file, kind_, info);
    // Retries only when the first parse used the cut head; if the whole file was already read, a
    // failure stands.
    if (r != codec::Ok && head.cut() && file.size() == head.head().size()) {
        // A header longer than the head.
        if (!head.readWhole(whole)) return IoResult::ReadWriteFailure;
        file = whole.span();
        r = codec::pnmReadHeader(file, kind_, info);
    }
    if (r != codec::Ok) return ImageIoResult(r);
    // The canvas is added only after a good header, so a failed header leaves the image without a
    // descriptor.
    addCanvas(image, info.width, info.height);
    image.pixelFormat = int16_t(info.pixelFormat);
    if (!preview) return IoResult::Ok;
    // The bridge hands the codec the request's buffer and size limits, then copies the delivered
    // size back into the request.
    PreviewBridge bridge(*preview);
    return bridge.done(codec::pnmPreview(file, info, bridge.target));
}

ImageIoResult GImageLoaderPNM::readImage(GStream& stream, GImage& image)
{
    StreamedFile file(stream);
    if (!file.ok()) return IoResult::ReadWriteFailure;
    codec::PnmInfo info;
    codec::Result r = codec::pnmReadHeader(file.head(), kind_, info);
    ImageProgress progress(image);
    // The whole file is read when the head is cut and either the header failed there or the pixel
    // data starts past it; otherwise the data comes from the rest of the head and then the stream.
    if (file.cut() && (r != codec::Ok || info.dataStart > file.head().size())) {
        // A header longer than the head: read the whole file.
        FileBytes whole;
        if (!file.readWhole(whole)) return IoResult::ReadWriteFailure;
        if ((r = codec::pnmReadHeader(whole, kind_, info)) != codec::Ok) return ImageIoResult(r);
        // readHeader must have added a canvas with pixels of this size; any mismatch gives
        // BadHeader before decoding.
        if (ImageIoResult c = checkTarget(image, info.width, info.height)) return c;
        return ImageIoResult(codec::pnmDecode(whole.span(), info, image.layers[0].pixels, &progress));
    }
    if (r != codec::Ok) return ImageIoResult(r);
    if (ImageIoResult c = checkTarget(image, info.width, info.height)) return c;
    // readerFrom serves the head's bytes from dataStart on, then reads the stream onward.
    return ImageIoResult(codec::pnmDecode(file.readerFrom(info.dataStart), info, image.layers[0].pixels, &progress));
}

ImageIoResult GImageLoaderPNM::writeAnymap(GStream& stream, GImage& image)
{
    if (ImageIoResult r = checkSingleArgb32(image)) return r;
    bool binary = true;
    (void)saveOptions.getBool("BinaryEncoding", binary);
    const GLayerDesc& l = image.layers[0];
    ImageProgress progress(image);
    // The codec builds the whole file in memory, then writeWholeStream sends it in chunks.
    return writeWholeStream(stream, codec::pnmEncode(l.pixels, int(l.width), int(l.height), kind_, binary, &progress));
}
