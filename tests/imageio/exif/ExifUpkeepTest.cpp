// The Exif upkeep on save: new size entries, a thumbnail made from the new pixels, and a segment
// that never outgrows what a JPEG marker can hold.
#include "imageio/exif/ExifUpkeep.h"

#include "imageio/exif/ExifTags.h"
#include "imageio/loaders/JPGLoader.h"
#include "imageio/exif/JpegFileTransform.h"
#include "tests/imageio/ImageioTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

using namespace imgtest;

namespace {

// A malloc'd raw segment (length, "Exif" 0 0, TIFF) as the Exif reader keeps it.
std::uint8_t* rawSegment(const TiffBuilder& b) {
    const std::string app1 = b.app1();
    auto* seg = static_cast<std::uint8_t*>(std::malloc(app1.size() - 2));
    std::memcpy(seg, app1.data() + 2, app1.size() - 2);
    return seg;
}

int segmentLength(const std::uint8_t* seg) { return seg[0] << 8 | seg[1]; }

// Decodes the segment's tags through the reader, as the next open would.
std::unique_ptr<ExifTags> reread(const std::uint8_t* seg) {
    std::string file = std::string("\xFF\xD8\xFF\xE1", 4) + std::string(reinterpret_cast<const char*>(seg), segmentLength(seg));
    file.append(32, '\0');
    GMemStream s(file.data(), std::int32_t(file.size()), 0);
    auto tags = std::make_unique<ExifTags>();
    EXPECT_TRUE(tags->read(s));
    return tags;
}

} // namespace

TEST(ExifUpkeep, RewritesSizesAndMakesAThumbnailOfTheNewPixels) {
    struct Case {
        int w, h, tw, th;
    } cases[] = {{200, 100, 160, 80}, {100, 200, 60, 120}, {120, 90, 120, 90}, {161, 120, 160, 119}, {4000, 1, 160, 1}};
    for (const Case& c : cases) {
        for (bool big : {false, true}) {
            TiffBuilder b(big);
            b.ifds.push_back({TiffBuilder::ascii(271, "Camera")});
            b.exif = {b.shorts(40962, {10}), b.shorts(40963, {20})};
            std::vector<std::uint32_t> old = gradient(16, 16);
            const std::string oldThumb = turboJpeg(old, 16, 16);
            b.thumbnail.assign(oldThumb.begin(), oldThumb.end());
            std::uint8_t* seg = rawSegment(b);
            std::vector<std::uint32_t> px = gradient(c.w, c.h);
            const int n = updateExifSegment(&seg, px.data(), c.w, c.h, 0, true);
            std::unique_ptr<ExifTags> tags = reread(seg);
            EXPECT_STREQ(tags->mainMap.find(40962)->value.c_str(), std::to_string(c.w).append(" pixels").c_str());
            EXPECT_STREQ(tags->mainMap.find(40963)->value.c_str(), std::to_string(c.h).append(" pixels").c_str());
            // The thumbnail runs from the offset to the segment's end and has the size of the rule.
            const int offset = tags->thumbnailFileOffset() - 4; // in the segment as held: no marker bytes
            ASSERT_GT(offset, 0);
            EXPECT_EQ(n, segmentLength(seg) - offset);
            int w = 0, h = 0;
            ASSERT_TRUE(jpegSize(std::string(reinterpret_cast<char*>(seg) + offset, std::size_t(n)), w, h));
            EXPECT_EQ(w, c.tw) << c.w << "x" << c.h;
            EXPECT_EQ(h, c.th) << c.w << "x" << c.h;
            std::free(seg);
        }
    }
}

TEST(ExifUpkeep, WithoutAThumbnailOnlyTheSizesChange) {
    TiffBuilder b(false);
    b.exif = {b.longs(40962, {10}), b.longs(40963, {20})};
    std::uint8_t* seg = rawSegment(b);
    const int before = segmentLength(seg);
    std::vector<std::uint32_t> px = gradient(30, 40);
    EXPECT_EQ(updateExifSegment(&seg, px.data(), 30, 40, 0, true), 0);
    EXPECT_EQ(segmentLength(seg), before);
    EXPECT_STREQ(reread(seg)->mainMap.find(40962)->value.c_str(), "30 pixels");
    std::free(seg);
}

