// The brush of the paint, retouch and selection-brush tools: parameters, source tip and working tip.
#pragma once
#include "model/picture/EffectHooks.h"

#include "libs/GCL/GColor.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GPoint.h"
#include "libs/GCL/GRect.h"
#include "libs/GCL/GString.h"

#include <cstdint>
#include <random>
#include <vector>

class TBitmap;

// 35 little-endian 32-bit integers; the brush file stores the block byte for byte.
struct BrushParams {
    int32_t workSize = 1;
    int32_t pressure = 100;
    int32_t reserved8 = 0;
    int32_t spray = 0;
    int32_t step = 25;
    int32_t soft = 0;
    int32_t flat = 0;
    int32_t rotate = 0;
    int32_t reserved32 = 0;
    int32_t hold = 0;
    int32_t change = 0;
    int32_t userMade = 0;
    int32_t size = 1;
    int32_t dots = 1;
    int32_t reserved56 = 0;
    int32_t dotRadius = 0;
    int32_t dotHue = 0;
    int32_t dotSat = 0;
    int32_t dotBright = 0;
    int32_t dotLinear = 0;
    int32_t reserved80 = 0;
    int32_t fader = 0;
    int32_t smear = 0;
    int32_t dotHueMax = 0;
    int32_t dotSatMax = 0;
    int32_t dotBrightMax = 0;
    int32_t reserved104 = 0;
    int32_t orbits = 0;
    int32_t orbitNum = 1;
    int32_t orbitRadius = 0;
    int32_t orbitRotSpeed = 0;
    int32_t orbitsMiddle = 0;
    int32_t orbitSpeedGrow = 0;
    int32_t orbitGrowAm = 0;
    int32_t tipSize = 1;
};
static_assert(sizeof(BrushParams) == 140, "the brush file stores the block byte for byte");

namespace PM {

class Brush;
class Effect;
class Layer;
using CbBrushChanged = GFunctorBase1_void<Brush*>;

// What one dab does: paint or erase the layer's paint mask (and effect colours), or add to or
// subtract from the picture's selection.
enum DabMode : uint8_t { dmPaint = 0, dmErase = 1, dmSelectAdd = 2, dmSelectSubtract = 3 };

class Brush : public StrokeBrush {
public:
    // When a new brush makes its working tip: at once, or when something first asks for it. The
    // templates of the brush list take the second: they are copied before anyone draws with them,
    // and reading the list must cost what its bytes cost, not what the sizes they state would.
    enum class TipBuild { Now, OnFirstUse };

    // Copies the block and tipSize^2 tip bytes; a size of 0 takes workSize. A tipSize below 1 is
    // taken as a 1 x 1 empty tip. A brush whose tip is made on first use is made on the heap.
    Brush(const BrushParams& params, const uint8_t* tip, const GString& name, TipBuild build = TipBuild::Now);
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;
    ~Brush() override;

    // A new brush from this one's block, source tip and name, without stroke state or callback.
    Brush* clone() const;

    GString name() const;
    // Keeps the text up to its first "." and at most 63 characters.
    void setName(const GString& name);

    int pressure() const { return p_.pressure; }
    int spray() const { return p_.spray; }
    int step() const { return p_.step; }
    int soft() const { return p_.soft; }
    int flat() const { return p_.flat; }
    int rotate() const { return p_.rotate; }
    int hold() const { return p_.hold; }
    int change() const { return p_.change; }
    bool isUserMade() const { return p_.userMade != 0; }
    int size() const { return p_.size; }
    int dots() const { return p_.dots; }
    int dotRadius() const { return p_.dotRadius; }
    int dotHue() const { return p_.dotHue; }
    int dotSat() const { return p_.dotSat; }
    int dotBright() const { return p_.dotBright; }
    bool dotLinear() const { return p_.dotLinear != 0; }
    int fader() const { return p_.fader; }
    int smear() const { return p_.smear; }
    int dotHueMax() const { return p_.dotHueMax; }
    int dotSatMax() const { return p_.dotSatMax; }
    int dotBrightMax() const { return p_.dotBrightMax; }
    bool orbits() const { return p_.orbits != 0; }
    int orbitNum() const { return p_.orbitNum; }
    int orbitRadius() const { return p_.orbitRadius; }
    int orbitRotSpeed() const { return p_.orbitRotSpeed; }
    bool orbitsMiddle() const { return p_.orbitsMiddle != 0; }
    int orbitSpeedGrow() const { return p_.orbitSpeedGrow; }
    int orbitGrowAm() const { return p_.orbitGrowAm; }

