// GcGradientPicker shows the program's current gradient; a click lets the user choose another in
// the gradient dialog. The gradient code sits above the toolkit and installs its hooks at start.
#pragma once
#include "libs/GUI/GcComponent.h"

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

class GcGradientPicker : public GcComponent {
public:
    explicit GcGradientPicker(GcComponent* owner) : GcComponent(owner) {}
    void paint(TCanvas* canvas) override;
    // Opens the chooser; the mouse is not captured.
    void mouseDown(TShiftState shift, const GPoint& p) override;
};
