// The loaders of PSD, TGA, PCX, the anymaps, Sun raster, IFF, Photo CD, GIF, ICO and metafiles
// through GImage and the pool: round trips, probing, encoding limits, previews, options and
// failures of their streams.
#include "imageio/loaders/GImage.h"
#include "imageio/loaders/GImageLoader.h"
#include "imageio/loaders/GImageLoaderPool.h"
#include "imageio/codecs/PcdCodec.h"
#include "libs/GCL/GFileStream.h"
#include "libs/GCL/GParamSet.h"
#include "tests/imageio/ImageioTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace imgtest;

namespace {

// A picture of few colours (GIF keeps them exactly) with opaque alpha.
std::vector<std::uint32_t> fewColours(int w, int h)
{
    // Width and height are widened to size_t before multiplying, so the element count cannot
    // overflow int.
    std::vector<std::uint32_t> p(size_t(w) * size_t(h));
    // The first channel steps by 40 every three columns, the second by 30 each row, and the third
    // alternates 0 and 200 as a checkerboard. For 37 x 8, x / 3 runs 0 to 12 and gives 13
    // first-channel values that stay distinct after the % 256 wrap (480 % 256 = 224). The second
    // channel has 8 values and the third has 2.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[size_t(y) * size_t(w) + size_t(x)] = bgra((x / 3) * 40 % 256, y * 30 % 256, (x + y) % 2 * 200);
    return p;
}

// Clears the top byte of each pixel, so two pictures compare equal when only their alpha differs.
std::vector<std::uint32_t> rgbOnly(const std::vector<std::uint32_t>& p)
{
    std::vector<std::uint32_t> out(p.size());
    for (size_t i = 0; i < p.size(); ++i) out[i] = p[i] & 0xFFFFFFu;
    return out;
}

} // namespace

TEST(MoreFormats, SingleLayerRoundTrips)
{
    // One save to try: the format, a file name in the scratch directory, and at most one save
    // option with its value.
    struct Row {
        GImageFormat format;
        const char* file;
        const char* option; // an Int or Bool save option to set, or null
        int value;
    } rows[] = {
        {GFormat::TGA, "a.tga", "Compression", 0}, {GFormat::TGA, "b.tga", "Compression", 1},
        {GFormat::PCX, "a.pcx", nullptr, 0},       {GFormat::PPM, "a.ppm", "BinaryEncoding", 1},
        {GFormat::PPM, "b.ppm", "BinaryEncoding", 0}, {GFormat::RAS, "a.ras", nullptr, 0},
        {GFormat::PSD, "a.psd", "Compression", 1}, {GFormat::GIF, "a.gif", "Compression", 0},
        {GFormat::GIF, "b.gif", "Compression", 1}, {GFormat::GIF, "c.gif", "Compression", 2},
        {GFormat::ICO, "a.ico", nullptr, 0},
    };
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    const int w = 37, h = 8; // 13 x 8 x 2 = 208 colours: GIF keeps every one
    auto pixels = fewColours(w, h);
    // Each row saves the same pixels from a fresh GImage, then reopens the file through the pool,
    // so format detection and decoding are both exercised.
    for (const auto& row : rows) {
        GImage image(&pool);
        image.setFormat(row.format);
        image.addLayer(layerOf(pixels, w, h));
        // Set on every save, but only PCX and PSD are checked for it below.
        image.xDpi = image.yDpi = 150;
        if (row.option) {
            GParamSet* options = image.saveOptions();
            ASSERT_NE(options, nullptr) << row.file;
            // BinaryEncoding is the only Bool option in the table; every other named option is set
            // as an Int.
            if (std::string(row.option) == "BinaryEncoding")
                options->setBool(row.option, row.value != 0);
            else
                options->setInt(row.option, row.value);
        }
        ASSERT_EQ(image.save(dir.file(row.file).c_str()), IoResult::Ok) << row.file;
        Loaded back = openAndLoad(pool, dir.file(row.file));
        ASSERT_EQ(back.openResult, IoResult::Ok) << row.file;
        ASSERT_EQ(back.loadResult, IoResult::Ok) << row.file;
        EXPECT_EQ(back.format, row.format) << row.file;
        // A single-layer save must come back as exactly one layer before its pixels are compared.
        ASSERT_EQ(back.pixels.size(), 1u);
        // Colours only, since alpha is not kept by every format in the table.
        EXPECT_EQ(rgbOnly(back.pixels[0]), rgbOnly(pixels)) << row.file;
    }
    // PCX and PSD keep the resolution.
    EXPECT_EQ(openAndLoad(pool, dir.file("a.pcx")).xDpi, 150u);
    EXPECT_EQ(openAndLoad(pool, dir.file("a.psd")).yDpi, 150u);
    // A greymap keeps the mean of the three channels.
    std::vector<std::uint32_t> one = {bgra(91, 60, 30)};
    ASSERT_EQ(saveAs(pool, GFormat::PGM, dir.file("g.pgm"), one, 1, 1), IoResult::Ok);
    // The mean of 91, 60 and 30 is 181 / 3 = 60.33. It comes back as 60 in all three channels.
    EXPECT_EQ(openAndLoad(pool, dir.file("g.pgm")).pixels[0][0], bgra(60, 60, 60));
}

