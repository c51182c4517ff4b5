// Draws the painting effect's brushes and papers as 8-bit gray BMP files and writes its shipped
// presets: pnvgen <fx folder> makes <fx>/pnv_brushes, <fx>/pnv_paper and <fx>/pnv_presets.
// Everything is computed here from seeded noise, so every build ships the same files.
#include "effects/painting/PenvaraPreset.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using penvara::Setting;

namespace {

// A value in 0..1 for an integer lattice point and a seed.
double hash01(int x, int y, uint32_t seed)
{
    // Multiply-adds the coordinates and seed in wrapping uint32 arithmetic, then xor-shifts move
    // high bits into the low ones; unsigned wrap-around is defined, so negative coordinates are
    // fine.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeps the low 24 bits and divides by their maximum, so the result spans 0..1 inclusive.
    return double(h & 0xFFFFFF) / double(0xFFFFFF);
}

// Smooth value noise of period `period` (tiles seamlessly over sizes that are multiples of it).
double noise(double x, double y, int period, uint32_t seed)
{
    // floor rather than truncation, so a negative coordinate such as -0.5 picks the cell starting
    // at -1 with fx = 0.5.
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    auto at = [&](int xi, int yi) {
        // The double modulo wraps negative indices into 0..period-1: with period 8, xi = -1 gives
        // (-1 % 8 + 8) % 8 = 7, so the lattice repeats and the noise tiles.
        return hash01(((xi % period) + period) % period, ((yi % period) + period) % period, seed);
    };
    // The smoothstep curve 3t² - 2t³ has zero slope at the lattice points, so neighbouring cells
    // join without creases.
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    // Blends the two top corners and the two bottom corners along x, then the two results along y.
    const double a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const double b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// Noise over several octaves on a tile of side `side`, 0..1.
double fractal(int x, int y, int side, int cells, uint32_t seed, int octaves = 3)
{
    // Each octave doubles the period and halves the amplitude: cells 8 with three octaves gives
    // periods 8, 16 and 32 at weights 1, 0.5 and 0.25.
    double sum = 0, weight = 0, amp = 1;
    for (int o = 0; o < octaves; ++o) {
        const int period = cells << o;
        // Scaling by period / side puts exactly period lattice cells across the tile, so every
        // octave wraps at side and so does the sum; each octave has its own seed, seed + o.
        sum += amp * noise(double(x) * period / side, double(y) * period / side, period, seed + uint32_t(o));
        weight += amp;
        amp *= 0.5;
    }
    // Dividing by the summed weights (1.75 for three octaves) keeps the mix in 0..1.
    return sum / weight;
}

int byte(double v)
{
    // Rounds to nearest and clamps, so the drawing functions may overshoot 0..255 without
    // wrapping.
    return std::clamp(int(std::lround(v)), 0, 255);
}

struct Gray {
    int width, height;
    std::vector<uint8_t> pixels; // top row first
};

// Calls value once per pixel, row by row; its result goes through byte, so it is clamped to
// 0..255.
Gray draw(int w, int h, const std::function<double(int, int)>& value)
{
    Gray g{w, h, std::vector<uint8_t>(size_t(w) * size_t(h))};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            g.pixels[size_t(y) * size_t(w) + size_t(x)] = uint8_t(byte(value(x, y)));
    return g;
}

void put16(std::string& s, uint16_t v)
{
    // Little-endian, low byte first, as BMP headers store it.
    s += char(v & 255);
    s += char(v >> 8);
}

void put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s += char((v >> (8 * i)) & 255);
}

// An 8-bit BMP with a gray ramp palette: the reader's indices are the gray values.
bool writeBmp(const fs::path& path, const Gray& g)
{
    // BMP rows are padded to a multiple of 4 bytes: a width of 6 gives (6 + 3) & ~3 = 8, so two
    // zero bytes per row.
    const uint32_t rowBytes = (uint32_t(g.width) + 3u) & ~3u;
    // Pixels start after the 14-byte file header, the 40-byte info header and 256 four-byte
    // palette entries: 14 + 40 + 1024 = 1078.
    const uint32_t offset = 14 + 40 + 1024;
    std::string out;
    out += "BM";
    put32(out, offset + rowBytes * uint32_t(g.height));
    put32(out, 0);
    put32(out, offset);
    // Info header fields in order: its size, width, a positive height (rows stored bottom-up), 1
    // plane, 8 bits per pixel, no compression, image bytes, resolution in pixels per metre for x
    // and y, 256 colours used, 0 important.
    put32(out, 40);
    put32(out, uint32_t(g.width));
    put32(out, uint32_t(g.height));
    put16(out, 1);
    put16(out, 8);
    put32(out, 0);
    put32(out, rowBytes * uint32_t(g.height));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 256);
    put32(out, 0);
    // Entry i is blue, green and red all i, then a reserved zero, so each index shows as that
    // gray.
    for (int i = 0; i < 256; ++i) {
        out += char(i);
        out += char(i);
        out += char(i);
        out += char(0);
    }
    // A positive height means the file holds the bottom row first, so the rows of Gray, stored top
    // row first, are written in reverse.
    for (int y = g.height - 1; y >= 0; --y) {
        out.append(reinterpret_cast<const char*>(g.pixels.data()) + size_t(y) * size_t(g.width), size_t(g.width));
        out.append(rowBytes - uint32_t(g.width), '\0');
    }
    // trunc replaces an older file; the stream's state after the write reports a failed open or
    // write.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(out.data(), std::streamsize(out.size()));
    return bool(f);
}

