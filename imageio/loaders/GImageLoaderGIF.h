// The GIF loader over the image kit; its writer reduces the picture to 256 colours itself.
#pragma once
#include "imageio/loaders/GImageLoader.h"

class GImageLoaderGIF : public GCxImageLoader {
public:
    // Save option "Compression" (1): 0 none, 1 LZW, 2 run-length.
    GImageLoaderGIF();
    GImageFormat format() const override { return GFormat::GIF; }
    GString description() const override { return "CompuServe GIF"; }
    GString extensions() const override { return "gif"; }
    bool hasSaveOptions() const override { return true; }
    int cxImageType() const override { return 1; }
    // At most 256 colours; the writer reduces them.
    void addEncodingLimits(const GImage& image, GEncodingLimits& limits) const override;
    [[nodiscard]] ImageIoResult write(const GString& fileName, GImage& image) override;
};