TEST(MoreFormats, LayeredPhotoshopThroughTheImage)
{
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    auto bg = gradient(6, 4);
    // Every pixel has alpha 128, so the exact comparison below shows that partial alpha survives.
    std::vector<std::uint32_t> obj(4, bgra(1, 2, 3, 128));
    GImage image(&pool);
    image.setFormat(GFormat::PSD);
    image.addLayer(layerOf(bg, 6, 4));
    GLayerDesc o = layerOf(obj, 2, 2);
    // The second layer starts one row above the first and sets every attribute that is compared
    // after loading. Each attribute is given a value that no default would produce.
    o.x = 3, o.y = -1, o.name = "Label", o.transparency = 50, o.mixOp = 7, o.visible = false;
    image.addLayer(o);
    ASSERT_EQ(image.save(dir.file("l.psd").c_str()), IoResult::Ok);
    Loaded back = openAndLoad(pool, dir.file("l.psd"));
    ASSERT_EQ(back.loadResult, IoResult::Ok);
    // Both layers must come back, in the order they were added.
    ASSERT_EQ(back.layers.size(), 2u);
    EXPECT_EQ(back.layers[1].x, 3);
    EXPECT_EQ(back.layers[1].y, -1);
    EXPECT_STREQ(back.layers[1].name.c_str(), "Label");
    EXPECT_EQ(back.layers[1].transparency, 50);
    EXPECT_EQ(back.layers[1].mixOp, 7);
    EXPECT_FALSE(back.layers[1].visible);
    EXPECT_EQ(back.pixels[1], obj); // alpha kept: the format supports it
    // The background layer is compared whole, alpha included.
    EXPECT_EQ(back.pixels[0], bg);
}

