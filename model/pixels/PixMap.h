// The pixel-map family's base classes: size and format, and storage in one memory chunk.
#pragma once

#include "libs/GCL/GPoint.h"
#include "libs/GCL/GRect.h"
#include "libs/GCL/GSize.h"

#include <cstdint>
#include <memory>

class GProgressListener;
class GStream;
class MemChunk;

// Pixel-format codes. Only 32 and 208 are maps in memory; the others describe the pixels of files.
enum PixelFormatCode : uint16_t {
    kPixelFormatARGB32 = 32,
    kPixelFormatChannel = 208,
};

// Bits per pixel of a format code; 0 for a code that is not one.
int bitsPerPixel(int code);

// Byte count of a map of that size and depth, computed in 64 bits; -1 when a side is negative or
// the pixel count passes kMaxMapPixels.
int64_t checkedByteCount(const GSize& size, int bitsPerPixel);

// Size and pixel-format code.
class BasePixMap {
public:
    virtual ~BasePixMap();

    const GSize& size() const { return size_; }
    int width() const { return size_.width; }
    int height() const { return size_.height; }
    uint16_t format() const { return format_; }
    GRect bounds() const { return GRect(size_); }

protected:
    BasePixMap(const GSize& size, uint16_t format) : size_(size), format_(format) {}

    GSize size_;
    uint16_t format_;
};

// A rectangle of pixels in one owned chunk from the core's memory service: rows packed without
// padding, top row first.
class PixMap : public BasePixMap {
public:
    ~PixMap() override;
    PixMap(const PixMap&) = delete;
    PixMap& operator=(const PixMap&) = delete;

    // Same size: true, contents kept. Otherwise new storage of undefined contents; false with
    // nothing changed when it cannot be had or the size is refused.
    [[nodiscard]] virtual bool resize(const GSize& size);
    // Size (big-endian), format (16-bit little-endian), byte count (32-bit little-endian), bytes.
    [[nodiscard]] virtual bool writeToStream(GStream& stream) const;
    // Reads the form above. A stored format other than this map's own, a byte count that does not
    // match the stored size or a size past the cap is refused; a failure leaves size and storage
    // consistent with each other.
    [[nodiscard]] virtual bool readFromStream(GStream& stream);
    // A quarter turn counter-clockwise; false, map unchanged, when new storage cannot be had.
    [[nodiscard]] virtual bool rotate90();
    virtual void flipHorizontal() = 0;
    virtual void flipVertical() = 0;

    // flipHorizontal then flipVertical; true.
    bool rotate180();
    // A quarter turn clockwise; false, map unchanged, when new storage cannot be had.
    [[nodiscard]] bool rotateClockwise90();
    // Storage for the map turned a quarter, null when refused. Taken for several maps before any
    // of them turns, it lets them turn together or not at all.
    [[nodiscard]] std::unique_ptr<MemChunk> quarterTurnStorage() const;
    // A quarter turn (clockwise or counter-clockwise) into storage from quarterTurnStorage;
    // cannot fail.
    void turnQuarterInto(std::unique_ptr<MemChunk> storage, bool clockwise);

    // width x height x bits per pixel / 8.
    int64_t byteSize() const { return byteSizeFor(size_); }
    int64_t byteSizeFor(const GSize& size) const;

    // Resamples the map to newSize (types of ResampleType) into new storage, reporting to the
    // listener (may be null). False, map unchanged, when storage or a work buffer cannot be had.
    [[nodiscard]] bool resample(const GSize& newSize, int type, GProgressListener* listener);

    MemChunk* chunk() const { return chunk_.get(); }
    uint8_t* bytes() const;
    // Takes over storage already holding this map's pixels (written by a decoder before the map
    // was made), releasing its own; false, map unchanged, when the chunk is not of the map's byte
    // size.
    [[nodiscard]] bool takeStorage(std::unique_ptr<MemChunk> chunk);

protected:
    // Storage of the size from the core's memory service; throws GExNoMemory when it cannot be had
    // or the size is refused. With zeroed every byte reads 0: large blocks come from the system
    // already zero, so this costs no pass over pages nobody has written yet.
    PixMap(const GSize& size, uint16_t format, bool zeroed = false);
    // A copy of the other map's size and bytes; throws GExNoMemory.
    PixMap(const PixMap& other, uint16_t format);

    // Keeps the part of the map inside the rectangle, each side clamped to the map; true without
    // change when that is the whole map, false with the map unchanged when storage is refused.
    [[nodiscard]] bool cropStorage(const GRect& rect);
    // Takes over new storage of the given size (the old chunk is released).
    void adopt(std::unique_ptr<MemChunk> chunk, const GSize& size);
    // New storage of the size from the same service, contents undefined; null when refused.
    std::unique_ptr<MemChunk> newStorage(const GSize& size) const;
    // Called after every change of size or storage.
    virtual void storageChanged() {}
    // Writes the map turned a quarter counter-clockwise into target (height x width pixels).
    virtual void rotateCounterClockwiseInto(uint8_t* target) const = 0;

    std::unique_ptr<MemChunk> chunk_;

private:
    [[nodiscard]] bool turnQuarter(bool clockwise);
};

// Where a copy of sourceRect from a source map to targetPoint lands: the rectangle is clipped to
// the source, moved so that its top-left lies at the target point and clipped to the target.
struct CopyArea {
    int sourceX = 0, sourceY = 0, targetX = 0, targetY = 0, width = 0, height = 0;
    bool isEmpty() const { return width <= 0 || height <= 0; }
};
CopyArea clipCopyArea(const GSize& source, const GRect& sourceRect, const GSize& target, const GPoint& targetPoint);

// The rectangle normalised and clamped to a map of the size.
GRect clampToMap(const GRect& rect, const GSize& size);
