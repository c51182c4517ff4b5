// Interchange File Format picture codec over byte buffers.
#include "imageio/codecs/IffCodec.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace codec {

namespace {
bool idIs(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }
} // namespace

Result iffReadHeader(std::span<const uint8_t> file, IffInfo& info)
{
    info = IffInfo{};
    ByteReader in(file);
    uint8_t id[4];
    uint32_t size;
    if (!in.read(id, 4) || !idIs(id, "FORM")) return BadSignature;
    if (!in.u32be(size) || !in.read(id, 4)) return Unsupported;
    if (idIs(id, "ILBM"))
        info.chunky = false;
    else if (idIs(id, "PBM "))
        info.chunky = true;
    else
        return Unsupported;
    if (!in.read(id, 4) || !idIs(id, "BMHD") || !in.u32be(size)) return Inconsistent;
    uint8_t h[20];
    uint64_t padded = (uint64_t(size) + 1) & ~uint64_t(1);
    if (padded < 20 || !in.read(h, 20)) return Inconsistent;
    if (!in.skip(padded - 20)) return Inconsistent;
    info.width = (h[0] << 8) | h[1];
    info.height = (h[2] << 8) | h[3];
    info.planes = h[8];
    info.masking = h[9];
    info.compression = h[10];
    info.sizeKnown = true;
    info.chunksStart = in.pos();
    if (info.planes >= 1 && info.planes <= 8)
        info.pixelFormat = 100 + info.planes;
    else if (info.planes == 24)
        info.pixelFormat = 24;
    else
        return Inconsistent;
    if (!sizeAcceptable(info.width, info.height)) return Inconsistent;
    // Only plain and ByteRun1 rows are known; other compressions are refused, not misread.
    if (info.compression > 1) return Unsupported;
    return Ok;
}

namespace {

// Decodes the rows of "BODY" and converts them to pixels.
class IffRowReader {
public:
    IffRowReader(const IffInfo& info, const uint32_t* palette) : info_(info), palette_(palette)
    {
        size_t w = size_t(info.width);
        if (info.chunky) {
            line_ = info.planes == 24 ? 3 * w : w;
            line_ = (line_ + 1) & ~size_t(1);
            raw_.assign(line_, 0);
        } else {
            line_ = 2 * ((w + 15) / 16);
            // A mask plane follows the colour planes of each row when masking is 1.
            int stored = info.planes + (info.masking == 1 ? 1 : 0);
            raw_.assign(line_ * size_t(stored), 0);
        }
        row_.assign(w, 0);
    }

    const uint32_t* next(ByteReader& in)
    {
        if (info_.compression == 1)
            unpackBitsRow(in, raw_.data(), raw_.size());
        else
            in.readSome(raw_.data(), raw_.size());
        const uint8_t* s = raw_.data();
        int w = info_.width;
        if (info_.chunky) {
            if (info_.planes == 24)
                for (int x = 0; x < w; ++x) row_[size_t(x)] = bgra(s[3 * x + 2], s[3 * x + 1], s[3 * x]);
            else
                for (int x = 0; x < w; ++x) row_[size_t(x)] = palette_[s[x]];
            return row_.data();
        }
        for (int x = 0; x < w; ++x) {
            uint32_t v = 0;
            size_t byte = size_t(x) >> 3;
            int shift = 7 - (x & 7);
            for (int k = 0; k < info_.planes; ++k) v |= uint32_t((s[size_t(k) * line_ + byte] >> shift) & 1) << k;
            row_[size_t(x)] = info_.planes == 24 ? bgra(v & 0xFF, (v >> 8) & 0xFF, v >> 16) : palette_[v];
        }
        return row_.data();
    }

private:
    const IffInfo& info_;
    const uint32_t* palette_;
    size_t line_ = 0;
    std::vector<uint8_t> raw_;
    std::vector<uint32_t> row_;
};

// Walks the chunks after the bitmap header; at "BODY" hands each decoded row to the sink.
// The sink answers false to stop; `steady` tells that every further row equals this one.
// Without a "BODY" the walk fails (10).
Result walk(std::span<const uint8_t> file, const IffInfo& info,
            const std::function<bool(int, const uint32_t*, bool steady)>& sink)
{
    // Without a colour map the indices are shown as an even grey ramp over the plane count.
    uint32_t palette[256];
    int top = info.planes <= 8 ? (1 << info.planes) - 1 : 255;
    for (int i = 0; i < 256; ++i) {
        unsigned g = unsigned(std::min(i, top) * 255 / top);
        palette[i] = bgra(g, g, g);
    }
    ByteReader in(file, info.chunksStart);
    uint8_t id[4];
    uint32_t size;
    while (in.read(id, 4)) {
        if (!in.u32be(size)) break;
        uint64_t padded = (uint64_t(size) + 1) & ~uint64_t(1);
        if (idIs(id, "BODY")) {
            IffRowReader rows(info, palette);
            for (int y = 0; y < info.height; ++y) {
                const uint32_t* row = rows.next(in);
                if (!sink(y, row, in.atEnd())) break;
            }
            return Ok;
        }
        if (idIs(id, "CMAP")) {
            uint8_t map[768];
            size_t n = size_t(std::min<uint64_t>(padded, 768));
            if (!in.read(map, n)) return Inconsistent;
            for (size_t i = 0; i < n / 3; ++i) palette[i] = bgra(map[3 * i], map[3 * i + 1], map[3 * i + 2]);
            // Indices past a short map are black.
            for (size_t i = n / 3; i < 256; ++i) palette[i] = bgra(0, 0, 0);
            in.skip(padded - n);
        } else {
            in.skip(padded);
        }
    }
    // The chunks ended without a "BODY": the file holds no picture, and an empty one is no success.
    return Inconsistent;
}

} // namespace

Result iffDecode(std::span<const uint8_t> file, const IffInfo& info, uint32_t* pixels, Progress* progress)
{
    size_t w = size_t(info.width);
    reportStart(progress, info.height);
    return walk(file, info, [&](int y, const uint32_t* row, bool steady) {
        for (int r = y; r < (steady ? info.height : y + 1); ++r) {
            std::copy(row, row + w, pixels + size_t(r) * w);
            reportProgress(progress, r);
        }
        return !steady;
    });
}

Result iffPreview(std::span<const uint8_t> file, const IffInfo& info, PreviewTarget& target)
{
    PreviewSampler sampler(info.width, info.height, target);
    return walk(file, info, [&](int y, const uint32_t* row, bool steady) {
        if (steady) {
            sampler.fillRest(row);
            return false;
        }
        sampler.put(y, row);
        return true;
    });
}

} // namespace codec
