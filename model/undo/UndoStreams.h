// Helpers for the temporary-file streams that hold undo backups.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class GStream;
class GTmpFileStream;

// A fresh temporary-file stream, or null when none can be created or it is not good.
std::unique_ptr<GTmpFileStream> newTmpStream();

// The stream's length in bytes; its position is kept. -1 when it cannot be measured.
int64_t streamLength(GStream& stream);

class PixMapARGB32;
class PixChannel;
struct ClipRect;

// Signed 32-bit values, most significant byte first (the byte order of undo streams).
[[nodiscard]] bool writeBigEndian32(GStream& stream, int32_t value);
[[nodiscard]] bool readBigEndian32(GStream& stream, int32_t& value);
[[nodiscard]] bool writeClipRect(GStream& stream, const ClipRect& rect);
[[nodiscard]] bool readClipRect(GStream& stream, ClipRect& rect);

// The coder level of stored rows: the fastest, since every undo step writes a backup while the
// user waits.
constexpr int kUndoCompressionLevel = 1;

// The rows of a rectangle (which must lie inside the map), top row first, no header, compressed
// without loss (the alpha bytes of opaque rows are left out).
[[nodiscard]] bool writeMapRect(GStream& stream, PixMapARGB32& map, const ClipRect& rect);
[[nodiscard]] bool writeMaskRect(GStream& stream, PixChannel& mask, const ClipRect& rect);
// Reads such rows and puts them into the map only when every row arrived whole, so that a failed
// read leaves the map as it was; no copy of the rectangle is held meanwhile (the stream is read
// twice, so it must be able to seek).
[[nodiscard]] bool readMapRect(GStream& stream, PixMapARGB32& map, const ClipRect& rect);
[[nodiscard]] bool readMaskRect(GStream& stream, PixChannel& mask, const ClipRect& rect);
// Reads and checks the rows stored for a rectangle of that size without putting them anywhere, and
// leaves the stream after them.
[[nodiscard]] bool skipMapRows(GStream& stream, int width, int height);
// Reads rows already checked by skipMapRows straight into the map's rectangle.
[[nodiscard]] bool readCheckedMapRect(GStream& stream, PixMapARGB32& map, const ClipRect& rect);
// Reads all rows of a map that the caller will only use when this succeeds.
[[nodiscard]] bool readWholeMap(GStream& stream, PixMapARGB32& map);
[[nodiscard]] bool readWholeMask(GStream& stream, PixChannel& mask);
// The bytes writeMapRect hands to the coder for the rectangle, in order (for measuring the coder).
std::vector<uint8_t> mapRowsCoderInput(PixMapARGB32& map, const ClipRect& rect);

// Little-endian forms (the byte order of layer and picture streams).
[[nodiscard]] bool writeLittleEndian32(GStream& stream, int32_t value);
[[nodiscard]] bool readLittleEndian32(GStream& stream, int32_t& value);
[[nodiscard]] bool writeByte(GStream& stream, uint8_t value);
[[nodiscard]] bool readByte(GStream& stream, uint8_t& value);
