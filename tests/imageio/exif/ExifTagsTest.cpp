// Exif reading: finding the segment, decoding both byte orders and formatting the tag types.
#include "imageio/exif/ExifTags.h"

#include "tests/imageio/ImageioTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using imgtest::TiffBuilder;

namespace {

// Reads the tags of a stream holding SOI, the segment and a few filler bytes.
struct ReadResult {
    bool found = false;
    std::int32_t positionAfter = -1;
    std::unique_ptr<ExifTags> tags = std::make_unique<ExifTags>();
};

ReadResult readTags(std::string file) {
    file.append(64, '\0');
    ReadResult r;
    GMemStream stream(file.data(), static_cast<std::int32_t>(file.size()), 0);
    (void)stream.seek(5, 0); // read starts at the beginning whatever the position, and rewinds
    r.found = r.tags->read(stream);
    r.positionAfter = stream.tell();
    return r;
}

std::string soiWith(const TiffBuilder& b) { return std::string("\xFF\xD8", 2) + b.app1(); }

std::string valueOf(const ExifTagMap& map, std::uint16_t id) {
    const ExifTag* t = map.find(id);
    return t ? t->value.c_str() : "<none>";
}

} // namespace

TEST(ExifTags, FormatsEveryKindOfValueInBothByteOrders) {
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        TiffBuilder b(big);
        b.ifds.push_back({
            TiffBuilder::ascii(271, "Camera"),
            b.shorts(274, {6}),
            b.shorts(258, {8, 8, 8}),
            b.rationals(282, {72, 1}),
            b.rationals(318, {313, 1000, 329, 1000}),
            b.shorts(530, {2, 1}),
            b.shorts(296, {9}),
            b.longs(256, {4000}),
            TiffBuilder::ascii(306, "2024:01:02 03:04:0"), // count 19: no entry
        });
        b.exif = {
            b.rationals(33434, {1, 125}),
            b.rationals(33437, {28, 10}),
            b.rationals(37386, {0, 1}),
            b.rationals(37122, {5, 0}),
            b.rationals(37380, {0xFFFFFFFFu, 3}, 10), // -1/3
            TiffBuilder::bytes(36864, 7, {'0', '2', '2', '0'}),
            TiffBuilder::bytes(37121, 7, {1, 2, 3, 0}),
            TiffBuilder::bytes(41728, 7, {3}),
            TiffBuilder::bytes(41729, 7, {2}),
            TiffBuilder::bytes(40960, 7, {'0', '1', '0', '0'}),
            b.shorts(37385, {2}),
            b.shorts(37384, {12}),
            b.shorts(37396, {10, 20, 30}),
            TiffBuilder::ascii(37520, "12"), // count 3: "Unknown"
            b.shorts(50000, {7}),
            b.longs(40962, {640}),
        };
        ReadResult r = readTags(soiWith(b));
        ASSERT_TRUE(r.found);
        EXPECT_EQ(r.positionAfter, 0);
        EXPECT_EQ(r.tags->bigEndian, big);
        const ExifTagMap& m = r.tags->mainMap;
        EXPECT_EQ(valueOf(m, 271), "Camera");
        EXPECT_EQ(std::string(m.find(271)->name.c_str()), "Make");
        EXPECT_EQ(valueOf(m, 274), "Right-Top");
        EXPECT_EQ(valueOf(m, 258), "8:8:8");
        EXPECT_EQ(valueOf(m, 282), "72.00");
        EXPECT_EQ(valueOf(m, 318), "0.31 0.33");
        EXPECT_EQ(valueOf(m, 530), "YCbCr4:2:2");
        EXPECT_EQ(valueOf(m, 296), "Unknown (9)");
        EXPECT_EQ(valueOf(m, 256), "4000 pixels");
        EXPECT_EQ(valueOf(m, 306), "<none>");
        EXPECT_EQ(valueOf(m, 33434), "1/125 s");
        EXPECT_EQ(valueOf(m, 33437), "2.800");
        EXPECT_EQ(valueOf(m, 37386), "0 mm");
        EXPECT_EQ(valueOf(m, 37122), "Invalid");
        EXPECT_EQ(valueOf(m, 37380), "-0.33");
        EXPECT_EQ(valueOf(m, 36864), "0220");
        EXPECT_EQ(valueOf(m, 37121), "YCbCr");
        EXPECT_EQ(valueOf(m, 41728), "DSC");
        EXPECT_EQ(valueOf(m, 41729), "Unknown (2)");
        EXPECT_EQ(valueOf(m, 40960), "Flashpix Format Version 1.0");
        EXPECT_EQ(valueOf(m, 37385), "Unknown");
        EXPECT_EQ(valueOf(m, 37384), "Daylight fluorescent (D 5700 \u2013 7100K)");
        EXPECT_EQ(valueOf(m, 37396), "(circle) x:10, y:20, diameter:30)");
        EXPECT_EQ(valueOf(m, 37520), "Unknown");
        EXPECT_EQ(valueOf(m, 50000), "7");
        EXPECT_EQ(std::string(m.find(50000)->name.c_str()), "Unknown Exif tag(50000)");
        EXPECT_EQ(valueOf(m, 40962), "640 pixels");
        EXPECT_EQ(m.find(34665), nullptr); // the pointer makes no entry
    }
}