TEST(MoreFormats, ProbingAndForeignFiles)
{
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    auto px = fewColours(5, 4);
    // Renaming to .dat removes the extension hint, so the PSD must be found from its contents
    // alone.
    ASSERT_EQ(saveAs(pool, GFormat::PSD, dir.file("p.psd"), px, 5, 4), IoResult::Ok);
    std::filesystem::rename(dir.file("p.psd"), dir.file("p.dat"));
    EXPECT_EQ(openAndLoad(pool, dir.file("p.dat")).format, GFormat::PSD);

    // A foreign file named .gif: 13, the kit's error text, and no decoded picture afterwards.
    GImage image(&pool);
    // Anymap text under a .gif name. The loader picked by the extension rejects the signature at
    // open.
    dir.write("x.gif", "P6 1 1 255 abc");
    EXPECT_EQ(image.open(dir.file("x.gif").c_str()), IoResult::BadSignature);
    // After the failed open, the loader that rejected the file is still current, so its error text
    // can be read.
    ASSERT_NE(image.currentLoader(), nullptr);
    EXPECT_FALSE(image.currentLoader()->errorText.isEmpty());
    // Nothing was decoded by the failed open, so load has no picture to return.
    EXPECT_EQ(image.load(dir.file("x.gif").c_str()), IoResult::NoDecodedImage);
    // The same bytes under a foreign extension are found by probing.
    dir.write("x.dat", "P6 1 1 255 abc");
    EXPECT_EQ(openAndLoad(pool, dir.file("x.dat")).format, GFormat::PPM);

    // A metafile under a foreign extension is never recognised.
    std::string wmf = {char(1), 0, 9, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    wmf += std::string({5, 0, 0, 0, 0x0C, 0x02, 10, 0, 10, 0, 3, 0, 0, 0, 0, 0});
    dir.write("m.wmf", wmf);
    dir.write("m.dat", wmf);
    // Under its own extension the metafile is opened as WMF.
    EXPECT_EQ(openAndLoad(pool, dir.file("m.wmf")).format, GFormat::WMF);
    // The same bytes under .dat match no loader, so open fails with NoLoader.
    EXPECT_EQ(openAndLoad(pool, dir.file("m.dat")).openResult, IoResult::NoLoader);
}

TEST(MoreFormats, EncodingLimitsAndPixelFormats)
{
    GImageLoaderPool pool;
    auto big = fewColours(300, 200);
    auto square = fewColours(255, 255);
    // Builds a GImage with the given number of identical layers and returns what encodingLimits
    // reports for it. Nothing is written to disk.
    auto limits = [&](GImageFormat f, std::vector<std::uint32_t>& px, int w, int h, int layers) {
        GImage image(&pool);
        image.setFormat(f);
        for (int i = 0; i < layers; ++i) image.addLayer(layerOf(px, w, h));
        GEncodingLimits l;
        image.encodingLimits(l);
        return l;
    };
    // Three GIF layers report limits, while three PSD layers, below, report none.
    EXPECT_EQ(limits(GFormat::GIF, square, 10, 10, 3), (GEncodingLimits{{2, 1}, {0, 0}}));
    // 300 x 200 reports a limit for ICO while 255 x 255 reports none. This matches the refused
    // big.ico save at the end of the test.
    EXPECT_EQ(limits(GFormat::ICO, big, 300, 200, 1), (GEncodingLimits{{3, 0}}));
    EXPECT_EQ(limits(GFormat::ICO, square, 255, 255, 1), GEncodingLimits{});
    // A greymap reports a limit even for a 2 x 2 picture.
    EXPECT_EQ(limits(GFormat::PGM, square, 2, 2, 1), (GEncodingLimits{{1, 1}}));
    EXPECT_EQ(limits(GFormat::PSD, square, 2, 2, 3), GEncodingLimits{});

    pmtest::ScratchDir dir;
    ASSERT_EQ(saveAs(pool, GFormat::GIF, dir.file("a.gif"), square, 20, 20), IoResult::Ok);
    ASSERT_EQ(saveAs(pool, GFormat::ICO, dir.file("a.ico"), square, 20, 20), IoResult::Ok);
    // The pixel formats reported on reading differ by format: 108 for this GIF and 32 for this
    // ICO.
    EXPECT_EQ(openAndLoad(pool, dir.file("a.gif")).pixelFormat, 108);
    EXPECT_EQ(openAndLoad(pool, dir.file("a.ico")).pixelFormat, 32);
    // The size that encodingLimits flagged above is refused at save with CxWriteFailure.
    EXPECT_EQ(saveAs(pool, GFormat::ICO, dir.file("big.ico"), big, 300, 200), IoResult::CxWriteFailure);
}

TEST(MoreFormats, KitPreviewsAreBilinear)
{
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    std::vector<std::uint32_t> px(1000 * 500);
    // Columns 0 to 504 are black and 505 to 999 are white, so the edge falls inside preview column
    // 50.
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 1000; ++x) px[size_t(y) * 1000 + size_t(x)] = x < 505 ? bgra(0, 0, 0) : bgra(255, 255, 255);
    ASSERT_EQ(saveAs(pool, GFormat::GIF, dir.file("wide.gif"), px, 1000, 500), IoResult::Ok);
    std::vector<std::uint32_t> box(100 * 100, 0x12345678u);
    // Asks for at most 100 x 100. The box is prefilled with a marker value, so any pixel the
    // preview leaves alone can be told apart.
    GPreviewRequest preview{100, 100, box.data()};
    GImage image(&pool);
    ASSERT_EQ(image.open(dir.file("wide.gif").c_str(), &preview), IoResult::Ok);
    // 1000 x 500 scaled to 100 wide keeps its 2:1 shape: 100 x 50.
    EXPECT_EQ(preview.width, 100);
    EXPECT_EQ(preview.height, 50);
    EXPECT_EQ(box[10], 0u);                   // black, alpha 0
    EXPECT_EQ(box[90], 0x00FFFFFFu);          // white, alpha 0
    EXPECT_EQ(box[100 * 50], 0x12345678u);    // below the preview: untouched
    // Preview column 50 covers source columns 500 to 509: half black, half white.
    EXPECT_NEAR(double(box[50] & 0xFF), 127.5, 20.0);
}

namespace {

// Returns a zero-filled file of the given size, with a marker at offset 2048 and the orientation
// byte at offset 72. The size must be at least 2055, or the marker is written past the end of the
// string.
std::string photoCd(size_t size, int orientation)
{
    std::string f(size, '\0');
    std::memcpy(&f[2048], "PCD_IPI", 7);
    f[72] = char(orientation);
    return f;
}

} // namespace

