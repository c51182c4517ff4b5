// The effect service: one switch from effect id to effect class.
#include "effects/EffectSrv.h"

#include "canvas/Shell.h"
#include "canvas/session/SessionSrv.h"
#include "effects/blur/FxBiDirSharpen.h"
#include "effects/blur/FxBlur.h"
#include "effects/blur/FxConvolution.h"
#include "effects/blur/FxDeinterlace.h"
#include "effects/blur/FxGaussBlur.h"
#include "effects/blur/FxGaussBlurSel.h"
#include "effects/blur/FxMotionBlur.h"
#include "effects/blur/FxNoiseSurp.h"
#include "effects/blur/FxNoiseSurpSel.h"
#include "effects/blur/FxRandomize.h"
#include "effects/blur/FxRotationBlur.h"
#include "effects/blur/FxSharpen.h"
#include "effects/blur/FxUnsharpMask.h"
#include "effects/blur/FxZoomBlur.h"
#include "effects/blur/MedianEffect.h"
#include "effects/colour/FxAddNoise.h"
#include "effects/colour/FxBrightContrast.h"
#include "effects/colour/FxChannelSwaps.h"
#include "effects/colour/FxChromAbber.h"
#include "effects/colour/FxColorBalance.h"
#include "effects/colour/FxColorGradient.h"
#include "effects/colour/FxColorize.h"
#include "effects/colour/FxGamma.h"
#include "effects/colour/FxHSB.h"
#include "effects/colour/FxLevelBalance.h"
#include "effects/colour/FxNegative.h"
#include "effects/colour/FxPosterize.h"
#include "effects/colour/FxRGB.h"
#include "effects/colour/FxRedEyesRemoval.h"
#include "effects/colour/FxThreshold.h"
#include "effects/colour/FxToneCurve.h"
#include "effects/colour/WhitePoint.h"
#include "effects/distort/FxBarrelPin.h"
#include "effects/distort/FxConcentricWaves.h"
#include "effects/distort/FxDentBump.h"
#include "effects/distort/FxFlipPage.h"
#include "effects/distort/FxPerspective.h"
#include "effects/distort/FxPlanarWaves.h"
#include "effects/distort/FxTwirl.h"
#include "effects/painting/FxClone.h"
#include "effects/painting/FxPaint.h"
#include "effects/painting/FxPenvara.h"
#include "effects/plugins/PSPluginInfo.h"
#include "libs/GCL/GLibrary.h"
#include "libs/GCL/StringIds.h"
#include "effects/stylize/FxBumpMap.h"
#include "effects/stylize/FxEdges.h"
#include "effects/stylize/FxEmboss.h"
#include "effects/stylize/FxHighlight.h"
#include "effects/stylize/FxPixelize.h"
#include "effects/stylize/FxRelief.h"
#include "ui/Config.h"
#include "ui/Gradients.h"

