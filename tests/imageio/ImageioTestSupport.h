// Helpers of the image-file tests: small pictures, files made with the libraries directly, and an
// Exif block builder.
#pragma once
#include "imageio/loaders/GImage.h"
#include "imageio/loaders/GImageLoaderPool.h"
#include "libs/GCL/GMemStream.h"
#include "tests/support/TestSupport.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <turbojpeg.h>
#include <vector>

namespace imgtest {

// Packs one pixel with blue in the lowest byte and alpha in the highest; bgra(1, 2, 3) is
// 0xFF030201. The arguments are not masked, so each must stay within 0..255 or it spills into the
// next channel.
inline std::uint32_t bgra(int b, int g, int r, int a = 255) {
    return std::uint32_t(b) | std::uint32_t(g) << 8 | std::uint32_t(r) << 16 | std::uint32_t(a) << 24;
}

// A w x h picture whose pixels differ by position (smooth, so that JPEG keeps them close).
inline std::vector<std::uint32_t> gradient(int w, int h, int alpha = 255) {
    // Blue rises from 0 at x = 0 to 255 at x = w - 1, and green does the same down the rows. Red
    // is (x + y) * 127 / (w + h), which stays below 127. The w > 1 and h > 1 guards keep a
    // one-pixel-wide or one-pixel-high picture from dividing by zero; such a picture gets channel
    // 0 along that axis.
    std::vector<std::uint32_t> p(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[std::size_t(y) * w + x] = bgra((x * 255) / (w > 1 ? w - 1 : 1), (y * 255) / (h > 1 ? h - 1 : 1),
                                             ((x + y) * 127) / (w + h), alpha);
    return p;
}

// The layer only points into the vector's buffer, so the vector must outlive the layer and must
// not reallocate while the layer is in use. Its pixelFormat is the same 32 that openAndLoad sets
// before loading.
inline GLayerDesc layerOf(std::vector<std::uint32_t>& pixels, int w, int h) {
    GLayerDesc l;
    l.width = std::uint32_t(w);
    l.height = std::uint32_t(h);
    l.pixelFormat = 32;
    l.pixels = pixels.data();
    return l;
}

// Saves one layer in the format; answers the result.
inline ImageIoResult saveAs(GImageLoaderPool& pool, GImageFormat format, const std::string& path,
                            std::vector<std::uint32_t>& pixels, int w, int h, std::uint32_t dpi = 0) {
    // A dpi of 0 (the default) is stored as both resolutions.
    GImage image(&pool);
    image.setFormat(format);
    image.addLayer(layerOf(pixels, w, h));
    image.xDpi = image.yDpi = dpi;
    return image.save(path.c_str());
}

// Opens and loads a file; the pixels of every layer end in `out` (one vector per layer).
struct Loaded {
    // Both results start at 255, and openResult is always overwritten. If open fails, openAndLoad
    // returns early, so a loadResult still at 255 shows that load never ran.
    ImageIoResult openResult = 255, loadResult = 255;
    GImageFormat format = 0;
    std::int16_t pixelFormat = 0;
    std::uint32_t xDpi = 0, yDpi = 0;
    GLayerDescs layers;
    std::vector<std::vector<std::uint32_t>> pixels;
};

inline Loaded openAndLoad(GImageLoaderPool& pool, const std::string& path) {
    Loaded r;
    GImage image(&pool);
    r.openResult = image.open(path.c_str());
    // On a failed open, pixels and layers stay empty.
    if (r.openResult != IoResult::Ok)
        return r;
    // open fills in the layer sizes; every buffer is then filled with a fixed pattern, so pixels
    // that load does not write can be told apart.
    r.pixels.resize(image.layers.size());
    for (std::size_t i = 0; i < image.layers.size(); ++i) {
        r.pixels[i].assign(image.layers[i].pixelCount(), 0xDEADBEEFu);
        // The layer is pointed at the buffer inside r.pixels. The copy taken into r.layers keeps
        // these pointers, so r.pixels must not be resized afterwards.
        image.layers[i].pixels = r.pixels[i].data();
        image.layers[i].pixelFormat = 32;
    }
    // load runs second, so that it fills the buffers set up above.
    r.loadResult = image.load(path.c_str());
    r.format = image.format();
    r.pixelFormat = image.pixelFormat;
    r.xDpi = image.xDpi;
    r.yDpi = image.yDpi;
    r.layers = image.layers;
    return r;
}

// A JPEG made by TurboJPEG directly from B,G,R,A pixels.
inline std::string turboJpeg(const std::vector<std::uint32_t>& pixels, int w, int h, int quality = 90,
                             int subsamp = TJSAMP_444, int pixelFormat = TJPF_BGRX) {
    tjhandle t = tjInitCompress();
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    // A pitch of 0 lets TurboJPEG work out the row length from w and the pixel format.
    tjCompress2(t, reinterpret_cast<const unsigned char*>(pixels.data()), w, 0, h, pixelFormat, &buf, &size, subsamp,
                quality, 0);
    std::string out(reinterpret_cast<char*>(buf), size);
    tjFree(buf);
    tjDestroy(t);
    return out;
}

// Width and height of a JPEG by TurboJPEG; false when it cannot read it.
inline bool jpegSize(const std::string& jpeg, int& w, int& h) {
    // Only the header is parsed; the subsampling and colour-space outputs are read and then
    // dropped.
    tjhandle t = tjInitDecompress();
    int sub = 0, cs = 0;
    const bool ok = tjDecompressHeader3(t, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), &w, &h,
                                        &sub, &cs) == 0;
    tjDestroy(t);
    return ok;
}

// Builds the TIFF structure of an Exif block: an IFD chain, optional Exif IFD and thumbnail.
class TiffBuilder {
public:
    // count is the number of values of the given type; data holds them already encoded in the
    // builder's byte order.
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t count;
        std::vector<std::uint8_t> data; // the value bytes in the block's byte order
    };
    // The byte order is fixed here, and every push and patch follows it.
    explicit TiffBuilder(bool bigEndian) : big_(bigEndian) {}