TEST(ExifTags, KeepsTheFirstOfTwoEqualTagsAndRejectsMismatchedTypes) {
    TiffBuilder b(false);
    b.ifds.push_back({TiffBuilder::ascii(271, "First"), TiffBuilder::ascii(271, "Second"), b.longs(274, {1}),
                      b.shorts(258, {8, 8})});
    ReadResult r = readTags(soiWith(b));
    ASSERT_TRUE(r.found);
    EXPECT_EQ(valueOf(r.tags->mainMap, 271), "First");
    EXPECT_EQ(valueOf(r.tags->mainMap, 274), "<none>"); // Orientation must be SHORT
    EXPECT_EQ(valueOf(r.tags->mainMap, 258), "<none>"); // BitsPerSample needs three values
}

TEST(ExifTags, ThumbnailIfdGoesToItsOwnMapAndGivesTheFileOffset) {
    TiffBuilder b(true);
    b.ifds.push_back({TiffBuilder::ascii(272, "Model")});
    b.thumbnail = {0xFF, 0xD8, 0xFF, 0xD9};
    const std::string file = soiWith(b);
    ReadResult r = readTags(file);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.tags->app1Position, 2);
    ASSERT_NE(r.tags->thumbnailMap.find(513), nullptr);
    const int offset = r.tags->thumbnailFileOffset();
    ASSERT_GT(offset, 0);
    EXPECT_EQ(static_cast<unsigned char>(file[std::size_t(offset)]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(file[std::size_t(offset) + 1]), 0xD8);
    EXPECT_EQ(valueOf(r.tags->thumbnailMap, 514), "4 bytes");
}

TEST(ExifTags, FindsTheSegmentOnlyNearTheStart) {
    TiffBuilder b(false);
    b.ifds.push_back({TiffBuilder::ascii(271, "Camera")});
    const std::string jfif16 = std::string("\xFF\xE0\x00\x0E", 4) + std::string(12, 'J');
    const std::string jfif29 = std::string("\xFF\xE0\x00\x1B", 4) + std::string(25, 'J');
    EXPECT_TRUE(readTags(std::string("\xFF\xD8", 2) + jfif16 + b.app1()).found);  // APP1 at byte 18
    EXPECT_FALSE(readTags(std::string("\xFF\xD8", 2) + jfif29 + b.app1()).found); // APP1 at byte 31
    EXPECT_FALSE(readTags(std::string("\xFF\xD8\xFF\xE1\x00\x10", 6) + "Exit" + std::string(30, 0)).found);
    EXPECT_FALSE(readTags(std::string("\xFF\xD8", 2)).found);
}

