// Reading brush and paper gray maps from BMP files of 1, 4, 8 (plain and run-length), 16, 24 and
// 32 bits. The palette is never applied: indexed files give their indices.
#include "effects/painting/CharMap.h"

#include "libs/GCL/GSmallFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Where the bytes come from. A move past the end succeeds (as on a file);
// reads there give nothing.
class CharMap::Input {
public:
    virtual ~Input() = default;
    // Up to n bytes; the number read.
    virtual size_t read(uint8_t* to, size_t n) = 0;
    // Moves by n bytes from the current position; false when that lies before the start.
    virtual bool skip(int64_t n) = 0;
    int readByte()
    {
        uint8_t b = 0;
        return read(&b, 1) == 1 ? b : -1;
    }
};

namespace {

class MemoryInput : public CharMap::Input {
public:
    MemoryInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t read(uint8_t* to, size_t n) override
    {
        if (pos_ >= size_)
            return 0;
        n = std::min(n, size_t(size_ - pos_));
        std::memcpy(to, data_ + pos_, n);
        pos_ += n;
        return n;
    }
    bool skip(int64_t n) override
    {
        if (n < 0 && uint64_t(-n) > pos_)
            return false;
        pos_ = uint64_t(int64_t(pos_) + n);
        return true;
    }

private:
    const uint8_t* data_;
    uint64_t size_;
    uint64_t pos_ = 0;
};

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

} // namespace

CharMap::CharMap(const GString& name, int kind, const GFileName& fxFolder)
{
    loadBmp(resolve(name, kind, fxFolder));
}

CharMap::~CharMap() = default;

GFileName CharMap::kindFolder(int kind, const GFileName& fxFolder)
{
    return GFileName(GFileName::withTrailingSeparator(fxFolder) + (kind == Brush ? "pnv_brushes/" : "pnv_paper/"));
}

GFileName CharMap::resolve(const GString& name, int kind, const GFileName& fxFolder)
{
    const GFileName file(name);
    if (!file.getPath().isEmpty() || (kind != Brush && kind != Paper))
        return file;
    return GFileName(kindFolder(kind, fxFolder) + name);
}

void CharMap::clear()
{
    bytes_.clear();
    bytes_.shrink_to_fit();
    width_ = height_ = 0;
}

void CharMap::loadBmp(const GString& path)
{
    clear();
    if (path.isEmpty())
        return;
    // The character maps lie in the fx folder beside the presets; a pipe or device there is
    // refused without waiting on it.
    std::string bytes;
    if (readSmallFile(path.c_str(), smallfile::kPresetsCap, bytes) != GSmallFileRead::Read)
        return;
    loadBmpBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void CharMap::loadBmpBytes(const uint8_t* data, size_t size)
{
    clear();
    MemoryInput in(data, size);
    load(in);
}

void CharMap::load(Input& in)
{
    uint8_t file[14];
    if (in.read(file, 14) != 14 || file[0] != 'B' || file[1] != 'M')
        return;
    // The information header and the 4 bytes after it (the first palette entry, or pixels).
    uint8_t info[44] = {};
    const size_t got = in.read(info, 44);
    if (got < 40 || le32(info) != 40)
        return;
    const int32_t width = int32_t(le32(info + 4));
    const int32_t height = int32_t(le32(info + 8));
    const int planes = le16(info + 12);
    const int bits = le16(info + 14);
    const uint32_t compression = le32(info + 16);
    uint32_t coloursUsed = le32(info + 32);
    const uint32_t paletteEntries = (le32(file + 10) - 40u - 14u) / 4u;
    if (coloursUsed == 0 && bits <= 8)
        coloursUsed = paletteEntries;
    if (width == 0 || height == 0 || planes != 1 || paletteEntries > 256 || coloursUsed > 256)
        return;
    // Top-down and mirrored files are refused, and so is anything too large to be a brush.
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
        return;
    const int64_t rowBytes = ((int64_t(bits) * width - 1) / 32) * 4 + 4;
    // The palette is skipped unread: the pixels start at 54 + 4 x palette entries.
    if (!in.skip(int64_t(paletteEntries) * 4 + 40 - int64_t(got)))
        return;

    width_ = width;
    height_ = height;
    bytes_.assign(size_t(width) * size_t(height), 0);
    auto mapRow = [&](int y) { return bytes_.data() + size_t(y) * size_t(width); };

    if (bits == 32 || bits == 24 || bits == 16 || ((bits == 1 || bits == 4 || bits == 8) && compression == 0)) {
        std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
        for (int y = height - 1; y >= 0; --y) {
            std::fill(row.begin(), row.end(), 0);
            if (in.read(row.data(), row.size()) == 0)
                break;
            uint8_t* out = mapRow(y);
            const uint8_t* p = row.data();
            switch (bits) {
            case 32:
                for (int x = 0; x < width; ++x, p += 4)
                    out[x] = uint8_t((p[0] + p[1] + p[2]) / 3);
                break;
            case 24:
                for (int x = 0; x < width; ++x, p += 3)
                    out[x] = uint8_t((p[0] + p[1] + p[2]) / 3);
                break;
            case 16:
                for (int x = 0; x < width; ++x, p += 2) {
                    const unsigned v = le16(p);
                    out[x] = uint8_t(((v & 31) * 8 + ((v >> 5) & 31) * 8 + ((v >> 10) & 31) * 8) / 3);
                }
                break;
            default: {
                const int perByte = 8 / bits;
                const unsigned mask = (1u << bits) - 1;
                for (int x = 0; x < width; ++x) {
                    const int shift = 8 - bits * (x % perByte + 1);
                    out[x] = uint8_t((p[x / perByte] >> shift) & mask);
                }
                break;
            }
            }
        }
        return;
    }
    if (bits != 1 && bits != 4 && bits != 8)
        return; // Other depths keep their size with every value 0.

    // Run-length: pairs (count, value); a count of 0 escapes. Every write stays inside its row.
    int row = height - 1;
    int col = 0;
    auto pixelOf = [bits](unsigned value, int k) -> uint8_t {
        if (bits == 8)
            return uint8_t(value);
        if (bits == 4)
            return uint8_t(k % 2 == 0 ? value >> 4 : value & 15);
        return uint8_t((value >> (7 - k % 8)) & 1);
    };
    for (;;) {
        const int count = in.readByte();
        const int value = in.readByte();
        if (count < 0 || value < 0)
            return;
        if (count > 0) {
            uint8_t* out = mapRow(row);
            for (int k = 0; k < count && col + k < width; ++k)
                out[col + k] = pixelOf(unsigned(value), k);
            col = std::min(col + count, width);
            continue;
        }
        if (value == 0) {
            if (--row < 0)
                return;
            col = 0;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            const int dx = in.readByte();
            const int dy = in.readByte();
            if (dx < 0 || dy < 0)
                return;
            col += dx;
            row -= dy;
            if (row < 0 || col > width)
                return;
        } else {
            const int n = value;
            const int perByte = 8 / bits;
            const int dataBytes = (n + perByte - 1) / perByte;
            uint8_t run[256];
            const size_t got = in.read(run, size_t(dataBytes + (dataBytes & 1)));
            uint8_t* out = mapRow(row);
            for (int k = 0; k < n && col + k < width; ++k) {
                if (size_t(k / perByte) >= got)
                    return;
                out[col + k] = pixelOf(run[k / perByte], k);
            }
            if (got < size_t(dataBytes))
                return;
            col = std::min(col + n, width);
        }
    }
}
