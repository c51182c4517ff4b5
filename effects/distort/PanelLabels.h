// Captions of the distortion panels that stand without a colon (the ends of a bar, names inside
// a frame) and their colour swatch buttons.
#pragma once
#include "platform/vcl/Forms.h"

#include <cstdint>
#include <memory>

class TBitBtn;
class TBitmap;
class TLabel;

namespace distort {

std::unique_ptr<TLabel> plainLabel(TForm* parent, int left, int top, int textId);
// The background button of the panels: a glyph whose swatch rectangle shows the display colour
// (0x00RRGGBB).
std::unique_ptr<TBitBtn> swatchButton(TForm* parent, int left, int top);
void paintSwatch(TBitBtn& button, uint32_t displayColour);
// The program's bitmap resource of that name into the bitmap; false when it is missing.
bool loadResourceGlyph(const char* name, TBitmap& glyph);

} // namespace distort
