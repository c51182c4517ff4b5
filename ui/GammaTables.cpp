// The display-gamma tables that the picture renderer applies while gamma correction is on.
#include "ui/GammaTables.h"

#include "ui/Config.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Builds and holds the display-gamma lookup tables, one 256-entry byte table per channel. The
// program's tables begin as the identity and are refilled from theConfig by the argumentless
// buildGammaTables. The renderer can test them with isIdentity and push a packed colour through
// them with applyGammaTables. For example, a gamma of 2.2 maps entry 128 to trunc(255 * 0.502 ^
// 0.4545), which is 186.
GammaTables makeIdentity()
{
    GammaTables t;
    for (int i = 0; i < 256; ++i)
        t.red[i] = t.green[i] = t.blue[i] = uint8_t(i);
    return t;
}

void fillTable(uint8_t* table, bool enabled, double gamma)
{
    // NaN takes the lower bound as well.
    gamma = gamma >= 0.25 ? std::min(gamma, 7.0) : 0.25;
    for (int i = 0; i < 256; ++i)
        table[i] = enabled ? uint8_t(255.0 * std::pow(i / 255.0, 1.0 / gamma)) : uint8_t(i);
}

} // namespace

GammaTables& displayGammaTables()
{
    static GammaTables tables = makeIdentity();
    return tables;
}

void buildGammaTables(GammaTables& tables, bool enabled, double red, double green, double blue)
{
    fillTable(tables.red, enabled, red);
    fillTable(tables.green, enabled, green);
    fillTable(tables.blue, enabled, blue);
}

void buildGammaTables()
{
    buildGammaTables(displayGammaTables(), theConfig.monitorGammaEnabled != 0, theConfig.gammaRed,
                     theConfig.gammaGreen, theConfig.gammaBlue);
}

bool isIdentity(const GammaTables& tables)
{
    static const GammaTables identity = makeIdentity();
    return std::memcmp(&tables, &identity, sizeof tables) == 0;
}

uint32_t applyGammaTables(uint32_t rgb, const GammaTables& t)
{
    return (uint32_t(t.red[(rgb >> 16) & 0xFF]) << 16) | (uint32_t(t.green[(rgb >> 8) & 0xFF]) << 8) |
           t.blue[rgb & 0xFF];
}
