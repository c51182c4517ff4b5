// The JPEG loader: colour spaces, resolution, round trips with Exif, previews and lossless turns.
#include "imageio/loaders/GImageLoaderJPG.h"

#include "imageio/exif/ExifTags.h"
#include "imageio/exif/JpegFileTransform.h"
#include "tests/imageio/ImageioTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace imgtest;

namespace {

std::vector<std::uint32_t> solid(int w, int h, std::uint32_t colour) {
    return std::vector<std::uint32_t>(std::size_t(w) * h, colour);
}

bool near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// A JPEG of w x h whose Exif block carries an Exif IFD with the size entries and, when given, a thumbnail.
std::string photoWithExif(const std::vector<std::uint32_t>& px, int w, int h, const std::string& thumb) {
    TiffBuilder b(false);
    b.ifds.push_back({TiffBuilder::ascii(271, "Camera")});
    b.exif = {b.longs(40962, {std::uint32_t(w)}), b.longs(40963, {std::uint32_t(h)})};
    b.thumbnail.assign(thumb.begin(), thumb.end());
    return withExif(turboJpeg(px, w, h), b.app1());
}

// A JPEG file decoded by TurboJPEG with the accurate DCT, as 32-bit pixels (blue, green, red, x);
// empty when it does not decode.
std::vector<std::uint32_t> turboDecoded(const std::string& file, int w, int h) {
    std::vector<std::uint32_t> px(std::size_t(w) * h, 0);
    tjhandle t = tjInitDecompress();
    const int r = tjDecompress2(t, reinterpret_cast<const unsigned char*>(file.data()), file.size(),
                                reinterpret_cast<unsigned char*>(px.data()), w, 0, h, TJPF_BGRX, TJFLAG_ACCURATEDCT);
    tjDestroy(t);
    return r == 0 ? px : std::vector<std::uint32_t>();
}

} // namespace

TEST(JpegLoader, ColourSpacesGivePixelFormatsAndConvertToBlueGreenRed) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    // Grey: one component, 208, the grey value in all three channels.
    std::vector<std::uint8_t> grey(16 * 8, 90);
    tjhandle t = tjInitCompress();
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    ASSERT_EQ(tjCompress2(t, grey.data(), 16, 0, 8, TJPF_GRAY, &buf, &size, TJSAMP_GRAY, 100, 0), 0);
    dir.write("grey.jpg", std::string(reinterpret_cast<char*>(buf), size));
    // CMYK: four components, 400; stored (inverted) c, m, y, k give red = k x c / 255 and so on.
    std::vector<std::uint8_t> cmyk;
    for (int i = 0; i < 16 * 8; ++i)
        cmyk.insert(cmyk.end(), {200, 100, 50, 255});
    tjFree(buf);
    buf = nullptr;
    ASSERT_EQ(tjCompress2(t, cmyk.data(), 16, 0, 8, TJPF_CMYK, &buf, &size, TJSAMP_444, 100, 0), 0);
    dir.write("cmyk.jpg", std::string(reinterpret_cast<char*>(buf), size));
    tjFree(buf);
    tjDestroy(t);

    Loaded g = openAndLoad(pool, dir.file("grey.jpg"));
    ASSERT_EQ(g.loadResult, IoResult::Ok);
    EXPECT_EQ(g.pixelFormat, 208);
    for (std::uint32_t p : g.pixels[0])
        ASSERT_TRUE(near(p, bgra(90, 90, 90), 1)) << std::hex << p;

    Loaded c = openAndLoad(pool, dir.file("cmyk.jpg"));
    ASSERT_EQ(c.loadResult, IoResult::Ok);
    EXPECT_EQ(c.pixelFormat, 400);
    for (std::uint32_t p : c.pixels[0])
        ASSERT_TRUE(near(p, bgra(50, 100, 200), 2)) << std::hex << p;
    EXPECT_EQ(c.pixels[0][0] >> 24, 255u); // GImage makes the picture opaque
    JpegRgb rgb = cmykToRgb(200, 100, 50, 128);
    EXPECT_EQ(rgb.red, 100);
    EXPECT_EQ(rgb.green, 50);
    EXPECT_EQ(rgb.blue, 25);
}

