// GIF decoding and encoding for the image kit.
#include "platform/cximage/GifCodec.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace cxgif {

namespace {

// The same cap applies to the frame and to the logical screen, so one allocation never exceeds
// 2^28 pixels.
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;

// The read cursor for the giflib callback; pos stays at or below the data size.
struct MemoryInput {
    const std::vector<uint8_t>* data;
    size_t pos;
};

// Copies at most n bytes (a negative n counts as 0) and returns how many were copied, which is 0
// at the end of the data.
int readMemory(GifFileType* gif, GifByteType* buf, int n)
{
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    size_t k = std::min(size_t(std::max(n, 0)), in->data->size() - in->pos);
    if (k) std::memcpy(buf, in->data->data() + in->pos, k);
    in->pos += k;
    return int(k);
}

// UserData must be the vector given to EGifOpen. Every byte is appended, and the full count is
// reported.
int writeMemory(GifFileType* gif, const GifByteType* buf, int n)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), buf, buf + n);
    return n;
}

// Closes the decoder on every return from decode after a successful open.
struct GifCloser {
    GifFileType* gif;
    ~GifCloser()
    {
        int err;
        if (gif) DGifCloseFile(gif, &err);
    }
};

std::string errorText(int code)
{
    const char* s = GifErrorString(code);
    return std::string("gif: ") + (s ? s : "cannot be decoded");
}

// A missing map or an index past its colour count gives opaque black. Red is at bits 16 to 23 and
// blue is lowest, as in Pixels.
uint32_t colourOf(const ColorMapObject* map, int index)
{
    if (!map || index >= map->ColorCount) return 0xFF000000u;
    const GifColorType& c = map->Colors[index];
    return uint32_t(c.Blue) | (uint32_t(c.Green) << 8) | (uint32_t(c.Red) << 16) | 0xFF000000u;
}

} // namespace

// Reads records up to the first image and decodes only that one. A frame covering the whole screen
// keeps its indices and palette. Any other frame is painted into a true-colour screen whose
// uncovered pixels stay transparent.
bool decode(const std::vector<uint8_t>& file, CxImage::Pixels& out, std::string& error)
{
    MemoryInput in{&file, 0};
    int err = 0;
    GifFileType* gif = DGifOpen(&in, readMemory, &err);
    if (!gif) {
        error = errorText(err);
        return false;
    }
    GifCloser closer{gif};
    int transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            error = errorText(gif->Error);
            return false;
        }
        if (type == TERMINATE_RECORD_TYPE) {
            error = "gif: the file holds no picture";
            return false;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* ext;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) {
                error = errorText(gif->Error);
                return false;
            }
            // The graphic control block before the first picture tells its transparent index.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && (ext[1] & 1)) transparent = ext[4];
            // All sub-blocks must be consumed before the next record type can be read.
            while (ext) {
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) {
                    error = errorText(gif->Error);
                    return false;
                }
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) {
            error = errorText(gif->Error);
            return false;
        }
        const GifImageDesc& d = gif->Image;
        // A zero screen size falls back to the frame's extent. Example: Left 10 with Width 20
        // gives sw = 30.
        int sw = gif->SWidth > 0 ? gif->SWidth : d.Left + d.Width;
        int sh = gif->SHeight > 0 ? gif->SHeight : d.Top + d.Height;
        if (d.Width <= 0 || d.Height <= 0 || sw <= 0 || sh <= 0 || uint64_t(d.Width) * uint64_t(d.Height) > kMaxPixels ||
            uint64_t(sw) * uint64_t(sh) > kMaxPixels) {
            error = "gif: the picture's size is out of range";
            return false;
        }
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        out.width = sw;
        out.height = sh;
        out.bpp = 8;
        for (int i = 0; i < 256; ++i) out.palette[i] = colourOf(map, i);
        // Interlaced pictures store rows in four passes.
        static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        // Interlace passes for 10 rows: rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
        int passes = d.Interlace ? 4 : 1;
        // Indices past the map's count map to opaque black entries, because every palette entry is
        // filled through colourOf.
        if (d.Left == 0 && d.Top == 0 && d.Width == sw && d.Height == sh) {
            // The picture covers its screen: its indices are kept as they are, the transparent
            // one as a palette entry without alpha.
            if (transparent >= 0) out.palette[transparent] &= 0x00FFFFFFu;
            out.argb.clear();
            out.index.resize(size_t(sw) * size_t(sh));
            for (int p = 0; p < passes; ++p)
                for (int y = d.Interlace ? start[p] : 0; y < sh; y += d.Interlace ? step[p] : 1)
                    if (DGifGetLine(gif, out.index.data() + size_t(y) * size_t(sw), sw) == GIF_ERROR) {
                        error = errorText(gif->Error);
                        return false;
                    }
            return true;
        }
        out.index.clear();
        // Zero has alpha 0, so screen pixels the frame does not cover stay transparent.
        out.argb.assign(size_t(sw) * size_t(sh), 0);
        std::vector<GifPixelType> line(size_t(d.Width));
        for (int p = 0; p < passes; ++p) {
            for (int y = d.Interlace ? start[p] : 0; y < d.Height; y += d.Interlace ? step[p] : 1) {
                if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) {
                    error = errorText(gif->Error);
                    return false;
                }
                int row = d.Top + y;
                // Rows and columns off the screen are still read from the stream, so the decoder
                // stays in step; they are just not stored.
                if (row < 0 || row >= sh) continue;
                uint32_t* dst = out.argb.data() + size_t(row) * size_t(sw);
                for (int x = 0; x < d.Width; ++x) {
                    int col = d.Left + x;
                    // With no control block, transparent is -1 and never equals a pixel value.
                    if (col < 0 || col >= sw || line[size_t(x)] == transparent) continue;
                    dst[col] = colourOf(map, line[size_t(x)]);
                }
            }
        }
        return true;
    }
}