    // Each value is written as 16 bits, so anything above the low 16 bits is lost.
    std::vector<std::uint8_t> u16(std::initializer_list<std::uint32_t> v) const {
        std::vector<std::uint8_t> out;
        for (std::uint32_t x : v)
            push16(out, x);
        return out;
    }
    std::vector<std::uint8_t> u32(std::initializer_list<std::uint32_t> v) const {
        std::vector<std::uint8_t> out;
        for (std::uint32_t x : v)
            push32(out, x);
        return out;
    }
    // TIFF type 2 (ASCII) counts the terminating zero: "abc" has count 4, so it fits inline in the
    // value field.
    static Entry ascii(std::uint16_t tag, const std::string& s) {
        std::vector<std::uint8_t> d(s.begin(), s.end());
        d.push_back(0);
        return {tag, 2, std::uint32_t(d.size()), d};
    }
    Entry shorts(std::uint16_t tag, std::initializer_list<std::uint32_t> v) const {
        return {tag, 3, std::uint32_t(v.size()), u16(v)};
    }
    Entry longs(std::uint16_t tag, std::initializer_list<std::uint32_t> v) const {
        return {tag, 4, std::uint32_t(v.size()), u32(v)};
    }
    // The list holds numerator, denominator pairs, so {72, 1} has count 1 and 8 data bytes, which
    // always go out of line.
    Entry rationals(std::uint16_t tag, std::initializer_list<std::uint32_t> numDen, std::uint16_t type = 5) const {
        return {tag, type, std::uint32_t(numDen.size() / 2), u32(numDen)};
    }
    // count is the byte count, which matches the TIFF count only for one-byte types.
    static Entry bytes(std::uint16_t tag, std::uint16_t type, std::vector<std::uint8_t> d) {
        return {tag, type, std::uint32_t(d.size()), d};
    }

    std::vector<std::vector<Entry>> ifds;  // IFD0, IFD1, ...
    std::vector<Entry> exif;               // Exif IFD, pointed to from IFD0
    std::vector<std::uint8_t> thumbnail;   // placed at the end; IFD1 gets 513/514 for it
    bool loopBack = false;                 // the last IFD's next offset points back to IFD0

    // The TIFF structure (starting with the byte-order mark).
    std::vector<std::uint8_t> build() const {
        // The chain is built from a copy, so build stays const and can be called repeatedly. The
        // pointer and thumbnail entries added below go into the copy only.
        std::vector<std::vector<Entry>> chain = ifds;
        if (!exif.empty()) {
            if (chain.empty())
                chain.emplace_back();
            // Offset 0 is a placeholder; it is patched once the Exif IFD's position is known.
            chain[0].push_back(longs(0x8769, {0}));
        }
        if (!thumbnail.empty()) {
            while (chain.size() < 2)
                chain.emplace_back();
            // IFD1 gets 513 (thumbnail offset, patched later) and 514 (thumbnail length). Missing
            // IFDs are added empty first.
            chain[1].push_back(longs(513, {0}));
            chain[1].push_back(longs(514, {std::uint32_t(thumbnail.size())}));
        }
        std::vector<std::uint8_t> out = big_ ? std::vector<std::uint8_t>{'M', 'M'} : std::vector<std::uint8_t>{'I', 'I'};
        push16(out, 42);
        // The first IFD starts at offset 8, right after this 8-byte header.
        push32(out, 8);
        std::vector<std::size_t> nextFields;
        std::size_t exifPointerField = 0, thumbOffsetField = 0;
        for (std::size_t i = 0; i < chain.size(); ++i) {
            // Each IFD after the first patches the next-offset field of the one before it with its
            // own start.
            if (i > 0)
                patch32(out, nextFields.back(), std::uint32_t(out.size()));
            writeIfd(out, chain[i], nextFields, &exifPointerField, &thumbOffsetField);
        }
        // loopBack makes the chain cycle back to IFD0.
        if (loopBack && !nextFields.empty())
            patch32(out, nextFields.back(), 8);
        if (!exif.empty()) {
            // The Exif IFD follows the whole chain; its own next field stays 0.
            patch32(out, exifPointerField, std::uint32_t(out.size()));
            std::vector<std::size_t> ignored;
            writeIfd(out, exif, ignored, nullptr, nullptr);
        }
        if (!thumbnail.empty()) {
            patch32(out, thumbOffsetField, std::uint32_t(out.size()));
            out.insert(out.end(), thumbnail.begin(), thumbnail.end());
        }
        return out;
    }

