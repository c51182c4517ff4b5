// The PVI loader: the editor's own layered format with objects, names, positions and blend settings.
#include "imageio/loaders/GImageLoaderPVI.h"

#include "imageio/loaders/GImage.h"
#include "imageio/codecs/StreamReader.h"
#include "libs/GCL/GStream.h"
#include "model/pixels/BlendModes.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Header layout: 4 signature bytes, then width, height, xDpi and yDpi as big-endian 16-bit values,
// then one final byte at offset 12.
constexpr int kHeaderSize = 13;
// A record is the 1 marker, then width, height, x and y (16-bit each), then transparency, mixOp
// and hidden (one byte each), followed by a 64-byte name.
constexpr int kRecordSize = 12; // marker byte included
constexpr int kNameSize = 64;

// Big-endian: bytes 0x01 0x02 give 258.
std::uint16_t be16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }
// Only the low 16 bits are kept, which is why write checks its ranges before it writes anything.
void putBe16(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v >> 8);
    p[1] = std::uint8_t(v);
}

// name has one byte more than the stored field, so a name that fills all 64 bytes still ends in a
// zero.
struct ObjectRecord {
    std::uint16_t width = 0, height = 0;
    std::int16_t x = 0, y = 0;
    std::uint8_t transparency = 0, mixOp = 0, hidden = 0;
    char name[kNameSize + 1] = {};
};

// Reads the 11 bytes after the marker and the name.
bool readRecord(StreamReader& in, ObjectRecord& r) {
    // 11 field bytes plus the 64-byte name, 75 in all; a short read leaves r untouched and returns
    // false.
    std::uint8_t b[kRecordSize - 1 + kNameSize];
    if (!in.read(b, sizeof b))
        return false;
    r.width = be16(b);
    r.height = be16(b + 2);
    // The 16-bit value is reinterpreted as signed, so 0xFFFF gives -1 and objects can sit left of
    // or above the background.
    r.x = static_cast<std::int16_t>(be16(b + 4));
    r.y = static_cast<std::int16_t>(be16(b + 6));
    // The field holds a percentage; a damaged file's larger value would blend beyond invisible.
    r.transparency = std::min<std::uint8_t>(b[8], 100);
    r.mixOp = b[9];
    r.hidden = b[10];
    std::memcpy(r.name, b + 11, kNameSize);
    // The name field need not hold a zero byte; this terminator bounds it at 64 characters.
    r.name[kNameSize] = 0;
    return true;
}

// The bytes left in the stream from its current position, or -1 when it cannot tell.
std::int64_t remaining(GStream& stream) {
    // tell is 32-bit, and a stream that cannot report or seek gives -1, so the truncation checks
    // in readHeader are then skipped.
    const std::int32_t here = stream.tell();
    if (here < 0 || !stream.seek(0, 2))
        return -1;
    const std::int32_t end = stream.tell();
    // Returning to the saved position leaves the stream where the caller had it.
    if (!stream.seek(here, 0))
        return -1;
    return std::int64_t(end) - here;
}

// Draws the visible objects over the sampled background preview.
class PreviewBlender {
public:
    // The steps are 16.16 fixed point: a preview coordinate times the step, shifted right by 16,
    // gives the source coordinate. For example, a step of 0x20000 samples every second background
    // pixel.
    PreviewBlender(GPreviewRequest& p, std::uint32_t bgWidth, std::uint32_t bgHeight) : p_(p) {
        xstep_ = previewStep(bgWidth, p.width);
        ystep_ = previewStep(bgHeight, p.height);
    }
    std::uint64_t xstep() const { return xstep_; }
    std::uint64_t ystep() const { return ystep_; }

