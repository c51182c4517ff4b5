// The PNG and TIFF loaders: pixel formats, resolutions, compressions, previews and failed writes.
#include "imageio/loaders/GImageLoaderPNG.h"
#include "imageio/loaders/GImageLoaderTIF.h"

#include "tests/imageio/ImageioTestSupport.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

using namespace imgtest;

namespace {

// Writes a PNG of raw rows with libpng directly.
void writePng(const std::string& path, int w, int h, int colourType, int depth, const std::vector<std::uint8_t>& rows,
              const std::vector<png_color>& palette = {}, bool physInMetres = false, int ppm = 0) {
    // The rows are written without any transform, so each byte in rows is a sample exactly as the
    // file stores it.
    FILE* f = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, depth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    // The pHYs chunk is written only on request. Files without it are expected to load with 0 dpi.
    if (physInMetres)
        png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // The stride is derived from the buffer, so rows must hold h rows of equal length. For
    // example, the 3-pixel 4-bit palette row takes 12 bits and so 2 bytes.
    const std::size_t stride = rows.size() / std::size_t(h);
    for (int y = 0; y < h; ++y)
        png_write_row(png, rows.data() + stride * std::size_t(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// Writes an RGB TIFF with libtiff directly; tiles instead of strips when tileSize is given.
void writeTiff(const std::string& path, int w, int h, int samples, int unit, float xres, int tileSize = 0) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    // One sample is written as grey and three or more as RGB.
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // A fourth sample is declared as associated alpha.
    if (samples == 4) {
        const std::uint16_t extra = EXTRASAMPLE_ASSOCALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    // A unit of 0 writes no resolution tags at all.
    if (unit) {
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, unit);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, xres);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, xres);
    }
    std::vector<std::uint8_t> row(std::size_t(w) * samples);
    if (tileSize) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, tileSize);
        TIFFSetField(t, TIFFTAG_TILELENGTH, tileSize);
        // Every tile holds the same value, 90, so each sample of a tiled file reads back as 90.
        std::vector<std::uint8_t> tile(std::size_t(tileSize) * tileSize * samples, 90);
        for (int ty = 0; ty < h; ty += tileSize)
            for (int tx = 0; tx < w; tx += tileSize)
                TIFFWriteTile(t, tile.data(), tx, ty, 0, 0);
    } else {
        // Three rows per strip, so the 7-row files used below have three strips.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 3);
        for (int y = 0; y < h; ++y) {
            for (std::size_t i = 0; i < row.size(); ++i)
                row[i] = std::uint8_t(y * 10 + i);
            TIFFWriteScanline(t, row.data(), y, 0);
        }
    }
    TIFFClose(t);
}

} // namespace

TEST(PngLoader, ResolutionRoundTrips) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    std::vector<std::uint32_t> px = gradient(5, 4, 9);
    // 0 dpi writes no resolution and must also come back as 0.
    for (std::uint32_t dpi : {72u, 96u, 300u, 0u}) {
        ASSERT_EQ(saveAs(pool, GFormat::PNG, dir.file("r.png"), px, 5, 4, dpi), IoResult::Ok);
        Loaded r = openAndLoad(pool, dir.file("r.png"));
        ASSERT_EQ(r.loadResult, IoResult::Ok);
        EXPECT_EQ(r.xDpi, dpi);
        EXPECT_EQ(r.yDpi, dpi);
        EXPECT_EQ(r.pixelFormat, 24);
        for (std::size_t i = 0; i < px.size(); ++i)
            EXPECT_EQ(r.pixels[0][i], px[i] | 0xFF000000u); // alpha is not kept
    }
    // 72 dpi is stored as 2834 pixels per metre.
    ASSERT_EQ(saveAs(pool, GFormat::PNG, dir.file("r.png"), px, 5, 4, 72), IoResult::Ok);
    const std::string file = pmtest::ScratchDir::read(dir.file("r.png"));
    const std::size_t phys = file.find("pHYs");
    ASSERT_NE(phys, std::string::npos);
    // The nine bytes after the chunk type are the x count, the y count and the unit byte. 72 /
    // 0.0254 = 2834.6, which is stored as 2834.
    EXPECT_EQ(file.substr(phys + 4, 9), std::string("\0\0\x0B\x12\0\0\x0B\x12\x01", 9));
}

