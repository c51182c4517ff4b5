// Our JPEG, TVB, PNG and TIFF paths next to TurboJPEG, libpng and libtiff called directly on the
// same pictures and bytes, and JPEG previews from the Exif thumbnail and by DCT scaling.
#include "imageio/loaders/GImage.h"
#include "imageio/loaders/GImageLoaderJPG.h"
#include "imageio/loaders/GImageLoaderPool.h"
#include "imageio/loaders/GImageLoaderTVB.h"
#include "libs/GCL/GMemStream.h"
#include "libs/GCL/GParamSet.h"

#include "bench/support/BenchRun.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <png.h>
#include <string>
#include <tiffio.h>
#include <turbojpeg.h>
#include <unistd.h>
#include <vector>

namespace {

// A photo-like picture: smooth gradients with a little noise.
std::vector<std::uint32_t> picture(int w, int h) {
    // Every call with the same size gives the same pixels, because the noise generator always
    // starts from this fixed seed, so each library is given identical input.
    std::vector<std::uint32_t> p(std::size_t(w) * h);
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top two bits of the generator, so the noise adds 0 to 3 to the blue and green
            // ramps.
            const int n = int(seed >> 30); // sensor-like noise of a few levels
            const int b = (x * 255 / w + n) & 0xFF, g = (y * 255 / h + n) & 0xFF, r = ((x + y) * 255 / (w + h)) & 0xFF;
            // Blue sits in the low byte, then green, red and an opaque alpha on top, which is the
            // memory order TurboJPEG's BGRX and BGRA formats read and write on a little-endian
            // machine.
            p[std::size_t(y) * w + x] = std::uint32_t(b) | std::uint32_t(g) << 8 | std::uint32_t(r) << 16 | 0xFF000000u;
        }
    return p;
}

// The process id keeps the temporary files of two runs at once apart; the suffix tells the files
// of one run apart.
std::string tempPath(const char* name) { return std::string("/tmp/bench_codecs_") + std::to_string(getpid()) + name; }

// The descriptor holds px's data pointer, so px must stay alive for as long as the image made from
// it is used.
GLayerDesc layer(std::vector<std::uint32_t>& px, int w, int h) {
    GLayerDesc l;
    l.width = std::uint32_t(w);
    l.height = std::uint32_t(h);
    l.pixelFormat = 32;
    l.pixels = px.data();
    return l;
}

// Built once, by fixture(), so every encoded input below is made before any timed loop runs; the
// benches only read from it.
struct Fixture {
    GImageLoaderPool pool;
    // 24 megapixels, JPEG quality 75 without chroma subsampling, written by our loader.
    int jw = 6000, jh = 4000;
    // Default member initialisers run in declaration order, so jw and jh must stay declared above
    // this line, or picture() would read them before they are set.
    std::vector<std::uint32_t> jpegPixels = picture(jw, jh);
    std::string jpeg;
    // 12 megapixels for PNG, TIFF, TVB and the previews.
    int w = 4000, h = 3000;
    // The same order rule holds for w and h.
    std::vector<std::uint32_t> pixels = picture(w, h);
    std::string photoPlain, photoExif, tvb, jpeg95;
    // A camera-like JPEG of the 24-megapixel picture: 4:2:0 chroma, quality 90, made by TurboJPEG.
    std::string camera;
    // Both files are written by the constructor and removed by the destructor.
    std::string pngPath = tempPath(".png"), tifPath = tempPath(".tif");

    // The buffer is the raw pixel size plus 1 MiB, room for the encoded bytes; out.tell() is how
    // many bytes the writer put there, and only that prefix is returned.
    std::string encode(GImageLoaderPool& p, GImageFormat f, std::vector<std::uint32_t>& px, int pw, int ph) {
        std::vector<char> buffer(std::size_t(pw) * ph * 4 + (1 << 20));
        GMemStream out(buffer.data(), std::int32_t(buffer.size()), 2);
        GImage image(&p);
        image.setFormat(f);
        image.addLayer(layer(px, pw, ph));
        if (static_cast<GStreamImageLoader*>(image.currentLoader())->write(out, image) != 0)
            std::abort();
        return std::string(buffer.data(), std::size_t(out.tell()));
    }

