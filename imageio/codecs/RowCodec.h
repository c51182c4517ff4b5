// Shared pieces of the byte-level format codecs: bounded reading, byte-order writing, result codes,
// progress reports and the nearest-neighbour preview sampler.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace codec {

// The loader result codes that the codecs give; the loader classes pass them on unchanged.
enum Result : int {
    Ok = 0,
    ReadFailed = 1,       // the file or stream could not be read or written
    NotImplemented = 4,
    LayerCount = 6,       // the image to write has not the layer count the writer needs
    NotArgb32 = 7,        // the layer to write is not 32-bit
    Inconsistent = 10,    // header or a required part missing or inconsistent
    CodecError = 11,
    NoMemory = 12,
    BadSignature = 13,
    Unsupported = 15,     // unsupported variant of the format
    BadOption = 17,
};

// Pictures larger than this are refused as inconsistent: no file of ours or of a camera needs more,
// and a crafted header must not make the caller allocate gigabytes.
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;

inline bool sizeAcceptable(int64_t w, int64_t h)
{
    return w >= 1 && h >= 1 && uint64_t(w) * uint64_t(h) <= kMaxPixels;
}

// Receiver of progress reports: start(total) once, then progress(done) per row or step.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void start(int total) = 0;
    virtual void progress(int done) = 0;
};

inline void reportStart(Progress* p, int total)
{
    if (p) p->start(total);
}
inline void reportProgress(Progress* p, int done)
{
    if (p) p->progress(done);
}

// Reads a byte buffer from a position; no read ever goes past its end. Reads past the end deliver
// what is there and report the shortfall. A reader may instead draw its bytes from a source in
// windows (a stream read front to back): it then only moves forward, and remaining() and here()
// speak of the current window.
class ByteReader {
public:
    // Fills dst with up to n bytes and answers how many; 0 at the end.
    using Source = std::function<size_t(uint8_t* dst, size_t n)>;

    explicit ByteReader(std::span<const uint8_t> data, size_t pos = 0)
        : data_(data), pos_(pos <= data.size() ? pos : data.size()) {}
    // Draws from a source whose first byte counts as position `base`.
    ByteReader(Source source, size_t base, size_t window = size_t(1) << 20)
        : source_(std::move(source)), window_(window), base_(base) {}

    size_t pos() const { return base_ + pos_; }
    size_t size() const { return data_.size(); }
    size_t remaining() const { return data_.size() - pos_; }
    bool atEnd() { return pos_ >= data_.size() && !refill(); }
    const uint8_t* here() const { return data_.data() + pos_; }
    std::span<const uint8_t> data() const { return data_; }

    // False when the position lies past the end (the position then stays); a drawing reader only
    // moves forward.
    [[nodiscard]] bool seek(uint64_t pos)
    {
        if (source_) return pos >= this->pos() && skip(pos - this->pos());
        if (pos > data_.size()) return false;
        pos_ = size_t(pos);
        return true;
    }
    // Skips n bytes; false (and the position at the end) when fewer remain.
    bool skip(uint64_t n);
    // The next byte, or -1 at the end.
    int byte() { return pos_ < data_.size() ? data_[pos_++] : slowByte(); }
    // Copies up to n bytes; answers how many were there.
    size_t readSome(uint8_t* dst, size_t n);
    // Copies n bytes; false when fewer were there (what was there is copied).
    bool read(uint8_t* dst, size_t n) { return readSome(dst, n) == n; }

    bool u8(uint8_t& v);
    bool u16be(uint16_t& v);
    bool u32be(uint32_t& v);
    bool u16le(uint16_t& v);
    bool u32le(uint32_t& v);

private:
    // Draws the next window; false at the end of the source (or for a plain buffer).
    bool refill();
    int slowByte() { return refill() ? data_[pos_++] : -1; }

    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    Source source_;
    std::vector<uint8_t> buffer_;
    size_t window_ = 0;
    size_t base_ = 0;
    bool ended_ = false;
};

