// The BMP loader: Windows bitmaps of 1 to 32 bits, run-length encoded or plain, optional alpha.
#pragma once
#include "imageio/loaders/GImageLoader.h"

class GImageLoaderBMP : public GStreamImageLoader {
public:
    // Load option "DecodeAlpha" (false), save option "EncodeAlpha" (false).
    GImageLoaderBMP();
    GImageFormat format() const override { return GFormat::BMP; }
    GString description() const override { return "Windows Bitmap"; }
    GString extensions() const override { return "bmp;dib;rle"; }
    bool supportsAlpha() const override { return true; }
    bool hasOptionalAlpha() const override { return true; }
    bool canLoad() const override { return true; }
    bool hasLoadOptions() const override { return true; }
    bool canSave() const override { return true; }
    bool hasSaveOptions() const override { return true; }

    [[nodiscard]] ImageIoResult readHeader(GStream& stream, GImage& image, GPreviewRequest* preview) override;
    [[nodiscard]] ImageIoResult readImage(GStream& stream, GImage& image) override;
    // Writes the single 32-bit descriptor as 24 bits, or 32 bits with alpha when "EncodeAlpha" is on.
    [[nodiscard]] ImageIoResult write(GStream& stream, GImage& image) override;
};
