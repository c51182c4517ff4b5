// GcGradientPicker shows the program's current gradient; a click lets the user choose another in
// the gradient dialog. The gradient code sits above the toolkit and installs its hooks at start.
#pragma once
#include "libs/GUI/GcComponent.h"

#include <cstdint>
#include <functional>

struct GradientPickerHooks {
    // Draws the current gradient into the rectangle (left, top, right, bottom) of the device
    // context, through the display gamma tables.
    std::function<void(HDC dc, int left, int top, int right, int bottom)> drawCurrent;
    // Shows the gradient dialog modally; on OK makes the chosen gradient the current one and
    // answers true, on cancel leaves it and answers false.
    std::function<bool()> chooseCurrent;
};

// Installs the hooks; answers those set before.
GradientPickerHooks setGradientPickerHooks(GradientPickerHooks hooks);
const GradientPickerHooks& gradientPickerHooks();

// The colour dialog, installed by the colour code above the toolkit: shows it modally starting
// from the colour reference (0x00BBGGRR, red in the low byte); on OK writes the chosen colour and
// answers true, on cancel leaves it and answers false.
using ColorPickerHook = std::function<bool(uint32_t& colorRef)>;
// Installs the hook; answers the one set before.
ColorPickerHook setColorPickerHook(ColorPickerHook hook);
const ColorPickerHook& colorPickerHook();

class GcGradientPicker : public GcComponent {
public:
    explicit GcGradientPicker(GcComponent* owner) : GcComponent(owner) {}
    void paint(TCanvas* canvas) override;
    // Opens the chooser; the mouse is not captured.
    void mouseDown(TShiftState shift, const GPoint& p) override;
};