    // Reads the object's pixels (the reader stands at them) and blends the sampled ones; false when
    // the pixels are not all there.
    bool blendObject(StreamReader& in, const ObjectRecord& r) {
        // Objects store 4 bytes per pixel with no row padding.
        const std::uint64_t rowBytes = std::uint64_t(r.width) * 4;
        std::vector<std::uint32_t> row(r.width);
        // The reader only moves forward, so after a row has been read, current is one past it and
        // the buffered row is row current-1.
        std::int64_t current = 0; // next object row the reader stands at
        for (int y = 0; y < p_.height; ++y) {
            // The sampled background row is moved into the object's frame. For example, ystep
            // 0x20000, y = 5 and r.y = 4 give sy = 10 and orow = 6.
            const std::int64_t orow = std::int64_t((std::uint64_t(y) * ystep_) >> 16) - r.y;
            if (orow < 0 || orow >= r.height)
                continue;
            // A row before the buffered one can no longer be reached and is passed over.
            if (orow < current - 1)
                continue;
            // When orow is current-1, the buffered row is reused, which repeats rows when the
            // preview is larger than the background.
            if (orow >= current) {
                if (!in.skip(std::uint64_t(orow - current) * rowBytes) || !in.read(row.data(), rowBytes))
                    return false;
                current = orow + 1;
            }
            std::uint32_t* out = p_.pixels + std::size_t(y) * std::size_t(p_.maxWidth);
            for (int x = 0; x < p_.width; ++x) {
                const std::int64_t col = std::int64_t((std::uint64_t(x) * xstep_) >> 16) - r.x;
                if (col < 0 || col >= r.width)
                    continue;
                const std::uint32_t v = row[std::size_t(col)];
                // A zero pixel counts as empty and leaves the background untouched; every other
                // value goes through the object's blend mode and transparency.
                if (v != 0)
                    out[x] = blendPixel(out[x], v, r.mixOp, r.transparency);
            }
        }
        // The rows after the last sampled one are skipped so the reader ends at the next marker;
        // if no row was sampled, current is 0 and the whole object is skipped.
        return in.skip(std::uint64_t(r.height - current) * rowBytes);
    }

private:
    GPreviewRequest& p_;
    std::uint64_t xstep_ = 0, ystep_ = 0;
};

} // namespace

