// Page devices, fonts measured on them and the painter that draws a page: sizes and resolutions,
// font heights in points on the device, pixels stretched and placed through the page transform.
#include "platform/vcl/PageDrawing.h"

#include "platform/vcl/Printers.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

LOGFONT arial(int points)
{
    LOGFONT font;
    std::strcpy(font.lfFaceName, "Arial");
    font.lfHeight = points;
    font.lfWeight = 400;
    return font;
}

std::uint32_t rgbAt(const TPageImage& page, int x, int y)
{
    return page.Image().pixel(x, y) & 0x00FFFFFFu;
}

} // namespace

TEST(PageDrawing, PagesAnswerTheirSizeAndResolutionAndNoDeviceAnswersZero)
{
    const TPageImage sheet(4960, 7016, 600);
    EXPECT_EQ(sheet.Width(), 4960);
    EXPECT_EQ(sheet.Height(), 7016);
    EXPECT_EQ(sheet.DpiX(), 600);
    EXPECT_EQ(sheet.DpiY(), 600);
    const TPageDevice none;
    EXPECT_EQ(none.Width() + none.Height() + none.DpiX() + none.DpiY(), 0);
    // A drawable page starts white.
    const TPageImage drawable(3, 2, 96, true);
    EXPECT_EQ(rgbAt(drawable, 2, 1), 0xFFFFFFu);
}

TEST(PageDrawing, FontHeightsArePointsOnTheDevice)
{
    const TPageImage screen(10, 10, 96), printer(10, 10, 600);
    // The sign of the height does not matter; 12 points are 16 pixels at 96 dpi, 100 at 600.
    for (int points : {12, -12}) {
        const TPageFont small(arial(points), screen), large(arial(points), printer);
        EXPECT_NEAR(large.LineHeight() / small.LineHeight(), 100.0 / 16.0, 0.5) << points;
        EXPECT_GT(large.Advance(u'M'), large.Advance(u'i')) << points;
        EXPECT_NEAR(large.Advance(u'M') / small.Advance(u'M'), 100.0 / 16.0, 0.5) << points;
    }
    // A height of 0 still gives a font one pixel high, never none.
    const TPageFont tiny(arial(0), printer);
    EXPECT_GT(tiny.LineHeight(), 0);
}

TEST(PageDrawing, PixelsAreStretchedOrPlacedThroughThePageTransform)
{
    TPageImage page(40, 20, 96, true);
    // Two rows of two pixels, three words apart: the third word of each row is never drawn.
    const std::vector<std::uint32_t> pixels = {0xFFFF0000u, 0xFF00FF00u, 0xFF000000u,
                                               0xFF0000FFu, 0xFFFFFF00u, 0xFF000000u};
    {
        TPagePainter painter(page);
        ASSERT_TRUE(painter.Active());
        painter.DrawPixels(1, 1, pixels.data(), 2, 2, 3);
        // Page pixels at twice the size from (20, 0): the 2 x 2 pixels fill 8 x 8 target pixels.
        painter.SetPageTransform(20, 0, 2, 2);
        painter.StretchPixels(TRect(0, 0, 4, 4), pixels.data(), 2, 2, 3);
        painter.ResetTransform();
    }
    const struct {
        int x, y;
        std::uint32_t rgb;
    } cases[] = {
        {1, 1, 0xFF0000u}, {2, 1, 0x00FF00u}, {1, 2, 0x0000FFu}, {2, 2, 0xFFFF00u}, {3, 1, 0xFFFFFFu},
        {0, 0, 0xFFFFFFu}, {21, 1, 0xFF0000u}, {26, 1, 0x00FF00u}, {21, 6, 0x0000FFu}, {26, 6, 0xFFFF00u},
        {29, 1, 0xFFFFFFu}, {21, 9, 0xFFFFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rgbAt(page, c.x, c.y), c.rgb) << c.x << "," << c.y;
}

TEST(PageDrawing, APrinterWithoutARunningJobDrawsNothing)
{
    const pmvcl::PrinterProvider before = pmvcl::setPrinterProvider(pmvcl::noPrinterProvider());
    {
        TPrinter printer;
        TPagePainter painter(printer);
        EXPECT_FALSE(painter.Active());
        const std::uint32_t pixel = 0xFF000000u;
        painter.StretchPixels(TRect(0, 0, 10, 10), &pixel, 1, 1, 1);
        painter.DrawChar(0, 10, u'x');
        EXPECT_EQ(painter.FontAscent(), 0);
        EXPECT_EQ(&printer.Page(), &printer.Page());
    }
    pmvcl::setPrinterProvider(before);
}

TEST(PageDrawing, TextsBecomeUtf16UnitsAndBrokenBytesAReplacementCharacter)
{
    EXPECT_EQ(Utf16Of("a\xC3\xBC"), u"a\u00FC");
    EXPECT_EQ(Utf16Of("\xF0\x9F\x98\x80"), u"\U0001F600");
    EXPECT_EQ(Utf16Of("x\xFFy"), u"x\uFFFDy");
    EXPECT_EQ(Utf16Of(""), u"");
}
