// Exif upkeep of losslessly turned and mirrored JPEG files: the size entries, the orientation, the
// turned thumbnail and its length, the JFIF segment dropped, and blocks without a thumbnail.
#include "imageio/exif/ExifUpkeep.h"
#include "imageio/exif/JpegExifUpkeep.h"
#include "imageio/exif/JpegFileTransform.h"
#include "tests/imageio/ImageioTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace imgtest;

namespace {

struct Marker {
    int code;
    std::string data;
};

std::vector<Marker> markers(const std::string& jpeg)
{
    std::vector<Marker> out;
    size_t pos = 2;
    while (pos + 4 <= jpeg.size() && uint8_t(jpeg[pos]) == 0xFF) {
        int code = uint8_t(jpeg[pos + 1]);
        if (code == 0xDA) break;
        size_t len = size_t(uint8_t(jpeg[pos + 2])) << 8 | uint8_t(jpeg[pos + 3]);
        out.push_back({code, jpeg.substr(pos + 4, len - 2)});
        pos += 2 + len;
    }
    return out;
}

// Reads little-endian TIFF entries of an Exif block ("Exif" 0 0 first).
struct Tiff {
    std::string t;
    uint32_t u16(size_t p) const { return uint8_t(t[p]) | uint32_t(uint8_t(t[p + 1])) << 8; }
    uint32_t u32(size_t p) const { return u16(p) | u16(p + 2) << 16; }
    // Position of the entry with the tag in the IFD at offset ifd, or 0.
    size_t entry(size_t ifd, uint32_t tag) const
    {
        for (uint32_t k = 0, n = u16(ifd); k < n; ++k)
            if (u16(ifd + 2 + 12 * k) == tag) return ifd + 2 + 12 * k;
        return 0;
    }
    size_t ifd0() const { return u32(4); }
    size_t ifd1() const { return u32(ifd0() + 2 + 12 * u16(ifd0())); }
    size_t exifIfd() const { return u32(entry(ifd0(), 0x8769) + 8); }
};

std::string withExif(const std::string& jpeg, const TiffBuilder& b)
{
    return jpeg.substr(0, 2) + b.app1() + jpeg.substr(2);
}

std::string turned(pmtest::ScratchDir& dir, const std::string& file, int transform)
{
    std::string path = dir.write("t.jpg", file);
    EXPECT_TRUE(transformJpegFile(path.c_str(), transform));
    return pmtest::ScratchDir::read(path);
}

} // namespace

TEST(ExifOnTransforms, TurnedFileKeepsItsBlockCurrent)
{
    auto px = gradient(64, 48);
    auto thumbPx = gradient(16, 8);
    std::string jpeg = turboJpeg(px, 64, 48), thumb = turboJpeg(thumbPx, 16, 8);
    ASSERT_EQ(markers(jpeg).front().code, 0xE0); // the library writes a JFIF segment
    TiffBuilder b(false);
    b.ifds = {{b.shorts(0x0112, {6})}};
    b.exif = {b.longs(0xA002, {64}), b.longs(0xA003, {48})};
    b.thumbnail.assign(thumb.begin(), thumb.end());

    struct Row {
        int transform, orientation, width, height, thumbW, thumbH;
    } rows[] = {
        {JpegTransform::Rot90, 6, 48, 64, 8, 16},  // turns commute with the shown turn
        {JpegTransform::FlipH, 8, 64, 48, 16, 8},  // a mirror turns the shown turn the other way
        {JpegTransform::Rot180, 6, 64, 48, 16, 8},
    };
    for (const auto& row : rows) {
        pmtest::ScratchDir dir;
        std::string out = turned(dir, withExif(jpeg, b), row.transform);
        int w = 0, h = 0;
        ASSERT_TRUE(jpegSize(out, w, h));
        EXPECT_EQ(w, row.width);
        EXPECT_EQ(h, row.height);
        auto ms = markers(out);
        const Marker* exif = nullptr;
        for (const auto& m : ms) {
            EXPECT_FALSE(m.code == 0xE0 && m.data.compare(0, 4, "JFIF") == 0) << "JFIF kept, transform " << row.transform;
            if (m.code == 0xE1 && m.data.compare(0, 4, "Exif") == 0) exif = &m;
        }
        ASSERT_NE(exif, nullptr);
        Tiff t{exif->data.substr(6)};
        size_t ow = t.entry(t.exifIfd(), 0xA002), oh = t.entry(t.exifIfd(), 0xA003);
        EXPECT_EQ(t.u16(ow + 2), 4u);
        EXPECT_EQ(t.u32(ow + 8), uint32_t(row.width));
        EXPECT_EQ(t.u32(oh + 8), uint32_t(row.height));
        EXPECT_EQ(t.u16(t.entry(t.ifd0(), 0x0112) + 8), uint32_t(row.orientation));
        size_t offset = t.u32(t.entry(t.ifd1(), 513) + 8), length = t.u32(t.entry(t.ifd1(), 514) + 8);
        ASSERT_EQ(offset + length, t.t.size()); // the thumbnail ends the block
        int tw = 0, th = 0;
        ASSERT_TRUE(jpegSize(t.t.substr(offset, length), tw, th));
        EXPECT_EQ(tw, row.thumbW);
        EXPECT_EQ(th, row.thumbH);
    }
}

