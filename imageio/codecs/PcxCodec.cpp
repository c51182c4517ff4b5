// ZSoft Paintbrush codec over byte buffers.
#include "imageio/codecs/PcxCodec.h"

#include <algorithm>

namespace codec {

Result pcxReadHeader(std::span<const uint8_t> file, PcxInfo& info)
{
    info = PcxInfo{};
    uint8_t h[128] = {};
    ByteReader in(file);
    if (in.readSome(h, 128) == 0) return ReadFailed;
    if (h[0] != 10) return BadSignature;
    auto s16 = [&](int at) { return int(int16_t(uint16_t(h[at] | (h[at + 1] << 8)))); };
    info.width = s16(8) - s16(4) + 1;
    info.height = s16(10) - s16(6) + 1;
    info.xDpi = h[12] | (h[13] << 8);
    info.yDpi = h[14] | (h[15] << 8);
    info.sizeKnown = true;
    info.rle = h[2] != 0;
    info.bits = h[3];
    info.planes = h[65];
    info.bytesPerLine = h[66] | (h[67] << 8);
    if (info.planes == 1 && info.bits == 1)
        info.pixelFormat = 101;
    else if (info.planes == 4 && info.bits == 1)
        info.pixelFormat = 104;
    else if (info.planes == 1 && info.bits == 8)
        info.pixelFormat = 108;
    else if (info.planes == 3 && info.bits == 8)
        info.pixelFormat = 24;
    else
        return Unsupported;
    if (file.size() < 128) return Inconsistent;
    // A width of zero or less (xmax below xmin), or lines too short for the width, cannot be
    // decoded: refuse them rather than read past the lines.
    if (!sizeAcceptable(info.width, info.height)) return Inconsistent;
    int64_t need = info.bits == 1 ? (int64_t(info.width) + 7) / 8 : info.width;
    if (info.bytesPerLine < need) return Inconsistent;
    if (info.pixelFormat == 104) {
        for (int i = 0; i < 16; ++i) info.palette[i] = bgra(h[16 + 3 * i], h[17 + 3 * i], h[18 + 3 * i]);
    } else if (info.pixelFormat == 108) {
        if (file.size() < 128 + 768) return Inconsistent;
        const uint8_t* p = file.data() + file.size() - 768;
        for (int i = 0; i < 256; ++i) info.palette[i] = bgra(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
    }
    return Ok;
}

namespace {

// Decodes lines with one run state for the whole pass: runs go on across line and row ends.
class PcxLineReader {
public:
    PcxLineReader(std::span<const uint8_t> file, bool rle) : in_(file, 128), rle_(rle) {}

    // True once every further byte is known: the input is used up and no run is pending, so run
    // coding delivers 0xFF bytes and raw lines keep their buffers.
    bool exhausted() { return in_.atEnd() && (!rle_ || count_ == 0); }

    void line(uint8_t* out, size_t n)
    {
        if (rle_ && exhausted()) {
            std::fill(out, out + n, uint8_t(0xFF));
            return;
        }
        if (!rle_) {
            in_.readSome(out, n); // a short raw line keeps the rest of its buffer
            return;
        }
        for (size_t i = 0; i < n; ++i) {
            if (count_ == 0) {
                if (in_.atEnd()) {
                    // An exhausted stream delivers 0xFF bytes from here on.
                    std::fill(out + i, out + n, uint8_t(0xFF));
                    return;
                }
                int v = in_.byte();
                if (v >= 0xC0) {
                    count_ = uint8_t(v & 63);
                    int b = in_.byte();
                    value_ = uint8_t(b < 0 ? 0xFF : b);
                } else {
                    count_ = 1;
                    value_ = uint8_t(v);
                }
            }
            --count_; // a count of 0 (control byte 0xC0) wraps to a run of 256
            out[i] = value_;
        }
    }

private:
    ByteReader in_;
    bool rle_;
    uint8_t count_ = 0;
    uint8_t value_ = 0;
};

// Decodes one row of every plane and converts it.
class PcxRowReader {
public:
    PcxRowReader(std::span<const uint8_t> file, const PcxInfo& info)
        : lines_(file, info.rle), info_(info), n_(size_t(info.bytesPerLine)),
          buf_(n_ * size_t(info.planes), 0), row_(size_t(info.width))
    {
    }

    const uint32_t* next()
    {
        // A truncated file can still claim thousands of long lines; once the input is used up,
        // every row equals the last one, so the claim costs no work per byte.
        if (steady_) return row_.data();
        steady_ = lines_.exhausted();
        for (int p = 0; p < info_.planes; ++p) lines_.line(&buf_[size_t(p) * n_], n_);
        const uint8_t* l = buf_.data();
        int w = info_.width;
        auto bit = [](const uint8_t* line, int x) { return (line[x >> 3] >> (7 - (x & 7))) & 1; };
        switch (info_.pixelFormat) {
        case 101:
            for (int x = 0; x < w; ++x) row_[size_t(x)] = bit(l, x) ? bgra(255, 255, 255) : bgra(0, 0, 0);
            break;
        case 104:
            for (int x = 0; x < w; ++x) {
                int index = bit(l, x) | (bit(l + n_, x) << 1) | (bit(l + 2 * n_, x) << 2) | (bit(l + 3 * n_, x) << 3);
                row_[size_t(x)] = info_.palette[index];
            }
            break;
        case 108:
            for (int x = 0; x < w; ++x) row_[size_t(x)] = info_.palette[l[x]];
            break;
        default:
            for (int x = 0; x < w; ++x) row_[size_t(x)] = bgra(l[x], l[n_ + size_t(x)], l[2 * n_ + size_t(x)]);
            break;
        }
        return row_.data();
    }

private:
    PcxLineReader lines_;
    const PcxInfo& info_;
    size_t n_;
    std::vector<uint8_t> buf_;
    std::vector<uint32_t> row_;
    bool steady_ = false;
};

} // namespace

Result pcxDecode(std::span<const uint8_t> file, const PcxInfo& info, uint32_t* pixels, Progress* progress)
{
    PcxRowReader rows(file, info);
    size_t w = size_t(info.width);
    reportStart(progress, info.height);
    for (int y = 0; y < info.height; ++y) {
        const uint32_t* row = rows.next();
        std::copy(row, row + w, pixels + size_t(y) * w);
        reportProgress(progress, y);
    }
    return Ok;
}

Result pcxPreview(std::span<const uint8_t> file, const PcxInfo& info, PreviewTarget& target)
{
    PcxRowReader rows(file, info);
    PreviewSampler sampler(info.width, info.height, target);
    for (int y = 0; y < info.height; ++y) {
        const uint32_t* row = rows.next();
        sampler.put(y, row);
    }
    return Ok;
}

void pcxEncodeLine(ByteWriter& out, const uint8_t* line, size_t n)
{
    size_t i = 0;
    while (i < n) {
        uint8_t c = line[i];
        size_t run = 1;
        while (i + run < n && run < 63 && line[i + run] == c) ++run;
        if (run >= 2 || c >= 0xC0) {
            out.u8(0xC0 + unsigned(run));
            out.u8(c);
        } else {
            out.u8(c);
        }
        i += run;
    }
}

std::vector<uint8_t> pcxEncode(const uint32_t* pixels, int w, int h, unsigned xDpi, unsigned yDpi,
                               Progress* progress)
{
    ByteWriter out;
    out.reserve(128 + size_t(w) * size_t(h) * 3);
    out.u8(10);
    out.u8(5);
    out.u8(1);
    out.u8(8);
    out.u16le(0);
    out.u16le(0);
    out.u16le(unsigned(w - 1));
    out.u16le(unsigned(h - 1));
    out.u16le(xDpi & 0xFFFF);
    out.u16le(yDpi & 0xFFFF);
    out.zeros(48);
    out.u8(0);
    out.u8(3);
    out.u16le(unsigned(w));
    out.u16le(1);
    out.zeros(58);
    std::vector<uint8_t> line(size_t(w) * 3);
    reportStart(progress, h);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = pixels + size_t(y) * size_t(w);
        uint8_t* r = line.data();
        uint8_t* g = r + w;
        uint8_t* b = g + w;
        for (int x = 0; x < w; ++x) {
            r[x] = uint8_t(redOf(row[x]));
            g[x] = uint8_t(greenOf(row[x]));
            b[x] = uint8_t(blueOf(row[x]));
        }
        pcxEncodeLine(out, r, size_t(w));
        pcxEncodeLine(out, g, size_t(w));
        pcxEncodeLine(out, b, size_t(w));
        reportProgress(progress, y);
    }
    return std::move(out.bytes());
}

} // namespace codec
