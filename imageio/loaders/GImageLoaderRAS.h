// The RAS loader: Sun raster files of 1, 8 and 24 bits, plain or byte-encoded; writes plain 24-bit files.
#pragma once
#include "imageio/loaders/GImageLoader.h"

class GImageLoaderRAS : public GStreamImageLoader {
public:
    GImageFormat format() const override { return GFormat::RAS; }
    GString description() const override { return "Sun Rasterfile"; }
    GString extensions() const override { return "ras;rast;sun"; }
    bool canLoad() const override { return true; }
    bool canSave() const override { return true; }
    bool hasSaveOptions() const override { return false; }

    [[nodiscard]] ImageIoResult readHeader(GStream& stream, GImage& image, GPreviewRequest* preview) override;
    [[nodiscard]] ImageIoResult readImage(GStream& stream, GImage& image) override;
    [[nodiscard]] ImageIoResult write(GStream& stream, GImage& image) override;
};
