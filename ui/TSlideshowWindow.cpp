// The slideshow window.
#include "ui/TSlideshowWindow.h"

#include "imageio/codecs/RowCodec.h"
#include "imageio/loaders/GImageFormat.h"
#include "imageio/loaders/JPGLoader.h"
#include "imageio/service/JPX.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GFileStream.h"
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

// The pixel block of a read of `bytes`: recycle's when it fits without being more than twice the
// size (recycle is then left empty), else a fresh one, recycle's freed first. Null when memory
// cannot be had.
std::unique_ptr<uint8_t[]> takeBlock(SlidePicture* recycle, uint64_t bytes, uint64_t& capacity)
{
    if (recycle && recycle->pixels && recycle->capacity >= bytes && recycle->capacity / 2 <= bytes) {
        capacity = recycle->capacity;
        recycle->capacity = 0;
        return std::move(recycle->pixels);
    }
    if (recycle) {
        recycle->pixels.reset();
        recycle->capacity = 0;
    }
    capacity = bytes;
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes]);
}

// Hands the block of a read that failed back to recycle.
void giveBack(SlidePicture* recycle, std::unique_ptr<uint8_t[]>& pixels, uint64_t capacity)
{
    if (recycle && pixels) {
        recycle->pixels = std::move(pixels);
        recycle->capacity = capacity;
    }
}

// The rows of a reduced JPEG decode, in a block taken when the decoder knows its size. The decoder
// writes every row, so the block is not cleared first.
class ReducedRows final : public JpegRowSink {
public:
    explicit ReducedRows(SlidePicture* recycle) : recycle_(recycle) {}
    bool begin(std::uint32_t width, std::uint32_t height) override
    {
        width_ = width;
        height_ = height;
        pixels = takeBlock(recycle_, uint64_t(width) * height * 4, capacity);
        return pixels != nullptr;
    }
    std::uint32_t* row(std::uint32_t y) override
    {
        return reinterpret_cast<std::uint32_t*>(pixels.get()) + std::size_t(y) * width_;
    }
    // The decoder sets the fourth byte; the picture's pixels leave it 0. Done while the rows are
    // still in the cache.
    void rowsDone(std::uint32_t first, std::uint32_t count) override
    {
        std::uint32_t* p = row(first);
        const std::size_t n = std::size_t(count) * width_;
        for (std::size_t i = 0; i < n; ++i)
            p[i] &= 0x00FFFFFFu;
    }

    int width() const { return int(width_); }
    int height() const { return int(height_); }

    std::unique_ptr<uint8_t[]> pixels;
    uint64_t capacity = 0;

private:
    SlidePicture* recycle_;
    std::uint32_t width_ = 0, height_ = 0;
};

// Decodes the JPEG at path reduced by scale into picture (info already read); false, with any
// block lent by recycle handed back, when it cannot.
bool readReducedJpeg(LoaderSrv& loader, const GString& path, int scale, const Thumbnail& info,
                     SlidePicture& picture, SlidePicture* recycle)
{
    ReducedRows rows(recycle);
    bool read = false;
    try {
        GFileStream file(GFileName(path), 0, 0);
        read = loader.decodeJpegRows(file, rows, scale) == kLoadDone;
    } catch (const GExFileStreamError&) {
    }
    if (!read) {
        giveBack(recycle, rows.pixels, rows.capacity);
        return false;
    }
    picture.info = info;
    picture.pixels = std::move(rows.pixels);
    picture.pixelWidth = rows.width();
    picture.pixelHeight = rows.height();
    picture.capacity = rows.capacity;
    return true;
}

} // namespace

int slideJpegReduction(int w, int h, int shownWidth, int shownHeight)
{
    for (const int d : {8, 4, 2})
        if ((int64_t(w) + d - 1) / d >= shownWidth && (int64_t(h) + d - 1) / d >= shownHeight)
            return d;
    return 1;
}

