// The TIFF loader over libtiff: anything the RGBA interface reads; RGB strips written.
#include "imageio/loaders/GImageLoaderTIF.h"

#include "imageio/loaders/GImage.h"

#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <tiffio.h>
#include <unistd.h>
#include <vector>

namespace {

// libtiff, and the libraries it brings (WebP, LERC, JBIG, libdeflate), are loaded when a TIFF file
// is first read or written rather than with the program: most starts never touch one.
#define PM_TIFF_FUNCTIONS(X)                                                                                    \
    X(TIFFSetWarningHandler) X(TIFFSetErrorHandler) X(TIFFClose) X(TIFFOpenOptionsAlloc)                       \
    X(TIFFOpenOptionsSetMaxSingleMemAlloc) X(TIFFOpenExt) X(TIFFOpenOptionsFree) X(TIFFGetField) X(TIFFIsTiled) \
    X(TIFFRGBAImageOK) X(TIFFRGBAImageBegin) X(TIFFRGBAImageGet) X(TIFFRGBAImageEnd) X(TIFFSetField)            \
    X(TIFFDefaultStripSize) X(TIFFWriteEncodedStrip) X(TIFFWriteDirectory) X(TIFFFlush) X(TIFFErrorExt)

// One pointer per name in PM_TIFF_FUNCTIONS, each typed from libtiff's own declaration, so a call
// through it checks its arguments as a direct call would; every pointer starts null.
struct TiffLibrary {
#define PM_TIFF_MEMBER(name) decltype(&::name) name = nullptr;
    PM_TIFF_FUNCTIONS(PM_TIFF_MEMBER)
#undef PM_TIFF_MEMBER
};

// The library's functions, or null when it cannot be loaded or lacks one of them. The library
// stays loaded once it is.
const TiffLibrary* tiffLibrary() {
    // A function-local static, so the load and all symbol lookups run once, on the first call from
    // any entry point; later calls get the same result, a null one included, so a failed load is
    // not tried again.
    static const TiffLibrary* const loaded = []() -> const TiffLibrary* {
        // RTLD_NOW resolves all of the library's symbols at once, so a missing dependency fails
        // here instead of at a later call; RTLD_LOCAL keeps those symbols from resolving libraries
        // loaded afterwards.
        void* handle = ::dlopen(PM_TIFF_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return nullptr;
        // Static so that the returned pointer stays valid after the lambda returns; it is filled
        // only on this one run.
        static TiffLibrary library;
        // Turns false at the first name dlsym cannot find and stays false; the table is then
        // withheld whole rather than handed out with null entries.
        bool complete = true;
#define PM_TIFF_BIND(name)                                                                  \
    library.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));            \
    complete = complete && library.name != nullptr;
        PM_TIFF_FUNCTIONS(PM_TIFF_BIND)
#undef PM_TIFF_BIND
        return complete ? &library : nullptr;
    }();
    return loaded;
}

// Only called once an entry point has found the library.
const TiffLibrary& tiffLib() { return *tiffLibrary(); }

// Given to TIFFOpenExt as the ceiling on any single allocation libtiff makes, so a header naming
// an enormous strip or tag array fails instead of allocating that much.
constexpr tmsize_t kMaxLibraryAlloc = tmsize_t(1) << 28; // one allocation inside libtiff: 256 MiB
// A band row costs width * 4 bytes, so this allows 2^24 pixels per band.
constexpr std::uint64_t kMaxBand = std::uint64_t(1) << 26; // preview band: 64 MiB

// Reading switches libtiff's warning and error reports off for the whole process.
void silenceLibrary() {
    // Null handlers drop the reports entirely rather than routing them somewhere quiet.
    tiffLib().TIFFSetWarningHandler(nullptr);
    tiffLib().TIFFSetErrorHandler(nullptr);
}

// Closes through the dynamically loaded TIFFClose, so each handle is released whichever way a
// reader or writer returns.
struct TiffCloser {
    void operator()(TIFF* t) const {
        if (t)
            tiffLib().TIFFClose(t);
    }
};
using Tiff = std::unique_ptr<TIFF, TiffCloser>;

