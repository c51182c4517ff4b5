// The 8-bit gray maps of the painting effect: a brush gives the coverage of one stroke, a paper the
// texture height around 128 laid over the finished painting. Both are read from BMP files.
#pragma once
#include "libs/GCL/GFileName.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CharMap {
public:
    // The second argument of the file constructor: where a bare name is looked for.
    enum Kind { Brush = 0, Paper = 1 };
    // A brush or paper larger than this on either side is refused: far beyond any use, and it
    // keeps a hostile header from asking for gigabytes.
    static constexpr int kMaxSide = 8192;

    CharMap() = default;
    // Loads the file: a bare name from the kind's folder below the fx folder, a path as it stands.
    CharMap(const GString& name, int kind, const GFileName& fxFolder);
    CharMap(const CharMap&) = default;
    CharMap& operator=(const CharMap&) = default;
    virtual ~CharMap();

    // The file a name stands for: fx folder + "pnv_brushes/" or "pnv_paper/" + a bare name; a name
    // with a folder part unchanged (and unchanged for other kinds).
    static GFileName resolve(const GString& name, int kind, const GFileName& fxFolder);
    // The folder of a kind below the fx folder, ending with "/".
    static GFileName kindFolder(int kind, const GFileName& fxFolder);

    // Fills the map from a BMP file; a file that is not accepted leaves the map empty.
    void loadBmp(const GString& path);
    // The same from bytes in memory.
    void loadBmpBytes(const uint8_t* data, size_t size);

    bool empty() const { return width_ <= 0 || height_ <= 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Rows packed, top row first.
    const uint8_t* bytes() const { return bytes_.data(); }
    uint8_t at(int x, int y) const { return bytes_[size_t(y) * size_t(width_) + size_t(x)]; }

    class Input;

private:
    void load(Input& in);
    void clear();

    std::vector<uint8_t> bytes_;
    int32_t width_ = 0;
    int32_t height_ = 0;
};
