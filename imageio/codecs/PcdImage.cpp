// Photo CD image pack decoding over the whole file held in memory.
#include "imageio/codecs/PcdImage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kBaseFileSize = 0xC0000;   // a pack holding the levels up to Base only
// The Base level's planes start here; expandBase reads them through baseLumaRow and baseChromaRow.
constexpr size_t kBasePos = 0x30000;
constexpr int kBaseWidth = 768;
// The 16Base Huffman table has a fixed position; the 16Base residual data follows it, and for
// level 5 the 64Base tables follow that data.
constexpr size_t k16BaseTable = 0xC2000;
// pcdOpen refuses larger files before it allocates anything.
constexpr size_t kMaxFileSize = size_t(256) << 20;

struct Level {
    int width, height;
    size_t pos;
};
// Indexed by level; entry 0 is unused, since pcdSelect accepts levels from 1. Levels 4 and 5 have
// no plain planes and are built from Base plus residuals.
constexpr Level kLevels[6] = {{0, 0, 0},       {192, 128, 0x2000}, {384, 256, 0xB800},
                              {768, 512, 0x30000}, {1536, 1024, 0},  {3072, 2048, 0}};

// Colour tables of the conversion from luma and the two chroma bytes.
struct ColourTables {
    // Integer tables indexed by byte value; pcdReadRow adds them to luma[y] and clamps. The
    // neutral bytes add nothing: red[137] = 0, blue[156] = 0, greenC2[137] = 0 and greenC1[156] =
    // 52 >> 8 = 0.
    int luma[256], red[256], blue[256], greenC2[256], greenC1[256];
    ColourTables()
    {
        for (int v = 0; v < 256; ++v) {
            luma[v] = v * 360 >> 8;
            red[v] = 2 * v - 274;
            blue[v] = 2 * v - 312;
            greenC2[v] = 137 - v;
            greenC1[v] = (13312 - 85 * v) >> 8; // arithmetic shift: towards minus infinity
        }
    }
};
const ColourTables& colours()
{
    // The tables are built on the first call; pcdOpenBytes calls this early, so they already exist
    // when rows are read.
    static const ColourTables tables;
    return tables;
}

