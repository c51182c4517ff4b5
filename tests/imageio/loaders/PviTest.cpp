// The PVI layered format: layers, names, positions, visibility, blend settings and the writer's limits.
#include "imageio/loaders/GImageLoaderPVI.h"

#include "tests/imageio/ImageioTestSupport.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace imgtest;

namespace {

// Builds an object layer from layerOf's pixel descriptor and then sets the position, name,
// visibility, transparency and mix operation that the PVI object record stores.
GLayerDesc object(std::vector<std::uint32_t>& px, int w, int h, int x, int y, const std::string& name, bool visible,
                  int transparency, int mixOp) {
    GLayerDesc l = layerOf(px, w, h);
    l.x = x;
    l.y = y;
    l.name = name.c_str();
    l.visible = visible;
    l.transparency = transparency;
    l.mixOp = mixOp;
    return l;
}

} // namespace

TEST(PviLoader, RoundTripKeepsEveryLayerAndItsSettings) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    std::vector<std::uint32_t> bg = gradient(6, 4, 100);
    std::vector<std::uint32_t> a = gradient(3, 2, 77), b = gradient(2, 2, 0);
    const std::string name64(64, 'n'), name70(70, 'm');
    GImage image(&pool);
    image.setFormat(GFormat::PVI);
    image.addLayer(layerOf(bg, 6, 4));
    image.addLayer(object(a, 3, 2, -10, 2, name64, true, 50, 3));
    image.addLayer(object(b, 2, 2, 4, -1, name70, false, 0, 18));
    image.xDpi = 300;
    image.yDpi = 150;
    ASSERT_EQ(image.save(dir.file("l.pvi").c_str()), IoResult::Ok);

    const std::string file = pmtest::ScratchDir::read(dir.file("l.pvi"));
    // The size is a 13-byte header, plus the 6 x 4 x 4 = 96 background bytes, plus for each object
    // a 76-byte record (12 bytes of fields and a 64-byte name) followed by its pixels (3 x 2 x 4 =
    // 24 and 2 x 2 x 4 = 16), plus one closing byte.
    ASSERT_EQ(file.size(), 13u + 96 + (76 + 24) + (76 + 16) + 1);
    EXPECT_EQ(file.substr(0, 4), "PVID");
    // The first object record starts right after the header and the background pixels.
    const std::size_t rec = 13 + 96;
    EXPECT_EQ(file[rec], 1);
    // Bytes 5 and 6 of the record hold x as a big-endian 16-bit value, so -10 is written as FF F6.
    EXPECT_EQ(file.substr(rec + 5, 2), std::string("\xFF\xF6", 2)); // x = -10
    // Byte 9 of the record is the transparency, here 50.
    EXPECT_EQ(file[rec + 9], 50);
    // The name field runs from record byte 12 to byte 75. A 64-character name fills every byte of
    // it.
    EXPECT_EQ(file[rec + 12 + 63], 'n'); // 64 characters, no terminating zero
    EXPECT_EQ(file.back(), 0);

    Loaded r = openAndLoad(pool, dir.file("l.pvi"));
    ASSERT_EQ(r.loadResult, IoResult::Ok);
    EXPECT_EQ(r.pixelFormat, 32);
    EXPECT_EQ(r.xDpi, 300u);
    EXPECT_EQ(r.yDpi, 150u);
    ASSERT_EQ(r.layers.size(), 3u);
    // The background comes back opaque; objects keep their stored alpha.
    for (std::size_t i = 0; i < bg.size(); ++i)
        EXPECT_EQ(r.pixels[0][i], bg[i] | 0xFF000000u);
    // Object pixels are compared whole, alpha byte included.
    EXPECT_EQ(r.pixels[1], a);
    EXPECT_EQ(r.pixels[2], b);
    EXPECT_EQ(r.layers[1].x, -10);
    EXPECT_EQ(r.layers[1].y, 2);
    EXPECT_EQ(std::string(r.layers[1].name.c_str()), name64);
    EXPECT_TRUE(r.layers[1].visible);
    EXPECT_EQ(r.layers[1].transparency, 50);
    EXPECT_EQ(r.layers[1].mixOp, 3);
    EXPECT_EQ(r.layers[2].y, -1);
    // The 70-character name comes back cut to the 64 bytes the field holds.
    EXPECT_EQ(std::string(r.layers[2].name.c_str()), name70.substr(0, 64));
    EXPECT_FALSE(r.layers[2].visible);
    EXPECT_EQ(r.layers[2].mixOp, 18);
}

