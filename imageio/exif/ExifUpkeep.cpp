// Keeping an Exif segment consistent with the picture it is saved with: size entries and thumbnail.
#include "imageio/exif/ExifUpkeep.h"

#include "imageio/exif/JpegFileTransform.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <set>
#include <vector>

namespace {

struct TiffBlock {
    std::uint8_t* p;
    std::uint32_t len;
    bool big;

    bool fits(std::uint64_t pos, std::uint64_t n) const { return pos + n <= len; }
    std::uint16_t u16(std::uint32_t pos) const {
        if (!fits(pos, 2))
            return 0;
        return big ? std::uint16_t(p[pos] << 8 | p[pos + 1]) : std::uint16_t(p[pos + 1] << 8 | p[pos]);
    }
    std::uint32_t u32(std::uint32_t pos) const {
        if (!fits(pos, 4))
            return 0;
        const std::uint8_t* q = p + pos;
        return big ? std::uint32_t(q[0]) << 24 | std::uint32_t(q[1]) << 16 | std::uint32_t(q[2]) << 8 | q[3]
                   : std::uint32_t(q[3]) << 24 | std::uint32_t(q[2]) << 16 | std::uint32_t(q[1]) << 8 | q[0];
    }
    void put16(std::uint32_t pos, std::uint16_t v) {
        if (!fits(pos, 2))
            return;
        if (big) {
            p[pos] = std::uint8_t(v >> 8);
            p[pos + 1] = std::uint8_t(v);
        } else {
            p[pos] = std::uint8_t(v);
            p[pos + 1] = std::uint8_t(v >> 8);
        }
    }
    void put32(std::uint32_t pos, std::uint32_t v) {
        if (!fits(pos, 4))
            return;
        for (int i = 0; i < 4; ++i)
            p[pos + i] = std::uint8_t(big ? v >> (24 - 8 * i) : v >> (8 * i));
    }
    // An entry rewritten as one LONG holding the low 16 bits of the value.
    void putLongEntry(std::uint32_t pos, std::uint32_t value) {
        put16(pos + 2, 4);
        put32(pos + 4, 1);
        put32(pos + 8, value & 0xFFFF);
    }
};

struct ThumbEntries {
    std::uint32_t offsetEntry = 0, lengthEntry = 0; // entry positions in the TIFF structure, 0 = none
};

// Rewrites ExifImageWidth/Height and finds the thumbnail entries; the IFD chain stops at an IFD
// already visited and at any offset outside the structure.
ThumbEntries fixExifImageSize(TiffBlock& t, int width, int height) {
    ThumbEntries found;
    if (t.len < 12)
        return found;
    std::uint32_t exifIfd = 0;
    std::set<std::uint32_t> visited;
    std::uint32_t ifd = t.u32(4);
    while (ifd != 0 && t.fits(ifd, 2) && visited.insert(ifd).second) {
        const std::uint16_t count = t.u16(ifd);
        if (count == 0)
            break;
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint64_t pos = std::uint64_t(ifd) + 2 + 12ull * k;
            if (!t.fits(pos, 12))
                break;
            const std::uint16_t tag = t.u16(std::uint32_t(pos));
            if (tag == 0x0201)
                found.offsetEntry = std::uint32_t(pos);
            else if (tag == 0x0202)
                found.lengthEntry = std::uint32_t(pos);
            else if (tag == 0x8769)
                exifIfd = t.u32(std::uint32_t(pos) + 8);
        }
        const std::uint64_t next = std::uint64_t(ifd) + 2 + 12ull * count;
        ifd = t.fits(next, 4) ? t.u32(std::uint32_t(next)) : 0;
    }
    if (exifIfd != 0 && t.fits(exifIfd, 2)) {
        const std::uint16_t count = t.u16(exifIfd);
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint64_t pos = std::uint64_t(exifIfd) + 2 + 12ull * k;
            if (!t.fits(pos, 12))
                break;
            const std::uint16_t tag = t.u16(std::uint32_t(pos));
            if (tag == 0xA002)
                t.putLongEntry(std::uint32_t(pos), std::uint32_t(width));
            else if (tag == 0xA003)
                t.putLongEntry(std::uint32_t(pos), std::uint32_t(height));
        }
    }
    return found;
}

// Position of the thumbnail's first byte within the segment (0 = none) and its length.
std::uint32_t locateThumbnail(const std::uint8_t* segment, std::uint32_t segLen, const TiffBlock& t,
                              const ThumbEntries& e, std::uint32_t& length) {
    if (e.offsetEntry && e.lengthEntry) {
        const std::uint32_t off = t.u32(e.offsetEntry + 8), len = t.u32(e.lengthEntry + 8);
        if (off != 0 && len != 0 && std::uint64_t(off) + 8 + len <= segLen) {
            length = len;
            return off + 8;
        }
    }
    // Without the two IFD1 entries there is no thumbnail: the bytes FF D8 elsewhere in the block
    // (maker notes, for one) are not cut off as if they were one.
    (void)segment;
    return 0;
}