    // A setter given the present value does nothing; otherwise it stores, rebuilds the working tip
    // when the value shapes it, and notifies.
    void setPressure(int v) { setTipParam(p_.pressure, v); }
    void setSoft(int v) { setTipParam(p_.soft, v); }
    void setFlat(int v) { setTipParam(p_.flat, v); }
    void setRotate(int v) { setTipParam(p_.rotate, v); }
    void setSize(int v) { setTipParam(p_.size, v); }
    void setSpray(int v) { setParam(p_.spray, v); }
    void setStep(int v) { setParam(p_.step, v); }
    void setHold(int v) { setParam(p_.hold, v); }
    void setChange(int v) { setParam(p_.change, v); }
    void setDots(int v) { setParam(p_.dots, v); }
    void setDotRadius(int v) { setParam(p_.dotRadius, v); }
    void setDotHue(int v) { setParam(p_.dotHue, v); }
    void setDotSat(int v) { setParam(p_.dotSat, v); }
    void setDotBright(int v) { setParam(p_.dotBright, v); }
    void setDotLinear(bool v) { setParam(p_.dotLinear, v ? 1 : 0); }
    void setFader(int v) { setParam(p_.fader, v); }
    void setSmear(int v) { setParam(p_.smear, v); }
    void setDotHueMax(int v) { setParam(p_.dotHueMax, v); }
    void setDotSatMax(int v) { setParam(p_.dotSatMax, v); }
    void setDotBrightMax(int v) { setParam(p_.dotBrightMax, v); }
    void setOrbits(bool v) { setParam(p_.orbits, v ? 1 : 0); }
    void setOrbitNum(int v) { setParam(p_.orbitNum, v); }
    void setOrbitRadius(int v) { setParam(p_.orbitRadius, v); }
    void setOrbitRotSpeed(int v) { setParam(p_.orbitRotSpeed, v); }
    void setOrbitsMiddle(bool v) { setParam(p_.orbitsMiddle, v ? 1 : 0); }
    void setOrbitSpeedGrow(int v) { setParam(p_.orbitSpeedGrow, v); }
    void setOrbitGrowAm(int v) { setParam(p_.orbitGrowAm, v); }
    // Without notification.
    void setUserMade(bool v) { p_.userMade = v ? 1 : 0; }

    // Replaces the source tip by a copy of n x n bytes, sets tipSize to n and rebuilds, without
    // notifying.
    void setTip(const uint8_t* bytes, int n);

    // The block as the tip pipeline left it (workSize is the working tip's side).
    const BrushParams& parameterBlock() const
    {
        makePendingTip();
        return p_;
    }
    const uint8_t* sourceTip() const { return source_.data(); }
    const uint8_t* workingTip() const
    {
        makePendingTip();
        return working_.data();
    }
    int workSize() const
    {
        makePendingTip();
        return p_.workSize;
    }
    int width() const override { return workSize(); }
    int height() const override { return workSize(); }
    // Dots scatter and orbit around the line by up to their two radii; an orbit whose radius
    // swings passes its radius by up to one step of the swing before it turns back.
    int spread() const override;

    // Owns the callback; null allowed.
    void setChangeCallback(CbBrushChanged* callback);
    void notifyChanged();

    // Derives the working tip: resample, flatten, soften, rotate. False, with the tip and workSize
    // left as they were, when no tip of the present size can be made (too large or no memory).
    bool rebuildTip();
    // The working tip dark on white in a 64 x 64 bitmap, shrunk by whole factors, with "kx" in red
    // when shrunk.
    void drawPreview(TBitmap& bitmap) const;

    // The steps the tip pipeline has taken in this process, over every brush: pixels resampled,
    // flattened and rotated, and window taps of the softening. Main thread only; for measuring
    // what building tips costs.
    static std::uint64_t tipWork();

