// Text layout and rendering: lines and positions of a run list, the glyph mask drawn through the
// platform's font and canvas, the drop shadow, and the text drawn flat or as a lit 3-D bevel.
// Plain functions over the run list and pixel maps; the text object calls them.
#pragma once
#include "libs/GCL/GSize.h"
#include "model/text/TextEffectSettings.h"

#include <cstdint>
#include <vector>

class AttribTag;
class PixChannel;
class PixMapARGB32;
class TBitmap;
class TFont;
class TextTag;

namespace TextRender {

// One laid-out line: its width and height in pixels.
struct Line {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const Line&) const = default;
};
using LineVector = std::vector<Line>;

// Gives every tag its line and position and fills lines; line ends count in their line.
// alignment 1 left, 2 centred, 3 right within the widest line.
void layoutTags(TextTag* head, int alignment, LineVector& lines, int& maxWidth, int& textHeight);

struct ShadowGeometry {
    int dx = 0;            // shadow offset; 0 degrees points up, 90 right
    int dy = 0;
    int margin = 0;        // room for the blur on every side
    int textOffsetX = 0;   // how far the text moves right / down to make room for the shadow
    int textOffsetY = 0;
    GSize layerSize;
};
ShadowGeometry shadowGeometry(const TextEffectSettings& settings, int maxWidth, int textHeight);

// Face (string attribute 1), size in points (2), then bold, italic, underline and strike-out
// (10 to 13) when non-zero.
void applyAttributesToFont(const AttribTag& set, TFont& font);

// Draws every character but line ends black on white into the work bitmap (maxWidth x
// textHeight) and fills mask (already of the layer's size, all 0) with 255 - blue there.
void drawGlyphMask(TextTag* head, int maxWidth, int textHeight, TBitmap& bitmap, TFont& font, PixChannel& mask);

// The map becomes the shadow colour with alpha 0; the mask goes into the alpha lane at the offset,
// is feathered by the blur and scaled by the opacity.
void renderShadow(PixMapARGB32& map, const PixChannel& mask, int offsetX, int offsetY, const TextEffectSettings& settings);
// The text colour (0x00RRGGBB) over the map where the mask, placed at (textX, textY), is set.
void renderFlat(PixMapARGB32& map, const PixChannel& mask, int textX, int textY, std::uint32_t colour);
// The text lit as a bevel of the settings' edge form, width, depth, light and shine.
void renderBevel(PixMapARGB32& map, const PixChannel& mask, int textX, int textY, std::uint32_t colour,
                 const TextEffectSettings& settings);

struct Result {
    PixMapARGB32* pixels = nullptr;   // the new layer pixels, owned by the caller
    int margin = 0;
    int textOffsetX = 0;
    int textOffsetY = 0;
};
// The whole pipeline: lines and positions, glyphs, layer size, shadow and text. Throws
// GExNoMemory when the layer's pixels cannot be had.
Result render(TextTag* head, const TextEffectSettings& settings, TBitmap& bitmap, TFont& font, LineVector& lines);

} // namespace TextRender
