// The slideshow window.
#include "ui/TSlideshowWindow.h"

#include "imageio/codecs/RowCodec.h"
#include "imageio/service/JPX.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GSysUtils.h"
#include "libs/GUI/GuiContext.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/Messages.h"
#include "ui/Config.h"
#include "ui/GammaTables.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
constexpr int kTile = 128;
constexpr unsigned kFirstInterval = 2000;
} // namespace

bool readSlidePicture(LoaderSrv& loader, const GString& path, bool applyJpx, SlidePicture& picture,
                      SlidePicture* recycle)
{
    if (!fileExists(path))
        return false;
    Thumbnail info;
    if (!loader.readInfo(path, info, false, GSize(0, 0), nullptr) || info.width == 0)
        return false;
    // A header may claim any size: the buffer is sized in 64 bits, within the loaders' limit.
    if (!codec::sizeAcceptable(info.width, info.height))
        return false;
    const uint64_t bytes = uint64_t(info.width) * uint64_t(info.height) * 4;
    // Fresh memory of a large picture costs a page fault per page on first touch, several times
    // the decode itself; a block used before is cleared at memory speed.
    std::unique_ptr<uint8_t[]> pixels;
    uint64_t capacity = bytes;
    if (recycle && recycle->pixels && recycle->capacity >= bytes && recycle->capacity / 2 <= bytes) {
        pixels = std::move(recycle->pixels);
        capacity = recycle->capacity;
        recycle->capacity = 0;
        std::memset(pixels.get(), 0, bytes);
    } else {
        if (recycle) {
            recycle->pixels.reset();
            recycle->capacity = 0;
        }
        pixels.reset(new (std::nothrow) uint8_t[bytes]());
        if (!pixels)
            return false;
    }
    const int width = info.width, height = info.height;
    if (!loader.readInfo(path, info, true, GSize(width, height), reinterpret_cast<uint32_t*>(pixels.get()))) {
        if (recycle) {
            recycle->pixels = std::move(pixels);
            recycle->capacity = capacity;
        }
        return false;
    }
    info.width = width;
    info.height = height;
    if (applyJpx) {
        JPX sidecar(path);
        if (sidecar.read()) {
            GSize size(info.width, info.height);
            // A crop or rotation hands back a new block; the old one is still ours to free.
            uint8_t* block = pixels.get();
            sidecar.applyToPixels(size, block);
            if (block != pixels.get()) {
                pixels.reset(block);
                capacity = uint64_t(size.width) * uint64_t(size.height) * 4;
            }
            info.width = size.width;
            info.height = size.height;
        }
    }
    picture.info = info;
    picture.pixels = std::move(pixels);
    picture.capacity = capacity;
    return true;
}

GRect slidePlacement(int screenWidth, int screenHeight, int w0, int h0, int displayMode)
{
    w0 = std::max(w0, 1);
    h0 = std::max(h0, 1);
    const double rx = double(screenWidth) / w0, ry = double(screenHeight) / h0;
    double s = std::min(rx, ry);
    int w = w0, h = h0;
    if ((rx < 1 || ry < 1) && (displayMode & 1)) {
        w = int(w0 * s);
        h = int(h0 * s);
    } else if (rx <= 1 || ry <= 1) {
        // Fits in one direction only, or exactly: its own size.
    } else if (displayMode & 2) {
        s = std::min(s, 16.0);
        w = int(w0 * s);
        h = int(h0 * s);
    }
    const int x0 = (screenWidth - w) / 2, y0 = (screenHeight - h) / 2;
    return GRect(x0, y0, x0 + std::max(w, 1), y0 + std::max(h, 1));
}

TSlideshowWindow::TSlideshowWindow(TForm* owner) : TForm(owner), tile_(kTile * kTile)
{
    timer_.SetEnabled(false);
    timer_.SetInterval(kFirstInterval);
    timer_.OnTimer = [this](TTimer*) { TimerTimer(); };
    SetBorderStyle(bsNone);
    SetColor(clBlack);
    SetFullScreen(true);
}

TSlideshowWindow::~TSlideshowWindow()
{
    timer_.SetEnabled(false);
}

void TSlideshowWindow::WndProc(TMessage& message)
{
    TForm::WndProc(message);
    if (message.Msg == WM_SHOWWINDOW) {
        if (message.WParam)
            FormShow();
        else
            timer_.SetEnabled(false);
    }
}

void TSlideshowWindow::FormShow()
{
    timer_.SetInterval(unsigned(std::max(interval, 0)));
    timer_.SetEnabled(true);
    TimerTimer();
}

void TSlideshowWindow::EndShow()
{
    timer_.SetEnabled(false);
    Close();
}

