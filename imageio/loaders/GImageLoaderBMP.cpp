// The BMP loader: Windows bitmaps of 1 to 32 bits, run-length encoded or plain, optional alpha.
#include "imageio/loaders/GImageLoaderBMP.h"

#include "imageio/loaders/GImage.h"
#include "imageio/codecs/StreamReader.h"
#include "libs/GCL/GStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A stored row beyond this is refused rather than given a work buffer (width over 64 million).
constexpr std::uint64_t kMaxRowBytes = std::uint64_t(1) << 28;

std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

struct BmpHeader {
    std::uint32_t pixelOffset = 0;
    std::uint32_t headerSize = 0;
    std::int64_t width = 0, height = 0; // height as stored (negative: top line first)
    int planes = 0, bitCount = 0;
    std::uint32_t compression = 0;
    std::int32_t xPelsPerMeter = 0, yPelsPerMeter = 0;
    std::uint32_t coloursUsed = 0;
    std::uint32_t palette[256] = {}; // B,G,R,255 per entry
    std::uint32_t paletteCount = 0;
    // Bit fields of 16 and 32-bit pixels: red, green, blue and alpha masks, when the file gives them.
    bool bitFields = false;
    std::uint32_t masks[4] = {};

    std::uint32_t absHeight() const { return static_cast<std::uint32_t>(height < 0 ? -height : height); }
    bool rle() const { return compression != 0 && bitCount <= 8; }
    std::uint64_t rowLength() const { return ((std::uint64_t(bitCount) * std::uint64_t(width) - 1) / 32) * 4 + 4; }
};

constexpr std::uint32_t kBitFields = 3, kAlphaBitFields = 6;

std::uint32_t maskAt(const std::uint8_t* p, unsigned i) { return le32(p + 4 * i); }

// Takes the masks of a 16 or 32-bit file: after a 40-byte header they stand in front of the
// palette room (three, or four with an alpha mask); 52 and 56-byte headers hold them at their end.
// Masks that leave every colour out are ignored, as if the file had none.
void takeBitFields(BmpHeader& h, const std::uint8_t* info, const std::uint8_t* room, std::uint64_t roomBytes) {
    if ((h.bitCount != 16 && h.bitCount != 32) || (h.compression != kBitFields && h.compression != kAlphaBitFields))
        return;
    if (h.headerSize == 40) {
        const unsigned count = h.compression == kAlphaBitFields ? 4 : 3;
        if (roomBytes < 4 * count)
            return;
        for (unsigned i = 0; i < count; ++i)
            h.masks[i] = maskAt(room, i);
    } else if (h.headerSize == 52 || h.headerSize == 56) {
        for (unsigned i = 0; i < (h.headerSize == 56 ? 4u : 3u); ++i)
            h.masks[i] = maskAt(info + 36, i);
    }
    h.bitFields = (h.masks[0] | h.masks[1] | h.masks[2]) != 0;
}

