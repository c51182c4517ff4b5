// The PCX loader: ZSoft Paintbrush files of 1, 4, 8 and 24 bits; writes 24-bit run-length files.
#pragma once
#include "imageio/loaders/GImageLoader.h"

// A stream loader that reads and writes PCX. Both readers take the whole stream into memory for
// the Paintbrush codec. write needs a single 32-bit descriptor of at most 32768 pixels a side and
// takes no save options.
class GImageLoaderPCX : public GStreamImageLoader {
public:
    GImageFormat format() const override { return GFormat::PCX; }
    GString description() const override { return "ZSoft Paintbrush"; }
    GString extensions() const override { return "pcx"; }
    bool canLoad() const override { return true; }
    bool canSave() const override { return true; }
    bool hasSaveOptions() const override { return false; }

    [[nodiscard]] ImageIoResult readHeader(GStream& stream, GImage& image, GPreviewRequest* preview) override;
    [[nodiscard]] ImageIoResult readImage(GStream& stream, GImage& image) override;
    [[nodiscard]] ImageIoResult write(GStream& stream, GImage& image) override;
};
