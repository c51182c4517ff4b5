// The warp tool's model: a source map with one cell per layer pixel, telling for each warped
// pixel where in the unwarped layer its colour comes from, the round brush that pushes the cells
// around in ten modes, and up to 1000 undo steps of changed rectangles kept in a temporary file.
// The layer itself is never touched until the map is rendered into it.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class GTmpFileStream;
class PixMapARGB32;

// A rectangle of cells, right and bottom inclusive.
struct WarpRect {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool isEmpty() const { return right < left || bottom < top; }
    // Grows to hold other (an empty one adds nothing).
    void unite(const WarpRect& other);
};

class WarpMesh {
public:
    static constexpr int kMaxRadius = 100;
    static constexpr int kMaxUndo = 1000;
    enum Mode { Draw = 1, Grow, Shrink, RightRotate, LeftRotate, Dent, Bump, Wave, Explode, Remove };

    WarpMesh();
    ~WarpMesh();
    WarpMesh(const WarpMesh&) = delete;
    WarpMesh& operator=(const WarpMesh&) = delete;

    // Makes the identity map of width x height cells, its backup and the dab buffer, and opens a
    // new undo stream. False, leaving the mesh unusable (valid() false), when the memory cannot
    // be had or the sizes are not positive.
    bool create(int width, int height);
    bool valid() const { return valid_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // falloff[k] = cos(sqrt(k / 100) * pi / 2), k a squared distance in hundredths of R².
    static const float* falloff();

    // Brush settings: radius in cells (clamped into 1..100), amount in percent, mode 1..10, and
    // which parts of the movement are allowed.
    void setRadius(double radius);
    double radius() const { return radius_; }
    int amount = 50;
    int mode = Draw;
    bool horizontal = true;
    bool vertical = true;

    // The map's entries of cell (x, y).
    float mapX(int x, int y) const { return x_[index(x, y)]; }
    float mapY(int x, int y) const { return y_[index(x, y)]; }
    // The map at a float position, interpolated between its four cells; a map one cell wide or
    // high is sampled along its single column or row.
    void sampleMap(float px, float py, float& sx, float& sy) const;
    // The pixel (0xAARRGGBB) of the unwarped map at a source position, interpolated between four
    // pixels, each byte on its own and rounded to the nearest value; a whole position gives its
    // pixel exactly, and a position outside the layer the nearest edge pixel.
    static std::uint32_t sampleLayer(const PixMapARGB32& layer, float sx, float sy);

    // Where the next stroke starts (layer coordinates).
    void setLastDab(int x, int y);
    int lastDabX() const { return lastX_; }
    int lastDabY() const { return lastY_; }
    // One dab at (a, b), kept a quarter radius inside the edges; restoring pulls the cells back
    // towards the identity. Answers the changed rectangle.
    WarpRect dab(int a, int b, bool restore);
    // Dabs from the last dab position to (x, y) in steps of at most the radius ("Draw" with the
    // left button). Answers the union of the dabs' rectangles; dabs() tells how many were made.
    WarpRect stroke(int x, int y);
    int dabs() const { return dabs_; }

    // Files the stroke's rectangle as an undo step (old cells from the backup, new from the map)
    // and brings the backup up to date. The 1001st step drops the oldest; steps that could have
    // been redone are gone.
    void recordStep(const WarpRect& rect);
    // False when the undo stream failed: then both stay unavailable and the map is left as it is.
    bool undo();
    bool redo();
    bool canUndo() const;
    bool canRedo() const;
    bool streamGood() const { return stream_ && !streamBad_; }
    int stepCount() const { return count_; }
    int currentStep() const { return current_; }

    // The identity map, which becomes the backup as well, so that the next step's old values are
    // the reset map's.
    void reset();

    // Renders the map at full size: every pixel of destination (as large as the map) takes the
    // source sampled where its cell points. progress(row) follows each row.
    template <class Progress>
    void render(const PixMapARGB32& source, PixMapARGB32& destination, Progress progress) const;

private:
    std::size_t index(int x, int y) const { return std::size_t(y) * std::size_t(width_) + std::size_t(x); }
    void copyToBackup(const WarpRect& rect);
    bool readStep(bool oldValues);

    bool valid_ = false;
    int width_ = 0, height_ = 0;
    std::vector<float> x_, y_, backupX_, backupY_;
    struct DabCell {
        int cell;
        float x, y;
    };
    std::vector<DabCell> dabBuffer_;
    double radius_ = 50;
    int lastX_ = 0, lastY_ = 0;
    int dabs_ = 0;

    std::unique_ptr<GTmpFileStream> stream_;
    bool streamBad_ = false;
    std::int64_t offsets_[kMaxUndo + 1] = {};
    int count_ = 0;
    int current_ = -1;
};

void warpRenderRow(const WarpMesh& mesh, const PixMapARGB32& source, PixMapARGB32& destination, int y);

// How the preview shows the layer: pw x ph preview pixels, zoom in layer pixels per preview
// pixel, the view's centre as fractions of the layer's width and height.
struct WarpView {
    int pw = 0, ph = 0;
    double zoom = 1, cx = 0.5, cy = 0.5;
    // The layer position of preview pixel (0, 0).
    double left(int layerWidth) const { return layerWidth * cx - pw * zoom / 2; }
    double top(int layerHeight) const { return layerHeight * cy - ph * zoom / 2; }
};

// Renders the preview pixels (0x00RRGGBB, rows of `stride` pixels) that show the rectangle of the
// map (all of them for null, filled with the background first): the warped layer through the
// display gamma (768 bytes: red, green, blue tables), over a checkerboard of 8-pixel squares
// (255 and 144) where it is transparent; outside the layer, or without a usable map, the
// background. Answers the preview pixels rendered (left, top, right, bottom inclusive; empty
// for none).
WarpRect renderWarpPreview(const WarpMesh& mesh, const PixMapARGB32* layer, const WarpView& view, const WarpRect* rect,
                           const std::uint8_t* gamma, std::uint32_t background, std::uint32_t* pixels, int stride);

template <class Progress>
void WarpMesh::render(const PixMapARGB32& source, PixMapARGB32& destination, Progress progress) const
{
    for (int y = 0; y < height_; ++y) {
        warpRenderRow(*this, source, destination, y);
        progress(y);
    }
}
