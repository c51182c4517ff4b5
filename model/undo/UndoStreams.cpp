// Helpers for the temporary-file streams that hold undo backups.
#include "model/undo/UndoStreams.h"

#include "model/undo/ClipRect.h"
#include "model/pixels/PixChannel.h"
#include "model/pixels/PixMapARGB32.h"

#include "libs/GCL/GExNoMemory.h"
#include "libs/GCL/GRect.h"
#include "libs/GCL/GStreamIO.h"
#include "libs/GCL/GTmpFileStream.h"

#include <zstd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

std::unique_ptr<GTmpFileStream> newTmpStream()
{
    // The temporary folder may be full or not writable: the caller answers false then.
    try {
        auto stream = std::make_unique<GTmpFileStream>();
        if (!stream->isGood())
            return nullptr;
        return stream;
    } catch (...) {
        return nullptr;
    }
}

int64_t streamLength(GStream& stream)
{
    const int64_t position = stream.tell();
    if (!stream.seek(0, 2))
        return -1;
    const int64_t length = stream.tell();
    (void)stream.seek(static_cast<int32_t>(position), 0);
    return length;
}

bool writeBigEndian32(GStream& stream, int32_t value)
{
    return writeInt32BE(stream, value);
}

bool readBigEndian32(GStream& stream, int32_t& value)
{
    return readInt32BE(stream, value);
}

bool writeClipRect(GStream& stream, const ClipRect& r)
{
    return writeInt32BE(stream, r.left) && writeInt32BE(stream, r.top) && writeInt32BE(stream, r.right) &&
           writeInt32BE(stream, r.bottom);
}

bool readClipRect(GStream& stream, ClipRect& r)
{
    ClipRect v;
    if (!readInt32BE(stream, v.left) || !readInt32BE(stream, v.top) || !readInt32BE(stream, v.right) ||
        !readInt32BE(stream, v.bottom))
        return false;
    r = v;
    return true;
}

bool writeLittleEndian32(GStream& stream, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return stream.write(b, 4) == 4;
}

bool readLittleEndian32(GStream& stream, int32_t& value)
{
    uint8_t b[4];
    if (stream.read(b, 4) != 4)
        return false;
    value = static_cast<int32_t>(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24));
    return true;
}

bool writeByte(GStream& stream, uint8_t value)
{
    return stream.write(&value, 1) == 1;
}

bool readByte(GStream& stream, uint8_t& value)
{
    return stream.read(&value, 1) == 1;
}

// ---- rows of maps and masks ----
//
// Rows are stored in bands of about 4 MiB of pixels, each band one coder frame of its own, so that
// writing and reading never hold more than one band beside the picture. A band is a byte that says
// how its pixels are laid out, the length of its frame (32 bits, most significant byte first) and
// the frame. Before coding, each byte of a pixel becomes its difference from the same byte of the
// pixel on its left (the first pixel of a row stays as it is): smooth colours then give small
// numbers, which the coder packs tightly. The frames carry their content size and a checksum, so
// that a damaged backup is found before any pixel of the target changes.

namespace {

constexpr size_t kBandBytes = size_t(4) << 20;

// How the pixels of a band are stored.
enum BandLayout : uint8_t {
    kOneByte = 1,    // the bytes of a mask
    kColourOnly = 3, // blue, green and red of pixels that are all opaque: alpha is 255 again on reading
    kFourBytes = 4,  // all four bytes of each pixel
};

int rowsPerBand(int width, int bytesPerPixel)
{
    const size_t row = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);
    return static_cast<int>(std::clamp<size_t>(kBandBytes / row, 1, size_t(1) << 20));
}

size_t storedBytesPerPixel(uint8_t layout)
{
    return layout == kOneByte ? 1 : layout;
}

struct CoderContexts {
    ZSTD_CCtx* compress = nullptr;
    ZSTD_DCtx* decompress = nullptr;
    ~CoderContexts()
    {
        ZSTD_freeCCtx(compress);
        ZSTD_freeDCtx(decompress);
    }
};

