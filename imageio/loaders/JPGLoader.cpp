// The JPEG routines shared by the JPEG and TVB loaders, over libjpeg and a GStream adapter.
#include "imageio/loaders/JPGLoader.h"

#include "imageio/exif/ExifTags.h"
#include "imageio/exif/ExifUpkeep.h"
#include "imageio/loaders/GImage.h"
#include "libs/GCL/GMemStream.h"
#include "libs/GCL/GStream.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <jerror.h>
#include <memory>
#include <vector>

namespace {

constexpr int kBlock = 4096;
// The read block of header reads and the previews decoded after them.
constexpr std::int32_t kHeaderReadBlock = 16384;

// libjpeg's error manager with its exit replaced by a jump back into the routine that started the
// work, so that a damaged file or a failed write becomes a result code instead of ending the program.
struct JumpError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void jumpErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JumpError*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

void silentOutput(j_common_ptr) {}

void initJumpError(JumpError& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = jumpErrorExit;
    err.pub.output_message = silentOutput;
}

// The stream adapter: a libjpeg source and destination over a GStream with a 4096-byte buffer.
struct CxFileJpg {
    jpeg_source_mgr src{};
    jpeg_destination_mgr dest{};
    GStream* stream = nullptr;
    std::vector<JOCTET>* memory = nullptr; // set instead of the stream to compress into memory
    bool startOfFile = true;
    JOCTET buffer[kBlock];
    // Where input is read to: the buffer above unless a caller gives a larger block.
    JOCTET* input = buffer;
    std::int32_t inputSize = kBlock;
    // Set instead of the stream to decompress bytes already in memory: the library is handed them
    // all at once, which keeps its fast entropy decoder on up to their last few hundred bytes.
    const JOCTET* whole = nullptr;
    std::size_t wholeSize = 0;

    static CxFileJpg* fromSource(j_decompress_ptr cinfo) {
        return reinterpret_cast<CxFileJpg*>(reinterpret_cast<char*>(cinfo->src) - offsetof(CxFileJpg, src));
    }
    static CxFileJpg* fromDest(j_compress_ptr cinfo) {
        return reinterpret_cast<CxFileJpg*>(reinterpret_cast<char*>(cinfo->dest) - offsetof(CxFileJpg, dest));
    }

    static void initSource(j_decompress_ptr cinfo) { fromSource(cinfo)->startOfFile = true; }

    static boolean fillInputBuffer(j_decompress_ptr cinfo) {
        CxFileJpg* self = fromSource(cinfo);
        std::int32_t n = self->stream->read(self->input, self->inputSize);
        if (n <= 0) {
            if (self->startOfFile)
                ERREXIT(cinfo, JERR_INPUT_EMPTY);
            WARNMS(cinfo, JWRN_JPEG_EOF);
            // An inserted end-of-image marker lets a truncated file decode up to its end.
            self->input[0] = 0xFF;
            self->input[1] = JPEG_EOI;
            n = 2;
        }
        self->src.next_input_byte = self->input;
        self->src.bytes_in_buffer = static_cast<size_t>(n);
        self->startOfFile = false;
        return TRUE;
    }

    static void skipInputData(j_decompress_ptr cinfo, long count) {
        CxFileJpg* self = fromSource(cinfo);
        if (count <= 0)
            return;
        // What lies beyond the buffer (a large Exif block, say) is passed over by a seek rather
        // than read; a stream that cannot seek there is read through instead.
        const long beyond = count - static_cast<long>(self->src.bytes_in_buffer);
        if (beyond > 0 && beyond <= INT32_MAX && self->stream->seek(static_cast<std::int32_t>(beyond), 1)) {
            self->src.next_input_byte += self->src.bytes_in_buffer;
            self->src.bytes_in_buffer = 0;
            return;
        }
        while (count > static_cast<long>(self->src.bytes_in_buffer)) {
            count -= static_cast<long>(self->src.bytes_in_buffer);
            fillInputBuffer(cinfo);
        }
        self->src.next_input_byte += count;
        self->src.bytes_in_buffer -= static_cast<size_t>(count);
    }