TEST(JpegLoader, ResolutionFromTheJfifDensity) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    std::vector<std::uint32_t> px = gradient(8, 8);
    struct Case {
        int unit, density;
        std::uint32_t dpi;
    } cases[] = {{2, 28, 71}, {1, 300, 300}, {0, 1, 0}, {3, 50, 0}};
    for (const Case& c : cases) {
        std::string jpeg = turboJpeg(px, 8, 8);
        ASSERT_EQ(jpeg.substr(6, 4), "JFIF");
        jpeg[13] = char(c.unit);
        jpeg[14] = char(c.density >> 8);
        jpeg[15] = char(c.density & 0xFF);
        jpeg[16] = char(c.density >> 8);
        jpeg[17] = char(c.density & 0xFF);
        GImage image(&pool);
        ASSERT_EQ(image.open(dir.write("d.jpg", jpeg).c_str()), IoResult::Ok);
        EXPECT_EQ(image.xDpi, c.dpi) << "unit " << c.unit;
        EXPECT_EQ(image.yDpi, c.dpi) << "unit " << c.unit;
    }
}

TEST(JpegLoader, SavesBaselineWithoutChromaSubsamplingAndReadsBack) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    std::vector<std::uint32_t> px = gradient(64, 48);
    ASSERT_EQ(saveAs(pool, GFormat::JPG, dir.file("a.jpg"), px, 64, 48, 300), IoResult::Ok);
    const std::string file = pmtest::ScratchDir::read(dir.file("a.jpg"));
    tjhandle t = tjInitDecompress();
    int w = 0, h = 0, sub = -1, cs = -1;
    ASSERT_EQ(tjDecompressHeader3(t, reinterpret_cast<const unsigned char*>(file.data()), file.size(), &w, &h, &sub, &cs), 0);
    tjDestroy(t);
    EXPECT_EQ(sub, TJSAMP_444);
    EXPECT_NE(file.find(std::string("\xFF\xC0", 2)), std::string::npos); // baseline frame
    EXPECT_EQ(file.find(std::string("\xFF\xC2", 2)), std::string::npos);
    EXPECT_EQ(file.substr(6, 4), "JFIF");
    EXPECT_EQ(file[13], 1); // dots per inch
    EXPECT_EQ((unsigned char)file[14] << 8 | (unsigned char)file[15], 300);

    Loaded back = openAndLoad(pool, dir.file("a.jpg"));
    ASSERT_EQ(back.loadResult, IoResult::Ok);
    EXPECT_EQ(back.pixelFormat, 24);
    EXPECT_EQ(back.xDpi, 300u);
    for (std::size_t i = 0; i < px.size(); ++i)
        ASSERT_TRUE(near(back.pixels[0][i], px[i], 12)) << i;

    // Progressive on request.
    pool.saveOptions(GFormat::JPG)->setBool("Progressive", true);
    ASSERT_EQ(saveAs(pool, GFormat::JPG, dir.file("p.jpg"), px, 64, 48), IoResult::Ok);
    EXPECT_NE(pmtest::ScratchDir::read(dir.file("p.jpg")).find(std::string("\xFF\xC2", 2)), std::string::npos);
}

TEST(JpegLoader, KeepsTheExifBlockWithNewSizesAndThumbnail) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    std::vector<std::uint32_t> big = gradient(320, 200);
    std::vector<std::uint32_t> thumbPx = solid(160, 100, bgra(0, 0, 255));
    const std::string source = dir.write("exif.jpg", photoWithExif(big, 320, 200, turboJpeg(thumbPx, 160, 100)));

    GImage in(&pool);
    in.readExif = true;
    ASSERT_EQ(in.open(source.c_str()), IoResult::Ok);
    std::unique_ptr<ExifTags> tags(in.exif);
    ASSERT_NE(tags, nullptr);
    EXPECT_STREQ(tags->mainMap.find(271)->value.c_str(), "Camera");

    // Save a smaller edit with the tags: the APP1 segment comes right behind SOI and no JFIF header.
    std::vector<std::uint32_t> edit = solid(100, 80, bgra(255, 0, 0));
    GImage out(&pool);
    out.setFormat(GFormat::JPG);
    out.addLayer(layerOf(edit, 100, 80));
    out.exif = tags.get();
    ASSERT_EQ(out.save(dir.file("edit.jpg").c_str()), IoResult::Ok);
    EXPECT_STREQ(tags->mainMap.find(40962)->value.c_str(), "100");
    const std::string saved = pmtest::ScratchDir::read(dir.file("edit.jpg"));
    EXPECT_EQ(saved.substr(2, 2), std::string("\xFF\xE1", 2));
    EXPECT_EQ(saved.substr(6, 4), "Exif");
    EXPECT_EQ(saved.find("JFIF"), std::string::npos);

    GImage again(&pool);
    again.readExif = true;
    ASSERT_EQ(again.open(dir.file("edit.jpg").c_str()), IoResult::Ok);
    std::unique_ptr<ExifTags> reread(again.exif);
    ASSERT_NE(reread, nullptr);
    EXPECT_STREQ(reread->mainMap.find(40962)->value.c_str(), "100 pixels");
    EXPECT_STREQ(reread->mainMap.find(40963)->value.c_str(), "80 pixels");
    // The thumbnail was made from the new pixels: 100 x 80 fits 160 x 120 and keeps its size.
    const int offset = reread->thumbnailFileOffset();
    ASSERT_GT(offset, 0);
    int tw = 0, th = 0;
    ASSERT_TRUE(jpegSize(saved.substr(std::size_t(offset)), tw, th));
    EXPECT_EQ(tw, 100);
    EXPECT_EQ(th, 80);
    const int segmentEnd = 4 + ((unsigned char)saved[4] << 8 | (unsigned char)saved[5]);
    EXPECT_EQ(std::string(reread->thumbnailMap.find(514)->value.c_str()), std::to_string(segmentEnd - offset) + " bytes");

    // With "HoldExif" off the tags are not written; a JFIF header with the resolution is.
    GImage plain(&pool);
    plain.setFormat(GFormat::JPG);
    plain.addLayer(layerOf(edit, 100, 80));
    plain.exif = tags.get();
    plain.xDpi = plain.yDpi = 96;
    plain.saveOptions()->setBool("HoldExif", false);
    ASSERT_EQ(plain.save(dir.file("plain.jpg").c_str()), IoResult::Ok);
    const std::string p = pmtest::ScratchDir::read(dir.file("plain.jpg"));
    EXPECT_EQ(p.find("Exif"), std::string::npos);
    EXPECT_EQ(p.substr(6, 4), "JFIF");
}

