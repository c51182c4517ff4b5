// The low/high level bar with two triangular thumbs, and the colour-ramp strip beside it.
#pragma once
#include "platform/vcl/Controls.h"

// Two independent levels 0..255 that the user drags; the low thumb is drawn filled, the high one
// hollow, both pointing down when Down is on.
class THiLoBar : public TCustomControl {
public:
    THiLoBar();
    int PositionLo() const { return FPositionLo; }
    int PositionHi() const { return FPositionHi; }
    // Clamped to 0..255, stored and painted at once.
    void SetPositionLo(int v);
    void SetPositionHi(int v);
    bool Down() const { return FDown; }
    void SetDown(bool d);
    // After every left-button press and every drag step.
    TNotifyEvent OnChange;

    // The x at which a level is drawn, and the level of a mouse x (clamped); -1 when the bar is
    // too narrow to hold a track.
    int LevelX(int level) const;
    int LevelAt(int x) const;

protected:
    void Paint() override;
    void WndProc(TMessage& message) override;

private:
    void drawThumb(int level, bool filled);

    int FPositionHi = 255;
    int FPositionLo = 0;
    bool FDown = false;
    const int FMargin = 5;
    int FDragThumb = 0;   // 0 none, 1 low, 2 high
};

enum TGradientBarOrientation { gbHorizontal, gbVertical };

// A strip with a 256-step colour ramp: entry 0 on the left (horizontal) or at the bottom.
class TGradientBar : public TCustomControl {
public:
    static constexpr unsigned kDrawRampMessage = 0x8064;   // WM_APP + 100

    TGradientBar();
    TGradientBarOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TGradientBarOrientation o);
    TColor FColors[256];

protected:
    void Paint() override;
    void WndProc(TMessage& message) override;

private:
    void DrawRamp();
    TGradientBarOrientation FOrientation = gbHorizontal;
};
