// The 24-bit working bitmap that the sidecar corrections run on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class PixMapARGB32;

// Three bytes a pixel (blue, green, red), rows bottom-up (the first row in memory is the picture's
// bottom row), each row padded to a 4-byte boundary. The block is zero-initialised and owned; one
// that cannot be allocated throws GExNoMemory.
class Bitmap24
{
public:
    // From 32-bit pixels (blue, green, red, alpha; rows packed, top row first).
    Bitmap24(int width, int height, const uint8_t *pixels);
    // The same from a pixel map.
    explicit Bitmap24(const PixMapARGB32 &map);
    Bitmap24(const Bitmap24 &other);
    Bitmap24 &operator=(const Bitmap24 &) = delete;
    ~Bitmap24();

    // The reverse of the buffer constructor: the fourth byte of every pixel becomes 0.
    void writeToPixels(uint8_t *pixels) const;
    // The same with alpha 255 in every pixel.
    void writeToPixelsOpaque(uint8_t *pixels) const;
    // Into a pixel map of this size, alpha 255.
    void writeToPixMap(PixMapARGB32 &map) const;

    int width() const { return width_; }
    int height() const { return height_; }
    // Bytes from the start of one row to the next: 3 x width plus (width mod 4).
    std::size_t stride() const { return stride_; }
    // Row counted from the bottom of the picture (0 is the bottom row).
    uint8_t *row(int fromBottom) { return pixels_.get() + std::size_t(fromBottom) * stride_; }
    const uint8_t *row(int fromBottom) const { return pixels_.get() + std::size_t(fromBottom) * stride_; }

private:
    Bitmap24(int width, int height);
    void copyFromTopDown32(const uint8_t *pixels);
    void copyToTopDown32(uint8_t *pixels, uint8_t fourth) const;

    std::unique_ptr<uint8_t[]> pixels_;
    int width_ = 0;
    int height_ = 0;
    std::size_t stride_ = 0;
};
