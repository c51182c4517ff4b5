// The portable anymap loaders over the anymap codec.
#include "imageio/loaders/GImageLoaderPNM.h"

#include "imageio/codecs/CodecAdaptor.h"
#include "imageio/loaders/GImage.h"

// Both writable kinds default to binary output; PBM sets no save option.
GImageLoaderPGM::GImageLoaderPGM() : GImageLoaderPNM(codec::PnmKind::Greymap) { saveOptions.setBool("BinaryEncoding", true); }
GImageLoaderPPM::GImageLoaderPPM() : GImageLoaderPNM(codec::PnmKind::Pixmap) { saveOptions.setBool("BinaryEncoding", true); }

// The limit is added for every image, whatever its content.
void GImageLoaderPGM::addEncodingLimits(const GImage&, GEncodingLimits& limits) const
{
    limits.push_back({GEncodingLimit::GreyOnly, 1});
}

// kind_ picks which anymap the header parser accepts. The canvas and pixel format are set only
// after parseFromHead succeeds.
ImageIoResult GImageLoaderPNM::readHeader(GStream& stream, GImage& image, GPreviewRequest* preview)
{
    // The header comes from the file's head; a preview needs the whole file.
    StreamedFile head(stream);
    FileBytes whole;
    std::span<const uint8_t> file;
    codec::PnmInfo info;
    ImageIoResult r = parseFromHead(head, whole, preview != nullptr, info, file,
                                    [&](std::span<const uint8_t> f, codec::PnmInfo& i) { return codec::pnmReadHeader(f, kind_, i); });
    if (r != IoResult::Ok) return r;
    addCanvas(image, info.width, info.height);
    image.pixelFormat = int16_t(info.pixelFormat);
    if (!preview) return IoResult::Ok;
    PreviewBridge bridge(*preview);
    return bridge.done(codec::pnmPreview(file, info, bridge.target));
}

// decodeSingleLayer does the reading. The header lambda repeats readHeader's parse with kind_, and
// the decode lambda hands the data reader to pnmDecode.
ImageIoResult GImageLoaderPNM::readImage(GStream& stream, GImage& image)
{
    return decodeSingleLayer<codec::PnmInfo>(
        stream, image, [&](std::span<const uint8_t> f, codec::PnmInfo& i) { return codec::pnmReadHeader(f, kind_, i); },
        [](codec::ByteReader data, const codec::PnmInfo& i, uint32_t* pixels, codec::Progress* p) {
            return codec::pnmDecode(std::move(data), i, pixels, p);
        });
}

// Only PGM and PPM call this, so PBM never writes. kind_ picks greymap or pixmap output, and a
// missing option leaves binary.
ImageIoResult GImageLoaderPNM::writeAnymap(GStream& stream, GImage& image)
{
    if (ImageIoResult r = checkSingleArgb32(image)) return r;
    bool binary = true;
    (void)saveOptions.getBool("BinaryEncoding", binary);
    const GLayerDesc& l = image.layers[0];
    ImageProgress progress(image);
    // The encoder builds the whole file in memory, and writeWholeStream then writes it out.
    return writeWholeStream(stream, codec::pnmEncode(l.pixels, int(l.width), int(l.height), kind_, binary, &progress));
}