TEST(PngLoader, ReadsGreyPaletteAndAlphaFiles) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    // 16-bit grey, 2 x 1: 0x1234 and 0xFF00 strip to 0x12 and 0xFF.
    writePng(dir.file("g16.png"), 2, 1, PNG_COLOR_TYPE_GRAY, 16, {0x12, 0x34, 0xFF, 0x00});
    // 4-bit palette, 3 x 1: indices 2, 0, 1.
    writePng(dir.file("p4.png"), 3, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x20, 0x10},
             {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}});
    // RGBA: alpha is read and then replaced by 255.
    writePng(dir.file("rgba.png"), 1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4}, {}, true, 3779);
    // Each case lists the pixels expected after loading. Palette and RGB values appear reversed in
    // the bgra calls. 3779 pixels per metre times 0.0254 is 95.99, which is expected as 96 dpi.
    struct Case {
        const char* file;
        std::int16_t pixelFormat;
        std::vector<std::uint32_t> pixels;
        std::uint32_t dpi;
    } cases[] = {
        {"g16.png", 216, {bgra(0x12, 0x12, 0x12), bgra(0xFF, 0xFF, 0xFF)}, 0},
        {"p4.png", 104, {bgra(90, 80, 70), bgra(30, 20, 10), bgra(60, 50, 40)}, 0},
        {"rgba.png", 32, {bgra(3, 2, 1)}, 96},
    };
    for (const Case& c : cases) {
        Loaded r = openAndLoad(pool, dir.file(c.file));
        ASSERT_EQ(r.loadResult, IoResult::Ok) << c.file;
        EXPECT_EQ(r.pixelFormat, c.pixelFormat) << c.file;
        EXPECT_EQ(r.pixels[0], c.pixels) << c.file;
        EXPECT_EQ(r.xDpi, c.dpi) << c.file;
    }
    // A preview of the 3 x 1 palette file in a 2 x 2 box is 2 x 1 and samples columns 0 and 1.
    std::vector<std::uint32_t> buffer(4, 7);
    GPreviewRequest request{2, 2, buffer.data()};
    GImage image(&pool);
    ASSERT_EQ(image.open(dir.file("p4.png").c_str(), &request), IoResult::Ok);
    EXPECT_EQ(request.width, 2);
    EXPECT_EQ(request.height, 1);
    EXPECT_EQ(buffer[0] & 0xFFFFFF, bgra(90, 80, 70) & 0xFFFFFF);
    EXPECT_EQ(buffer[1] & 0xFFFFFF, bgra(30, 20, 10) & 0xFFFFFF);
    EXPECT_EQ(buffer[2], 7u);
}

TEST(PngLoader, DamagedFilesAndFailedWrites) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    std::vector<std::uint32_t> px = gradient(20, 20);
    ASSERT_EQ(saveAs(pool, GFormat::PNG, dir.file("ok.png"), px, 20, 20), IoResult::Ok);
    const std::string file = pmtest::ScratchDir::read(dir.file("ok.png"));
    // Changing the fourth byte fails the signature check at open.
    EXPECT_EQ(openAndLoad(pool, dir.write("sig.png", "\x89PNX" + file.substr(4))).openResult, IoResult::BadSignature);
    // 20 bytes keep the signature but not a whole header chunk, so open fails with CodecError.
    EXPECT_EQ(openAndLoad(pool, dir.write("head.png", file.substr(0, 20))).openResult, IoResult::CodecError);
    // Half the file opens because its header is complete, but decoding the pixels fails.
    Loaded cut = openAndLoad(pool, dir.write("cut.png", file.substr(0, file.size() / 2)));
    EXPECT_EQ(cut.openResult, IoResult::Ok);
    EXPECT_EQ(cut.loadResult, IoResult::CodecError);

    GImageLoaderPNG loader;
    GImage image;
    image.addLayer(layerOf(px, 20, 20));
    // The write goes through a loader without a pool and targets a folder that does not exist.
    EXPECT_EQ(loader.write(dir.file("no/folder.png").c_str(), image), IoResult::ReadWriteFailure);
}

