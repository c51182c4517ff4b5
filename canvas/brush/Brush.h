// The brush of the paint, retouch and selection-brush tools: parameters, source tip and working tip.
#pragma once
#include "libs/GCL/GColor.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GString.h"

#include <cstdint>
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
using CbBrushChanged = GFunctorBase1_void<Brush*>;

class Brush {
public:
    // Copies the block and tipSize^2 tip bytes; a size of 0 takes workSize. A tipSize below 1 is
    // taken as a 1 x 1 empty tip.
    Brush(const BrushParams& params, const uint8_t* tip, const GString& name);
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;
    virtual ~Brush();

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

    const BrushParams& parameterBlock() const { return p_; }
    const uint8_t* sourceTip() const { return source_.data(); }
    const uint8_t* workingTip() const { return working_.data(); }
    int workSize() const { return p_.workSize; }
    int width() const { return p_.workSize; }
    int height() const { return p_.workSize; }

    // Owns the callback; null allowed.
    void setChangeCallback(CbBrushChanged* callback);
    void notifyChanged();

    // Derives the working tip: resample, flatten, soften, rotate. False, with the tip and workSize
    // left as they were, when no tip of the present size can be made (too large or no memory).
    bool rebuildTip();
    // The working tip dark on white in a 64 x 64 bitmap, shrunk by whole factors, with "kx" in red
    // when shrunk.
    void drawPreview(TBitmap& bitmap) const;

    // Bilinear sample of an s x s map, 0 outside; for the rotation.
    static int sampleTip(const std::vector<uint8_t>& map, int s, double x, double y);
    // The side of the turned map before it is cropped: n for an s x s tip turned by the degrees.
    static int rotatedSide(int s, int degrees);

    // Stroke state read by the stroke renderer.
    GColor color;
    void beginStroke() { lastPointSet_ = false; fade_ = 1.0; }
    // The next dab starts a new segment where the pointer is (the stroke's fading goes on).
    void resetStroke() { lastPointSet_ = false; }

private:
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
    bool lastPointSet_ = false;
    double fade_ = 1.0;
    CbBrushChanged* callback_ = nullptr;
};

} // namespace PM
