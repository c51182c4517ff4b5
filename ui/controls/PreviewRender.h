// Drawing one view of the preview box: a picture sampled in 16.16 fixed-point steps, mapped
// through the display gamma tables and laid over a 16-pixel checkerboard by its alpha.
#pragma once
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>

class PixMapARGB32;

// Picture pixels per view pixel as a 16.16 step, for zoom positions 0..30.
int previewZoomStep(int position);
// The zoom position's factor: picture pixels per view pixel.
double previewZoomFactor(int position);

// A view's place on the picture. Offsets, the view size and the checkerboard are in view pixels;
// the view is drawn in device pixels, ratio per view pixel (the screen's device pixel ratio), so
// that a picture shown 1:1 or magnified stays crisp on a high-density screen.
struct PreviewViewGeometry {
    int step = 65536;       // 16.16 picture pixels per view pixel
    int offsetX = 0;        // scroll offset in view pixels
    int offsetY = 0;
    int width = 0;          // view size
    int height = 0;
    double ratio = 1;       // device pixels per view pixel

    // The first picture column and row; arithmetic shifts, so negative offsets round down.
    int64_t baseX() const { return (int64_t(offsetX) * step) >> 16; }
    int64_t baseY() const { return (int64_t(offsetY) * step) >> 16; }
    // The view's size in device pixels (as a bitmap of the view's size at the ratio holds).
    int deviceWidth() const { return ratio == 1 ? width : int(std::ceil(width * ratio)); }
    int deviceHeight() const { return ratio == 1 ? height : int(std::ceil(height * ratio)); }
    // 16.16 picture pixels per device pixel.
    int deviceStep() const { return ratio == 1 ? step : std::max(1, int(std::lround(step / ratio))); }
    // The picture row of device row i.
    int64_t pictureRow(int i) const { return ((int64_t(i) * deviceStep()) >> 16) + baseY(); }
    // The right edge (exclusive) of the picture columns the view spans: the view's width in steps,
    // but at least one past the column its last device column shows. A magnifying step is rounded
    // down (1:3 is 21845), so the width in steps can fall short of that column, which would then
    // show pixels the effect never rendered.
    int64_t pictureRight() const
    {
        const int64_t w = deviceWidth();
        if (w <= 0)
            return baseX();
        return std::max((w * deviceStep()) >> 16, (((w - 1) * deviceStep()) >> 16) + 1) + baseX();
    }
    // The checkerboard square index of device column or row d: squares are 16 view pixels.
    int checkerIndex(int d) const { return ratio == 1 ? d >> 4 : int(d / ratio) >> 4; }
};

// The widest vector instructions the views' blending uses: 2 AVX2, 1 SSE2, 0 none (the plain
// rule alone). It starts at what the processor has; tests lower it to try each path.
int previewVectorLevel();
void setPreviewVectorLevel(int level);

// Writes device row i of the view (geometry.deviceWidth() pixels, bytes blue, green, red; the
// fourth byte is left as it is) from map (null: the checkerboard only). gamma holds 768 bytes.
void renderPreviewRow(const PreviewViewGeometry& geometry, const uint8_t* gamma, const PixMapARGB32* map, int i,
                      uint32_t* out);
// Writes every device row of the view, row i at rows + i x stride (in pixels), as renderPreviewRow
// does, in row bands on the worker pool. When stop is given and raised, rows not yet begun are
// left as they were.
void renderPreviewView(const PreviewViewGeometry& geometry, const uint8_t* gamma, const PixMapARGB32* map,
                       uint32_t* rows, std::ptrdiff_t stride, const std::atomic<bool>* stop = nullptr);
