// GBitmap: the skin system's 32-bit top-down bitmap, drawable like any graphic.
#pragma once
#include "libs/GCL/GRect.h"
#include "libs/GCL/GSize.h"

#include "platform/vcl/Graphics.h"

#include <cstdint>

namespace PM {
class Picture;
}
class PixMapARGB32;

// A fixed-size block of width x height 32-bit words (bytes blue, green, red, fourth), rows packed,
// top row first. Every draw is an opaque copy; the fourth byte plays no part.
class GBitmap : public TGraphic {
public:
    // A bitmap of that size with unset pixels (negative sizes count as 0). Throws GExNoMemory
    // when the pixels cannot be had.
    GBitmap(int width, int height);
    // A bitmap of that size over width x height words of storage that the caller keeps and frees
    // after the bitmap is gone (the parts of a skin share one block of their skin's).
    GBitmap(int width, int height, std::uint32_t* storage);
    // The rectangle (right and bottom exclusive) cut out of a block of srcWidth x srcHeight
    // words whose rows lie srcWidth words apart. The rectangle is first clipped to the block, so
    // a rectangle reaching outside gives the part inside (an empty bitmap when none is).
    GBitmap(const std::uint32_t* pixels, int srcWidth, int srcHeight, const GRect& rect);
    // The rectangle cut out of the displayed pixels of the picture's first layer, clipped to them.
    GBitmap(const PM::Picture& picture, const GRect& rect);
    // The whole displayed pixel map of the picture's first layer.
    explicit GBitmap(const PM::Picture& picture);
    GBitmap(const GBitmap& other);
    GBitmap& operator=(const GBitmap&) = delete;
    ~GBitmap() override;

    GSize getSize() const { return GSize(width, height); }
    std::uint32_t* getBits() { return bits; }
    const std::uint32_t* getBits() const { return bits; }
    const BITMAPINFO& getHeader() const { return header; }

    // A new bitmap of height x width holding the bitmap turned a quarter turn clockwise; the
    // caller owns it.
    static GBitmap* createRotated(const GBitmap& bitmap);
    // A new copy; the caller owns it.
    static GBitmap* createCopy(const GBitmap& bitmap);

    // Stretches the whole bitmap into r on the canvas.
    void Draw(TCanvas* canvas, const TRect& r) override;
    bool GetEmpty() override { return false; }
    int GetHeight() override { return height; }
    int GetWidth() override { return width; }
    // A GBitmap never changes size or takes data from outside after construction.
    void SetHeight(int) override {}
    void SetWidth(int) override {}
    void SetPalette(void*) override {}
    void LoadFromStream(const void*, std::size_t) override {}
    void SaveToStream(std::string&) override {}
    void LoadFromClipboardFormat(unsigned short, const void*, std::size_t) override {}
    void SaveToClipboardFormat(unsigned short&, std::string&) override {}

private:
    static const PixMapARGB32* firstLayerMap(const PM::Picture& picture);
    void allocate();
    void describe();

    std::int32_t width;
    std::int32_t height;
    std::uint32_t* bits = nullptr;
    bool ownsBits = true;
    BITMAPINFO header;
};
