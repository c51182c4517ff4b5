// The pictures of a panorama in left-to-right order, and what composing one row of it needs.
#pragma once
#include "model/picture/Picture.h"

#include <cstdint>

namespace PM {

// One picture of the row: an open picture (its background with its visible objects) or pixels read
// from a file. Placement and seam are the user's; x and y are computed by Picture::panoramaSize.
struct MergeElem {
    Picture* picture = nullptr;  // not owned; used when fromPicture is set
    int width = 0;               // size of pixels
    int height = 0;
    uint32_t* pixels = nullptr;  // width x height words, rows packed, top row first, as PixMapARGB32
    int overlap = 0;             // columns shared with the previous element
    int vOffset = 0;             // offset against the previous element, positive downwards
    int blendWidth = 100;        // seam ramp, per cent of the overlap
    int blendPos = 0;            // start of the ramp, per cent of the rest of the overlap
    bool fromPicture = false;
    int x = 0;
    int y = 0;
};

// Where a row is composed from: the preview's scroll position and zoom step, or the merge's band.
struct PanoramaRowContext {
    uint32_t* rowBuffer = nullptr; // at least as many pixels as the longest row composed
    int firstColumn = 0;
    int firstRow = 0;
    int zoom = 0;
};

} // namespace PM
