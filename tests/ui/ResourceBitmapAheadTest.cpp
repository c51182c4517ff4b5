// A bitmap resource decoded ahead on a thread of its own: handed over with exactly the bitmap the
// main thread would have decoded, and what the thread cannot decode is left to the main thread.
#include "ui/ResourceBitmap.h"

#include "platform/vcl/Graphics.h"
#include "platform/win32/Resources.h"
#include "tests/support/BmpFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Every byte of a pixel differs from its neighbours', so that a byte read from the wrong place shows.
std::uint32_t distinctBytes(int x, int y)
{
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
        v |= std::uint32_t((x * 31 + y * 7 + k * 89) & 255) << (8 * k);
    return v;
}

// An uncompressed BMP as the skin generator writes it: 24 or 32 bits, bottom-up unless topDown.
std::string plainBmp(int width, int height, int bits, bool topDown)
{
    return pmtest::plainBmp(width, height, bits, topDown, distinctBytes);
}

// A picture only the toolkit's reader takes: an 8-bit BMP with a palette.
std::string palettedBmp()
{
    QImage image(13, 6, QImage::Format_Indexed8);
    image.setColorCount(4);
    for (int i = 0; i < 4; ++i)
        image.setColor(i, qRgb(60 * i, 255 - 50 * i, 17 * i));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, uint((x + y) % 4));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes.toStdString();
}

// Every pixel word of the bitmap, with its size, format and ratio first.
std::vector<std::uint64_t> everything(TBitmap& b)
{
    std::vector<std::uint64_t> all{std::uint64_t(b.GetWidth()), std::uint64_t(b.GetHeight()),
                                   std::uint64_t(b.PixelFormat()), std::uint64_t(b.DevicePixelRatio() * 1000)};
    for (int y = 0; y < b.GetHeight(); ++y) {
        const auto* row = static_cast<const std::uint32_t*>(b.ScanLine(y));
        all.insert(all.end(), row, row + b.GetWidth());
    }
    return all;
}

// Each case reads its pictures from a resource folder of its own (a resource is read once).
class BitmapAhead : public testing::Test {
protected:
    BitmapAhead() : before(pmwin32::resourceFolder()) {}
    ~BitmapAhead() override { pmwin32::setResourceFolder(before); }

    // Makes the folder with the picture as bitmap NAME (none when null) and serves resources from it.
    void useFolder(const std::string& folder, const char* name, const std::string* picture)
    {
        mkdir(dir.file(folder).c_str(), 0700);
        mkdir(dir.file(folder + "/bitmap").c_str(), 0700);
        if (picture)
            dir.write(folder + "/bitmap/" + name + ".bmp", *picture);
        pmwin32::setResourceFolder(dir.file(folder));
    }

    pmtest::ScratchDir dir;
    std::string before;
};

TEST_F(BitmapAhead, Threads_HandsOverTheBitmapTheMainThreadWouldDecode)
{
    const struct {
        int width, height, bits;
        bool topDown;
    } pictures[] = {{400, 240, 24, false}, {1, 1, 24, false}, {7, 3, 24, true}, {5, 9, 32, false}, {6, 2, 32, true}};
    for (const auto& p : pictures) {
        const std::string what = std::to_string(p.width) + "x" + std::to_string(p.height) + "x"
                                 + std::to_string(p.bits) + (p.topDown ? " top-down" : "");
        const std::string picture = plainBmp(p.width, p.height, p.bits, p.topDown);
        useFolder("f" + std::to_string(&p - pictures), "PICTURE", &picture);
        TBitmap onTheSpot;
        ASSERT_TRUE(loadResourceBitmapInto("PICTURE", onTheSpot)) << what;

        std::unique_ptr<TBitmap> taken;
        {
            ResourceBitmapAhead ahead("PICTURE");
            // Names match without regard to case, as resource names do.
            taken = ResourceBitmapAhead::take("picture");
            ASSERT_NE(taken, nullptr) << what;
            EXPECT_EQ(ResourceBitmapAhead::take("PICTURE"), nullptr) << what << ": handed over once";
        }
        EXPECT_EQ(everything(*taken), everything(onTheSpot)) << what;
        EXPECT_EQ(ResourceBitmapAhead::take("PICTURE"), nullptr) << what << ": none lives any more";
    }
}

TEST_F(BitmapAhead, Threads_WhatItDoesNotDecodeIsLeftToTheMainThread)
{
    const std::string damaged = "BM, and nothing a picture has";
    const std::string cut = plainBmp(30, 20, 24, false).substr(0, 54 + 90 * 19);
    const std::string paletted = palettedBmp();
    // Rows missing at its end: whatever the toolkit's reader makes of it.
    const bool cutReads = !QImage::fromData(QByteArray::fromStdString(cut), "BMP").isNull();
    const struct {
        const char* what;
        const std::string* picture;
        bool readOnTheSpot;
    } cases[] = {{"missing", nullptr, false},
                 {"damaged", &damaged, false},
                 {"cut short", &cut, cutReads},
                 {"paletted", &paletted, true}};
    for (const auto& c : cases) {
        useFolder(c.what, "PICTURE", c.picture);
        {
            ResourceBitmapAhead ahead("PICTURE");
            EXPECT_EQ(ResourceBitmapAhead::take("PICTURE"), nullptr) << c.what;
        }
        // The main thread's decoding answers as ever.
        TBitmap bitmap;
        EXPECT_EQ(loadResourceBitmapInto("PICTURE", bitmap), c.readOnTheSpot) << c.what;
        if (c.picture == &paletted) {
            EXPECT_EQ(bitmap.GetWidth(), 13) << c.what;
            EXPECT_EQ(bitmap.GetHeight(), 6) << c.what;
            const auto* row = static_cast<const std::uint32_t*>(bitmap.ScanLine(0));
            EXPECT_EQ(row[2] & 0xffffffu, qRgb(120, 155, 34) & 0xffffffu) << c.what;
        } else if (!c.readOnTheSpot) {
            EXPECT_TRUE(bitmap.Empty()) << c.what;
        }
    }
}

TEST_F(BitmapAhead, Threads_OnlyTheNameAndFolderItDecodedAreTaken)
{
    const std::string picture = plainBmp(4, 4, 24, false);
    useFolder("first", "PICTURE", &picture);
    ResourceBitmapAhead ahead("PICTURE");
    EXPECT_EQ(ResourceBitmapAhead::take("OTHER"), nullptr);
    EXPECT_EQ(ResourceBitmapAhead::take(nullptr), nullptr);
    // The same name in another folder is another picture.
    useFolder("second", "PICTURE", &picture);
    EXPECT_EQ(ResourceBitmapAhead::take("PICTURE"), nullptr);
    useFolder("first", "PICTURE", &picture);
    EXPECT_NE(ResourceBitmapAhead::take("PICTURE"), nullptr);
}

} // namespace