    static void termSource(j_decompress_ptr) {}

    static void initDestination(j_compress_ptr cinfo) {
        CxFileJpg* self = fromDest(cinfo);
        self->dest.next_output_byte = self->buffer;
        self->dest.free_in_buffer = kBlock;
    }

    // Hands the first n buffered bytes on: to the stream, or to memory when compressing in memory.
    bool deliver(std::int32_t n) {
        if (!memory)
            return stream->write(buffer, n) == n;
        try {
            memory->insert(memory->end(), buffer, buffer + n);
            return true;
        } catch (...) {
            return false;
        }
    }

    static boolean emptyOutputBuffer(j_compress_ptr cinfo) {
        CxFileJpg* self = fromDest(cinfo);
        if (!self->deliver(kBlock))
            ERREXIT(cinfo, JERR_FILE_WRITE);
        self->dest.next_output_byte = self->buffer;
        self->dest.free_in_buffer = kBlock;
        return TRUE;
    }

    static void termDestination(j_compress_ptr cinfo) {
        CxFileJpg* self = fromDest(cinfo);
        const auto n = static_cast<std::int32_t>(kBlock - self->dest.free_in_buffer);
        if (n > 0 && !self->deliver(n))
            ERREXIT(cinfo, JERR_FILE_WRITE);
        if (self->memory)
            return;
        self->stream->flush();
        if (self->stream->hasError())
            ERREXIT(cinfo, JERR_FILE_WRITE);
    }

    void attach(j_decompress_ptr cinfo) {
        if (whole) {
            // The library's own memory source: past the end it reads an end-of-image marker, as
            // fillInputBuffer does at the end of a stream.
            cinfo->src = nullptr;
            jpeg_mem_src(cinfo, whole, static_cast<unsigned long>(wholeSize));
            return;
        }
        src.init_source = initSource;
        src.fill_input_buffer = fillInputBuffer;
        src.skip_input_data = skipInputData;
        src.resync_to_restart = jpeg_resync_to_restart;
        src.term_source = termSource;
        src.bytes_in_buffer = 0;
        src.next_input_byte = nullptr;
        cinfo->src = &src;
    }

    void attach(j_compress_ptr cinfo) {
        dest.init_destination = initDestination;
        dest.empty_output_buffer = emptyOutputBuffer;
        dest.term_destination = termDestination;
        cinfo->dest = &dest;
    }
};

void createObject(jpeg_decompress_struct* c) { jpeg_create_decompress(c); }
void createObject(jpeg_compress_struct* c) { jpeg_create_compress(c); }
void destroyObject(jpeg_decompress_struct* c) { jpeg_destroy_decompress(c); }
void destroyObject(jpeg_compress_struct* c) { jpeg_destroy_compress(c); }

// A decompressor or compressor on the stream adapter, destroyed with its owner whatever way the
// routine ends.
template <class Info>
struct JpegObject {
    Info cinfo{};
    JumpError err{};
    CxFileJpg io;
    bool created = false;