ImageIoResult GImageLoaderPVI::readHeader(GStream& stream, GImage& image, GPreviewRequest* preview) {
    // start is kept so that the preview pass can seek back to the background pixels after the
    // records have been walked.
    const std::int32_t start = stream.tell();
    // left is measured before any read; -1 means the size is unknown.
    std::int64_t left = remaining(stream);
    StreamReader in(stream);
    std::uint8_t h[kHeaderSize];
    if (!in.read(h, kHeaderSize))
        return IoResult::ReadWriteFailure;
    // Both signatures are accepted, but write always produces PVID.
    if (std::memcmp(h, "PVID", 4) != 0 && std::memcmp(h, "PVIF", 4) != 0)
        return IoResult::BadSignature;
    GLayerDesc bg;
    bg.width = be16(h + 4);
    bg.height = be16(h + 6);
    // The background must have a size, unlike objects, which may be 0 by 0.
    if (bg.width == 0 || bg.height == 0 || bg.pixelCount() > kMaxImagePixels)
        return IoResult::BadHeader;
    image.addLayer(bg);
    image.xDpi = be16(h + 8);
    image.yDpi = be16(h + 10);
    image.pixelFormat = 32;
    // An unknown size stays negative after this subtraction (-1 becomes -14), so it stays unknown.
    left -= kHeaderSize;
    // Every skip is checked against what the file holds, so a truncated file is not taken as whole.
    auto consume = [&](std::uint64_t n) {
        if (left >= 0 && std::uint64_t(left) < n)
            return false;
        if (left >= 0)
            left -= std::int64_t(n);
        return in.skip(n);
    };
    // Only the size is needed here; the background pixels are skipped, 4 bytes each.
    if (!consume(bg.pixelCount() * 4))
        return IoResult::ReadWriteFailure;
    for (;;) {
        // Any byte other than 1 ends the list, including the 0 that write puts after the last
        // record.
        const int marker = in.get();
        if (marker != 1)
            break;
        --left;
        ObjectRecord r;
        if (!readRecord(in, r))
            return IoResult::ReadWriteFailure;
        // When left is unknown, these subtractions keep it negative; when known, they keep it
        // equal to the bytes still ahead.
        left -= kRecordSize - 1 + kNameSize;
        GLayerDesc obj;
        obj.width = r.width;
        obj.height = r.height;
        obj.name = GString(r.name); // up to the first zero byte, at most 64 characters
        obj.visible = r.hidden == 0;
        obj.x = r.x;
        obj.y = r.y;
        obj.transparency = r.transparency;
        obj.mixOp = r.mixOp;
        // The size limit is checked before the descriptor is added and before its pixels are
        // skipped, so a huge object record never adds a layer.
        if (obj.pixelCount() > kMaxImagePixels)
            return IoResult::BadHeader;
        image.addLayer(obj);
        if (!consume(obj.pixelCount() * 4))
            return IoResult::ReadWriteFailure;
    }
    // The loop ends at the first byte that is not a marker, so a stream error is checked here, not
    // in the loop.
    if (stream.hasError())
        return IoResult::ReadWriteFailure;
    if (!preview)
        return IoResult::Ok;

    // The preview is a second, separate pass, so the stream must be seekable back to the first
    // background pixel.
    if (!stream.seek(start + kHeaderSize, 0))
        return IoResult::ReadWriteFailure;
    StreamReader px(stream);
    // The preview size must be set before the blender is built, because its constructor derives
    // the steps from preview->width and height.
    previewSize(*preview, bg.width, bg.height);
    PreviewBlender blender(*preview, bg.width, bg.height);
    std::vector<std::uint32_t> row(bg.width);
    std::uint64_t current = 0;
    for (int y = 0; y < preview->height; ++y) {
        const std::uint64_t sy = (std::uint64_t(y) * blender.ystep()) >> 16;
        std::uint32_t* out = preview->pixels + std::size_t(y) * std::size_t(preview->maxWidth);
        // Preview rows below the background are filled with 0.
        if (sy >= bg.height) {
            std::fill_n(out, preview->width, 0u);
            continue;
        }
        // The rows between the last one read and sy are skipped, then row sy is read whole,
        // because the reader cannot go back.
        if (!px.skip((sy - current) * bg.width * 4ull) || !px.read(row.data(), std::size_t(bg.width) * 4))
            return IoResult::ReadWriteFailure;
        current = sy + 1;
        for (int x = 0; x < preview->width; ++x) {
            const std::uint64_t sx = (std::uint64_t(x) * blender.xstep()) >> 16;
            // Columns past the background's width are filled with 0.
            out[x] = sx < bg.width ? row[sx] : 0;
        }
    }
    // The rest of the background is skipped so that px stands at the first record marker.
    if (!px.skip((bg.height - current) * std::uint64_t(bg.width) * 4))
        return IoResult::ReadWriteFailure;
    // Records are walked in file order, so later visible objects are drawn over earlier ones.
    // Hidden objects only have their pixels skipped.
    while (px.get() == 1) {
        ObjectRecord r;
        if (!readRecord(px, r))
            return IoResult::ReadWriteFailure;
        if (r.hidden) {
            if (!px.skip(std::uint64_t(r.width) * r.height * 4))
                return IoResult::ReadWriteFailure;
            continue;
        }
        if (!blender.blendObject(px, r))
            return IoResult::ReadWriteFailure;
    }
    return stream.hasError() ? IoResult::ReadWriteFailure : IoResult::Ok;
}

// The stream must stand where readHeader started, since only the header is skipped here and the
// caller must have allocated every descriptor's pixels.
ImageIoResult GImageLoaderPVI::readImage(GStream& stream, GImage& image) {
    StreamReader in(stream);
    if (!in.skip(kHeaderSize))
        return IoResult::ReadWriteFailure;
    if (image.layers.empty())
        return IoResult::WrongLayerCount;
    GLayerDesc& bg = image.layers[0];
    if (!bg.pixels)
        return IoResult::NoMemory;
    // Progress counts layers: the background is step 1, and object k is step k+1.
    image.progressStart(static_cast<int>(image.layers.size()));
    if (!in.read(bg.pixels, bg.pixelCount() * 4))
        return IoResult::ReadWriteFailure;
    auto* bytes = reinterpret_cast<std::uint8_t*>(bg.pixels);
    // The fourth byte of every stored background pixel is set to 255 whatever the file held; a 2
    // by 2 background gets bytes 3, 7, 11 and 15 set.
    for (std::uint64_t i = 0, n = bg.pixelCount(); i < n; ++i)
        bytes[i * 4 + 3] = 255;
    image.progressStep(1);
    for (std::size_t k = 1; k < image.layers.size(); ++k) {
        // If the file has fewer records than descriptors, the read ends with Ok and the remaining
        // descriptors keep whatever their buffers held.
        if (in.get() != 1)
            return IoResult::Ok;
        ObjectRecord r;
        if (!readRecord(in, r))
            return IoResult::ReadWriteFailure;
        GLayerDesc& obj = image.layers[k];
        // Only the size is checked against the descriptor; the name, position and blend settings
        // readHeader stored are not read again.
        if (obj.width != r.width || obj.height != r.height)
            return IoResult::BadHeader;
        if (!obj.pixels)
            return IoResult::NoMemory;
        if (!in.read(obj.pixels, obj.pixelCount() * 4))
            return IoResult::ReadWriteFailure;
        image.progressStep(static_cast<int>(k + 1));
    }
    return IoResult::Ok;
}