uint8_t clampByte(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// Widens n samples to 2n: even outputs copy, odd ones average their neighbours; the last two repeat
// the last input.
void widen(const uint8_t* in, int n, uint8_t* out)
{
    // For n = 3 and input {10, 20, 40}, the output is {10, 15, 20, 30, 40, 40}; out must hold 2n
    // bytes, and n = 0 writes nothing.
    for (int d = 0; d + 1 < n; ++d) {
        out[2 * d] = in[d];
        out[2 * d + 1] = uint8_t((in[d] + in[d + 1] + 1) >> 1);
    }
    if (n > 0) out[2 * n - 2] = out[2 * n - 1] = in[n - 1];
}

// Fills the odd rows of a w x h area (row stride s) whose even rows are known, reading only the
// even columns of the even rows.
void fillOddRows(uint8_t* p, int w, int h, int s)
{
    // Known rows a and b lie two rows apart. The odd row between them takes their vertical average
    // at even columns and a four-way average at odd columns.
    for (int i = 0; i + 2 < h; i += 2) {
        const uint8_t* a = p + size_t(i) * size_t(s);
        const uint8_t* b = a + 2 * size_t(s);
        uint8_t* o = p + size_t(i + 1) * size_t(s);
        for (int j = 0; j + 2 < w; j += 2) {
            o[j] = uint8_t((a[j] + b[j] + 1) >> 1);
            o[j + 1] = uint8_t((a[j] + a[j + 2] + b[j] + b[j + 2] + 2) >> 2);
        }
        // The last two columns use column w-2 only, so nothing is read at or past w.
        if (w >= 2) o[w - 2] = o[w - 1] = uint8_t((a[w - 2] + b[w - 2] + 1) >> 1);
    }
    // The last row has no known row below it, so it copies row h-2 at even columns and averages
    // horizontally at odd ones; this expects h to be even.
    if (h >= 2) {
        const uint8_t* a = p + size_t(h - 2) * size_t(s);
        uint8_t* o = p + size_t(h - 1) * size_t(s);
        for (int j = 0; j + 2 < w; j += 2) {
            o[j] = a[j];
            o[j + 1] = uint8_t((a[j] + a[j + 2] + 1) >> 1);
        }
        if (w >= 2) o[w - 2] = o[w - 1] = a[w - 2];
    }
}

// Spreads the top-left w/2 x h/2 corner over the even rows of w x h: row 2m takes row m widened.
void spread(uint8_t* p, int w, int h, int s, std::vector<uint8_t>& tmp)
{
    tmp.resize(size_t(w / 2));
    // Goes bottom up: target row n reads source row n/2, which lies at or above it, so each source
    // row is read before any later target overwrites it.
    for (int n = ((h - 1) / 2) * 2; n >= 0; n -= 2) {
        // The source is copied out first, because for n = 0 source and target are the same row,
        // and widen writes twice what it reads.
        std::memcpy(tmp.data(), p + size_t(n / 2) * size_t(s), size_t(w / 2));
        widen(tmp.data(), w / 2, p + size_t(n) * size_t(s));
    }
}

// Reads bits most significant first; reads past the end deliver zero bits and are noticed.
class BitReader {
public:
    BitReader(const std::vector<uint8_t>& d, size_t pos) : d_(d), pos_(pos) {}

    uint32_t peek16()
    {
        // Refills bytewise until more than 24 bits are held, so at least 16 are always available.
        // Past the end, zero bytes are fed in, yet pos_ still advances, and overrun() relies on
        // that.
        while (bits_ <= 24) {
            uint32_t b = pos_ < d_.size() ? d_[pos_] : 0;
            ++pos_;
            acc_ |= b << (24 - bits_);
            bits_ += 8;
        }
        return acc_ >> 16;
    }
    void consume(int k)
    {
        // k must not exceed bits_; after peek16 that holds for any k up to 16.
        acc_ <<= k;
        bits_ -= k;
    }
    // Bits consumed so far, counted from the start of the file.
    uint64_t bitPos() const { return uint64_t(pos_) * 8 - uint64_t(bits_); }
    // Because pos_ counts the zero bytes fed in past the end, consuming into them shows up here.
    bool overrun() const { return bitPos() > uint64_t(d_.size()) * 8; }

    // Finds two 0xFF bytes from the next byte boundary (at most maxAhead bytes on), then bit by bit
    // the pattern 0xFFFE, and consumes it.
    bool sync(size_t maxAhead)
    {
        // The search starts at the next whole byte after the bits consumed so far.
        size_t p = size_t((bitPos() + 7) / 8);
        size_t limit = std::min(d_.size(), p + maxAhead);
        while (p + 1 < limit && !(d_[p] == 0xFF && d_[p + 1] == 0xFF)) ++p;
        if (p + 1 >= limit) return false;
        pos_ = p;
        acc_ = 0;
        bits_ = 0;
        // The reader restarts at the first 0xFF byte and slides one bit at a time until the window
        // reads 0xFFFE, passing over any longer run of 0xFF bytes. It fails when fewer than 16
        // bits remain.
        while (peek16() != 0xFFFE) {
            consume(1);
            if (bitPos() + 16 > uint64_t(d_.size()) * 8) return false;
        }
        consume(16);
        return true;
    }

private:
    const std::vector<uint8_t>& d_;
    size_t pos_;
    uint32_t acc_ = 0;
    int bits_ = 0;
};

// Reads a Huffman table at pos into the tables of one plane; its size in bytes, or -1.
int readHuffmanTable(PcdImage& im, size_t pos, int which)
{
    const auto& d = im.file;
    if (pos >= d.size()) return -1;
    // The layout is one count byte (entries minus one), then four bytes per entry: the length
    // minus one, a 16-bit code and a signed value. A count byte of 2 means 3 entries and 13 bytes.
    int count = d[pos] + 1;
    size_t size = 1 + 4 * size_t(count);
    if (pos + size > d.size()) return -1;
    auto& values = im.codeValue[which];
    auto& lengths = im.codeLength[which];
    // Every 16-bit window maps straight to its code's length and value; a length of 0 marks a
    // window that no code starts.
    values.assign(65536, 0);
    lengths.assign(65536, 0);
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = d.data() + pos + 1 + 4 * size_t(i);
        int length = e[0] + 1;
        if (length > 16) return -1;
        unsigned code = (unsigned(e[1]) << 8) | e[2];
        // A code of length L fills the 2^(16-L) windows that share its top L bits: length 3 with
        // code 0xA000 fills 0xA000..0xBFFF.
        unsigned span = 1u << (16 - length);
        unsigned first = code & ~(span - 1) & 0xFFFF;
        for (unsigned w = first; w < first + span; ++w) {
            if (lengths[w]) return -1; // a window claimed twice: the table is damaged
            lengths[w] = uint8_t(length);
            // The value is read as a signed byte, so each delta lies in -128..127.
            values[w] = int8_t(e[3]);
        }
    }
    return int(size);
}

