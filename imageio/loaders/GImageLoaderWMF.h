// The WMF loader over the image kit: Windows metafiles and enhanced metafiles, read only. It takes
// part only through its extensions; probing never tries it.
#pragma once
#include "imageio/loaders/GImageLoader.h"

class GImageLoaderWMF : public GCxImageLoader {
public:
    GImageFormat format() const override { return GFormat::WMF; }
    GString description() const override { return "Windows Metafile"; }
    GString extensions() const override { return "wmf;emf"; }
    bool canSave() const override { return false; }
    bool hasSaveOptions() const override { return false; }
    int cxImageType() const override { return 3; }
    [[nodiscard]] ImageIoResult write(const GString&, GImage&) override { return IoResult::WriteNotImplemented; }
};