    // Without a stream the compressor writes into the adapter's `memory`, set before `create`.
    explicit JpegObject(GStream* stream) {
        io.stream = stream;
        initJumpError(err);
        cinfo.err = &err.pub;
    }
    ~JpegObject() {
        if (created)
            destroyObject(&cinfo);
    }
    void create() {
        createObject(&cinfo);
        created = true;
        io.attach(&cinfo);
    }
};
using Decompressor = JpegObject<jpeg_decompress_struct>;
using Compressor = JpegObject<jpeg_compress_struct>;

// What the library may allocate for one preview decode: the coefficients of a progressive picture
// of well over 100 megapixels.
constexpr long kPreviewDecodeMemory = 512L << 20;

std::uint32_t dpiFromDensity(int unit, int density) {
    if (unit == 1)
        return static_cast<std::uint32_t>(density);
    if (unit == 2)
        return static_cast<std::uint32_t>(density * 2.54 + 0.5);
    return 0;
}

// One decoded pixel of `components` samples to red << 16 | green << 8 | blue (top byte 0).
inline std::uint32_t previewPixel(const JSAMPLE* p, int components) {
    switch (components) {
    case 1: return std::uint32_t(p[0]) << 16 | std::uint32_t(p[0]) << 8 | p[0];
    case 3: return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    case 4: {
        JpegRgb c = cmykToRgb(p[0], p[1], p[2], p[3]);
        return std::uint32_t(c.red) << 16 | std::uint32_t(c.green) << 8 | c.blue;
    }
    default: return 0;
    }
}

// A preview row sampled from a decoded row at the given sample offsets.
template <int Components>
void sampleRow(const JSAMPLE* row, const std::size_t* at, int count, std::uint32_t* out) {
    for (int x = 0; x < count; ++x)
        out[x] = previewPixel(row + at[x], Components);
}

// A row for the library to decode into that stays in the cache for the sampling that reads it
// right after. The library's colour conversion writes a row that starts on a 16- or 32-byte boundary
// with non-temporal stores, which go around the cache; this row starts 8 bytes past such a boundary,
// so the same conversion writes it with ordinary stores. Taken from the image's pool, so an error
// jump loses nothing.
JSAMPARRAY cachedRow(j_decompress_ptr cinfo, std::size_t bytes) {
    constexpr std::size_t kBoundary = 32, kPast = 8;
    auto common = reinterpret_cast<j_common_ptr>(cinfo);
    auto* rows = static_cast<JSAMPARRAY>((*cinfo->mem->alloc_small)(common, JPOOL_IMAGE, sizeof(JSAMPROW)));
    auto* room = static_cast<JSAMPLE*>((*cinfo->mem->alloc_large)(common, JPOOL_IMAGE, bytes + kBoundary + kPast));
    const std::size_t skip = (kBoundary - reinterpret_cast<std::uintptr_t>(room) % kBoundary) % kBoundary + kPast;
    rows[0] = room + skip;
    return rows;
}

bool readBool(const GParamSet& set, const char* name, bool fallback) {
    bool v = fallback;
    if (set.hasBool(name) && set.getBool(name, v))
        return v;
    return fallback;
}

int readInt(const GParamSet& set, const char* name, int fallback) {
    int v = fallback;
    if (set.hasParam(name, 3) && set.getInt(name, v))
        return v;
    return fallback;
}

} // namespace

JPGLoader::JPGLoader() {
    saveOptions.setBool("Progressive", false);
    saveOptions.setBool("HoldExif", true);
}

static ImageIoResult readHeaderWith(Decompressor& d, GImage& image, GPreviewRequest* preview, bool useThumbnail);

// Tries the embedded Exif thumbnail as the preview; true when it delivered one. It is decoded from
// the Exif block already read, never from beyond it: a thumbnail said to reach past the block's
// end is not used.
static bool previewFromThumbnail(GImage& image, GPreviewRequest& preview) {
    const std::uint8_t* data = nullptr;
    int length = 0;
    if (!image.exif || !image.exif->thumbnailInBlock(data, length))
        return false;
    Decompressor d(nullptr);
    d.io.whole = data;
    d.io.wholeSize = std::size_t(length);
    GImage thumb;
    return readHeaderWith(d, thumb, &preview, false) == IoResult::Ok;
}

ImageIoResult JPGLoader::readJpegHeader(GStream& stream, GImage& image, GPreviewRequest* preview, bool useThumbnail) {
    Decompressor d(&stream);
    // The first read takes in the frame header behind an Exif block of the usual size as well,
    // which spares a second read after the block is passed over. On the stack: a block this size
    // taken from the heap and given back for every file leaves the heap to be searched through by
    // the library's own many small allocations that follow.
    JOCTET input[kHeaderReadBlock];
    d.io.input = input;
    d.io.inputSize = kHeaderReadBlock;
    return readHeaderWith(d, image, preview, useThumbnail);
}