// Decodes a residual layer (16Base when sixteen, else 64Base) from pos into the planes; shift t
// maps selection rows to layer rows. Stores the layer's length; false when it cannot be decoded.
bool decodeDeltas(PcdImage& im, bool sixteen, int t, size_t pos, size_t& length)
{
    // Each row header holds the row number in bits 1..13 and the plane in bits 14..15; a row equal
    // to layerRows ends the layer.
    const int layerRows = sixteen ? 1024 : 2048;
    const int w = im.width, h = im.height;
    uint8_t* planes[3] = {im.planes.data(), im.planes.data() + size_t(w) * size_t(h),
                          im.planes.data() + size_t(w) * size_t(h) + size_t(w / 2) * size_t(h / 2)};
    // Layer rows relate to selection rows by the shift t. At level 5 the 16Base layer has half the
    // rows, so t is 1 there.
    const int first = im.top >> t, end = (im.top + im.height) >> t;
    BitReader in(im.file, pos);
    for (;;) {
        // Each row starts after a sync pattern, searched for at most 10240 bytes ahead.
        if (!in.sync(10240)) return false;
        unsigned header = in.peek16();
        in.consume(16);
        int row = int((header >> 1) & 0x1FFF);
        int plane = int(header >> 14);
        if (row > layerRows || plane == 3 || (sixteen && plane != 0)) return false;
        if (row == layerRows) break;
        // Rows outside the selection are not decoded; the next sync finds the following header.
        if (row < first || row >= end) continue;
        // The chroma planes have half the width and height, so their shift is one larger.
        int u = plane == 0 ? t : t + 1;
        // 16Base uses one table; 64Base uses one per plane, loaded in plane order by
        // pcdDecodeHighResolution.
        const auto& values = im.codeValue[sixteen ? 0 : plane];
        const auto& lengths = im.codeLength[sixteen ? 0 : plane];
        if (values.empty()) return false;
        uint8_t* dst = plane == 0 ? planes[0] + size_t(row - first) * size_t(w)
                                  : planes[plane] + size_t((row - first) >> 1) * size_t(w / 2);
        // The codes left of the selection are decoded and dropped to reach its first column; codes
        // after its last column are left to the next sync.
        int skip = im.left >> u, count = im.width >> u;
        for (int i = 0; i < skip + count; ++i) {
            unsigned window = in.peek16();
            int length = lengths[window];
            if (length == 0) return false; // no code starts this way
            in.consume(length);
            if (in.overrun()) return false;
            // Each delta corrects the interpolated value and is clamped: 250 plus 10 gives 255.
            if (i >= skip) dst[i - skip] = clampByte(dst[i - skip] + values[window]);
        }
    }
    size_t consumed = size_t((in.bitPos() + 7) / 8) - pos;
    // The length is the bytes consumed plus 0x6000, rounded up to a multiple of 0x800: 0x1234
    // consumed gives 0x7800. It locates the 64Base tables.
    length = (consumed + 0x67FF) & ~size_t(0x7FF);
    return true;
}

const uint8_t* baseLumaRow(const PcdImage& im, int r)
{
    // Base rows are stored in groups of two 768-byte luma rows and two 384-byte chroma rows, so
    // row r lies in group r/2.
    return im.file.data() + kBasePos + size_t(r / 2) * 3 * kBaseWidth + size_t(r & 1) * kBaseWidth;
}
const uint8_t* baseChromaRow(const PcdImage& im, int k, int which)
{
    // k is the group, which is also the chroma row; which picks c1 (0) or c2 (1) inside it.
    return im.file.data() + kBasePos + size_t(k) * 3 * kBaseWidth + 2 * kBaseWidth + size_t(which) * kBaseWidth / 2;
}

