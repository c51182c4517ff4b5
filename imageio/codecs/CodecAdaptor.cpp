// Stream, progress and preview glue between the loaders and the byte-level codecs.
#include "imageio/codecs/CodecAdaptor.h"

#include "imageio/loaders/GImage.h"
#include "libs/GCL/GStream.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <sys/mman.h>

namespace {
// Files from this size on get their memory mapped with its pages made at once, which costs far
// less than taking one page fault per page while the file is read in.
constexpr size_t kMappedFrom = size_t(1) << 20;
} // namespace

// Frees through release, which picks munmap or free by room_.
FileBytes::~FileBytes() { release(); }

void FileBytes::release()
{
    // room_ of 1 MiB or more means allocate took the memory from mmap, so it goes back the same
    // way.
    if (data_ && room_ >= kMappedFrom)
        munmap(data_, room_);
    else
        std::free(data_);
    data_ = nullptr;
    size_ = room_ = 0;
}

bool FileBytes::allocate(size_t n)
{
    // Any earlier buffer is freed first, so after a failed allocation the object is empty.
    release();
    // Not zeroed by us: every byte handed out is read from the stream first.
    if (n >= kMappedFrom) {
        void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        data_ = p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
    } else {
        // An empty file asks malloc for 1 byte, so its success does not hang on what malloc(0)
        // returns.
        data_ = static_cast<uint8_t*>(std::malloc(n ? n : 1));
    }
    // A failed mmap or malloc leaves both sizes 0 and returns false.
    if (!data_) return false;
    size_ = room_ = n;
    return true;
}

bool readWholeStream(GStream& stream, FileBytes& bytes)
{
    // Each read asks for at most 64 MiB.
    constexpr int32_t kChunk = int32_t(1) << 26;
    // Picture files are read in one piece from their position to their end.
    int32_t start = stream.tell();
    if (start < 0 || !stream.seek(0, 2)) return false;
    int32_t end = stream.tell();
    if (!stream.seek(start, 0) || end < start) return false;
    if (!bytes.allocate(size_t(end - start))) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        int32_t got = stream.read(bytes.data() + done, int32_t(std::min<size_t>(bytes.size() - done, size_t(kChunk))));
        // A short or failing read stops early; truncate keeps only the bytes that came. E.g. 10
        // MiB expected and 6 MiB read leaves size 6 MiB, and hasError decides the result.
        if (got <= 0) break;
        done += size_t(got);
    }
    bytes.truncate(done);
    return !stream.hasError();
}

// Reads up to kHead bytes at once and remembers the start position for readWhole.
StreamedFile::StreamedFile(GStream& stream) : stream_(stream), start_(stream.tell())
{
    head_.resize(kHead);
    int32_t got = stream.read(head_.data(), int32_t(kHead));
    // ok_ is false on a negative count or a stream error; a file shorter than kHead just gives a
    // shorter head.
    ok_ = got >= 0 && !stream.hasError();
    head_.resize(got > 0 ? size_t(got) : 0);
}

// Seeks back to where the head began, so the whole file also holds the head's bytes.
bool StreamedFile::readWhole(FileBytes& bytes) { return stream_.seek(start_, 0) && readWholeStream(stream_, bytes); }

codec::ByteReader StreamedFile::readerFrom(size_t offset)
{
    // The lambda reads the stream where the head left it, so the stream must not have moved since
    // the constructor.
    size_t served = std::min(offset, head_.size());
    return codec::ByteReader(
        [this, served](uint8_t* dst, size_t n) mutable -> size_t {
            if (served < head_.size()) {
                size_t k = std::min(n, head_.size() - served);
                std::memcpy(dst, head_.data() + served, k);
                served += k;
                return k;
            }
            int32_t got = stream_.read(dst, int32_t(std::min<size_t>(n, size_t(1) << 30)));
            return got > 0 ? size_t(got) : 0;
        },
        offset);
}

ImageIoResult writeWholeStream(GStream& stream, const std::vector<uint8_t>& bytes)
{
    constexpr size_t kChunk = size_t(1) << 24;
    for (size_t at = 0; at < bytes.size(); at += kChunk) {
        int32_t n = int32_t(std::min(kChunk, bytes.size() - at));
        // A stream that takes fewer bytes than offered fails the whole write at once.
        if (stream.write(bytes.data() + at, n) != n) return IoResult::ReadWriteFailure;
    }
    return stream.hasError() ? IoResult::ReadWriteFailure : IoResult::Ok;
}

void ImageProgress::start(int total) { image_.progressStart(total); }
void ImageProgress::progress(int done) { image_.progressStep(done); }

ImageIoResult checkSingleArgb32(const GImage& image, uint32_t maxSide)
{
    // Checks run in order: layer count, then format and pixels, then size.
    if (image.layers.size() != 1) return IoResult::WrongLayerCount;
    const GLayerDesc& l = image.layers[0];
    if (l.pixelFormat != 32 || !l.pixels) return IoResult::WrongPixelFormat;
    if (l.width < 1 || l.height < 1 || l.width > maxSide || l.height > maxSide) return IoResult::BadHeader;
    return IoResult::Ok;
}

ImageIoResult checkTarget(const GImage& image, int width, int height)
{
    if (image.layers.empty()) return IoResult::BadHeader;
    const GLayerDesc& l = image.layers[0];
    // Decoding writes straight into these pixels, so their presence and exact size are checked
    // first.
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