TEST(JpegLoader, PreviewsComeFromTheThumbnailOrByScaling) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    // A blue 4000 x 3000 photo with a red 160 x 120 thumbnail tells the two sources apart.
    const std::uint32_t blue = bgra(255, 0, 0), red = bgra(0, 0, 255);
    std::vector<std::uint32_t> photo = solid(4000, 3000, blue);
    std::vector<std::uint32_t> thumb = solid(160, 120, red);
    const std::string path = dir.write("photo.jpg", photoWithExif(photo, 4000, 3000, turboJpeg(thumb, 160, 120)));
    struct Case {
        int box;
        int w, h;
        std::uint32_t colour;
    } cases[] = {{100, 100, 75, red}, {200, 200, 150, blue},
                 // Decoded at an eighth, the preview is the decoded picture itself.
                 {500, 500, 375, blue}};
    for (const Case& c : cases) {
        std::vector<std::uint32_t> buffer(std::size_t(c.box) * c.box, 0x12345678u);
        GPreviewRequest request{c.box, c.box, buffer.data()};
        GImage image(&pool);
        ASSERT_EQ(image.open(path.c_str(), &request), IoResult::Ok);
        EXPECT_EQ(image.exif, nullptr); // read for the thumbnail only
        ASSERT_EQ(image.layers.size(), 1u);
        EXPECT_EQ(image.layers[0].width, 4000u);
        EXPECT_EQ(request.width, c.w);
        EXPECT_EQ(request.height, c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_TRUE(near(buffer[std::size_t(y) * c.box + x], c.colour & 0xFFFFFF, 8) &&
                            buffer[std::size_t(y) * c.box + x] >> 24 == 0)
                    << c.box << " at " << x << "," << y << ": " << std::hex << buffer[std::size_t(y) * c.box + x];
        EXPECT_EQ(buffer[std::size_t(c.h) * c.box], 0x12345678u); // rows below the preview untouched
    }
}

