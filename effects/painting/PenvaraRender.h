// The painting renderer: a background under the selected pixels, brush strokes stamped on a
// regular grid, then the paper texture and the selection's blend with the source. Plain functions
// over the pixel bytes and the gray maps; the strokes' values may be kept between calls.
#pragma once
#include "libs/GCL/GRandom.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class CharMap;

namespace penvara {

// The 27 integer settings, in the order of parameter sets and preset files.
enum Setting {
    UserDefined, BrushDensity, BgType, BgColor, BrushType, BrushRelief, BrushColor, MinSize, MaxSize, SizeType,
    SizeVar, MinOrient, MaxOrient, OrientType, OrientVar, MinTransp, MaxTransp, TranspType, TranspVar, ColorHVar,
    ColorSVar, ColorBVar, PlaceVert, PlaceHorz, PlaceType, PaperRelief, PaperThreshold, kSettingCount
};
using Settings = std::array<int32_t, kSettingCount>;

// What drives a stroke's size, angle, transparency or displacement.
enum ValueSource {
    Random, Brightness, ColorShade, Saturation, VerticalPos, HorizontalPos, Radius, Radial, RedChannel,
    GreenChannel, BlueChannel, GrayChannel, kValueSourceCount
};

// The seed of every render: the noise depends on the pixel index alone, so a preview and the
// final result agree.
constexpr uint32_t kSeed = 587733363;

// The settings the renderer works with: each held in the range its control offers (colours keep
// their 24 bits), so that no outside value can turn the grid step to 0 or push a mix past a byte.
Settings heldSettings(const Settings& s);
// The range a setting is held in.
void settingRange(int setting, int32_t& min, int32_t& max);

// The pixels of one call: B, G, R, A bytes; both maps width x height; mask one byte a pixel or none.
struct Frame {
    int width = 0;
    int height = 0;
    const uint8_t* source = nullptr;
    uint8_t* destination = nullptr;
    const uint8_t* mask = nullptr;
};

// The grid step in pixels (43 - density) and the farthest a stroke reaches from its centre.
int gridStep(const Settings& s);
int strokeReach(const Settings& s);

// value + a draw of 0..variation-1 - (variation x 256 / 100) / 2, held in 0..255; a variation of 0
// keeps the value.
int vary(const GRandom& random, int value, int variation, int32_t index);
// What a value source yields at (x, y) (held in the picture) for the colour bytes c0, c1, c2.
int sourceValue(const GRandom& random, int kind, int x, int y, int c0, int c1, int c2, int width, int height);

// One stroke of the grid, ready to stamp: its box, colour, opacity and the three linear forms
// whose ratios give the brush coordinates.
struct Stroke {
    int32_t cx = 0, cy = 0;
    // Side of the stamped box; 0 draws nothing.
    int32_t side = 0;
    uint8_t b = 0, g = 0, r = 0, opacity = 0;
    float u0 = 0, uCol = 0, uRow = 0;
    float v0 = 0, vCol = 0, vRow = 0;
    float w = 0;
};

// The mean of the 3 x 3 source pixels around (x, y), each held in the picture: 0x00RRGGBB.
uint32_t meanColour(const Frame& f, int x, int y);
// Everything about grid cell i that does not depend on the painted area; mean is meanColour of
// the cell's centre.
Stroke makeStroke(const GRandom& random, const Settings& s, const Frame& f, int cell, uint32_t mean);

// The rectangle is {left, top, right, bottom}, right and bottom exclusive, already inside the maps.
struct Area {
    int left = 0, top = 0, right = 0, bottom = 0;
};
// The painted box: the bounding box of the pixels that received background, all four inclusive;
// empty when minX > maxX.
struct Box {
    int minX = 0, minY = 0, maxX = -1, maxY = -1;
};

// Row functions. backgroundRow lays the background under the selected pixels of row y and
// answers the first and last column it laid (first > last for none).
void backgroundRow(const Settings& s, const Frame& f, const Area& a, int y, int& first, int& last);
// Stamps one stroke on the rows first..last, only inside the painted box.
void stampRows(const Settings& s, const Frame& f, const CharMap& brush, const Stroke& k, const Box& box,
               int firstRow, int lastRow);
// Lays the paper over row y and blends it with the source by the mask.
void paperRow(const Settings& s, const Frame& f, const CharMap* paper, const Area& a, int y);

// Progress of the stroke grid: start(total) once, then step(done) per grid row in order.
struct Progress {
    std::function<void(int)> start;
    std::function<void(int)> step;
};

// Keeps the strokes of the last settings and picture size, each checked against its cell's colour
// before use, so that a preview drawn a row at a time sets up every stroke once.
class StrokeCache {
public:
    // Cells beyond this many are not kept (the memory would outweigh the gain).
    static constexpr int64_t kMaxCells = int64_t(1) << 20;
    void clear();

private:
    friend void render(const Settings&, const Frame&, const Area&, const CharMap*, const CharMap*, StrokeCache*,
                       const Progress&);
    struct Entry {
        // The cell's mean colour with bit 24 set once the entry holds a stroke.
        uint32_t key = 0;
        Stroke stroke;
    };
    Settings settings_{};
    int width_ = -1;
    int height_ = -1;
    std::vector<Entry> entries_;
};

// The whole painting of the area: background, strokes, paper. Nothing without a brush map.
// Rows run in bands on the worker pool; the result is the same for any band split.
void render(const Settings& settings, const Frame& f, const Area& area, const CharMap* brush, const CharMap* paper,
            StrokeCache* cache, const Progress& progress);

} // namespace penvara
