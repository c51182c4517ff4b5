// Windows metafiles (WMF, with or without the placeable header) and enhanced metafiles (EMF):
// their records played onto a painter: lines, polylines, polygons, rectangles, ellipses, arcs,
// text, bitmaps, pens, brushes, fonts, clipping, mapping modes and saved states. Records that are
// not known are skipped; every read stays inside its record and the file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class MetafilePicture {
public:
    // Checks the file and finds its size in pixels (96 dots per inch); false with an error text
    // when it is no metafile this player can show.
    bool load(std::vector<uint8_t> bytes, std::string& error);
    int width() const { return width_; }
    int height() const { return height_; }
    int dpi() const { return 96; }
    // Plays the records into 32-bit pixels (B, G, R, A, rows top first, stride in pixels) of at
    // least width x height, on a white page. False, with the pixels untouched, when the process has
    // no graphical Qt application and none can be made (no display to connect to): making one
    // there would end the process.
    [[nodiscard]] bool draw(uint32_t* pixels, int stride) const;

private:
    std::vector<uint8_t> bytes_;
    bool enhanced_ = false;
    size_t firstRecord_ = 0;
    int objects_ = 0;
    // Placeable or window box of a WMF in logical units; frame of an EMF in its reference pixels.
    double boxLeft_ = 0, boxTop_ = 0, boxWidth_ = 1, boxHeight_ = 1;
    int width_ = 0, height_ = 0;
};
