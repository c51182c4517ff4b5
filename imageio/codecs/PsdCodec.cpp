// Photoshop codec over byte buffers.
#include "imageio/codecs/PsdCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <zlib.h>

namespace codec {

namespace {

constexpr const char* kKeys[19] = {"norm", "norm", "norm", "mul ", "norm", "diff", "lite", "dark", "colr", "hue ",
                                   "sat ", "lum ", "smud", "norm", "norm", "norm", "norm", "norm", "norm"};

// Mode numbers as stored in the header's mode field. psdReadInfo gives any other mode a pixel
// format of 0 and answers Unsupported.
enum Mode { Bitmap = 0, Greyscale = 1, Indexed = 2, Rgb = 3, Duotone = 8 };

// Cuts a name to its first max characters (UTF-8 sequences count as one).
std::string cutCharacters(const std::string& s, size_t max)
{
    // A byte whose top two bits are 10 continues a UTF-8 sequence, so only lead bytes and ASCII
    // bytes are counted. The cut falls just before lead byte max + 1, so a sequence is never
    // split. Example with max 2 and "aéb" (bytes a, C3, A9, b): a and C3 count 1 and 2, and b cuts
    // the string to "aé".
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((uint8_t(s[i]) & 0xC0) != 0x80) {
            if (chars == max) return s.substr(0, i);
            ++chars;
        }
    }
    return s;
}

// Reinterpreting as signed keeps the sign through the right shift by 16 that psdReadInfo uses to
// drop the fraction of a 16.16 resolution.
int64_t s32(uint32_t v) { return int32_t(v); }

// Reads one layer record in this order: the rectangle, the channel list (id and byte length), the
// blend block, and then the extra data (mask, ranges, name). It finishes by seeking to the end
// that the extra length states, so unknown trailing blocks are skipped and the reader stands at
// the next record.
Result readRecord(ByteReader& in, PsdRecord& r)
{
    uint32_t t, l, b, rt;
    uint16_t count;
    if (!in.u32be(t) || !in.u32be(l) || !in.u32be(b) || !in.u32be(rt) || !in.u16be(count)) return ReadFailed;
    r.top = int32_t(t);
    r.left = int32_t(l);
    r.bottom = int32_t(b);
    r.right = int32_t(rt);
    // A rectangle turned inside out would give a negative size; a huge one cannot be a layer.
    int64_t w = int64_t(r.right) - r.left, h = int64_t(r.bottom) - r.top;
    // Zero width or height passes without the size check; only a negative size or a huge non-empty
    // one is refused.
    if (w < 0 || h < 0) return Inconsistent;
    if (w > 0 && h > 0 && !sizeAcceptable(w, h)) return Inconsistent;
    // 56 is the same channel cap that psdReadInfo applies to the whole image.
    if (count > 56) return Inconsistent;
    r.channels.resize(count);
    for (auto& c : r.channels) {
        uint16_t id;
        if (!in.u16be(id) || !in.u32be(c.length)) return ReadFailed;
        c.id = int16_t(id);
    }
    uint8_t blend[12];
    uint32_t extra;
    if (!in.read(blend, 12) || !in.u32be(extra)) return ReadFailed;
    // The blend block holds a 4-byte signature (not checked), the 4-byte key, opacity at byte 8
    // and flags at byte 10; the other bytes are ignored.
    std::memcpy(r.key, blend + 4, 4);
    r.opacity = blend[8];
    r.flags = blend[10];
    // Taken after the extra-length field, because the stated extra length counts from here.
    size_t extraStart = in.pos();
    uint32_t maskLength, rangesLength;
    if (!in.u32be(maskLength) || !in.skip(maskLength)) return ReadFailed;
    if (!in.u32be(rangesLength) || !in.skip(rangesLength)) return ReadFailed;
    // The name is one length byte (0..255) followed by that many bytes. The 256-byte buffer always
    // holds it, and strnlen stops at an embedded zero, such as the zero padding psdEncode writes.
    int n = in.byte();
    if (n < 0) return ReadFailed;
    char name[256] = {};
    if (!in.read(reinterpret_cast<uint8_t*>(name), size_t(n))) return ReadFailed;
    r.name = cutCharacters(std::string(name, strnlen(name, size_t(n))), 63);
    uint64_t end = uint64_t(extraStart) + extra;
    // Mask, ranges or name ran past the stated extra length; seeking backwards would reread them,
    // so the record is refused.
    if (end < in.pos()) return Inconsistent;
    if (!in.seek(end)) return ReadFailed;
    return Ok;
}

// Where one block of channel data ends: the bytes after its compression field, up to `end`.
struct PlaneData {
    size_t end = 0;       // the channel's end (its stated length), or the file's for the merged image
    int compression = 0;  // 0 raw, 1 PackBits, 2 ZIP, 3 ZIP with prediction
    int tablePlanes = 1;  // planes counted in a PackBits row table: the merged image's channels
};

// Reading past the channel's stated length is an inconsistency; past the file, a short file.
Result pastEnd(const ByteReader& in, size_t end) { return end < in.size() ? Inconsistent : ReadFailed; }

// zlib's inflater over a block of bytes, ended with its owner.
class Inflater {
public:
    // avail_in is 32 bits wide, so at most UINT32_MAX input bytes are offered. If initialisation
    // fails, ok_ stays false and every fill answers NoMemory.
    Inflater(const uint8_t* data, size_t n)
    {
        ok_ = inflateInit(&z_) == Z_OK;
        z_.next_in = const_cast<Bytef*>(data);
        z_.avail_in = uInt(std::min<size_t>(n, UINT32_MAX));
    }
    ~Inflater()
    {
        if (ok_) inflateEnd(&z_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Fills n bytes; ReadFailed when the stream ends first, CodecError for damaged data.
    Result fill(uint8_t* out, size_t n)
    {
        // Each call continues the same stream, so consecutive calls deliver consecutive rows.
        if (!ok_) return NoMemory;
        z_.next_out = out;
        z_.avail_out = uInt(n);
        while (z_.avail_out > 0) {
            int rc = inflate(&z_, Z_SYNC_FLUSH);
            // Both stream end and a buffer error with no input left mean the data is used up: Ok
            // only if the buffer happened to fill exactly, otherwise ReadFailed.
            if (rc == Z_STREAM_END || (rc == Z_BUF_ERROR && z_.avail_in == 0)) return z_.avail_out ? ReadFailed : Ok;
            if (rc != Z_OK) return rc == Z_MEM_ERROR ? NoMemory : CodecError;
        }
        return Ok;
    }

private:
    z_stream z_{};
    bool ok_ = false;
};

// Reads `planes` planes of `rows` rows of w bytes from channel data whose compression field has
// been read; the sink receives (plane, row index, row). PackBits rows start where the row
// byte-count table puts them, so that rows carrying bytes beyond their width (a trailing no-op)
// do not shift the rows after them. ZIP data is one zlib stream; with prediction every row holds
// the differences of its bytes from their left neighbours.
template <typename Sink>
Result readPlanes(ByteReader& in, const PlaneData& d, size_t w, int rows, int planes, std::vector<uint8_t>& buf,
                  Sink sink)
{
    buf.resize(w);
    size_t start = in.pos();
    // The block's end must lie between the current position and the file's end before any row is
    // read.
    if (d.end < start || d.end > in.size()) return pastEnd(in, start);
    switch (d.compression) {
    case 0:
        for (int p = 0; p < planes; ++p)
            for (int y = 0; y < rows; ++y) {
                if (in.pos() + w > d.end) return pastEnd(in, d.end);
                (void)in.read(buf.data(), w);
                sink(p, y, buf.data());
            }
        return Ok;
    case 1: {
        // The table holds one 2-byte big-endian count per row of tablePlanes planes, and the
        // packed rows follow it. Example: the merged image of a 4-channel RGB file 100 rows high
        // has an 800-byte table. Planes 0..2 use entries 0..299, and the rows of the fourth
        // channel are never read.
        uint64_t tableRows = uint64_t(rows) * uint64_t(d.tablePlanes);
        if (start + 2 * tableRows > d.end) return pastEnd(in, d.end);
        const uint8_t* table = in.data().data() + start;
        uint64_t at = start + 2 * tableRows;
        for (int p = 0; p < planes; ++p)
            for (int y = 0; y < rows; ++y) {
                size_t k = size_t(p) * size_t(rows) + size_t(y);
                size_t count = size_t(table[2 * k] << 8 | table[2 * k + 1]);
                if (at + count > d.end) return pastEnd(in, d.end);
                // Each row is unpacked from exactly its counted bytes. A row that yields fewer
                // than w bytes fails, and surplus bytes are passed over by advancing at by the
                // count.
                ByteReader row(in.data().subspan(size_t(at), count));
                if (unpackBitsRow(row, buf.data(), w) < w) return ReadFailed;
                at += count;
                sink(p, y, buf.data());
            }
        return in.seek(at) ? Ok : ReadFailed;
    }
    default: {
        // One zlib stream covers the whole block. After the last row, the reader moves to the
        // block's end, however much of the stream was consumed.
        Inflater zip(in.data().data() + start, d.end - start);
        for (int p = 0; p < planes; ++p)
            for (int y = 0; y < rows; ++y) {
                if (Result r = zip.fill(buf.data(), w); r != Ok) return r;
                if (d.compression == 3)
                    for (size_t x = 1; x < w; ++x) buf[x] = uint8_t(buf[x] + buf[x - 1]);
                sink(p, y, buf.data());
            }
        return in.seek(d.end) ? Ok : ReadFailed;
    }
    }
}

Result readCompression(ByteReader& in, int& compression)
{
    uint16_t c;
    if (!in.u16be(c)) return ReadFailed;
    // Raw, PackBits, ZIP and ZIP with prediction; reading anything else as raw would give noise.
    if (c > 3) return Unsupported;
    compression = c;
    return Ok;
}

// Replaces one byte lane of every pixel and keeps the other three. Callers put channel -1 at shift
// 24, and channels 0, 1 and 2 at shifts 16, 8 and 0.
void setLane(uint32_t* px, const uint8_t* row, size_t w, int shift)
{
    uint32_t mask = ~(uint32_t(0xFF) << shift);
    for (size_t x = 0; x < w; ++x) px[x] = (px[x] & mask) | (uint32_t(row[x]) << shift);
}

// Keeps the pixel's top byte and takes the low 24 bits from the palette entry.
void setPalette(uint32_t* px, const uint8_t* row, size_t w, const uint32_t* palette)
{
    for (size_t x = 0; x < w; ++x) px[x] = (px[x] & 0xFF000000u) | (palette[row[x]] & 0x00FFFFFFu);
}

// A set bit gives black and a clear bit gives white; the top byte is kept.
void setBits(uint32_t* px, const uint8_t* row, size_t w)
{
    for (size_t x = 0; x < w; ++x) {
        bool black = (row[x >> 3] >> (7 - (x & 7))) & 1;
        px[x] = (px[x] & 0xFF000000u) | (black ? 0u : 0x00FFFFFFu);
    }
}

} // namespace

// Maps 0..255 opacity to 0..100 percent transparency, rounded. 255 gives 0, 0 gives 100, and 128
// gives 12750 / 255 = 50.
int psdTransparency(int opacity) { return ((255 - opacity) * 100 + 50) / 255; }
// The inverse truncates, so a round trip can drift by one: 50 percent gives 50 * 255 / 100 = 127,
// not 128.
int psdOpacity(int transparency) { return (100 - transparency) * 255 / 100; }

// Only the first 13 keys are searched, and the first match wins, so "norm" always answers 0. An
// unknown key also answers 0.
int psdMixOp(const char key[4])
{
    for (int m = 0; m < 13; ++m)
        if (std::memcmp(key, kKeys[m], 4) == 0) return m;
    return 0;
}

// Numbers outside 0..18 are written as "norm". Entries 13..18 are also "norm", so they read back
// as 0.
const char* psdKey(int mixOp) { return mixOp >= 0 && mixOp < 19 ? kKeys[mixOp] : "norm"; }

// Walks the header, colour mode data, image resources and layer section in file order. It leaves
// the palette, resolution, layer records and the offsets of layer data and merged image for
// psdDecode and psdPreview.
Result psdReadInfo(std::span<const uint8_t> file, PsdInfo& info)
{
    info = PsdInfo{};
    ByteReader in(file);
    uint8_t h[26];
    if (!in.read(h, 26)) return ReadFailed;
    if (std::memcmp(h, "8BPS", 4) != 0) return BadSignature;
    // The fixed header is big-endian: channels at byte 12, height at 14, width at 18, depth at 22
    // and mode at 24. Height and width are clamped to the int range before the size check.
    info.channels = (h[12] << 8) | h[13];
    info.height = int(std::min<uint32_t>((uint32_t(h[14]) << 24) | (h[15] << 16) | (h[16] << 8) | h[17], 0x7FFFFFFF));
    info.width = int(std::min<uint32_t>((uint32_t(h[18]) << 24) | (h[19] << 16) | (h[20] << 8) | h[21], 0x7FFFFFFF));
    info.depth = (h[22] << 8) | h[23];
    info.mode = (h[24] << 8) | h[25];
    switch (info.mode) {
    case Bitmap: info.pixelFormat = 101; break;
    // Greyscale, RGB and duotone need depth 8; bitmap and indexed accept any depth here.
    case Greyscale: info.pixelFormat = info.depth == 8 ? 208 : 0; break;
    case Indexed: info.pixelFormat = 108; break;
    case Rgb: info.pixelFormat = info.depth == 8 ? 24 : 0; break;
    case Duotone: info.pixelFormat = info.depth == 8 ? 108 : 0; break;
    default: break;
    }
    if (info.pixelFormat == 0) return Unsupported;
    if (!sizeAcceptable(info.width, info.height)) return Inconsistent;
    if (info.channels < 1 || info.channels > 56 || (info.mode == Rgb && info.channels < 3)) return Inconsistent;

    uint32_t length;
    if (!in.u32be(length)) return ReadFailed;
    // Exactly 768 bytes of colour mode data are read as three 256-byte component planes. Any other
    // length is skipped.
    if (length == 768) {
        uint8_t p[768];
        if (!in.read(p, 768)) return ReadFailed;
        for (int i = 0; i < 256; ++i) info.palette[i] = bgra(p[i], p[256 + i], p[512 + i]);
    } else if (!in.skip(length)) {
        return ReadFailed;
    }
    // Greyscale and duotone always get a grey ramp, replacing any palette read above.
    if (info.mode == Greyscale || info.mode == Duotone)
        for (int i = 0; i < 256; ++i) info.palette[i] = bgra(unsigned(i), unsigned(i), unsigned(i));

    if (!in.u32be(length)) return ReadFailed;
    size_t resourcesEnd = in.pos() + length;
    if (resourcesEnd > file.size()) return ReadFailed;
    // Each resource is "8BIM", a 16-bit id, a name padded so that length byte and characters fill
    // an even count, a 32-bit size, and data padded to even. A name length of 0 skips 1 pad byte;
    // a length of 3 skips exactly 3. Any other signature ends the walk, and the seek below jumps
    // to the section's end.
    while (in.pos() < resourcesEnd) {
        uint8_t sig[4];
        uint16_t id;
        if (!in.read(sig, 4) || std::memcmp(sig, "8BIM", 4) != 0) break;
        if (!in.u16be(id)) return ReadFailed;
        int n = in.byte();
        if (n < 0 || !in.skip(size_t(n) + ((n & 1) ? 0 : 1))) return ReadFailed;
        uint32_t size;
        if (!in.u32be(size)) return ReadFailed;
        size_t dataStart = in.pos();
        // Resource 1005 holds 16.16 horizontal and vertical resolutions with four bytes between
        // them. Only their integer parts are kept.
        if (id == 1005 && size >= 16) {
            uint32_t x, y;
            in.u32be(x);
            in.skip(4);
            in.u32be(y);
            info.xDpi = int(s32(x) >> 16);
            info.yDpi = int(s32(y) >> 16);
        }
        if (!in.seek(uint64_t(dataStart) + size + (size & 1))) return ReadFailed;
    }
    if (!in.seek(resourcesEnd)) return ReadFailed;

    if (!in.u32be(length)) return ReadFailed;
    uint64_t sectionEnd = uint64_t(in.pos()) + length;
    if (sectionEnd > file.size()) return ReadFailed;
    // Layer records are read only from a non-empty section, and never in bitmap mode. The stored
    // count is signed and only its magnitude is used.
    if (length != 0 && info.mode != Bitmap) {
        uint32_t infoLength;
        uint16_t count;
        if (!in.u32be(infoLength) || !in.u16be(count)) return ReadFailed;
        int n = std::abs(int(int16_t(count)));
        info.records.resize(size_t(n));
        for (auto& r : info.records)
            if (Result res = readRecord(in, r); res != Ok) return res;
        // The channel data of all records follows the last record directly.
        info.layerDataStart = in.pos();
        if (info.layerDataStart > sectionEnd) return Inconsistent;
    }
    // The merged image starts at the section's end whether or not records were read.
    info.mergedStart = size_t(sectionEnd);
    return Ok;
}

// Gives one layer for each non-empty record, in record order, matching the buffers decodeLayers
// fills. A first record that covers exactly the whole canvas becomes the plain canvas layer. A
// nameless layer is named from its record index, which counts empty records too.
std::vector<PsdLayer> psdLayers(const PsdInfo& info)
{
    std::vector<PsdLayer> layers;
    PsdLayer canvas;
    canvas.width = info.width;
    canvas.height = info.height;
    for (size_t i = 0; i < info.records.size(); ++i) {
        const PsdRecord& r = info.records[i];
        if (r.empty()) continue;
        if (i == 0 && r.top == 0 && r.left == 0 && r.right == info.width && r.bottom == info.height) {
            layers.push_back(canvas);
            continue;
        }
        PsdLayer l;
        l.width = r.right - r.left;
        l.height = r.bottom - r.top;
        if (r.name.empty()) {
            char name[32];
            std::snprintf(name, sizeof name, "Objekt %d", int(i));
            l.name = name;
        } else {
            l.name = r.name;
        }
        // Flag bit 1 set means hidden; psdEncode writes 2 for a hidden layer.
        l.visible = (r.flags & 2) == 0;
        l.x = r.left;
        l.y = r.top;
        l.mixOp = psdMixOp(r.key);
        l.transparency = psdTransparency(r.opacity);
        layers.push_back(l);
    }
    // Without layer records, or when every record is empty, the merged image is the picture.
    if (layers.empty()) layers.push_back(canvas);
    return layers;
}

namespace {

// Channel data follows the records in the same order. Each non-empty record fills the next buffer
// with its own width and height, and empty records are skipped by their channel lengths. Pixels
// start fully transparent when the record has an alpha channel (id -1), and opaque otherwise.
Result decodeLayers(ByteReader& in, const PsdInfo& info, std::span<uint32_t* const> pixels, Progress* progress)
{
    std::vector<uint8_t> buf;
    bool rgb = info.mode == Rgb;
    int64_t totalRows = 0;
    for (const auto& r : info.records)
        if (!r.empty()) totalRows += int64_t(r.bottom - r.top) * int64_t(r.channels.size());
    reportStart(progress, int(std::min<int64_t>(totalRows, 0x7FFFFFFF)));
    int done = 0;
    size_t next = 0;
    for (const auto& r : info.records) {
        if (r.empty()) {
            for (const auto& c : r.channels)
                if (!in.skip(c.length)) return ReadFailed;
            continue;
        }
        if (next >= pixels.size()) return Inconsistent;
        uint32_t* px = pixels[next++];
        size_t w = size_t(r.right - r.left);
        int h = r.bottom - r.top;
        bool hasAlpha = std::any_of(r.channels.begin(), r.channels.end(), [](const PsdChannel& c) { return c.id == -1; });
        std::fill_n(px, w * size_t(h), hasAlpha ? 0u : 0xFF000000u);
        for (const auto& c : r.channels) {
            size_t start = in.pos();
            uint64_t end = uint64_t(start) + c.length;
            // Fewer than 2 bytes cannot even hold the compression field.
            if (c.length < 2) return Inconsistent;
            if (end > in.size()) return ReadFailed;
            PlaneData d{size_t(end)};
            if (Result res = readCompression(in, d.compression); res != Ok) return res;
            // Alpha is always used. RGB uses channels 0..2; the other modes send every channel id
            // of 0 or more through the palette, so later ones overwrite earlier ones. Unused
            // channels are passed by the seek below.
            bool used = c.id == -1 || (rgb ? (c.id >= 0 && c.id <= 2) : c.id >= 0);
            if (used) {
                Result res = readPlanes(in, d, w, h, 1, buf, [&](int, int y, const uint8_t* row) {
                    uint32_t* out = px + size_t(y) * w;
                    if (c.id == -1)
                        setLane(out, row, w, 24);
                    else if (rgb)
                        setLane(out, row, w, 16 - 8 * c.id);
                    else
                        setPalette(out, row, w, info.palette);
                    if (!rgb) reportProgress(progress, ++done);
                });
                if (res != Ok) return res;
            }
            // The next channel starts where this one's stated length ends.
            if (!in.seek(end)) return ReadFailed;
        }
    }
    return Ok;
}

// Positions the reader after the merged image's compression field.
Result openMerged(ByteReader& in, const PsdInfo& info, PlaneData& d)
{
    if (!in.seek(info.mergedStart)) return ReadFailed;
    d.end = in.size();
    d.tablePlanes = info.channels;
    return readCompression(in, d.compression);
}

Result decodeMerged(ByteReader& in, const PsdInfo& info, uint32_t* px, Progress* progress)
{
    PlaneData d;
    if (Result res = openMerged(in, info, d); res != Ok) return res;
    size_t w = size_t(info.width);
    int h = info.height;
    // The merged image has no alpha here, so every pixel starts opaque.
    std::fill_n(px, w * size_t(h), 0xFF000000u);
    std::vector<uint8_t> buf;
    if (info.mode == Rgb) {
        // Progress counts the three planes one after another: row y of plane p is step p * h + y.
        reportStart(progress, h * 3);
        return readPlanes(in, d, w, h, 3, buf, [&](int p, int y, const uint8_t* row) {
            setLane(px + size_t(y) * w, row, w, 16 - 8 * p);
            reportProgress(progress, p * h + y);
        });
    }
    reportStart(progress, int(std::min<int64_t>(int64_t(h) * info.channels, 0x7FFFFFFF)));
    // Bitmap rows are packed 8 pixels per byte, so 10 pixels take 2 bytes.
    size_t rowBytes = info.mode == Bitmap ? (w + 7) / 8 : w;
    return readPlanes(in, d, rowBytes, h, 1, buf, [&](int, int y, const uint8_t* row) {
        if (info.mode == Bitmap)
            setBits(px + size_t(y) * w, row, w);
        else
            setPalette(px + size_t(y) * w, row, w, info.palette);
        reportProgress(progress, y);
    });
}

} // namespace

// Layered files decode into one buffer per non-empty record; otherwise the merged image goes into
// pixels[0].
Result psdDecode(std::span<const uint8_t> file, const PsdInfo& info, std::span<uint32_t* const> pixels,
                 Progress* progress)
{
    ByteReader in(file);
    bool anyLayer = std::any_of(info.records.begin(), info.records.end(), [](const PsdRecord& r) { return !r.empty(); });
    if (!anyLayer) {
        if (pixels.empty()) return Inconsistent;
        return decodeMerged(in, info, pixels[0], progress);
    }
    if (!in.seek(info.layerDataStart)) return ReadFailed;
    return decodeLayers(in, info, pixels, progress);
}

// Previews always come from the merged image, even in layered files. Every row is decoded, but
// only rows the sampler maps to an output row (destRow not negative) are sampled.
Result psdPreview(std::span<const uint8_t> file, const PsdInfo& info, PreviewTarget& target)
{
    ByteReader in(file);
    PlaneData d;
    if (Result res = openMerged(in, info, d); res != Ok) return res;
    PreviewSampler sampler(info.width, info.height, target);
    std::vector<uint8_t> buf;
    std::vector<uint8_t> sampled(size_t(sampler.width()));
    auto sample = [&](const uint8_t* row, bool bits) {
        for (int x = 0; x < sampler.width(); ++x) {
            int sx = sampler.sourceColumn(x);
            // Bitmap bits are turned into 0 for a set bit and 255 for a clear bit, so the write
            // below maps nonzero to white.
            sampled[size_t(x)] = bits ? uint8_t(((row[sx >> 3] >> (7 - (sx & 7))) & 1) ? 0 : 255) : row[sx];
        }
    };
    size_t w = size_t(info.width);
    auto size = size_t(sampler.width());
    if (info.mode == Rgb) {
        return readPlanes(in, d, w, info.height, 3, buf, [&](int p, int y, const uint8_t* row) {
            int dest = sampler.destRow(y);
            if (dest < 0) return;
            sample(row, false);
            setLane(sampler.destPixels(dest), sampled.data(), size, 16 - 8 * p);
        });
    }
    bool bits = info.mode == Bitmap;
    return readPlanes(in, d, bits ? (w + 7) / 8 : w, info.height, 1, buf, [&](int, int y, const uint8_t* row) {
        int dest = sampler.destRow(y);
        if (dest < 0) return;
        sample(row, bits);
        uint32_t* out = sampler.destPixels(dest);
        for (size_t x = 0; x < size; ++x)
            out[x] = bits ? (sampled[x] ? 0x00FFFFFFu : 0u) : (info.palette[sampled[x]] & 0x00FFFFFFu);
    });
}

size_t psdPackRow(ByteWriter& out, const uint8_t* row, size_t n)
{
    size_t before = out.size();
    size_t i = 0;
    while (i < n) {
        uint8_t c = row[i];
        size_t run = 1;
        while (i + run < n && run < 128 && row[i + run] == c) ++run;
        if (run >= 2) {
            out.u8(uint8_t(1 - int(run)));
            out.u8(c);
            i += run;
            continue;
        }
        // A literal grows while its next byte differs from its last and does not start a pair.
        size_t count = 1;
        // Stopping before a pair lets the next pass code it as a run. In A B B, the literal is
        // just A.
        while (i + count < n && count < 128 && row[i + count] != row[i + count - 1] &&
               !(i + count + 1 < n && row[i + count] == row[i + count + 1]))
            ++count;
        out.u8(unsigned(count - 1));
        out.bytes(row + i, count);
        i += count;
    }
    return out.size() - before;
}

namespace {

// Writes the h rows of one byte lane, raw or PackBits; answers the bytes written after the table.
size_t writePlane(ByteWriter& out, int compression, int h, size_t w, size_t tableAt, std::vector<uint8_t>& line,
                  const std::function<void(int, uint8_t*)>& fill, const std::function<void()>& rowDone)
{
    size_t start = out.size();
    for (int y = 0; y < h; ++y) {
        fill(y, line.data());
        if (compression != 0) {
            size_t n = psdPackRow(out, line.data(), w);
            out.patch16be(tableAt + 2 * size_t(y), unsigned(n));
        } else {
            out.bytes(line.data(), w);
        }
        rowDone();
    }
    return out.size() - start;
}

} // namespace

// Writes an 8-bit, 3-channel RGB file sized by the first layer. A resolution resource is written
// only when xDpi is not 0, and layer records only for two or more layers. A composite image is
// always written.
std::vector<uint8_t> psdEncode(std::span<const PsdWriteLayer> layers, unsigned xDpi, unsigned yDpi, int compression,
                               PsdBlend blend, Progress* progress)
{
    ByteWriter out;
    const PsdWriteLayer& base = layers[0];
    int W = base.layer.width, H = base.layer.height;
    out.text("8BPS");
    out.u16be(1);
    out.zeros(6);
    out.u16be(3);
    out.u32be(uint32_t(H));
    out.u32be(uint32_t(W));
    out.u16be(8);
    out.u16be(3);
    out.u32be(0); // colour mode data
    if (xDpi != 0) {
        // 28 is the resource block: 4 signature, 2 id, 2 name and pad, 4 size and 16 data bytes.
        out.u32be(28);
        out.text("8BIM");
        out.u16be(1005);
        out.u16be(0); // empty name and its pad byte
        out.u32be(16);
        out.u32be(uint32_t(xDpi) << 16);
        out.u16be(1);
        out.u16be(1);
        out.u32be(uint32_t(yDpi) << 16);
        out.u16be(1);
        out.u16be(1);
    } else {
        out.u32be(0);
    }
    // Placeholder for the section length, patched after the layer data; it stays 0 for a single
    // layer.
    size_t sectionAt = out.size();
    out.u32be(0);
    // Any compression other than 0 writes PackBits rows, and the field says so.
    compression = compression != 0 ? 1 : 0;
    std::vector<uint8_t> line;
    if (layers.size() >= 2) {
        // Placeholders for the layer info length and the layer count, both patched at the end.
        size_t infoAt = out.size();
        out.u32be(0);
        out.u16be(0);
        std::vector<std::vector<size_t>> lengthAt(layers.size());
        for (size_t i = 0; i < layers.size(); ++i) {
            const PsdLayer& l = layers[i].layer;
            out.u32be(uint32_t(l.y));
            out.u32be(uint32_t(l.x));
            out.u32be(uint32_t(l.y + l.height));
            out.u32be(uint32_t(l.x + l.width));
            static const int withAlpha[] = {-1, 0, 1, 2};
            // Layer 0 gets channels 0, 1 and 2; every other layer also gets alpha (-1) first. Each
            // length starts as the raw size w * h plus the 2-byte compression field, and is
            // patched for PackBits.
            std::span<const int> ids = i == 0 ? std::span<const int>(withAlpha + 1, 3) : std::span<const int>(withAlpha, 4);
            out.u16be(unsigned(ids.size()));
            for (int id : ids) {
                out.u16be(uint16_t(int16_t(id)));
                lengthAt[i].push_back(out.size());
                out.u32be(uint32_t(uint64_t(l.width) * uint64_t(l.height) + 2));
            }
            out.text("8BIM");
            out.bytes(psdKey(l.mixOp), 4);
            out.u8(unsigned(psdOpacity(std::clamp(l.transparency, 0, 100))));
            out.u8(0);
            out.u8(l.visible ? 0 : 2);
            out.u8(0);
            // The name is a length byte and characters padded so that both fill a multiple of 4.
            std::string name = l.name.substr(0, 255);
            // Pads length byte and name to a multiple of 4. "abc" gives m = 3 (4 bytes), and
            // "abcd" gives m = 7 (8 bytes, with 3 zeros). The extra length m + 9 adds the two
            // empty 4-byte mask and ranges lengths and the length byte.
            size_t m = ((name.size() + 1 + 3) / 4) * 4 - 1;
            out.u32be(uint32_t(m + 9));
            out.u32be(0);
            out.u32be(0);
            out.u8(unsigned(m));
            out.text(name);
            out.zeros(m - name.size());
        }
        for (size_t i = 0; i < layers.size(); ++i) {
            const PsdLayer& l = layers[i].layer;
            size_t w = size_t(l.width);
            line.resize(w);
            reportStart(progress, l.height * 4);
            int done = 0;
            static const int shifts[] = {24, 16, 8, 0};
            for (size_t k = 0; k < lengthAt[i].size(); ++k) {
                // Layer 0 has no alpha entry, so its shifts start one later, keeping -1 with 24, 0
                // with 16, 1 with 8 and 2 with 0.
                int shift = i == 0 ? shifts[k + 1] : shifts[k];
                out.u16be(unsigned(compression));
                size_t tableAt = out.size();
                if (compression != 0) out.zeros(2 * size_t(l.height));
                size_t rows = writePlane(
                    out, compression, l.height, w, tableAt, line,
                    [&](int y, uint8_t* dst) {
                        const uint32_t* src = layers[i].pixels + size_t(y) * w;
                        for (size_t x = 0; x < w; ++x) dst[x] = uint8_t(src[x] >> shift);
                    },
                    [&] { reportProgress(progress, ++done); });
                // The channel length is the compression field, the table and the packed rows.
                if (compression != 0) out.patch32be(lengthAt[i][k], uint32_t(2 + 2 * size_t(l.height) + rows));
            }
        }
        // The section length counts everything from the info length field on; the info length
        // excludes its own 4 bytes.
        size_t total = out.size() - infoAt;
        out.patch32be(sectionAt, uint32_t(total));
        out.patch32be(infoAt, uint32_t(total - 4));
        out.patch16be(infoAt + 4, unsigned(layers.size()));
    }

    // The composite for readers that ignore layers; hidden layers stay out of it.
    out.u16be(unsigned(compression));
    size_t tableAt = out.size();
    // The three planes share one table: plane p's entries start at tableAt + 2 * H * p.
    if (compression != 0) out.zeros(6 * size_t(H));
    const uint32_t* composite = base.pixels;
    std::vector<uint32_t> merged;
    if (layers.size() > 1) {
        merged.assign(base.pixels, base.pixels + size_t(W) * size_t(H));
        for (size_t i = 1; i < layers.size(); ++i) {
            const PsdLayer& l = layers[i].layer;
            if (!l.visible) continue;
            // Each layer is clipped to the canvas. Example: x = -5, width 20 and W = 10 give
            // columns 5..14 of the layer, landing on canvas columns 0..9.
            int from = std::max(0, -l.x), to = std::min(l.width, W - l.x);
            int y0 = std::max(0, l.y), y1 = std::min(H, l.y + l.height);
            for (int y = y0; y < y1; ++y) {
                const uint32_t* src = layers[i].pixels + size_t(y - l.y) * size_t(l.width);
                uint32_t* dst = merged.data() + size_t(y) * size_t(W);
                for (int k = from; k < to; ++k) dst[l.x + k] = blend(dst[l.x + k], src[k], l.mixOp, l.transparency);
            }
        }
        composite = merged.data();
    }
    line.resize(size_t(W));
    reportStart(progress, H * 3);
    // Progress steps here start at 0, while the layer planes above count from 1.
    int done = 0;
    for (int p = 0; p < 3; ++p) {
        int shift = 16 - 8 * p;
        writePlane(
            out, compression, H, size_t(W), tableAt + 2 * size_t(H) * size_t(p), line,
            [&](int y, uint8_t* dst) {
                const uint32_t* src = composite + size_t(y) * size_t(W);
                for (int x = 0; x < W; ++x) dst[x] = uint8_t(src[x] >> shift);
            },
            [&] { reportProgress(progress, done++); });
    }
    return std::move(out.bytes());
}

} // namespace codec
