// The TIFF loader over libtiff: anything the RGBA interface reads; RGB strips written.
#pragma once
#include "imageio/loaders/GImageLoader.h"

class GImageLoaderTIF : public GFileImageLoader {
public:
    // Save option "Compression" (Int, 0): 0 none, 1 PackBits, 2 LZW, any other Deflate.
    GImageLoaderTIF();
    GImageFormat format() const override { return GFormat::TIF; }
    GString description() const override { return "Tagged Image File Format"; }
    GString extensions() const override { return "tif;tiff"; }
    bool canLoad() const override { return true; }
    bool canSave() const override { return true; }
    bool hasSaveOptions() const override { return true; }

    // 13 when libtiff cannot open the file; previews of tiled files give 15.
    [[nodiscard]] ImageIoResult readHeader(const GString& fileName, GImage& image, GPreviewRequest* preview) override;
    // 12 without a pixel buffer, 11 when the RGBA read fails.
    [[nodiscard]] ImageIoResult readImage(const GString& fileName, GImage& image) override;
    // 1 when the file cannot be opened or written (the partial file is removed).
    [[nodiscard]] ImageIoResult write(const GString& fileName, GImage& image) override;
};
