// Processing sidecars: the ".jpx" ini file beside a picture that records corrections made elsewhere.
#pragma once

#include "libs/GCL/GFileName.h"
#include "libs/GCL/GRect.h"
#include "libs/GCL/GSize.h"
#include "libs/GCL/GString.h"

#include <cstdint>
#include <vector>

class Bitmap24;

namespace PM {
class Picture;
}

// Reads a sidecar (holiday.jpg has holiday.jpx) and applies it without undo to a newly loaded
// picture or to a bare 32-bit pixel buffer: crop and rotation, then the pixel corrections, then,
// for a picture, the caption as a text object.
class JPX
{
public:
    enum Palette : int { kPaletteNone = 0, kPaletteBlackWhite = 1, kPaletteSepia = 2 };

    // Every value at its default; the sidecar's name is the picture's with the extension "jpx".
    explicit JPX(const GString &pictureFileName);

    // False when the sidecar does not exist; otherwise reads every key (missing keys keep their
    // defaults) and answers true.
    [[nodiscard]] bool read();

    // Crop and rotation, the pixel corrections of the background, then the caption (only when
    // importDescription is set and the comment is not empty). Always true.
    bool applyToPicture(PM::Picture &picture, bool importDescription);
    // Crop and rotation of a buffer of 32-bit pixels (which may be replaced: the new block comes
    // from new[] and the caller frees both with delete[]), then the pixel corrections; the fourth
    // bytes become 0. Always true.
    bool applyToPixels(GSize &size, uint8_t *&pixels);
    // The pixel-correction pipeline on a working bitmap.
    void applyCorrections(Bitmap24 &bitmap) const;

    // The sidecar's path, and the path of the picture file it belongs to.
    const GFileName &fileName() const { return fileName_; }
    const GFileName &sourceFileName() const { return sourceFileName_; }

    // The values read, with their defaults.
    int gamma = 0;
    int contrast = 0;
    int brightness = 0;
    int selBrightnessType = 0;
    int colourAngle = 0;
    int colourStrength = 0;
    double left = 0.0;
    double top = 0.0;
    double right = 1.0;
    double bottom = 1.0;
    double rotation = 0.0;
    std::vector<GRect> redEyeRects;
    GString comment;
    GString font = "Comic Sans MS";
    int fontSize = 160;
    int effects = 1;
    bool useShadow = false;
    int shadowOffsetHor = 1;
    int shadowOffsetVert = 1;
    double posX = 0.5;
    double posY = 0.0;
    uint32_t colour = 0x28a0ff;      // blue in bits 16-23, green 8-15, red 0-7
    uint32_t shadowColour = 0x000000;
    bool useColourPalette = false;
    int palette = kPaletteNone;
    bool doBlurSharp = false;
    int blurSharpParameter = 0;
    bool useAutoLevel = false;
    bool useAutoContrast = false;
    int blueMin = 0, blueMax = 255;
    int greenMin = 0, greenMax = 255;
    int redMin = 0, redMax = 255;
    bool doWhiteBalance = false;
    uint32_t targetColour = 0xffffff;

    // The crop rectangle of a w x h picture with inclusive corners, normalised; empty (all 0)
    // when nothing is to be cropped.
    GRect cropRect(int w, int h) const;
    // The rotation brought into [0, 360) (or [0, 360] for buffers).
    static double normalizedRotation(double degrees, bool allow360);
    // Shadow distance and direction (degrees) of the caption from the two offsets.
    static int captionShadowDistance(int hor, int vert);
    static int captionShadowDirection(int hor, int vert);

private:
    void addCaption(PM::Picture &picture) const;

    GFileName sourceFileName_;
    GFileName fileName_;
};