TEST(JpegLoader, AnExifThumbnailIsTakenOnlyFromWithinItsBlock) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    // A blue photo with a red thumbnail: which of the two a preview shows tells them apart.
    const std::uint32_t blue = bgra(255, 0, 0), red = bgra(0, 0, 255);
    const std::string thumb = turboJpeg(solid(160, 120, red), 160, 120);
    const std::string good = photoWithExif(solid(800, 600, blue), 800, 600, thumb);
    // The thumbnail ends the block, in IFD1 as 513 (its offset in the TIFF structure, which starts
    // 12 bytes into the file) and 514 (its length); both entries are LONGs in little-endian order.
    const std::size_t tiffStart = 12;
    const std::size_t tiffLength = ((unsigned char)good[4] << 8 | (unsigned char)good[5]) - 8;
    const std::size_t thumbAt = tiffLength - thumb.size();
    auto valueField = [&](std::uint16_t tag) {
        const std::string entry = {char(tag & 0xFF), char(tag >> 8), 4, 0, 1, 0, 0, 0};
        const std::size_t at = good.find(entry, tiffStart);
        EXPECT_NE(at, std::string::npos) << tag;
        return at + entry.size();
    };
    auto with = [&](std::uint16_t tag, std::uint32_t value) {
        std::string file = good;
        const std::size_t at = valueField(tag);
        for (int i = 0; i < 4; ++i)
            file[at + std::size_t(i)] = char(value >> (8 * i));
        return file;
    };
    // Beyond its block the thumbnail is not looked for: the photo's own pixels make the preview.
    struct Case {
        const char* name;
        std::string file;
        std::uint32_t colour;
    } cases[] = {
        {"as written", good, red},
        {"a stated length a little short of the thumbnail", with(514, std::uint32_t(thumb.size() - 10)), red},
        {"a stated length one byte past the block", with(514, std::uint32_t(thumb.size() + 1)), blue},
        {"the largest stated length", with(514, 0xFFFFFFFFu), blue},
        {"a stated length of 0", with(514, 0), blue},
        {"an offset at the block's last byte", with(513, std::uint32_t(tiffLength - 1)), blue},
        {"an offset just past the block", with(513, std::uint32_t(tiffLength)), blue},
        {"the largest offset", with(513, 0xFFFFFFFFu), blue},
        {"an offset that the length then carries past the block", with(513, std::uint32_t(thumbAt + 2)), blue},
    };
    for (const Case& c : cases) {
        const std::string path = dir.write("photo.jpg", c.file);
        constexpr int box = 100;
        std::vector<std::uint32_t> buffer(std::size_t(box) * box, 0x12345678u);
        GPreviewRequest request{box, box, buffer.data()};
        GImage image(&pool);
        ASSERT_EQ(image.open(path.c_str(), &request), IoResult::Ok) << c.name;
        ASSERT_EQ(image.layers.size(), 1u) << c.name;
        EXPECT_EQ(image.layers[0].width, 800u) << c.name;
        ASSERT_EQ(request.width, 100) << c.name;
        ASSERT_EQ(request.height, 75) << c.name;
        for (int y = 0; y < request.height; ++y)
            for (int x = 0; x < request.width; ++x)
                ASSERT_TRUE(near(buffer[std::size_t(y) * box + x], c.colour & 0xFFFFFF, 8))
                    << c.name << " at " << x << "," << y << ": " << std::hex << buffer[std::size_t(y) * box + x];
    }
}

TEST(JpegLoader, PreviewsDecodeAtAHalvingScaleAndSampleItsNearestPixels) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    // Noise under 4:2:0, so that each decoding scale gives other pixels; the reference is TurboJPEG
    // decoding with the same fast transform and plain upsampling at the scale named in each row,
    // then sampled by nearest neighbour to the preview's size.
    const auto noise = [](int w, int h, unsigned seed) {
        std::vector<std::uint32_t> p(std::size_t(w) * h);
        std::minstd_rand random(seed);
        for (std::uint32_t& v : p)
            v = 0xFF000000u | (std::uint32_t(random()) & 0xFFFFFFu);
        return p;
    };
    struct Case {
        const char* what;
        int w, h;        // the picture decoded for the preview
        bool thumbnail;  // carried as the Exif thumbnail of a larger photo
        int boxW, boxH;
        int denom;       // the scale it decodes at: 1 / denom
    } cases[] = {
        {"a camera thumbnail for a browser cell", 160, 120, true, 90, 74, 1},
        {"the same picture as a file of its own", 160, 120, false, 90, 74, 1},
        {"a third of the picture", 500, 400, false, 150, 120, 2},
        {"a fifth", 500, 400, false, 100, 80, 4},
        {"a tenth", 1000, 800, false, 100, 80, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string coded = turboJpeg(noise(c.w, c.h, unsigned(c.w + c.h)), c.w, c.h, 90, TJSAMP_420);
        const std::string file =
            c.thumbnail ? photoWithExif(solid(1600, 1200, bgra(255, 0, 0)), 1600, 1200, coded) : coded;
        const std::string path = dir.write("preview.jpg", file);

        const int sw = (c.w + c.denom - 1) / c.denom, sh = (c.h + c.denom - 1) / c.denom;
        std::vector<unsigned char> rgb(std::size_t(sw) * sh * 3);
        tjhandle t = tjInitDecompress();
        const int decoded = tjDecompress2(t, reinterpret_cast<const unsigned char*>(coded.data()), coded.size(),
                                          rgb.data(), sw, 0, sh, TJPF_RGB, TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE);
        tjDestroy(t);
        ASSERT_EQ(decoded, 0);

        std::vector<std::uint32_t> buffer(std::size_t(c.boxW) * c.boxH, 0x12345678u);
        GPreviewRequest request{c.boxW, c.boxH, buffer.data()};
        GImage image(&pool);
        ASSERT_EQ(image.open(path.c_str(), &request), IoResult::Ok);
        GPreviewRequest expected{c.boxW, c.boxH, nullptr};
        previewSize(expected, std::uint32_t(sw), std::uint32_t(sh));
        ASSERT_EQ(request.width, expected.width);
        ASSERT_EQ(request.height, expected.height);
        int wrong = 0;
        for (int y = 0; y < request.height; ++y)
            for (int x = 0; x < request.width; ++x) {
                const std::size_t sy = std::size_t((std::uint64_t(y) * ((std::uint64_t(sh) << 16) / request.height)) >> 16);
                const std::size_t sx = std::size_t((std::uint64_t(x) * ((std::uint64_t(sw) << 16) / request.width)) >> 16);
                const unsigned char* s = &rgb[(sy * std::size_t(sw) + sx) * 3];
                const std::uint32_t want = std::uint32_t(s[0]) << 16 | std::uint32_t(s[1]) << 8 | s[2];
                wrong += buffer[std::size_t(y) * c.boxW + x] != want;
            }
        EXPECT_EQ(wrong, 0) << "of " << request.width * request.height << " pixels";
    }
}

