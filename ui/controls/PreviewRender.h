// Drawing one view of the preview box: a picture sampled in 16.16 fixed-point steps, mapped
// through the display gamma tables and laid over a 16-pixel checkerboard by its alpha.
#pragma once
#include <cstdint>

class PixMapARGB32;

// Picture pixels per view pixel as a 16.16 step, for zoom positions 0..30.
int previewZoomStep(int position);
// The zoom position's factor: picture pixels per view pixel.
double previewZoomFactor(int position);

struct PreviewViewGeometry {
    int step = 65536;       // 16.16 picture pixels per view pixel
    int offsetX = 0;        // scroll offset in view pixels
    int offsetY = 0;
    int width = 0;          // view size
    int height = 0;

    // The first picture column and row; arithmetic shifts, so negative offsets round down.
    int64_t baseX() const { return (int64_t(offsetX) * step) >> 16; }
    int64_t baseY() const { return (int64_t(offsetY) * step) >> 16; }
    // The picture row of view row i.
    int64_t pictureRow(int i) const { return ((int64_t(i) * step) >> 16) + baseY(); }
    // The picture column just right of the view's last column.
    int64_t pictureRight() const { return ((int64_t(width) * step) >> 16) + baseX(); }
};

// Writes view row i (geometry.width pixels, bytes blue, green, red; the fourth byte is left as
// it is) from map (null: the checkerboard only). gamma holds 768 bytes.
void renderPreviewRow(const PreviewViewGeometry& geometry, const uint8_t* gamma, const PixMapARGB32* map, int i,
                      uint32_t* out);