// Returns an empty Tiff when the options cannot be allocated or the open fails; the options are
// freed as soon as the open has used them.
Tiff openTiff(const GString& fileName, const char* mode) {
    TIFFOpenOptions* options = tiffLib().TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    tiffLib().TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibraryAlloc);
    TIFF* t = tiffLib().TIFFOpenExt(fileName.c_str(), mode, options);
    tiffLib().TIFFOpenOptionsFree(options);
    return Tiff(t);
}

// Truncates to a whole DPI; NaN, infinity, negatives and values from 4e9 up give 0, so the cast
// stays within uint32. For example 299.9 gives 299.
std::uint32_t dpi(double v) {
    return std::isfinite(v) && v >= 0 && v < 4.0e9 ? static_cast<std::uint32_t>(v) : 0;
}

// RGBA as libtiff packs it (red in the low byte) to the editor's blue, green, red, alpha.
inline std::uint32_t swapRedBlue(std::uint32_t v) {
    // Alpha and green stay where they are; bits 0–7 and 16–23 trade places. For example 0x80112233
    // (alpha 0x80, blue 0x11, green 0x22, red 0x33) becomes 0x80332211.
    return (v & 0xFF00FF00u) | (v & 0xFFu) << 16 | (v >> 16 & 0xFFu);
}

// The RGBA reader with its put routines wrapped, so that every decoded block is turned into blue,
// green, red, alpha while it is still in the cache.
struct SwappingImage {
    // The wrapped put routines cast the TIFFRGBAImage pointer they receive back to SwappingImage,
    // which only lands on this struct while img sits at offset zero.
    TIFFRGBAImage img; // first: the library hands back a pointer to it
    // The library's own routine, saved before it is replaced; only the one matching the image's
    // layout is set.
    tileContigRoutine contig = nullptr;
    tileSeparateRoutine separate = nullptr;
};

// Rows lie w + toskew pixels apart, toskew being the library's step from one row's end to the
// next; it can be negative when the raster is filled bottom-up, hence the signed 64-bit stride.
void swapBlock(std::uint32_t* cp, std::uint32_t w, std::uint32_t h, std::int32_t toskew) {
    const std::int64_t stride = std::int64_t(w) + toskew;
    for (std::uint32_t r = 0; r < h; ++r) {
        std::uint32_t* row = cp + std::int64_t(r) * stride;
        for (std::uint32_t x = 0; x < w; ++x)
            row[x] = swapRedBlue(row[x]);
    }
}

// The saved routine writes the block first; then exactly the w-by-h area it wrote is swapped, with
// the same toskew layout.
void putContigSwapped(TIFFRGBAImage* img, std::uint32_t* cp, std::uint32_t x, std::uint32_t y, std::uint32_t w,
                      std::uint32_t h, std::int32_t fromskew, std::int32_t toskew, unsigned char* pp) {
    reinterpret_cast<SwappingImage*>(img)->contig(img, cp, x, y, w, h, fromskew, toskew, pp);
    swapBlock(cp, w, h, toskew);
}

// The same as putContigSwapped for planar files, whose red, green, blue and alpha arrive from
// separate planes.
void putSeparateSwapped(TIFFRGBAImage* img, std::uint32_t* cp, std::uint32_t x, std::uint32_t y, std::uint32_t w,
                        std::uint32_t h, std::int32_t fromskew, std::int32_t toskew, unsigned char* r,
                        unsigned char* g, unsigned char* b, unsigned char* a) {
    reinterpret_cast<SwappingImage*>(img)->separate(img, cp, x, y, w, h, fromskew, toskew, r, g, b, a);
    swapBlock(cp, w, h, toskew);
}

} // namespace

// 0 is the option write maps to no compression.
GImageLoaderTIF::GImageLoaderTIF() { saveOptions.setInt("Compression", 0); }

