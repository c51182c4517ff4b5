// The PSD loader over the Photoshop codec.
#include "imageio/loaders/GImageLoaderPSD.h"

#include "imageio/codecs/CodecAdaptor.h"
#include "imageio/loaders/GImage.h"
#include "imageio/codecs/PsdCodec.h"
#include "model/pixels/BlendModes.h"

// The default lives in the pool's instance of this loader, and createLoader copies that option set
// into each new loader, so write sees 0 unless a caller has changed the pool's save options.
GImageLoaderPSD::GImageLoaderPSD() { saveOptions.setInt("Compression", 0); }

ImageIoResult GImageLoaderPSD::readHeader(GStream& stream, GImage& image, GPreviewRequest* preview)
{
    FileBytes file;
    // The codec parses from memory, so the whole stream is read here, and read again by readImage,
    // which repeats the parse on its own.
    if (!readWholeStream(stream, file)) return IoResult::ReadWriteFailure;
    codec::PsdInfo info;
    // A codec failure is handed back as the loader's result, and no descriptors are added yet.
    if (codec::Result r = codec::psdReadInfo(file, info); r != codec::Ok) return ImageIoResult(r);
    image.pixelFormat = int16_t(info.pixelFormat);
    // A negative resolution becomes 0 rather than wrapping: -72 would otherwise turn into
    // 4294967224.
    image.xDpi = uint32_t(std::max(info.xDpi, 0));
    image.yDpi = uint32_t(std::max(info.yDpi, 0));
    // readImage pairs these descriptors with the codec's layers by index, so the order here must
    // match the order psdLayers gives there.
    for (const codec::PsdLayer& l : codec::psdLayers(info)) {
        GLayerDesc d;
        d.width = uint32_t(l.width);
        d.height = uint32_t(l.height);
        d.name = GString(l.name.c_str());
        d.visible = l.visible;
        d.x = l.x;
        d.y = l.y;
        d.transparency = l.transparency;
        d.mixOp = l.mixOp;
        image.addLayer(d);
    }
    // Without a preview request the file bytes are dropped here. With one, PreviewBridge gives the
    // codec a target and maps its result.
    if (!preview) return IoResult::Ok;
    PreviewBridge bridge(*preview);
    return bridge.done(codec::psdPreview(file, info, bridge.target));
}

ImageIoResult GImageLoaderPSD::readImage(GStream& stream, GImage& image)
{
    FileBytes file;
    if (!readWholeStream(stream, file)) return IoResult::ReadWriteFailure;
    codec::PsdInfo info;
    if (codec::Result r = codec::psdReadInfo(file, info); r != codec::Ok) return ImageIoResult(r);
    std::vector<codec::PsdLayer> layers = codec::psdLayers(info);
    // The descriptor list must be the one readHeader built for this same file; a different layer
    // count gives BadHeader before any pixels are written.
    if (layers.size() != image.layers.size()) return IoResult::BadHeader;
    std::vector<uint32_t*> pixels;
    for (size_t i = 0; i < layers.size(); ++i) {
        const GLayerDesc& d = image.layers[i];
        // The caller must allocate each layer's buffer between readHeader and readImage, and a
        // changed width or height is refused rather than decoded into a buffer of the wrong size.
        if (!d.pixels || d.width != uint32_t(layers[i].width) || d.height != uint32_t(layers[i].height))
            return IoResult::BadHeader;
        pixels.push_back(d.pixels);
    }
    ImageProgress progress(image);
    return ImageIoResult(codec::psdDecode(file, info, pixels, &progress));
}

ImageIoResult GImageLoaderPSD::write(GStream& stream, GImage& image)
{
    if (image.layers.empty()) return IoResult::WrongLayerCount;
    std::vector<codec::PsdWriteLayer> layers;
    for (const GLayerDesc& d : image.layers) {
        // Only 32-bit layers with pixels can be written; one failing layer stops the write before
        // any byte goes out.
        if (d.pixelFormat != 32 || !d.pixels) return IoResult::WrongPixelFormat;
        // Sizes and positions travel as signed 32-bit numbers.
        if (d.width < 1 || d.height < 1 || d.width > 0x3FFFFFFF || d.height > 0x3FFFFFFF ||
            int64_t(d.x) + d.width > INT32_MAX || int64_t(d.y) + d.height > INT32_MAX)
            return IoResult::BadHeader;
        // The int64 sums above keep x plus width from overflowing: x = 2147483000 with width 1000
        // gives 2147484000, which exceeds INT32_MAX and gives BadHeader.
        codec::PsdWriteLayer w;
        w.layer = {int(d.width), int(d.height), d.name.c_str(), d.visible, d.x, d.y, d.transparency, d.mixOp};
        w.pixels = d.pixels;
        layers.push_back(w);
    }
    // A missing option leaves 0, which is why getInt's result is ignored.
    int32_t compression = 0;
    (void)saveOptions.getInt("Compression", compression);
    ImageProgress progress(image);
    // blendPixel goes to the codec with each layer's mixOp and transparency, and the encoded bytes
    // are written only after encoding has finished.
    return writeWholeStream(stream, codec::psdEncode(layers, image.xDpi, image.yDpi, compression, blendPixel, &progress));
}
