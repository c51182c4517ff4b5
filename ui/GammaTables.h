// The display-gamma tables that the picture renderer applies while gamma correction is on.
#pragma once
#include <cstdint>

struct GammaTables {
    uint8_t red[256];
    uint8_t green[256];
    uint8_t blue[256];
};

// The program's tables, the identity until built.
GammaTables& displayGammaTables();
// With correction on, entry i = trunc(255 * (i / 255) ^ (1 / gamma)) per channel; off, the
// identity whatever the gamma values. Gammas outside 0.25..7 are clamped to that range.
void buildGammaTables(GammaTables& tables, bool enabled, double red, double green, double blue);
// The program's tables from theConfig.
void buildGammaTables();
// True when every entry of the tables gives its own index back (correction off).
bool isIdentity(const GammaTables& tables);
// A colour 0x00RRGGBB through the tables.
uint32_t applyGammaTables(uint32_t rgb, const GammaTables& tables);
