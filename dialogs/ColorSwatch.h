// The glyph of a colour button: a 25 x 17 picture of the colour as the screen shows pictures.
#pragma once
#include <cstdint>

class TBitmap;

// Paints the button face, a black frame and inside it (3, 2) - (22, 15) the colour (0x00RRGGBB)
// mapped through the display-gamma tables.
void paintColorSwatch(TBitmap& glyph, std::uint32_t rgb);
