// Program resources served from the resource folder: by name and type, case-insensitive, null
// when missing or when a name would leave the folder.
#include "platform/win32/Resources.h"

#include "tests/support/BmpFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Creates res with rcdata, bitmap and cursor subfolders inside a scratch folder; the empty suffix
// comes first so the parent exists before its children. The fixture then points the resource
// folder there and restores the previous folder when the test ends.
class ResourceFolder : public ::testing::Test {
protected:
    ResourceFolder()
    {
        for (const char* sub : {"", "/rcdata", "/bitmap", "/cursor"})
            mkdir((dir.path() + "/res" + sub).c_str(), 0700);
        before = pmwin32::setResourceFolder(dir.path() + "/res");
    }
    ~ResourceFolder() override { pmwin32::setResourceFolder(before); }

    pmtest::ScratchDir dir;
    std::string before;
};

TEST_F(ResourceFolder, RawDataByNameWithoutRegardToCase)
{
    // The file is 9 bytes with a NUL in the middle, so the size must come from the file and not
    // from a string length.
    dir.write("res/rcdata/SKIN_TEST", std::string("<a/>\0tail", 9));
    for (const char* name : {"SKIN_TEST", "skin_test", "Skin_Test"}) {
        // Each spelling finds the same file, because names match without regard to case.
        pmwin32::HRSRC r = pmwin32::FindResource(nullptr, name, pmwin32::RT_RCDATA);
        ASSERT_NE(r, nullptr) << name;
        EXPECT_EQ(pmwin32::SizeofResource(nullptr, r), 9u);
        const void* bytes = pmwin32::LockResource(pmwin32::LoadResource(nullptr, r));
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(std::memcmp(bytes, "<a/>\0tail", 9), 0);
    }
    // The same name of another type is another resource.
    EXPECT_EQ(pmwin32::FindResource(nullptr, "SKIN_TEST", pmwin32::RT_BITMAP), nullptr);
    // A type with no folder of its own finds nothing.
    EXPECT_EQ(pmwin32::FindResource(nullptr, "SKIN_TEST", 99), nullptr);
    // Null handles yield null and a size of 0, not a crash.
    EXPECT_EQ(pmwin32::LoadResource(nullptr, nullptr), nullptr);
    EXPECT_EQ(pmwin32::SizeofResource(nullptr, nullptr), 0u);
}

// The sizes sit on either side of the 4096 and 65536 boundaries, plus 0, 1 and 288054, so a read
// that stops at a block or drops a tail shows up.
TEST_F(ResourceFolder, RawDataIsReadWholeWhateverItsSize)
{
    // Sizes about the read's buffer and block boundaries, up to a picture's size.
    for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(4095), std::size_t(4096),
                                   std::size_t(4097), std::size_t(65536), std::size_t(65537),
                                   std::size_t(288054)}) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 131 + size) % 251);
        const std::string name = "SIZE_" + std::to_string(size);
        dir.write("res/rcdata/" + name, bytes);
        pmwin32::HRSRC r = pmwin32::FindResource(nullptr, name.c_str(), pmwin32::RT_RCDATA);
        ASSERT_NE(r, nullptr) << size;
        ASSERT_EQ(pmwin32::SizeofResource(nullptr, r), size);
        const char* read = static_cast<const char*>(pmwin32::LockResource(pmwin32::LoadResource(nullptr, r)));
        EXPECT_EQ(std::string(read, size), bytes) << size;
    }
    // A folder of a resource's name is no resource.
    mkdir((dir.path() + "/res/rcdata/A_FOLDER").c_str(), 0700);
    // A directory carrying a resource's name is not served.
    EXPECT_EQ(pmwin32::FindResource(nullptr, "A_FOLDER", pmwin32::RT_RCDATA), nullptr);
}

