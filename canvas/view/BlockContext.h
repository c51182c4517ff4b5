// What the block loop hands each block renderer, and the overlays read when they draw.
#pragma once
#include "libs/GCL/GRect.h"

#include <cstdint>
#include <vector>

class OverlayObject;
class PixMapARGB32;
class ViewEffect;

namespace PM {
class Layer;
class Picture;
}

using OverlayObjectVector = std::vector<OverlayObject*>;
using OverlayObjectVectors = std::vector<OverlayObjectVector*>;
using ViewEffectVector = std::vector<ViewEffect*>;

struct BlockContext {
    // The block's top-left corner in window coordinates.
    int originX = 0;
    int originY = 0;
    PM::Picture* picture = nullptr;
    // 256 x 256, row stride 256.
    PixMapARGB32* buffer = nullptr;
    // -1 all layers.
    int layerIndex = -1;
    const OverlayObjectVectors* overlays = nullptr;
    const ViewEffectVector* viewEffects = nullptr;
    double zoom = 1.0;
    int scrollX = 0;
    int scrollY = 0;
    bool showOutline = true;
    // Drawn over all layers: a disc-layout background's element while its window shows it.
    const PM::Layer* foreground = nullptr;
    // Relative to the origin.
    GRect blockRect;
    // The part of the block the picture covers, relative to the origin; may be empty.
    GRect picturePart;
    // Picture pixels behind the picture part.
    GRect sourceRect;
    // The picture's rectangle in window coordinates.
    GRect pictureWindowRect;
    // Picture pixels per window pixel, 16.16 fixed point.
    int64_t step = 65536;
    // Fixed-point picture position of the picture part's top-left corner.
    int64_t fixedX = 0;
    int64_t fixedY = 0;
};
