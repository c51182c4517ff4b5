// Gradient map (effect 40).
#include "effects/colour/FxColorGradient.h"

#include "effects/colour/TFxColorGradientDlg.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GParamSet.h"
#include "libs/GCL/GStringTable.h"

#include <algorithm>

namespace {

std::array<uint32_t, 256> greyRamp()
{
    std::array<uint32_t, 256> m{};
    for (uint32_t i = 0; i < 256; ++i)
        m[i] = i * 65793u;
    return m;
}

// The map entry (red low) as a pixel's 0x00RRGGBB.
inline uint32_t pixelOf(uint32_t e)
{
    // The red and blue bytes change places, and the top byte is dropped.
    return (e & 0xFF) << 16 | (e & 0xFF00) | ((e >> 16) & 0xFF);
}

} // namespace

FxColorGradient::FxColorGradient() : map_(greyRamp())
{
    panel_ = new TFxColorGradientDlg(nullptr, this);
    initDefaults();
}

GString FxColorGradient::displayName() const
{
    return LoadRStrG(49755);
}

std::array<uint32_t, 256> FxColorGradient::map() const
{
    std::lock_guard<std::mutex> hold(mapLock_);
    // The map is copied out under the lock, so the caller never reads it while the panel writes
    // it.
    return map_;
}

void FxColorGradient::setMap(const std::array<uint32_t, 256>& entries)
{
    std::lock_guard<std::mutex> hold(mapLock_);
    map_ = entries;
    // The new version makes apply build its look-up table again on its next call.
    ++mapVersion_;
}

void FxColorGradient::storeParams(GParamSet& set) const
{
    InternEffect::storeParams(set);
    const std::array<uint32_t, 256> m = map();
    set.setUIntArray("Map", m.data(), 256);
}

void FxColorGradient::loadParams(const GParamSet& set)
{
    InternEffect::loadParams(set);
    std::array<uint32_t, 256> m{};
    // The map is replaced only when the key is there and its 256 entries can be read; otherwise
    // the current map stays.
    if (set.hasParam("Map", GParamUInt::kKind) && set.getUIntArray("Map", m.data(), 256))
        setMap(m);
}

void FxColorGradient::resetParams()
{
    InternEffect::resetParams();
    // Going through setMap also bumps the version, so a reset is seen by apply.
    setMap(greyRamp());
}

int FxColorGradient::hueKey(int r, int g, int b)
{
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const float d = float(mx - mn);
    const float s = mx == 0 ? 0.0f : d / float(mx);
    float h = 0.0f;
    if (s != 0.0f) {
        if (r == mx)
            h = 60.0f * float(g - b) / d;
        else if (g == mx)
            h = 60.0f * float(b - r) / d + 120.0f;
        else
            h = 60.0f * float(r - g) / d + 240.0f;
    }
    if (h < 0.0f)
        h += 360.0f;
    if (h >= 360.0f)
        h -= 360.0f;
    // For example, pure red gives 0 and pure green gives 120 * 255 / 360 = 85; as h stays below
    // 360 the key stays below 255, and greys give 0.
    return int(h * 255.0f / 360.0f);
}

int FxColorGradient::saturationKey(int r, int g, int b)
{
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    // For example, (200, 100, 50) gives 150 * 255 / 200 = 191; black gives 0.
    return mx == 0 ? 0 : (mx - mn) * 255 / mx;
}

bool FxColorGradient::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                            const PixChannel* mask)
{
    // The lookup table in pixel order, turned round once for Reverse.
    uint64_t version = 0;
    {
        std::lock_guard<std::mutex> hold(mapLock_);
        // Only the version is read here; the factory takes its own locked copy of the map.
        version = mapVersion_;
    }
    const bool back = reverse;
    const auto held = lookup_.get({version, back}, [&] {
        const std::array<uint32_t, 256> m = map();
        std::array<uint32_t, 256> made{};
        for (size_t k = 0; k < 256; ++k)
            made[k] = pixelOf(m[back ? 255 - k : k]);
        return made;
    });
    const std::array<uint32_t, 256>& t = *held;
    // key maps a pixel's red, green and blue bytes to a table index of 0..255.
    auto run = [&](auto key) {
        return applyPointOp(this, rect, destination, source, mask, [&t, key](uint32_t in) {
            return t[size_t(key(int((in >> 16) & 0xFF), int((in >> 8) & 0xFF), int(in & 0xFF)))];
        });
    };
    switch (int32_t(mode)) {
    case Brightness: return applyBrightnessTable(this, rect, destination, source, mask, t);
    case Hue: return run(hueKey);
    case Saturation: return run(saturationKey);
    case Red: return run([](int r, int, int) { return r; });
    case Green: return run([](int, int g, int) { return g; });
    case Blue: return run([](int, int, int b) { return b; });
    // Any unknown mode keys every pixel to entry 0.
    default: return run([](int, int, int) { return 0; });
    }
}

void FxColorGradient::setPreset(int n)
{
    // Only preset 0 does anything, and it changes neither the map nor the mode.
    if (n == 0)
        reverse = true;
}
