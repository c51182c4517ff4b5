// What reading a picture file's header tells about it, with the size of a rendered preview.
#pragma once

#include "imageio/loaders/GImageFormat.h"

struct Thumbnail {
    int width = 0;
    int height = 0;
    double resolutionX = 0.0;
    double resolutionY = 0.0;
    int bitsPerPixel = 0;
    int previewWidth = 0;
    int previewHeight = 0;
    GImageFormat format = GImageFormat(0);

    // Every field 0.
    void clear() { *this = Thumbnail(); }
};
