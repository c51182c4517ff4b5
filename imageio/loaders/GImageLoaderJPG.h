// The JPEG loader: JPEG files with their Exif data and thumbnail previews.
#pragma once
#include "imageio/loaders/JPGLoader.h"

class GImageLoaderJPG : public JPGLoader {
public:
    // Save options: "Quality" 75, "Progressive" false, "HoldExif" true.
    GImageLoaderJPG();
    GImageFormat format() const override { return GFormat::JPG; }
    GString description() const override { return "JPEG Image"; }
    GString extensions() const override { return "jpg;jpe;jpeg;jfif"; }
    bool hasSaveOptions() const override { return true; }

    // Reads the Exif tags when the image asks for them or a preview is wanted (they give the
    // thumbnail), then the header; keeps the tags in the image only when it asked for them.
    [[nodiscard]] ImageIoResult readHeader(GStream& stream, GImage& image, GPreviewRequest* preview) override;
    [[nodiscard]] ImageIoResult readImage(GStream& stream, GImage& image) override;
    [[nodiscard]] ImageIoResult write(GStream& stream, GImage& image) override;
};
