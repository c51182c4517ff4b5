// Captions of the distortion panels that stand without a colon (the ends of a bar, names inside
// a frame) and their colour swatch buttons.
#pragma once
#include "platform/vcl/Forms.h"

#include <cstdint>
#include <functional>
#include <memory>

class InternEffectPanel;
class IntParam;
class TBitBtn;
class TGroupBox;
class TRadioButton;
class TBitmap;
class TLabel;

namespace distort {

std::unique_ptr<TLabel> plainLabel(TForm* parent, int left, int top, int textId);
// The background button of the panels: a glyph whose swatch rectangle shows the display colour
// (0x00RRGGBB).
std::unique_ptr<TBitBtn> swatchButton(TForm* parent, int left, int top);
void paintSwatch(TBitBtn& button, uint32_t displayColour);
// A swatch button bound to a colour parameter (0x00RRGGBB): a click picks the colour, then the
// panel refreshes its controls and asks for a preview.
std::unique_ptr<TBitBtn> colourButton(InternEffectPanel* panel, TWinControl* parent, int left, int top,
                                      IntParam& colour);
// A radio button captioned with the text of the id; a click (or code checking it) runs chosen.
std::unique_ptr<TRadioButton> radioButton(TWinControl* parent, int left, int top, int width, int textId,
                                          std::function<void()> chosen);
// A group frame captioned with the text of the id, behind the controls made after it.
std::unique_ptr<TGroupBox> frame(TWinControl* parent, int left, int top, int width, int height, int textId);
// The program's bitmap resource of that name into the bitmap; false when it is missing.
bool loadResourceGlyph(const char* name, TBitmap& glyph);

} // namespace distort
