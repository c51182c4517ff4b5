// Level balance (effect 42).
#include "effects/colour/FxLevelBalance.h"

#include "effects/colour/TFxLevelBalanceDlg.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GParamSet.h"
#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <cmath>

FxLevelBalance::FxLevelBalance()
{
    for (auto& t : tables_)
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = uint8_t(i);
    resetParams();
    panel_ = new TFxLevelBalanceDlg(nullptr, this);
    initDefaults();
}

GString FxLevelBalance::displayName() const
{
    return LoadRStrG(49417);
}

void FxLevelBalance::storeParams(GParamSet& set) const
{
    set.setIntArray("InLow", inLow.data(), 4);
    set.setIntArray("InHigh", inHigh.data(), 4);
    set.setIntArray("OutLow", outLow.data(), 4);
    set.setIntArray("OutHigh", outHigh.data(), 4);
    set.setDoubleArray("Gamma", gamma.data(), 4);
    set.setInt("Mode", mode);
}

void FxLevelBalance::loadParams(const GParamSet& set)
{
    // Each key alone: a missing or short one leaves those values as they were.
    auto ints = [&set](const char* key, std::array<int32_t, 4>& into) {
        std::array<int32_t, 4> v = into;
        if (set.getIntArray(key, v.data(), 4))
            into = v;
    };
    ints("InLow", inLow);
    ints("InHigh", inHigh);
    ints("OutLow", outLow);
    ints("OutHigh", outHigh);
    std::array<double, 4> g = gamma;
    if (set.getDoubleArray("Gamma", g.data(), 4))
        gamma = g;
    int32_t m = mode;
    if (set.getInt("Mode", m))
        mode = m;
}

void FxLevelBalance::resetParams()
{
    inLow.fill(0);
    inHigh.fill(255);
    outLow.fill(0);
    outHigh.fill(255);
    gamma.fill(1.0);
    mode = 0;
}

int FxLevelBalance::channelParamIndex(int m)
{
    return m == 0 ? 3 : m == 1 ? 0 : m == 2 ? 1 : 2;
}

void FxLevelBalance::buildLevelTable(std::array<uint8_t, 256>& table, int lo, int hi, int olo, int ohi, double g)
{
    // NaN as well as 0 would make every entry undefined.
    if (g == 0 || std::isnan(g))
        return;
    const double e = 1.0 / g;
    lo = std::clamp(lo, 0, 254);
    hi = std::clamp(hi, 1, 255);
    olo = std::clamp(olo, 0, 254);
    ohi = std::clamp(ohi, 1, 255);
    if (lo >= hi)
        lo = hi - 1;
    if (olo >= ohi)
        olo = ohi - 1;
    const double s = 255.0 / double(hi - lo);
    for (int i = 0; i < 256; ++i) {
        const double v = double(i - lo) * s;
        // The exponent bends the magnitude and the sign stays: below the input range goes below
        // the output range, above it above.
        const double w = v >= 0 ? std::trunc(255.0 * std::pow(v / 255.0, e)) : -std::trunc(255.0 * std::pow(-v / 255.0, e));
        const double o = std::clamp(double(olo) + double(ohi - olo) * w / 255.0, 0.0, 255.0);
        table[size_t(i)] = uint8_t(o);
    }
}

bool FxLevelBalance::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                           const PixChannel* mask)
{
    std::shared_ptr<const ChannelTables> t;
    {
        std::lock_guard<std::mutex> hold(tablesLock_);
        // Built again only for other parameters: a preview applies row by row. Equal parameters
        // give equal tables even where a gamma of 0 keeps a table from before, as nothing else
        // changed since.
        const LevelKey key{inLow, inHigh, outLow, outHigh, gamma};
        if (!composed_ || !(key == builtFor_)) {
            for (size_t k = 0; k < 4; ++k)
                buildLevelTable(tables_[k], inLow[k], inHigh[k], outLow[k], outHigh[k], gamma[k]);
            const auto& master = tables_[3];
            auto made = std::make_shared<ChannelTables>();
            for (size_t i = 0; i < 256; ++i) {
                made->red[i] = master[tables_[0][i]];
                made->green[i] = master[tables_[1][i]];
                made->blue[i] = master[tables_[2][i]];
            }
            composed_ = std::move(made);
            builtFor_ = key;
        }
        // Shared, not copied: an apply holds the tables it was given while the panel changes them.
        t = composed_;
    }
    return applyChannelTables(this, rect, destination, source, mask, *t);
}

bool FxLevelBalance::isIdentity() const
{
    for (size_t k = 0; k < 4; ++k) {
        if (inLow[k] != 0 || outLow[k] != 0 || inHigh[k] != 255 || outHigh[k] != 255 || gamma[k] != 1.0)
            return false;
    }
    return true;
}

void FxLevelBalance::setWhitePoint(const GColor& colour)
{
    const int picked[3] = {colour.red >> 8, colour.green >> 8, colour.blue >> 8};
    for (size_t k = 0; k < 3; ++k) {
        inLow[k] = 0;
        outLow[k] = 0;
        inHigh[k] = picked[k];
        outHigh[k] = 255;
    }
    paramsChanged();
}