TEST(JpegLoader, DamagedFilesGiveCodesAndTruncatedOnesDecodeToTheirEnd) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    std::vector<std::uint32_t> px = gradient(64, 64);
    const std::string jpeg = turboJpeg(px, 64, 64);
    EXPECT_EQ(openAndLoad(pool, dir.write("empty.jpg", "")).openResult, IoResult::CodecError);
    EXPECT_EQ(openAndLoad(pool, dir.write("head.jpg", jpeg.substr(0, 20))).openResult, IoResult::CodecError);
    Loaded cut = openAndLoad(pool, dir.write("cut.jpg", jpeg.substr(0, jpeg.size() / 2)));
    EXPECT_EQ(cut.openResult, IoResult::Ok);
    EXPECT_EQ(cut.loadResult, IoResult::Ok);

    // A stream that cannot take the bytes makes the write fail with the codec's code.
    std::vector<std::uint32_t> noise(64 * 64);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = std::uint32_t(i * 2654435761u);
    GImage image(&pool);
    image.setFormat(GFormat::JPG);
    image.addLayer(layerOf(noise, 64, 64));
    std::vector<char> small(100);
    GMemStream target(small.data(), 100, 2);
    EXPECT_EQ(static_cast<GImageLoaderJPG*>(image.currentLoader())->write(target, image), IoResult::CodecError);
    image.layers[0].pixelFormat = 24;
    EXPECT_EQ(static_cast<GImageLoaderJPG*>(image.currentLoader())->write(target, image), IoResult::WrongPixelFormat);
}

// An application block the decoder does not use is passed over whatever its length against the
// 4096-byte read block: the picture after it decodes as without it. One whose length runs past the
// end of the file is a damaged file, not a picture.
TEST(JpegLoader, UnusedBlocksOfAnyLengthArePassedOver) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    std::vector<std::uint32_t> noise(64 * 48);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = std::uint32_t(i * 2654435761u) >> 8;
    const std::string jpeg = turboJpeg(noise, 64, 48);
    const Loaded plain = openAndLoad(pool, dir.write("plain.jpg", jpeg));
    ASSERT_EQ(plain.loadResult, IoResult::Ok);
    // An APP2 block of `length` (its length field included) with `kept` bytes of it in the file. It
    // holds end-of-image markers, so that landing anywhere inside it but its last byte ends the file.
    auto withBlock = [&](std::size_t length, std::size_t kept) {
        std::string block = {char(0xFF), char(0xE2), char(length >> 8), char(length & 0xFF)};
        for (std::size_t i = 2; i < length; ++i)
            block += char((length - i) % 2 == 0 ? 0xFF : 0xD9);
        block.resize(2 + std::min(length, kept));
        return jpeg.substr(0, 2) + block + (kept >= length ? jpeg.substr(2) : std::string());
    };
    for (std::size_t length : {16u, 4000u, 4092u, 4093u, 4094u, 4100u, 8190u, 9000u, 65535u}) {
        const std::string path = dir.write("block.jpg", withBlock(length, length));
        const Loaded read = openAndLoad(pool, path);
        ASSERT_EQ(read.openResult, IoResult::Ok) << length;
        ASSERT_EQ(read.loadResult, IoResult::Ok) << length;
        EXPECT_TRUE(read.pixels[0] == plain.pixels[0]) << length;

        std::vector<std::uint32_t> buffer(32 * 32, 0);
        GPreviewRequest request{32, 32, buffer.data()};
        GImage image(&pool);
        ASSERT_EQ(image.open(path.c_str(), &request), IoResult::Ok) << length;
        EXPECT_EQ(request.width, 32) << length;
        EXPECT_EQ(request.height, 24) << length;
    }
    for (std::size_t kept : {100u, 5000u, 60000u})
        EXPECT_EQ(openAndLoad(pool, dir.write("cut.jpg", withBlock(65535, kept))).openResult, IoResult::CodecError)
            << kept;
}

