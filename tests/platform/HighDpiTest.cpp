// Back buffers, shown bitmaps and fonts follow the screen's device pixel ratio: checked at ratio
// 1 in this process and at ratio 2 in a child process started with QT_SCALE_FACTOR=2 (the factor
// must be set before the application object is made).
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Paint.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace {

constexpr int kW = 40, kH = 20;

// Draws, in the window's logical coordinates: a one-pixel vertical line at x = 10, a text, and in
// device units a one-device-pixel checker over the right half.
class DpiControl : public TCustomControl {
protected:
    void Paint() override
    {
        Canvas->Brush->Color = clWhite;
        Canvas->FillRect(ClientRect());
        Canvas->Brush->Color = clBlack;
        Canvas->FillRect(TRect(10, 0, 11, kH));
        Canvas->Brush->Style = bsClear;
        Canvas->Font->Size = -12;
        Canvas->TextOut(0, 2, "W");
        Canvas->Brush->Style = bsSolid;

        // The right half, device pixel for device pixel.
        const TRect logicalClip = Canvas->ClipRect();
        Canvas->deviceUnits = true;
        const double r = GetWindowDevicePixelRatio(Handle());
        const int x0 = int(20 * r), w = int(20 * r), h = int(kH * r);
        std::vector<std::uint32_t> checker(std::size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                checker[std::size_t(y) * w + x] = (x + y) % 2 ? 0xFFFFFF : 0x000000;
        BITMAPINFO info;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        EXPECT_EQ(StretchDIBits(Canvas, x0, 0, w, h, 0, 0, w, h, checker.data(), &info, DIB_RGB_COLORS, SRCCOPY), h);
        EXPECT_EQ(Canvas->ClipRect(), TRect(int(logicalClip.Left * r), int(logicalClip.Top * r), int(logicalClip.Right * r),
                                            int(logicalClip.Bottom * r)))
            << "the clip counts device pixels too";
        Canvas->deviceUnits = false;
    }
};

bool black(QRgb c)
{
    return (c & 0xFFFFFF) == 0;
}

void checkCrispAtRatio(double ratio)
{
    TForm form;
    form.SetBounds(0, 0, kW, kH);
    DpiControl control;
    control.SetBounds(0, 0, kW, kH);
    control.SetParent(&form);
    form.Show();
    ASSERT_EQ(GetWindowDevicePixelRatio(control.Handle()), ratio);
    const QImage img = control.Widget()->grab().toImage();
    ASSERT_EQ(img.width(), int(kW * ratio)) << "the grab holds device pixels";
    ASSERT_EQ(control.BackBuffer()->width(), int(kW * ratio)) << "the back buffer is at device size";
    const int r = int(ratio);

    // The one-pixel line is exactly r device pixels wide, with nothing blended beside it.
    const int y = kH * r - 1;
    EXPECT_FALSE(black(img.pixel(10 * r - 1, y)));
    for (int i = 0; i < r; ++i)
        EXPECT_TRUE(black(img.pixel(10 * r + i, y))) << i;
    EXPECT_EQ(img.pixel(10 * r + r, y) & 0xFFFFFF, 0xFFFFFFu);

    // The checker alternates on every device pixel.
    for (int x = 20 * r; x < 20 * r + 6; ++x)
        EXPECT_NE(black(img.pixel(x, 3)), black(img.pixel(x + 1, 3))) << x;
    for (int yy = 0; yy < 6; ++yy)
        EXPECT_NE(black(img.pixel(25 * r, yy)), black(img.pixel(25 * r, yy + 1))) << yy;

    if (r > 1) {
        // Text is rasterised at device resolution: not every 2 x 2 block of it is one colour,
        // as it would be had it been drawn at logical size and enlarged.
        bool finer = false;
        for (int yy = 0; yy + 1 < kH * r && !finer; yy += 2)
            for (int x = 0; x + 1 < 10 * r && !finer; x += 2)
                finer = img.pixel(x, yy) != img.pixel(x + 1, yy) || img.pixel(x, yy) != img.pixel(x, yy + 1);
        EXPECT_TRUE(finer);
    }

    // Scrolling moves device pixels: the line moves by 3 logical pixels, still r wide.
    TRect left(0, 0, 20, kH);
    ScrollWindowEx(control.Handle(), 3, 0, &left, nullptr, nullptr, nullptr, SW_INVALIDATE);
    UpdateWindow(control.Handle());
    const QImage scrolled = control.Widget()->grab().toImage();
    EXPECT_FALSE(black(scrolled.pixel(13 * r - 1, y)));
    for (int i = 0; i < r; ++i)
        EXPECT_TRUE(black(scrolled.pixel(13 * r + i, y))) << i;
    EXPECT_FALSE(black(scrolled.pixel(14 * r, y)));
    EXPECT_FALSE(black(scrolled.pixel(10 * r, y))) << "moved away from where it was";

    // A bitmap shown as a double buffer takes the window's ratio and stays crisp.
    TBitmap buffer;
    buffer.SetSize(kW, kH);
    buffer.SetDevicePixelRatio(ratio);
    EXPECT_EQ(buffer.Width(), kW) << "sizes stay logical";
    buffer.Canvas()->Brush->Color = clWhite;
    buffer.Canvas()->FillRect(TRect(0, 0, kW, kH));
    buffer.Canvas()->Brush->Color = clBlack;
    buffer.Canvas()->FillRect(TRect(5, 0, 6, kH));
    HDC dc = GetDC(control.Handle());
    dc->Draw(0, 0, &buffer);
    ReleaseDC(control.Handle(), dc);
    const QImage shown = control.Widget()->grab().toImage();
    EXPECT_FALSE(black(shown.pixel(5 * r - 1, 0)));
    EXPECT_TRUE(black(shown.pixel(5 * r + r - 1, 0)));
    EXPECT_FALSE(black(shown.pixel(5 * r + r, 0)));
}

} // namespace

TEST(HighDpi, AtRatioOneALogicalPixelIsADevicePixel)
{
    checkCrispAtRatio(1.0);
}

// Run by the test below in a child process whose screen is doubled.
TEST(HighDpi, DISABLED_AtRatioTwo)
{
    checkCrispAtRatio(2.0);
}

TEST(HighDpi, AtScaleFactorTwoDrawingIsCrispInDevicePixels)
{
    // QT_SCALE_FACTOR must be set before the application object is made: a child process.
    const pmtest::ChildRun run =
        pmtest::runTestInChild("HighDpi.DISABLED_AtRatioTwo", {"QT_SCALE_FACTOR=2", "QT_QPA_PLATFORM=offscreen"});
    EXPECT_TRUE(run.passed()) << run.output;
}