TEST(ExifOnTransforms, BlockWithoutThumbnailEntriesKeepsItsBytes)
{
    // A maker note holding the bytes FF D8 is no thumbnail: nothing is cut after a turn.
    auto px = gradient(32, 16);
    std::string jpeg = turboJpeg(px, 32, 16);
    TiffBuilder b(false);
    b.exif = {b.longs(0xA002, {32}), b.longs(0xA003, {16}),
              TiffBuilder::bytes(0x927C, 7, {1, 2, 0xFF, 0xD8, 0xFF, 0xE0, 9, 9, 9, 9, 9, 9})};
    pmtest::ScratchDir dir;
    std::string before = b.app1();
    std::string out = turned(dir, withExif(jpeg, b), JpegTransform::Rot270);
    const Marker* exif = nullptr;
    auto ms = markers(out);
    for (const auto& m : ms)
        if (m.code == 0xE1) exif = &m;
    ASSERT_NE(exif, nullptr);
    EXPECT_EQ(exif->data.size() + 4, before.size());
    Tiff t{exif->data.substr(6)};
    EXPECT_EQ(t.u32(t.entry(t.exifIfd(), 0xA002) + 8), 16u);
    EXPECT_EQ(t.u32(t.entry(t.exifIfd(), 0xA003) + 8), 32u);
    EXPECT_NE(exif->data.find(std::string("\x01\x02\xFF\xD8\xFF\xE0", 6)), std::string::npos);
}

TEST(ExifOnTransforms, FilesWithoutExifAndDamagedMarkers)
{
    auto px = gradient(16, 16);
    std::string jpeg = turboJpeg(px, 16, 16);
    std::vector<uint8_t> bytes(jpeg.begin(), jpeg.end());
    EXPECT_TRUE(refreshExifAfterTransform(bytes, JpegTransform::Rot90));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), jpeg); // no Exif: untouched, JFIF stays
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 10);
    cut[5] = 0x40; // a segment length past the end
    EXPECT_FALSE(refreshExifAfterTransform(cut, JpegTransform::Rot90));
}

TEST(ExifOnTransforms, SegmentThatWouldOutgrowOneMarkerKeepsItsThumbnail)
{
    // A progressive thumbnail comes back from the turn as a larger baseline one; the block is
    // padded so that the turned thumbnail would take it past 65535 bytes.
    std::vector<std::uint32_t> noisy(96 * 64);
    std::uint32_t seed = 7;
    for (auto& p : noisy) p = (seed = seed * 1664525u + 1013904223u) | 0xFF000000u;
    tjhandle t = tjInitCompress();
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    ASSERT_EQ(tjCompress2(t, reinterpret_cast<const unsigned char*>(noisy.data()), 96, 0, 64, TJPF_BGRX, &buf, &size,
                          TJSAMP_444, 90, TJFLAG_PROGRESSIVE),
              0);
    std::vector<std::uint8_t> thumb(buf, buf + size), turnedThumb;
    tjFree(buf);
    tjDestroy(t);
    ASSERT_TRUE(transformJpegBytes(thumb, JpegTransform::Rot90, turnedThumb));
    ASSERT_GT(turnedThumb.size(), thumb.size() + 16); // the fixture needs a growing thumbnail

    auto build = [&](size_t pad) {
        TiffBuilder b(false);
        b.ifds = {{TiffBuilder::ascii(0x010E, std::string(pad, 'x'))}};
        b.exif = {b.longs(0xA002, {64}), b.longs(0xA003, {48})};
        b.thumbnail = thumb;
        return b.app1();
    };
    size_t unpadded = build(1).size() - 2; // the segment without its marker bytes
    size_t growth = turnedThumb.size() - thumb.size();
    size_t pad = 1 + (65535 - unpadded) - growth / 2;
    std::string app1 = build(pad);
    std::size_t segLen = app1.size() - 2;
    ASSERT_LE(segLen, 65535u);
    ASSERT_GT(segLen + growth, 65535u);

    auto* seg = static_cast<std::uint8_t*>(std::malloc(segLen));
    std::memcpy(seg, app1.data() + 2, segLen);
    std::vector<std::uint8_t> before(seg, seg + segLen);
    EXPECT_EQ(updateExifSegment(&seg, nullptr, 48, 64, JpegTransform::Rot90, false), 0);
    ASSERT_EQ((std::size_t(seg[0]) << 8 | seg[1]), segLen);
    // The sizes are current; the thumbnail and everything else are as they were.
    Tiff tiff{std::string(reinterpret_cast<char*>(seg) + 8, segLen - 8)};
    EXPECT_EQ(tiff.u32(tiff.entry(tiff.exifIfd(), 0xA002) + 8), 48u);
    EXPECT_EQ(tiff.u32(tiff.entry(tiff.exifIfd(), 0xA003) + 8), 64u);
    size_t offset = tiff.u32(tiff.entry(tiff.ifd1(), 513) + 8);
    EXPECT_TRUE(std::equal(thumb.begin(), thumb.end(), seg + 8 + offset));
    std::free(seg);
}