namespace {

// Packs codes of varying width, least significant bit first, into data sub-blocks.
class CodeWriter {
public:
    // Codes are packed least significant bit first. Fewer than 8 bits stay pending after each put,
    // and codes are at most 12 bits wide, so acc_ never holds more than 19 bits.
    explicit CodeWriter(std::vector<uint8_t>& out) : out_(out) {}
    void put(unsigned code, int bits)
    {
        acc_ |= uint32_t(code) << n_;
        n_ += bits;
        while (n_ >= 8) {
            byte(uint8_t(acc_));
            acc_ >>= 8;
            n_ -= 8;
        }
    }
    // Writes the last partial byte and the pending block, then the zero-length block that ends the
    // image data.
    void finish()
    {
        if (n_ > 0) byte(uint8_t(acc_));
        flushBlock();
        out_.push_back(0);
    }

private:
    // Data goes out in sub-blocks of at most 255 bytes, each preceded by its length.
    void byte(uint8_t b)
    {
        block_[count_++] = b;
        if (count_ == 255) flushBlock();
    }
    void flushBlock()
    {
        if (!count_) return;
        out_.push_back(uint8_t(count_));
        out_.insert(out_.end(), block_, block_ + count_);
        count_ = 0;
    }
    std::vector<uint8_t>& out_;
    uint32_t acc_ = 0;
    int n_ = 0;
    uint8_t block_[255];
    int count_ = 0;
};

// Mirrors the decoder's table: which code comes next and how wide codes are.
class CodeStream {
public:
    // The stream opens with a clear code at 9 bits, because size_ is already initialised when the
    // body runs.
    explicit CodeStream(std::vector<uint8_t>& out) : w_(out) { clear(); }
    static constexpr unsigned kClear = 256, kEnd = 257;

    void clear()
    {
        // The clear goes out at the current width, which is the width the decoder is reading at,
        // and only then does the width drop back to 9.
        w_.put(kClear, size_);
        next_ = 258;
        size_ = 9;
        first_ = true;
    }
    // Emits a code; every code but the first after a clear makes the decoder add an entry.
    void emit(unsigned code)
    {
        w_.put(code, size_);
        if (first_) {
            first_ = false;
            return;
        }
        // next_ tracks the entry the decoder adds. The width grows when next_ reaches 2^size_, so
        // 512 moves to 10 bits. It stops at 12.
        ++next_;
        if (next_ == (1u << size_) && size_ < 12) ++size_;
    }
    void end()
    {
        w_.put(kEnd, size_);
        w_.finish();
    }
    unsigned next() const { return next_; }
    bool first() const { return first_; }

private:
    CodeWriter w_;
    unsigned next_ = 258;
    int size_ = 9;
    bool first_ = true;
};

} // namespace

