// The LBM loader: Interchange File Format pictures (ILBM and PBM forms); read only.
#pragma once
#include "imageio/loaders/GImageLoader.h"

// A read-only stream loader: both readers take the whole stream into memory before the IFF codec
// parses it. No write is declared, and canSave answers false.
class GImageLoaderLBM : public GStreamImageLoader {
public:
    GImageFormat format() const override { return GFormat::LBM; }
    GString description() const override { return "Amiga Interchange Format"; }
    GString extensions() const override { return "lbm;iff"; }
    bool canLoad() const override { return true; }
    bool canSave() const override { return false; }
    bool hasSaveOptions() const override { return false; }

    [[nodiscard]] ImageIoResult readHeader(GStream& stream, GImage& image, GPreviewRequest* preview) override;
    [[nodiscard]] ImageIoResult readImage(GStream& stream, GImage& image) override;
};