    Fixture() {
        // The pool's default JPEG options are used here, which the comment above gives as quality
        // 75 without chroma subsampling.
        jpeg = encode(pool, GFormat::JPG, jpegPixels, jw, jh);
        {
            // TurboJPEG allocates the output itself because bytes starts as null, so it must be
            // released with tjFree after the copy into camera.
            tjhandle t = tjInitCompress();
            unsigned char* bytes = nullptr;
            unsigned long size = 0;
            if (tjCompress2(t, reinterpret_cast<const unsigned char*>(jpegPixels.data()), jw, 0, jh, TJPF_BGRX, &bytes,
                            &size, TJSAMP_420, 90, TJFLAG_ACCURATEDCT) != 0)
                std::abort();
            camera.assign(reinterpret_cast<const char*>(bytes), size);
            tjFree(bytes);
            tjDestroy(t);
        }
        // The 12-megapixel photo at the pool's default quality: the plain preview input, and the
        // base of the Exif one.
        photoPlain = encode(pool, GFormat::JPG, pixels, w, h);
        // The same photo with an Exif segment whose IFD1 holds a 160 x 120 thumbnail.
        std::vector<std::uint32_t> small = picture(160, 120);
        const std::string thumb = encode(pool, GFormat::JPG, small, 160, 120);
        // A little-endian TIFF header whose first IFD starts at offset 8, the form an Exif
        // segment's body takes.
        std::string t = std::string("II*\0\x08\0\0\0", 8);
        auto u16 = [&](unsigned v) { t += char(v & 0xFF); t += char(v >> 8 & 0xFF); };
        auto u32 = [&](unsigned v) { for (int i = 0; i < 4; ++i) t += char(v >> (8 * i) & 0xFF); };
        // Offsets worked through: header 8 bytes, IFD0's 2-byte count and 4-byte next link end at
        // 14; IFD1's count (2) and two 12-byte entries bring it to 40, and its 4-byte next link to
        // 44, where the thumbnail is appended.
        u16(0); u32(14);               // empty IFD0 at 8, IFD1 at 14
        u16(2);
        // Tag 513 is the offset of the thumbnail's JPEG bytes (type 4, one 32-bit value) and tag
        // 514 its length, so a reader finds the 160 x 120 picture at offset 44.
        u16(513); u16(4); u32(1); u32(44);
        u16(514); u16(4); u32(1); u32(unsigned(thumb.size()));
        u32(0);
        t += thumb;
        // The segment length counts its own two length bytes and the six bytes of the Exif header,
        // hence plus 8; it is written in two bytes, so the whole segment must stay under 65536
        // bytes.
        const std::size_t len = t.size() + 8;
        // The segment goes right after the first two bytes, the start-of-image marker, and the
        // rest of the plain photo follows unchanged.
        photoExif = photoPlain.substr(0, 2) + std::string("\xFF\xE1", 2) + char(len >> 8) + char(len & 0xFF) +
                    std::string("Exif\0\0", 6) + t + photoPlain.substr(2);
        tvb = encode(pool, GFormat::TVB, pixels, w, h);
        // A separate pool, so raising the quality to 95 leaves f.pool's JPEG options as they were
        // for every other bench.
        GImageLoaderPool p95;
        p95.saveOptions(GFormat::JPG)->setInt("Quality", 95);
        jpeg95 = encode(p95, GFormat::JPG, pixels, w, h);
        GImage png(&pool);
        png.setFormat(GFormat::PNG);
        png.addLayer(layer(pixels, w, h));
        GImage tif(&pool);
        tif.setFormat(GFormat::TIF);
        tif.addLayer(layer(pixels, w, h));
        // save returns nonzero on failure; the read benches need both files, so the run stops here
        // rather than timing a missing file.
        if (png.save(pngPath.c_str()) != 0 || tif.save(tifPath.c_str()) != 0)
            std::abort();
    }
    ~Fixture() {
        std::remove(pngPath.c_str());
        std::remove(tifPath.c_str());
    }
};

