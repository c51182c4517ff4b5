// The image kit that decodes and encodes GIF and Windows icons and plays Windows metafiles: one
// decoded picture with its size, depth and resolution, drawn into 32-bit pixels.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MetafilePicture;

class CxImage {
public:
    // Kit types.
    enum Type { TypeUnknown = 0, TypeGif = 1, TypeIco = 2, TypeWmf = 3 };
    // GIF codec options.
    enum GifOption { GifLzw = 0, GifUncompressed = 1, GifRunLength = 2 };

    CxImage();
    // Decodes a file of the given type; afterwards the image is valid or holds an error text.
    CxImage(const std::string& fileName, int type);
    ~CxImage();
    CxImage(const CxImage&) = delete;
    CxImage& operator=(const CxImage&) = delete;

    bool isValid() const { return width_ > 0 && height_ > 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Bits per pixel: 1, 4, 8 for palette pictures, 24 for true colour (alpha kept apart).
    int bpp() const { return bpp_; }
    int xDpi() const { return xDpi_; }
    int yDpi() const { return yDpi_; }
    const std::string& lastError() const { return error_; }

    // Draws the picture at (0, 0) in its own size into 32-bit pixels (B, G, R, A, rows top first,
    // stride in pixels) that hold at least width x height: opaque pixels replace what is there,
    // transparent ones leave it, partly transparent ones are mixed over it. False when a metafile
    // cannot be played in this process (no display for Qt to draw with).
    [[nodiscard]] bool draw(uint32_t* pixels, int stride) const;
    // What draw() gives on an empty (all zero) bitmap, with every alpha byte 0: one pass that
    // writes every pixel. False as draw().
    [[nodiscard]] bool drawOverBlack(uint32_t* pixels, int stride) const;

    // Fills an empty picture from 32-bit pixels, rows top first; 24 bits, alpha kept apart.
    [[nodiscard]] bool createFromArgb32(const uint32_t* pixels, int width, int height);
    // The picture as a device-independent bitmap in memory: 40-byte header, palette, bottom-up
    // rows padded to 4 bytes (24 bits, or 8 bits after a reduction).
    std::vector<uint8_t> dib() const;
    // Reduces the picture to 8 bits a pixel with the given 256 entries (blue, green, red, 0),
    // spreading the error of each pixel over its neighbours when errorDiffusion is set.
    [[nodiscard]] bool decreaseBpp8(const uint8_t* palette, bool errorDiffusion);
    // The codec option of the current type (GIF: GifOption).
    void setCodecOption(int option) { option_ = option; }
    // Writes the picture in a type (GIF, ICO); false when it cannot be written.
    [[nodiscard]] bool save(const std::string& fileName, int type);

    // Access for the codecs of the kit.
    struct Pixels {
        int width = 0, height = 0, bpp = 0;
        std::vector<uint32_t> argb;     // rows top first; alpha 0 transparent, 255 opaque
        std::vector<uint8_t> index;     // 8-bit pictures: one index a pixel, rows top first
        uint32_t palette[256] = {};     // B, G, R and alpha: 0 for a transparent entry
    };

private:
    bool decodeGif(const std::vector<uint8_t>& file);
    bool decodeIco(const std::vector<uint8_t>& file);

    int width_ = 0, height_ = 0, bpp_ = 0, xDpi_ = 0, yDpi_ = 0;
    int option_ = 0;
    std::string error_;
    Pixels px_;
    std::unique_ptr<MetafilePicture> metafile_; // a metafile is drawn from its records
};