// Puts the Base image of the selection, widened 2x, on the even rows of the planes (level 4) or of
// their top-left quarters (level 5).
void expandBase(PcdImage& im, int s)
{
    const int w = im.width, h = im.height;
    uint8_t* luma = im.planes.data();
    uint8_t* c1 = luma + size_t(w) * size_t(h);
    uint8_t* c2 = c1 + size_t(w / 2) * size_t(h / 2);
    // s is the ratio of the level to Base: 2 for level 4, 4 for level 5. Base row bt+2k goes to
    // plane row 4k, and bt+2k+1 to row 4k+2.
    int bl = im.left / s, bt = im.top / s, bw = im.width / s, bh = im.height / s;
    for (int k = 0; k < bh / 2; ++k) {
        widen(baseLumaRow(im, bt + 2 * k) + bl, bw, luma + size_t(4 * k) * size_t(w));
        widen(baseLumaRow(im, bt + 2 * k + 1) + bl, bw, luma + size_t(4 * k + 2) * size_t(w));
        widen(baseChromaRow(im, bt / 2 + k, 0) + bl / 2, bw / 2, c1 + size_t(2 * k) * size_t(w / 2));
        widen(baseChromaRow(im, bt / 2 + k, 1) + bl / 2, bw / 2, c2 + size_t(2 * k) * size_t(w / 2));
    }
}

} // namespace

// Takes the bytes. Returns the picture count of an overview pack, 0 for an image pack of at least
// kBaseFileSize bytes, and -1 otherwise, with the state cleared.
int pcdOpenBytes(PcdImage& im, std::vector<uint8_t> bytes)
{
    (void)colours();
    pcdClose(im);
    im.file = std::move(bytes);
    const auto& d = im.file;
    if (d.size() >= 12 && std::memcmp(d.data(), "PCD_OPA", 7) == 0) {
        // The count is a big-endian 16-bit value in bytes 10 and 11; a count of 0 falls through to
        // failure.
        int count = (d[10] << 8) | d[11];
        if (count > 0) {
            im.overviewCount = count;
            return count;
        }
    } else if (d.size() >= kBaseFileSize) {
        return 0;
    }
    // Clearing again also drops the bytes moved in above.
    pcdClose(im);
    return -1;
}

