// Sun raster codec over byte buffers.
#include "imageio/codecs/RasCodec.h"

#include <algorithm>

namespace codec {

namespace {
constexpr uint32_t kMagic = 0x59A66A95;

// Rows are padded to an even byte count; 1-bit rows already come in whole 16-bit units. For
// example, 1-bit width 20 gives 2 * ((20 + 15) / 16) = 4 bytes, and 24-bit width 5 gives 15,
// padded to 16.
size_t rowBytes(int depth, int w)
{
    size_t n = depth == 1 ? 2 * ((size_t(w) + 15) / 16) : depth == 8 ? size_t(w) : 3 * size_t(w);
    return (n + 1) & ~size_t(1);
}
} // namespace

// Reads eight big-endian 32-bit header fields. The fifth field (the data length) is never used. An
// empty file answers ReadFailed, and a file shorter than 32 bytes answers Inconsistent.
Result rasReadHeader(std::span<const uint8_t> file, RasInfo& info)
{
    info = RasInfo{};
    ByteReader in(file);
    uint32_t f[8];
    if (in.atEnd()) return ReadFailed;
    for (auto& v : f)
        if (!in.u32be(v)) return Inconsistent; // a header cut short cannot be trusted
    if (f[0] != kMagic) return BadSignature;
    // Clamping to 0x7FFFFFFF keeps the conversion to int non-negative.
    info.width = int(std::min<uint32_t>(f[1], 0x7FFFFFFF));
    info.height = int(std::min<uint32_t>(f[2], 0x7FFFFFFF));
    info.sizeKnown = true;
    info.depth = int(std::min<uint32_t>(f[3], 0x7FFFFFFF));
    info.type = int(std::min<uint32_t>(f[5], 0x7FFFFFFF));
    info.mapType = int(std::min<uint32_t>(f[6], 0x7FFFFFFF));
    info.mapLength = f[7];
    switch (info.depth) {
    case 1: info.pixelFormat = 101; break;
    case 8: info.pixelFormat = 108; break;
    case 24: info.pixelFormat = 24; break;
    case 4:
    case 32: return Unsupported;
    default: return Inconsistent;
    }
    if (!sizeAcceptable(info.width, info.height)) return Inconsistent;
    // Rows of an unknown type are refused rather than read as something they may not be.
    if (info.type > 3) return Unsupported;
    info.dataStart = 32 + size_t(info.mapLength); // may lie past the end of a damaged file
    // Every depth starts with the grey ramp, so only an 8-bit picture with an RGB map replaces any
    // entries.
    for (int i = 0; i < 256; ++i) info.palette[i] = bgra(unsigned(i), unsigned(i), unsigned(i));
    if (info.depth == 8 && info.mapType == 1 && info.mapLength > 0) {
        // n / 3 red values, then as many green and blue; entries past 256 are not used, and those
        // a short map leaves out keep the grey ramp.
        size_t n = info.mapLength / 3;
        const uint8_t* m = file.data() + info.mapStart;
        // This counts the map bytes actually present in the file. Both operands are at least 32,
        // because the header read succeeded and dataStart is 32 plus the map length. For example,
        // mapLength 9 gives n = 3, with red at m[0..2], green at m[3..5] and blue at m[6..8].
        size_t avail = std::min(info.dataStart, file.size()) - info.mapStart;
        for (size_t i = 0; i < std::min<size_t>(n, 256); ++i) {
            unsigned r = i < avail ? m[i] : 0;
            unsigned g = n + i < avail ? m[n + i] : 0;
            unsigned b = 2 * n + i < avail ? m[2 * n + i] : 0;
            info.palette[i] = bgra(r, g, b);
        }
    }
    return Ok;
}

namespace {

// Turns picture data into BGRA rows, one per call. The run state carries across rows, so rows must
// be taken in order from the top.
class RasRowReader {
public:
    // Holds a reference to info, which must outlive the reader.
    RasRowReader(std::span<const uint8_t> file, const RasInfo& info) : RasRowReader(ByteReader(file, info.dataStart), info) {}
    RasRowReader(ByteReader in, const RasInfo& info)
        : in_(std::move(in)), info_(info), raw_(rowBytes(info.depth, info.width), 0), row_(size_t(info.width)),
          palette_(info.palette)
    {
    }