TEST(MoreFormats, PhotoCdResolutionsAndOrientation)
{
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    // A file of exactly the base size with orientation byte 0x05. It opens as a single layer 512
    // wide and 768 high.
    dir.write("base.pcd", photoCd(codec::kPcdBaseFileSize, 0x05));
    GImage image(&pool);
    ASSERT_EQ(image.open(dir.file("base.pcd").c_str()), IoResult::Ok);
    ASSERT_EQ(image.layers.size(), 1u);
    EXPECT_EQ(image.layers[0].width, 512u);
    EXPECT_EQ(image.layers[0].height, 768u);
    EXPECT_EQ(image.pixelFormat, 24);
    // After open, the load options report LimitResolution as true.
    GParamSet* options = image.loadOptions();
    ASSERT_NE(options, nullptr);
    bool limit = false;
    ASSERT_TRUE(options->getBool("LimitResolution", limit));
    EXPECT_TRUE(limit);

    // The caller gives the descriptor the chosen resolution's size (turned for portrait).
    std::vector<std::uint32_t> px(256 * 384);
    image.layers[0].width = 256, image.layers[0].height = 384;
    image.layers[0].pixels = px.data();
    image.layers[0].pixelFormat = 32;
    // Resolution 2 loads into this descriptor.
    options->setInt("Resolution", 2);
    EXPECT_EQ(image.load(dir.file("base.pcd").c_str()), IoResult::Ok);
    options->setInt("Resolution", 4);
    // With Resolution 4 the load fails with ReadWriteFailure on this base-size file.
    EXPECT_EQ(image.load(dir.file("base.pcd").c_str()), IoResult::ReadWriteFailure);
    options->setInt("Resolution", 0);
    // Resolution 0 is refused as an option rather than as a read failure.
    EXPECT_EQ(image.load(dir.file("base.pcd").c_str()), IoResult::BadOption);

    // A file that carries the same marker but is 700000 bytes long is refused at open with
    // Unsupported.
    dir.write("short.pcd", photoCd(700000, 0));
    EXPECT_EQ(openAndLoad(pool, dir.file("short.pcd")).openResult, IoResult::Unsupported);
}

TEST(MoreFormats, FailedStreamWritesAreReported)
{
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    auto px = fewColours(4, 4);
    // A one-byte file. The stream over it is built with both flags 0, and every write through that
    // stream is expected to fail with ReadWriteFailure.
    dir.write("ro", "x");
    for (GImageFormat f : {GFormat::TGA, GFormat::PCX, GFormat::PPM, GFormat::PGM, GFormat::RAS, GFormat::PSD}) {
        std::unique_ptr<GImageLoader> loader(pool.createLoader(f));
        // Each of these formats must come from the pool as a GStreamImageLoader, so that write can
        // be handed a stream directly.
        auto* streamLoader = dynamic_cast<GStreamImageLoader*>(loader.get());
        ASSERT_NE(streamLoader, nullptr);
        GImage image(&pool);
        image.addLayer(layerOf(px, 4, 4));
        GFileStream readOnly(dir.file("ro").c_str(), 0, 0);
        EXPECT_EQ(streamLoader->write(readOnly, image), IoResult::ReadWriteFailure) << int(f);
        // Two layers where one is wanted, and a layer that is not 32-bit.
        if (f != GFormat::PSD) {
            image.addLayer(layerOf(px, 4, 4));
            // The stream would fail any write, so WrongLayerCount must be reported before writing
            // starts.
            EXPECT_EQ(streamLoader->write(readOnly, image), IoResult::WrongLayerCount) << int(f);
        }
        GImage notArgb(&pool);
        GLayerDesc l = layerOf(px, 4, 4);
        l.pixelFormat = 24;
        notArgb.addLayer(l);
        // The same holds for the 24-bit layer: WrongPixelFormat has to come ahead of the stream
        // failure.
        EXPECT_EQ(streamLoader->write(readOnly, notArgb), IoResult::WrongPixelFormat) << int(f);
    }
}