// The work of readJpegHeader on a decompressor whose input is set but not yet attached.
static ImageIoResult readHeaderWith(Decompressor& d, GImage& image, GPreviewRequest* preview, bool useThumbnail) {
    j_decompress_ptr cinfo = &d.cinfo;
    if (setjmp(d.err.jump))
        return IoResult::CodecError;
    d.create();
    // A progressive file keeps the coefficients of the whole picture whatever the preview's scale:
    // a preview is not worth more than this, and a hostile header then fails as the codec's error.
    cinfo->mem->max_memory_to_use = kPreviewDecodeMemory;
    if (useThumbnail && preview && preview->knownWidth > 0 && preview->knownHeight > 0 && image.exif) {
        // The caller has the picture's header from before: the Exif thumbnail, when it serves,
        // is all that is read. When it does not, the header is read as if nothing were known.
        {
            GLayerDesc layer;
            layer.width = preview->knownWidth;
            layer.height = preview->knownHeight;
            image.addLayer(layer);
        }
        if (previewFromThumbnail(image, *preview)) {
            preview->headerPassedOver = true;
            return IoResult::Ok;
        }
        image.layers.clear();
    }
    jpeg_read_header(cinfo, TRUE);

    if (std::uint64_t(cinfo->image_width) * cinfo->image_height > kMaxImagePixels)
        return IoResult::BadHeader;
    image.xDpi = dpiFromDensity(cinfo->density_unit, cinfo->X_density);
    image.yDpi = dpiFromDensity(cinfo->density_unit, cinfo->Y_density);
    switch (cinfo->num_components) {
    case 1: image.pixelFormat = 208; break;
    case 3: image.pixelFormat = 24; break;
    case 4: image.pixelFormat = 400; break;
    default: break;
    }
    {
        // Scoped so that no object with a destructor lives across a later error jump.
        GLayerDesc layer;
        layer.width = cinfo->image_width;
        layer.height = cinfo->image_height;
        image.addLayer(layer);
    }
    if (!preview)
        return IoResult::Ok;

    if (useThumbnail && previewFromThumbnail(image, *preview))
        return IoResult::Ok;

    cinfo->dct_method = JDCT_IFAST;
    cinfo->do_fancy_upsampling = FALSE;
    cinfo->do_block_smoothing = FALSE;
    cinfo->dither_mode = JDITHER_ORDERED;
    cinfo->two_pass_quantize = FALSE;
    const std::uint64_t w = cinfo->image_width, h = cinfo->image_height;
    const std::uint64_t mw = preview->maxWidth > 0 ? preview->maxWidth : 0;
    const std::uint64_t mh = preview->maxHeight > 0 ? preview->maxHeight : 0;
    if (w > mw || h > mh) {
        // The smallest of the scales 1/1, 1/2, 1/4 and 1/8 that is not below the ratio. The library
        // would also take the eighths between them, which it decodes without its vector transforms
        // at several times the cost, for no better preview once sampled down to the box.
        const bool byHeight = w * mh >= h * mw;
        const std::uint64_t num = byHeight ? mh : mw, den = byHeight ? h : w;
        unsigned denom = 1;
        while (denom < 8 && num * 2 * denom <= den)
            denom *= 2;
        cinfo->scale_num = 1;
        cinfo->scale_denom = denom;
    } else if (!useThumbnail && (w < mw && h < mh)) {
        // A thumbnail smaller than the box is not used; one that fills it exactly is.
        return IoResult::CodecError;
    }
    // A colour preview at the decoded size (a slideshow's whole picture) is decoded straight into
    // its rows, four bytes a pixel, sparing a copy of every pixel.
    jpeg_calc_output_dimensions(cinfo);
    GPreviewRequest sized = *preview;
    previewSize(sized, cinfo->output_width, cinfo->output_height);
    const bool direct = cinfo->out_color_space == JCS_RGB && cinfo->output_components == 3 &&
                        std::uint64_t(sized.width) == cinfo->output_width &&
                        std::uint64_t(sized.height) == cinfo->output_height;
    if (direct)
        cinfo->out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(cinfo);
    if (direct) {
        previewSize(*preview, cinfo->output_width, cinfo->output_height);
        for (int y = 0; y < preview->height; ++y) {
            std::uint32_t* out = preview->pixels + std::size_t(y) * std::size_t(preview->maxWidth);
            JSAMPROW target = reinterpret_cast<JSAMPROW>(out);
            if (jpeg_read_scanlines(cinfo, &target, 1) != 1) {
                std::fill(out, out + preview->width, 0u);
                continue;
            }
            // The decoder sets the fourth byte; previews leave it 0.
            for (int x = 0; x < preview->width; ++x)
                out[x] &= 0x00FFFFFFu;
        }
        jpeg_finish_decompress(cinfo);
        return IoResult::Ok;
    }
    const int components = cinfo->output_components;
    JSAMPARRAY row = cachedRow(cinfo, std::size_t(cinfo->output_width) * static_cast<unsigned>(components));
    previewSize(*preview, cinfo->output_width, cinfo->output_height);
    const int width = preview->width;
    const std::uint64_t xstep = previewStep(cinfo->output_width, width);
    const std::uint64_t ystep = previewStep(cinfo->output_height, preview->height);
    // Where in a decoded row each preview column is sampled, worked out once for all rows. The
    // columns grow from left to right; those from the first one beyond the row on are black.
    auto* at = static_cast<std::size_t*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, sizeof(std::size_t) * std::size_t(std::max(width, 1))));
    int inside = 0;
    for (; inside < width; ++inside) {
        const std::uint64_t sx = (std::uint64_t(inside) * xstep) >> 16;
        if (sx >= cinfo->output_width)
            break;
        at[inside] = std::size_t(sx) * static_cast<unsigned>(components);
    }
    for (int y = 0; y < preview->height; ++y) {
        std::uint32_t* out = preview->pixels + std::size_t(y) * std::size_t(preview->maxWidth);
        const std::uint64_t sy = (std::uint64_t(y) * ystep) >> 16;
        if (sy >= cinfo->output_height) {
            std::fill(out, out + width, 0u);
            continue;
        }
        while (cinfo->output_scanline <= sy)
            jpeg_read_scanlines(cinfo, row, 1);
        switch (components) {
        case 1: sampleRow<1>(row[0], at, inside, out); break;
        case 3: sampleRow<3>(row[0], at, inside, out); break;
        case 4: sampleRow<4>(row[0], at, inside, out); break;
        default: std::fill(out, out + inside, 0u); break;
        }
        std::fill(out + inside, out + width, 0u);
    }
    while (cinfo->output_scanline < cinfo->output_height)
        jpeg_read_scanlines(cinfo, row, 1);
    jpeg_finish_decompress(cinfo);
    return IoResult::Ok;
}