TEST(PviLoader, ReadsPvifAndWritesTheSmallestFile) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    std::vector<std::uint32_t> bg = gradient(5, 3);
    ASSERT_EQ(saveAs(pool, GFormat::PVI, dir.file("b.pvi"), bg, 5, 3), IoResult::Ok);
    std::string file = pmtest::ScratchDir::read(dir.file("b.pvi"));
    // A background-only file has no object records, so it holds just the header, 5 x 3 x 4 pixel
    // bytes and the closing byte.
    EXPECT_EQ(file.size(), 13u + 5 * 3 * 4 + 1);
    // Changing the fourth signature byte gives "PVIF", which loads like "PVID".
    file[3] = 'F';
    Loaded r = openAndLoad(pool, dir.write("f.pvi", file));
    EXPECT_EQ(r.loadResult, IoResult::Ok);
    // Any other fourth byte is refused at open with BadSignature.
    file[3] = 'X';
    EXPECT_EQ(openAndLoad(pool, dir.write("x.pvi", file)).openResult, IoResult::BadSignature);
    // The first 30 bytes, with the 'D' put back, keep a valid signature but hold only part of the
    // 60 pixel bytes the header asks for. Open fails on the short read.
    EXPECT_EQ(openAndLoad(pool, dir.write("t.pvi", file.substr(0, 30).replace(3, 1, "D"))).openResult,
              IoResult::ReadWriteFailure);
}

TEST(PviLoader, RefusesWhatItsSixteenBitFieldsCannotHold) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    // wide holds 70000 pixels, so the 70000 x 1 object has real data behind it.
    std::vector<std::uint32_t> bg(4), wide(std::size_t(70000));
    struct Case {
        const char* what;
        int w, x, y;
    } cases[] = {{"width 70000", 70000, 0, 0}, {"x -40000", 1, -40000, 0}, {"y 40000", 1, 0, 40000}};
    for (const Case& c : cases) {
        GImage image(&pool);
        image.setFormat(GFormat::PVI);
        image.addLayer(layerOf(bg, 2, 2));
        image.addLayer(object(wide, c.w, 1, c.x, c.y, "o", true, 0, 0));
        EXPECT_EQ(image.save(dir.file("big.pvi").c_str()), IoResult::ReadWriteFailure) << c.what;
    }
    // None of the refused saves leaves a file at the target path.
    EXPECT_FALSE(std::ifstream(dir.file("big.pvi")).good());
    GImage empty(&pool);
    empty.setFormat(GFormat::PVI);
    // Saving an image with no layers at all is refused with WrongLayerCount, not with a write
    // failure.
    EXPECT_EQ(empty.save(dir.file("e.pvi").c_str()), IoResult::WrongLayerCount);
}

