// The PVI loader: the editor's own layered format with objects, names, positions and blend settings.
#pragma once
#include "imageio/loaders/GImageLoader.h"

class GImageLoaderPVI : public GStreamImageLoader {
public:
    GImageFormat format() const override { return GFormat::PVI; }
    GString description() const override { return "TALVEN Picto Mender Image"; }
    GString extensions() const override { return "pvi"; }
    bool supportsAlpha() const override { return true; }
    bool supportsLayers() const override { return true; }
    bool canLoad() const override { return true; }
    bool canSave() const override { return true; }
    bool hasSaveOptions() const override { return false; }

    // Reads the background and every object record; the preview shows the visible objects blended
    // over the background.
    [[nodiscard]] ImageIoResult readHeader(GStream& stream, GImage& image, GPreviewRequest* preview) override;
    // Reads the pixels into the descriptors made by readHeader; the background becomes opaque.
    [[nodiscard]] ImageIoResult readImage(GStream& stream, GImage& image) override;
    // Writes every descriptor. Sizes above 65535, positions outside -32768..32767 and failed writes
    // give 1: the format's 16-bit fields cannot hold them and nothing is cut silently.
    [[nodiscard]] ImageIoResult write(GStream& stream, GImage& image) override;
};