TEST(TiffLoader, ResolutionUnitsSamplesAndTiles) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    struct Case {
        const char* what;
        int samples, unit;
        float res;
        std::uint32_t dpi;
        std::int16_t pixelFormat;
    } cases[] = {
        {"centimetres", 3, RESUNIT_CENTIMETER, 118.11f, 300, 24},
        {"inches", 3, RESUNIT_INCH, 299.9f, 299, 24},
        {"no unit", 1, RESUNIT_NONE, 50.0f, 0, 208},
        {"no resolution", 3, 0, 0.0f, 0, 24},
        {"four samples", 4, RESUNIT_INCH, 72.0f, 72, 0},
    };
    for (const Case& c : cases) {
        writeTiff(dir.file("t.tif"), 4, 7, c.samples, c.unit, c.res);
        Loaded r = openAndLoad(pool, dir.file("t.tif"));
        ASSERT_EQ(r.loadResult, IoResult::Ok) << c.what;
        EXPECT_EQ(r.xDpi, c.dpi) << c.what;
        EXPECT_EQ(r.pixelFormat, c.pixelFormat) << c.what;
        if (c.samples == 3) { // row y, sample i holds y * 10 + i: red, green, blue of pixel 1 on row 5
            EXPECT_EQ(r.pixels[0][5 * 4 + 1], bgra(55, 54, 53)) << c.what;
        }
    }
    // A tiled file reads its pixels but refuses a preview.
    writeTiff(dir.file("tiled.tif"), 32, 32, 3, 0, 0, 16);
    Loaded tiled = openAndLoad(pool, dir.file("tiled.tif"));
    EXPECT_EQ(tiled.loadResult, IoResult::Ok);
    EXPECT_EQ(tiled.pixels[0][0], bgra(90, 90, 90));
    std::vector<std::uint32_t> buffer(16 * 16);
    GPreviewRequest request{16, 16, buffer.data()};
    GImage image(&pool);
    // A preview of a tiled file is refused with Unsupported, even though the full load above
    // works.
    EXPECT_EQ(image.open(dir.file("tiled.tif").c_str(), &request), IoResult::Unsupported);
    // A striped file gives a preview: 4 x 7 into 2 x 2 takes rows 0 and 3, columns 0 and 2.
    writeTiff(dir.file("s.tif"), 4, 7, 3, 0, 0);
    std::vector<std::uint32_t> small(4, 0);
    GPreviewRequest r2{2, 7, small.data()};
    // maxHeight caps the height at 2. Keeping 4:7 gives a width of 2 * 4 / 7 = 1.1, so 1. Rows are
    // laid out two entries apart, the requested width, so the second row starts at small[2].
    r2.maxHeight = 2;
    GImage p(&pool);
    ASSERT_EQ(p.open(dir.file("s.tif").c_str(), &r2), IoResult::Ok);
    EXPECT_EQ(r2.width, 1);
    EXPECT_EQ(r2.height, 2);
    // Preview pixels carry alpha 0.
    EXPECT_EQ(small[0], bgra(2, 1, 0, 0));
    EXPECT_EQ(small[2], bgra(32, 31, 30, 0));
    EXPECT_EQ(openAndLoad(pool, dir.write("junk.tif", "not a tiff")).openResult, IoResult::BadSignature);
}

TEST(TiffLoader, WritesTheChosenCompressionAndReadsBack) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    std::vector<std::uint32_t> px = gradient(13, 9, 40); // odd height: the middle row is converted once
    struct Case {
        int option;
        std::uint16_t compression, predictor;
    } cases[] = {{0, COMPRESSION_NONE, 0}, {1, COMPRESSION_PACKBITS, 0}, {2, COMPRESSION_LZW, PREDICTOR_HORIZONTAL},
                 {3, COMPRESSION_ADOBE_DEFLATE, PREDICTOR_HORIZONTAL}};
    for (const Case& c : cases) {
        // The option is set on the pool, and each save through saveAs is expected to write that
        // compression to the file.
        pool.saveOptions(GFormat::TIF)->setInt("Compression", c.option);
        ASSERT_EQ(saveAs(pool, GFormat::TIF, dir.file("w.tif"), px, 13, 9, 200), IoResult::Ok);
        TIFF* t = TIFFOpen(dir.file("w.tif").c_str(), "r");
        ASSERT_NE(t, nullptr);
        std::uint16_t compression = 0, predictor = 0, unit = 0;
        float xres = 0;
        TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
        EXPECT_EQ(compression, c.compression);
        // A missing predictor tag counts as 0.
        EXPECT_EQ(TIFFGetField(t, TIFFTAG_PREDICTOR, &predictor) ? predictor : 0, c.predictor);
        TIFFGetField(t, TIFFTAG_RESOLUTIONUNIT, &unit);
        TIFFGetField(t, TIFFTAG_XRESOLUTION, &xres);
        EXPECT_EQ(unit, RESUNIT_INCH);
        // 200 dpi is expected to be written in inches, exactly.
        EXPECT_EQ(xres, 200.0f);
        TIFFClose(t);
        Loaded r = openAndLoad(pool, dir.file("w.tif"));
        ASSERT_EQ(r.loadResult, IoResult::Ok);
        EXPECT_EQ(r.pixelFormat, 24);
        for (std::size_t i = 0; i < px.size(); ++i)
            ASSERT_EQ(r.pixels[0][i], px[i] | 0xFF000000u) << "option " << c.option << " pixel " << i;
    }
    GImageLoaderTIF loader;
    GImage image;
    image.addLayer(layerOf(px, 13, 9));
    EXPECT_EQ(loader.write(dir.file("no/folder.tif").c_str(), image), IoResult::ReadWriteFailure);
    GImage noPixels;
    noPixels.addLayer(layerOf(px, 13, 9));
    // With no pixel buffer in the layer, readImage reports NoMemory.
    noPixels.layers[0].pixels = nullptr;
    EXPECT_EQ(loader.readImage(dir.file("w.tif").c_str(), noPixels), IoResult::NoMemory);
}