// ---- brushes: coverage 0..255 ----

// Falls from 1 inside to 0 over the soft edge.
double edge(double distance, double radius, double soft)
{
    // A linear ramp: with radius 30 and soft 14, distance 16 gives 1, distance 23 gives 0.5 and 30
    // or more gives 0.
    return std::clamp((radius - distance) / soft, 0.0, 1.0);
}

Gray roundBrush()
{
    return draw(64, 64, [](int x, int y) {
        const double d = std::hypot(x - 31.5, y - 31.5);
        // The noise varies coverage between 0.85 and 1 of the disc, so the stamp has texture.
        return 255 * edge(d, 30, 14) * (0.85 + 0.15 * fractal(x, y, 64, 8, 11));
    });
}

// A flat brush: bristle lines across, frayed ends.
Gray bristleBrush()
{
    return draw(64, 64, [](int x, int y) {
        const double across = std::abs(y - 31.5) / 31.5, along = std::abs(x - 31.5) / 31.5;
        // Hashing only y gives each row, one bristle, its own strength 0.55..1 along its length,
        // and the second hash shortens each row's ends by a different amount.
        const double bristle = 0.55 + 0.45 * hash01(0, y, 21);
        const double fray = edge(along, 0.9 - 0.25 * hash01(1, y, 22), 0.15);
        return 255 * bristle * fray * edge(across, 0.92, 0.12);
    });
}

// A dry brush: broken streaks along the stroke.
Gray dryBrush()
{
    return draw(64, 64, [](int x, int y) {
        // An ellipse of half-axes 31.5 across x and 18 across y; the noise is stretched along x (x
        // / 16) and squeezed along y (y * 1.5), so its streaks run along x.
        const double shape = edge(std::hypot((x - 31.5) / 31.5, (y - 31.5) / 18.0), 1.0, 0.3);
        const double streak = noise(x / 16.0, y * 1.5, 64, 31);
        // Noise below 0.3 leaves a gap, and from 0.8 up the coverage is full.
        return 255 * shape * std::clamp((streak - 0.3) * 2.0, 0.0, 1.0);
    });
}