// The static is built on the first call, which each bench makes before its timed loop, so the
// fixture's seconds of encoding are never timed.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// The decoders' pixels and the encoders' bytes, each one buffer of the largest picture for every
// row: a fresh one faults its pages in again on every repetition, outside the timing but seconds
// of each run.
std::vector<std::uint32_t>& decodeTarget() {
    // Sized for the 24-megapixel picture, the largest decoded, so every decoder's output fits in
    // this one buffer.
    static std::vector<std::uint32_t> pixels(fixture().jpegPixels.size());
    return pixels;
}
std::vector<char>& encodeTarget() {
    // Four bytes for each 24-megapixel pixel: at least as large as the raw pixels, which also
    // bounds every encoder's output here.
    static std::vector<char> bytes(fixture().jpegPixels.size() * 4);
    return bytes;
}

// Decodes a stream picture through GImage's stream operations.
void ourStreamDecode(GImageLoaderPool& pool, GImageFormat format, std::string& bytes, std::vector<std::uint32_t>& out) {
    GMemStream in(bytes.data(), std::int32_t(bytes.size()), 0);
    GImage image(&pool);
    // openStream reads the header and creates layers[0]; the stream is rewound because loadStream
    // reads the picture from its start.
    if (image.openStream(in, format) != 0 || !in.seek(0, 0))
        std::abort();
    // The decoded pixels go straight into out, 32 bits a pixel, rather than into a buffer of the
    // image's own.
    image.layers[0].pixels = out.data();
    image.layers[0].pixelFormat = 32;
    if (image.loadStream(in) != 0)
        std::abort();
}