namespace {

// The session kind that hasEffectSession asks the program-wide session stack for.
constexpr uint8_t kEffectSessionKind = 6;

// The one place an id becomes an effect; ids without a case have no effect (yet or ever).
PM::Effect* makeEffect(int id)
{
    // Each call allocates a new object that the caller owns. Ids 43, 48, 49 and 52 fall in the
    // gaps between cases and give null, as does any id outside 0 .. 57, so createEffect passes
    // that null on.
    switch (id) {
    case 0: return new FxNegative;
    case 1: return new FxChannelRGB2GBR;
    case 2: return new FxChannelRGB2BRG;
    case 3: return new FxChannelG2B;
    case 4: return new FxChannelR2G;
    case 5: return new FxChannelR2B;
    case 6: return new FxBrightContrast;
    case 7: return new FxRGB;
    case 8: return new FxHSB;
    case 9: return new FxGamma;
    case 10: return new FxThreshold;
    case 11: return new FxPosterize;
    case 12: return new FxUnsharpMask;
    case 13: return new FxSharpen;
    case 14: return new FxGaussBlurSel;
    case 15: return new FxBlur;
    case 16: return new FxMotionBlur;
    case 17: return new FxZoomBlur;
    case 18: return new FxRotationBlur;
    case 19: return new FxMedian;
    case 20: return new FxMaximum;
    case 21: return new FxMinimum;
    case 22: return new FxRemoveSpots;
    case 23: return new FxAddNoise;
    case 24: return new FxRandomize;
    case 25: return new FxDentBump;
    case 26: return new FxTwirl;
    case 27: return new FxConcentricWaves;
    case 28: return new FxPlanarWaves;
    case 29: return new FxEdges;
    case 30: return new FxDeinterlace;
    case 31: return new FxRelief;
    case 32: return new FxPixelize;
    case 33: return new FxGaussBlur;
    case 34: return new FxClone;
    case 35: return new FxConvolution;
    case 36: return new FxPaint;
    case 37: return new FxFlipPage;
    case 38: return new FxRedEyesRemoval;
    case 39: return new FxToneCurve;
    case 40: return new FxColorGradient;
    case 41: return new FxColorBalance;
    case 42: return new FxLevelBalance;
    case 44: return new FxBumpMap;
    case 45: return new FxHighlight;
    case 46: return new FxEmboss;
    case 47: return new FxPenvara;
    case 50: return new FxPerspective;
    case 51: return new FxColorize;
    case 53: return new FxNoiseSurp;
    case 54: return new FxNoiseSurpSel;
    case 55: return new FxBarrelPin;
    case 56: return new FxChromAbber;
    case 57: return new FxBiDirSharpen;
    default: return nullptr;
    }
}

// What each id's effect answers for its name, group and brush-only flag, beside makeEffect so
// that an effect added there is listed here too (a test holds the two together).
struct ListedEffect {
    // Matches the id of a makeEffect case; listing compares against it.
    int id;
    EffectListing listing;
};
// Holds the same ids as the switch above, in ascending order, one entry each. For example, id 57
// lists group 5000, the value FxBiDirSharpen::groupCode answers, and its name uses the same string
// id as its displayName. Only ids 34 and 38 are marked brush-only.
constexpr ListedEffect kListings[] = {
        {0, {49784, 1000, false}},
        {1, {49955, 1100, false}},
        {2, {49954, 1100, false}},
        {3, {49552, 1100, false}},
        {4, {49964, 1100, false}},
        {5, {49963, 1100, false}},
        {6, {49558, 1000, false}},
        {7, {49965, 1000, false}},
        {8, {50084, 1000, false}},
        {9, {49526, 1000, false}},
        {10, {49541, 1000, false}},
        {11, {49913, 1000, false}},
        {12, {50115, 5000, false}},
        {13, {49976, 5000, false}},
        {14, {49531, 12000, false}},
        {15, {50176, 12000, false}},
        {16, {49294, 12000, false}},
        {17, {49619, 12000, false}},
        {18, {49967, 12000, false}},
        {19, {49743, 7000, false}},
        {20, {49741, 7000, false}},
        {21, {49749, 7000, false}},
        {22, {49507, 7000, false}},
        {23, {49936, 7000, false}},
        {24, {50215, 7000, false}},
        {25, {49369, 10000, false}},
        {26, {50194, 10000, false}},
        {27, {49653, 10000, false}},
        {28, {49415, 10000, false}},
        {29, {49626, 6000, false}},
        {30, {49367, 11000, false}},
        {31, {49950, 6000, false}},
        {32, {49770, 9000, false}},
        {33, {49530, 12000, false}},
        {34, {49639, 0, true}},
        {35, {49281, 14000, false}},
        {36, {49715, 0, false}},
        {37, {50004, 14000, false}},
        {38, {49968, 1000, true}},
        {39, {50085, 1000, false}},
        {40, {49755, 1000, false}},
        {41, {49475, 1000, false}},
        {42, {49417, 1000, false}},
        {44, {49348, 6000, false}},
        {45, {49561, 14000, false}},
        {46, {49914, 6000, false}},
        {47, {49236, 2000, false}},
        {50, {49888, 10000, false}},
        {51, {49435, 1000, false}},
        {53, {49937, 7000, false}},
        {54, {49938, 7000, false}},
        {55, {50086, 10000, false}},
        {56, {49350, 1000, false}},
        {57, {StrId::kBidirectionalSharpen, 5000, false}},
};

// The library's current gradient at count evenly spaced places of its range, as the gradient fill
// and the gradient effects take their colours; false while there is no current gradient.
bool sampleCurrentLibraryGradient(uint32_t* table, int count)
{
    // The current gradient is read again on every call, so a gradient picked in the library after
    // the service started is the one sampled next time.
    const Gradient* g = theConfig.theCurrentGradient;
    if (!g || !table || count <= 0)
        return false;
    for (int i = 0; i < count; ++i)
        table[i] = Gradients::colorAt(g, 0, uint32_t(count - 1), uint32_t(i));
    return true;
}

} // namespace

