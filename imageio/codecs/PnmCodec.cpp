// Portable anymap codec over byte buffers.
#include "imageio/codecs/PnmCodec.h"

#include <cstdio>
#include <cstring>

namespace codec {

namespace {

// A character, with a comment ("#" to the end of its line) read as the line feed that ends it.
int nextChar(ByteReader& in)
{
    int c = in.byte();
    if (c != '#') return c;
    do {
        c = in.byte();
    } while (c >= 0 && c != '\n');
    return c;
}

// A decimal number after white space; its ending character is consumed. -1 when none starts.
// Numbers too long for any picture saturate instead of overflowing.
int64_t nextNumber(ByteReader& in)
{
    int c;
    do {
        c = nextChar(in);
    } while (c == '\t' || c == '\n' || c == '\r' || c == ' ');
    if (c < '0' || c > '9') return -1;
    int64_t v = 0;
    while (c >= '0' && c <= '9') {
        if (v < (int64_t(1) << 40)) v = v * 10 + (c - '0');
        c = nextChar(in);
    }
    return v;
}

// One sample of a text bitmap: a single character "0" or "1" after white space, which other
// writers often leave out ("0110"). Answers the digit's value, or -1 when no digit stands there.
int nextBit(ByteReader& in)
{
    int c;
    do {
        c = nextChar(in);
    } while (c == '\t' || c == '\n' || c == '\r' || c == ' ');
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

char digitOf(PnmKind kind, bool binary)
{
    switch (kind) {
    case PnmKind::Bitmap: return binary ? '4' : '1';
    case PnmKind::Greymap: return binary ? '5' : '2';
    default: return binary ? '6' : '3';
    }
}

class PnmRowReader {
public:
    PnmRowReader(std::span<const uint8_t> file, const PnmInfo& info) : PnmRowReader(ByteReader(file, info.dataStart), info) {}
    PnmRowReader(ByteReader in, const PnmInfo& info) : in_(std::move(in)), info_(info), row_(size_t(info.width), 0)
    {
        if (info.binary) {
            size_t w = size_t(info.width);
            raw_.assign(info.kind == PnmKind::Bitmap ? (w + 7) / 8 : info.kind == PnmKind::Greymap ? w : 3 * w, 0);
        }
    }

    // Decodes the next row into out (width pixels).
    void next(uint32_t* out)
    {
        int w = info_.width;
        if (info_.binary) {
            const uint8_t* s;
            if (in_.remaining() >= raw_.size()) {
                s = in_.here(); // whole rows are converted straight from the file
                last_ = s;
                in_.skip(raw_.size());
            } else {
                // A short read keeps the rest of the previous row.
                if (last_) std::memcpy(raw_.data(), last_, raw_.size());
                last_ = nullptr;
                in_.readSome(raw_.data(), raw_.size());
                s = raw_.data();
            }
            switch (info_.kind) {
            case PnmKind::Bitmap:
                for (int x = 0; x < w; ++x) {
                    unsigned g = ((s[x >> 3] >> (7 - (x & 7))) & 1) ? 0 : 255;
                    out[x] = bgra(g, g, g);
                }
                break;
            case PnmKind::Greymap:
                for (int x = 0; x < w; ++x) out[x] = bgra(s[x], s[x], s[x]);
                break;
            default:
                for (int x = 0; x < w; ++x) out[x] = bgra(s[3 * x], s[3 * x + 1], s[3 * x + 2]);
                break;
            }
            return;
        }
        // Malformed or missing numbers read as -1, which as a byte gives 255.
        auto sample = [&] { return unsigned(uint8_t(nextNumber(in_) & 0xFF)); };
        for (int x = 0; x < w; ++x) {
            switch (info_.kind) {
            case PnmKind::Bitmap: {
                unsigned g = nextBit(in_) == 0 ? 255 : 0;
                out[x] = bgra(g, g, g);
                break;
            }
            case PnmKind::Greymap: {
                unsigned g = sample();
                out[x] = bgra(g, g, g);
                break;
            }
            default: {
                unsigned r = sample();
                unsigned g = sample();
                unsigned b = sample();
                out[x] = bgra(r, g, b);
                break;
            }
            }
        }
    }
    const uint32_t* next()
    {
        next(row_.data());
        return row_.data();
    }
    // Every further row equals the last one: the input is used up.
    bool steady() { return in_.atEnd(); }

private:
    ByteReader in_;
    const PnmInfo& info_;
    std::vector<uint8_t> raw_;
    std::vector<uint32_t> row_;
    const uint8_t* last_ = nullptr; // the previous row when it was taken from the file itself
};

} // namespace

Result pnmReadHeader(std::span<const uint8_t> file, PnmKind kind, PnmInfo& info)
{
    info = PnmInfo{};
    info.kind = kind;
    ByteReader in(file);
    if (nextChar(in) != 'P') return BadSignature;
    int digit = nextChar(in);
    if (digit == digitOf(kind, false))
        info.binary = false;
    else if (digit == digitOf(kind, true))
        info.binary = true;
    else
        return Unsupported;
    int64_t w = nextNumber(in);
    int64_t h = nextNumber(in);
    if (!sizeAcceptable(w, h)) return Inconsistent;
    if (kind != PnmKind::Bitmap && nextNumber(in) != 255) return Inconsistent;
    info.width = int(w);
    info.height = int(h);
    info.pixelFormat = kind == PnmKind::Bitmap ? 101 : kind == PnmKind::Greymap ? 208 : 24;
    info.dataStart = in.pos();
    return Ok;
}

Result pnmDecode(std::span<const uint8_t> file, const PnmInfo& info, uint32_t* pixels, Progress* progress)
{
    return pnmDecode(ByteReader(file, info.dataStart), info, pixels, progress);
}

Result pnmDecode(ByteReader data, const PnmInfo& info, uint32_t* pixels, Progress* progress)
{
    PnmRowReader rows(std::move(data), info);
    return decodeAllRows(rows, info.width, info.height, pixels, progress);
}

Result pnmPreview(std::span<const uint8_t> file, const PnmInfo& info, PreviewTarget& target)
{
    PnmRowReader rows(file, info);
    return previewAllRows(rows, info.width, info.height, target);
}

std::vector<uint8_t> pnmEncode(const uint32_t* pixels, int w, int h, PnmKind kind, bool binary,
                               Progress* progress)
{
    ByteWriter out;
    char header[96];
    int n = std::snprintf(header, sizeof header, "P%c\n# Created by Picto Mender \n%ld %ld\n255\n",
                          digitOf(kind, binary), long(w), long(h));
    out.bytes(header, size_t(n));
    bool grey = kind == PnmKind::Greymap;
    size_t perPixel = grey ? 1 : 3;
    out.reserve(size_t(n) + size_t(w) * size_t(h) * perPixel * (binary ? 1 : 4));
    int column = 0; // characters written since the last line break, running on across rows
    auto text = [&](unsigned v) {
        char s[8];
        int k = std::snprintf(s, sizeof s, "%u ", v);
        out.bytes(s, size_t(k));
        column += k;
        if (column > 70) {
            out.u8('\n');
            column = 0;
        }
    };
    reportStart(progress, h);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = pixels + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            if (grey) {
                unsigned g = (redOf(p) + greenOf(p) + blueOf(p)) / 3;
                binary ? out.u8(g) : text(g);
            } else if (binary) {
                out.u8(redOf(p));
                out.u8(greenOf(p));
                out.u8(blueOf(p));
            } else {
                text(redOf(p));
                text(greenOf(p));
                text(blueOf(p));
            }
        }
        reportProgress(progress, y);
    }
    return std::move(out.bytes());
}

} // namespace codec
