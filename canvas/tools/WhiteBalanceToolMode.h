// WhiteBalanceToolMode: the pipette that sets the white point of the running effect.
#pragma once
#include "canvas/tools/PipetteToolMode.h"

// Pushed by the tone-curve and level-balance panels: the spot the user marks becomes the white
// point of the current layer's effect, and the tool used before returns.
class WhiteBalanceToolMode : public PipetteToolMode {
public:
    // A 3 x 3 average, so that one odd pixel does not set the white point.
    WhiteBalanceToolMode() { setSampleIndex(2); }

    ToolModeID id() const override { return tmWhiteBalance; }
    uint8_t group() const override { return 0; }
    GString name() const override { return "WhiteBalance"; }

    void mouseUp(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                 int button) override;
    // Leaving the tool releases the effect panel's pick button.
    void deactivate(PictureWindow* frame) override;

    GMouseCursorIcon cursor() const override { return 11; }
    GString statusHint() const override;
};