    // The returned row is overwritten by the next call.
    const uint32_t* next()
    {
        next(row_.data());
        return row_.data();
    }
    // Every further row equals the last one: the input is used up and no run is pending.
    bool steady() { return in_.atEnd() && count_ == 0; }

    void next(uint32_t* out)
    {
        if (info_.type == 2)
            unpack();
        else
            in_.readSome(raw_.data(), raw_.size());
        const uint8_t* s = raw_.data();
        int w = info_.width;
        if (info_.depth == 1) {
            // Bits are read most significant first, and a set bit is black.
            for (int x = 0; x < w; ++x) out[x] = ((s[x >> 3] >> (7 - (x & 7))) & 1) ? bgra(0, 0, 0) : bgra(255, 255, 255);
        } else if (info_.depth == 8) {
            for (int x = 0; x < w; ++x) out[x] = palette_[s[x]];
        } else if (info_.type == 3) {
            for (int x = 0; x < w; ++x) out[x] = bgra(s[3 * x], s[3 * x + 1], s[3 * x + 2]);
        } else {
            for (int x = 0; x < w; ++x) out[x] = bgra(s[3 * x + 2], s[3 * x + 1], s[3 * x]);
        }
    }

private:
    // Byte encoding: the count and value carry over from row to row.
    void unpack()
    {
        for (auto& out : raw_) {
            if (count_ == 0) {
                int c = in_.byte();
                if (c < 0) return; // the rest of the row keeps its bytes
                if (c != 0x80) {
                    count_ = 1;
                    value_ = uint8_t(c);
                } else {
                    int n = in_.byte();
                    if (n < 0) return;
                    if (n == 0) {
                        count_ = 1;
                        value_ = 0x80;
                    } else {
                        int v = in_.byte();
                        if (v < 0) return;
                        count_ = n + 1;
                        value_ = uint8_t(v);
                    }
                }
            }
            // A run longer than the remaining row keeps its count, and the rest of it fills the
            // next row.
            --count_;
            out = value_;
        }
    }

    ByteReader in_;
    const RasInfo& info_;
    std::vector<uint8_t> raw_;
    std::vector<uint32_t> row_;
    // This points into the RasInfo's own palette.
    const uint32_t* palette_;
    int count_ = 0;
    uint8_t value_ = 0;
};

} // namespace

Result rasDecode(std::span<const uint8_t> file, const RasInfo& info, uint32_t* pixels, Progress* progress)
{
    return rasDecode(ByteReader(file, info.dataStart), info, pixels, progress);
}

Result rasDecode(ByteReader data, const RasInfo& info, uint32_t* pixels, Progress* progress)
{
    RasRowReader rows(std::move(data), info);
    return decodeAllRows(rows, info.width, info.height, pixels, progress);
}

Result rasPreview(std::span<const uint8_t> file, const RasInfo& info, PreviewTarget& target)
{
    RasRowReader rows(file, info);
    return previewAllRows(rows, info.width, info.height, target);
}

// Writes a plain 24-bit picture with no colour map. Each row holds B, G, R per pixel, plus one
// zero pad byte when 3 * w is odd; for example, w = 3 gives 9 bytes, padded to 10.
std::vector<uint8_t> rasEncode(const uint32_t* pixels, int w, int h, Progress* progress)
{
    size_t rowLength = (3 * size_t(w) + 1) & ~size_t(1);
    ByteWriter out;
    out.reserve(32 + rowLength * size_t(h));
    out.u32be(kMagic);
    out.u32be(uint32_t(w));
    out.u32be(uint32_t(h));
    out.u32be(24);
    // The length field is the total of the padded rows.
    out.u32be(uint32_t(rowLength * size_t(h)));
    // Type 1 and map type 0 with length 0, so the reader's dataStart is 32.
    out.u32be(1);
    out.u32be(0);
    out.u32be(0);
    // The pad byte is never written inside the loop, so it stays zero from this initialisation.
    std::vector<uint8_t> row(rowLength, 0);
    reportStart(progress, h);
    for (int y = 0; y < h; ++y) {
        const uint32_t* p = pixels + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            row[3 * size_t(x)] = uint8_t(blueOf(p[x]));
            row[3 * size_t(x) + 1] = uint8_t(greenOf(p[x]));
            row[3 * size_t(x) + 2] = uint8_t(redOf(p[x]));
        }
        out.bytes(row.data(), rowLength);
        reportProgress(progress, y);
    }
    return std::move(out.bytes());
}

} // namespace codec
