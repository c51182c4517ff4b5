// Exif upkeep of losslessly transformed JPEG files.
#include "imageio/exif/JpegExifUpkeep.h"

#include "imageio/exif/ExifUpkeep.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Reads a big-endian 16-bit value, the byte order of JPEG segment lengths and frame sizes: bytes
// 0x01 0x2C give 300.
unsigned be16(const std::uint8_t* p) { return unsigned(p[0]) << 8 | p[1]; }

struct Segment {
    // An `end` of 0 means no such segment was found, which is how the walk tells whether it has
    // met an Exif block yet.
    std::size_t start = 0, end = 0; // marker byte .. past the segment's data
};

} // namespace

bool refreshExifAfterTransform(std::vector<std::uint8_t>& jpeg, int transform)
{
    const std::uint8_t* d = jpeg.data();
    const std::size_t n = jpeg.size();
    // The file must begin with the start-of-image marker FF D8.
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
    std::vector<Segment> jfif;
    Segment exif;
    int width = 0, height = 0;
    std::size_t pos = 2;
    for (;;) {
        // Every step needs room for a marker and a length field. A false return here leaves `jpeg`
        // untouched.
        if (pos + 4 > n || d[pos] != 0xFF) return false;
        const std::uint8_t marker = d[pos + 1];
        if (marker == 0xFF) {
            ++pos; // fill byte
            continue;
        }
        // TEM and the restart markers carry no length field, so only the two marker bytes are
        // skipped.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) break; // the scan: no more markers before the data
        const std::size_t length = be16(d + pos + 2);
        // The length counts its own two bytes, so a value below 2 is malformed, and the segment
        // must lie inside the file.
        if (length < 2 || pos + 2 + length > n) return false;
        const std::uint8_t* data = d + pos + 4;
        const std::size_t size = length - 2;
        if (marker == 0xE0 && size >= 5 && std::memcmp(data, "JFIF\0", 5) == 0) jfif.push_back({pos, pos + 2 + length});
        // Only the first Exif APP1 segment is taken; later ones are copied through like any other
        // segment.
        if (marker == 0xE1 && size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0 && exif.end == 0)
            exif = {pos, pos + 2 + length};
        // Frame headers (C0..CF except C4, C8 and CC) hold a precision byte, then the height, then
        // the width. The last frame header seen wins.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC && size >= 5) {
            height = int(be16(data + 1));
            width = int(be16(data + 3));
        }
        pos += 2 + length;
    }
    // Without Exif nothing changes, and JFIF segments stay too.
    if (exif.end == 0) return true;

    // The segment as the upkeep takes it: its length field first, then the data.
    const std::size_t segLen = exif.end - exif.start - 2;
    auto* seg = static_cast<std::uint8_t*>(std::malloc(segLen));
    if (!seg) return false;
    std::memcpy(seg, d + exif.start + 2, segLen);
    // No pixels and no regeneration: the upkeep turns the orientation and the old thumbnail and
    // may reallocate `seg`.
    if (transform != 0) (void)updateExifSegment(&seg, nullptr, width, height, transform, false);
    // The length is read back from the rewritten field because the upkeep may have changed it.
    // Since the field counts itself, `newLen` bytes from `seg` cover the field and the data.
    const std::size_t newLen = std::size_t(seg[0]) << 8 | seg[1];

    std::vector<std::uint8_t> out;
    out.reserve(n + newLen);
    std::size_t at = 0;
    auto copyUpTo = [&](std::size_t end) {
        out.insert(out.end(), jpeg.begin() + long(at), jpeg.begin() + long(end));
    };
    // Segments in file order: JFIF ones dropped, the Exif one replaced.
    std::vector<Segment> cuts = jfif;
    cuts.push_back(exif);
    // Cuts must be in file order so that `copyUpTo` only moves forward.
    std::sort(cuts.begin(), cuts.end(), [](const Segment& a, const Segment& b) { return a.start < b.start; });
    for (const Segment& s : cuts) {
        copyUpTo(s.start);
        if (s.start == exif.start) {
            out.push_back(0xFF);
            out.push_back(0xE1);
            out.insert(out.end(), seg, seg + newLen);
        }
        // A JFIF segment is dropped simply by moving `at` past it.
        at = s.end;
    }
    // The rest, including the scan and EOI, is copied unchanged.
    copyUpTo(n);
    std::free(seg);
    // `jpeg` is replaced only after the whole output is built.
    jpeg.swap(out);
    return true;
}
