// The TVB loader: a complete JPEG stream scrambled byte by byte through GTVBStream.
#pragma once
#include "imageio/loaders/JPGLoader.h"

class GImageLoaderTVB : public JPGLoader {
public:
    // The key every TVB file is scrambled with unless the "ScrambleKey" option says otherwise:
    // 28 characters of letters, digits, "." and "_".
    static constexpr const char* kDefaultKey = "PictoMender_TVB.container_01";

    // Save options: "Quality" 95, "Progressive" false, "HoldExif" true; load and save options
    // carry "ScrambleKey" (String) with the default key.
    GImageLoaderTVB();
    GImageFormat format() const override { return GFormat::TVB; }
    GString description() const override { return "TALVEN Bitmap"; }
    GString extensions() const override { return "tvb"; }
    bool hasSaveOptions() const override { return false; }

    // No Exif tags are read, so the preview never comes from an embedded thumbnail.
    [[nodiscard]] ImageIoResult readHeader(GStream& stream, GImage& image, GPreviewRequest* preview) override;
    [[nodiscard]] ImageIoResult readImage(GStream& stream, GImage& image) override;
    [[nodiscard]] ImageIoResult write(GStream& stream, GImage& image) override;

private:
    GString key(const GParamSet& options) const;
};