// Takes DPI, the single layer's size and, for 1 or 3 samples, the pixel format from the tags; with
// a preview request it also samples a preview from bands of whole strips.
ImageIoResult GImageLoaderTIF::readHeader(const GString& fileName, GImage& image, GPreviewRequest* preview) {
    // Null when libtiff or any listed function cannot be loaded, so the format reports itself
    // unsupported instead of blaming the file.
    if (!tiffLibrary())
        return IoResult::Unsupported;
    silenceLibrary();
    Tiff tif = openTiff(fileName, "r");
    if (!tif)
        return IoResult::BadSignature;
    std::uint16_t unit = 0;
    float xres = 0, yres = 0;
    // DPI is set only when the unit and both resolutions are present, and only for inch or
    // centimetre units; otherwise xDpi and yDpi keep their earlier values.
    if (tiffLib().TIFFGetField(tif.get(), TIFFTAG_RESOLUTIONUNIT, &unit) && tiffLib().TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &xres) &&
        tiffLib().TIFFGetField(tif.get(), TIFFTAG_YRESOLUTION, &yres)) {
        if (unit == RESUNIT_INCH) {
            image.xDpi = dpi(xres);
            image.yDpi = dpi(yres);
        } else if (unit == RESUNIT_CENTIMETER) {
            // Centimetres convert with 2.54 and round: 118.11 per cm gives 299.9994 + 0.5, so 300
            // DPI.
            image.xDpi = dpi(double(xres) * 2.54 + 0.5);
            image.yDpi = dpi(double(yres) * 2.54 + 0.5);
        }
    }
    std::uint32_t width = 0, height = 0;
    tiffLib().TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    tiffLib().TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    // A missing size tag leaves 0, so it is rejected like a zero size; the product is taken in 64
    // bits so it cannot overflow before the comparison.
    if (width == 0 || height == 0 || std::uint64_t(width) * height > kMaxImagePixels)
        return IoResult::BadHeader;
    GLayerDesc layer;
    layer.width = width;
    layer.height = height;
    image.addLayer(layer);
    std::uint16_t samples = 0;
    if (tiffLib().TIFFGetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples)) {
        // Other sample counts leave pixelFormat as it was.
        if (samples == 1)
            image.pixelFormat = 208;
        else if (samples == 3)
            image.pixelFormat = 24;
    }
    if (!preview)
        return IoResult::Ok;

    previewSize(*preview, width, height);
    // Tiled files get no preview: the band logic below works only on strips.
    if (tiffLib().TIFFIsTiled(tif.get()))
        return IoResult::Unsupported;
    std::uint32_t rowsPerStrip = 0;
    if (!tiffLib().TIFFGetField(tif.get(), TIFFTAG_ROWSPERSTRIP, &rowsPerStrip) || rowsPerStrip == 0)
        return IoResult::CodecError;
    // A band of whole strips, bounded so that a file claiming one huge strip cannot exhaust memory.
    if (std::uint64_t(width) * 4 > kMaxBand)
        return IoResult::NoMemory;
    std::uint32_t n = std::min(rowsPerStrip, height);
    // Bands are a strip's rows, capped at the height and at kMaxBand / (width * 4), but at least
    // 1. With width 10000 the cap is 1677 rows, so 8-row strips give 8-row bands and a single
    // 20000-row strip gives 1677-row bands.
    n = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, std::min<std::uint64_t>(n, kMaxBand / (std::uint64_t(width) * 4))));
    std::vector<std::uint32_t> band;
    try {
        band.resize(std::size_t(width) * n);
    } catch (const std::bad_alloc&) {
        return IoResult::NoMemory;
    }
    TIFFRGBAImage img;
    char message[1024];
    // A stop-on-error of 0 lets a damaged file still give the rows that decode; message receives
    // libtiff's explanation and is not used.
    if (!tiffLib().TIFFRGBAImageOK(tif.get(), message) || !tiffLib().TIFFRGBAImageBegin(&img, tif.get(), 0, message))
        return IoResult::CodecError;
    // Steps are 16.16 fixed point: preview row y reads source row (y * ystep) >> 16, so with ystep
    // 0x40000 row 3 reads source row 12.
    const std::uint64_t xstep = previewStep(width, preview->width);
    const std::uint64_t ystep = previewStep(height, preview->height);
    // -1 matches no band start, so the first preview row always decodes a band.
    std::int64_t bandStart = -1;
    for (int y = 0; y < preview->height; ++y) {
        std::uint32_t* out = preview->pixels + std::size_t(y) * std::size_t(preview->maxWidth);
        const std::uint64_t r = (std::uint64_t(y) * ystep) >> 16;
        // A source row beyond the image, from rounding in the step, gives a black preview row.
        if (r >= height) {
            std::fill_n(out, preview->width, 0u);
            continue;
        }
        // The band start is r rounded down to a multiple of n (n 8, r 21 gives 16); a band is
        // decoded only when that start changes, so neighbouring preview rows share one decode.
        const std::uint32_t s = static_cast<std::uint32_t>(r / n * n);
        if (std::int64_t(s) != bandStart) {
            img.row_offset = static_cast<int>(s);
            img.col_offset = 0;
            const std::uint32_t rows = std::min(n, height - s);
            // Cleared first because Get's result is ignored: rows it fails to fill read as black
            // instead of leftovers from the previous band.
            std::fill(band.begin(), band.end(), 0u);
            (void)tiffLib().TIFFRGBAImageGet(&img, band.data(), width, rows);
            bandStart = s;
        }
        // The band's rows run bottom-up.
        const std::uint32_t rows = std::min(n, height - s);
        // Buffer row rows - 1 - (r - s) holds image row r; with rows 8, r 21 and s 16 that is
        // buffer row 2.
        const std::uint32_t* src = band.data() + std::size_t(rows - 1 - (r - s)) * width;
        for (int x = 0; x < preview->width; ++x) {
            const std::uint64_t sx = (std::uint64_t(x) * xstep) >> 16;
            // Columns beyond the width are black, and the top byte is cleared, so previews carry
            // no alpha.
            out[x] = sx < width ? swapRedBlue(src[sx]) & 0x00FFFFFFu : 0;
        }
    }
    tiffLib().TIFFRGBAImageEnd(&img);
    return IoResult::Ok;
}

