// TColorCombination: a hue ring around a square of the saturations (left to right) and
// brightnesses (top to bottom) of that hue; and the panel that holds it in the colour dialog.
#pragma once
#include "ui/controls/ColorPickerPaint.h"
#include "ui/controls/ColorWheel.h"

class TColorCombination : public TColorPickControl {
public:
    TColorCombination();
    // Moves both markers; a new hue paints the square anew.
    void SetHSB(float h, float s, float b);
    // Inverts both markers: a second call erases them.
    void DrawMarkers();

    TPickerPaintEvent OnPaint;
    const GammaTables* FGammaTables = nullptr;
    // 0 while a drag that started on the ring runs, 1 for one that started in the square.
    int FDragMode = 0;

    // The geometry for the width: centre, ring radii and the square's first and last place and side.
    struct Geometry {
        int c, inner, outer, x0, x1, side;
    };
    Geometry geometry() const;

protected:
    void Paint() override;
    void pressed() override { pressStarted = true; }
    void pick(int x, int y) override;

private:
    std::uint32_t FBackground;
    bool pressStarted = false;
    colorpick::PixelRows FRows;
};

class TColorCombinationPanel : public TCustomPanel, public HSBTriple {
public:
    TColorCombinationPanel();
    ~TColorCombinationPanel() override;
    // Stores the colour and hands it to the control; raises nothing.
    void SetHSB(float h, float s, float b);
    void SetGammaTables(const GammaTables* tables);
    // After every change the user makes in the control.
    TNotifyEvent OnChange;

    TColorCombination* FCombination;

protected:
    void Paint() override {}
};
