// The TVB format: the scrambling mask and stream, and round trips through the JPEG routines.
#include "imageio/codecs/GTVBStream.h"

#include "imageio/loaders/GImageLoaderTVB.h"
#include "tests/imageio/ImageioTestSupport.h"

#include <gtest/gtest.h>

using namespace imgtest;

TEST(TvbStream, MaskIsBitsEightToFifteenOfTheSquare) {
    char none[1];
    GMemStream inner(none, 1, 0);
    GTVBStream s(inner, GImageLoaderTVB::kDefaultKey);
    struct Case {
        std::uint32_t p;
        int m;
    } cases[] = {{0, 0}, {15, 0}, {16, 1}, {255, 254}, {256, 0}, {300, (300 * 300 >> 8) & 0xFF},
                 {70000, int((70000u * 70000u) >> 8 & 0xFF)}, {3, 0}};
    // The cached square restarts when a position lies below the last one.
    for (const Case& c : cases)
        EXPECT_EQ(s.mask(c.p), c.m) << c.p;
}

TEST(TvbStream, ScramblingIsItsOwnInverseAndFollowsTheAbsoluteOffset) {
    const std::string key = GImageLoaderTVB::kDefaultKey;
    ASSERT_EQ(key.size(), 28u);
    std::string plain(1000, '\0');
    for (std::size_t i = 0; i < plain.size(); ++i)
        plain[i] = char(i * 7 + 3);
    std::vector<char> stored(plain.size());
    {
        GMemStream out(stored.data(), std::int32_t(stored.size()), 1);
        GTVBStream s(out, key.c_str(), 1);
        ASSERT_EQ(s.write(plain.data(), 600), 600);
        ASSERT_EQ(s.write(plain.data() + 600, 400), 400);
    }
    // Byte 16 by hand: K[16] XOR NOT plain XOR M(16) = 1.
    EXPECT_EQ((unsigned char)stored[16], (unsigned char)(key[16] ^ (unsigned char)~(unsigned char)plain[16] ^ 1));
    // Reading from a position in the middle gives the same bytes as reading all and cutting.
    GMemStream in(stored.data(), std::int32_t(stored.size()), 0);
    GTVBStream s(in, key.c_str());
    ASSERT_TRUE(s.seek(517, 0));
    std::string part(100, '\0');
    ASSERT_EQ(s.read(part.data(), 100), 100);
    EXPECT_EQ(part, plain.substr(517, 100));
    ASSERT_TRUE(s.seek(0, 0));
    std::string all(1000, '\0');
    ASSERT_EQ(s.read(all.data(), 1000), 1000);
    EXPECT_EQ(all, plain);
}

TEST(TvbLoader, RoundTripGivesThePixelsOfAJpegOfTheSameQuality) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    std::vector<std::uint32_t> px = gradient(40, 30);
    ASSERT_EQ(saveAs(pool, GFormat::TVB, dir.file("a.tvb"), px, 40, 30), IoResult::Ok);
    pool.saveOptions(GFormat::JPG)->setInt("Quality", 95);
    ASSERT_EQ(saveAs(pool, GFormat::JPG, dir.file("a.jpg"), px, 40, 30), IoResult::Ok);

    // Unscrambled byte by byte, the file is the JPEG stream itself.
    const std::string stored = pmtest::ScratchDir::read(dir.file("a.tvb"));
    std::string copy = stored;
    GMemStream mem(copy.data(), std::int32_t(copy.size()), 0);
    GTVBStream plain(mem, GImageLoaderTVB::kDefaultKey);
    std::string unscrambled(copy.size(), '\0');
    ASSERT_EQ(plain.read(unscrambled.data(), std::int32_t(copy.size())), std::int32_t(copy.size()));
    EXPECT_EQ(unscrambled.substr(0, 2), std::string("\xFF\xD8", 2));
    EXPECT_EQ(unscrambled, pmtest::ScratchDir::read(dir.file("a.jpg")));

    Loaded tvb = openAndLoad(pool, dir.file("a.tvb"));
    Loaded jpg = openAndLoad(pool, dir.file("a.jpg"));
    ASSERT_EQ(tvb.loadResult, IoResult::Ok);
    EXPECT_EQ(tvb.format, GFormat::TVB);
    EXPECT_EQ(tvb.pixels, jpg.pixels);

    // Another key cannot read it; the key is a setting of the loader.
    pool.loadOptions(GFormat::TVB)->setString("ScrambleKey", "another_key_of_28_characters");
    EXPECT_NE(openAndLoad(pool, dir.file("a.tvb")).openResult, IoResult::Ok);
}