// The 53 ids in menu order. Each one has a case in makeEffect, so createEffect never gives null
// for them.
EffectSrv::EffectSrv()
    : ids_{23, 47, 55, 57, 15, 6, 44, 56, 34, 41, 40, 51, 35, 27, 30, 25, 29, 46, 37, 3, 9, 33, 14, 45, 8, 42, 20,
           19, 21, 16, 0, 53, 54, 36, 50, 32, 28, 11, 24, 38, 22, 5, 4, 31, 7, 2, 1, 18, 10, 39, 26, 12, 17}
{
    // From here on, the model's requests to make an effect reach createEffect; the destructor
    // takes this back only while the service is still the one registered.
    PM::setEffectHooks(this);
    // The lambda reads the setting when it is called, not now, so a paint colour changed later
    // reaches painting without installing the hook again.
    PM::paintSourceHooks().paintColor = [] { return theConfig.paintColor; };
    // A sampler installed before (a test's stand-in) stays; the library's is the default.
    if (!PM::paintSourceHooks().sampleGradient)
        PM::paintSourceHooks().sampleGradient = sampleCurrentLibraryGradient;
    shellHooks().effectWhitePoint = pickEffectWhitePoint;
}

EffectSrv::~EffectSrv()
{
    // When another service has registered since, it keeps all the hooks; only the hooks of the
    // registered service are cleared.
    if (PM::effectHooks() == this) {
        PM::setEffectHooks(nullptr);
        PM::paintSourceHooks().paintColor = nullptr;
        using Sampler = bool (*)(uint32_t*, int);
        // target gives null unless the stored callable is a plain function pointer of exactly this
        // type, so a sampler installed as a lambda or as another function is left alone and only
        // the library sampler set by the constructor is removed.
        const Sampler* ours = PM::paintSourceHooks().sampleGradient.target<Sampler>();
        if (ours && *ours == &sampleCurrentLibraryGradient)
            PM::paintSourceHooks().sampleGradient = nullptr;
        shellHooks().effectWhitePoint = nullptr;
    }
}

// With preset -1 selectPreset is skipped, so the effect keeps the parameters its constructor set;
// a null effect is returned as is, without a preset call.
PM::Effect* EffectSrv::createEffect(int id, int preset)
{
    PM::Effect* effect = makeEffect(id);
    if (effect && preset != -1)
        effect->selectPreset(preset);
    return effect;
}

bool EffectSrv::listing(int id, EffectListing& out)
{
    // A linear scan over the table; the first entry with a matching id wins, and a miss leaves out
    // as the caller passed it.
    for (const ListedEffect& e : kListings) {
        if (e.id == id) {
            out = e.listing;
            return true;
        }
    }
    return false;
}

bool EffectSrv::hasEffectSession() const
{
    // A stack that is not a SessionSrv, or no stack at all, makes the cast null and the answer
    // false.
    const auto* stack = dynamic_cast<PM::SessionSrv*>(PM::sessionStack());
    return stack && stack->hasSession(kEffectSessionKind);
}