Gray pencilBrush()
{
    return draw(48, 48, [](int x, int y) {
        const double across = std::abs(y - 23.5);
        const double grain = 0.6 + 0.4 * hash01(x, y, 41);
        // A line about 2 pixels either side of the middle row, faded over the last 6 pixels at
        // each end, with a per-pixel grain of 0.6..1.
        return 255 * edge(across, 2.0, 1.5) * edge(std::abs(x - 23.5), 23, 6) * grain;
    });
}

Gray crayonBrush()
{
    return draw(48, 48, [](int x, int y) {
        const double across = std::abs(y - 23.5) / 23.5, along = std::abs(x - 23.5) / 23.5;
        // Pixels whose hash exceeds 0.35 cover fully and the rest only a quarter, which gives the
        // waxy grain.
        const double grain = hash01(x, y, 51) > 0.35 ? 1.0 : 0.25;
        return 255 * grain * edge(across, 0.45, 0.2) * edge(along, 0.95, 0.2);
    });
}

Gray dotBrush()
{
    return draw(32, 32, [](int x, int y) { return 255 * edge(std::hypot(x - 15.5, y - 15.5), 14, 2); });
}

Gray squareBrush()
{
    return draw(32, 32, [](int x, int y) {
        // A one-pixel ring of zero coverage around a nearly solid 245..255 square.
        const bool border = x == 0 || y == 0 || x == 31 || y == 31;
        return border ? 0 : 245 + 10 * hash01(x, y, 61);
    });
}

Gray rodBrush()
{
    return draw(64, 64, [](int x, int y) {
        const double across = std::abs(y - 31.5);
        // Shaded across the rod: 1 on the middle line, falling toward 0.87 at its edge 4 pixels
        // out.
        return 255 * edge(across, 4, 2) * edge(std::abs(x - 31.5), 31, 3) * (0.8 + 0.2 * (1 - across / 6));
    });
}

// A painting knife: a wedge that thins toward its tip, paint heaped at the trailing edge.
Gray knifeBrush()
{
    return draw(64, 64, [](int x, int y) {
        // t runs from 0 at the left column to 1 at the right, so the half-width shrinks from 28 to
        // 8.4 and the coverage from 255 to 150; paint is heaviest at x = 0.
        const double t = x / 63.0;
        const double half = 28 * (1 - 0.7 * t);
        const double d = std::abs(y - 31.5);
        return (150 + 105 * (1 - t)) * edge(d, half, 3) * (0.8 + 0.2 * fractal(x, y, 64, 4, 71));
    });
}

// ---- papers: height around 128 ----

Gray canvasPaper(int side, double strength, uint32_t seed)
{
    return draw(side, side, [=](int x, int y) {
        // Threads repeat every 8 pixels; the checkerboard of 8 × 8 cells picks whether the warp
        // (across x) or the weft (across y) lies on top.
        const double warp = std::sin((x % 8) / 8.0 * 2 * M_PI), weft = std::sin((y % 8) / 8.0 * 2 * M_PI);
        const bool over = ((x / 8) + (y / 8)) % 2 == 0;
        const double weave = over ? warp : weft;
        // (fractal - 0.5) * 2 maps 0..1 onto -1..1, so the height stays within 128 ± strength,
        // with strength 40 for canvas.bmp and 80 for canvas_rough.bmp.
        return 128 + strength * (0.6 * weave + 0.4 * (fractal(x, y, side, 8, seed) - 0.5) * 2);
    });
}

Gray grainPaper()
{
    // Four octaves of noise give a height within 128 ± 60.
    return draw(128, 128, [](int x, int y) { return 128 + 60 * (fractal(x, y, 128, 16, 81, 4) - 0.5) * 2; });
}

