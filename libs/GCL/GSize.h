// Integer size (width, height) with its little- and big-endian stream forms.
#pragma once
#include <cstdint>

class GStream;
class GString;

// Same layout as GPoint: width then height.
struct GSize {
    int32_t width = 0;
    int32_t height = 0;

    constexpr GSize() = default;
    constexpr GSize(int32_t w, int32_t h) : width(w), height(h) {}

    friend constexpr bool operator==(const GSize&, const GSize&) = default;

    // Stream forms: width then height, each 4 bytes, in machine order (little-endian) or most
    // significant byte first (the form of picture, pixel-map and undo streams). Each answers true
    // only when every byte was written or read and the stream is still good.
    [[nodiscard]] bool write(GStream& stream) const;
    [[nodiscard]] bool read(GStream& stream);
    [[nodiscard]] bool writeBigEndian(GStream& stream) const;
    [[nodiscard]] bool readBigEndian(GStream& stream);
    // "(width, height)"
    GString toString() const;
};
