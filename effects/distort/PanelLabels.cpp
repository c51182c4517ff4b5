// Captions of the distortion panels that stand without a colon.
#include "effects/distort/PanelLabels.h"

#include "effects/framework/InternEffect.h"
#include "effects/framework/InternEffectPanel.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"

#include "libs/GCL/GStringTable.h"
#include "platform/win32/Resources.h"

#include <cstring>

namespace distort {

// The label is zero-sized with auto size on, so it grows from the given top-left corner to fit its
// caption.
std::unique_ptr<TLabel> plainLabel(TForm* parent, int left, int top, int textId)
{
    auto label = std::make_unique<TLabel>();
    label->SetParent(parent);
    label->SetCaption(LoadRStrG(textId).c_str());
    label->SetBounds(left, top, 0, 0);
    label->SetAutoSize(true);
    return label;
}

std::unique_ptr<TBitBtn> swatchButton(TForm* parent, int left, int top)
{
    auto button = std::make_unique<TBitBtn>();
    button->SetParent(parent);
    // The same 29 × 21 size as colourButton uses.
    button->SetBounds(left, top, 29, 21);
    return button;
}

void paintSwatch(TBitBtn& button, uint32_t displayColour)
{
    TBitmap glyph;
    // The swatch fills 19 × 13 pixels inside the 25 × 17 glyph, 3 pixels in from the left and 2
    // from the top.
    glyph.SetSize(25, 17);
    // The canvas takes red in the low byte.
    glyph.Canvas()->Brush->Color =
        TColor(((displayColour & 0xFF) << 16) | (displayColour & 0xFF00) | ((displayColour >> 16) & 0xFF));
    // Example: the display colour 0x00112233 becomes canvas colour 0x00332211.
    glyph.Canvas()->FillRect(TRect(3, 2, 22, 15));
    button.SetGlyph(glyph);
}

std::unique_ptr<TBitBtn> colourButton(InternEffectPanel* panel, TWinControl* parent, int left, int top,
                                      IntParam& colour)
{
    auto button = std::make_unique<TBitBtn>();
    button->SetParent(parent);
    button->SetBounds(left, top, 29, 21);
    // The handler holds the parameter by reference, so the IntParam must outlive the button. The
    // picked word is cut to its lower 24 bits before it is stored.
    button->OnClick = [panel, &colour](TWinControl*) {
        colour = int32_t(panel->PickColor(uint32_t(int32_t(colour))) & 0xFFFFFF);
        panel->UpdateControls();
        panel->ParamsChanged();
    };
    return button;
}

std::unique_ptr<TRadioButton> radioButton(TWinControl* parent, int left, int top, int width, int textId,
                                          std::function<void()> chosen)
{
    auto button = std::make_unique<TRadioButton>();
    button->SetParent(parent);
    button->SetBounds(left, top, width, 17);
    button->SetText(LoadRStrG(textId).c_str());
    // chosen is moved into the handler, which calls it with no argument on each click.
    button->OnClick = [chosen = std::move(chosen)](TWinControl*) { chosen(); };
    return button;
}

std::unique_ptr<TGroupBox> frame(TWinControl* parent, int left, int top, int width, int height, int textId)
{
    auto box = std::make_unique<TGroupBox>();
    box->SetParent(parent);
    box->SetBounds(left, top, width, height);
    box->SetText(LoadRStrG(textId).c_str());
    return box;
}

bool loadResourceGlyph(const char* name, TBitmap& glyph)
{
    // A missing resource or an empty image returns false without touching the glyph.
    const auto image = pmwin32::LoadBitmap(nullptr, name);
    if (!image || image->width <= 0 || image->height <= 0)
        return false;
    glyph.SetPixelFormat(pf32bit);
    glyph.SetSize(image->width, image->height);
    // Each source row is width words, copied as width × 4 bytes into a 32-bit scanline. The
    // image's pixels are therefore read as rows laid end to end with no padding.
    for (int y = 0; y < image->height; ++y)
        std::memcpy(glyph.ScanLine(y), image->pixels.data() + size_t(y) * size_t(image->width),
                    size_t(image->width) * 4);
    return true;
}

} // namespace distort
