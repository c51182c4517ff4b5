// The PNG loader over libpng: every colour type read as 8-bit blue, green, red; RGB written.
#include "imageio/loaders/GImageLoaderPNG.h"

#include "imageio/loaders/GImage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <png.h>
#include <unistd.h>
#include <vector>

namespace {

// Turns the file's pixels per metre into dots per inch: 2835 gives about 72.0, and readHeader adds
// 0.5 before truncating, so 72.
constexpr double kMetresPerInch = 0.0254000514892096;
// Turns dots per inch into pixels per metre for writing: 300 gives about 11811.02, truncated to
// 11811.
constexpr double kInchesPerMetre = 39.37007874015748;
// This bounds only the whole-image buffer that an interlaced preview needs. 8192 x 8192 x 4 bytes
// is exactly the cap and still passes.
constexpr std::uint64_t kMaxBuffer = std::uint64_t(1) << 28; // working buffers beyond the caller's: 256 MiB

void silentWarning(png_structp, png_const_charp) {}
// libpng must not return from its error handler, so every error jumps back to the setjmp of the
// running read or write, and its message is dropped.
void jumpError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

struct FileCloser {
    void operator()(FILE* f) const {
        if (f)
            std::fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Opens for reading and checks the first 4 signature bytes.
File openChecked(const GString& fileName) {
    File f(std::fopen(fileName.c_str(), "rb"));
    if (!f)
        return nullptr;
    png_byte sig[4];
    // Only 4 signature bytes are consumed here, and beginRead reports that count to libpng with
    // png_set_sig_bytes.
    if (std::fread(sig, 1, 4, f.get()) != 4 || png_sig_cmp(sig, 0, 4) != 0)
        return nullptr;
    return f;
}

// Frees both libpng structures on every return, including the one after a jump, because it is
// created before setjmp in the calling function.
struct ReadState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadState() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct Header {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
};

// Encodes the file's own format: grey is 200 plus depth, palette 100 plus depth, grey with alpha
// 300 plus depth, RGB 24 or 48, RGBA 32 or 64. A 4-bit palette gives 104 and an unknown type gives
// 0.
std::int16_t pixelFormatOf(int colourType, int bitDepth) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: return static_cast<std::int16_t>(200 + bitDepth);
    case PNG_COLOR_TYPE_RGB: return bitDepth == 16 ? 48 : 24;
    case PNG_COLOR_TYPE_PALETTE: return static_cast<std::int16_t>(100 + bitDepth);
    case PNG_COLOR_TYPE_GRAY_ALPHA: return static_cast<std::int16_t>(300 + bitDepth);
    case PNG_COLOR_TYPE_RGB_ALPHA: return bitDepth == 16 ? 64 : 32;
    default: return 0;
    }
}

// The transformations that turn every colour type into rows of B, G, R and alpha or filler.
// Answers the number of passes, and in `alphaOut` whether the rows carry the file's alpha.
int setTransformations(png_structp png, png_infop info, const Header& h, bool* alphaOut = nullptr) {
    png_set_packing(png);
    bool alpha = (h.colourType & PNG_COLOR_MASK_ALPHA) != 0;
    if (h.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
        // A palette with a tRNS chunk gets real alpha, so the filler below is skipped for it.
        if (png_get_valid(png, info, PNG_INFO_tRNS)) {
            png_set_tRNS_to_alpha(png);
            alpha = true;
        }
    }
    if (h.colourType == PNG_COLOR_TYPE_GRAY || h.colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        if (h.bitDepth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    // From here every colour type yields blue, green, red plus alpha or a 0xFF filler, with 16-bit
    // samples cut to 8. That makes 4 bytes a pixel, which both readers check through
    // png_get_rowbytes.
    png_set_bgr(png);
    // The filler is the opaque alpha the picture gets anyway.
    if (!alpha)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (h.bitDepth == 16)
        png_set_strip_16(png);
    if (alphaOut)
        *alphaOut = alpha;
    int passes = 1;
    // Interlace handling makes libpng hand out each row once per pass; the readers loop over this
    // count, 7 for Adam7.
    if (h.interlace != PNG_INTERLACE_NONE)
        passes = png_set_interlace_handling(png);
    // The transformations take effect only with this update, so the row size checked afterwards
    // reflects them.
    png_read_update_info(png, info);
    return passes;
}

// Starts reading: structures, error jump target set by the caller, info and header.
bool beginRead(ReadState& s, FILE* f) {
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpError, silentWarning);
    if (!s.png)
        return false;
    s.info = png_create_info_struct(s.png);
    if (!s.info)
        return false;
    png_init_io(s.png, f);
    png_set_sig_bytes(s.png, 4);
    return true;
}

void readHeaderFields(png_structp png, png_infop info, Header& h) {
    png_read_info(png, info);
    png_get_IHDR(png, info, &h.width, &h.height, &h.bitDepth, &h.colourType, &h.interlace, nullptr, nullptr);
}

// Samples the rows of a decode by the preview rule.
void sampleRow(GPreviewRequest& p, int y, const std::uint32_t* src, std::uint32_t width, std::uint64_t xstep) {
    // xstep is 16.16 fixed point: with 0x28000 (2.5), x = 3 takes source pixel 7, and a source
    // index past the width gives 0. Output rows lie maxWidth pixels apart.
    std::uint32_t* out = p.pixels + std::size_t(y) * std::size_t(p.maxWidth);
    for (int x = 0; x < p.width; ++x) {
        const std::uint64_t sx = (std::uint64_t(x) * xstep) >> 16;
        out[x] = sx < width ? src[sx] : 0;
    }
}

struct WriteState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE* file = nullptr;
    // Set by the I/O callbacks, so the jump target can tell a file failure from a libpng one.
    bool ioFailed = false;
    ~WriteState() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

void writeData(png_structp png, png_bytep data, size_t length) {
    auto* s = static_cast<WriteState*>(png_get_io_ptr(png));
    // A short write marks the state and raises a libpng error, which jumpError turns into a jump
    // to writePng's setjmp.
    if (std::fwrite(data, 1, length, s->file) != length) {
        s->ioFailed = true;
        png_error(png, "write failed");
    }
}

void flushData(png_structp png) {
    auto* s = static_cast<WriteState*>(png_get_io_ptr(png));
    if (std::fflush(s->file) != 0) {
        s->ioFailed = true;
        png_error(png, "flush failed");
    }
}

} // namespace

ImageIoResult GImageLoaderPNG::readHeader(const GString& fileName, GImage& image, GPreviewRequest* preview) {
    File f = openChecked(fileName);
    if (!f)
        return IoResult::BadSignature;
    ReadState s;
    std::vector<std::uint32_t> buffer; // made before the jump target: nothing with a destructor is
    std::vector<png_bytep> rows;       // created between setjmp and a library error
    if (!beginRead(s, f.get()))
        return IoResult::CodecError;
    // A later libpng error returns here with a nonzero value, and the vectors above are destroyed
    // normally on return.
    if (setjmp(png_jmpbuf(s.png)))
        return IoResult::CodecError;
    Header h;
    readHeaderFields(s.png, s.info, h);
    // The pixel count is checked in 64 bits before any descriptor is added, so an oversized header
    // leaves the image untouched.
    if (std::uint64_t(h.width) * h.height > kMaxImagePixels)
        return IoResult::BadHeader;
    {
        GLayerDesc layer;
        layer.width = h.width;
        layer.height = h.height;
        image.addLayer(layer);
    }
    image.pixelFormat = pixelFormatOf(h.colourType, h.bitDepth);
    // libpng gives 0 when the file has no resolution in metres, so the image then gets 0 dpi.
    image.xDpi = static_cast<std::uint32_t>(png_get_x_pixels_per_meter(s.png, s.info) * kMetresPerInch + 0.5);
    image.yDpi = static_cast<std::uint32_t>(png_get_y_pixels_per_meter(s.png, s.info) * kMetresPerInch + 0.5);
    // Without a preview, no transformation is set and no image data is read.
    if (!preview)
        return IoResult::Ok;

    const int passes = setTransformations(s.png, s.info, h);
    // Any layout other than 4 bytes a pixel is refused as a codec error before a row lands in a
    // buffer sized for 4.
    if (png_get_rowbytes(s.png, s.info) != std::size_t(h.width) * 4)
        return IoResult::CodecError;
    previewSize(*preview, h.width, h.height);
    const std::uint64_t xstep = previewStep(h.width, preview->width);
    const std::uint64_t ystep = previewStep(h.height, preview->height);
    if (passes > 1) {
        // Interlaced rows are complete only after the last pass: decode the whole image, then sample.
        if (std::uint64_t(h.width) * h.height * 4 > kMaxBuffer)
            return IoResult::NoMemory;
        buffer.resize(std::size_t(h.width) * h.height);
        rows.resize(h.height);
        // Every row pointer aims into the one contiguous buffer, so png_read_image can run all
        // passes in place.
        for (png_uint_32 y = 0; y < h.height; ++y)
            rows[y] = reinterpret_cast<png_bytep>(buffer.data() + std::size_t(y) * h.width);
        png_read_image(s.png, rows.data());
        for (int y = 0; y < preview->height; ++y) {
            const std::uint64_t sy = (std::uint64_t(y) * ystep) >> 16;
            if (sy < h.height)
                sampleRow(*preview, y, buffer.data() + sy * h.width, h.width, xstep);
            else
                std::fill_n(preview->pixels + std::size_t(y) * std::size_t(preview->maxWidth), preview->width, 0u);
        }
        return IoResult::Ok;
    }
    // Non-interlaced files stream through one row buffer, and next counts the rows read. sy never
    // falls as y grows, so each source row is read at most once. With ystep 0x30000, y = 1 reads
    // rows 1 to 3 and keeps row 3.
    buffer.resize(h.width);
    png_uint_32 next = 0; // next source row to come
    for (int y = 0; y < preview->height; ++y) {
        const std::uint64_t sy = (std::uint64_t(y) * ystep) >> 16;
        if (sy >= h.height) {
            std::fill_n(preview->pixels + std::size_t(y) * std::size_t(preview->maxWidth), preview->width, 0u);
            continue;
        }
        while (next <= sy) {
            png_read_row(s.png, reinterpret_cast<png_bytep>(buffer.data()), nullptr);
            ++next;
        }
        sampleRow(*preview, y, buffer.data(), h.width, xstep);
    }
    for (; next < h.height; ++next)
        png_read_row(s.png, reinterpret_cast<png_bytep>(buffer.data()), nullptr);
    return IoResult::Ok;
}

ImageIoResult GImageLoaderPNG::readImage(const GString& fileName, GImage& image) {
    File f = openChecked(fileName);
    if (!f)
        return IoResult::BadSignature;
    // The first descriptor must already carry pixels; without them nothing is read and NoMemory
    // comes back.
    if (image.layers.empty() || !image.layers[0].pixels)
        return IoResult::NoMemory;
    GLayerDesc& layer = image.layers[0];
    ReadState s;
    if (!beginRead(s, f.get()))
        return IoResult::CodecError;
    if (setjmp(png_jmpbuf(s.png)))
        return IoResult::CodecError;
    Header h;
    readHeaderFields(s.png, s.info, h);
    // The file must still match the size that readHeader gave the descriptor; otherwise the result
    // is BadHeader.
    if (h.width != layer.width || h.height != layer.height)
        return IoResult::BadHeader;
    bool alpha = false;
    const int passes = setTransformations(s.png, s.info, h, &alpha);
    if (png_get_rowbytes(s.png, s.info) != std::size_t(h.width) * 4)
        return IoResult::CodecError;
    // Progress counts rows over all passes, clamped to the int range: 100 rows in 7 passes give
    // 700 steps.
    image.progressStart(static_cast<int>(std::min<std::uint64_t>(std::uint64_t(h.height) * passes, 0x7FFFFFFF)));
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 row = 0; row < h.height; ++row) {
            image.progressStep(static_cast<int>(std::min<std::uint64_t>(std::uint64_t(pass) * h.height + row, 0x7FFFFFFF)));
            // With interlace handling, each pass reads every row into the same place in the
            // descriptor, and libpng adds that pass's pixels to what earlier passes left.
            png_read_row(s.png, reinterpret_cast<png_bytep>(layer.pixels + std::size_t(row) * h.width), nullptr);
        }
    }
    png_read_end(s.png, nullptr);
    // Without alpha, every 4th byte is the 0xFF filler, so the pixels are marked opaque.
    image.pixelsOpaque = !alpha;
    return IoResult::Ok;
}

