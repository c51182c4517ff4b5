// Truevision Targa codec over byte buffers.
#include "imageio/codecs/TgaCodec.h"

#include <algorithm>
#include <cstring>

namespace codec {

Result tgaReadHeader(std::span<const uint8_t> file, TgaInfo& info)
{
    info = TgaInfo{};
    ByteReader in(file);
    uint8_t h[18];
    if (!in.read(h, 18)) return ReadFailed;
    int type = h[2];
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) return Unsupported;
    info.imageType = type;
    info.width = h[12] | (h[13] << 8);
    info.height = h[14] | (h[15] << 8);
    info.sizeKnown = true;
    if (!sizeAcceptable(info.width, info.height)) return Inconsistent;
    if (!in.skip(h[0])) return ReadFailed;

    int mapType = h[1];
    int mapFirst = h[3] | (h[4] << 8);
    int mapLength = h[5] | (h[6] << 8);
    int entryBits = h[7];
    int d = h[16];
    int a = h[17] & 15;
    info.depth = d;
    info.descriptor = h[17];
    // c is the colour bits and a is the alpha bits; a is then made to fit the depth. Example: type
    // 2 with depth 32 and 8 alpha bits gives c = 24, a = 8; depth 16 with 1 alpha bit gives c = 16
    // and a is reset to 0. Grey depth 16 with 8 alpha bits gives c = 8, a = 8.
    int c = (type == 2 || type == 10) ? std::min(d, 24) : (a < d ? d - a : d);
    if (a + c != d) a = d - c;
    info.rle = type >= 9;
    info.mapped = type == 1 || type == 9;
    info.grey = type == 3 || type == 11;
    if (info.mapped) {
        // For a mapped file the colour and alpha bits come from the map entry size, e.g. 32 gives
        // c = 24, a = 8; indices must be 8 bits.
        c = std::min(entryBits, 24);
        a = entryBits > c ? entryBits - c : 0;
        if (d != 8 || c != 24) return Unsupported;
    } else if (type == 2 || type == 10) {
        if (c != 24 && c != 16) return Unsupported;
    } else if (c != 8) {
        return Unsupported;
    }
    // 16-bit true colour therefore passes only with a = 0, as 5-5-5 colour.
    if (a != 0 && a != 8) return Unsupported;
    if (mapType != (info.mapped ? 1 : 0)) return Unsupported;
    if (info.mapped) {
        if (mapLength == 0) return Unsupported;
        // Example: 24-bit entries take 3 bytes and 32-bit entries take 4. The entry bytes are B,
        // G, R; a fourth byte is read but not kept, and the palette alpha is 255.
        int entryBytes = (entryBits + 7) / 8;
        for (int k = 0; k < mapLength; ++k) {
            uint8_t e[4] = {0, 0, 0, 0};
            if (!in.read(e, size_t(entryBytes))) return ReadFailed;
            // An index byte reaches 255 at most: map entries beyond it are never used.
            int index = mapFirst + k;
            if (index < 256) info.palette[index] = bgra(e[2], e[1], e[0]);
        }
        // Past the map, a pixel is one 8-bit index.
        c = 8;
        a = 0;
    }
    // Examples: 24 + 8 gives 4 bytes, 16 + 0 gives 2, grey 8 + 8 gives 2, an index gives 1.
    info.bytesPerPixel = (c + a + 7) / 8;
    static const int formats[] = {0, 208, 16, 24, 32};
    // bytesPerPixel is 1 to 4 here, and entry 0 is never used.
    info.pixelFormat = formats[info.bytesPerPixel];
    info.dataStart = in.pos();
    return Ok;
}

namespace {

// Delivers the file's rows in file order, raw bytes, with the run-length state carried across rows.
// After the first short row no more bytes are read and the row buffer is delivered unchanged.
class TgaRowReader {
public:
    TgaRowReader(std::span<const uint8_t> file, const TgaInfo& info) : TgaRowReader(ByteReader(file, info.dataStart), info) {}
    // raw_ holds one file row of raw bytes; conv_ holds the converted row that next() hands out.
    TgaRowReader(ByteReader in, const TgaInfo& info)
        : in_(std::move(in)), b_(size_t(info.bytesPerPixel)), rle_(info.rle),
          raw_(size_t(info.width) * b_, 0), conv_(size_t(info.width)), info_(info)
    {
    }

