// Program resources served from the resource folder: by name and type, case-insensitive, null
// when missing or when a name would leave the folder.
#include "platform/win32/Resources.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <sys/stat.h>

#include <cstring>
#include <string>

namespace {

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
    dir.write("res/rcdata/SKIN_TEST", std::string("<a/>\0tail", 9));
    for (const char* name : {"SKIN_TEST", "skin_test", "Skin_Test"}) {
        pmwin32::HRSRC r = pmwin32::FindResource(nullptr, name, pmwin32::RT_RCDATA);
        ASSERT_NE(r, nullptr) << name;
        EXPECT_EQ(pmwin32::SizeofResource(nullptr, r), 9u);
        const void* bytes = pmwin32::LockResource(pmwin32::LoadResource(nullptr, r));
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(std::memcmp(bytes, "<a/>\0tail", 9), 0);
    }
    // The same name of another type is another resource.
    EXPECT_EQ(pmwin32::FindResource(nullptr, "SKIN_TEST", pmwin32::RT_BITMAP), nullptr);
    EXPECT_EQ(pmwin32::FindResource(nullptr, "SKIN_TEST", 99), nullptr);
    EXPECT_EQ(pmwin32::LoadResource(nullptr, nullptr), nullptr);
    EXPECT_EQ(pmwin32::SizeofResource(nullptr, nullptr), 0u);
}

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
    EXPECT_EQ(pmwin32::FindResource(nullptr, "A_FOLDER", pmwin32::RT_RCDATA), nullptr);
}

TEST_F(ResourceFolder, MissingAndUnsafeNamesAnswerNull)
{
    dir.write("secret", "outside");
    dir.write("res/rcdata/.HIDDEN", "x");
    for (const char* name : {"MISSING", "../../SECRET", "../secret", "/etc/passwd", ".HIDDEN", "A/B", "", "A B"})
        EXPECT_EQ(pmwin32::FindResource(nullptr, name, pmwin32::RT_RCDATA), nullptr) << name;
    EXPECT_EQ(pmwin32::FindResource(nullptr, nullptr, pmwin32::RT_RCDATA), nullptr);
    EXPECT_EQ(pmwin32::LoadBitmap(nullptr, "MISSING"), nullptr);
    EXPECT_EQ(pmwin32::LoadCursorImage(nullptr, "MISSING"), nullptr);
}

TEST_F(ResourceFolder, BitmapsAndCursorsDecode)
{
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

    dir.write("res/bitmap/BMP_BAD.bmp", "BM not really");
    EXPECT_EQ(pmwin32::LoadBitmap(nullptr, "BMP_BAD"), nullptr);
}

} // namespace
