// The PCD loader: Kodak Photo CD image packs at five resolutions, the three stored ones decoded
// here and 16Base and 64Base by the Photo CD decoder; read only.
#pragma once
#include "imageio/loaders/GImageLoader.h"

class FileBytes;

class GImageLoaderPCD : public GFileImageLoader {
public:
    // Load options "Resolution" (3: 1..5 = 192 x 128 .. 3072 x 2048) and "LimitResolution" (false,
    // set by each file check: the file holds resolutions up to 768 x 512 only).
    GImageLoaderPCD();
    GImageFormat format() const override { return GFormat::PCD; }
    GString description() const override { return "Kodak Photo CD"; }
    GString extensions() const override { return "pcd"; }
    bool canLoad() const override { return true; }
    bool hasLoadOptions() const override { return true; }
    bool canSave() const override { return false; }
    bool hasSaveOptions() const override { return false; }

    // Appends one descriptor of 768 x 512 (512 x 768 for portrait orientations).
    [[nodiscard]] ImageIoResult readHeader(const GString& fileName, GImage& image, GPreviewRequest* preview) override;
    // Fills the first descriptor, which the caller sized for the chosen resolution and orientation.
    [[nodiscard]] ImageIoResult readImage(const GString& fileName, GImage& image) override;

private:
    [[nodiscard]] ImageIoResult readChecked(const GString& fileName, FileBytes& file);
};
