// What the loaders over the byte-level codecs share: the stream read into memory, written from
// memory, progress and preview requests passed on, and the checks of the image to write.
#pragma once
#include "imageio/loaders/GImageFormat.h"
#include "imageio/loaders/GImage.h"
#include "imageio/codecs/RowCodec.h"

#include <vector>

class GImage;
class GStream;

// The bytes of a picture file in memory, taken in without first clearing the memory.
class FileBytes {
public:
    FileBytes() = default;
    ~FileBytes();
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    // Room for n bytes, their content undefined; false when it cannot be had.
    [[nodiscard]] bool allocate(size_t n);
    // Keeps the first n bytes (n at most the room).
    void truncate(size_t n) { size_ = n < size_ ? n : size_; }
    uint8_t* data() { return data_; }
    size_t size() const { return size_; }
    std::span<const uint8_t> span() const { return {data_, size_}; }
    operator std::span<const uint8_t>() const { return span(); }

private:
    void release();
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t room_ = 0;
};

// Reads the stream from its position to its end; false when a read fails or the picture file is
// larger than any loader accepts.
[[nodiscard]] bool readWholeStream(GStream& stream, FileBytes& bytes);
// The head of a stream for its header, and a reader that goes on from there through the rest of
// the stream without holding the whole file in memory.
class StreamedFile {
public:
    static constexpr size_t kHead = size_t(64) << 10;
    explicit StreamedFile(GStream& stream);
    // False when the stream could not be read.
    bool ok() const { return ok_; }
    std::span<const uint8_t> head() const { return head_; }
    // Reads from the file's offset on (at most the head's size) to the end of the stream.
    codec::ByteReader readerFrom(size_t offset);
    // Whether the head may have cut the header short: the file is longer than the head.
    bool cut() const { return head_.size() == kHead; }
    // Reads the whole file instead, from where the head began.
    [[nodiscard]] bool readWhole(FileBytes& bytes);

private:
    GStream& stream_;
    int32_t start_ = 0;
    std::vector<uint8_t> head_;
    bool ok_ = false;
};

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

// Parses a single-layer file's header from the head of the stream; from the whole file instead
// when needWhole is set (previews) or the header runs past the head. `file` spans what was read.
template <typename Info, typename Parse>
[[nodiscard]] ImageIoResult parseFromHead(StreamedFile& head, FileBytes& whole, bool needWhole, Info& info,
                                          std::span<const uint8_t>& file, Parse parse)
{
    if (!head.ok()) return IoResult::ReadWriteFailure;
    file = head.head();
    if (needWhole && head.cut()) {
        if (!head.readWhole(whole)) return IoResult::ReadWriteFailure;
        file = whole.span();
    }
    codec::Result r = parse(file, info);
    if (head.cut() && file.size() == head.head().size() && (r != codec::Ok || info.dataStart > file.size())) {
        if (!head.readWhole(whole)) return IoResult::ReadWriteFailure;
        file = whole.span();
        r = parse(file, info);
    }
    return ImageIoResult(r);
}

// Decodes a single-layer file into the first descriptor. The pixel data after the head comes
// straight from the stream, so the whole file is never held in memory.
template <typename Info, typename Parse, typename Decode>
[[nodiscard]] ImageIoResult decodeSingleLayer(GStream& stream, GImage& image, Parse parse, Decode decode)
{
    StreamedFile head(stream);
    FileBytes whole;
    std::span<const uint8_t> file;
    Info info;
    if (ImageIoResult r = parseFromHead(head, whole, false, info, file, parse)) return r;
    if (ImageIoResult r = checkTarget(image, info.width, info.height)) return r;
    ImageProgress progress(image);
    codec::ByteReader data = file.data() == head.head().data() ? head.readerFrom(info.dataStart)
                                                                : codec::ByteReader(file, info.dataStart);
    return ImageIoResult(decode(std::move(data), info, image.layers[0].pixels, &progress));
}