// Writes rows; on any failure removes the file. Kept apart so that the jump target's function
// holds nothing with a destructor.
static ImageIoResult writePng(WriteState& s, const GLayerDesc& layer, GImage& image) {
    // ioFailed separates a failed fwrite or fflush, which returns ReadWriteFailure, from any other
    // libpng error.
    if (setjmp(png_jmpbuf(s.png)))
        return s.ioFailed ? IoResult::ReadWriteFailure : IoResult::CodecError;
    png_set_write_fn(s.png, &s, writeData, flushData);
    png_set_IHDR(s.png, s.info, layer.width, layer.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(s.png, s.info, static_cast<png_uint_32>(image.xDpi * kInchesPerMetre),
                 static_cast<png_uint_32>(image.yDpi * kInchesPerMetre), PNG_RESOLUTION_METER);
    png_write_info(s.png, s.info);
    // Rows hand over 4 bytes a pixel: png_set_bgr takes the first three as blue, green and red,
    // and png_set_filler drops the 4th, so alpha is not written.
    png_set_filler(s.png, 0, PNG_FILLER_AFTER);
    png_set_bgr(s.png);
    image.progressStart(static_cast<int>(layer.height));
    for (png_uint_32 row = 0; row < layer.height; ++row) {
        image.progressStep(static_cast<int>(row));
        png_write_row(s.png, reinterpret_cast<png_const_bytep>(layer.pixels + std::size_t(row) * layer.width));
    }
    png_write_end(s.png, nullptr);
    return IoResult::Ok;
}

ImageIoResult GImageLoaderPNG::write(const GString& fileName, GImage& image) {
    // The first descriptor needs pixels and a size from 1 to 0x7FFFFFFF on each side, the range a
    // PNG header allows; otherwise the result is BadHeader and no file is created.
    if (image.layers.empty() || !image.layers[0].pixels || image.layers[0].width == 0 ||
        image.layers[0].height == 0 || image.layers[0].width > 0x7FFFFFFF || image.layers[0].height > 0x7FFFFFFF)
        return IoResult::BadHeader;
    const GLayerDesc& layer = image.layers[0];
    FILE* f = std::fopen(fileName.c_str(), "wb");
    if (!f)
        return IoResult::ReadWriteFailure;
    ImageIoResult r;
    {
        WriteState s;
        s.file = f;
        s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpError, silentWarning);
        s.info = s.png ? png_create_info_struct(s.png) : nullptr;
        // If either libpng structure cannot be made, nothing is written, the result is CodecError,
        // and the file is still closed and removed.
        r = s.png && s.info ? writePng(s, layer, image) : IoResult::CodecError;
    }
    // A close failure turns an otherwise good write into ReadWriteFailure.
    if (std::fclose(f) != 0 && r == IoResult::Ok)
        r = IoResult::ReadWriteFailure;
    // Any failure removes the partly written file.
    if (r != IoResult::Ok)
        ::unlink(fileName.c_str());
    return r;
}