bool knownBitCount(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Reads the file and info headers and the palette; leaves the reader at the first pixel row.
ImageIoResult parseHeader(StreamReader& in, BmpHeader& h) {
    std::fill(std::begin(h.palette), std::end(h.palette), 0xFF000000u); // indices past the palette: opaque black
    std::uint8_t file[14];
    if (!in.read(file, 14))
        return IoResult::ReadWriteFailure;
    if (file[0] != 'B' || file[1] != 'M')
        return IoResult::BadSignature;
    h.pixelOffset = le32(file + 10);
    std::uint8_t sizeField[4];
    if (!in.read(sizeField, 4))
        return IoResult::ReadWriteFailure;
    h.headerSize = le32(sizeField);
    if (h.headerSize > 64)
        return IoResult::Unsupported;
    std::uint8_t info[64] = {};
    if (h.headerSize > 4 && !in.read(info, h.headerSize - 4))
        return IoResult::ReadWriteFailure;
    unsigned entrySize = 3;
    if (h.headerSize == 12) {
        h.width = static_cast<std::int16_t>(le16(info));
        h.height = static_cast<std::int16_t>(le16(info + 2));
        h.planes = le16(info + 4);
        h.bitCount = le16(info + 6);
    } else {
        // A 40-byte header, or any other up to 64 whose bytes fill the 40-byte layout in order.
        h.width = static_cast<std::int32_t>(le32(info));
        h.height = static_cast<std::int32_t>(le32(info + 4));
        h.planes = le16(info + 8);
        h.bitCount = le16(info + 10);
        h.compression = le32(info + 12);
        h.xPelsPerMeter = static_cast<std::int32_t>(le32(info + 20));
        h.yPelsPerMeter = static_cast<std::int32_t>(le32(info + 24));
        h.coloursUsed = le32(info + 28);
        if (h.headerSize == 40)
            entrySize = 4;
    }
    // The room between the headers and the pixels holds the palette (unsigned, as stored); the
    // bit fields of a 40-byte header come first in it.
    std::uint64_t paletteBytes = std::uint64_t(h.pixelOffset) - h.headerSize - 14;
    const bool paletteFits = std::uint64_t(h.pixelOffset) >= std::uint64_t(h.headerSize) + 14;
    if (paletteFits && h.headerSize == 40 && (h.bitCount == 16 || h.bitCount == 32) &&
        (h.compression == kBitFields || h.compression == kAlphaBitFields)) {
        std::uint8_t room[16] = {};
        const std::uint64_t n = std::min<std::uint64_t>(paletteBytes, h.compression == kAlphaBitFields ? 16 : 12);
        if (!in.read(room, std::size_t(n)))
            return IoResult::ReadWriteFailure;
        // A room too small for the masks leaves the pixels as if the file had none.
        takeBitFields(h, info, room, n);
        paletteBytes -= n;
    } else {
        takeBitFields(h, info, nullptr, 0);
    }
    if (h.coloursUsed == 0 && h.bitCount <= 8)
        h.coloursUsed = paletteFits ? static_cast<std::uint32_t>(std::min<std::uint64_t>(paletteBytes / entrySize, 0xFFFFFFFFu)) : 0xFFFFFFFFu;
    if (h.width <= 0 || h.height == 0 || h.planes != 1)
        return IoResult::BadHeader;
    if (!knownBitCount(h.bitCount))
        return IoResult::Unsupported;
    if (std::uint64_t(h.width) * h.absHeight() > kMaxImagePixels)
        return IoResult::BadHeader;
    if (std::uint64_t(h.width) * 4 > kMaxRowBytes)
        return IoResult::NoMemory;
    if (!paletteFits || paletteBytes / entrySize > 256 || h.coloursUsed > 256)
        return IoResult::BadHeader;
    h.paletteCount = static_cast<std::uint32_t>(paletteBytes / entrySize);
    for (std::uint32_t i = 0; i < h.paletteCount; ++i) {
        std::uint8_t e[4];
        if (!in.read(e, entrySize))
            return IoResult::ReadWriteFailure;
        h.palette[i] = std::uint32_t(e[0]) | std::uint32_t(e[1]) << 8 | std::uint32_t(e[2]) << 16 | 0xFF000000u;
    }
    // Bytes of the palette room that make no whole entry are passed over.
    if (!in.skip(paletteBytes - std::uint64_t(h.paletteCount) * entrySize))
        return IoResult::ReadWriteFailure;
    return IoResult::Ok;
}

std::uint32_t dpiFromPelsPerMeter(std::int32_t v) {
    return v > 0 ? static_cast<std::uint32_t>(v * 2.54 / 100 + 0.5) : 0;
}

// One channel of a bit-field pixel: where its mask starts and how many bits it spans.
struct MaskField {
    explicit MaskField(std::uint32_t mask) : mask(mask) {
        if (!mask)
            return;
        while (!(mask >> shift & 1))
            ++shift;
        while (shift + bits < 32 && (mask >> (shift + bits)))
            ++bits;
    }
    // The channel as 8 bits: narrower fields move up (as the plain 16-bit form does), wider ones
    // keep their top 8 bits.
    std::uint32_t value(std::uint32_t v) const {
        if (!mask)
            return 0;
        const std::uint32_t f = (v & mask) >> shift;
        return bits >= 8 ? (f >> (bits - 8)) & 0xFF : (f << (8 - bits)) & 0xFF;
    }
    std::uint32_t mask;
    int shift = 0, bits = 0;
};

// One row of 16 or 32-bit pixels through the file's masks; alpha only when wanted and masked.
void decodeBitFields(const std::uint8_t* p, int bytes, std::uint64_t width, const BmpHeader& h, std::uint32_t* out,
                     bool decodeAlpha) {
    const MaskField r(h.masks[0]), g(h.masks[1]), b(h.masks[2]), a(h.masks[3]);
    const bool alpha = decodeAlpha && h.masks[3] != 0;
    for (std::uint64_t x = 0; x < width; ++x, p += bytes) {
        const std::uint32_t v = bytes == 2 ? le16(p) : le32(p);
        out[x] = b.value(v) | g.value(v) << 8 | r.value(v) << 16 | (alpha ? a.value(v) : 255u) << 24;
    }
}

// Decodes one uncompressed stored row into width pixels; false when the row is not all there.
bool decodeRow(StreamReader& in, const BmpHeader& h, std::vector<std::uint8_t>& raw, std::uint32_t* out,
               bool decodeAlpha) {
    if (!in.read(raw.data(), raw.size()))
        return false;
    const std::uint64_t width = std::uint64_t(h.width);
    const std::uint8_t* p = raw.data();
    switch (h.bitCount) {
    case 1: case 4: case 8: {
        const int bits = h.bitCount, perByte = 8 / bits, mask = (1 << bits) - 1;
        for (std::uint64_t x = 0; x < width; ++x) {
            const std::uint8_t byte = p[x / perByte];
            const int shift = 8 - bits * int(x % perByte + 1);
            out[x] = h.palette[(byte >> shift) & mask];
        }
        break;
    }
    case 16:
        if (h.bitFields) {
            decodeBitFields(p, 2, width, h, out, decodeAlpha);
            break;
        }
        for (std::uint64_t x = 0; x < width; ++x, p += 2) {
            const std::uint32_t v = le16(p);
            out[x] = (v & 31) << 3 | ((v >> 5) & 31) << 11 | ((v >> 10) & 31) << 19 | 0xFF000000u;
        }
        break;
    case 24:
        for (std::uint64_t x = 0; x < width; ++x, p += 3)
            out[x] = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | 0xFF000000u;
        break;
    case 32:
        if (h.bitFields) {
            decodeBitFields(p, 4, width, h, out, decodeAlpha);
            break;
        }
        for (std::uint64_t x = 0; x < width; ++x, p += 4)
            out[x] = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                     (decodeAlpha ? std::uint32_t(p[3]) << 24 : 0xFF000000u);
        break;
    }
    return true;
}

// Where the decoded stored lines go: a row to write into (null: not wanted) and a call when a line
// is complete. Lines are numbered in storage order.
class LineSink {
public:
    virtual ~LineSink() = default;
    virtual std::uint32_t* row(std::uint32_t storedLine) = 0;
    virtual void done(std::uint32_t storedLine) = 0;
};

// Run-length decoding of 1, 4 and 8-bit data. Positions only move forward, so the lines complete in
// storage order; pixels no code reaches keep what their rows held.
void decodeRle(StreamReader& in, const BmpHeader& h, LineSink& sink) {
    const std::uint32_t width = static_cast<std::uint32_t>(h.width), height = h.absHeight();
    const int bits = h.bitCount, perByte = 8 / bits, mask = (1 << bits) - 1;
    std::uint64_t col = 0;
    std::uint32_t line = 0;
    std::uint32_t* row = sink.row(0);
    auto put = [&](std::uint32_t index) {
        if (row && col < width)
            row[col] = h.palette[index & 0xFF];
        ++col;
    };
    auto nextLines = [&](std::uint64_t n) {
        for (std::uint64_t i = 0; i < n && line < height; ++i) {
            sink.done(line);
            ++line;
            row = line < height ? sink.row(line) : nullptr;
        }
    };
    while (line < height) {
        const int n = in.get(), v = in.get();
        if (n < 0 || v < 0)
            break;
        if (n > 0) {
            for (int i = 0; i < n; ++i) {
                const int slot = i % perByte;
                put((v >> (8 - bits * (slot + 1))) & mask);
            }
        } else if (v == 0) {
            col = 0;
            nextLines(1);
        } else if (v == 1) {
            break;
        } else if (v == 2) {
            const int dx = in.get(), dy = in.get();
            if (dx < 0 || dy < 0)
                break;
            col += std::uint64_t(dx);
            nextLines(std::uint64_t(dy));
            if (col > width) {
                col = 0;
                nextLines(1);
            }
        } else {
            const int bytes = (v * bits + 7) / 8;
            std::uint8_t data[255];
            if (!in.read(data, std::size_t(bytes)))
                break;
            for (int i = 0; i < v; ++i) {
                const int byte = data[i / perByte], slot = i % perByte;
                put((byte >> (8 - bits * (slot + 1))) & mask);
            }
            if (bytes & 1)
                (void)in.get();
        }
    }
    // The lines no code reached keep what their rows held: nothing to do for them, however many
    // a damaged header promises.
}

bool optionBool(const GParamSet& set, const char* name) {
    bool v = false;
    return set.hasBool(name) && set.getBool(name, v) && v;
}

// Collects the preview from the stored lines as they complete.
class PreviewSink : public LineSink {
public:
    PreviewSink(const BmpHeader& h, GPreviewRequest& p) : h_(h), p_(p), line_(std::size_t(h.width)) {
        xstep_ = previewStep(static_cast<std::uint32_t>(h.width), p.width);
        ystep_ = previewStep(h.absHeight(), p.height);
        for (int y = 0; y < p.height; ++y)
            std::fill_n(p.pixels + std::size_t(y) * std::size_t(p.maxWidth), p.width, 0u);
    }
    std::uint32_t* row(std::uint32_t) override {
        std::fill(line_.begin(), line_.end(), 0u);
        return line_.data();
    }
    void done(std::uint32_t storedLine) override { sample(storedLine, line_.data()); }

    // Copies the stored line into every preview row that samples it.
    void sample(std::uint32_t storedLine, const std::uint32_t* pixels) {
        const std::uint32_t height = h_.absHeight();
        const std::uint32_t imageLine = h_.height > 0 ? height - 1 - storedLine : storedLine;
        // The preview rows that sample this line form one short run around imageLine / ystep.
        const std::uint64_t first = ystep_ ? (std::uint64_t(imageLine) << 16) / ystep_ : 0;
        for (std::uint64_t y = first > 0 ? first - 1 : 0; y < std::uint64_t(p_.height); ++y) {
            const std::uint64_t src = (y * ystep_) >> 16;
            if (src > imageLine)
                break;
            if (src != imageLine)
                continue;
            std::uint32_t* out = p_.pixels + y * std::uint64_t(p_.maxWidth);
            for (int x = 0; x < p_.width; ++x) {
                const std::uint64_t sx = (std::uint64_t(x) * xstep_) >> 16;
                out[x] = sx < std::uint64_t(h_.width) ? pixels[sx] : 0;
            }
        }
    }
    // Whether any preview row samples the stored line.
    bool wanted(std::uint32_t storedLine) const {
        const std::uint32_t height = h_.absHeight();
        const std::uint32_t imageLine = h_.height > 0 ? height - 1 - storedLine : storedLine;
        const std::uint64_t first = ystep_ ? (std::uint64_t(imageLine) << 16) / ystep_ : 0;
        for (std::uint64_t y = first > 0 ? first - 1 : 0; y < std::uint64_t(p_.height); ++y) {
            const std::uint64_t src = (y * ystep_) >> 16;
            if (src == imageLine)
                return true;
            if (src > imageLine)
                break;
        }
        return false;
    }

private:
    const BmpHeader& h_;
    GPreviewRequest& p_;
    std::vector<std::uint32_t> line_;
    std::uint64_t xstep_ = 0, ystep_ = 0;
};

// Writes the decoded lines into the descriptor's pixels, reporting progress.
class ImageSink : public LineSink {
public:
    ImageSink(const BmpHeader& h, GLayerDesc& layer, GImage& image) : h_(h), layer_(layer), image_(image) {}
    std::uint32_t* row(std::uint32_t storedLine) override {
        const std::uint32_t height = layer_.height;
        if (storedLine >= height)
            return nullptr;
        const std::uint32_t line = h_.height > 0 ? height - 1 - storedLine : storedLine;
        return layer_.pixels + std::uint64_t(line) * layer_.width;
    }
    void done(std::uint32_t storedLine) override { image_.progressStep(static_cast<int>(storedLine)); }

private:
    const BmpHeader& h_;
    GLayerDesc& layer_;
    GImage& image_;
};

} // namespace

