// The image kit's picture: decoding by type, drawing, reduction to a palette and saving.
#include "platform/cximage/CxImage.h"

#include "platform/cximage/GifCodec.h"
#include "platform/cximage/IcoCodec.h"
#include "platform/cximage/MetafilePicture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Files above 512 MiB are refused before any buffer is allocated for them.
constexpr long kMaxFileSize = long(512) << 20;

// Reads a whole file into bytes and reports failure through error. The size comes from seeking to
// the end and calling ftell. A negative size, a size over the cap, a failed rewind or a short read
// all give the same "cannot read" text.
bool readFile(const std::string& name, std::vector<uint8_t>& bytes, std::string& error)
{
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) {
        error = "cannot open " + name;
        return false;
    }
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(f) : -1;
    ok = ok && size >= 0 && size <= kMaxFileSize && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(size_t(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    std::fclose(f);
    if (!ok) error = "cannot read " + name;
    return ok;
}

bool writeFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs even when fwrite already failed, so the handle is released on every path. A
    // failing close also counts as failure, because buffered data may only be written then.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) std::remove(name.c_str()); // no partial file stays behind
    return ok;
}

} // namespace

CxImage::CxImage() = default;
CxImage::~CxImage() = default;

// If the read fails, the image stays invalid (width_ 0) and error_ holds the text. GIF and ICO
// decode into px_. A metafile keeps its own records and leaves px_ empty. An unknown type only
// sets error_.
CxImage::CxImage(const std::string& fileName, int type)
{
    std::vector<uint8_t> bytes;
    if (!readFile(fileName, bytes, error_)) return;
    bool ok = false;
    switch (type) {
    case TypeGif: ok = cxgif::decode(bytes, px_, error_); break;
    case TypeIco: ok = cxico::decode(bytes, px_, error_); break;
    case TypeWmf: {
        auto metafile = std::make_unique<MetafilePicture>();
        // The bytes have moved into the metafile. On a failed load width_ stays 0, so isValid() is
        // false and metafile_ stays empty.
        if (!metafile->load(std::move(bytes), error_)) return;
        width_ = metafile->width();
        height_ = metafile->height();
        bpp_ = 24;
        xDpi_ = yDpi_ = metafile->dpi();
        metafile_ = std::move(metafile);
        return;
    }
    default: error_ = "unknown image type"; break;
    }
    // A partly filled px_ is dropped, so a failed decode leaves nothing behind that could be
    // mistaken for a picture.
    if (!ok) {
        px_ = Pixels{};
        return;
    }
    width_ = px_.width;
    height_ = px_.height;
    bpp_ = px_.bpp;
}

// Palette pictures skip entries whose alpha is 0 and copy every other entry unmixed. True colour
// mixes each channel over the destination with rounding. Example: red at alpha 128 over opaque
// blue gives red (255*128+127)/255 = 128, blue (255*127+127)/255 = 127, and alpha 128 +
// 255*127/255 = 255.
bool CxImage::draw(uint32_t* pixels, int stride) const
{
    if (metafile_) return metafile_->draw(pixels, stride);
    for (int y = 0; y < height_; ++y) {
        uint32_t* dst = pixels + size_t(y) * size_t(stride);
        if (!px_.index.empty()) {
            const uint8_t* src = px_.index.data() + size_t(y) * size_t(width_);
            for (int x = 0; x < width_; ++x) {
                uint32_t p = px_.palette[src[x]];
                if (p >> 24) dst[x] = p;
            }
            continue;
        }
        const uint32_t* src = px_.argb.data() + size_t(y) * size_t(width_);
        for (int x = 0; x < width_; ++x) {
            uint32_t s = src[x], a = s >> 24;
            if (a == 255) {
                dst[x] = s;
            } else if (a != 0) {
                uint32_t d = dst[x], out = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    uint32_t c = (((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a) + 127) / 255;
                    out |= c << shift;
                }
                uint32_t da = d >> 24;
                dst[x] = out | ((a + da * (255 - a) / 255) << 24);
            }
        }
    }
    return true;
}

