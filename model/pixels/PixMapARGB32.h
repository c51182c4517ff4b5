// The 32-bit colour map that holds every layer, object and picture.
#pragma once

#include "libs/GCL/GColor.h"
#include "model/pixels/PixMap.h"

#include <cstdint>
#include <memory>

class PixChannel;
class PixMapARGB32SubPixChannel;

// Each pixel is 4 bytes in memory order blue, green, red, alpha: read as a little-endian word it is
// 0xAARRGGBB. Alpha 255 is opaque. Constructors throw GExNoMemory when storage cannot be had;
// operations that need new storage answer false and leave the map as it was.
class PixMapARGB32 : public PixMap {
public:
    // Contents undefined.
    explicit PixMapARGB32(const GSize& size);
    // Copies width x height x 4 bytes from a packed buffer.
    PixMapARGB32(const void* pixels, int width, int height);
    // Copy of size and pixels, without an alpha view.
    PixMapARGB32(const PixMapARGB32& other);
    PixMapARGB32& operator=(const PixMapARGB32&) = delete;
    ~PixMapARGB32() override;

    // A new copy (owned by the caller); null for a null map or when storage is refused.
    static PixMapARGB32* clone(const PixMapARGB32* map);

    uint32_t* data() const { return reinterpret_cast<uint32_t*>(bytes()); }
    uint32_t* row(int y) const { return data() + size_t(y) * size_t(size_.width); }

    // False for a null map or refused storage; else takes the other's size and pixels.
    [[nodiscard]] bool assign(const PixMapARGB32* other);

    // Quarter turn counter-clockwise: the source's top-right pixel becomes the top-left one.
    void flipHorizontal() override;
    void flipVertical() override;
    // Clamps the rectangle to the map and keeps the part inside; true without change when that is
    // the whole map.
    [[nodiscard]] bool crop(const GRect& rect);
    // A new map of newSize filled with the ARGB word, the old pixels placed by the anchor (0 top-left,
    // 1 middle-left, 2 bottom-left, 3 top-centre, 4 centre, ... 8 bottom-right) and clipped.
    [[nodiscard]] bool resizeCanvas(const GSize& newSize, int anchor, const GColor& colour);
    [[nodiscard]] bool resizeCanvas(const GSize& newSize, int anchor, uint32_t argb);

    // Copies the source rectangle (clipped to the source) to the target point (clipped to this
    // map); safe when source is this map and the areas overlap.
    void copyRect(const PixMapARGB32& source, const GRect& sourceRect, const GPoint& targetPoint);
    void assignPixels(const PixMapARGB32& source);
    // Fill with the colour's ARGB word (GColor::toARGB) or with a word directly.
    void fill(const GColor& colour);
    void fill(uint32_t argb);
    // The rectangle is normalised and clamped to the map.
    void fillRect(const GRect& rect, const GColor& colour);
    void fillRect(const GRect& rect, uint32_t argb);

    // The alpha byte of a point inside the map (0 outside).
    uint8_t alphaAt(const GPoint& point) const;
    // The pixel as a colour; opaque black outside the map.
    GColor colorAt(const GPoint& point) const;
    // The mean blue, green and red (each rounded down) of the rectangle's pixels inside the map,
    // alpha 255; opaque black when none lies inside.
    GColor averageColor(const GRect& rect) const;

    // The rows of a rectangle wholly inside the map, (right - left) x 4 bytes each, no header.
    [[nodiscard]] bool writeRect(GStream& stream, const GRect& rect) const;
    [[nodiscard]] bool readRect(GStream& stream, const GRect& rect);

    // Lane 3 (alpha): the view owned by this map, made on first use; null for any other lane.
    PixMapARGB32SubPixChannel* channel(int lane);

    // Blends every pixel of source onto the pixel of this map at position + (x, y) that lies inside,
    // with blendPixelWithAlpha.
    void drawBlended(const PixMapARGB32& source, const GPoint& position, int transparency, int mode);
    // Writes into this map, inside the rectangle (right and bottom exclusive, clipped to the map),
    // the mix of base and overlay under the mask (null: 255 everywhere). All must have this map's
    // size, else nothing is written; this map may be base or overlay itself. Allocates nothing:
    // preview render threads call it.
    void mixMaps(const PixMapARGB32& base, const PixMapARGB32& overlay, const PixChannel* mask, int transparency,
                 int mode, int left, int top, int right, int bottom);

    // Turns the map by the angle (radians; positive turns clockwise on the screen), sampling
    // bilinearly with softened outer edges. crop false enlarges the map to hold the whole turned
    // picture, uncovered corners in the background colour; crop true keeps the largest centred
    // rectangle of the map's proportions. A channel of the map's size is turned along (0 where
    // uncovered). Progress goes to progressFrom..progressTo per cent. False, map and channel
    // unchanged, when the result's storage cannot be had; GExNoMemory when the turned channel's
    // cannot.
    [[nodiscard]] bool rotate(bool crop, double angle, int progressFrom, int progressTo, const GColor& background,
                              PixChannel* channel);

    // Clears the 768 counters and counts every pixel: red at 0..255, green at 256..511, blue at
    // 512..767. Alpha is not counted.
    void histogram(int32_t* counters) const;
    // Stretch red, green and blue together (contrast) or each on its own (colour) so that the
    // darkest and brightest 2 % of the pixels clip; alpha untouched. Always true.
    bool autoContrast();
    bool autoColor();

    // Outline drawing by inverting pixels, so that drawing twice restores the map.
    void xorPixel(int x, int y);
    void drawLine(int x0, int y0, int x1, int y1);
    void drawRectOutline(const GRect& rect);
    void drawEllipse(const GRect& rect);

protected:
    void storageChanged() override;
    void rotateCounterClockwiseInto(uint8_t* target) const override;

private:
    void plot(int64_t x, int64_t y);

    uint32_t* plotData_ = nullptr;
    std::unique_ptr<PixMapARGB32SubPixChannel> alphaView_;
};