// Each thread keeps its contexts, so that a long history does not set them up for every step.
CoderContexts& coderContexts()
{
    static thread_local CoderContexts contexts;
    return contexts;
}

ZSTD_CCtx* compressContext()
{
    CoderContexts& c = coderContexts();
    if (!c.compress) {
        c.compress = ZSTD_createCCtx();
        if (c.compress &&
            (ZSTD_isError(ZSTD_CCtx_setParameter(c.compress, ZSTD_c_compressionLevel, kUndoCompressionLevel)) ||
             ZSTD_isError(ZSTD_CCtx_setParameter(c.compress, ZSTD_c_checksumFlag, 1)) ||
             ZSTD_isError(ZSTD_CCtx_setParameter(c.compress, ZSTD_c_contentSizeFlag, 1)))) {
            ZSTD_freeCCtx(c.compress);
            c.compress = nullptr;
        }
    }
    return c.compress;
}

ZSTD_DCtx* decompressContext()
{
    CoderContexts& c = coderContexts();
    if (!c.decompress)
        c.decompress = ZSTD_createDCtx();
    return c.decompress;
}

bool allOpaque(const uint8_t* first, size_t stride, int width, int rows)
{
    for (int y = 0; y < rows; ++y) {
        const uint8_t* p = first + static_cast<size_t>(y) * stride;
        uint8_t all = 0xFF;
        for (int x = 0; x < width; ++x)
            all &= p[static_cast<size_t>(x) * 4 + 3];
        if (all != 0xFF)
            return false;
    }
    return true;
}

// The coder's input for one band of rows: its layout, and the differences in `out`.
uint8_t filterBand(const uint8_t* first, size_t stride, int width, int rows, int bytesPerPixel, std::vector<uint8_t>& out)
{
    const uint8_t layout = bytesPerPixel == 1 ? kOneByte : allOpaque(first, stride, width, rows) ? kColourOnly : kFourBytes;
    const size_t rowOut = static_cast<size_t>(width) * storedBytesPerPixel(layout);
    out.resize(rowOut * static_cast<size_t>(rows));
    for (int y = 0; y < rows; ++y) {
        const uint8_t* in = first + static_cast<size_t>(y) * stride;
        uint8_t* o = out.data() + static_cast<size_t>(y) * rowOut;
        if (layout == kColourOnly) {
            for (int c = 0; c < 3; ++c)
                o[c] = in[c];
            for (size_t x = 1; x < static_cast<size_t>(width); ++x)
                for (size_t c = 0; c < 3; ++c)
                    o[x * 3 + c] = static_cast<uint8_t>(in[x * 4 + c] - in[x * 4 - 4 + c]);
        } else {
            const size_t step = storedBytesPerPixel(layout);
            for (size_t i = 0; i < step; ++i)
                o[i] = in[i];
            for (size_t i = step; i < rowOut; ++i)
                o[i] = static_cast<uint8_t>(in[i] - in[i - step]);
        }
    }
    return layout;
}