// The metafile is played onto a zeroed area and then has its alpha bytes cleared. Palette pixels
// go through a table in which transparent entries become 0. True-colour pixels are multiplied by
// their alpha. For example 0x80FF0000 becomes 0x00800000, the same colour draw() would leave on
// black.
bool CxImage::drawOverBlack(uint32_t* pixels, int stride) const
{
    if (metafile_) {
        for (int y = 0; y < height_; ++y) std::fill_n(pixels + size_t(y) * size_t(stride), width_, 0u);
        if (!metafile_->draw(pixels, stride)) return false;
        for (int y = 0; y < height_; ++y)
            for (uint32_t* p = pixels + size_t(y) * size_t(stride), *e = p + width_; p < e; ++p) *p &= 0x00FFFFFFu;
        return true;
    }
    for (int y = 0; y < height_; ++y) {
        uint32_t* dst = pixels + size_t(y) * size_t(stride);
        if (!px_.index.empty()) {
            uint32_t lut[256];
            for (int i = 0; i < 256; ++i) lut[i] = (px_.palette[i] >> 24) ? px_.palette[i] & 0x00FFFFFFu : 0u;
            const uint8_t* src = px_.index.data() + size_t(y) * size_t(width_);
            for (int x = 0; x < width_; ++x) dst[x] = lut[src[x]];
            continue;
        }
        const uint32_t* src = px_.argb.data() + size_t(y) * size_t(width_);
        for (int x = 0; x < width_; ++x) {
            uint32_t s = src[x], a = s >> 24;
            if (a == 255 || a == 0) {
                dst[x] = a ? s & 0x00FFFFFFu : 0u;
                continue;
            }
            uint32_t out = 0;
            for (int shift = 0; shift < 24; shift += 8) out |= ((((s >> shift) & 0xFF) * a + 127) / 255) << shift;
            dst[x] = out;
        }
    }
    return true;
}

// Refuses null input, sizes below 1 and more than 2^28 pixels. It drops any metafile and palette
// indices, copies width x height pixels and clears the error text.
bool CxImage::createFromArgb32(const uint32_t* pixels, int width, int height)
{
    if (!pixels || width < 1 || height < 1 || uint64_t(width) * uint64_t(height) > (uint64_t(1) << 28)) return false;
    metafile_.reset();
    px_ = Pixels{};
    px_.width = width;
    px_.height = height;
    px_.bpp = 24;
    px_.argb.assign(pixels, pixels + size_t(width) * size_t(height));
    width_ = width;
    height_ = height;
    bpp_ = 24;
    error_.clear();
    return true;
}

// Gives an empty vector for an invalid picture or a metafile. Rows are padded to 4 bytes: a width
// of 3 at 24 bits gives ((72 + 31) / 32) * 4 = 12 bytes. Offset 16 (compression) stays 0. Palette
// entries lose their alpha byte, so each reserved byte is 0.
std::vector<uint8_t> CxImage::dib() const
{
    std::vector<uint8_t> out;
    if (!isValid() || metafile_) return out;
    bool indexed = !px_.index.empty();
    int bits = indexed ? 8 : 24;
    size_t stride = ((size_t(width_) * size_t(bits) + 31) / 32) * 4;
    size_t paletteBytes = indexed ? 1024 : 0;
    out.assign(40 + paletteBytes + stride * size_t(height_), 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); };
    put32(0, 40);
    put32(4, uint32_t(width_));
    put32(8, uint32_t(height_)); // positive: rows bottom-up
    out[12] = 1;
    out[14] = uint8_t(bits);
    put32(20, uint32_t(stride * size_t(height_)));
    if (indexed) {
        put32(32, 256);
        for (int i = 0; i < 256; ++i) put32(40 + 4 * size_t(i), px_.palette[i] & 0x00FFFFFFu);
    }
    uint8_t* rows = out.data() + 40 + paletteBytes;
    for (int y = 0; y < height_; ++y) {
        // A positive height means the first stored row is the bottom one, so source row y goes to
        // row height - 1 - y.
        uint8_t* dst = rows + size_t(height_ - 1 - y) * stride;
        if (indexed) {
            std::memcpy(dst, px_.index.data() + size_t(y) * size_t(width_), size_t(width_));
            continue;
        }
        const uint32_t* src = px_.argb.data() + size_t(y) * size_t(width_);
        for (int x = 0; x < width_; ++x) {
            dst[3 * x] = uint8_t(src[x]);
            dst[3 * x + 1] = uint8_t(src[x] >> 8);
            dst[3 * x + 2] = uint8_t(src[x] >> 16);
        }
    }
    return out;
}

