// The portable anymap loaders: bitmaps (read only), greymaps and pixmaps, in text and binary form,
// over one header parser and one set of row readers.
#pragma once
#include "imageio/loaders/GImageLoader.h"
#include "imageio/codecs/PnmCodec.h"

class GImageLoaderPNM : public GStreamImageLoader {
public:
    bool canLoad() const override { return true; }
    bool hasSaveOptions() const override { return true; }

    [[nodiscard]] ImageIoResult readHeader(GStream& stream, GImage& image, GPreviewRequest* preview) override;
    [[nodiscard]] ImageIoResult readImage(GStream& stream, GImage& image) override;

protected:
    explicit GImageLoaderPNM(codec::PnmKind kind) : kind_(kind) {}
    // Writes P5/P2 or P6/P3 as the save option "BinaryEncoding" says.
    [[nodiscard]] ImageIoResult writeAnymap(GStream& stream, GImage& image);

private:
    codec::PnmKind kind_;
};

class GImageLoaderPBM : public GImageLoaderPNM {
public:
    GImageLoaderPBM() : GImageLoaderPNM(codec::PnmKind::Bitmap) {}
    GImageFormat format() const override { return GFormat::PBM; }
    GString description() const override { return "Portable Bitmap"; }
    GString extensions() const override { return "pbm"; }
    bool canSave() const override { return false; }
};

class GImageLoaderPGM : public GImageLoaderPNM {
public:
    // Save option "BinaryEncoding" (true).
    GImageLoaderPGM();
    GImageFormat format() const override { return GFormat::PGM; }
    GString description() const override { return "Portable Greymap"; }
    GString extensions() const override { return "pgm"; }
    bool canSave() const override { return true; }
    // Greyscale only; the writer converts.
    void addEncodingLimits(const GImage& image, GEncodingLimits& limits) const override;
    [[nodiscard]] ImageIoResult write(GStream& stream, GImage& image) override { return writeAnymap(stream, image); }
};

class GImageLoaderPPM : public GImageLoaderPNM {
public:
    // Save option "BinaryEncoding" (true).
    GImageLoaderPPM();
    GImageFormat format() const override { return GFormat::PPM; }
    GString description() const override { return "Portable Pixmap"; }
    GString extensions() const override { return "ppm"; }
    bool canSave() const override { return true; }
    [[nodiscard]] ImageIoResult write(GStream& stream, GImage& image) override { return writeAnymap(stream, image); }
};
