// TColorBar: a vertical slider 0..255 whose track shows a ramp of 256 colours chosen by its owner.
#pragma once
#include "ui/controls/ColorPickerPaint.h"

class TColorBar : public TColorPickControl {
public:
    // Sent to the bar to draw the track again (WM_APP + 100).
    static constexpr unsigned kPaintGradientMessage = 0x8064;

    TColorBar();

    int Position() const { return FPosition; }
    // Moves the marker to v kept in 0..255; raises nothing.
    void SetPosition(int v);
    // Draws the track from FColors now.
    void RepaintGradient();

    // The ramp, packed 0x00BBGGRR, index 0 at the bottom of the track; the grey ramp until the
    // owner fills it (then calls RepaintGradient).
    TColor FColors[256];

    // The distance of the track from the top, bottom and left edges.
    static constexpr int FMargin = 4;
    // The row that shows position p, and the position a press on row y gives (kept in 0..255);
    // -1 for both on a bar too low to hold a track.
    int RowOf(int p) const;
    int PositionAt(int y) const;

protected:
    void Paint() override;
    void WndProc(TMessage& message) override;
    void pick(int x, int y) override;
    void pressed() override { SetFocus(); }

private:
    bool hasTrack() const { return Height() - 2 * FMargin > 0; }
    void PaintGradient();
    void DrawMarker();
    void EraseMarker();
    void drawPointer(int y);
    TColor trackColour(int row) const;

    int FPosition = 128;
};