    const uint32_t* next()
    {
        next(conv_.data());
        return conv_.data();
    }
    // A stopped reader does not fill again, so the last bytes of raw_ are converted once more.
    void next(uint32_t* out)
    {
        if (!stopped_) fill();
        convert(out);
    }
    // After the first short row every further row repeats the row buffer.
    bool steady() const { return stopped_; }

private:
    void fill()
    {
        size_t need = raw_.size();
        // On a short uncompressed read, the bytes that were there are copied and the rest of raw_
        // keeps the previous row's bytes.
        if (!rle_) {
            if (!in_.read(raw_.data(), need)) stopped_ = true;
            return;
        }
        size_t got = 0;
        while (got < need) {
            // left_, run_ and pixel_ outlive the call, so a packet that passes the row's end goes
            // on in the next row. Example: header 0x85 is a run of 6 copies of one pixel; 0x05 is
            // 6 literal pixels.
            if (left_ == 0) {
                int hdr = in_.byte();
                if (hdr < 0) break;
                left_ = (hdr & 127) + 1;
                run_ = (hdr & 128) != 0;
                if (run_ && !in_.read(pixel_, b_)) {
                    left_ = 0;
                    break;
                }
            }
            if (run_) {
                std::memcpy(&raw_[got], pixel_, b_);
            } else if (!in_.read(&raw_[got], b_)) {
                left_ = 0;
                break;
            }
            got += b_;
            --left_;
        }
        if (got < need) stopped_ = true;
    }

    // A 1-byte pixel is a palette index or a grey level. A 2-byte pixel is grey plus alpha or
    // 5-5-5 colour. 3 and 4 bytes are stored B, G, R and then A.
    void convert(uint32_t* conv)
    {
        const uint8_t* s = raw_.data();
        int w = info_.width;
        switch (b_) {
        case 1:
            for (int x = 0; x < w; ++x)
                conv[x] = info_.mapped ? info_.palette[s[x]] : bgra(s[x], s[x], s[x]);
            break;
        case 2:
            for (int x = 0; x < w; ++x) {
                unsigned v = unsigned(s[2 * x]) | (unsigned(s[2 * x + 1]) << 8);
                if (info_.grey) // grey and alpha bytes; alpha is not kept by this format's reader
                    conv[x] = bgra(s[2 * x], s[2 * x], s[2 * x]);
                else
                    conv[x] = bgra(((v & 0x7C00) / 128) & 0xFF, ((v & 0x3E0) / 4) & 0xFF, ((v & 31) * 8) & 0xFF);
            }
            break;
        case 3:
            for (int x = 0; x < w; ++x) conv[x] = bgra(s[3 * x + 2], s[3 * x + 1], s[3 * x]);
            break;
        default:
            for (int x = 0; x < w; ++x) conv[x] = bgra(s[4 * x + 2], s[4 * x + 1], s[4 * x], s[4 * x + 3]);
            break;
        }
    }

    ByteReader in_;
    size_t b_;
    bool rle_;
    std::vector<uint8_t> raw_;
    std::vector<uint32_t> conv_;
    // Only a reference: the TgaInfo must outlive the reader.
    const TgaInfo& info_;
    bool stopped_ = false;
    int left_ = 0;
    bool run_ = false;
    uint8_t pixel_[4] = {0, 0, 0, 0};
};

int imageRow(const TgaInfo& info, int fileRow)
{
    // Descriptor bit 0x20 means top-down storage; otherwise file row 0 is the picture's bottom
    // row, e.g. height 100 puts file row 0 at row 99.
    return (info.descriptor & 0x20) ? fileRow : info.height - 1 - fileRow;
}

} // namespace

Result tgaDecode(std::span<const uint8_t> file, const TgaInfo& info, uint32_t* pixels, Progress* progress)
{
    return tgaDecode(ByteReader(file, info.dataStart), info, pixels, progress);
}

// Rows must be read in file order because of the run-length state, so each row is written straight
// to its upright place. pixels must hold width * height. After a truncation every further row
// repeats the row buffer.
Result tgaDecode(ByteReader data, const TgaInfo& info, uint32_t* pixels, Progress* progress)
{
    TgaRowReader rows(std::move(data), info);
    size_t w = size_t(info.width);
    bool mirror = (info.descriptor & 0x10) != 0;
    reportStart(progress, info.height);
    for (int r = 0; r < info.height; ++r) {
        uint32_t* out = pixels + size_t(imageRow(info, r)) * w;
        rows.next(out);
        // Descriptor bit 0x10 marks right-to-left storage.
        if (mirror) std::reverse(out, out + w);
        reportProgress(progress, r);
    }
    return Ok;
}

