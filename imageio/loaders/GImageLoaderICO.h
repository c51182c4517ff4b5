// The ICO loader over the image kit: icons with bitmap and PNG entries, written as one entry.
#pragma once
#include "imageio/loaders/GImageLoader.h"

class GImageLoaderICO : public GCxImageLoader {
public:
    GImageFormat format() const override { return GFormat::ICO; }
    GString description() const override { return "Windows Icon"; }
    GString extensions() const override { return "ico"; }
    bool hasSaveOptions() const override { return false; }
    int cxImageType() const override { return 2; }
    // Width and height at most 255 pixels; the caller scales the picture down.
    void addEncodingLimits(const GImage& image, GEncodingLimits& limits) const override;
};