// The decode of decodeJpegRows on a decompressor whose input is set up.
static ImageIoResult decodeRows(Decompressor& d, JpegRowSink& sink, int scaleDenom) {
    j_decompress_ptr cinfo = &d.cinfo;
    if (setjmp(d.err.jump))
        return IoResult::CodecError;
    d.create();
    jpeg_read_header(cinfo, TRUE);
    cinfo->dct_method = JDCT_ISLOW;
    cinfo->do_fancy_upsampling = TRUE;
    cinfo->do_block_smoothing = TRUE;
    cinfo->dither_mode = JDITHER_FS;
    cinfo->two_pass_quantize = TRUE;
    if (scaleDenom == 2 || scaleDenom == 4 || scaleDenom == 8) {
        cinfo->scale_num = 1;
        cinfo->scale_denom = static_cast<unsigned>(scaleDenom);
    }
    const int components = cinfo->num_components;
    // Three components decode straight into the sink's rows in blue, green, red order.
    if (components == 3)
        cinfo->out_color_space = JCS_EXT_BGRA;
    jpeg_calc_output_dimensions(cinfo);
    if (std::uint64_t(cinfo->output_width) * cinfo->output_height > kMaxImagePixels)
        return IoResult::BadHeader;
    if (!sink.begin(cinfo->output_width, cinfo->output_height))
        return IoResult::BadHeader;
    jpeg_start_decompress(cinfo);
    JSAMPARRAY row = nullptr;
    if (components != 3)
        row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                          cinfo->output_width * static_cast<unsigned>(cinfo->output_components), 1);
    const std::size_t width = cinfo->output_width;
    // Rows are asked of the library a block at a time, which saves its per-call work.
    constexpr JDIMENSION kRows = 16;
    JSAMPROW targets[kRows];
    while (cinfo->output_scanline < cinfo->output_height) {
        const JDIMENSION y = cinfo->output_scanline;
        if (components == 3) {
            const JDIMENSION n = std::min<JDIMENSION>(kRows, cinfo->output_height - y);
            for (JDIMENSION i = 0; i < n; ++i)
                targets[i] = reinterpret_cast<JSAMPROW>(sink.row(y + i));
            const JDIMENSION done = jpeg_read_scanlines(cinfo, targets, n);
            sink.rowsDone(y, done);
            continue;
        }
        jpeg_read_scanlines(cinfo, row, 1);
        auto* dst = reinterpret_cast<std::uint8_t*>(sink.row(y));
        const JSAMPLE* s = row[0];
        if (cinfo->output_components == 1) {
            for (std::size_t x = 0; x < width; ++x, dst += 4) {
                dst[0] = dst[1] = dst[2] = s[x];
                dst[3] = 255;
            }
        } else if (cinfo->output_components == 4) {
            for (std::size_t x = 0; x < width; ++x, dst += 4, s += 4) {
                JpegRgb c = cmykToRgb(s[0], s[1], s[2], s[3]);
                dst[0] = c.blue;
                dst[1] = c.green;
                dst[2] = c.red;
                dst[3] = 255;
            }
        } else {
            // Components the program has no colours for read as opaque black.
            std::fill_n(reinterpret_cast<std::uint32_t*>(dst), width, 0xFF000000u);
        }
        sink.rowsDone(y, 1);
    }
    jpeg_finish_decompress(cinfo);
    return IoResult::Ok;
}