// Cells with dark cracks between them.
Gray leatherPaper()
{
    return draw(128, 128, [](int x, int y) {
        const double n = fractal(x, y, 128, 8, 91, 2);
        // A crack lies where the coarse noise is within 0.03 of 0.5, a thin contour line, and
        // darkens the height by 90.
        const double crack = std::abs(n - 0.5) < 0.03 ? -90 : 0;
        return 140 + 50 * (fractal(x, y, 128, 32, 92) - 0.5) + crack;
    });
}

Gray wallpaperPaper()
{
    return draw(128, 128, [](int x, int y) {
        const double lumps = fractal(x, y, 128, 16, 101, 3);
        // Squaring spreads the bright end: lumps 0 gives 95 and lumps 1 gives 205.
        return 128 + 110 * (lumps * lumps - 0.3);
    });
}

Gray draperyPaper()
{
    return draw(128, 128, [](int x, int y) {
        // Three sine periods across the 128 columns, each row shifted by up to 12 pixels; the
        // shift's noise has period 4 and y / 32 runs 0..4, so it wraps over the 128 rows.
        const double fold = std::sin((x + 12 * noise(y / 32.0, 0, 4, 111)) / 128.0 * 6 * M_PI);
        return 128 + 70 * fold;
    });
}

Gray carpetPaper()
{
    return draw(96, 96, [](int x, int y) {
        // Loops 6 pixels wide; each 6 × 6 cell gets its own brightness of 0.7..1 from the hash of
        // the cell's coordinates, and 96 = 16 × 6 keeps the tile whole.
        const double loop = std::sin((x % 6) / 6.0 * M_PI) * std::sin((y % 6) / 6.0 * M_PI);
        return 100 + 110 * loop * (0.7 + 0.3 * hash01(x / 6, y / 6, 121));
    });
}

// A screen of dots: the threshold shows the background between them.
Gray newsprintPaper()
{
    return draw(64, 64, [](int x, int y) {
        // Bright at each 8 × 8 cell's centre and darker outward: the corners, at distance about
        // 4.95, get about 57.
        const double d = std::hypot((x % 8) - 3.5, (y % 8) - 3.5);
        return 255 - d * 40;
    });
}

Gray plainPaper()
{
    // A flat height, so this paper adds no relief.
    return draw(16, 16, [](int, int) { return 128; });
}

// ---- presets ----

struct Look {
    const char* name;
    const char* brush;
    const char* paper;
    // Pairs of a setting and its value; each one overwrites that setting's default.
    std::vector<std::pair<Setting, int32_t>> changes;
};

penvara::Settings defaults()
{
    // The values in the order of the Setting indices; every look starts from these.
    return {1, 33, 0, 0xFFFFFF, 0, 0, 0, 18, 24, 0, 0, 0, 120, 2, 20, 0, 0, 0, 0, 0, 0, 0, 80, 80, 0, 50, 0};
}