TEST_F(ResourceFolder, MissingAndUnsafeNamesAnswerNull)
{
    // secret lies outside the resource folder, so any name that escaped the folder could reach it.
    dir.write("secret", "outside");
    dir.write("res/rcdata/.HIDDEN", "x");
    // Parent steps, absolute paths, dot-files, slashes, the empty name and spaces are all
    // rejected, as are missing names.
    for (const char* name : {"MISSING", "../../SECRET", "../secret", "/etc/passwd", ".HIDDEN", "A/B", "", "A B"})
        EXPECT_EQ(pmwin32::FindResource(nullptr, name, pmwin32::RT_RCDATA), nullptr) << name;
    EXPECT_EQ(pmwin32::FindResource(nullptr, nullptr, pmwin32::RT_RCDATA), nullptr);
    EXPECT_EQ(pmwin32::LoadBitmap(nullptr, "MISSING"), nullptr);
    EXPECT_EQ(pmwin32::LoadCursorImage(nullptr, "MISSING"), nullptr);
}

TEST_F(ResourceFolder, BitmapsAndCursorsDecode)
{
    // Decoded bitmap pixels are 0xAARRGGBB words in row order: (10,20,30) gives 0xff0a141e, and
    // pixel (2,1) is index 1*3+2=5, which gives 0xffc86432.
    QImage bitmap(3, 2, QImage::Format_RGB888);
    bitmap.fill(QColor(10, 20, 30));
    bitmap.setPixelColor(2, 1, QColor(200, 100, 50));
    ASSERT_TRUE(bitmap.save(QString::fromStdString(dir.file("res/bitmap/BMP_X.bmp")), "BMP"));
    const auto b = pmwin32::LoadBitmap(nullptr, "bmp_x");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 3);
    EXPECT_EQ(b->height, 2);
    EXPECT_EQ(b->pixels[0], 0xff0a141eu);
    EXPECT_EQ(b->pixels[5], 0xffc86432u);

    // A hot spot of 40 on a picture 32 high is clamped to 31; X=5 already lies inside and stays.
    QImage cursor(32, 32, QImage::Format_ARGB32);
    cursor.fill(Qt::transparent);
    cursor.setText("HotSpotX", "5");
    cursor.setText("HotSpotY", "40");
    ASSERT_TRUE(cursor.save(QString::fromStdString(dir.file("res/cursor/CUR_X.png")), "PNG"));
    const auto c = pmwin32::LoadCursorImage(nullptr, "CUR_X");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->hotSpotX, 5);
    EXPECT_EQ(c->hotSpotY, 31) << "a hot spot outside the picture is moved inside";
    EXPECT_EQ(c->pixels[0] >> 24, 0u);

    // A file that starts with "BM" but holds no valid bitmap decodes to null.
    dir.write("res/bitmap/BMP_BAD.bmp", "BM not really");
    EXPECT_EQ(pmwin32::LoadBitmap(nullptr, "BMP_BAD"), nullptr);
}

using pmtest::plainBmp;

// Alpha is fixed at 0x3c and each channel varies with x and y differently. For example, (1,0)
// gives 0x3c25050d.
std::uint32_t gradient(int x, int y)
{
    return 0x3c000000u | std::uint32_t((x * 37 + y * 11) & 255) << 16 | std::uint32_t((x * 5 + y * 91) & 255) << 8
           | std::uint32_t((x ^ y) * 13 & 255);
}

// What Qt's own BMP reader makes of the same file, as the resource image's words.
std::vector<std::uint32_t> qtDecoded(const std::string& bytes, int& width, int& height)
{
    // Returns an empty vector when Qt cannot read the data; width and height are written only on
    // success. Conversion to ARGB32 gives the same word layout as the resource image, rows from
    // the top.
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), "BMP"))
        return {};
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    width = argb.width();
    height = argb.height();
    std::vector<std::uint32_t> words;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(argb.constScanLine(y));
        words.insert(words.end(), row, row + argb.width());
    }
    return words;
}