ImageIoResult decodeJpegRows(GStream& stream, JpegRowSink& sink, std::int32_t readBlock, int scaleDenom) {
    std::unique_ptr<JOCTET[]> input;
    Decompressor d(&stream);
    if (readBlock > kBlock) {
        input.reset(new JOCTET[std::size_t(readBlock)]);
        d.io.input = input.get();
        d.io.inputSize = readBlock;
    }
    return decodeRows(d, sink, scaleDenom);
}

namespace {

// The rows of a layer whose size must match the file's, with progress per row.
class LayerRows final : public JpegRowSink {
public:
    LayerRows(GLayerDesc& layer, GImage* progress) : layer_(layer), progress_(progress) {}
    bool begin(std::uint32_t width, std::uint32_t height) override {
        if (width != layer_.width || height != layer_.height)
            return false;
        if (progress_)
            progress_->progressStart(static_cast<int>(height));
        return true;
    }
    std::uint32_t* row(std::uint32_t y) override { return layer_.pixels + std::size_t(y) * layer_.width; }
    void rowsDone(std::uint32_t first, std::uint32_t count) override {
        if (progress_)
            for (std::uint32_t y = first; y < first + count; ++y)
                progress_->progressStep(static_cast<int>(y));
    }

private:
    GLayerDesc& layer_;
    GImage* progress_;
};

} // namespace

// Decodes the whole image into the layer's 32-bit rows (its size must match the file's); every
// alpha byte is written as 255.
static ImageIoResult decodePixels(GStream& stream, GLayerDesc& layer, GImage* progress, bool& opaque) {
    LayerRows rows(layer, progress);
    const ImageIoResult r = decodeJpegRows(stream, rows, kJpegDecodeReadBlock);
    opaque = r == IoResult::Ok;
    return r;
}

ImageIoResult JPGLoader::readJpegImage(GStream& stream, GImage& image) {
    if (image.layers.size() != 1)
        return IoResult::WrongLayerCount;
    GLayerDesc& layer = image.layers[0];
    if (layer.pixelFormat != 32)
        return IoResult::WrongPixelFormat;
    if (!layer.pixels)
        return IoResult::NoMemory;
    bool opaque = false;
    const ImageIoResult r = decodePixels(stream, layer, &image, opaque);
    if (r == IoResult::Ok)
        image.pixelsOpaque = opaque;
    return r;
}