bool readSlidePicture(LoaderSrv& loader, const GString& path, bool applyJpx, SlidePicture& picture,
                      SlidePicture* recycle, GSize screen, int displayMode)
{
    if (!fileExists(path))
        return false;
    Thumbnail info;
    if (!loader.readInfo(path, info, false, GSize(0, 0), nullptr) || info.width == 0)
        return false;
    // A header may claim any size: the buffer is sized in 64 bits, within the loaders' limit.
    if (!codec::sizeAcceptable(info.width, info.height))
        return false;
    JPX sidecar(path);
    const bool withSidecar = applyJpx && sidecar.read();
    // A sidecar's crop and turn are in the picture's own pixels, so such a picture is read whole.
    if (info.format == GFormat::JPG && !withSidecar && screen.width > 0 && screen.height > 0) {
        const GRect place = slidePlacement(screen.width, screen.height, info.width, info.height, displayMode);
        const int scale =
            slideJpegReduction(info.width, info.height, place.right - place.left, place.bottom - place.top);
        if (scale > 1)
            return readReducedJpeg(loader, path, scale, info, picture, recycle);
    }
    const uint64_t bytes = uint64_t(info.width) * uint64_t(info.height) * 4;
    // Fresh memory of a large picture costs a page fault per page on first touch, several times
    // the decode itself; a block used before is cleared at memory speed.
    uint64_t capacity = 0;
    std::unique_ptr<uint8_t[]> pixels = takeBlock(recycle, bytes, capacity);
    if (!pixels)
        return false;
    std::memset(pixels.get(), 0, bytes);
    const int width = info.width, height = info.height;
    if (!loader.readInfo(path, info, true, GSize(width, height), reinterpret_cast<uint32_t*>(pixels.get()))) {
        giveBack(recycle, pixels, capacity);
        return false;
    }
    info.width = width;
    info.height = height;
    if (withSidecar) {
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
    picture.info = info;
    picture.pixels = std::move(pixels);
    picture.pixelWidth = info.width;
    picture.pixelHeight = info.height;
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
            read = readSlidePicture(*loader, path, theConfig.jpx != 0, loading, &spare_, ScreenSize(), displayMode);
            timer_.SetEnabled(true);
        }
        if (read) {
            shownPath_ = path;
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

void TSlideshowWindow::Resize()
{
    TForm::Resize();
    // A picture read reduced for a smaller window is read again once the window outgrows it.
    LoaderSrv* loader = guiContext().loaderSrv;
    if (!loader || !shown_.pixels || shown_.pixelWidth >= shown_.info.width)
        return;
    const GSize screen = ScreenSize();
    const GRect place = slidePlacement(screen.width, screen.height, shown_.info.width, shown_.info.height, displayMode);
    if (place.right - place.left <= shown_.pixelWidth && place.bottom - place.top <= shown_.pixelHeight)
        return;
    SlidePicture loading;
    if (readSlidePicture(*loader, shownPath_, theConfig.jpx != 0, loading, &spare_, screen, displayMode)) {
        spare_ = std::move(shown_);
        shown_ = std::move(loading);
        Invalidate();
    }
}

GSize TSlideshowWindow::ScreenSize()
{
    return GSize(Width(), Height());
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
    // Sampled from the pixels read, which may be a reduction of the picture.
    const int pw = std::max(shown_.pixelWidth, 1), ph = std::max(shown_.pixelHeight, 1);
    const int64_t stepX = int64_t(4096 / (double(x1 - x0) / pw));
    const int64_t stepY = int64_t(4096 / (double(y1 - y0) / ph));

    const int left = std::max(x0, clip.Left), top = std::max(y0, clip.Top);
    const int right = std::min(x1, clip.Right), bottom = std::min(y1, clip.Bottom);
    if (left >= right || top >= bottom)
        return;

    const auto* source = reinterpret_cast<const uint32_t*>(shown_.pixels.get());
    const int sw = shown_.pixels ? shown_.pixelWidth : 0, sh = shown_.pixels ? shown_.pixelHeight : 0;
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