TEST(PviLoader, PreviewBlendsVisibleObjectsOverTheBackground) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    std::vector<std::uint32_t> bg(4 * 4, bgra(0, 0, 0));
    std::vector<std::uint32_t> white(2 * 2, bgra(200, 200, 200)), hidden(4 * 4, bgra(0, 0, 255));
    GImage image(&pool);
    image.setFormat(GFormat::PVI);
    image.addLayer(layerOf(bg, 4, 4));
    image.addLayer(object(white, 2, 2, 2, 0, "half", true, 50, 0));
    image.addLayer(object(hidden, 4, 4, 0, 0, "hidden", false, 0, 0));
    ASSERT_EQ(image.save(dir.file("p.pvi").c_str()), IoResult::Ok);

    std::vector<std::uint32_t> buffer(16, 1);
    GPreviewRequest request{4, 4, buffer.data()};
    GImage preview(&pool);
    ASSERT_EQ(preview.open(dir.file("p.pvi").c_str(), &request), IoResult::Ok);
    // The preview reports its width back through the request.
    EXPECT_EQ(request.width, 4);
    // Top right 2 x 2: white at 50 % transparency over black; elsewhere black; the hidden object is left out.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const std::uint32_t p = buffer[std::size_t(y) * 4 + x] & 0xFFFFFF;
            if (x >= 2 && y < 2) {
                // A white of 200 at 50 % transparency over black gives 200 x 0.5 = 100. One step
                // either way allows for rounding.
                EXPECT_NEAR(int(p & 0xFF), 100, 1) << x << "," << y;
                // The red byte matches the blue byte, so the grey stays grey.
                EXPECT_EQ(p >> 16 & 0xFF, p & 0xFF);
            } else {
                // Black outside the object also proves the hidden blue object was not drawn.
                EXPECT_EQ(p, 0u) << x << "," << y;
            }
        }
}

TEST(PviLoader, TransparencyBeyondAHundredPercentReadsAsInvisible) {
    // A 2 x 2 black background under a 2 x 2 white object whose transparency byte is 200.
    std::string file("PVID\0\2\0\2\0\0\0\0\x18", 13);
    for (int i = 0; i < 4; ++i)
        file += std::string("\0\0\0\xFF", 4);
    // The object record: byte 1 first, then width 2, height 2, x 0 and y 0.
    file += std::string("\1\0\2\0\2\0\0\0\0", 9);
    file += std::string("\xC8\0\0", 3); // transparency 200, mix op 0, shown
    file += std::string(64, '\0');
    for (int i = 0; i < 4; ++i)
        file += std::string("\xFF\xFF\xFF\xFF", 4);
    // The closing byte that every PVI file in these tests ends with.
    file += '\0';
    pmtest::ScratchDir dir;
    {
        // The stream is opened in binary mode so the embedded zero bytes are written unchanged.
        std::ofstream out(dir.file("t.pvi"), std::ios::binary);
        out << file;
    }
    GImageLoaderPool pool;
    std::vector<std::uint32_t> buffer(4, 1);
    GPreviewRequest request{2, 2, buffer.data()};
    GImage image(&pool);
    ASSERT_EQ(image.open(dir.file("t.pvi").c_str(), &request), IoResult::Ok);
    ASSERT_EQ(image.layers.size(), 2u);
    // The stored transparency byte of 200 is read back as 100.
    EXPECT_EQ(image.layers[1].transparency, 100);
    for (std::uint32_t p : buffer)
        EXPECT_EQ(p & 0xFFFFFFu, 0u); // the invisible object leaves the black background
}

TEST(PviLoader, LayersAboveTheGigapixelCapAreRefused) {
    // 40000 x 40000 is 1.6 gigapixels; the 16-bit fields allow it, the loaders' cap does not.
    const std::string bigBackground("PVID\x9C\x40\x9C\x40\0\0\0\0\x18", 13);
    // This file has a valid 1 x 1 background followed by an object record that declares 40000 x
    // 40000.
    std::string bigObject("PVID\0\1\0\1\0\0\0\0\x18", 13);
    bigObject += std::string("\0\0\0\xFF", 4);
    bigObject += std::string("\1\x9C\x40\x9C\x40\0\0\0\0\0\0\0", 12) + std::string(64, '\0');
    pmtest::ScratchDir dir;
    GImageLoaderPool pool;
    for (const std::string& file : {bigBackground, bigObject}) {
        {
            std::ofstream out(dir.file("big.pvi"), std::ios::binary);
            out << file;
        }
        GImage image(&pool);
        // Both files are refused at open with BadHeader. Neither one contains the pixel data its
        // huge layer would need.
        EXPECT_EQ(image.open(dir.file("big.pvi").c_str()), IoResult::BadHeader);
    }
}
