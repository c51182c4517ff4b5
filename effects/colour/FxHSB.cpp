// Hue/Saturation/Brightness (effect 8).
#include "effects/colour/FxHSB.h"

#include "effects/colour/TFxHSBDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"
#include "model/pixels/ColorConversion.h"

#include "libs/GCL/GStringTable.h"

namespace {

EffectParamBlock theBlock({
    {BlockEntryKind::Int, 0, 360, 0, 49481},
    {BlockEntryKind::Int, -100, 100, 0, 49973},
    {BlockEntryKind::Int, -100, 100, 0, 49556},
});

// Towards 0 for a negative percentage, towards 1 for a positive one.
inline float moved(float x, int percent)
{
    if (percent < 0)
        return x * float(percent + 100) * 0.01f;
    return x + (1.0f - x) * float(percent) * 0.01f;
}

inline uint32_t byteOf(float c)
{
    return uint32_t(int(c * 255.0f + 0.5f)) & 0xFF;
}

} // namespace

FxHSB::FxHSB()
{
    panel_ = new TFxHSBDlg(nullptr, this);
    initDefaults();
}

GString FxHSB::displayName() const
{
    return LoadRStrG(50084);
}

uint32_t FxHSB::shift(uint32_t in, int hueTurn, int sat, int bright)
{
    const float a = float(in & 0xFF) / 255.0f, b = float((in >> 8) & 0xFF) / 255.0f, c = float((in >> 16) & 0xFF) / 255.0f;
    float h = 0, s = 0, v = 0;
    rgbToHsv(a, b, c, h, s, v);
    h += float(hueTurn);
    if (h >= 360.0f)
        h -= 360.0f;
    s = moved(s, sat);
    v = moved(v, bright);
    float oa = 0, ob = 0, oc = 0;
    hsvToRgb(h, s, v, oa, ob, oc);
    return byteOf(oa) | byteOf(ob) << 8 | byteOf(oc) << 16;
}

bool FxHSB::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source, const PixChannel* mask)
{
    const int h = hue, s = saturation, v = brightness;
    return applyPointOp(this, rect, destination, source, mask, [h, s, v](uint32_t in) { return shift(in, h, s, v); });
}

uint8_t* FxHSB::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxHSB::takeParamBlock()
{
    hue.setFromOutside(theBlock.value(0));
    saturation.setFromOutside(theBlock.value(1));
    brightness.setFromOutside(theBlock.value(2));
}

bool FxHSB::isIdentity() const
{
    return hue == 0 && saturation == 0 && brightness == 0;
}

void FxHSB::setPreset(int n)
{
    if (n == 0) {
        hue = 107;
        saturation = 0;
        brightness = 0;
    }
}