// Every file row is still read, since a run may carry across rows. Rows the sampler does not want
// are dropped before the mirroring work. Once the reader is steady, the repeated row fills all
// preview rows not yet set.
Result tgaPreview(std::span<const uint8_t> file, const TgaInfo& info, PreviewTarget& target)
{
    TgaRowReader rows(file, info);
    PreviewSampler sampler(info.width, info.height, target);
    std::vector<uint32_t> mirrored(size_t(info.width));
    bool mirror = (info.descriptor & 0x10) != 0;
    for (int r = 0; r < info.height; ++r) {
        const uint32_t* row = rows.next();
        int y = imageRow(info, r);
        bool rest = rows.steady();
        if (!rest && !sampler.wants(y)) continue;
        if (mirror) {
            std::reverse_copy(row, row + info.width, mirrored.begin());
            row = mirrored.data();
        }
        if (rest) {
            sampler.fillRest(row);
            break;
        }
        sampler.put(y, row);
    }
    return Ok;
}

namespace {

// Writes B, G, R and, for 4 bytes, A: the order the reader takes back.
void putPixel(ByteWriter& out, uint32_t p, int b)
{
    out.u8(blueOf(p));
    out.u8(greenOf(p));
    out.u8(redOf(p));
    if (b == 4) out.u8(alphaOf(p));
}

// Example: pixels A A A B C give a run packet 0x82 with A, then a literal packet 0 with B, then
// packet 0 with C. The literal stops before the last pixel, and that pixel gets its own packet.
void encodeRowRle(ByteWriter& out, const uint32_t* px, int w, int b)
{
    // Pixels compare by the bytes that are written.
    uint32_t mask = b == 4 ? 0xFFFFFFFFu : 0x00FFFFFFu;
    auto same = [&](int i, int j) { return (px[i] & mask) == (px[j] & mask); };
    int i = 0;
    while (i < w) {
        if (i == w - 1) {
            out.u8(0);
            putPixel(out, px[i], b);
            ++i;
        } else if (same(i, i + 1)) {
            int n = 2;
            while (i + n < w && n < 128 && same(i, i + n)) ++n;
            // A run covers 2 to 128 pixels, so the header is 0x81 to 0xFF.
            out.u8(unsigned(128 + n - 1));
            putPixel(out, px[i], b);
            i += n;
        } else {
            // A literal grows while its next pixel does not begin a run; the row's last pixel is
            // always left to a packet of its own.
            int n = 1;
            while (i + n < w - 1 && n < 128 && !same(i + n, i + n + 1)) ++n;
            out.u8(unsigned(n - 1));
            for (int k = 0; k < n; ++k) putPixel(out, px[i + k], b);
            i += n;
        }
    }
}

} // namespace

// Writes an 18-byte header and then the rows top first, without an ID field or a colour map.
std::vector<uint8_t> tgaEncode(const uint32_t* pixels, int w, int h, bool rle, Progress* progress)
{
    size_t count = size_t(w) * size_t(h);
    bool alpha = std::any_of(pixels, pixels + count, [](uint32_t p) { return alphaOf(p) != 0; });
    int b = alpha ? 4 : 3;
    ByteWriter out;
    // Sized for uncompressed data; run-length output may come out shorter or longer.
    out.reserve(18 + count * size_t(b));
    out.u8(0);                 // no ID field
    out.u8(0);                 // no colour map
    out.u8(rle ? 10 : 2);
    out.zeros(5);              // colour map fields: first entry, length, entry size
    out.zeros(4);              // origin
    out.u16le(unsigned(w));
    out.u16le(unsigned(h));
    out.u8(alpha ? 32 : 24);
    // 0x20 marks top-down rows; the extra 8 is the alpha bit count.
    out.u8(alpha ? 0x28 : 0x20);
    reportStart(progress, h);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = pixels + size_t(y) * size_t(w);
        if (rle)
            encodeRowRle(out, row, w, b);
        else
            for (int x = 0; x < w; ++x) putPixel(out, row[x], b);
        reportProgress(progress, y);
    }
    return std::move(out.bytes());
}

} // namespace codec