// A new thumbnail replaces the old one and everything behind it; what stands behind a thumbnail
// (maker notes, IFDs that other entries point at) would be cut off or moved, so a thumbnail that
// does not end the segment is kept as it is (the size entries are still made current).
bool thumbnailEndsSegment(std::uint32_t thumbPos, std::uint32_t length, std::uint32_t segLen) {
    return std::uint64_t(thumbPos) + length == segLen;
}

// The Exif orientation (1..8) as the matrix of the turn it stands for, and back: a lossless
// transform T of the stored pixels keeps the shown picture turned as the user asked when the
// orientation O becomes T O T^-1.
struct Turn {
    int a, b, c, d;
    Turn operator*(const Turn& o) const { return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d}; }
    bool operator==(const Turn&) const = default;
};
// Indexed by orientation 1..8 and by transform code 0..7.
constexpr Turn kOrientationTurns[9] = {{1, 0, 0, 1},  {1, 0, 0, 1},   {-1, 0, 0, 1}, {-1, 0, 0, -1}, {1, 0, 0, -1},
                                       {0, 1, 1, 0},  {0, -1, 1, 0},  {0, -1, -1, 0}, {0, 1, -1, 0}};
constexpr Turn kTransformTurns[8] = {{1, 0, 0, 1},  {-1, 0, 0, 1}, {1, 0, 0, -1}, {0, 1, 1, 0},
                                     {0, -1, -1, 0}, {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0}};

// Rewrites the orientation entry of IFD0 for a stored picture transformed by the given code.
void turnOrientation(TiffBlock& t, int transform) {
    if (transform <= 0 || transform > 7 || t.len < 12)
        return;
    const std::uint32_t ifd = t.u32(4);
    if (!t.fits(ifd, 2))
        return;
    const std::uint16_t count = t.u16(ifd);
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint64_t pos = std::uint64_t(ifd) + 2 + 12ull * k;
        if (!t.fits(pos, 12))
            return;
        if (t.u16(std::uint32_t(pos)) != 0x0112 || t.u16(std::uint32_t(pos) + 2) != 3)
            continue;
        const std::uint16_t o = t.u16(std::uint32_t(pos) + 8);
        if (o < 1 || o > 8)
            return;
        const Turn& T = kTransformTurns[transform];
        const Turn inverse = {T.a, T.c, T.b, T.d}; // turns and mirrors are orthogonal
        const Turn turned = T * kOrientationTurns[o] * inverse;
        for (std::uint16_t n = 1; n <= 8; ++n)
            if (kOrientationTurns[n] == turned)
                t.put16(std::uint32_t(pos) + 8, n);
        return;
    }
}

struct JumpError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void jumpExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JumpError*>(cinfo->err)->jump, 1); }
void quiet(j_common_ptr) {}

// Compresses rows of B,G,R,X pixels into a malloc'd buffer; false on a library error.
bool compressRows(const std::uint32_t* pixels, int width, int height, int quality, unsigned char** out,
                  unsigned long* outLen) {
    jpeg_compress_struct cinfo{};
    JumpError err{};
    jpeg_std_error(&err.pub);
    err.pub.error_exit = jumpExit;
    err.pub.output_message = quiet;
    cinfo.err = &err.pub;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, outLen);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.write_JFIF_header = FALSE;
    cinfo.density_unit = 1;
    cinfo.X_density = cinfo.Y_density = 72;
    cinfo.dct_method = JDCT_ISLOW;
    for (int i = 0; i < cinfo.num_components; ++i)
        cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<std::uint32_t*>(pixels) +
                                                  std::size_t(cinfo.next_scanline) * std::size_t(width));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

std::vector<std::uint8_t> encodeJpegToMemory(const std::uint32_t* pixels, int width, int height, int quality) {
    std::vector<std::uint8_t> result;
    if (!pixels || width <= 0 || height <= 0)
        return result;
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    if (compressRows(pixels, width, height, quality, &buffer, &length))
        result.assign(buffer, buffer + length);
    std::free(buffer);
    return result;
}

