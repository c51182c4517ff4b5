// Stream, progress and preview glue between the loaders and the byte-level codecs.
#include "imageio/CodecAdaptor.h"

#include "imageio/GImage.h"
#include "libs/GCL/GStream.h"

#include <algorithm>

// Grows the buffer by 1 MiB per read and shrinks it back to what arrived; a short read ends the
// loop. E.g. a 2.5 MiB stream takes three reads of 1, 1 and 0.5 MiB, and a stream of exactly 2 MiB
// needs a third read that returns 0.
bool readWholeStream(GStream& stream, std::vector<uint8_t>& bytes)
{
    constexpr size_t kChunk = size_t(1) << 20;
    constexpr size_t kMaxFile = size_t(1) << 31;
    bytes.clear();
    for (;;) {
        size_t at = bytes.size();
        // Checked before each read, so once 2 GiB have arrived the call gives up, even when that
        // was the end.
        if (at >= kMaxFile) return false;
        bytes.resize(at + kChunk);
        int32_t got = stream.read(bytes.data() + at, int32_t(kChunk));
        // On a failing read, bytes keeps whatever it had grown to; the caller only sees false.
        if (got < 0) return false;
        bytes.resize(at + size_t(got));
        if (size_t(got) < kChunk) break;
    }
    return !stream.hasError();
}

ImageIoResult writeWholeStream(GStream& stream, const std::vector<uint8_t>& bytes)
{
    constexpr size_t kChunk = size_t(1) << 24;
    for (size_t at = 0; at < bytes.size(); at += kChunk) {
        // Chunks of 16 MiB keep each count within the int32_t the stream takes.
        int32_t n = int32_t(std::min(kChunk, bytes.size() - at));
        if (stream.write(bytes.data() + at, n) != n) return IoResult::ReadWriteFailure;
    }
    return stream.hasError() ? IoResult::ReadWriteFailure : IoResult::Ok;
}

void ImageProgress::start(int total) { image_.progressStart(total); }
void ImageProgress::progress(int done) { image_.progressStep(done); }

ImageIoResult checkSingleArgb32(const GImage& image, uint32_t maxSide)
{
    if (image.layers.size() != 1) return IoResult::WrongLayerCount;
    const GLayerDesc& l = image.layers[0];
    if (l.pixelFormat != 32 || !l.pixels) return IoResult::WrongPixelFormat;
    // Zero sides are refused as well as sides over maxSide.
    if (l.width < 1 || l.height < 1 || l.width > maxSide || l.height > maxSide) return IoResult::BadHeader;
    return IoResult::Ok;
}

ImageIoResult checkTarget(const GImage& image, int width, int height)
{
    if (image.layers.empty()) return IoResult::BadHeader;
    const GLayerDesc& l = image.layers[0];
    // The canvas must already hold pixels of exactly the decoded size before a codec writes into
    // it.
    if (!l.pixels || l.width != uint32_t(width) || l.height != uint32_t(height)) return IoResult::BadHeader;
    return IoResult::Ok;
}

void addCanvas(GImage& image, int width, int height)
{
    // Only the size is set on the new descriptor; checkTarget later demands pixels of that size.
    GLayerDesc layer;
    layer.width = uint32_t(width);
    layer.height = uint32_t(height);
    image.addLayer(layer);
}