GImageLoaderBMP::GImageLoaderBMP() {
    loadOptions.setBool("DecodeAlpha", false);
    saveOptions.setBool("EncodeAlpha", false);
}

ImageIoResult GImageLoaderBMP::readHeader(GStream& stream, GImage& image, GPreviewRequest* preview) {
    StreamReader in(stream);
    BmpHeader h;
    if (ImageIoResult r = parseHeader(in, h); r != IoResult::Ok)
        return r;
    GLayerDesc layer;
    layer.width = static_cast<std::uint32_t>(h.width);
    layer.height = h.absHeight();
    image.addLayer(layer);
    image.xDpi = dpiFromPelsPerMeter(h.xPelsPerMeter);
    image.yDpi = dpiFromPelsPerMeter(h.yPelsPerMeter);
    if (image.yDpi == 0 && image.xDpi != 0)
        image.yDpi = image.xDpi;
    switch (h.bitCount) {
    case 1: image.pixelFormat = 101; break;
    case 4: image.pixelFormat = 104; break;
    case 8: image.pixelFormat = 108; break;
    default: image.pixelFormat = static_cast<std::int16_t>(h.bitCount); break;
    }
    if (!preview)
        return IoResult::Ok;

    previewSize(*preview, layer.width, layer.height);
    PreviewSink sink(h, *preview);
    if (h.rle()) {
        decodeRle(in, h, sink);
        return IoResult::Ok;
    }
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(h.rowLength()));
    std::vector<std::uint32_t> line(static_cast<std::size_t>(h.width));
    const bool alpha = optionBool(loadOptions, "DecodeAlpha");
    std::uint64_t pending = 0; // bytes of rows no preview row needs, skipped in one go
    for (std::uint32_t s = 0; s < layer.height; ++s) {
        if (!sink.wanted(s)) {
            pending += raw.size();
            continue;
        }
        if (!in.skip(pending) || !decodeRow(in, h, raw, line.data(), alpha))
            return IoResult::ReadWriteFailure;
        pending = 0;
        sink.sample(s, line.data());
    }
    return IoResult::Ok;
}

