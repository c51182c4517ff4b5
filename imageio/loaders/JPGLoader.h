// The JPEG routines shared by the JPEG and TVB loaders: header and preview, full decode, encode.
#pragma once
#include "imageio/loaders/GImageLoader.h"

#include <cstdint>
#include <vector>

struct JpegRgb {
    std::uint8_t red, green, blue;
};

// Stored CMYK bytes (inverted, as Adobe applications write them) to RGB: k x c / 255 and so on.
inline JpegRgb cmykToRgb(int c, int m, int y, int k) {
    auto ch = [k](int v) { return static_cast<std::uint8_t>(k * v / 255); };
    return {ch(c), ch(m), ch(y)};
}

// Where a row-by-row JPEG decode puts its pixels (32-bit words: blue, green, red, alpha).
class JpegRowSink {
public:
    virtual ~JpegRowSink() = default;
    // The image is width x height; false refuses it and the decode fails with 10 (BadHeader).
    virtual bool begin(std::uint32_t width, std::uint32_t height) = 0;
    // Room for row y, width words. A row the decoder has not filled yet may be asked for again;
    // the answer stays the same until rowsDone has covered the row.
    virtual std::uint32_t* row(std::uint32_t y) = 0;
    // Rows first .. first + count - 1 are in place.
    virtual void rowsDone(std::uint32_t first, std::uint32_t count) = 0;
};

// Decodes the whole JPEG at full quality, top row first, into the sink's rows: three components
// straight into them, grey and CMYK (as Adobe applications store it) converted, other component
// counts as opaque black; every alpha byte is 255. The stream is read readBlock bytes at a time
// (at least 4096; larger blocks keep the library on its fast entropy decoder, which needs a few
// kilobytes of input at hand for every block group). Library errors give 11 (CodecError); more
// than kMaxImagePixels pixels, or a size the sink refuses, give 10 (BadHeader).
// scaleDenom 2, 4 or 8 decodes the picture reduced to that fraction by the library's DCT scaling
// (each side rounded up), which reads far less than the whole picture; 1 (and any other value)
// decodes it whole.
[[nodiscard]] ImageIoResult decodeJpegRows(GStream& stream, JpegRowSink& sink, std::int32_t readBlock = 4096,
                                           int scaleDenom = 1);
// The read block of whole-image decodes.
inline constexpr std::int32_t kJpegDecodeReadBlock = 64 * 1024;

class JPGLoader : public GStreamImageLoader {
public:
    // Puts "Progressive" (false) and "HoldExif" (true) into the save options.
    JPGLoader();

    bool canLoad() const override { return true; }
    bool canSave() const override { return true; }

    // Reads the header: resolution, pixel format (208 grey, 24 RGB, 400 CMYK), one descriptor. With a
    // preview request renders it, from the Exif thumbnail when useThumbnail is on and the image's
    // Exif tags locate one, else by DCT scaling. Library errors give 11.
    [[nodiscard]] ImageIoResult readJpegHeader(GStream& stream, GImage& image, GPreviewRequest* preview,
                                               bool useThumbnail);
    // Decodes into the single 32-bit descriptor (6 / 7 otherwise); alpha bytes are left to GImage.
    [[nodiscard]] ImageIoResult readJpegImage(GStream& stream, GImage& image);
    // Encodes the single 32-bit descriptor with the save options, no chroma subsampling, and the
    // image's Exif segment when "HoldExif" is on. Library and stream errors give 11.
    [[nodiscard]] ImageIoResult writeJpeg(GStream& stream, GImage& image);
};

// The encoder settings the JPEG preview hands to `jpegRoundTrip`.
struct JpegEncoderSettings {
    int quality = 75;             // 1..100, baseline tables
    std::uint8_t progressive = 0; // non-zero: simple progression
};

// Compresses width x height 32-bit pixels (blue, green, red, alpha) as a JPEG in memory the way the
// JPEG writer does (no chroma subsampling, 72 dpi), decodes it into `destination` (a separate buffer
// of the same size) with each pixel's alpha taken from `source`, and sets `byteCount` to the
// JPEG's size. A given Exif segment (`*exifBlock`, the raw APP1 form the Exif upkeep works on) is
// first brought up to date for the pixels, which may replace it, and goes into the JPEG. False,
// with `byteCount` unchanged, when the sizes are not usable or the work cannot be done. A given
// `encoded` receives the JPEG's bytes; a caller that compresses again and again keeps it, so that
// its room is reused instead of grown anew each time.
bool jpegRoundTrip(const std::uint32_t* source, std::uint32_t* destination, int width, int height,
                   const JpegEncoderSettings& settings, int& byteCount, std::uint8_t** exifBlock,
                   std::vector<std::uint8_t>* encoded = nullptr);