// Refreshes the Exif segment for the pixels about to be written and the displayed size tags.
static void refreshExif(GImage& image, const GLayerDesc& layer) {
    ExifTags& tags = *image.exif;
    const int count = updateExifSegment(&tags.block, layer.pixels, static_cast<int>(layer.width),
                                        static_cast<int>(layer.height), 0, true);
    tags.setTag(40962, "ExifImageWidth", GString(static_cast<int>(layer.width)));
    tags.setTag(40963, "ExifImageHeight", GString(static_cast<int>(layer.height)));
    if (count != 0)
        tags.setTag(514, "JpegIFByteCount", GString(count));
}

namespace {

// What one compression writes: 32-bit pixels (blue, green, red, unused) and the file's settings.
struct EncodeJob {
    const std::uint32_t* pixels = nullptr;
    JDIMENSION width = 0, height = 0;
    int quality = 75;
    bool progressive = false;
    std::uint32_t xDpi = 0, yDpi = 0;
    const std::uint8_t* exifSegment = nullptr; // 2-byte length counting itself, then the APP1 data
    unsigned exifLength = 0;
    GImage* progress = nullptr;
};

// The segment's length when it can be written as one APP1 marker, else 0.
unsigned exifSegmentLength(const std::uint8_t* segment) {
    if (!segment)
        return 0;
    const unsigned len = unsigned(segment[0]) << 8 | segment[1];
    return len >= 8 && len <= 65535 ? len : 0;
}

// Runs a whole compression on a compressor whose destination is attached; library errors jump to
// the caller's error context. No chroma subsampling; a JFIF header only without an Exif segment.
void compressPixels(j_compress_ptr cinfo, const EncodeJob& job) {
    cinfo->image_width = job.width;
    cinfo->image_height = job.height;
    // The pixels go in as they are stored (blue, green, red, unused); the library converts.
    cinfo->input_components = 4;
    cinfo->in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, job.quality, TRUE);
    if (job.progressive)
        jpeg_simple_progression(cinfo);
    cinfo->write_JFIF_header = job.exifSegment ? FALSE : TRUE;
    cinfo->density_unit = 1;
    cinfo->X_density = static_cast<UINT16>(std::min<std::uint32_t>(job.xDpi, 65535));
    cinfo->Y_density = static_cast<UINT16>(std::min<std::uint32_t>(job.yDpi, 65535));
    cinfo->dct_method = JDCT_ISLOW;
    for (int i = 0; i < cinfo->num_components; ++i) {
        cinfo->comp_info[i].h_samp_factor = 1;
        cinfo->comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(cinfo, TRUE);
    if (job.exifSegment)
        jpeg_write_marker(cinfo, JPEG_APP0 + 1, job.exifSegment + 2, job.exifLength - 2);
    if (job.progress)
        job.progress->progressStart(static_cast<int>(job.height));
    const std::size_t width = job.width;
    // Rows go to the library a block at a time, which saves its per-call work.
    constexpr JDIMENSION kRows = 16;
    JSAMPROW rows[kRows];
    while (cinfo->next_scanline < cinfo->image_height) {
        const JDIMENSION y = cinfo->next_scanline;
        const JDIMENSION n = std::min<JDIMENSION>(kRows, cinfo->image_height - y);
        for (JDIMENSION i = 0; i < n; ++i) {
            if (job.progress)
                job.progress->progressStep(static_cast<int>(y + i));
            rows[i] = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(job.pixels + std::size_t(y + i) * width));
        }
        jpeg_write_scanlines(cinfo, rows, n);
    }
    jpeg_finish_compress(cinfo);
}

// Compresses into memory; false on any library error or lack of memory.
bool compressToMemory(const EncodeJob& job, std::vector<JOCTET>& bytes) {
    Compressor c(nullptr);
    c.io.memory = &bytes;
    if (setjmp(c.err.jump))
        return false;
    c.create();
    compressPixels(&c.cinfo, job);
    return true;
}

} // namespace

