// The splash form: the start-up picture from the program's resources, shown in an image of its
// size on a form that stands centred on the screen.
#include "app/NervDialog.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/NonClient.h"
#include "platform/vcl/PaintState.h"
#include "platform/win32/Resources.h"
#include "tests/support/BmpFiles.h"
#include "tests/support/TestSupport.h"
#include "ui/ResourceBitmap.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace {

// A 24-bit BMP as the skin generator writes it.
std::string bmp24(int width, int height, std::uint32_t (*pixelAt)(int, int))
{
    return pmtest::plainBmp(width, height, 24, false, pixelAt);
}

std::uint32_t pattern(int x, int y)
{
    return std::uint32_t((x * 29 + y) & 255) << 16 | std::uint32_t((y * 53) & 255) << 8 | std::uint32_t((x + 7 * y) & 255);
}

// Each case reads its picture from a resource folder of its own (a resource is read once).
class SplashPicture : public testing::Test {
protected:
    ~SplashPicture() override
    {
        if (set)
            pmwin32::setResourceFolder(before);
    }
    void useFolder(const std::string& name, const std::string* picture)
    {
        const std::string folder = dir.path() + "/" + name;
        mkdir(folder.c_str(), 0700);
        mkdir((folder + "/bitmap").c_str(), 0700);
        if (picture)
            dir.write(name + "/bitmap/BMP_SPLASH.bmp", *picture);
        const std::string was = pmwin32::setResourceFolder(folder);
        if (!set)
            before = was;
        set = true;
    }

    pmtest::ScratchDir dir;
    std::string before;
    bool set = false;
};

TEST_F(SplashPicture, TheImageHoldsThePicturesPixelsOnACentredFormOfItsSize)
{
    const struct {
        int width, height;
    } sizes[] = {{400, 240}, {1, 1}, {3, 5}, {37, 2}};
    const TRect area = GetWorkArea();
    for (const auto& size : sizes) {
        const std::string picture = bmp24(size.width, size.height, pattern);
        useFolder("res_" + std::to_string(size.width) + "x" + std::to_string(size.height), &picture);
        TNervDialog splash;
        const std::string what = std::to_string(size.width) + "x" + std::to_string(size.height);
        EXPECT_EQ(splash.Width(), size.width) << what;
        EXPECT_EQ(splash.Height(), size.height) << what;
        EXPECT_EQ(splash.Left(), area.Left + (area.Width() - size.width) / 2) << what;
        EXPECT_EQ(splash.Top(), area.Top + (area.Height() - size.height) / 2) << what;
        EXPECT_EQ(splash.image()->Width(), size.width) << what;
        EXPECT_EQ(splash.image()->Height(), size.height) << what;
        TBitmap* shown = splash.image()->Bitmap();
        ASSERT_EQ(shown->GetWidth(), size.width) << what;
        ASSERT_EQ(shown->GetHeight(), size.height) << what;
        EXPECT_EQ(shown->PixelFormat(), pf32bit) << what;
        int wrong = 0;
        for (int y = 0; y < size.height; ++y) {
            const auto* row = static_cast<const std::uint32_t*>(shown->ScanLine(y));
            for (int x = 0; x < size.width; ++x)
                wrong += (row[x] & 0xffffffu) != pattern(x, y);
        }
        EXPECT_EQ(wrong, 0) << what;
    }
}

TEST_F(SplashPicture, WithoutAReadablePictureTheFormIsOnePixel)
{
    const std::string unreadable = "BM, and nothing a picture has";
    const struct {
        const char* what;
        const std::string* picture;
    } cases[] = {{"missing", nullptr}, {"unreadable", &unreadable}};
    for (const auto& c : cases) {
        useFolder(c.what, c.picture);
        TNervDialog splash;
        EXPECT_EQ(splash.Width(), 1) << c.what;
        EXPECT_EQ(splash.Height(), 1) << c.what;
        EXPECT_EQ(splash.image()->Width(), 1) << c.what;
        EXPECT_TRUE(splash.image()->Bitmap()->Empty()) << c.what;
        // The hidden panel is there all the same.
        EXPECT_NE(splash.panel(), nullptr) << c.what;
    }
}