void TSlideshowWindow::TimerTimer()
{
    const int count = int(files.size());
    if (count == 0)
        return;
    if (nextIndex_ >= count) {
        if (!loop) {
            EndShow();
            return;
        }
        nextIndex_ = 0;
    }
    LoaderSrv* loader = guiContext().loaderSrv;
    const int start = nextIndex_;
    for (;;) {
        const GFileName& path = files[std::size_t(nextIndex_)];
        ++nextIndex_;
        SlidePicture loading;
        bool read = false;
        if (loader) {
            timer_.SetEnabled(false);
            read = readSlidePicture(*loader, path, theConfig.jpx != 0, loading, &spare_);
            timer_.SetEnabled(true);
        }
        if (read) {
            spare_ = std::move(shown_);
            shown_ = std::move(loading);
            Invalidate();
            Update();
            return;
        }
        if (nextIndex_ >= count) {
            if (!loop) {
                EndShow();
                return;
            }
            nextIndex_ = 0;
        }
        if (nextIndex_ == start)
            return;
    }
}

void TSlideshowWindow::KeyDown(std::uint16_t& key, TShiftState shift)
{
    switch (key) {
    case VK_PRIOR: {
        timer_.SetEnabled(false);
        const int count = int(files.size());
        if (nextIndex_ >= 2)
            nextIndex_ -= 2;
        else if (nextIndex_ == 0)
            nextIndex_ = std::max(count - 2, 0);
        else
            nextIndex_ = std::max(count - 1, 0);
        TimerTimer();
        if (!timer_.Enabled() && Visible())
            timer_.SetEnabled(true);
        key = 0;
        return;
    }
    case VK_NEXT:
        timer_.SetEnabled(false);
        TimerTimer();
        if (!timer_.Enabled() && Visible())
            timer_.SetEnabled(true);
        key = 0;
        return;
    case VK_ESCAPE:
    case VK_RETURN:
    case VK_SPACE:
        key = 0;
        EndShow();
        return;
    default:
        TForm::KeyDown(key, shift);
    }
}

void TSlideshowWindow::MouseDown(TMouseButton, TShiftState, int, int)
{
    EndShow();
}

void TSlideshowWindow::Paint()
{
    const TRect clip = Canvas->ClipRect();
    Canvas->Brush->Color = clBlack;
    Canvas->FillRect(clip);

    const int w0 = std::max(shown_.info.width, 1), h0 = std::max(shown_.info.height, 1);
    const GRect place = slidePlacement(Width(), Height(), w0, h0, displayMode);
    const int x0 = place.left, y0 = place.top, x1 = place.right, y1 = place.bottom;
    const int64_t stepX = int64_t(4096 / (double(x1 - x0) / w0));
    const int64_t stepY = int64_t(4096 / (double(y1 - y0) / h0));

    const int left = std::max(x0, clip.Left), top = std::max(y0, clip.Top);
    const int right = std::min(x1, clip.Right), bottom = std::min(y1, clip.Bottom);
    if (left >= right || top >= bottom)
        return;

    const auto* source = reinterpret_cast<const uint32_t*>(shown_.pixels.get());
    const int sw = shown_.pixels ? shown_.info.width : 0, sh = shown_.pixels ? shown_.info.height : 0;
    const GammaTables& gamma = displayGammaTables();
    std::vector<int> columns(kTile);
    BITMAPINFO info;
    info.bmiHeader.biWidth = kTile;
    info.bmiHeader.biHeight = -kTile;
    for (int y = top; y < bottom; y += kTile) {
        const int th = std::min(kTile, bottom - y);
        const int64_t oy = y - y0;
        for (int x = left; x < right; x += kTile) {
            const int tw = std::min(kTile, right - x);
            const int64_t ox = x - x0;
            std::fill(tile_.begin(), tile_.end(), 0u);
            for (int i = 0; i < tw; ++i)
                columns[std::size_t(i)] = int((ox * stepX + stepX / 2 + i * stepX) >> 12);
            for (int j = 0; j < th; ++j) {
                const int64_t sy = (oy * stepY + stepY / 2 + j * stepY) >> 12;
                if (sy < 0 || sy >= sh)
                    continue;
                const uint32_t* row = source + sy * sw;
                uint32_t* out = tile_.data() + std::size_t(j) * kTile;
                for (int i = 0; i < tw; ++i) {
                    const int sx = columns[std::size_t(i)];
                    if (sx < 0 || sx >= sw)
                        continue;
                    const uint32_t p = row[sx];
                    out[i] = uint32_t(gamma.red[(p >> 16) & 0xFF]) << 16 | uint32_t(gamma.green[(p >> 8) & 0xFF]) << 8
                             | gamma.blue[p & 0xFF];
                }
            }
            StretchDIBits(Canvas->Handle(), x, y, tw, th, 0, 0, tw, th, tile_.data(), &info, DIB_RGB_COLORS, SRCCOPY);
        }
    }
}
