// The 24-bit working bitmap that the sidecar corrections run on.
#include "imageio/service/Bitmap24.h"

#include "libs/GCL/GExNoMemory.h"
#include "model/pixels/PixMapARGB32.h"

#include <cstring>
#include <new>

Bitmap24::Bitmap24(int width, int height)
    : width_(width < 0 ? 0 : width), height_(height < 0 ? 0 : height)
{
    // Adding width mod 4 to 3 x width pads each row to a multiple of 4 bytes: width 5 gives 15 + 1
    // = 16, width 2 gives 6 + 2 = 8.
    stride_ = std::size_t(width_) * 3 + std::size_t(width_ % 4);
    // The block is sized as height x (width rounded up to a multiple of 4) x 3 bytes.
    const std::size_t rounded = (std::size_t(width_) + 3) / 4 * 4;
    const std::size_t bytes = std::size_t(height_) * rounded * 3;
    // An empty bitmap still gets one zeroed byte, so a null pointer only ever means the allocation
    // failed.
    pixels_.reset(new (std::nothrow) uint8_t[bytes == 0 ? 1 : bytes]());
    if (!pixels_)
        throw GExNoMemory();
}

Bitmap24::Bitmap24(int width, int height, const uint8_t *pixels) : Bitmap24(width, height)
{
    copyFromTopDown32(pixels);
}

Bitmap24::Bitmap24(const PixMapARGB32 &map) : Bitmap24(map.width(), map.height())
{
    copyFromTopDown32(reinterpret_cast<const uint8_t *>(map.data()));
}

Bitmap24::Bitmap24(const Bitmap24 &other) : Bitmap24(other.width_, other.height_)
{
    // Both bitmaps have the same size and therefore the same stride, so the whole block copies in
    // one step.
    if (height_ > 0)
        std::memcpy(pixels_.get(), other.pixels_.get(), std::size_t(height_) * stride_);
}

Bitmap24::~Bitmap24() = default;

void Bitmap24::copyFromTopDown32(const uint8_t *pixels)
{
    for (int y = 0; y < height_; ++y) {
        // Source rows are packed, 4 bytes a pixel with no padding.
        const uint8_t *src = pixels + std::size_t(y) * std::size_t(width_) * 4;
        // Source row y, counted from the top, lands in row height - 1 - y counted from the bottom.
        // With height 3, the top row becomes row 2.
        uint8_t *dst = row(height_ - 1 - y);
        for (int x = 0; x < width_; ++x, src += 4, dst += 3) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    }
}

void Bitmap24::copyToTopDown32(uint8_t *pixels, uint8_t fourth) const
{
    for (int y = 0; y < height_; ++y) {
        uint8_t *dst = pixels + std::size_t(y) * std::size_t(width_) * 4;
        const uint8_t *src = row(height_ - 1 - y);
        for (int x = 0; x < width_; ++x, src += 3, dst += 4) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = fourth;
        }
    }
}

void Bitmap24::writeToPixels(uint8_t *pixels) const
{
    copyToTopDown32(pixels, 0);
}

void Bitmap24::writeToPixelsOpaque(uint8_t *pixels) const
{
    copyToTopDown32(pixels, 255);
}

void Bitmap24::writeToPixMap(PixMapARGB32 &map) const
{
    // A map of another size is left untouched, and the caller gets no signal.
    if (map.width() != width_ || map.height() != height_)
        return;
    copyToTopDown32(reinterpret_cast<uint8_t *>(map.data()), 255);
}