TEST(ExifTags, ReadsTheWholeSegmentWhateverItsLengthAndNoneThatIsCut) {
    // Segments from well inside the first 4096 bytes of the file to far beyond the first 16384,
    // and ending around either byte one by one: the block is the segment as it lies in the file,
    // its last tag read whole.
    std::vector<std::pair<std::size_t, std::size_t>> sizes = {{10, 0}, {3000, 0}, {3999, 3999}, {12000, 12000}, {30000, 30000}};
    for (std::size_t n = 100; n < 200; ++n) {
        sizes.emplace_back(3900, n);
        sizes.emplace_back(16140, n);
    }
    bool endsAtTheHead = false, endsAtTheLargerHead = false;
    for (const auto& [description, artist] : sizes) {
        TiffBuilder b(false);
        const std::string tail = "Model " + std::to_string(description);
        b.ifds.push_back({TiffBuilder::ascii(270, std::string(description, 'D')), TiffBuilder::ascii(271, "Camera"),
                          TiffBuilder::ascii(315, std::string(artist, 'A')), TiffBuilder::ascii(272, tail)});
        const std::string file = soiWith(b);
        const int segment = (unsigned char)file[4] << 8 | (unsigned char)file[5];
        endsAtTheHead = endsAtTheHead || 4 + segment == 4096;
        endsAtTheLargerHead = endsAtTheLargerHead || 4 + segment == 16384;
        const std::size_t n = description + artist;
        ReadResult r = readTags(file);
        ASSERT_TRUE(r.found) << n;
        EXPECT_EQ(r.positionAfter, 0) << n;
        ASSERT_EQ(r.tags->blockLength, segment) << n;
        EXPECT_EQ(std::memcmp(r.tags->block, file.data() + 4, std::size_t(segment)), 0) << n;
        EXPECT_EQ(valueOf(r.tags->mainMap, 272), tail) << n;

        // The same file cut anywhere inside its segment has none.
        for (const std::size_t cut : {std::size_t(13), std::size_t(4 + segment / 2), std::size_t(4 + segment - 1)}) {
            const std::string shortFile = file.substr(0, cut);
            GMemStream stream(const_cast<char*>(shortFile.data()), static_cast<std::int32_t>(shortFile.size()), 0);
            ExifTags tags;
            EXPECT_FALSE(tags.read(stream)) << n << " cut at " << cut;
            EXPECT_EQ(stream.tell(), 0);
            EXPECT_EQ(tags.block, nullptr);
        }
    }
    EXPECT_TRUE(endsAtTheHead); // the sizes reach a segment that ends with the 4096th byte
    EXPECT_TRUE(endsAtTheLargerHead); // and one that ends with the 16384th
}

TEST(ExifTags, DamagedStructuresEndTheWalkWithoutHanging) {
    // A chain that leads back to IFD0 stops at the repeated IFD.
    TiffBuilder loop(false);
    loop.ifds = {{TiffBuilder::ascii(271, "Alpha")}, {loop.shorts(259, {6})}, {TiffBuilder::ascii(272, "Bravo")}};
    loop.loopBack = true;
    ReadResult r = readTags(soiWith(loop));
    ASSERT_TRUE(r.found);
    EXPECT_EQ(valueOf(r.tags->mainMap, 271), "Alpha");
    EXPECT_EQ(valueOf(r.tags->mainMap, 272), "Bravo");
    EXPECT_EQ(valueOf(r.tags->thumbnailMap, 259), "JPEG compression");

    // An entry whose value lies outside the block is skipped; its neighbours stay.
    TiffBuilder outside(false);
    outside.ifds.push_back({TiffBuilder::ascii(271, "Camera"), TiffBuilder::ascii(272, "Model")});
    std::string file = soiWith(outside);
    // Entry 0 of IFD0 starts at TIFF offset 10; its value offset field at 18. TIFF starts at byte 12.
    file[12 + 18] = char(0xF0);
    file[12 + 19] = char(0xFF);
    r = readTags(file);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(valueOf(r.tags->mainMap, 271), "<none>");
    EXPECT_EQ(valueOf(r.tags->mainMap, 272), "Model");

    // More than 512 entries end the reading, which still reports the segment.
    TiffBuilder many(false);
    std::vector<TiffBuilder::Entry> entries;
    for (int i = 0; i < 513; ++i)
        entries.push_back(many.shorts(static_cast<std::uint16_t>(60000 + i), {1}));
    many.ifds.push_back(entries);
    r = readTags(soiWith(many));
    EXPECT_TRUE(r.found);
    EXPECT_TRUE(r.tags->isEmpty());
}

TEST(ExifTags, SetTagReplacesOnlyTheValue) {
    ExifTags tags;
    tags.setTag(40962, "ExifImageWidth", "10");
    tags.setTag(40962, "Other", "20");
    ASSERT_NE(tags.mainMap.find(40962), nullptr);
    EXPECT_STREQ(tags.mainMap.find(40962)->name.c_str(), "ExifImageWidth");
    EXPECT_STREQ(tags.mainMap.find(40962)->value.c_str(), "20");
}