// Decodes the file into layer 0 through the wrapped put routines, so pixels arrive in blue, green,
// red, alpha order without a second pass; the layer must already be allocated at the size
// readHeader reported.
ImageIoResult GImageLoaderTIF::readImage(const GString& fileName, GImage& image) {
    if (!tiffLibrary())
        return IoResult::Unsupported;
    silenceLibrary();
    Tiff tif = openTiff(fileName, "r");
    if (!tif)
        return IoResult::BadSignature;
    std::uint32_t width = 0, height = 0;
    tiffLib().TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    tiffLib().TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    image.progressStart(100);
    // A missing layer or pixel buffer is reported as lack of memory.
    if (image.layers.empty() || !image.layers[0].pixels)
        return IoResult::NoMemory;
    GLayerDesc& layer = image.layers[0];
    // A size differing from the layer's, zero from a missing tag included, is refused before
    // anything is written into the buffer.
    if (layer.width != width || layer.height != height)
        return IoResult::BadHeader;
    // Value-initialised so both saved routine pointers start null.
    SwappingImage s{};
    char message[1024];
    if (!tiffLib().TIFFRGBAImageOK(tif.get(), message) || !tiffLib().TIFFRGBAImageBegin(&s.img, tif.get(), 0, message))
        return IoResult::CodecError;
    // Asking for top-left orientation lets the library deliver the rows top first.
    s.img.req_orientation = ORIENTATION_TOPLEFT;
    // Begin has already chosen the put routine, so the wrap must come after Begin and before Get.
    if (s.img.isContig) {
        s.contig = s.img.put.contig;
        s.img.put.contig = putContigSwapped;
    } else {
        s.separate = s.img.put.separate;
        s.img.put.separate = putSeparateSwapped;
    }
    // Fails when Begin left no put routine or the saved one is null, which the wrapper would
    // otherwise call; otherwise Get fills width * height pixels straight into layer.pixels.
    const bool ok = (s.img.put.any != nullptr) && (s.img.isContig ? s.contig != nullptr : s.separate != nullptr) &&
                    tiffLib().TIFFRGBAImageGet(&s.img, layer.pixels, width, height) != 0;
    // Runs on success and failure alike, releasing what Begin allocated.
    tiffLib().TIFFRGBAImageEnd(&s.img);
    if (!ok)
        return IoResult::CodecError;
    image.pixelsOpaque = s.img.alpha == 0; // without alpha the reader fills it with 255
    image.progressStep(100);
    return IoResult::Ok;
}