// A file many read blocks long decodes exactly as TurboJPEG decodes it, and a copy cut off in the
// middle still loads: the rows before the cut as in the whole file, every pixel defined and opaque.
TEST(JpegLoader, LongFilesDecodeExactlyAndCutOnesKeepTheirFirstRows) {
    constexpr int w = 512, h = 512;
    std::vector<std::uint32_t> noise(std::size_t(w) * h);
    std::uint32_t seed = 7;
    for (std::uint32_t& p : noise) {
        seed = seed * 1664525u + 1013904223u;
        p = seed >> 8;
    }
    const std::string jpeg = turboJpeg(noise, w, h, 90, TJSAMP_420);
    ASSERT_GT(jpeg.size(), 3u * 64 * 1024);
    std::vector<std::uint32_t> expected(noise.size());
    tjhandle t = tjInitDecompress();
    ASSERT_EQ(tjDecompress2(t, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(),
                            reinterpret_cast<unsigned char*>(expected.data()), w, 0, h, TJPF_BGRA, 0),
              0);
    tjDestroy(t);

    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    const Loaded whole = openAndLoad(pool, dir.write("whole.jpg", jpeg));
    ASSERT_EQ(whole.loadResult, IoResult::Ok);
    EXPECT_TRUE(whole.pixels[0] == expected);

    const Loaded cut = openAndLoad(pool, dir.write("cut.jpg", jpeg.substr(0, jpeg.size() * 3 / 5)));
    ASSERT_EQ(cut.loadResult, IoResult::Ok);
    const std::size_t intact = std::size_t(w) * (h / 4);
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + std::ptrdiff_t(intact), cut.pixels[0].begin()));
    EXPECT_TRUE(std::all_of(cut.pixels[0].begin(), cut.pixels[0].end(),
                            [](std::uint32_t p) { return p >> 24 == 0xFF; }));
}