// Shown, the splash is on the screen with its picture before anything else runs: the start makes
// the services right after, and nothing is painted while they are made.
TEST_F(SplashPicture, ShownItIsOnTheScreenWithItsPicture)
{
    const std::string picture = bmp24(23, 17, pattern);
    useFolder("shown", &picture);
    TNervDialog splash;
    // The bound stops a hang; the wait ends at the expose.
    ASSERT_TRUE(splash.ShowOnScreen(10000));
    QWindow* window = splash.Widget()->windowHandle();
    ASSERT_NE(window, nullptr);
    const QImage screen = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(screen.width(), 23);
    ASSERT_EQ(screen.height(), 17);
    int wrong = 0;
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x)
            wrong += (screen.pixel(x, y) & 0xffffffu) != pattern(x, y);
    EXPECT_EQ(wrong, 0);
    // The picture went straight onto the screen's pixels at the expose, not through a back buffer
    // made (and filled) first.
    const WindowPaintState& image = splash.image()->PaintState();
    EXPECT_EQ(image.directPaints, 1u);
    EXPECT_EQ(image.buffersMade, 0u);
}

// A picture decoded ahead at the program's start is taken by the splash, which then looks exactly
// as one whose picture is decoded on the spot, on the form and on the screen.
TEST_F(SplashPicture, APictureDecodedAheadMakesTheSameSplash)
{
    const std::string picture = bmp24(29, 13, pattern);
    useFolder("ahead", &picture);
    auto shownPixels = [](TNervDialog& splash) {
        EXPECT_TRUE(splash.ShowOnScreen(10000));
        QWindow* window = splash.Widget()->windowHandle();
        return window ? window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32)
                      : QImage();
    };
    TNervDialog onTheSpot;
    const QImage expected = shownPixels(onTheSpot);
    ASSERT_EQ(expected.size(), QSize(29, 13));

    ResourceBitmapAhead ahead(TNervDialog::kPictureName);
    TNervDialog fromAhead;
    // Taken: nothing is left for a later ask.
    EXPECT_EQ(ResourceBitmapAhead::take(TNervDialog::kPictureName), nullptr);
    EXPECT_EQ(fromAhead.Width(), 29);
    EXPECT_EQ(fromAhead.Height(), 13);
    EXPECT_EQ(fromAhead.Left(), onTheSpot.Left());
    EXPECT_EQ(fromAhead.Top(), onTheSpot.Top());
    TBitmap* took = fromAhead.image()->Bitmap();
    TBitmap* made = onTheSpot.image()->Bitmap();
    EXPECT_EQ(took->PixelFormat(), made->PixelFormat());
    EXPECT_EQ(took->DevicePixelRatio(), made->DevicePixelRatio());
    EXPECT_EQ(*took->Image(), *made->Image());
    EXPECT_EQ(shownPixels(fromAhead), expected);
    EXPECT_EQ(fromAhead.image()->PaintState().directPaints, 1u);
}

// Without a picture the thread could decode, the splash is made as ever: of one pixel when there is
// none to be read.
TEST_F(SplashPicture, WithoutAPictureDecodedAheadTheSplashDecodesAsEver)
{
    const std::string unreadable = "BM, and nothing a picture has";
    const std::string picture = bmp24(8, 6, pattern);
    const struct {
        const char* what;
        const std::string* picture;
    } cases[] = {{"ahead_missing", nullptr}, {"ahead_unreadable", &unreadable}};
    for (const auto& c : cases) {
        useFolder(c.what, c.picture);
        ResourceBitmapAhead ahead(TNervDialog::kPictureName);
        TNervDialog splash;
        EXPECT_EQ(splash.Width(), 1) << c.what;
        EXPECT_TRUE(splash.image()->Bitmap()->Empty()) << c.what;
        EXPECT_NE(splash.panel(), nullptr) << c.what;
    }
    // An ahead of another folder is not taken: the splash reads its own folder's picture.
    useFolder("ahead_elsewhere", nullptr);
    ResourceBitmapAhead elsewhere(TNervDialog::kPictureName);
    useFolder("ahead_here", &picture);
    TNervDialog splash;
    EXPECT_EQ(splash.Width(), 8);
    EXPECT_EQ(splash.Height(), 6);
}

} // namespace
