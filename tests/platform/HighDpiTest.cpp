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

#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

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
        EXPECT_EQ(Canvas->ClipRect(), TRect(0, 0, int(kW * r), h)) << "the clip counts device pixels too";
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
    if (std::getenv("PM_HIDPI_CHILD"))
        GTEST_SKIP() << "the child runs the doubled case only";
    checkCrispAtRatio(1.0);
}

TEST(HighDpi, AtScaleFactorTwoDrawingIsCrispInDevicePixels)
{
    if (std::getenv("PM_HIDPI_CHILD")) {
        checkCrispAtRatio(2.0);
        return;
    }
    // The doubled screen: this test program again, with QT_SCALE_FACTOR=2 set before its
    // application object is made.
    const std::string self = "/proc/self/exe";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QT_SCALE_FACTOR=", 0) != 0 && std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0)
            env.emplace_back(*e);
    env.emplace_back("QT_SCALE_FACTOR=2");
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
    env.emplace_back("PM_HIDPI_CHILD=1");
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=HighDpi.AtScaleFactorTwoDrawingIsCrispInDevicePixels";
    char* argv[] = {const_cast<char*>(self.c_str()), filter.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the doubled case failed in the child (its output is above)";
}