void BM_JpegDecode_Ours(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<std::uint32_t>& out = decodeTarget();
    for (auto _ : state)
        ourStreamDecode(f.pool, GFormat::JPG, f.jpeg, out);
}
// The handle is made once, outside the loop; both inputs are 6000 x 4000, so f.jw and f.jh fit
// either, and pitch 0 lets TurboJPEG take width times four.
void turboDecode(benchmark::State& state, const std::string& bytes) {
    Fixture& f = fixture();
    std::vector<std::uint32_t>& out = decodeTarget();
    tjhandle t = tjInitDecompress();
    for (auto _ : state)
        if (tjDecompress2(t, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                          reinterpret_cast<unsigned char*>(out.data()), f.jw, 0, f.jh, TJPF_BGRA, TJFLAG_ACCURATEDCT) != 0)
            std::abort();
    tjDestroy(t);
}
void BM_JpegDecode_TurboJPEG(benchmark::State& state) { turboDecode(state, fixture().jpeg); }
void BM_CameraJpegDecode_Ours(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<std::uint32_t>& out = decodeTarget();
    for (auto _ : state)
        ourStreamDecode(f.pool, GFormat::JPG, f.camera, out);
}
void BM_CameraJpegDecode_TurboJPEG(benchmark::State& state) { turboDecode(state, fixture().camera); }
void BM_JpegEncode_Ours(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<char>& buffer = encodeTarget();
    for (auto _ : state) {
        GMemStream out(buffer.data(), std::int32_t(buffer.size()), 2);
        GImage image(&f.pool);
        image.setFormat(GFormat::JPG);
        image.addLayer(layer(f.jpegPixels, f.jw, f.jh));
        if (static_cast<GStreamImageLoader*>(image.currentLoader())->write(out, image) != 0)
            std::abort();
    }
}
// The output buffer is sized once by tjBufSize for 4:4:4, and TJFLAG_NOREALLOC keeps TurboJPEG
// from allocating inside the timed loop.
void turboEncode(benchmark::State& state, int quality) {
    Fixture& f = fixture();
    tjhandle t = tjInitCompress();
    unsigned long size = tjBufSize(f.jw, f.jh, TJSAMP_444);
    unsigned char* buffer = tjAlloc(int(size));
    for (auto _ : state) {
        // Reset on every pass, since tjCompress2 writes the compressed size back into n.
        unsigned long n = size;
        if (tjCompress2(t, reinterpret_cast<const unsigned char*>(f.jpegPixels.data()), f.jw, 0, f.jh, TJPF_BGRX, &buffer,
                        &n, TJSAMP_444, quality, TJFLAG_ACCURATEDCT | TJFLAG_NOREALLOC) != 0)
            std::abort();
    }
    tjFree(buffer);
    tjDestroy(t);
}
void BM_JpegEncode_TurboJPEG(benchmark::State& state) { turboEncode(state, 75); }
// Our writer always keeps full chroma (4:4:4), so the camera-like encode compares quality 90 at 4:4:4.
void BM_CameraJpegEncodeQ90_Ours(benchmark::State& state) {
    // Static so the pool is built once across repetitions; setting the same quality again on each
    // call leaves it at 90.
    static GImageLoaderPool p90;
    p90.saveOptions(GFormat::JPG)->setInt("Quality", 90);
    Fixture& f = fixture();
    std::vector<char>& buffer = encodeTarget();
    for (auto _ : state) {
        GMemStream out(buffer.data(), std::int32_t(buffer.size()), 2);
        GImage image(&p90);
        image.setFormat(GFormat::JPG);
        image.addLayer(layer(f.jpegPixels, f.jw, f.jh));
        if (static_cast<GStreamImageLoader*>(image.currentLoader())->write(out, image) != 0)
            std::abort();
    }
}
void BM_CameraJpegEncodeQ90_TurboJPEG(benchmark::State& state) { turboEncode(state, 90); }

// Only openStream runs, with a 160 x 120 request, so each iteration times making the preview and
// never the full decode.
void preview(benchmark::State& state, std::string& bytes) {
    Fixture& f = fixture();
    std::vector<std::uint32_t> box(160 * 120);
    for (auto _ : state) {
        GMemStream in(bytes.data(), std::int32_t(bytes.size()), 0);
        GPreviewRequest request{160, 120, box.data()};
        GImage image(&f.pool);
        if (image.openStream(in, GFormat::JPG, &request) != 0)
            std::abort();
    }
}
// This input and the next differ only in the Exif segment, so the gap between them is what the
// embedded thumbnail saves.
void BM_Preview4000x3000_ExifThumbnail(benchmark::State& state) { preview(state, fixture().photoExif); }
void BM_Preview4000x3000_DctScaling(benchmark::State& state) { preview(state, fixture().photoPlain); }
// The same photo decoded at full size, the cost both preview routes are measured against.
void BM_Preview4000x3000_FullDecode(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<std::uint32_t>& out = decodeTarget();
    for (auto _ : state)
        ourStreamDecode(f.pool, GFormat::JPG, f.photoPlain, out);
}

void BM_TvbDecode(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<std::uint32_t>& out = decodeTarget();
    for (auto _ : state)
        ourStreamDecode(f.pool, GFormat::TVB, f.tvb, out);
}
void BM_TvbDecode_PlainJpegSameQuality(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<std::uint32_t>& out = decodeTarget();
    for (auto _ : state)
        ourStreamDecode(f.pool, GFormat::JPG, f.jpeg95, out);
}
// Encodes the 12-megapixel picture; the pool argument chooses the options, such as the quality 95
// JPEG pool.
void streamEncode(benchmark::State& state, GImageLoaderPool& pool, GImageFormat format) {
    Fixture& f = fixture();
    std::vector<char>& buffer = encodeTarget();
    for (auto _ : state) {
        GMemStream out(buffer.data(), std::int32_t(buffer.size()), 2);
        GImage image(&pool);
        image.setFormat(format);
        image.addLayer(layer(f.pixels, f.w, f.h));
        if (static_cast<GStreamImageLoader*>(image.currentLoader())->write(out, image) != 0)
            std::abort();
    }
}
void BM_TvbEncode(benchmark::State& state) { streamEncode(state, fixture().pool, GFormat::TVB); }
void BM_TvbEncode_PlainJpegSameQuality(benchmark::State& state) {
    static GImageLoaderPool p95;
    p95.saveOptions(GFormat::JPG)->setInt("Quality", 95);
    streamEncode(state, p95, GFormat::JPG);
}