// Writes the strips and the directory; false on the first failure.
static bool writeStrips(TIFF* tif, const GLayerDesc& layer, std::uint16_t compression, GImage& image) {
    // Tags describe 8-bit, three-sample, contiguous RGB with the top row first; alpha is not
    // written.
    const std::uint32_t width = layer.width, height = layer.height;
    tiffLib().TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    tiffLib().TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    tiffLib().TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    tiffLib().TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    tiffLib().TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    tiffLib().TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    // TIFFDefaultStripSize with 0 lets libtiff pick the rows per strip; the cap at the height
    // makes a short image a single strip.
    const std::uint32_t rowsPerStrip = std::min(tiffLib().TIFFDefaultStripSize(tif, 0), height);
    tiffLib().TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    tiffLib().TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    // Horizontal differencing goes only with LZW and Deflate; PackBits and uncompressed files get
    // no predictor tag.
    if (compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE)
        tiffLib().TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    tiffLib().TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    tiffLib().TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // Resolution is always written per inch, whatever unit the file was read with.
    tiffLib().TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(image.xDpi));
    tiffLib().TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(image.yDpi));

    const std::size_t rowBytes = std::size_t(width) * 3;
    std::vector<std::uint8_t> strip(rowBytes * rowsPerStrip);
    image.progressStart(static_cast<int>(height));
    // k numbers strips from 0 as TIFFWriteEncodedStrip expects; first is the strip's top image
    // row.
    for (std::uint32_t first = 0, k = 0; first < height; first += rowsPerStrip, ++k) {
        const std::uint32_t rows = std::min(rowsPerStrip, height - first);
        std::uint8_t* d = strip.data();
        for (std::uint32_t y = first; y < first + rows; ++y) {
            // Each stored pixel holds blue, green, red and a fourth byte; taking the first three
            // in reverse gives RGB and drops the fourth.
            const auto* s = reinterpret_cast<const std::uint8_t*>(layer.pixels + std::size_t(y) * width);
            for (std::uint32_t x = 0; x < width; ++x, s += 4, d += 3) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
        }
        // The last strip holds only the image's remaining rows.
        if (tiffLib().TIFFWriteEncodedStrip(tif, k, strip.data(), static_cast<tmsize_t>(rowBytes * rows)) < 0)
            return false;
        image.progressStep(static_cast<int>(first + rows));
    }
    // The directory is written only after every strip, then flushed; either failing fails the
    // save.
    return tiffLib().TIFFWriteDirectory(tif) != 0 && tiffLib().TIFFFlush(tif) != 0;
}

// Saves layer 0 as 8-bit RGB strips, with the codec chosen by the "Compression" option.
ImageIoResult GImageLoaderTIF::write(const GString& fileName, GImage& image) {
    if (!tiffLibrary())
        return IoResult::Unsupported;
    // Checked before opening, so an unusable image never creates a file.
    if (image.layers.empty() || !image.layers[0].pixels || image.layers[0].width == 0 || image.layers[0].height == 0)
        return IoResult::BadHeader;
    int option = 0;
    // Read only when hasParam reports the option with kind 3; otherwise option stays 0.
    if (saveOptions.hasParam("Compression", 3))
        (void)saveOptions.getInt("Compression", option);
    // Negative values and anything above 2 also fall through to Deflate.
    const std::uint16_t compression = option == 0   ? COMPRESSION_NONE
                                      : option == 1 ? COMPRESSION_PACKBITS
                                      : option == 2 ? COMPRESSION_LZW
                                                    : COMPRESSION_ADOBE_DEFLATE;
    Tiff tif = openTiff(fileName, "w");
    if (!tif) {
        tiffLib().TIFFErrorExt(nullptr, fileName.c_str(), "Can not open output image");
        return IoResult::ReadWriteFailure;
    }
    const bool ok = writeStrips(tif.get(), image.layers[0], compression, image);
    // The handle is closed before any unlink, so the file is no longer open when it is removed.
    tif.reset();
    if (!ok) {
        ::unlink(fileName.c_str());
        return IoResult::ReadWriteFailure;
    }
    return IoResult::Ok;
}