TEST(JpegTransform, TurnsAFileInPlaceLosslessly) {
    pmtest::ScratchDir dir;
    std::vector<std::uint32_t> px = gradient(640, 480);
    TiffBuilder b(false);
    b.ifds.push_back({TiffBuilder::ascii(271, "Camera")});
    const std::string path = dir.write("turn.jpg", withExif(turboJpeg(px, 640, 480), b.app1()));
    ASSERT_TRUE(transformJpegFile(path.c_str(), JpegTransform::Rot90));
    const std::string turned = pmtest::ScratchDir::read(path);
    int w = 0, h = 0;
    ASSERT_TRUE(jpegSize(turned, w, h));
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 640);
    EXPECT_NE(turned.find("Exif"), std::string::npos); // markers are copied

    // A name ending in "~" turns like any other.
    const std::string tilde = dir.write("photo.jp~", turboJpeg(px, 640, 480));
    ASSERT_TRUE(transformJpegFile(tilde.c_str(), JpegTransform::Rot180));
    ASSERT_TRUE(jpegSize(pmtest::ScratchDir::read(tilde), w, h));
    EXPECT_EQ(w, 640);

    // Files left over beside the source, under the names a crashed run or another program may
    // have used, neither block the turn nor are touched; the turned file keeps its mode and no
    // temporary file stays behind.
    const std::string other = dir.write("keep.jpg", turboJpeg(px, 640, 480));
    ASSERT_EQ(chmod(other.c_str(), 0640), 0);
    dir.write("keep.jp~", "precious");
    dir.write("keep.jp_", "precious too");
    for (int turn : {JpegTransform::Rot90, JpegTransform::Rot270, JpegTransform::FlipV}) {
        EXPECT_TRUE(transformJpegFile(other.c_str(), turn)) << turn;
    }
    EXPECT_EQ(pmtest::ScratchDir::read(dir.file("keep.jp~")), "precious");
    EXPECT_EQ(pmtest::ScratchDir::read(dir.file("keep.jp_")), "precious too");
    ASSERT_TRUE(jpegSize(pmtest::ScratchDir::read(other), w, h));
    EXPECT_EQ(w, 640);
    struct stat st {};
    ASSERT_EQ(stat(other.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"keep.jp_", "keep.jpg", "keep.jp~", "photo.jp~", "turn.jpg"}));

    // A damaged file stays as it was and leaves no temporary file.
    const std::string bad = dir.write("bad.jpg", "not a jpeg at all");
    EXPECT_FALSE(transformJpegFile(bad.c_str(), JpegTransform::FlipH));
    EXPECT_EQ(pmtest::ScratchDir::read(bad), "not a jpeg at all");
    EXPECT_FALSE(std::filesystem::exists(dir.file("bad.jp~")));
    EXPECT_FALSE(transformJpegFile("", JpegTransform::FlipH));

    if (geteuid() != 0) { // the superuser may write anything
        const std::string ro = dir.write("ro.jpg", turboJpeg(px, 640, 480));
        ASSERT_EQ(chmod(ro.c_str(), 0444), 0);
        const std::string before = pmtest::ScratchDir::read(ro);
        EXPECT_FALSE(transformJpegFile(ro.c_str(), JpegTransform::Rot90));
        EXPECT_EQ(pmtest::ScratchDir::read(ro), before);

        // A folder that takes no new file: the turn fails and the source stays.
        pmtest::ScratchDir locked;
        const std::string inside = locked.write("in.jpg", turboJpeg(px, 64, 48));
        const std::string original = pmtest::ScratchDir::read(inside);
        ASSERT_EQ(chmod(locked.path().c_str(), 0500), 0);
        EXPECT_FALSE(transformJpegFile(inside.c_str(), JpegTransform::Rot90));
        ASSERT_EQ(chmod(locked.path().c_str(), 0700), 0);
        EXPECT_EQ(pmtest::ScratchDir::read(inside), original);
    }
}