ImageIoResult JPGLoader::writeJpeg(GStream& stream, GImage& image) {
    if (image.layers.size() != 1)
        return IoResult::WrongLayerCount;
    const GLayerDesc& layer = image.layers[0];
    if (layer.pixelFormat != 32)
        return IoResult::WrongPixelFormat;
    if (!layer.pixels || layer.width == 0 || layer.height == 0 || layer.width > JPEG_MAX_DIMENSION ||
        layer.height > JPEG_MAX_DIMENSION)
        return IoResult::BadHeader;

    EncodeJob job;
    job.pixels = layer.pixels;
    job.width = layer.width;
    job.height = layer.height;
    job.quality = readInt(saveOptions, "Quality", 75);
    job.progressive = readBool(saveOptions, "Progressive", false);
    job.xDpi = image.xDpi;
    job.yDpi = image.yDpi;
    job.progress = &image;
    if (readBool(saveOptions, "HoldExif", true) && image.exif && image.exif->block) {
        refreshExif(image, layer);
        job.exifLength = exifSegmentLength(image.exif->block);
        job.exifSegment = job.exifLength ? image.exif->block : nullptr;
    }

    Compressor c(&stream);
    if (setjmp(c.err.jump))
        return IoResult::CodecError;
    c.create();
    compressPixels(&c.cinfo, job);
    return IoResult::Ok;
}

namespace {

// The round trip's decode target: the destination's rows, each given its source pixel's alpha as
// soon as a block of rows is decoded, while the rows are still in the cache.
class RoundTripRows final : public JpegRowSink {
public:
    RoundTripRows(const std::uint32_t* source, std::uint32_t* destination, std::uint32_t width, std::uint32_t height)
        : source_(source), destination_(destination), width_(width), height_(height) {}
    bool begin(std::uint32_t width, std::uint32_t height) override { return width == width_ && height == height_; }
    std::uint32_t* row(std::uint32_t y) override { return destination_ + std::size_t(y) * width_; }
    void rowsDone(std::uint32_t first, std::uint32_t count) override {
        const std::size_t begin = std::size_t(first) * width_, end = std::size_t(first + count) * width_;
        const std::uint32_t* __restrict src = source_;
        std::uint32_t* __restrict dst = destination_;
        for (std::size_t i = begin; i < end; ++i)
            dst[i] = (dst[i] & 0x00FFFFFFu) | (src[i] & 0xFF000000u);
    }

private:
    const std::uint32_t* source_;
    std::uint32_t* destination_;
    std::uint32_t width_, height_;
};

} // namespace

bool jpegRoundTrip(const std::uint32_t* source, std::uint32_t* destination, int width, int height,
                   const JpegEncoderSettings& settings, int& byteCount, std::uint8_t** exifBlock,
                   std::vector<std::uint8_t>* encoded) {
    if (!source || !destination || source == destination || width <= 0 || height <= 0 ||
        width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
        return false;
    if (exifBlock && *exifBlock)
        (void)updateExifSegment(exifBlock, source, width, height, 0, true);
    EncodeJob job;
    job.pixels = source;
    job.width = static_cast<JDIMENSION>(width);
    job.height = static_cast<JDIMENSION>(height);
    job.quality = settings.quality;
    job.progressive = settings.progressive != 0;
    job.xDpi = job.yDpi = 72;
    if (exifBlock) {
        job.exifLength = exifSegmentLength(*exifBlock);
        job.exifSegment = job.exifLength ? *exifBlock : nullptr;
    }
    // On the heap when the caller gives no buffer: the compression's error jump must not meet an
    // automatic object it changed.
    std::unique_ptr<std::vector<JOCTET>> own;
    if (!encoded) {
        own = std::make_unique<std::vector<JOCTET>>();
        encoded = own.get();
    }
    std::vector<JOCTET>& jpeg = *encoded;
    jpeg.clear();
    if (!compressToMemory(job, jpeg) || jpeg.size() > 0x7FFFFFFFu)
        return false;
    GMemStream in(jpeg.data(), static_cast<std::int32_t>(jpeg.size()), 0);
    RoundTripRows rows(source, destination, job.width, job.height);
    if (decodeJpegRows(in, rows, kJpegDecodeReadBlock) != IoResult::Ok)
        return false;
    byteCount = static_cast<int>(jpeg.size());
    return true;
}
