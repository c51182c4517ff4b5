// The TGA loader: Truevision Targa files: colour-mapped, true-colour and greyscale, plain or run-length; writes 24 or 32 bits.
#pragma once
#include "imageio/loaders/GImageLoader.h"

class GImageLoaderTGA : public GStreamImageLoader {
public:
    // Save option "Compression" (0): 1 writes run-length packets.
    GImageLoaderTGA();
    GImageFormat format() const override { return GFormat::TGA; }
    GString description() const override { return "Truevision (Targa)"; }
    GString extensions() const override { return "tga"; }
    bool canLoad() const override { return true; }
    bool canSave() const override { return true; }
    bool hasSaveOptions() const override { return true; }

    [[nodiscard]] ImageIoResult readHeader(GStream& stream, GImage& image, GPreviewRequest* preview) override;
    [[nodiscard]] ImageIoResult readImage(GStream& stream, GImage& image) override;
    [[nodiscard]] ImageIoResult write(GStream& stream, GImage& image) override;
};
