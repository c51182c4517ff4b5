// The PSD loader: Photoshop files with their layers (names, positions, opacity, visibility, blend
// modes) read and written, and a merged composite for readers that ignore layers.
#pragma once
#include "imageio/loaders/GImageLoader.h"

class GImageLoaderPSD : public GStreamImageLoader {
public:
    // Save option "Compression" (0): 0 raw rows, 1 PackBits rows.
    GImageLoaderPSD();
    GImageFormat format() const override { return GFormat::PSD; }
    GString description() const override { return "Adobe Photoshop"; }
    GString extensions() const override { return "psd"; }
    bool supportsAlpha() const override { return true; }
    bool supportsLayers() const override { return true; }
    bool canLoad() const override { return true; }
    bool canSave() const override { return true; }
    bool hasSaveOptions() const override { return true; }

    // Appends one descriptor per non-empty layer (the canvas first when the first layer covers it).
    [[nodiscard]] ImageIoResult readHeader(GStream& stream, GImage& image, GPreviewRequest* preview) override;
    // Needs the descriptors that readHeader appended for the same file.
    [[nodiscard]] ImageIoResult readImage(GStream& stream, GImage& image) override;
    [[nodiscard]] ImageIoResult write(GStream& stream, GImage& image) override;
};