TEST(MoreFormats, FilesLongerThanTheHeaderHeadAreReadThroughTheStream)
{
    // Pixel data beyond the first 64 KiB comes from the stream as the rows are decoded.
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    // 211 x 150 = 31,650 pixels. Even at 3 bytes a pixel that is 94,950 bytes, well past the 64
    // KiB head.
    const int w = 211, h = 150;
    auto pixels = gradient(w, h);
    struct Row {
        GImageFormat format;
        const char* file;
        bool binary;
    } rows[] = {{GFormat::TGA, "big.tga", true}, {GFormat::RAS, "big.ras", true},
                {GFormat::PPM, "big.ppm", true}, {GFormat::PPM, "text.ppm", false}};
    for (const auto& row : rows) {
        GImage image(&pool);
        image.setFormat(row.format);
        image.addLayer(layerOf(pixels, w, h));
        // Only the anymap takes BinaryEncoding. Its text row checks that the text path also reads
        // beyond the head.
        if (row.format == GFormat::PPM) image.saveOptions()->setBool("BinaryEncoding", row.binary);
        ASSERT_EQ(image.save(dir.file(row.file).c_str()), IoResult::Ok);
        Loaded back = openAndLoad(pool, dir.file(row.file));
        ASSERT_EQ(back.loadResult, IoResult::Ok) << row.file;
        EXPECT_EQ(back.pixels[0], pixels) << row.file;
        // A preview needs the whole file: its last row comes from the end of the data.
        std::vector<std::uint32_t> box(64 * 64, 0);
        GPreviewRequest preview{64, 64, box.data()};
        GImage image2(&pool);
        ASSERT_EQ(image2.open(dir.file(row.file).c_str(), &preview), IoResult::Ok) << row.file;
        EXPECT_EQ(preview.width, 64);
        // Fitting 211 x 150 into 64 wide gives 150 * 64 / 211 = 45.5, so 45 rows.
        EXPECT_EQ(preview.height, 45);
        // The expected pixel uses 16.16 fixed-point steps. ystep = (150 << 16) / 45 = 218453, so
        // preview row 44 maps to source row 146. xstep = (211 << 16) / 64 = 216064, so preview
        // column 63 maps to source column 207.
        const std::uint64_t ystep = (std::uint64_t(h) << 16) / 45, xstep = (std::uint64_t(w) << 16) / 64;
        size_t sy = size_t((44 * ystep) >> 16), sx = size_t((63 * xstep) >> 16);
        // Alpha is masked out because the preview's alpha is not what is being tested.
        EXPECT_EQ(box[44 * 64 + 63] & 0xFFFFFF, pixels[sy * w + sx] & 0xFFFFFF) << row.file;
    }
    // A truncated copy: what is there is read, the rest repeats the last row, nothing fails.
    std::string whole = pmtest::ScratchDir::read(dir.file("big.ppm"));
    // Keeps the first 70,000 bytes, so the header and the top rows survive and the lower rows are
    // missing.
    dir.write("cut.ppm", whole.substr(0, 70000));
    Loaded cut = openAndLoad(pool, dir.file("cut.ppm"));
    ASSERT_EQ(cut.loadResult, IoResult::Ok);
    // Only the first pixel is compared, since it lies in the part that was kept.
    EXPECT_EQ(cut.pixels[0][0], pixels[0]);
}

TEST(MoreFormats, PcxSavesOnlySizesItsSignedCornersCanHold)
{
    // xmax and ymax are signed 16-bit numbers: 32768 pixels (xmax 32767) is the widest a file can
    // say; a wider picture must be refused, not written as a file that no longer opens.
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    struct Row {
        int w, h;
        bool fits;
    } rows[] = {{32768, 1, true}, {1, 32768, true}, {32769, 1, false}, {1, 32769, false}};
    for (const auto& row : rows) {
        std::vector<std::uint32_t> px(size_t(row.w) * size_t(row.h));
        // Values vary along the row, so a pixel moved to the wrong place would change the
        // comparison.
        for (size_t i = 0; i < px.size(); ++i) px[i] = bgra(unsigned(i % 251), unsigned(i % 7) * 30, 9);
        GImage image(&pool);
        image.setFormat(GFormat::PCX);
        image.addLayer(layerOf(px, row.w, row.h));
        std::string name = dir.file("wide.pcx");
        // Removed before every row, so the exists check below sees only what this save left
        // behind.
        std::filesystem::remove(name);
        if (!row.fits) {
            // Refused with BadHeader, and no partial file may remain.
            EXPECT_EQ(image.save(name.c_str()), IoResult::BadHeader) << row.w << " x " << row.h;
            EXPECT_FALSE(std::filesystem::exists(name)) << row.w << " x " << row.h;
            continue;
        }
        ASSERT_EQ(image.save(name.c_str()), IoResult::Ok) << row.w << " x " << row.h;
        Loaded back = openAndLoad(pool, name);
        ASSERT_EQ(back.loadResult, IoResult::Ok) << row.w << " x " << row.h;
        ASSERT_EQ(back.pixels.size(), 1u);
        EXPECT_EQ(rgbOnly(back.pixels[0]), rgbOnly(px)) << row.w << " x " << row.h;
    }
}