// The destination is set between open and load, as in ourStreamDecode, so the pixels go into the
// shared buffer.
void fileDecode(benchmark::State& state, const std::string& path) {
    Fixture& f = fixture();
    std::vector<std::uint32_t>& out = decodeTarget();
    for (auto _ : state) {
        GImage image(&f.pool);
        if (image.open(path.c_str()) != 0)
            std::abort();
        image.layers[0].pixels = out.data();
        image.layers[0].pixelFormat = 32;
        if (image.load(path.c_str()) != 0)
            std::abort();
    }
}
// The loader's writer on a file name, as the direct library calls write it.
void fileEncode(benchmark::State& state, GImageFormat format) {
    Fixture& f = fixture();
    const std::string path = tempPath(format == GFormat::PNG ? "_w.png" : "_w.tif");
    for (auto _ : state) {
        GImage image(&f.pool);
        image.setFormat(format);
        image.addLayer(layer(f.pixels, f.w, f.h));
        if (static_cast<GFileImageLoader*>(image.currentLoader())->write(path.c_str(), image) != 0)
            std::abort();
    }
    std::remove(path.c_str());
}
// The whole save: a temporary file beside the target, synced and renamed over it.
void safeSave(benchmark::State& state, GImageFormat format) {
    Fixture& f = fixture();
    const std::string path = tempPath(format == GFormat::PNG ? "_s.png" : "_s.tif");
    for (auto _ : state) {
        GImage image(&f.pool);
        image.setFormat(format);
        image.addLayer(layer(f.pixels, f.w, f.h));
        if (image.save(path.c_str()) != 0)
            std::abort();
    }
    std::remove(path.c_str());
}
void BM_TiffSave_OursReplacingAFile(benchmark::State& state) { safeSave(state, GFormat::TIF); }