TEST(ExifUpkeep, ASegmentThatWouldOutgrowAMarkerLeavesTheThumbnailOut) {
    // A maker note of 65000 bytes leaves no room for a thumbnail of noisy pixels.
    TiffBuilder b(false);
    b.ifds.push_back({TiffBuilder::bytes(37500, 7, std::vector<std::uint8_t>(65000, 'm'))});
    const std::string small = turboJpeg(gradient(8, 8), 8, 8);
    b.thumbnail.assign(small.begin(), small.end());
    std::vector<std::uint32_t> noise(160 * 120);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = std::uint32_t(i * 2654435761u);
    std::uint8_t* seg = rawSegment(b);
    EXPECT_EQ(updateExifSegment(&seg, noise.data(), 160, 120, 0, true), 0);
    EXPECT_LE(segmentLength(seg), 65535);
    EXPECT_EQ(reread(seg)->thumbnailFileOffset(), 0);
    std::free(seg);

    // Saving a picture with such tags succeeds and writes a segment that fits.
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    ExifTags tags;
    tags.block = rawSegment(b);
    tags.blockLength = segmentLength(tags.block);
    GImage image(&pool);
    image.setFormat(GFormat::JPG);
    image.addLayer(layerOf(noise, 160, 120));
    image.exif = &tags;
    ASSERT_EQ(image.save(dir.file("big-exif.jpg").c_str()), IoResult::Ok);
    const std::string file = pmtest::ScratchDir::read(dir.file("big-exif.jpg"));
    EXPECT_EQ(file.substr(6, 4), "Exif");
    int w = 0, h = 0;
    ASSERT_TRUE(jpegSize(file, w, h));
    EXPECT_EQ(w, 160);
}

TEST(ExifUpkeep, TheJpegRoundTripRefreshesTheBlockAndCarriesIt) {
    TiffBuilder b(false);
    b.exif = {b.longs(40962, {10}), b.longs(40963, {20})};
    std::uint8_t* seg = rawSegment(b);
    std::vector<std::uint32_t> px = gradient(40, 30), out(px.size());
    int without = 0, with = 0;
    ASSERT_TRUE(jpegRoundTrip(px.data(), out.data(), 40, 30, {80, 0}, without, nullptr));
    ASSERT_TRUE(jpegRoundTrip(px.data(), out.data(), 40, 30, {80, 0}, with, &seg));
    std::unique_ptr<ExifTags> tags = reread(seg);
    EXPECT_STREQ(tags->mainMap.find(40962)->value.c_str(), "40 pixels");
    EXPECT_STREQ(tags->mainMap.find(40963)->value.c_str(), "30 pixels");
    // The APP1 marker (2 bytes and the segment) takes the place of the 18-byte JFIF header.
    EXPECT_EQ(with, without - 18 + 2 + segmentLength(seg));
    std::free(seg);
}

TEST(ExifUpkeep, DataBehindTheThumbnailKeepsTheThumbnailAndItsBytes) {
    // Bytes after the thumbnail (here a maker-note-like tail) would be lost with a new thumbnail:
    // both the lossless turn and the save keep the segment's bytes, only the size entries change.
    TiffBuilder b(false);
    b.exif = {b.longs(40962, {16}), b.longs(40963, {8})};
    const std::string oldThumb = turboJpeg(gradient(16, 8), 16, 8);
    b.thumbnail.assign(oldThumb.begin(), oldThumb.end());
    const std::string tail = "MAKERNOTE-TAIL";
    struct Case {
        const char* what;
        int transform;
        bool regenerate;
    } cases[] = {{"turn", JpegTransform::Rot90, false}, {"save", 0, true}};
    for (const Case& c : cases) {
        std::uint8_t* plain = rawSegment(b);
        const std::size_t len = std::size_t(segmentLength(plain)) + tail.size();
        auto* seg = static_cast<std::uint8_t*>(std::malloc(len));
        std::memcpy(seg, plain, std::size_t(segmentLength(plain)));
        std::memcpy(seg + segmentLength(plain), tail.data(), tail.size());
        std::free(plain);
        seg[0] = std::uint8_t(len >> 8);
        seg[1] = std::uint8_t(len);
        std::vector<std::uint32_t> px = gradient(8, 16);
        EXPECT_EQ(updateExifSegment(&seg, px.data(), 8, 16, c.transform, c.regenerate), 0) << c.what;
        ASSERT_EQ(std::size_t(segmentLength(seg)), len) << c.what;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(seg) + len - tail.size(), tail.size()), tail) << c.what;
        std::unique_ptr<ExifTags> tags = reread(seg);
        EXPECT_STREQ(tags->mainMap.find(40962)->value.c_str(), "8 pixels") << c.what;
        EXPECT_STREQ(tags->mainMap.find(40963)->value.c_str(), "16 pixels") << c.what;
        const int offset = tags->thumbnailFileOffset() - 4;
        ASSERT_GT(offset, 0) << c.what;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(seg) + offset, oldThumb.size()), oldThumb) << c.what;
        std::free(seg);
    }
}
