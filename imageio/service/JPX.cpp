// Processing sidecars: the ".jpx" ini file beside a picture that records corrections made elsewhere.
#include "imageio/service/JPX.h"

#include "imageio/service/Bitmap24.h"
#include "imageio/service/CorrectionPipeline.h"
#include "model/pixels/EnvProgress.h"
#include "model/picture/Layer.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/picture/Picture.h"
#include "model/text/TextObject.h"

#include "libs/GCL/GColor.h"
#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GSysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

const char *const kBrightness = "BrightnessTrafos";
const char *const kDetail = "Detail";
const char *const kDescription = "Description";

// std::atof answers 0 for text that starts with no number, so a malformed fraction reads as 0.
double atofText(const GString &text)
{
    return std::atof(text.c_str());
}

// One hexadecimal number as "%x" reads it; fallback when the text holds none.
uint32_t hexColour(const GString &text, uint32_t fallback)
{
    unsigned int v = 0;
    // "%x" reads the leading hexadecimal digits, e.g. "28a0ff" gives 0x28a0ff; text that starts
    // with no hex digit falls back.
    if (std::sscanf(text.c_str(), "%x", &v) != 1)
        return fallback;
    return v;
}

double clamp01(double v)
{
    // The negated comparison also catches NaN, which std::atof can produce from text, and maps it
    // to 0.
    if (!(v >= 0.0))
        return 0.0;
    return v > 1.0 ? 1.0 : v;
}