ImageIoResult GImageLoaderPVI::write(GStream& stream, GImage& image) {
    if (image.layers.empty())
        return IoResult::WrongLayerCount;
    for (std::size_t k = 0; k < image.layers.size(); ++k) {
        const GLayerDesc& l = image.layers[k];
        // A layer may lack pixels only if it has no area.
        if (l.pixelFormat != 32 || (!l.pixels && l.pixelCount() != 0))
            return IoResult::WrongPixelFormat;
        if (l.width > 0xFFFF || l.height > 0xFFFF)
            return IoResult::ReadWriteFailure;
        // The background's position is never written, so only objects are range-checked.
        if (k > 0 && (l.x < -32768 || l.x > 32767 || l.y < -32768 || l.y > 32767))
            return IoResult::ReadWriteFailure;
    }
    bool ok = true;
    // stream.write takes an int32 count, so data goes out in pieces of at most 16777216 bytes.
    // Once a piece is short, ok stays false and later puts write nothing.
    auto put = [&](const void* data, std::uint64_t n) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        while (ok && n > 0) {
            const std::int32_t chunk = static_cast<std::int32_t>(std::min<std::uint64_t>(n, 1u << 24));
            ok = stream.write(p, chunk) == chunk;
            p += chunk;
            n -= static_cast<std::uint64_t>(chunk);
        }
    };
    const GLayerDesc& bg = image.layers[0];
    // The header bytes after the signature start at zero before the fields are filled in.
    std::uint8_t h[kHeaderSize] = {'P', 'V', 'I', 'D'};
    putBe16(h + 4, bg.width);
    putBe16(h + 6, bg.height);
    // A resolution above the field's limit is cut to 65535: 70000 is stored as 65535.
    putBe16(h + 8, std::min<std::uint32_t>(image.xDpi, 0xFFFF));
    putBe16(h + 10, std::min<std::uint32_t>(image.yDpi, 0xFFFF));
    h[12] = 24;
    put(h, sizeof h);
    put(bg.pixels, bg.pixelCount() * 4);
    image.progressStart(static_cast<int>(image.layers.size()));
    for (std::size_t k = 1; k < image.layers.size() && ok; ++k) {
        const GLayerDesc& l = image.layers[k];
        // The first byte is the marker 1 and the rest start at zero, so a name shorter than 64
        // bytes is zero-padded.
        std::uint8_t r[kRecordSize + kNameSize] = {1};
        putBe16(r + 1, l.width);
        putBe16(r + 3, l.height);
        // A negative position is stored as two's complement (-1 as 0xFFFF), which readRecord turns
        // back into -1.
        putBe16(r + 5, static_cast<std::uint16_t>(static_cast<std::int16_t>(l.x)));
        putBe16(r + 7, static_cast<std::uint16_t>(static_cast<std::int16_t>(l.y)));
        // The clamp matches readRecord's cap of 100.
        r[9] = static_cast<std::uint8_t>(std::clamp(l.transparency, 0, 100));
        r[10] = static_cast<std::uint8_t>(l.mixOp);
        r[11] = l.visible ? 0 : 1;
        // Names longer than 64 bytes are cut to 64 bytes, and a name of exactly 64 bytes is stored
        // with no zero byte.
        std::memcpy(r + kRecordSize, l.name.data(), std::min<std::size_t>(std::size_t(l.name.length()), kNameSize));
        put(r, sizeof r);
        put(l.pixels, l.pixelCount() * 4);
        image.progressStep(static_cast<int>(k));
    }
    // The trailing 0 is the byte that ends readHeader's and readImage's record loops.
    const std::uint8_t end = 0;
    put(&end, 1);
    return ok && !stream.hasError() ? IoResult::Ok : IoResult::ReadWriteFailure;
}