namespace {

// Replaces the thumbnail by the same transform of it. A segment that would outgrow one marker keeps
// its old thumbnail (the size entries are already current).
int turnThumbnail(std::uint8_t** segment, const TiffBlock& t, const ThumbEntries& entries, int transform) {
    std::uint8_t* seg = *segment;
    const std::uint32_t segLen = std::uint32_t(seg[0]) << 8 | seg[1];
    std::uint32_t oldLength = 0;
    const std::uint32_t thumbPos = locateThumbnail(seg, segLen, t, entries, oldLength);
    if (thumbPos == 0 || !thumbnailEndsSegment(thumbPos, oldLength, segLen))
        return 0;
    std::vector<std::uint8_t> thumb(seg + thumbPos, seg + thumbPos + oldLength), turned;
    if (!transformJpegBytes(thumb, transform, turned))
        return 0;
    const std::uint64_t newLen = std::uint64_t(thumbPos) + turned.size();
    if (newLen > 65535)
        return 0;
    auto* fresh = static_cast<std::uint8_t*>(std::malloc(std::size_t(newLen)));
    if (!fresh)
        return 0;
    std::memcpy(fresh, seg, thumbPos);
    std::memcpy(fresh + thumbPos, turned.data(), turned.size());
    fresh[0] = std::uint8_t(newLen >> 8);
    fresh[1] = std::uint8_t(newLen);
    TiffBlock nt{fresh + 8, std::uint32_t(newLen) - 8, t.big};
    int result = 0;
    if (entries.lengthEntry && nt.fits(entries.lengthEntry, 12)) {
        nt.putLongEntry(entries.lengthEntry, std::uint32_t(turned.size()));
        result = static_cast<int>(turned.size() & 0xFFFF);
    }
    std::free(seg);
    *segment = fresh;
    return result;
}

} // namespace

int updateExifSegment(std::uint8_t** segment, const std::uint32_t* pixels, int width, int height, int transform,
                      bool regenerate) {
    if (!segment || !*segment)
        return 0;
    std::uint8_t* seg = *segment;
    const std::uint32_t segLen = std::uint32_t(seg[0]) << 8 | seg[1];
    if (segLen < 20)
        return 0;
    TiffBlock t{seg + 8, segLen - 8, seg[8] == 'M' && seg[9] == 'M'};
    const ThumbEntries entries = fixExifImageSize(t, width, height);
    if (transform != 0) {
        turnOrientation(t, transform);
        return turnThumbnail(segment, t, entries, transform);
    }
    if (!regenerate || !pixels || width <= 0 || height <= 0)
        return 0;
    std::uint32_t oldLength = 0;
    const std::uint32_t thumbPos = locateThumbnail(seg, segLen, t, entries, oldLength);
    if (thumbPos == 0)
        return 0; // a segment without a thumbnail never gains one
    if (!thumbnailEndsSegment(thumbPos, oldLength, segLen))
        return 0;

    int tw = width, th = height;
    if (width > 160 || height > 120) {
        if (float(width) / float(height) >= 1.3333334f) {
            tw = 160;
            th = int(std::int64_t(height) * 160 / width);
        } else {
            th = 120;
            tw = int(std::int64_t(width) * 120 / height);
        }
    }
    tw = tw > 160 ? 160 : (tw == 0 ? 1 : tw);
    th = th > 120 ? 120 : (th == 0 ? 1 : th);
    std::vector<std::uint32_t> samples(std::size_t(tw) * std::size_t(th));
    const std::uint64_t xstep = (std::uint64_t(width) << 16) / std::uint64_t(tw);
    const std::uint64_t ystep = (std::uint64_t(height) << 16) / std::uint64_t(th);
    for (int y = 0; y < th; ++y) {
        const std::uint64_t sy = (std::uint64_t(y) * ystep) >> 16;
        for (int x = 0; x < tw; ++x) {
            const std::uint64_t sx = (std::uint64_t(x) * xstep) >> 16;
            samples[std::size_t(y) * std::size_t(tw) + std::size_t(x)] =
                sy < std::uint64_t(height) && sx < std::uint64_t(width)
                    ? pixels[sy * std::uint64_t(width) + sx] & 0x00FFFFFFu
                    : 0;
        }
    }
    std::vector<std::uint8_t> thumb = encodeJpegToMemory(samples.data(), tw, th, 75);
    if (thumb.empty())
        return 0;
    // A JPEG marker holds at most 65535 bytes with its length field; a thumbnail that does not fit
    // is left out rather than producing a segment the encoder refuses.
    const bool fits = std::uint64_t(thumbPos) + thumb.size() <= 65535;
    const std::uint32_t newLen = fits ? thumbPos + std::uint32_t(thumb.size()) : thumbPos;
    auto* fresh = static_cast<std::uint8_t*>(std::malloc(newLen));
    if (!fresh)
        return 0;
    std::memcpy(fresh, seg, thumbPos);
    if (fits)
        std::memcpy(fresh + thumbPos, thumb.data(), thumb.size());
    fresh[0] = std::uint8_t(newLen >> 8);
    fresh[1] = std::uint8_t(newLen);
    TiffBlock nt{fresh + 8, newLen - 8, t.big};
    int result = 0;
    if (entries.lengthEntry && nt.fits(entries.lengthEntry, 12)) {
        const std::uint32_t count = fits ? std::uint32_t(thumb.size()) : 0;
        nt.putLongEntry(entries.lengthEntry, count);
        result = static_cast<int>(count & 0xFFFF);
    }
    if (!fits && entries.offsetEntry && nt.fits(entries.offsetEntry, 12))
        nt.putLongEntry(entries.offsetEntry, 0);
    std::free(seg);
    *segment = fresh;
    return result;
}