ImageIoResult GImageLoaderBMP::readImage(GStream& stream, GImage& image) {
    StreamReader in(stream);
    BmpHeader h;
    if (ImageIoResult r = parseHeader(in, h); r != IoResult::Ok)
        return r;
    if (image.layers.empty())
        return IoResult::WrongLayerCount;
    GLayerDesc& layer = image.layers[0];
    if (!layer.pixels)
        return IoResult::NoMemory;
    if (layer.width != std::uint32_t(h.width) || layer.height != h.absHeight())
        return IoResult::BadHeader;
    image.progressStart(static_cast<int>(layer.height));
    ImageSink sink(h, layer, image);
    if (h.rle()) {
        decodeRle(in, h, sink);
        return IoResult::Ok;
    }
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(h.rowLength()));
    const bool alpha = optionBool(loadOptions, "DecodeAlpha");
    for (std::uint32_t s = 0; s < layer.height; ++s) {
        if (!decodeRow(in, h, raw, sink.row(s), alpha))
            return IoResult::ReadWriteFailure;
        sink.done(s);
    }
    return IoResult::Ok;
}

ImageIoResult GImageLoaderBMP::write(GStream& stream, GImage& image) {
    if (image.layers.size() != 1)
        return IoResult::WrongLayerCount;
    const GLayerDesc& layer = image.layers[0];
    if (layer.pixelFormat != 32)
        return IoResult::WrongPixelFormat;
    if (!layer.pixels || layer.width == 0 || layer.height == 0)
        return IoResult::BadHeader;
    const int bits = optionBool(saveOptions, "EncodeAlpha") ? 32 : 24;
    const std::uint64_t rowLength = ((std::uint64_t(bits) * layer.width - 1) / 32) * 4 + 4;
    const std::uint64_t fileSize = 54 + rowLength * layer.height;
    // The format's 32-bit fields cannot describe a larger file.
    if (fileSize > 0xFFFFFFFFu || layer.width > 0x7FFFFFFFu || layer.height > 0x7FFFFFFFu)
        return IoResult::Unsupported;

    std::uint8_t header[54] = {'B', 'M'};
    put32(header + 2, static_cast<std::uint32_t>(fileSize));
    put32(header + 10, 54);
    put32(header + 14, 40);
    put32(header + 18, layer.width);
    put32(header + 22, layer.height);
    put16(header + 26, 1);
    put16(header + 28, static_cast<std::uint32_t>(bits));
    if (stream.write(header, 54) != 54)
        return IoResult::ReadWriteFailure;

    std::vector<std::uint8_t> row(static_cast<std::size_t>(rowLength), 0);
    image.progressStart(static_cast<int>(layer.height));
    bool failed = false;
    for (std::uint32_t n = 0; n < layer.height; ++n) {
        const std::uint32_t line = layer.height - 1 - n;
        const auto* src = reinterpret_cast<const std::uint8_t*>(layer.pixels + std::uint64_t(line) * layer.width);
        if (bits == 32) {
            std::memcpy(row.data(), src, std::size_t(layer.width) * 4);
        } else {
            std::uint8_t* d = row.data();
            for (std::uint32_t x = 0; x < layer.width; ++x, src += 4, d += 3) {
                d[0] = src[0];
                d[1] = src[1];
                d[2] = src[2];
            }
        }
        if (stream.write(row.data(), static_cast<std::int32_t>(rowLength)) != static_cast<std::int32_t>(rowLength))
            failed = true;
        image.progressStep(static_cast<int>(n + 1));
    }
    return failed ? IoResult::ReadWriteFailure : IoResult::Ok;
}