// Only a valid true-colour raster can be reduced. Metafiles and pictures already reduced return
// false. Each palette entry's fourth byte is ignored, and its bytes are packed in the same layout
// as argb (blue lowest).
bool CxImage::decreaseBpp8(const uint8_t* palette, bool errorDiffusion)
{
    if (!isValid() || metafile_ || !palette || !px_.index.empty()) return false;
    uint32_t pal[256];
    for (int i = 0; i < 256; ++i)
        pal[i] = uint32_t(palette[4 * i]) | (uint32_t(palette[4 * i + 1]) << 8) | (uint32_t(palette[4 * i + 2]) << 16);
    // Nearest palette entries, looked up once per colour and remembered.
    std::vector<int16_t> cache(size_t(1) << 24, -1);
    // The cache holds 2^24 int16 entries, with -1 meaning not yet searched. Ties keep the lowest
    // index, since only a strictly smaller distance replaces the best.
    auto nearest = [&](int r, int g, int b) {
        size_t key = (size_t(r) << 16) | (size_t(g) << 8) | size_t(b);
        if (cache[key] >= 0) return int(cache[key]);
        int best = 0;
        long bestDist = -1;
        for (int i = 0; i < 256; ++i) {
            long dr = r - long((pal[i] >> 16) & 0xFF), dg = g - long((pal[i] >> 8) & 0xFF), db = b - long(pal[i] & 0xFF);
            long dist = dr * dr + dg * dg + db * db;
            if (bestDist < 0 || dist < bestDist) best = i, bestDist = dist;
        }
        cache[key] = int16_t(best);
        return best;
    };
    size_t w = size_t(width_);
    std::vector<uint8_t> index(w * size_t(height_));
    // Floyd-Steinberg: 7/16 right, 3/16 below left, 5/16 below, 1/16 below right.
    std::vector<int> errCur(3 * (w + 2), 0), errNext(3 * (w + 2), 0);
    for (int y = 0; y < height_; ++y) {
        const uint32_t* src = px_.argb.data() + size_t(y) * w;
        std::fill(errNext.begin(), errNext.end(), 0);
        for (size_t x = 0; x < w; ++x) {
            int c[3] = {int((src[x] >> 16) & 0xFF), int((src[x] >> 8) & 0xFF), int(src[x] & 0xFF)};
            if (errorDiffusion)
                for (int k = 0; k < 3; ++k) c[k] = std::clamp(c[k] + errCur[3 * (x + 1) + size_t(k)] / 16, 0, 255);
            int i = nearest(c[0], c[1], c[2]);
            index[size_t(y) * w + x] = uint8_t(i);
            if (!errorDiffusion) continue;
            int p[3] = {int((pal[i] >> 16) & 0xFF), int((pal[i] >> 8) & 0xFF), int(pal[i] & 0xFF)};
            for (int k = 0; k < 3; ++k) {
                int e = c[k] - p[k];
                // Slot x + 2 of the current row is the next pixel. Slots x, x + 1 and x + 2 of the
                // next row are the pixels below left, below and below right.
                errCur[3 * (x + 2) + size_t(k)] += e * 7;
                errNext[3 * x + size_t(k)] += e * 3;
                errNext[3 * (x + 1) + size_t(k)] += e * 5;
                errNext[3 * (x + 2) + size_t(k)] += e;
            }
        }
        // The new next row is zeroed at the start of the following row, before anything is added
        // to it.
        std::swap(errCur, errNext);
    }
    // argb is kept, but draw(), dib() and save() take the index path as soon as index is
    // non-empty. Every palette entry becomes opaque.
    px_.index = std::move(index);
    for (int i = 0; i < 256; ++i) px_.palette[i] = pal[i] | 0xFF000000u;
    px_.bpp = 8;
    bpp_ = 8;
    return true;
}

// GIF needs a picture already reduced to 8 bits. ICO gets a copy whose indices are expanded
// through the palette. Any other type fails with an error text. A failed file write returns false
// without setting one.
bool CxImage::save(const std::string& fileName, int type)
{
    if (!isValid() || metafile_) return false; // metafiles are read only
    std::vector<uint8_t> bytes;
    bool ok = false;
    if (type == TypeGif) {
        if (px_.index.empty()) {
            error_ = "gif: the picture must be reduced to 8 bits first";
            return false;
        }
        ok = cxgif::encode(px_, option_, bytes);
    } else if (type == TypeIco) {
        Pixels full = px_;
        if (!full.index.empty()) {
            full.argb.resize(full.index.size());
            for (size_t i = 0; i < full.index.size(); ++i) full.argb[i] = full.palette[full.index[i]];
        }
        ok = cxico::encode(full, bytes);
    }
    if (!ok) {
        error_ = "the picture cannot be written in this type";
        return false;
    }
    return writeFile(fileName, bytes);
}
