// Windows icon reading and writing for the image kit.
#include "platform/cximage/IcoCodec.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace cxico {

namespace {

// Bitmap entries are rejected above this side, and so are PNG entries before their pixels are
// allocated; encode has its own limit of 256.
constexpr int kMaxSide = 1024; // PNG entries may be large; bitmap entries reach 256

// Little-endian reads with no bounds check, so callers must check the length first; bytes 01 02
// give 0x0201.
unsigned u16(const uint8_t* p) { return unsigned(p[0]) | (unsigned(p[1]) << 8); }
uint32_t u32(const uint8_t* p) { return uint32_t(u16(p)) | (uint32_t(u16(p + 2)) << 16); }

// Reads through libpng's simplified API, which checks the size from the header before any pixels
// are allocated or decoded.
bool decodePng(const uint8_t* data, size_t size, CxImage::Pixels& out, std::string& error)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        error = std::string("ico: PNG entry: ") + image.message;
        return false;
    }
    if (image.width < 1 || image.height < 1 || image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        error = "ico: PNG entry size out of range";
        return false;
    }
    // Bytes in the order B, G, R, A fill each uint32_t as 0xAARRGGBB on a little-endian host,
    // which matches the bitmap path.
    image.format = PNG_FORMAT_BGRA;
    out.width = int(image.width);
    out.height = int(image.height);
    out.bpp = 24;
    // A row stride of 0 in the finish call lets libpng take the rows as tightly packed, width * 4
    // bytes, which is exactly this buffer.
    out.argb.assign(size_t(out.width) * size_t(out.height), 0);
    if (!png_image_finish_read(&image, nullptr, out.argb.data(), 0, nullptr)) {
        error = std::string("ico: PNG entry: ") + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

bool decodeBitmap(const uint8_t* data, size_t size, CxImage::Pixels& out, std::string& error)
{
    // Set first so that each early false carries this text; it is cleared only on success.
    error = "ico: damaged bitmap entry";
    if (size < 40) return false;
    uint32_t headerSize = u32(data);
    int32_t w = int32_t(u32(data + 4));
    int32_t h2 = int32_t(u32(data + 8));
    unsigned bits = u16(data + 14);
    uint32_t compression = u32(data + 16);
    uint32_t used = u32(data + 32);
    if (headerSize < 40 || headerSize > size || compression != 0) return false;
    // The header height covers the XOR picture and the AND mask together, so 32 x 64 in the header
    // is a 32-row icon.
    int32_t h = h2 / 2; // the XOR picture and the AND mask
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    // A nonzero used count below 2^bits is taken as is, otherwise the full table: 4 bits with used
    // 0 gives 16, and with used 10 gives 10. A pixel index past the table reads a zeroed palette
    // entry and so comes out transparent black.
    size_t colours = bits <= 8 ? (used && used < (1u << bits) ? used : (1u << bits)) : 0;
    size_t paletteAt = headerSize;
    size_t xorAt = paletteAt + 4 * colours;
    // Rows are padded to 4 bytes: w = 10 at 4 bits gives (40 + 31) / 32 * 4 = 8 bytes, and the
    // one-bit mask row gives 4.
    size_t xorStride = ((size_t(w) * bits + 31) / 32) * 4;
    size_t andStride = ((size_t(w) + 31) / 32) * 4;
    size_t andAt = xorAt + xorStride * size_t(h);
    // The colour rows must fit, but the mask is optional; without it every pixel keeps the alpha
    // set here.
    if (andAt > size) return false;
    bool hasMask = andAt + andStride * size_t(h) <= size;
    uint32_t palette[256] = {};
    for (size_t i = 0; i < colours; ++i) {
        const uint8_t* p = data + paletteAt + 4 * i;
        palette[i] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | 0xFF000000u;
    }
    out.width = w;
    out.height = h;
    out.bpp = bits == 32 ? 24 : int(bits);
    out.argb.assign(size_t(w) * size_t(h), 0);
    bool anyAlpha = false;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = data + xorAt + size_t(h - 1 - y) * xorStride; // bottom-up
        uint32_t* dst = out.argb.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            switch (bits) {
            // One-bit and four-bit pixels are packed with the leftmost pixel in the high bits of
            // each byte.
            case 1: dst[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: dst[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
            case 8: dst[x] = palette[row[x]]; break;
            case 24:
                dst[x] = uint32_t(row[3 * x]) | (uint32_t(row[3 * x + 1]) << 8) | (uint32_t(row[3 * x + 2]) << 16) |
                         0xFF000000u;
                break;
            default:
                // The 32-bit rows are stored B, G, R, A, so the little-endian read gives
                // 0xAARRGGBB directly.
                dst[x] = u32(row + 4 * x);
                anyAlpha = anyAlpha || (dst[x] >> 24) != 0;
                break;
            }
        }
    }
    // 32-bit entries carry their own alpha; the others (and 32-bit ones whose alpha is all 0) take
    // transparency from the AND mask.
    if (bits == 32 && !anyAlpha)
        for (auto& p : out.argb) p |= 0xFF000000u;
    // A set mask bit clears the pixel's alpha, keeping its colour; this is skipped when a 32-bit
    // entry had real alpha.
    if (hasMask && !(bits == 32 && anyAlpha)) {
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = data + andAt + size_t(h - 1 - y) * andStride;
            uint32_t* dst = out.argb.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x)
                if ((row[x >> 3] >> (7 - (x & 7))) & 1) dst[x] &= 0x00FFFFFFu;
        }
    }
    error.clear();
    return true;
}

} // namespace

