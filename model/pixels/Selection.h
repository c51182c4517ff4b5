// The selection mask of a picture: 0 not selected, 255 selected, values between partly selected.
#pragma once

#include "libs/GCL/GColor.h"
#include "libs/GCL/GPolygon.h"
#include "model/undo/ClipRect.h"
#include "model/pixels/PixChannel.h"

class PixMapARGB32;

// Modes of the shape operations: new (cleared first), add, subtract.
enum SelectionMode : int { SelNew = 0, SelAdd = 1, SelSub = 2 };

// Tolerances of the magic wand: per 8-bit channel (red, green, blue), or with useHsb the hue in
// degrees and the saturation and brightness in per cent.
struct FloodFillSettings {
    int32_t toleranceA = 0;
    int32_t toleranceB = 0;
    int32_t toleranceC = 0;
    bool useHsb = false;
};

// A channel that keeps the bounding rectangle of its non-zero bytes current after every one of
// its operations. Stream form: the bounds (four big-endian 32-bit values), then the pixel-map form.
class Selection : public PixChannel {
public:
    // Cleared, bounds empty. Throws GExNoMemory.
    explicit Selection(const GSize& size);
    Selection(const Selection& other);
    // A 1 x 1 selection that then reads itself; ok receives the result.
    Selection(GStream& stream, bool& ok);
    ~Selection() override;
    static Selection* create(const Selection& other);

    [[nodiscard]] bool writeToStream(GStream& stream) const override;
    // Reads the form above; the bounds are measured again from the bytes read.
    [[nodiscard]] bool readFromStream(GStream& stream) override;
    [[nodiscard]] bool feather(int radius, bool showProgress) override;
    [[nodiscard]] bool growBy(int radius) override;

    bool isEmpty() const { return bounds_.isEmpty(); }
    const ClipRect& bounds() const { return bounds_; }
    void updateBounds();
    // Widens the bounds by a rectangle (cut to the channel) whose bytes were written directly.
    void uniteBounds(const ClipRect& rect);

    void selectAll();
    void clear();
    void invert();

    // The rectangle [left, right) x [top, bottom) with a hard edge, or feathered by the radius.
    [[nodiscard]] bool selectRect(int mode, const GRect& rect, int featherRadius);
    // The ellipse inscribed in the normalised rectangle; nothing for an empty one.
    [[nodiscard]] bool selectEllipse(int mode, const GRect& rect, int featherRadius);
    // The closed polygon by the even-odd rule.
    [[nodiscard]] bool selectPolygon(int mode, const GPolygon& points);
    // The magic wand: the 4-connected area around start whose colours in the map (read at the
    // selection's own coordinates) match the start colour within the tolerances. Modes 1 and 2
    // both add; an already selected pixel stops the fill. False, selection unchanged, when the
    // work buffers cannot be had.
    [[nodiscard]] bool selectFloodFill(int mode, const PixMapARGB32& colours, const GPoint& start,
                                       const FloodFillSettings& settings);

    const GColor& seedColor() const { return seedColor_; }
    // While set, no colour matches: a running fill stops spreading.
    void stopFill() { fillStopped_ = 1; }

private:
    bool colourMatches(uint32_t argb) const;

    ClipRect bounds_;
    GColor seedColor_;
    int32_t seedRed_ = 0, seedGreen_ = 0, seedBlue_ = 0;
    double seedHue_ = 0.0, seedSaturation_ = 0.0, seedBrightness_ = 0.0;
    int32_t toleranceA_ = 0, toleranceB_ = 0, toleranceC_ = 0;
    double hueTolerance_ = 0.0, saturationTolerance_ = 0.0, brightnessTolerance_ = 0.0;
    int32_t fillStopped_ = 0;
    int32_t useHsb_ = 0;
};