// Appends to a growing byte buffer, with placeholders patched later.
class ByteWriter {
public:
    std::vector<uint8_t>& bytes() { return out_; }
    size_t size() const { return out_.size(); }
    void reserve(size_t n) { out_.reserve(n); }
    void u8(unsigned v) { out_.push_back(uint8_t(v)); }
    void u16be(unsigned v)
    {
        out_.push_back(uint8_t(v >> 8));
        out_.push_back(uint8_t(v));
    }
    void u32be(uint32_t v)
    {
        u16be(v >> 16);
        u16be(v & 0xFFFF);
    }
    void u16le(unsigned v)
    {
        out_.push_back(uint8_t(v));
        out_.push_back(uint8_t(v >> 8));
    }
    void u32le(uint32_t v)
    {
        u16le(v & 0xFFFF);
        u16le(v >> 16);
    }
    void bytes(const void* p, size_t n)
    {
        auto b = static_cast<const uint8_t*>(p);
        out_.insert(out_.end(), b, b + n);
    }
    void text(const std::string& s) { bytes(s.data(), s.size()); }
    void zeros(size_t n) { out_.insert(out_.end(), n, 0); }
    void patch16be(size_t at, unsigned v)
    {
        out_[at] = uint8_t(v >> 8);
        out_[at + 1] = uint8_t(v);
    }
    void patch32be(size_t at, uint32_t v)
    {
        patch16be(at, v >> 16);
        patch16be(at + 2, v & 0xFFFF);
    }

private:
    std::vector<uint8_t> out_;
};

// Decodes one row of n bytes of PackBits (ByteRun1) data: a control byte c below 128 copies the
// next c + 1 bytes, above 128 repeats the next byte 257 - c times, 128 is skipped; runs are cut at
// the row's end. Answers the bytes produced: fewer than n when the data ends or a literal runs past
// the row's end (the row then stops there).
size_t unpackBitsRow(ByteReader& in, uint8_t* out, size_t n);

// A preview wanted by the caller: the box, the caller's pixels (row stride maxWidth) and the size
// delivered.
struct PreviewTarget {
    int maxWidth = 0;
    int maxHeight = 0;
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// The preview size for a w x h picture in a box: fitted, never enlarged, at least 1 x 1.
void previewSize(int w, int h, int maxWidth, int maxHeight, int& tw, int& th);

// Nearest-neighbour sampling in 16.16 fixed point of a w x h picture into a preview target. Source
// rows may arrive in any order; rows that no preview row needs are refused by wants().
class PreviewSampler {
public:
    // Sizes the preview, stores its size in the target and clears its pixels.
    PreviewSampler(int w, int h, PreviewTarget& target);

    // The preview row that takes source row y, or -1 when none does.
    int destRow(int y) const;
    bool wants(int y) const { return destRow(y) >= 0; }
    // Samples source row y (w pixels) into its preview row, when there is one.
    void put(int y, const uint32_t* row);
    // Samples one row into every preview row not filled yet: for a truncated file whose further
    // rows all repeat the last one.
    void fillRest(const uint32_t* row);
    // The source column of preview column x.
    int sourceColumn(int x) const { return int((int64_t(x) * xstep_) >> 16); }
    int width() const { return tw_; }
    int height() const { return th_; }
    // Preview row d, for codecs that fill it themselves.
    uint32_t* destPixels(int d) const { return target_.pixels + size_t(d) * size_t(target_.maxWidth); }

private:
    int w_, h_, tw_, th_;
    int64_t xstep_, ystep_;
    PreviewTarget& target_;
    std::vector<bool> filled_;
};

// Decodes every row of a reader (next(out) fills one row) into w x h pixels, top row first.
template <typename Rows>
Result decodeAllRows(Rows& rows, int w, int h, uint32_t* pixels, Progress* progress)
{
    reportStart(progress, h);
    for (int y = 0; y < h; ++y) {
        rows.next(pixels + size_t(y) * size_t(w));
        reportProgress(progress, y);
    }
    return Ok;
}

// Samples a reader's rows (next() answers one, steady() tells that all further rows repeat it)
// into a preview; decoding stops where the data ends.
template <typename Rows>
Result previewAllRows(Rows& rows, int w, int h, PreviewTarget& target)
{
    PreviewSampler sampler(w, h, target);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = rows.next();
        if (rows.steady()) {
            sampler.fillRest(row);
            break;
        }
        sampler.put(y, row);
    }
    return Ok;
}

// Packs blue, green, red and alpha into one pixel in the in-memory byte order B, G, R, A.
inline uint32_t bgra(unsigned r, unsigned g, unsigned b, unsigned a = 255)
{
    return uint32_t(b) | (uint32_t(g) << 8) | (uint32_t(r) << 16) | (uint32_t(a) << 24);
}
inline unsigned redOf(uint32_t p) { return (p >> 16) & 0xFF; }
inline unsigned greenOf(uint32_t p) { return (p >> 8) & 0xFF; }
inline unsigned blueOf(uint32_t p) { return p & 0xFF; }
inline unsigned alphaOf(uint32_t p) { return p >> 24; }

} // namespace codec
