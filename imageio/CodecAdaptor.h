// What the loaders over the byte-level codecs share: the stream read into memory, written from
// memory, progress and preview requests passed on, and the checks of the image to write.
#pragma once
#include "imageio/GImageFormat.h"
#include "imageio/RowCodec.h"

#include <vector>

class GImage;
class GStream;

// Reads the stream from its position to its end; false when a read fails or the picture file is
// larger than any loader accepts.
[[nodiscard]] bool readWholeStream(GStream& stream, std::vector<uint8_t>& bytes);
// Writes the bytes; 1 when the stream takes fewer, else 0.
[[nodiscard]] ImageIoResult writeWholeStream(GStream& stream, const std::vector<uint8_t>& bytes);

// Passes a codec's progress reports to the image's listener.
class ImageProgress : public codec::Progress {
public:
    explicit ImageProgress(GImage& image) : image_(image) {}
    void start(int total) override;
    void progress(int done) override;

private:
    GImage& image_;
};

// A codec preview target over the caller's request; done() copies the delivered size back.
struct PreviewBridge {
    explicit PreviewBridge(GPreviewRequest& request)
        : request_(request), target{request.maxWidth, request.maxHeight, request.pixels, 0, 0} {}
    ImageIoResult done(codec::Result result)
    {
        request_.width = target.width;
        request_.height = target.height;
        return ImageIoResult(result);
    }
    GPreviewRequest& request_;
    codec::PreviewTarget target;
};

// 6 unless the image has exactly one descriptor, 7 unless it is 32-bit with pixels, 10 for a size
// the format cannot hold; else 0.
[[nodiscard]] ImageIoResult checkSingleArgb32(const GImage& image, uint32_t maxSide = 0x7FFFFFFF);
// 10 unless the image's first descriptor has pixels and the given size.
[[nodiscard]] ImageIoResult checkTarget(const GImage& image, int width, int height);
// Appends the one descriptor of a single-layer file.
void addCanvas(GImage& image, int width, int height);