// Puts the pixels of one row back from their differences.
void unfilterRow(const uint8_t* in, uint8_t* out, int width, uint8_t layout)
{
    if (layout == kColourOnly) {
        for (int c = 0; c < 3; ++c)
            out[c] = in[c];
        out[3] = 0xFF;
        for (size_t x = 1; x < static_cast<size_t>(width); ++x) {
            for (size_t c = 0; c < 3; ++c)
                out[x * 4 + c] = static_cast<uint8_t>(in[x * 3 + c] + out[x * 4 - 4 + c]);
            out[x * 4 + 3] = 0xFF;
        }
        return;
    }
    const size_t step = storedBytesPerPixel(layout);
    const size_t bytes = static_cast<size_t>(width) * step;
    for (size_t i = 0; i < step; ++i)
        out[i] = in[i];
    for (size_t i = step; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(in[i] + out[i - step]);
}

bool writeRows(GStream& stream, const uint8_t* first, size_t stride, int width, int rows, int bytesPerPixel)
{
    ZSTD_CCtx* coder = compressContext();
    if (!coder)
        return false;
    const int perBand = rowsPerBand(width, bytesPerPixel);
    std::vector<uint8_t> raw, packed;
    try {
        for (int y = 0; y < rows; y += perBand) {
            const int n = std::min(perBand, rows - y);
            const uint8_t layout = filterBand(first + static_cast<size_t>(y) * stride, stride, width, n, bytesPerPixel, raw);
            packed.resize(ZSTD_compressBound(raw.size()));
            const size_t got = ZSTD_compress2(coder, packed.data(), packed.size(), raw.data(), raw.size());
            if (ZSTD_isError(got) || got > static_cast<size_t>(INT32_MAX))
                return false;
            const uint8_t head[5] = {layout, uint8_t(got >> 24), uint8_t(got >> 16), uint8_t(got >> 8), uint8_t(got)};
            if (stream.write(head, 5) != 5 ||
                stream.write(packed.data(), static_cast<int32_t>(got)) != static_cast<int32_t>(got))
                return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return stream.isGood();
}

// Reads the bands that writeRows stored for `rows` rows of `width` pixels and checks each; with a
// target (`first`), each row is put there as soon as its band has arrived whole.
bool readRows(GStream& stream, uint8_t* first, size_t stride, int width, int rows, int bytesPerPixel)
{
    ZSTD_DCtx* coder = decompressContext();
    if (!coder)
        return false;
    const int perBand = rowsPerBand(width, bytesPerPixel);
    std::vector<uint8_t> raw, packed;
    try {
        for (int y = 0; y < rows; y += perBand) {
            const int n = std::min(perBand, rows - y);
            uint8_t head[5];
            if (stream.read(head, 5) != 5)
                return false;
            const uint8_t layout = head[0];
            if (bytesPerPixel == 1 ? layout != kOneByte : (layout != kColourOnly && layout != kFourBytes))
                return false;
            const size_t rowBytes = static_cast<size_t>(width) * storedBytesPerPixel(layout);
            const size_t stored = rowBytes * static_cast<size_t>(n);
            const size_t length = (size_t(head[1]) << 24) | (size_t(head[2]) << 16) | (size_t(head[3]) << 8) | head[4];
            // A frame never needs more than the coder's bound for its content: a larger length is
            // damage, and refusing it keeps a hostile length from asking for memory.
            if (length == 0 || length > ZSTD_compressBound(stored))
                return false;
            packed.resize(length);
            if (stream.read(packed.data(), static_cast<int32_t>(length)) != static_cast<int32_t>(length))
                return false;
            if (ZSTD_getFrameContentSize(packed.data(), length) != stored ||
                ZSTD_findFrameCompressedSize(packed.data(), length) != length)
                return false;
            raw.resize(stored);
            const size_t got = ZSTD_decompressDCtx(coder, raw.data(), raw.size(), packed.data(), length);
            if (ZSTD_isError(got) || got != stored)
                return false;
            if (first) {
                for (int i = 0; i < n; ++i)
                    unfilterRow(raw.data() + static_cast<size_t>(i) * rowBytes,
                                first + static_cast<size_t>(y + i) * stride, width, layout);
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Checks the stored rows first and only then reads them again into the target, so that a damaged
// or short backup leaves the target as it was without a copy of the whole rectangle in memory.
bool checkThenReadRows(GStream& stream, uint8_t* first, size_t stride, int width, int rows, int bytesPerPixel)
{
    const int32_t start = stream.tell();
    if (start < 0 || !readRows(stream, nullptr, 0, width, rows, bytesPerPixel))
        return false;
    const int32_t end = stream.tell();
    return stream.seek(start, 0) && readRows(stream, first, stride, width, rows, bytesPerPixel) && stream.tell() == end;
}

bool insideMap(const ClipRect& rect, int width, int height)
{
    return rect.left >= 0 && rect.top >= 0 && rect.right <= width && rect.bottom <= height &&
           rect.left < rect.right && rect.top < rect.bottom;
}

uint8_t* mapCorner(PixMapARGB32& map, const ClipRect& rect)
{
    return reinterpret_cast<uint8_t*>(map.row(rect.top)) + static_cast<size_t>(rect.left) * 4;
}

uint8_t* maskCorner(PixChannel& mask, const ClipRect& rect)
{
    return mask.bytes() + static_cast<size_t>(rect.top) * static_cast<size_t>(mask.width()) + static_cast<size_t>(rect.left);
}

} // namespace

bool writeMapRect(GStream& stream, PixMapARGB32& map, const ClipRect& rect)
{
    if (rect.isEmpty())
        return true; // no rows to move
    if (!insideMap(rect, map.width(), map.height()))
        return false;
    return writeRows(stream, mapCorner(map, rect), static_cast<size_t>(map.width()) * 4, rect.width(), rect.height(), 4);
}

bool writeMaskRect(GStream& stream, PixChannel& mask, const ClipRect& rect)
{
    if (rect.isEmpty())
        return true; // no rows to move
    if (!insideMap(rect, mask.width(), mask.height()))
        return false;
    return writeRows(stream, maskCorner(mask, rect), static_cast<size_t>(mask.width()), rect.width(), rect.height(), 1);
}

std::vector<uint8_t> mapRowsCoderInput(PixMapARGB32& map, const ClipRect& rect)
{
    std::vector<uint8_t> all, band;
    if (rect.isEmpty() || !insideMap(rect, map.width(), map.height()))
        return all;
    const size_t stride = static_cast<size_t>(map.width()) * 4;
    const int perBand = rowsPerBand(rect.width(), 4);
    for (int y = 0; y < rect.height(); y += perBand) {
        const int n = std::min(perBand, rect.height() - y);
        (void)filterBand(mapCorner(map, rect) + static_cast<size_t>(y) * stride, stride, rect.width(), n, 4, band);
        all.insert(all.end(), band.begin(), band.end());
    }
    return all;
}

bool readMapRect(GStream& stream, PixMapARGB32& map, const ClipRect& rect)
{
    if (rect.isEmpty())
        return true; // no rows to move
    if (!insideMap(rect, map.width(), map.height()))
        return false;
    return checkThenReadRows(stream, mapCorner(map, rect), static_cast<size_t>(map.width()) * 4, rect.width(),
                             rect.height(), 4);
}

bool readMaskRect(GStream& stream, PixChannel& mask, const ClipRect& rect)
{
    if (rect.isEmpty())
        return true; // no rows to move
    if (!insideMap(rect, mask.width(), mask.height()))
        return false;
    return checkThenReadRows(stream, maskCorner(mask, rect), static_cast<size_t>(mask.width()), rect.width(),
                             rect.height(), 1);
}

bool skipMapRows(GStream& stream, int width, int height)
{
    return width > 0 && height > 0 && readRows(stream, nullptr, 0, width, height, 4);
}

bool readCheckedMapRect(GStream& stream, PixMapARGB32& map, const ClipRect& rect)
{
    if (rect.isEmpty())
        return true; // no rows to move
    if (!insideMap(rect, map.width(), map.height()))
        return false;
    return readRows(stream, mapCorner(map, rect), static_cast<size_t>(map.width()) * 4, rect.width(), rect.height(), 4);
}

bool readWholeMap(GStream& stream, PixMapARGB32& map)
{
    return readCheckedMapRect(stream, map, ClipRect(0, 0, map.width(), map.height()));
}

bool readWholeMask(GStream& stream, PixChannel& mask)
{
    const ClipRect whole(0, 0, mask.width(), mask.height());
    if (whole.isEmpty())
        return true;
    return readRows(stream, maskCorner(mask, whole), static_cast<size_t>(mask.width()), mask.width(), mask.height(), 1);
}