// trunc of a value that may lie beyond the int range (a sidecar is outside input).
int truncInt(double v)
{
    // NaN is the one value unequal to itself; it maps to 0, and the clamp keeps every other value
    // inside the int range before the conversion.
    if (!(v == v))
        return 0;
    return int(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Exchanges the red and blue bytes of a colour.
uint32_t swapRedBlue(uint32_t c)
{
    // Example: 0x28a0ff becomes 0xffa028.
    return (c & 0x0000ff00) | ((c & 0xff) << 16) | ((c >> 16) & 0xff);
}

} // namespace

JPX::JPX(const GString &pictureFileName) : sourceFileName_(pictureFileName), fileName_(pictureFileName)
{
    // Only fileName_ takes the new extension; sourceFileName_ keeps the picture's own path.
    fileName_.setExtension("jpx");
}

bool JPX::read()
{
    if (!fileExists(fileName_))
        return false;
    GIniFile ini(fileName_);
    gamma = ini.readInt(kBrightness, "Gamma", 0);
    contrast = ini.readInt(kBrightness, "Contrast", 0);
    brightness = ini.readInt(kBrightness, "Brightness", 0);
    selBrightnessType = ini.readInt("SelBrightness", "Type", 0);
    colourAngle = ini.readInt("ColorCorrection", "Angle", 0);
    colourStrength = ini.readInt("ColorCorrection", "Strength", 0);

    left = clamp01(atofText(ini.readString(kDetail, "Left", "0")));
    top = clamp01(atofText(ini.readString(kDetail, "Top", "0")));
    right = clamp01(atofText(ini.readString(kDetail, "Right", "1")));
    bottom = clamp01(atofText(ini.readString(kDetail, "Bottom", "1")));
    rotation = atofText(ini.readString(kDetail, "Rotation", "0"));

    redEyeRects.clear();
    // Keys RE_Rect0, RE_Rect1, ... are read until the first missing or empty one; a value that
    // does not give four numbers is skipped without ending the loop, and "%i" also takes hex with
    // 0x or octal with a leading 0.
    for (int i = 0;; ++i) {
        GString key("RE_Rect");
        key += GString(i);
        const GString value = ini.readString("RedEyeProcessing", key, "");
        if (value.isEmpty())
            break;
        int l = 0, t = 0, r = 0, b = 0;
        if (std::sscanf(value.c_str(), "%i,%i,%i,%i", &l, &t, &r, &b) == 4)
            redEyeRects.emplace_back(l, t, r, b);
    }

    comment = ini.readString(kDescription, "Comment", "");
    font = ini.readString(kDescription, "Font", "Comic Sans MS");
    fontSize = ini.readInt(kDescription, "Fontsize", 160);
    effects = ini.readInt(kDescription, "Effects", 1);
    useShadow = ini.readBool(kDescription, "UseShadow", false);
    shadowOffsetHor = ini.readInt(kDescription, "ShadowOffsetHOR", 1);
    shadowOffsetVert = ini.readInt(kDescription, "ShadowOffsetVERT", 1);
    posX = atofText(ini.readString(kDescription, "PosX", "0.5"));
    posY = atofText(ini.readString(kDescription, "PosY", "0.0"));
    colour = hexColour(ini.readString(kDescription, "Color", "28a0ff"), 0xffffff);
    shadowColour = hexColour(ini.readString(kDescription, "ShadowColor", "000000"), 0x000000);

    useColourPalette = ini.readBool("ColorPalette", "bUseColorPalette", false);
    const GString paletteName = ini.readString("ColorPalette", "ColorPalette", "");
    // Any other name, the empty one included, means no palette.
    if (paletteName == "Sepia")
        palette = kPaletteSepia;
    else if (paletteName == "BlackWhite")
        palette = kPaletteBlackWhite;
    else
        palette = kPaletteNone;

    doBlurSharp = ini.readBool("Blur_Sharp", "bDoBlurSharp", false);
    blurSharpParameter = ini.readInt("Blur_Sharp", "Parameter", 0);

    useAutoLevel = ini.readBool("AutoLevel", "UseAutoLevel", false);
    useAutoContrast = ini.readBool("AutoLevel", "UseAutoKontrast", false);
    blueMin = ini.readInt("AutoLevel", "alBMin", 0);
    blueMax = ini.readInt("AutoLevel", "alBMax", 255);
    greenMin = ini.readInt("AutoLevel", "alGMin", 0);
    greenMax = ini.readInt("AutoLevel", "alGMax", 255);
    redMin = ini.readInt("AutoLevel", "alRMin", 0);
    redMax = ini.readInt("AutoLevel", "alRMax", 255);

    doWhiteBalance = ini.readBool("WhiteBalance", "bDoWhiteBalance", false);
    targetColour = hexColour(ini.readString("WhiteBalance", "TargetClr", "ffffff"), 0xffffff);
    return true;
}

GRect JPX::cropRect(int w, int h) const
{
    // The fractions are scaled by w - 1 and h - 1, giving inclusive pixel corners; e.g. w = 101,
    // left 0.1, right 0.5 gives columns 10 to 50.
    GRect r(truncInt(double(w - 1) * left), truncInt(double(h - 1) * top), truncInt(double(w - 1) * right),
            truncInt(double(h - 1) * bottom));
    r.normalize();
    const bool valid = r.right - r.left > 0 && r.bottom - r.top > 0 && r.left >= 0 && r.right <= w - 1 &&
                       r.top >= 0 && r.bottom <= h - 1;
    // Both a degenerate rectangle (zero width or height, or outside the picture) and one covering
    // the whole picture answer the empty GRect, which the callers take as no crop.
    const bool whole = r.left == 0 && r.top == 0 && r.right == w - 1 && r.bottom == h - 1;
    if (!valid || whole)
        return GRect();
    return r;
}

double JPX::normalizedRotation(double degrees, bool allow360)
{
    if (!std::isfinite(degrees))
        return 0.0;
    // std::fmod keeps the sign of its first argument, so -90 gives -90 and the correction below
    // makes it 270.
    double r = std::fmod(degrees, 360.0);
    if (r < 0.0)
        r += 360.0;
    // A buffer's rotation is brought into [0, 360] from above by whole turns, so a positive
    // multiple of 360 stays a full turn.
    if (allow360 && r == 0.0 && degrees > 0.0)
        return 360.0;
    return r;
}

bool JPX::applyToPicture(PM::Picture &picture, bool importDescription)
{
    const GRect crop = cropRect(picture.width(), picture.height());
    // The crop's corners are inclusive while ClipRect takes right and bottom one past the last
    // pixel, hence the +1.
    if (!crop.isEmpty())
        (void)picture.cropNoUndo(ClipRect(crop.left, crop.top, crop.right + 1, crop.bottom + 1));

    const double angle = normalizedRotation(rotation, false);
    // Exact right angles use flips and rotate90 rather than the general rotation; 90 is a vertical
    // flip, rotate90 and another flip, and any other non-zero angle goes in radians to
    // rotateNoUndo.
    if (angle == 90.0) {
        (void)picture.flipVerticalNoUndo();
        (void)picture.rotate90NoUndo();
        (void)picture.flipVerticalNoUndo();
    } else if (angle == 180.0) {
        (void)picture.flipVerticalNoUndo();
        (void)picture.flipHorizontalNoUndo();
    } else if (angle == 270.0) {
        (void)picture.rotate90NoUndo();
    } else if (angle != 0.0) {
        (void)picture.rotateNoUndo(true, 0, angle * M_PI / 180.0);
    }

    // Only the background's pixel map is corrected, through a working Bitmap24 that is written
    // back afterwards.
    if (PixMapARGB32 *map = picture.background() ? picture.background()->pixMap() : nullptr) {
        Bitmap24 bitmap(*map);
        applyCorrections(bitmap);
        bitmap.writeToPixMap(*map);
    }

    // The caption is added after the corrections, so its text layer is not changed by them.
    if (importDescription && !comment.isEmpty())
        addCaption(picture);
    envProgress(0, 1);
    return true;
}

bool JPX::applyToPixels(GSize &size, uint8_t *&pixels)
{
    // A map is made only when a crop or rotation needs one; otherwise the corrections work
    // straight on the caller's buffer.
    std::unique_ptr<PixMapARGB32> map;
    const GRect crop = cropRect(size.width, size.height);
    if (!crop.isEmpty()) {
        map.reset(new PixMapARGB32(pixels, size.width, size.height));
        (void)map->crop(GRect(crop.left, crop.top, crop.right + 1, crop.bottom + 1));
    }

    // With allow360, a positive multiple of 360 gives 360, which is not 0 and so goes to the
    // general rotation by 2 pi.
    const double angle = normalizedRotation(rotation, true);
    if (angle != 0.0) {
        if (!map)
            map.reset(new PixMapARGB32(pixels, size.width, size.height));
        if (angle == 90.0) {
            map->flipVertical();
            (void)map->rotate90();
            map->flipVertical();
        } else if (angle == 180.0) {
            map->flipVertical();
            map->flipHorizontal();
        } else if (angle == 270.0) {
            (void)map->rotate90();
        } else {
            (void)map->rotate(true, angle * M_PI / 180.0, 0, 100, GColor(0, 0, 0, 255), nullptr);
        }
    }

    if (map) {
        const std::size_t bytes = std::size_t(map->width()) * std::size_t(map->height()) * 4;
        // The transformed pixels are copied into a new block of width * height * 4 bytes and the
        // caller's pointer and size are switched to it; e.g. 270 degrees turns 640 x 480 into 480
        // x 640.
        uint8_t *block = new uint8_t[bytes]();
        std::memcpy(block, map->data(), bytes);
        pixels = block;
        size = GSize(map->width(), map->height());
    }

    Bitmap24 bitmap(size.width, size.height, pixels);
    applyCorrections(bitmap);
    bitmap.writeToPixels(pixels);
    envProgress(0, 1);
    return true;
}

void JPX::applyCorrections(Bitmap24 &bitmap) const
{
    // Red-eye runs first, while the colours are still there: after greyscale every channel equals
    // the minimum, and the reduction would change nothing.
    for (const GRect &r : redEyeRects)
        Correction::removeRedEye(bitmap, r.left, r.top, r.right, r.bottom);

    if (useColourPalette) {
        if (palette == kPaletteBlackWhite)
            Correction::toGreyscale(bitmap);
        else if (palette == kPaletteSepia)
            Correction::toSepia(bitmap);
    }

    // Auto level maps each channel through its own range; auto contrast, only when auto level is
    // off, maps all channels through the blue range and is skipped when that range is empty or
    // covers 0 to 255.
    if (useAutoLevel) {
        Correction::applyChannels(bitmap, Correction::levelsTable(blueMin, blueMax),
                                  Correction::levelsTable(greenMin, greenMax), Correction::levelsTable(redMin, redMax));
    } else if (useAutoContrast) {
        if (blueMin < blueMax && !(blueMin <= 0 && blueMax >= 255))
            Correction::applyCommon(bitmap, Correction::levelsTable(blueMin, blueMax));
    }

    if (doWhiteBalance) {
        Correction::Table b, g, r;
        Correction::whiteBalanceTables(targetColour, b, g, r);
        Correction::applyChannels(bitmap, b, g, r);
    }

    if (doBlurSharp)
        Correction::blurSharpen(bitmap, blurSharpParameter);
    if (gamma != 1)
        Correction::applyCommon(bitmap, Correction::gammaTable(gamma));
    if (contrast != 1)
        Correction::applyCommon(bitmap, Correction::contrastTable(contrast));
    if (brightness != 0)
        Correction::applyCommon(bitmap, Correction::brightnessTable(brightness));
    // Both strength and angle must be non-zero; the amounts become per-channel gamma steps, so a
    // channel with amount 0 goes through gammaTable(0).
    if (colourStrength != 0 && colourAngle != 0) {
        const Correction::ColourAmounts a = Correction::colourCorrectionAmounts(colourStrength, colourAngle);
        Correction::applyChannels(bitmap, Correction::gammaTable(a.blue), Correction::gammaTable(a.green),
                                  Correction::gammaTable(a.red));
    }
}

int JPX::captionShadowDistance(int hor, int vert)
{
    const double h = hor;
    const double v = vert;
    // Example: offsets 1, 1 give 2 * sqrt(2) = 2.83, truncated to 2.
    return truncInt(2.0 * std::sqrt(h * h + v * v));
}

int JPX::captionShadowDirection(int hor, int vert)
{
    const double h = hor;
    const double v = vert;
    // atan covers only -90 to 90 degrees, and the quadrant corrections below complete it; e.g. h =
    // 1, v = 1 gives pi / 4 and 45 + 90 = 135, while h = -1, v = 0 gives 0 + pi and 180 + 90 =
    // 270.
    double a = h != 0.0 ? std::atan(v / h) : M_PI / 2.0;
    if (v < 0.0 && h > 0.0)
        a += 2.0 * M_PI;
    if (v < 0.0 && h == 0.0)
        a += M_PI;
    if (h < 0.0)
        a += M_PI;
    int degrees = truncInt(a / (2.0 * M_PI) * 360.0 + 90.0);
    // Only the h > 0, v < 0 case can reach 360 to 450 here (h = 0, v = -1 gives 270 + 90 = 360),
    // and one subtraction brings it back, giving 0 for that example.
    if (degrees >= 360)
        degrees -= 360;
    return degrees;
}

void JPX::addCaption(PM::Picture &picture) const
{
    TextEffectSettings s;
    s.alignment = 1;
    s.textColour = swapRedBlue(colour);
    s.shadowOn = useShadow ? 1 : 0;
    s.shadowDistance = captionShadowDistance(shadowOffsetHor, shadowOffsetVert);
    s.shadowDirection = captionShadowDirection(shadowOffsetHor, shadowOffsetVert);
    s.shadowTransparency = 25;
    s.shadowColour = swapRedBlue(shadowColour);
    s.shadowBlur = 8;
    s.bevelOn = 0;
    s.edgeForm = 0;
    s.lightDirection = 0;
    s.bevelWidth = 4;
    s.incidence = 15;
    s.depth = 60;
    s.shine = 100;
    s.reflection = 0;

    // Negative: a character height in pixels rather than points.
    const int size = truncInt(-(double(picture.width()) * double(fontSize)) / 5200.0);
    auto text = std::make_unique<TextObject>(s, comment, font, size, GPoint(0, 0), &picture);
    // A text object of zero area is not inserted; the unique_ptr deletes it on return.
    if (int64_t(text->width()) * int64_t(text->height()) == 0)
        return;
    // After release the unique_ptr no longer deletes the object; the raw pointer goes to
    // insertLayer.
    TextObject *object = text.release();
    picture.insertLayer(object, -1);
    (void)object->trimToOpaqueArea();
    picture.setCurrentLayer(0);

    object->setName(comment);
    const int W = picture.width();
    const int H = picture.height();
    const int w = object->width();
    const int h = object->height();
    // posX places the centre as a fraction of the width and posY as a fraction of the height from
    // the bottom; e.g. W = 1000, w = 200, posX 0.5 gives x = 400, and posY 0 puts the centre on
    // the bottom edge until the clamp below.
    int x = truncInt(double(W) * posX - double(w / 2));
    int y = truncInt((1.0 - posY) * double(H) - double(h / 2));
    // The clamp keeps the object inside the picture; when it is wider or taller than the picture,
    // max wins and the position is 0.
    x = std::max(0, std::min(x, W - w));
    y = std::max(0, std::min(y, H - h));
    object->moveTo(GPoint(x, y));
}