int pcdOpen(PcdImage& im, const std::string& fileName)
{
    pcdClose(im);
    FILE* f = std::fopen(fileName.c_str(), "rb");
    if (!f) return -1;
    std::vector<uint8_t> bytes;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(f) : -1;
    // The size limit is checked before the buffer is sized, and a short read fails the open.
    ok = ok && size >= 0 && size_t(size) <= kMaxFileSize && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(size_t(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    std::fclose(f);
    if (!ok) return -1;
    return pcdOpenBytes(im, std::move(bytes));
}

int pcdRotation(const PcdImage& im, int index)
{
    // Overview packs keep one byte per picture from offset 12, and image packs keep one at 0x48; a
    // negative index reads the first.
    size_t at = im.overviewCount ? 12 + size_t(std::max(index, 0)) : 0x48;
    return at < im.file.size() ? im.file[at] & 3 : 0;
}

void pcdFreeSelection(PcdImage& im)
{
    im.level = 0;
    im.luma.clear();
    im.c1.clear();
    im.c2.clear();
    im.planes.clear();
    // Returns the memory of a level 4 or 5 selection.
    im.planes.shrink_to_fit();
}

void pcdClose(PcdImage& im) { im = PcdImage{}; }

int pcdSelect(PcdImage& im, int level, int index, int rotation, int& left, int& top, int& width, int& height)
{
    // The previous selection is dropped first, so a failed call leaves level 0, and pcdReadRow
    // then refuses.
    pcdFreeSelection(im);
    if (im.file.empty()) return -1;
    if (im.overviewCount == 0) {
        if (level < 1 || level > 5) return -1;
        // A pack of exactly kBaseFileSize bytes holds no 16Base or 64Base data.
        if (im.file.size() == kBaseFileSize && level > 3) return -1;
    } else if (index < 0 || index >= im.overviewCount || level != 1) {
        // An overview pack holds only small pictures.
        return -1;
    }
    if (rotation < 0 || rotation > 3) return -1;
    const int W = kLevels[level].width, H = kLevels[level].height;
    const bool turned = rotation & 1;
    const int outW = turned ? H : W, outH = turned ? W : H;
    // A size of 0 with an offset of 0 selects the whole oriented picture.
    if (width == 0 && left == 0) width = outW;
    if (height == 0 && top == 0) height = outH;
    // Offsets and sizes are rounded down to multiples of 2, 4 or 8, so that the Base area divided
    // out in expandBase and the chroma halves stay even. At level 5, 13 becomes 8.
    const int mask = level == 5 ? ~7 : level == 4 ? ~3 : ~1;
    left &= mask;
    top &= mask;
    width &= mask;
    height &= mask;
    // A width or height below the rounding step becomes 0 and fails here.
    if (left < 0 || top < 0 || width < 1 || height < 1 || int64_t(left) + width > outW || int64_t(top) + height > outH)
        return -1;
    int sl = left, st = top, sw = width, sh = height;
    // Maps the rectangle back to stored landscape coordinates. At rotation 1, level 1 (192 x 128,
    // seen as 128 x 192), a full selection of 128 x 192 gives sl 0, st 0, sw 192, sh 128.
    switch (rotation) {
    case 1: sl = W - top - height, st = left, sw = height, sh = width; break;
    case 2: sl = W - left - width, st = H - top - height; break;
    case 3: sl = top, st = H - left - width, sw = height, sh = width; break;
    default: break;
    }
    if (level <= 3) {
        // Overview pictures sit at 0x2800 plus 0x9000 per index; image packs use the level's fixed
        // offset.
        size_t pos = im.overviewCount ? 0x2800 + size_t(index) * 0x9000 : kLevels[level].pos;
        size_t end = pos + size_t(W / 2) * size_t(st + sh) * 3;
        if (end > im.file.size()) return -1;
        const uint8_t* d = im.file.data();
        im.luma.resize(size_t(sh));
        im.c1.resize(size_t(sh / 2));
        im.c2.resize(size_t(sh / 2));
        // Only pointers into im.file are kept, so the bytes must stay in place while the selection
        // is used. Each group gives two luma rows, one c1 row and one c2 row.
        for (int k = 0; k < sh / 2; ++k) {
            const uint8_t* pair = d + pos + size_t(W / 2) * size_t(st) * 3 + size_t(k) * 3 * size_t(W);
            im.luma[size_t(2 * k)] = pair + sl;
            im.luma[size_t(2 * k + 1)] = pair + W + sl;
            im.c1[size_t(k)] = pair + 2 * size_t(W) + sl / 2;
            im.c2[size_t(k)] = pair + 2 * size_t(W) + W / 2 + sl / 2;
        }
    } else {
        // Levels 4 and 5 get zeroed planes of their own: luma sw x sh, then c1 and c2 at a quarter
        // size each; pcdDecodeHighResolution fills them.
        im.planes.assign(size_t(sw) * size_t(sh) * 3 / 2, 0);
        const uint8_t* p = im.planes.data();
        im.luma.resize(size_t(sh));
        im.c1.resize(size_t(sh / 2));
        im.c2.resize(size_t(sh / 2));
        for (int r = 0; r < sh; ++r) im.luma[size_t(r)] = p + size_t(r) * size_t(sw);
        const uint8_t* c1 = p + size_t(sw) * size_t(sh);
        const uint8_t* c2 = c1 + size_t(sw / 2) * size_t(sh / 2);
        for (int k = 0; k < sh / 2; ++k) {
            im.c1[size_t(k)] = c1 + size_t(k) * size_t(sw / 2);
            im.c2[size_t(k)] = c2 + size_t(k) * size_t(sw / 2);
        }
    }
    im.level = level;
    im.overviewIndex = index;
    im.rotation = rotation;
    // The stored coordinates are kept; pcdReadRow maps them back through the rotation.
    im.left = sl;
    im.top = st;
    im.width = sw;
    im.height = sh;
    return 0;
}

int pcdDecodeHighResolution(PcdImage& im)
{
    // Levels 1 to 3 read straight from the file and need no decoding.
    if (im.level < 4) return 0;
    const int w = im.width, h = im.height;
    uint8_t* luma = im.planes.data();
    uint8_t* c1 = luma + size_t(w) * size_t(h);
    uint8_t* c2 = c1 + size_t(w / 2) * size_t(h / 2);
    size_t length = 0;
    int tableSize;
    // Level 4: Base is widened onto the even rows, the odd rows are interpolated, and the 16Base
    // deltas then correct the luma only.
    if (im.level == 4) {
        expandBase(im, 2);
        fillOddRows(c1, w / 2, h / 2, w / 2);
        fillOddRows(c2, w / 2, h / 2, w / 2);
        fillOddRows(luma, w, h, w);
        if ((tableSize = readHuffmanTable(im, k16BaseTable, 0)) < 0) return -1;
        // The data starts past the table, aligned down to a multiple of 0x400 after adding 0x7FF:
        // a 13-byte table gives 0xC2800.
        size_t start = (k16BaseTable + size_t(tableSize) + 0x7FF) & ~size_t(0x3FF);
        return decodeDeltas(im, true, 0, start, length) ? 0 : -1;
    }
    std::vector<uint8_t> tmp;
    expandBase(im, 4);
    // Chroma is doubled twice from Base: first its w/4 x h/4 corner gets its odd rows, then it is
    // spread to w/2 x h/2 and filled again.
    for (uint8_t* c : {c1, c2}) {
        fillOddRows(c, w / 4, h / 4, w / 2);
        spread(c, w / 2, h / 2, w / 2, tmp);
        fillOddRows(c, w / 2, h / 2, w / 2);
    }
    fillOddRows(luma, w / 2, h / 2, w);
    if ((tableSize = readHuffmanTable(im, k16BaseTable, 0)) < 0) return -1;
    size_t start16 = (k16BaseTable + size_t(tableSize) + 0x7FF) & ~size_t(0x3FF);
    // The 16Base deltas land on the w/2 x h/2 luma corner, rows mapped with t = 1, before the luma
    // is doubled to full size.
    if (!decodeDeltas(im, true, 1, start16, length)) return -1;
    spread(luma, w, h, w, tmp);
    fillOddRows(luma, w, h, w);
    size_t pos = start16 + length;
    // The three 64Base tables follow one another, one per plane. pos passes only the first two, so
    // the last table's size is added when the start is computed.
    for (int which = 0; which < 3; ++which) {
        if ((tableSize = readHuffmanTable(im, pos, which)) < 0) return -1;
        if (which < 2) pos += size_t(tableSize);
    }
    size_t start64 = (pos + size_t(tableSize) + 2047) & ~size_t(0x3FF);
    return decodeDeltas(im, false, 0, start64, length) ? 0 : -1;
}

int pcdReadRow(const PcdImage& im, int y, uint8_t* rgb)
{
    const ColourTables& t = colours();
    const int w = im.width, h = im.height;
    const bool turned = im.rotation & 1;
    const int outW = turned ? h : w;
    // y counts rows of the oriented picture, so its bound swaps with the rotation.
    if (im.level == 0 || y < 0 || y >= (turned ? w : h)) return -1;
    const int cw = w / 2, ch = h / 2;
    // Chroma is interpolated at full resolution from the half-size rows: even row and even column
    // copy, the other cases average two or four samples, held at the last chroma row and column.
    auto chroma = [&](const std::vector<const uint8_t*>& rows, int sx, int sy) {
        int cx = sx >> 1, cy = sy >> 1;
        int cx1 = std::min(cx + 1, cw - 1), cy1 = std::min(cy + 1, ch - 1);
        const uint8_t* a = rows[size_t(cy)];
        if (!(sy & 1)) return (sx & 1) ? (a[cx] + a[cx1] + 1) >> 1 : int(a[cx]);
        const uint8_t* b = rows[size_t(cy1)];
        if (!(sx & 1)) return (a[cx] + b[cx] + 1) >> 1;
        return (a[cx] + a[cx1] + b[cx] + b[cx1] + 2) >> 2;
    };
    for (int x = 0; x < outW; ++x) {
        int sx, sy;
        // Maps output (x, y) back to stored (sx, sy). At rotation 1 with w = 192, output row 0
        // walks stored column 191 from the top down.
        switch (im.rotation) {
        case 1: sx = w - 1 - y, sy = x; break;
        case 2: sx = w - 1 - x, sy = h - 1 - y; break;
        case 3: sx = y, sy = h - 1 - x; break;
        default: sx = x, sy = y; break;
        }
        int ys = t.luma[im.luma[size_t(sy)][sx]];
        int v1 = chroma(im.c1, sx, sy), v2 = chroma(im.c2, sx, sy);
        // rgb takes three bytes per output pixel, outW pixels in all.
        rgb[3 * x] = clampByte(ys + t.red[v2]);
        rgb[3 * x + 1] = clampByte(ys + t.greenC2[v2] + t.greenC1[v1]);
        rgb[3 * x + 2] = clampByte(ys + t.blue[v1]);
    }
    return 0;
}