// The output is the minimum-code-size byte followed by the sub-blocks. Without runs, every index
// is a literal code.
std::vector<uint8_t> encodeCodes(const uint8_t* index, size_t count, bool runs)
{
    std::vector<uint8_t> out;
    out.push_back(8); // minimum code size
    CodeStream s(out);
    if (!runs) {
        // Literal codes only; a clear before the table would need 10-bit codes keeps them at 9.
        for (size_t i = 0; i < count; ++i) {
            // At 511, the next emit would make 512 and widen codes to 10 bits, so a clear comes
            // first. The first code after a clear adds no entry, which is why it is exempt.
            if (!s.first() && s.next() == 511) s.clear();
            s.emit(index[i]);
        }
        s.end();
        return out;
    }
    // A run of c: the literal c, then each code the decoder is about to add stands for one c more
    // than the previous string (prev + first of prev); a remainder uses a run code made earlier.
    std::vector<unsigned> runCode(1, 0);
    size_t i = 0;
    while (i < count) {
        uint8_t c = index[i];
        size_t length = 1;
        while (i + length < count && index[i + length] == c) ++length;
        i += length;
        size_t remaining = length;
        size_t prev = 0; // length of the string of the last code, all c's
        while (remaining > 0) {
            // Clearing at 4094 keeps the table below its 4096-entry limit.
            if (s.next() >= 4094) {
                s.clear();
                prev = 0;
            }
            if (prev == 0) {
                s.emit(c);
                runCode.assign(2, c);
                prev = 1;
                remaining -= 1;
                continue;
            }
            // The code not yet defined decodes as the previous string plus its first byte, which
            // is prev + 1 c's. A run of 6 becomes c, cc and ccc: 1 + 2 + 3.
            if (prev + 1 <= remaining) {
                unsigned code = s.next();
                s.emit(code);
                runCode.push_back(code);
                prev += 1;
                remaining -= prev;
            } else {
                size_t r = std::min(remaining, prev);
                unsigned added = s.next();
                s.emit(runCode[r]);
                // The decoder added the previous string plus one c.
                if (runCode.size() == prev + 1) runCode.push_back(added);
                prev = r;
                remaining -= r;
            }
        }
    }
    s.end();
    return out;
}

// Needs 8 bits a pixel, sides of 1 to 65535 and enough indices. GifLzw goes through giflib. Every
// other option writes GIF89a by hand with literal or run codes. Palette alpha is never written.
bool encode(const CxImage::Pixels& px, int option, std::vector<uint8_t>& out)
{
    if (px.bpp != 8 || px.width < 1 || px.height < 1 || px.width > 65535 || px.height > 65535) return false;
    size_t count = size_t(px.width) * size_t(px.height);
    if (px.index.size() < count) return false;
    out.clear();
    if (option == CxImage::GifLzw) {
        int err;
        GifFileType* gif = EGifOpen(&out, writeMemory, &err);
        if (!gif) return false;
        GifColorType colours[256];
        for (int i = 0; i < 256; ++i) {
            colours[i].Red = uint8_t(px.palette[i] >> 16);
            colours[i].Green = uint8_t(px.palette[i] >> 8);
            colours[i].Blue = uint8_t(px.palette[i]);
        }
        ColorMapObject* map = GifMakeMapObject(256, colours);
        bool ok = map && EGifPutScreenDesc(gif, px.width, px.height, 8, 0, map) != GIF_ERROR &&
                  EGifPutImageDesc(gif, 0, 0, px.width, px.height, false, nullptr) != GIF_ERROR;
        std::vector<GifPixelType> line(size_t(px.width));
        for (int y = 0; ok && y < px.height; ++y) {
            std::memcpy(line.data(), px.index.data() + size_t(y) * size_t(px.width), line.size());
            ok = EGifPutLine(gif, line.data(), px.width) != GIF_ERROR;
        }
        GifFreeMapObject(map);
        // The file is closed even after a failure, and its result joins ok.
        ok = EGifCloseFile(gif, &err) != GIF_ERROR && ok;
        return ok;
    }
    auto u16 = [&](unsigned v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    const char sig[] = "GIF89a";
    out.insert(out.end(), sig, sig + 6);
    u16(unsigned(px.width));
    u16(unsigned(px.height));
    // The field bits mean: global table present, colour resolution 7 (8 bits), and size field 7
    // for 2^(7+1) = 256 entries.
    out.push_back(0xF7); // global colour table of 256 entries, 8 bits of colour resolution
    // Background index 0 and no aspect ratio.
    out.push_back(0);
    out.push_back(0);
    for (int i = 0; i < 256; ++i) {
        out.push_back(uint8_t(px.palette[i] >> 16));
        out.push_back(uint8_t(px.palette[i] >> 8));
        out.push_back(uint8_t(px.palette[i]));
    }
    // The image descriptor places the frame at (0, 0) in full size, with packed byte 0: no local
    // table and not interlaced.
    out.push_back(0x2C);
    u16(0);
    u16(0);
    u16(unsigned(px.width));
    u16(unsigned(px.height));
    out.push_back(0);
    std::vector<uint8_t> codes = encodeCodes(px.index.data(), count, option == CxImage::GifRunLength);
    out.insert(out.end(), codes.begin(), codes.end());
    // The trailer byte ends the file.
    out.push_back(0x3B);
    return true;
}

} // namespace cxgif
