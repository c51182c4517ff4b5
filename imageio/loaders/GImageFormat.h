// Format ids, result codes, encoding limits and the preview request shared by every image loader.
#pragma once
#include "libs/GCL/GFileIdentity.h"

#include <cstdint>
#include <vector>

// One-byte id of an image format; 0 means no format.
using GImageFormat = std::uint8_t;

namespace GFormat {
constexpr GImageFormat None = 0, BMP = 1, WMF = 2, ICO = 3, GIF = 4, JPG = 5, TVB = 6, PVI = 7, PCD = 8,
                       PCX = 9, PNG = 10, PPM = 11, PGM = 12, PBM = 13, PSD = 14, RAS = 15, LBM = 16,
                       TGA = 17, TIF = 18;
constexpr GImageFormat First = 1, Last = 18;
} // namespace GFormat

using ImageFormatVector = std::vector<GImageFormat>;

// One-byte result of every loader and GImage operation.
using ImageIoResult = std::uint8_t;

namespace IoResult {
constexpr ImageIoResult Ok = 0;
constexpr ImageIoResult ReadWriteFailure = 1;  // file or stream failed, or an exception was raised
constexpr ImageIoResult NoDecodedImage = 2;
constexpr ImageIoResult ReadNotImplemented = 3;
constexpr ImageIoResult WriteNotImplemented = 4;
constexpr ImageIoResult HeaderNotImplemented = 5;
constexpr ImageIoResult WrongLayerCount = 6;
constexpr ImageIoResult WrongPixelFormat = 7;
constexpr ImageIoResult BadHeader = 10;
constexpr ImageIoResult CodecError = 11;
constexpr ImageIoResult NoMemory = 12;
constexpr ImageIoResult BadSignature = 13;
constexpr ImageIoResult Unsupported = 15;
constexpr ImageIoResult BadOption = 17;
constexpr ImageIoResult CxWriteFailure = 19;
constexpr ImageIoResult NeedsStreamLoader = 20;
constexpr ImageIoResult NoLoader = 30;
} // namespace IoResult

// One restriction of a format on save.
struct GEncodingLimit {
    enum Kind : std::uint8_t { OneLayer = 0, GreyOnly = 1, Max256Colours = 2, Max255Pixels = 3 };
    std::uint8_t kind = 0;
    std::uint8_t writerConverts = 0; // 1: the writer reduces the image itself; 0: the caller converts
    bool operator==(const GEncodingLimit&) const = default;
};
using GEncodingLimits = std::vector<GEncodingLimit>;

// A caller's request for a preview: the box to fit and its pixel buffer (maxWidth is the row
// stride). The loader sets width and height to the size it delivered.
struct GPreviewRequest {
    int maxWidth = 0;
    int maxHeight = 0;
    std::uint32_t* pixels = nullptr; // not owned; at least maxWidth x maxHeight pixels, B,G,R,A bytes
    int width = 0;
    int height = 0;
    // The picture's size when an earlier reading of the same file gave it (0 when not known): a
    // loader that finds its preview elsewhere in the file may then pass the picture's own header
    // over, and says so by setting headerPassedOver; the caller keeps what it knew of the header.
    std::uint32_t knownWidth = 0;
    std::uint32_t knownHeight = 0;
    // The file as it was at that earlier reading, when known: the size then holds only for a file
    // opened now that is still the same.
    GFileIdentity knownFile{};
    bool headerPassedOver = false;
};

// Upper bound on the pixels of one picture that any loader accepts (sizes are checked in 64 bits
// against it before a buffer is taken): 1 gigapixel.
constexpr std::uint64_t kMaxImagePixels = 1ull << 30;

// The preview sizing rule: the largest size that keeps the aspect and fits the box; never enlarges;
// never 0. Also stores the result in the request.
void previewSize(GPreviewRequest& request, std::uint32_t width, std::uint32_t height);

// Nearest-neighbour steps in 16.16 fixed point for sampling a source of `src` pixels into `dst`.
// Computed in 64 bits so that wide sources do not overflow.
inline std::uint64_t previewStep(std::uint32_t src, int dst) {
    return dst > 0 ? (static_cast<std::uint64_t>(src) << 16) / static_cast<std::uint64_t>(dst) : 0;
}
