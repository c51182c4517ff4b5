// The loaders over the image kit (GIF, ICO, WMF): the kit decodes the file once, keeps its picture
// in the GImage between the header and the pixels, and draws it into 32-bit pixels.
#include "imageio/loaders/GImageLoader.h"

#include "imageio/loaders/GImage.h"
#include "model/pixels/Resample.h"
#include "platform/cximage/CxImage.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// Keeps the kit's decoded picture in `image.cxImage` from `readHeader` to `readImage`, so the file
// is decoded once.
class CxDecodeState : public GImageDecodeState {
public:
    explicit CxDecodeState(std::unique_ptr<CxImage> image) : kit(std::move(image)) {}
    std::unique_ptr<CxImage> kit;
};

// Yields the kit only when the image's state comes from these loaders and decoded validly.
// Otherwise it yields null, so `readHeader` decodes afresh and `readImage` fails with
// `NoDecodedImage`.
CxImage* decoded(GImage& image)
{
    auto* state = dynamic_cast<CxDecodeState*>(image.cxImage.get());
    return state && state->kit && state->kit->isValid() ? state->kit.get() : nullptr;
}

// Draws the kit's picture into a zeroed bitmap of its size and delivers it, or a bilinear preview
// of it, with every alpha byte 0.
ImageIoResult render(const CxImage& kit, uint32_t* destination, GPreviewRequest* preview)
{
    const int w = kit.width(), h = kit.height();
    // A metafile that cannot be played in this process (no display) is a codec failure.
    if (!preview) return kit.drawOverBlack(destination, w) ? IoResult::Ok : IoResult::CodecError;
    std::vector<uint32_t> bitmap;
    try {
        // A zeroed buffer of w x h pixels. Running out of memory is reported rather than thrown.
        bitmap.assign(size_t(w) * size_t(h), 0);
    } catch (const std::bad_alloc&) {
        return IoResult::NoMemory;
    }
    if (!kit.draw(bitmap.data(), w)) return IoResult::CodecError;
    // `previewSize` sets the preview's width and height from the source size; they are read on the
    // next line.
    previewSize(*preview, uint32_t(w), uint32_t(h));
    const int tw = preview->width, th = preview->height;
    std::vector<uint32_t> small;
    try {
        small.assign(size_t(tw) * size_t(th), 0);
    } catch (const std::bad_alloc&) {
        return IoResult::NoMemory;
    }
    // Resamples 4 bytes per pixel, bilinearly. A failure is reported as `NoMemory`.
    if (!resample(reinterpret_cast<const uint8_t*>(bitmap.data()), reinterpret_cast<uint8_t*>(small.data()), tw, th,
                  w, h, 4, ResampleLinear, nullptr))
        return IoResult::NoMemory;
    for (int y = 0; y < th; ++y) {
        // Preview rows are `maxWidth` pixels apart, so the preview buffer may be wider than the
        // thumbnail.
        uint32_t* row = preview->pixels + size_t(y) * size_t(preview->maxWidth);
        // The mask keeps B, G and R and clears the top byte.
        for (int x = 0; x < tw; ++x) row[x] = small[size_t(y) * size_t(tw) + size_t(x)] & 0x00FFFFFFu;
    }
    return IoResult::Ok;
}

} // namespace

ImageIoResult GCxImageLoader::readHeader(const GString& fileName, GImage& image, GPreviewRequest* preview)
{
    // A decode left by an earlier `readHeader`, such as an `open` probe, is reused instead of
    // reading the file again.
    if (!decoded(image)) {
        std::unique_ptr<CxImage> kit;
        try {
            kit = std::make_unique<CxImage>(std::string(fileName.c_str()), cxImageType());
        } catch (const std::bad_alloc&) {
            return IoResult::NoMemory;
        }
        // The kit's error text is kept for the caller and stale state is dropped. `BadSignature`
        // lets a probe move on to the next loader.
        if (!kit->isValid()) {
            errorText = GString(kit->lastError().c_str());
            image.cxImage.reset();
            return IoResult::BadSignature;
        }
        image.cxImage = std::make_unique<CxDecodeState>(std::move(kit));
    }
    // Non-null here, since a valid state was either found or just stored.
    CxImage& kit = *decoded(image);
    GLayerDesc layer;
    layer.width = uint32_t(kit.width());
    layer.height = uint32_t(kit.height());
    // One layer of the picture's size. Its pixel buffer is left for the caller to attach before
    // `readImage`.
    image.addLayer(layer);
    image.xDpi = uint32_t(kit.xDpi());
    image.yDpi = uint32_t(kit.yDpi());
    // Other bit depths leave `pixelFormat` as it was.
    switch (kit.bpp()) {
    case 1: image.pixelFormat = 101; break;
    case 4: image.pixelFormat = 104; break;
    case 8: image.pixelFormat = 108; break;
    case 24: image.pixelFormat = 32; break;
    default: break;
    }
    // With a preview, `render` ignores the null destination and fills only the preview.
    return preview ? render(kit, nullptr, preview) : IoResult::Ok;
}

ImageIoResult GCxImageLoader::readImage(const GString&, GImage& image)
{
    CxImage* kit = decoded(image);
    if (!kit) return IoResult::NoDecodedImage;
    // `render` writes width x height pixels with the picture width as row length, so the first
    // layer must have a buffer of exactly the decoded size.
    if (image.layers.empty() || !image.layers[0].pixels || image.layers[0].width != uint32_t(kit->width()) ||
        image.layers[0].height != uint32_t(kit->height()))
        return IoResult::BadHeader;
    return render(*kit, image.layers[0].pixels, nullptr);
}

ImageIoResult GCxImageLoader::write(const GString& fileName, GImage& image)
{
    // Only the first layer is saved, and it must be 32-bit pixels.
    if (image.layers.empty()) return IoResult::WrongLayerCount;
    const GLayerDesc& l = image.layers[0];
    if (l.pixelFormat != 32 || !l.pixels) return IoResult::WrongPixelFormat;
    CxImage kit;
    // A failure to build the kit's picture is reported as `NoMemory`.
    if (!kit.createFromArgb32(l.pixels, int(l.width), int(l.height))) return IoResult::NoMemory;
    return kit.save(fileName.c_str(), cxImageType()) ? IoResult::Ok : IoResult::CxWriteFailure;
}