    // Bilinear sample of an s x s map, 0 outside; for the rotation.
    static int sampleTip(const std::vector<uint8_t>& map, int s, double x, double y);
    // The side of the turned map before it is cropped: n for an s x s tip turned by the degrees.
    static int rotatedSide(int s, int degrees);

    // ---- strokes ----
    // Readies a stroke: full opacity, the drawing colour, the orbits laid out, no last dab.
    void beginStroke() override;
    // The next dab passes the spacing test wherever it falls; fading and colours go on.
    void resetStroke() override { lastPointSet_ = false; }
    bool isStrokeStart() const override { return !lastPointSet_; }
    // Whether a dab at the layer point keeps the spacing from the last one.
    bool stepReached(int x, int y) const;
    // Dabs along the segment from (x1, y1) toward (x2, y2), the end point left for the next segment
    // (a one-point segment visits its point). Points are dab top-left corners in layer pixels;
    // colour is set when the layer carries the paint effect. Always true.
    bool strokeLine(Layer& layer, int x1, int y1, int x2, int y2, int mode, bool colour) override;
    void stampDab(Layer& layer, int x, int y, int mode, bool colour);
    void paintDab(Layer& layer, int x, int y, bool erase, bool colour);
    void maskDab(Layer& layer, int x, int y, bool subtract);
    // The area the dabs of a segment between two dab centres can touch, grown by the effect's
    // render margin when one is given.
    GRect segmentBounds(GPoint from, GPoint to, const Effect* effect) const;
    // The colour of the next paint dab, 0x00RRGGBB; moves the colour variation on.
    uint32_t dabColor();
    // Moves a dab by the scatter radius in a random direction.
    void scatterDot(int& x, int& y);
    // The next orbit position around the centre; false when the placements of this dab are done.
    bool nextOrbit(int& x, int& y, int cx, int cy);
    // The colour the dabs paint (changed by colour mixing), 0x00RRGGBB.
    uint32_t brushColor() const { return brushColor_; }
    // 8.8 fixed point opacity of the next dab.
    int fadeLevel() const { return fade_; }
    GPoint lastPoint() const { return lastPoint_; }
    // Restarts the random source, so that scattered strokes can be repeated.
    void seedRandom(uint32_t seed) { random_.seed(seed); }

    static constexpr int orbitSlots = 101;

private:
    // Makes the working tip of a brush made with TipBuild::OnFirstUse that has none yet.
    void makePendingTip() const;
    void setTipParam(int32_t& field, int value);
    void setParam(int32_t& field, int value);
    void rebuildOrTakeTipSize();
    bool resampleTip();
    void flattenTip();
    void softenTip();
    void rotateTip();

    BrushParams p_;
    char name_[64] = {};
    std::vector<uint8_t> source_;
    std::vector<uint8_t> working_;
    // The working tip (and workSize) are still to be made from the block and the source tip.
    bool tipPending_ = false;
    // The tip's pixels stamped once at (x, y) with the dab's amounts and colour; the first dab of
    // a mixing brush sums up the colours it made.
    struct DabInk;
    void stampTip(Layer& layer, int x, int y, DabInk& ink);
    // The same pixel by pixel, with the selection looked up for each: the reference the span
    // paths are held to (DabPath::Reference).
    void stampTipPerPixel(Layer& layer, int x, int y, DabInk& ink);
    // Every placement of one dab: the centre unless only the orbits paint, then each orbit, each
    // with its scattered dots.
    template <class Stamp>
    void forEachPlacement(int x, int y, Stamp stamp);
    int random(int n);

    struct Orbit {
        int32_t angle = 0;
        int32_t radius = 0;
        bool rising = false;
    };

    CbBrushChanged* callback_ = nullptr;
    bool lastPointSet_ = false;
    GPoint lastPoint_{2147483547, 2147483547};
    int32_t fade_ = 65280;
    uint32_t brushColor_ = 0;
    float varHue_ = 0.0f, varSat_ = 0.0f, varValue_ = 0.0f;
    int32_t orbitIndex_ = 0;
    bool hueRising_ = false, satRising_ = false, valueRising_ = false;
    Orbit orbits_[orbitSlots];
    std::mt19937 random_{20260};
};

} // namespace PM
