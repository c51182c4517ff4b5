// Turns a picture into screen pixels at any zoom, block by block.
#pragma once
#include "canvas/view/ViewBackBuffer.h"
#include "canvas/view/BlockContext.h"

#include "libs/GCL/GRect.h"
#include "libs/GCL/GSize.h"

#include <memory>

class GCanvas;
class PixMapARGB32;

// What a caller hands a render.
struct RenderRequest {
    PM::Picture* picture = nullptr;
    // The window's canvas, or null for no output stage.
    GCanvas* canvas = nullptr;
    // Finished blocks go into this map instead of onto the canvas; it also serves as the output
    // stage on its own.
    PixMapARGB32* target = nullptr;
    const OverlayObjectVectors* overlays = nullptr;
    // Client coordinates.
    GRect rect;
    GSize clientSize;
    double zoom = 1.0;
    // The picture's top-left corner lies at (-scrollX, -scrollY).
    int scrollX = 0;
    int scrollY = 0;
    // Marching-ants phase.
    int phase = 0;
    // The selection outline is drawn (the text tool hides it while it edits).
    bool showOutline = true;
    bool showForeground = false;
    // Thumbnails only.
    GPoint destOffset;
    GSize targetSize;
    GRect updateRect;
    int layerIndex = -1;
};

class BlockRenderer;

// Renders through one 256 x 256 block buffer, so renders of one view never overlap.
class PictureView {
public:
    static constexpr int blockShift = 8;
    static constexpr int blockSize = 256;

    PictureView();
    PictureView(const PictureView&) = delete;
    PictureView& operator=(const PictureView&) = delete;
    virtual ~PictureView();

    // Replaces the back buffer by a new one of the size, filled with 0; false when it cannot be had.
    [[nodiscard]] bool setBackBuffer(const GSize& size);
    // Null until set. Addressed in window pixels: its map is a ring (see ViewBackBuffer).
    ViewBackBuffer* backBuffer() const { return backBuffer_.get(); }
    // Moves the back buffer's content by (dx, dy): the window pixel (x, y) keeps what (x - dx, y - dy)
    // showed. Only the ring's origin moves; the strips that came into view are left to the next render.
    bool scrollBackBuffer(int dx, int dy);

    // Composites into the back buffer and, with an output stage, onward with outline and overlays.
    void renderFrame(const RenderRequest& request);
    // Copies from the back buffer and adds outline and overlays: repaints that change no picture pixel.
    void renderSelection(const RenderRequest& request);
    // The picture (or one layer) scaled so that it fills the target's larger side, clipped to it.
    void renderThumbnail(const RenderRequest& request);
    // The block loop over the request's rectangle.
    void render(const RenderRequest& request, BlockRenderer& renderer);

    void addViewEffect(ViewEffect* effect);
    bool removeViewEffect(ViewEffect* effect);

private:
    std::unique_ptr<PixMapARGB32> block_;
    std::unique_ptr<ViewBackBuffer> backBuffer_;
    ViewEffectVector viewEffects_;
};

// Fills the block buffer for one block.
class BlockRenderer {
public:
    virtual ~BlockRenderer();
    virtual void renderBlock(const BlockContext& block) = 0;

protected:
    // Checkerboard, then the chosen layer or every visible layer from the background up.
    static void renderLayers(const BlockContext& block, int checkerShift);
    static void drawCheckerboard(const BlockContext& block, int shift);
    static void compositeLayer(const BlockContext& block, int layerIndex);
    static void drawSelectionOutline(const BlockContext& block, int phase);
    static void drawMarchingAnts(const BlockContext& block, const uint8_t* mask, int phase);
    static void drawOverlays(const BlockContext& block);
    static void applyDisplayGamma(const BlockContext& block);
};

class FrameBlockRenderer : public BlockRenderer {
public:
    void renderBlock(const BlockContext& block) override;

    bool showForeground = false;
    int phase = 0;
    ViewBackBuffer* backBuffer = nullptr;
    bool noOutput = true;

private:
    friend class PictureView;
    // The back buffer already holds the picture stage of the render's rectangle, and with
    // effectsComposed_ the view effects over it.
    bool composed_ = false;
    bool effectsComposed_ = false;
};

class SelectionBlockRenderer : public BlockRenderer {
public:
    void renderBlock(const BlockContext& block) override;

    int phase = 0;
    const ViewBackBuffer* backBuffer = nullptr;
};

class ThumbnailBlockRenderer : public BlockRenderer {
public:
    void renderBlock(const BlockContext& block) override;
};