    // A whole APP1 segment with its marker: FF E1, length, "Exif" 0 0, TIFF structure.
    std::string app1() const {
        std::vector<std::uint8_t> tiff = build();
        // The length counts its own two bytes and the six of "Exif" 0 0, but not the marker; a
        // 100-byte TIFF gives 108. Only two bytes hold it, so the TIFF may be at most 65527 bytes.
        const std::size_t len = tiff.size() + 8;
        std::string s = {char(0xFF), char(0xE1), char(len >> 8), char(len & 0xFF), 'E', 'x', 'i', 'f', 0, 0};
        s.append(tiff.begin(), tiff.end());
        return s;
    }

private:
    void push16(std::vector<std::uint8_t>& o, std::uint32_t v) const {
        if (big_) {
            o.push_back(std::uint8_t(v >> 8));
            o.push_back(std::uint8_t(v));
        } else {
            o.push_back(std::uint8_t(v));
            o.push_back(std::uint8_t(v >> 8));
        }
    }
    void push32(std::vector<std::uint8_t>& o, std::uint32_t v) const {
        for (int i = 0; i < 4; ++i)
            o.push_back(std::uint8_t(big_ ? v >> (24 - 8 * i) : v >> (8 * i)));
    }
    // Overwrites four already written bytes at index at.
    void patch32(std::vector<std::uint8_t>& o, std::size_t at, std::uint32_t v) const {
        for (int i = 0; i < 4; ++i)
            o[at + i] = std::uint8_t(big_ ? v >> (24 - 8 * i) : v >> (8 * i));
    }
    void writeIfd(std::vector<std::uint8_t>& out, const std::vector<Entry>& entries, std::vector<std::size_t>& nextFields,
                  std::size_t* exifPointer, std::size_t* thumbOffset) const {
        const std::size_t start = out.size();
        // Out-of-line values follow the count, the 12-byte entries and the 4-byte next field. With
        // 3 entries starting at 8: 8 + 2 + 36 + 4 = 50. Offsets are from out[0], which is the
        // start of the TIFF structure.
        std::size_t dataAt = start + 2 + 12 * entries.size() + 4;
        std::vector<std::uint8_t> data;
        push16(out, std::uint32_t(entries.size()));
        for (const Entry& e : entries) {
            push16(out, e.tag);
            push16(out, e.type);
            push32(out, e.count);
            // The recorded position is that of the value field, after tag, type and count.
            if (e.tag == 0x8769 && exifPointer)
                *exifPointer = out.size();
            if (e.tag == 513 && thumbOffset)
                *thumbOffset = out.size();
            // Values of four bytes or fewer sit inline, left-aligned and padded with zeros.
            if (e.data.size() <= 4) {
                std::vector<std::uint8_t> field = e.data;
                field.resize(4, 0);
                out.insert(out.end(), field.begin(), field.end());
            } else {
                // Longer values get an offset and are appended in entry order after the next
                // field.
                push32(out, std::uint32_t(dataAt + data.size()));
                data.insert(data.end(), e.data.begin(), e.data.end());
            }
        }
        // The position of the next field is recorded so that build can patch it.
        nextFields.push_back(out.size());
        push32(out, 0);
        out.insert(out.end(), data.begin(), data.end());
    }
    bool big_;
};

// A JPEG file with the APP1 segment right behind SOI (the JPEG's own SOI is replaced).
inline std::string withExif(const std::string& jpeg, const std::string& app1) {
    // The first two bytes of the JPEG (its SOI) are kept, and the segment follows them.
    return jpeg.substr(0, 2) + app1 + jpeg.substr(2);
}

} // namespace imgtest