// The looks in the order the preset list shows them (their file names sort that way).
std::vector<Look> looks()
{
    using namespace penvara;
    // Each brush and paper name has to match a file written in main (spatula.bmp is knifeBrush's),
    // and each look's name becomes its preset's file name.
    return {
        {"01 Pencil sketch", "pencil.bmp", "paper.bmp",
         {{BrushDensity, 37}, {BrushType, 1}, {BrushColor, 0x303030}, {MinSize, 14}, {MaxSize, 6}, {SizeType, Brightness},
          {MinOrient, 30}, {MaxOrient, 60}, {OrientType, Random}, {MinTransp, 10}, {MaxTransp, 100},
          {TranspType, Brightness}, {PaperRelief, 40}}},
        {"02 Thin crayons, fine", "crayon.bmp", "canvas.bmp",
         {{BrushDensity, 36}, {MinSize, 6}, {MaxSize, 10}, {MinOrient, 45}, {MaxOrient, 135}, {OrientType, Random},
          {PaperRelief, 60}}},
        {"03 Thin crayons", "crayon.bmp", "paper.bmp",
         {{BrushDensity, 34}, {MinSize, 8}, {MaxSize, 14}, {MaxOrient, 180}, {OrientVar, 30}, {ColorBVar, 20},
          {PaperRelief, 70}}},
        {"04 Cubism", "square.bmp", "canvas.bmp",
         {{BrushDensity, 20}, {MinSize, 24}, {MaxSize, 40}, {MaxOrient, 90}, {BrushRelief, 1}, {PlaceVert, 40},
          {PlaceHorz, 40}}},
        {"05 Leather", "t_brush1.bmp", "leather.bmp", {{BrushDensity, 30}, {PaperRelief, 160}}},
        {"06 Canvas", "t_brush2.bmp", "canvas.bmp", {{PaperRelief, 90}}},
        {"07 Canvas, rough", "t_brush2.bmp", "canvas_rough.bmp", {{PaperRelief, 140}, {OrientVar, 40}}},
        {"08 Modern art", "t_brush3.bmp", "canvas.bmp",
         {{BrushDensity, 15}, {MinSize, 30}, {MaxSize, 60}, {ColorHVar, 120}, {OrientType, Random}, {MaxOrient, 359}}},
        {"09 Mosaic", "square.bmp", "plain.bmp",
         {{BrushDensity, 31}, {MinSize, 11}, {MaxSize, 11}, {MaxOrient, 0}, {OrientVar, 0}, {PlaceVert, 0},
          {PlaceHorz, 0}, {BgColor, 0x404040}, {PaperRelief, 0}}},
        {"10 Oil", "spatula.bmp", "canvas.bmp",
         {{BrushRelief, 2}, {MinSize, 16}, {MaxSize, 28}, {SizeVar, 30}, {PaperRelief, 40}}},
        {"11 Oil on canvas, heavy", "t_brush2.bmp", "canvas_rough.bmp",
         {{BrushRelief, 3}, {MinSize, 22}, {MaxSize, 32}, {PaperRelief, 120}}},
        {"12 Oil on canvas", "t_brush2.bmp", "canvas.bmp", {{BrushRelief, 1}, {PaperRelief, 80}}},
        {"13 Oil on canvas, fine", "t_brush3.bmp", "canvas.bmp",
         {{BrushRelief, 1}, {BrushDensity, 36}, {MinSize, 10}, {MaxSize, 16}, {PaperRelief, 70}}},
        {"14 Pastel, soft", "crayon.bmp", "paper.bmp",
         {{MinTransp, 30}, {MaxTransp, 50}, {TranspType, Random}, {PaperRelief, 140}, {ColorSVar, 40}}},
        {"15 Pastel", "crayon.bmp", "paper.bmp", {{MinTransp, 20}, {MaxTransp, 40}, {PaperRelief, 120}}},
        {"16 Pastel, thin", "crayon.bmp", "paper.bmp",
         {{BrushDensity, 37}, {MinSize, 8}, {MaxSize, 12}, {MinTransp, 20}, {MaxTransp, 40}, {PaperRelief, 120}}},
        {"17 Rough wallpaper", "t_brush1.bmp", "wallpaper.bmp", {{PaperRelief, 200}}},
        {"18 Rods", "rod.bmp", "canvas.bmp",
         {{BrushDensity, 30}, {MinSize, 30}, {MaxSize, 40}, {MaxOrient, 180}, {OrientVar, 10}}},
        {"19 Drapery, deep", "t_brush3.bmp", "drapery.bmp", {{PaperRelief, 220}}},
        {"20 Drapery", "t_brush3.bmp", "drapery.bmp", {{PaperRelief, 150}}},
        {"21 Line drawing", "pencil.bmp", "paper.bmp",
         {{BrushDensity, 38}, {BrushType, 1}, {BrushColor, 0}, {MinSize, 10}, {MaxSize, 10}, {MinTransp, 0},
          {MaxTransp, 100}, {TranspType, Brightness}, {OrientType, Random}, {MaxOrient, 359}, {PaperRelief, 20}}},
        {"22 Carpeted floor", "t_brush1.bmp", "carpet.bmp", {{PaperRelief, 200}}},
        {"23 Dots", "dots.bmp", "plain.bmp",
         {{BrushDensity, 34}, {MinSize, 8}, {MaxSize, 14}, {SizeType, Random}, {PlaceVert, 30}, {PlaceHorz, 30},
          {PaperRelief, 0}}},
        {"24 Wax crayon", "crayon.bmp", "wallpaper.bmp", {{BrushRelief, 1}, {PaperRelief, 90}}},
        {"25 Newspaper print", "dots.bmp", "newsprint.bmp",
         {{BrushDensity, 36}, {BrushType, 1}, {BrushColor, 0}, {MinSize, 10}, {MaxSize, 1}, {SizeType, GrayChannel},
          {PlaceVert, 0}, {PlaceHorz, 0}, {PaperRelief, 0}}},
        {"26 Newspaper print, colored", "dots.bmp", "newsprint.bmp",
         {{BrushDensity, 36}, {MinSize, 3}, {MaxSize, 10}, {SizeType, Saturation}, {PlaceVert, 0}, {PlaceHorz, 0},
          {PaperRelief, 60}, {PaperThreshold, 40}}},
    };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pnvgen <fx folder>\n");
        return 2;
    }
    const fs::path fx(argv[1]);
    const fs::path brushes = fx / "pnv_brushes", papers = fx / "pnv_paper", presets = fx / "pnv_presets";
    std::error_code ec;
    // Errors go into ec and are not checked; a folder that cannot be made shows up as failed
    // writes below.
    for (const fs::path& p : {brushes, papers, presets})
        fs::create_directories(p, ec);
    // ok &= keeps writing every file after a failure and only reports at the end.
    bool ok = true;
    ok &= writeBmp(brushes / "t_brush1.bmp", roundBrush());
    ok &= writeBmp(brushes / "t_brush2.bmp", bristleBrush());
    ok &= writeBmp(brushes / "t_brush3.bmp", dryBrush());
    ok &= writeBmp(brushes / "pencil.bmp", pencilBrush());
    ok &= writeBmp(brushes / "crayon.bmp", crayonBrush());
    ok &= writeBmp(brushes / "dots.bmp", dotBrush());
    ok &= writeBmp(brushes / "square.bmp", squareBrush());
    ok &= writeBmp(brushes / "rod.bmp", rodBrush());
    ok &= writeBmp(brushes / "spatula.bmp", knifeBrush());
    ok &= writeBmp(papers / "canvas.bmp", canvasPaper(128, 40, 131));
    ok &= writeBmp(papers / "canvas_rough.bmp", canvasPaper(128, 80, 132));
    ok &= writeBmp(papers / "paper.bmp", grainPaper());
    ok &= writeBmp(papers / "leather.bmp", leatherPaper());
    ok &= writeBmp(papers / "wallpaper.bmp", wallpaperPaper());
    ok &= writeBmp(papers / "drapery.bmp", draperyPaper());
    ok &= writeBmp(papers / "carpet.bmp", carpetPaper());
    ok &= writeBmp(papers / "newsprint.bmp", newsprintPaper());
    ok &= writeBmp(papers / "plain.bmp", plainPaper());
    for (const Look& look : looks()) {
        // Each preset starts from the defaults, then its look's changes are written into values by
        // setting index.
        penvara::Preset preset{look.brush, look.paper, defaults()};
        for (const auto& [setting, value] : look.changes)
            preset.values[size_t(setting)] = value;
        const std::string bytes = penvara::presetBytes(preset);
        std::ofstream f(presets / look.name, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), std::streamsize(bytes.size()));
        ok &= bool(f);
    }
    // One message for any failed file; the exit code 1 differs from the usage error's 2.
    if (!ok) {
        std::fprintf(stderr, "pnvgen: could not write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