TEST(JpegTransform, ATurnThroughALinkTurnsTheFileItPointsTo) {
    pmtest::ScratchDir dir;
    std::vector<std::uint32_t> px = gradient(64, 48);
    std::filesystem::create_directories(dir.file("real"));
    std::filesystem::create_directories(dir.file("links"));
    const std::string real = dir.write("real/photo.jpg", turboJpeg(px, 64, 48));
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    // A relative link, and a link to that link.
    const std::string link = dir.file("links/photo.jpg"), chain = dir.file("links/again.jpg");
    ASSERT_EQ(symlink("../real/photo.jpg", link.c_str()), 0);
    ASSERT_EQ(symlink("photo.jpg", chain.c_str()), 0);
    const struct {
        const std::string& path;
        int transform, width;
    } cases[] = {{link, JpegTransform::Rot90, 48}, {chain, JpegTransform::Rot90, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(transformJpegFile(c.path.c_str(), c.transform));
        int w = 0, h = 0;
        ASSERT_TRUE(jpegSize(pmtest::ScratchDir::read(real), w, h));
        EXPECT_EQ(w, c.width) << "the file the link points to is turned";
        struct stat st {};
        ASSERT_EQ(lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
        ASSERT_EQ(lstat(chain.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), "../real/photo.jpg");
        ASSERT_EQ(lstat(real.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        // No temporary file stays in either folder.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("real")), {}), 1);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("links")), {}), 2);
    }
    // A link that leads nowhere turns nothing and stays.
    const std::string dangling = dir.file("links/gone.jpg");
    ASSERT_EQ(symlink("../real/gone.jpg", dangling.c_str()), 0);
    EXPECT_FALSE(transformJpegFile(dangling.c_str(), JpegTransform::Rot90));
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_FALSE(std::filesystem::exists(dir.file("real/gone.jpg")));
}

TEST(JpegRoundTrip, GivesTheDecodedFileTheWriterMakesAndKeepsTheSourceAlpha) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    const int w = 40, h = 24;
    std::vector<std::uint32_t> src = gradient(w, h);
    for (std::size_t i = 0; i < src.size(); ++i)
        src[i] = (src[i] & 0xFFFFFFu) | std::uint32_t(i * 7 % 256) << 24;
    for (std::uint8_t progressive : {std::uint8_t(0), std::uint8_t(1)}) {
        // The same pixels saved by the JPEG writer at 72 dpi with the same settings.
        pool.saveOptions(GFormat::JPG)->setInt("Quality", 60);
        pool.saveOptions(GFormat::JPG)->setBool("Progressive", progressive != 0);
        ASSERT_EQ(saveAs(pool, GFormat::JPG, dir.file("s.jpg"), src, w, h, 72), IoResult::Ok);
        const std::string file = pmtest::ScratchDir::read(dir.file("s.jpg"));

        std::vector<std::uint32_t> dst(src.size(), 0);
        int bytes = -1;
        ASSERT_TRUE(jpegRoundTrip(src.data(), dst.data(), w, h, {60, progressive}, bytes, nullptr));
        EXPECT_EQ(bytes, int(file.size())) << int(progressive);
        std::vector<std::uint32_t> expected = turboDecoded(file, w, h);
        ASSERT_EQ(expected.size(), src.size());
        for (std::size_t i = 0; i < src.size(); ++i) {
            EXPECT_EQ(dst[i] >> 24, src[i] >> 24) << i;
            if (progressive)
                ASSERT_TRUE(near(dst[i], src[i], 24)) << i;
            else
                ASSERT_EQ(dst[i] & 0xFFFFFFu, expected[i] & 0xFFFFFFu) << i;
        }
    }
}

// A caller's byte buffer, holding an earlier and larger compression, receives exactly the writer's
// file; the pixels decoded from it are the file's, each with its source alpha, on random input whose
// height is no multiple of the decoder's row blocks.
TEST(JpegRoundTrip, AReusedByteBufferGetsTheWritersBytesAndTheSameResult) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    const int w = 97, h = 37;
    std::mt19937 random(50);
    std::vector<std::uint32_t> src(std::size_t(w) * h);
    for (std::uint32_t& p : src)
        p = std::uint32_t(random());
    std::vector<std::uint8_t> encoded(1 << 20, 0xAB);
    struct Case {
        int quality;
        std::uint8_t progressive;
    } cases[] = {{95, 0}, {40, 0}, {70, 1}, {40, 0}};
    for (const Case& c : cases) {
        pool.saveOptions(GFormat::JPG)->setInt("Quality", c.quality);
        pool.saveOptions(GFormat::JPG)->setBool("Progressive", c.progressive != 0);
        ASSERT_EQ(saveAs(pool, GFormat::JPG, dir.file("r.jpg"), src, w, h, 72), IoResult::Ok);
        const std::string file = pmtest::ScratchDir::read(dir.file("r.jpg"));

        std::vector<std::uint32_t> reused(src.size(), 0), fresh(src.size(), 1);
        int bytes = -1, freshBytes = -1;
        ASSERT_TRUE(jpegRoundTrip(src.data(), reused.data(), w, h, {c.quality, c.progressive}, bytes, nullptr,
                                  &encoded));
        ASSERT_TRUE(jpegRoundTrip(src.data(), fresh.data(), w, h, {c.quality, c.progressive}, freshBytes, nullptr));
        EXPECT_EQ(std::string(encoded.begin(), encoded.end()), file) << c.quality;
        EXPECT_EQ(bytes, int(file.size()));
        EXPECT_EQ(freshBytes, bytes);
        EXPECT_EQ(reused, fresh) << c.quality;

        // The file decoded on its own, then given the source's alpha.
        std::vector<std::uint32_t> expected = turboDecoded(file, w, h);
        ASSERT_EQ(expected.size(), src.size());
        for (std::size_t i = 0; i < src.size(); ++i)
            expected[i] = (expected[i] & 0xFFFFFFu) | (src[i] & 0xFF000000u);
        EXPECT_EQ(reused, expected) << c.quality;
    }
}

TEST(JpegRoundTrip, RefusesWhatItCannotCompress) {
    std::vector<std::uint32_t> a(16, 0xFF102030u), b(16, 0);
    struct Case {
        const std::uint32_t* src;
        std::uint32_t* dst;
        int w, h;
    } cases[] = {{nullptr, b.data(), 4, 4}, {a.data(), nullptr, 4, 4}, {a.data(), b.data(), 0, 4},
                 {a.data(), b.data(), 4, -1}, {a.data(), a.data(), 4, 4}, {a.data(), b.data(), 70000, 1}};
    for (const Case& c : cases) {
        int bytes = -7;
        EXPECT_FALSE(jpegRoundTrip(c.src, c.dst, c.w, c.h, {75, 0}, bytes, nullptr));
        EXPECT_EQ(bytes, -7);
    }
    EXPECT_EQ(b, std::vector<std::uint32_t>(16, 0));
}