bool decode(const std::vector<uint8_t>& file, CxImage::Pixels& out, std::string& error)
{
    const uint8_t* d = file.data();
    // Both reserved words must be 0, the type 1 or 2, and at least one entry listed.
    if (file.size() < 6 || u16(d) != 0 || (u16(d + 2) != 1 && u16(d + 2) != 2) || u16(d + 4) == 0) {
        error = "ico: not an icon file";
        return false;
    }
    unsigned count = u16(d + 4);
    // Each directory entry takes 16 bytes after the 6-byte header, so 3 entries need 54 bytes.
    if (6 + size_t(count) * 16 > file.size()) {
        error = "ico: the entry directory ends past the file";
        return false;
    }
    int best = -1;
    long bestArea = -1;
    unsigned bestBits = 0;
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t* e = d + 6 + 16 * size_t(i);
        // A stored side of 0 stands for 256; the choice uses these directory sizes, not the
        // entry's own header.
        long w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
        unsigned bits = u16(e + 6);
        uint32_t size = u32(e + 8), offset = u32(e + 12);
        // Written as a subtraction so that offset + size cannot wrap; entries reaching past the
        // file are skipped.
        if (offset >= file.size() || size > file.size() - offset) continue;
        // The larger area wins; on equal areas the higher bit depth wins, and the first entry
        // found wins a full tie.
        if (w * h > bestArea || (w * h == bestArea && bits > bestBits)) best = int(i), bestArea = w * h, bestBits = bits;
    }
    if (best < 0) {
        error = "ico: no entry lies inside the file";
        return false;
    }
    const uint8_t* e = d + 6 + 16 * size_t(best);
    const uint8_t* data = d + u32(e + 12);
    size_t size = u32(e + 8);
    static const uint8_t pngSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The PNG signature decides between the two entry formats; anything else is read as a bitmap.
    if (size >= 8 && std::memcmp(data, pngSig, 8) == 0) return decodePng(data, size, out, error);
    return decodeBitmap(data, size, out, error);
}

bool encode(const CxImage::Pixels& px, std::vector<uint8_t>& out)
{
    int w = px.width, h = px.height;
    // The directory stores a side of 256 as 0, so nothing larger can be written.
    if (w < 1 || h < 1 || w > 256 || h > 256 || px.argb.size() < size_t(w) * size_t(h)) return false;
    size_t andStride = ((size_t(w) + 31) / 32) * 4;
    // Bitmap header, 4 bytes per pixel and the mask: 16 x 16 gives 40 + 1024 + 64 = 1128.
    size_t imageSize = 40 + size_t(w) * size_t(h) * 4 + andStride * size_t(h);
    out.clear();
    auto p16 = [&](unsigned v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto p32 = [&](uint32_t v) {
        p16(v & 0xFFFF);
        p16(v >> 16);
    };
    // Reserved, type 1 (icon), one entry.
    p16(0);
    p16(1);
    p16(1);
    out.push_back(uint8_t(w == 256 ? 0 : w));
    out.push_back(uint8_t(h == 256 ? 0 : h));
    out.push_back(0);
    out.push_back(0);
    p16(1);
    p16(32);
    p32(uint32_t(imageSize));
    // The image data starts right after the 6-byte header and the single 16-byte entry.
    p32(22);
    p32(40);
    p32(uint32_t(w));
    // The height counts the XOR picture and the AND mask together, as decodeBitmap expects.
    p32(uint32_t(2 * h));
    p16(1);
    p16(32);
    p32(0);
    p32(uint32_t(size_t(w) * size_t(h) * 4));
    p32(0);
    p32(0);
    p32(0);
    p32(0);
    // Rows are written bottom-up, each pixel as little-endian B, G, R, A.
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) p32(px.argb[size_t(y) * size_t(w) + size_t(x)]);
    for (int y = h - 1; y >= 0; --y) {
        std::vector<uint8_t> row(andStride, 0);
        for (int x = 0; x < w; ++x)
            if ((px.argb[size_t(y) * size_t(w) + size_t(x)] >> 24) == 0) row[size_t(x) >> 3] |= uint8_t(0x80 >> (x & 7));
        out.insert(out.end(), row.begin(), row.end());
    }
    return true;
}

} // namespace cxico