void BM_PngRead_Ours(benchmark::State& state) { fileDecode(state, fixture().pngPath); }
void BM_PngRead_Libpng(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<std::uint32_t>& out = decodeTarget();
    for (auto _ : state) {
        FILE* file = std::fopen(f.pngPath.c_str(), "rb");
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, file);
        png_read_info(png, info);
        // Blue first and a 0xFF filler after each pixel make four bytes a pixel in our layout, so
        // each row fills f.w pixels of out.
        png_set_bgr(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        for (int y = 0; y < f.h; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(out.data() + std::size_t(y) * f.w), nullptr);
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
    }
}
void BM_PngWrite_Ours(benchmark::State& state) { fileEncode(state, GFormat::PNG); }
void BM_PngWrite_Libpng(benchmark::State& state) {
    Fixture& f = fixture();
    const std::string path = tempPath("_direct.png");
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, file);
        // An 8-bit RGB file with no alpha, as the library writes it from the same pixels.
        png_set_IHDR(png, info, f.w, f.h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // On write the filler is stripped from the four-byte input pixels, and png_set_bgr reads
        // them blue first, so rows of f.pixels are passed as they stand.
        png_set_filler(png, 0, PNG_FILLER_AFTER);
        png_set_bgr(png);
        for (int y = 0; y < f.h; ++y)
            png_write_row(png, reinterpret_cast<png_const_bytep>(f.pixels.data() + std::size_t(y) * f.w));
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
    }
    std::remove(path.c_str());
}
void BM_TiffRead_Ours(benchmark::State& state) { fileDecode(state, fixture().tifPath); }
void BM_TiffRead_Libtiff(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<std::uint32_t>& out = decodeTarget();
    for (auto _ : state) {
        TIFF* t = TIFFOpen(f.tifPath.c_str(), "r");
        // Opening or reading failing ends the run, so a broken file is never timed as a fast read.
        if (!t || !TIFFReadRGBAImageOriented(t, f.w, f.h, out.data(), ORIENTATION_TOPLEFT, 0))
            std::abort();
        TIFFClose(t);
    }
}
void BM_TiffWrite_Ours(benchmark::State& state) { fileEncode(state, GFormat::TIF); }
void BM_TiffWrite_Libtiff(benchmark::State& state) {
    Fixture& f = fixture();
    const std::string path = tempPath("_direct.tif");
    // One row of three-byte pixels, made once and refilled for each row.
    std::vector<std::uint8_t> rgb(std::size_t(f.w) * 3);
    for (auto _ : state) {
        TIFF* t = TIFFOpen(path.c_str(), "w");
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, f.w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, f.h);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        // TIFFDefaultStripSize with 0 lets libtiff pick the rows per strip for this width.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
        for (int y = 0; y < f.h; ++y) {
            const auto* s = reinterpret_cast<const std::uint8_t*>(f.pixels.data() + std::size_t(y) * f.w);
            for (int x = 0; x < f.w; ++x, s += 4) {
                // The source bytes are blue, green, red, unused; red and blue swap places for
                // TIFF's RGB order and the fourth byte is dropped.
                rgb[std::size_t(x) * 3] = s[2];
                rgb[std::size_t(x) * 3 + 1] = s[1];
                rgb[std::size_t(x) * 3 + 2] = s[0];
            }
            TIFFWriteScanline(t, rgb.data(), std::uint32_t(y), 0);
        }
        TIFFClose(t);
    }
    std::remove(path.c_str());
}

} // namespace

BENCHMARK(BM_JpegDecode_Ours)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_JpegDecode_TurboJPEG)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_JpegEncode_Ours)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_JpegEncode_TurboJPEG)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_CameraJpegDecode_Ours)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_CameraJpegDecode_TurboJPEG)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_CameraJpegEncodeQ90_Ours)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_CameraJpegEncodeQ90_TurboJPEG)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_Preview4000x3000_ExifThumbnail)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_Preview4000x3000_DctScaling)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_Preview4000x3000_FullDecode)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_PngRead_Ours)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_PngRead_Libpng)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
// Both PNG writes spend seconds an iteration in the same compressor, a third of the default run:
// the sweep measures them.
const int pngWriteRows = [] {
    if (benchrun::sweep()) {
        benchmark::RegisterBenchmark("BM_PngWrite_Ours", BM_PngWrite_Ours)
            ->Unit(benchmark::kMillisecond)
            ->Apply(benchrun::repeatedRows);
        benchmark::RegisterBenchmark("BM_PngWrite_Libpng", BM_PngWrite_Libpng)
            ->Unit(benchmark::kMillisecond)
            ->Apply(benchrun::repeatedRows);
    }
    // The value is not used; the initialiser runs during static set-up, before main, so the PNG
    // writes are registered only when the sweep is asked for.
    return 0;
}();
BENCHMARK(BM_TiffRead_Ours)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_TiffRead_Libtiff)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_TiffWrite_Ours)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_TiffWrite_Libtiff)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_TiffSave_OursReplacingAFile)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_TvbDecode)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_TvbDecode_PlainJpegSameQuality)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_TvbEncode)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_TvbEncode_PlainJpegSameQuality)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);

int main(int argc, char** argv)
{
    // benchrun::runRows runs every registered bench and gives the process's return value.
    return benchrun::runRows(argc, argv);
}
