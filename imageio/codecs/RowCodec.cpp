// Bounded reading and preview sampling shared by the byte-level format codecs.
#include "imageio/codecs/RowCodec.h"

#include <algorithm>
#include <cstring>

namespace codec {

// For a drawing reader, adds the finished window's size to base_ so that pos() keeps counting from
// the source's first byte, then reads up to window_ bytes into buffer_ as the new window. A plain
// buffer has no source and gets false. After a read of 0, ended_ keeps the source from being
// called again.
bool ByteReader::refill()
{
    if (!source_ || ended_) return false;
    base_ += data_.size();
    buffer_.resize(window_);
    size_t got = source_(buffer_.data(), window_);
    data_ = std::span<const uint8_t>(buffer_.data(), got);
    pos_ = 0;
    if (got == 0) ended_ = true;
    return got > 0;
}

// Copies what the current window still holds, then refills and loops until n bytes are copied or
// no window follows. A plain buffer stops after one pass because refill() fails. n == 0 answers 0
// without a refill.
size_t ByteReader::readSome(uint8_t* dst, size_t n)
{
    size_t done = 0;
    for (;;) {
        size_t k = std::min(n - done, remaining());
        if (k) std::memcpy(dst + done, data_.data() + pos_, k);
        pos_ += k;
        done += k;
        if (done == n || !refill()) return done;
    }
}

// Uses up whole windows until the rest fits. Example: a window of 10 at position 7, skip(5): 3
// bytes remain, n becomes 2, and the next window is entered at position 2.
bool ByteReader::skip(uint64_t n)
{
    for (;;) {
        if (n <= remaining()) {
            pos_ += size_t(n);
            return true;
        }
        n -= remaining();
        pos_ = data_.size();
        if (!refill()) return false;
    }
}

bool ByteReader::u8(uint8_t& v)
{
    int b = byte();
    v = uint8_t(b < 0 ? 0 : b);
    return b >= 0;
}

// Bytes that were not there stay 0, so a short read still builds a value. Example: only 0x12 left
// gives 0x1200 and false.
bool ByteReader::u16be(uint16_t& v)
{
    uint8_t b[2] = {0, 0};
    bool ok = read(b, 2);
    v = uint16_t((b[0] << 8) | b[1]);
    return ok;
}

bool ByteReader::u32be(uint32_t& v)
{
    uint8_t b[4] = {0, 0, 0, 0};
    bool ok = read(b, 4);
    v = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    return ok;
}

bool ByteReader::u16le(uint16_t& v)
{
    uint8_t b[2] = {0, 0};
    bool ok = read(b, 2);
    v = uint16_t(b[0] | (b[1] << 8));
    return ok;
}

bool ByteReader::u32le(uint32_t& v)
{
    uint8_t b[4] = {0, 0, 0, 0};
    bool ok = read(b, 4);
    v = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    return ok;
}

size_t unpackBitsRow(ByteReader& in, uint8_t* out, size_t n)
{
    size_t got = 0;
    while (got < n) {
        int c = in.byte();
        if (c < 0) break;
        if (c == 128) continue;
        if (c < 128) {
            // A literal longer than the rest of the row is copied only as far as the row reaches;
            // the loop then stops, and the literal's other bytes stay unread.
            size_t k = size_t(c) + 1;
            size_t take = std::min(k, n - got);
            size_t r = in.readSome(out + got, take);
            got += r;
            if (r < take || k > take) break;
        } else {
            int v = in.byte();
            if (v < 0) break;
            // Example: c = 254 repeats the byte 3 times, also cut at the row's end.
            size_t k = std::min(size_t(257 - c), n - got);
            std::memset(out + got, v, k);
            got += k;
        }
    }
    return got;
}

void previewSize(int w, int h, int maxWidth, int maxHeight, int& tw, int& th)
{
    int64_t x = w, y = h;
    if (w > maxWidth || h > maxHeight) {
        // Compares aspect ratios by cross-multiplying in 64 bits. Example: 4000 x 3000 into 200 x
        // 200: 800000 is not below 600000, so the width fills the box and y = 3000 * 200 / 4000 =
        // 150.
        if (int64_t(w) * maxHeight < int64_t(h) * maxWidth) {
            x = int64_t(w) * maxHeight / h;
            y = maxHeight;
        } else {
            x = maxWidth;
            y = int64_t(h) * maxWidth / w;
        }
    }
    // A very thin picture can round to 0, e.g. 10000 x 1 into 100 x 100 gives y = 0, which becomes
    // 1.
    tw = x == 0 ? 1 : int(std::min<int64_t>(x, maxWidth));
    th = y == 0 ? 1 : int(std::min<int64_t>(y, maxHeight));
}

PreviewSampler::PreviewSampler(int w, int h, PreviewTarget& target) : w_(w), h_(h), target_(target)
{
    previewSize(w, h, target.maxWidth, target.maxHeight, tw_, th_);
    target.width = tw_;
    target.height = th_;
    // 16.16 step per preview pixel. Example: 4000 source columns over 200 gives 20 << 16, so
    // preview column x reads source column 20 * x.
    xstep_ = (int64_t(w) << 16) / tw_;
    ystep_ = (int64_t(h) << 16) / th_;
    // Only tw_ pixels of each row are cleared; the rest of the maxWidth stride is left as it is.
    for (int d = 0; d < th_; ++d)
        std::fill_n(destPixels(d), tw_, 0u);
    filled_.assign(size_t(th_), false);
}

int PreviewSampler::destRow(int y) const
{
    if (y < 0 || y >= h_) return -1;
    // The smallest d with (d * ystep) >> 16 >= y; it takes row y when it lands exactly on it.
    int64_t d = ((int64_t(y) << 16) + ystep_ - 1) / ystep_;
    // Example with ystep 20 << 16: y = 40 gives d = 2 and 2 * 20 == 40, so row 2 is taken; y = 41
    // gives d = 3, but 60 != 41, so it is refused.
    if (d >= th_ || ((d * ystep_) >> 16) != y) return -1;
    return int(d);
}

void PreviewSampler::put(int y, const uint32_t* row)
{
    int d = destRow(y);
    if (d < 0) return;
    uint32_t* out = destPixels(d);
    for (int x = 0; x < tw_; ++x) {
        int sx = sourceColumn(x);
        out[x] = sx < w_ ? row[sx] : 0;
    }
    // Marks the row so that a later fillRest() leaves it alone.
    filled_[size_t(d)] = true;
}

void PreviewSampler::fillRest(const uint32_t* row)
{
    for (int d = 0; d < th_; ++d) {
        if (filled_[size_t(d)]) continue;
        uint32_t* out = destPixels(d);
        for (int x = 0; x < tw_; ++x) {
            int sx = sourceColumn(x);
            out[x] = sx < w_ ? row[sx] : 0;
        }
        filled_[size_t(d)] = true;
    }
}

} // namespace codec
