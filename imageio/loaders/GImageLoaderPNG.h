// The PNG loader over libpng: every colour type read as 8-bit blue, green, red; RGB written.
#pragma once
#include "imageio/loaders/GImageLoader.h"

class GImageLoaderPNG : public GFileImageLoader {
public:
    GImageFormat format() const override { return GFormat::PNG; }
    GString description() const override { return "Portable Network Graphics"; }
    GString extensions() const override { return "png"; }
    bool canLoad() const override { return true; }
    bool canSave() const override { return true; }
    bool hasSaveOptions() const override { return false; }

    // 13 for a file that cannot be opened or lacks the signature, 11 for libpng errors.
    [[nodiscard]] ImageIoResult readHeader(const GString& fileName, GImage& image, GPreviewRequest* preview) override;
    [[nodiscard]] ImageIoResult readImage(const GString& fileName, GImage& image) override;
    // Writes the first descriptor as 8-bit RGB with its resolution. A file that cannot be written
    // gives 1, a libpng error 11; a partial file is removed.
    [[nodiscard]] ImageIoResult write(const GString& fileName, GImage& image) override;
};