// Every case is compared with Qt's own reading of the same bytes. A case that Qt rejects, or reads
// with no pixels, must load as null.
TEST_F(ResourceFolder, BitmapsDecodeAsQtsReaderDecodesThem)
{
    // A two-colour 7x3 checker is saved by Qt into memory, so one case is a palette bitmap.
    QImage indexed(7, 3, QImage::Format_Indexed8);
    indexed.setColorCount(2);
    indexed.setColor(0, qRgb(1, 2, 3));
    indexed.setColor(1, qRgb(250, 128, 7));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            indexed.setPixel(x, y, (x + y) & 1);
    QByteArray indexedBytes;
    {
        QBuffer buffer(&indexedBytes);
        ASSERT_TRUE(indexed.save(&buffer, "BMP"));
    }
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"24-bit, rows of 3 pad bytes", plainBmp(1, 1, 24, false, gradient)},
        {"24-bit, odd width", plainBmp(5, 4, 24, false, gradient)},
        {"24-bit, no padding", plainBmp(4, 3, 24, false, gradient)},
        {"24-bit, the splash's size", plainBmp(400, 240, 24, false, gradient)},
        {"24-bit, top row first", plainBmp(6, 5, 24, true, gradient)},
        {"32-bit, the fourth byte is no alpha", plainBmp(3, 7, 32, false, gradient)},
        {"32-bit, top row first", plainBmp(9, 2, 32, true, gradient)},
        {"a palette picture", std::string(indexedBytes.constData(), std::size_t(indexedBytes.size()))},
        {"rows cut short", plainBmp(8, 6, 24, false, gradient, 3)},
        {"no rows", plainBmp(8, 6, 24, false, gradient, 0)},
        {"zero width", plainBmp(0, 6, 24, false, gradient)},
    };
    // Each case gets its own file name, BMP_CASE_0, BMP_CASE_1 and so on.
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "BMP_CASE_" + std::to_string(n++);
        dir.write("res/bitmap/" + name + ".bmp", c.bytes);
        int width = 0, height = 0;
        const std::vector<std::uint32_t> expected = qtDecoded(c.bytes, width, height);
        const auto image = pmwin32::LoadBitmap(nullptr, name.c_str());
        // Files such as those with no rows or zero width take this branch.
        if (expected.empty() || width <= 0 || height <= 0) {
            EXPECT_EQ(image, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(image, nullptr) << c.what;
        EXPECT_EQ(image->width, width) << c.what;
        EXPECT_EQ(image->height, height) << c.what;
        EXPECT_EQ(image->pixels, expected) << c.what;
        EXPECT_EQ(image->hotSpotX, 0) << c.what;

        // Into rows of the caller's, wider than the picture: what lies beside them stays.
        std::vector<std::uint32_t> rows(std::size_t(width + 3) * std::size_t(height), 0x12345678u);
        // Counts how often LoadBitmapInto asks for rows.
        int calls = 0;
        // The callback receives the picture's size and hands back the caller's buffer with a
        // stride of width+3. For a width of 5, the stride is 8 and words 5 to 7 of each row must
        // keep 0x12345678.
        ASSERT_TRUE(pmwin32::LoadBitmapInto(nullptr, name.c_str(), [&](int w, int h) {
            ++calls;
            EXPECT_EQ(w, width);
            EXPECT_EQ(h, height);
            return pmwin32::BitmapRows{rows.data(), width + 3};
        })) << c.what;
        // Rows are requested exactly once per picture.
        EXPECT_EQ(calls, 1) << c.what;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width + 3; ++x)
                ASSERT_EQ(rows[std::size_t(y * (width + 3) + x)],
                          x < width ? expected[std::size_t(y * width + x)] : 0x12345678u)
                    << c.what << " at " << x << "," << y;
    }
    // Nothing is asked for rows of a picture that is missing or unreadable.
    dir.write("res/bitmap/BMP_BAD.bmp", "BM not really");
    // For a missing or unreadable file, the call fails before it requests any rows.
    for (const char* name : {"MISSING", "BMP_BAD"})
        EXPECT_FALSE(pmwin32::LoadBitmapInto(nullptr, name, [](int, int) {
            ADD_FAILURE() << "rows asked for";
            return pmwin32::BitmapRows{};
        })) << name;
}

} // namespace
