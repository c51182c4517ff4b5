// A small round dial on which the user sets a direction by clicking or dragging.
#pragma once
#include "platform/vcl/Controls.h"

// Direction in hundredths of a degree, 0 up, growing clockwise (9000 right).
class TDirectionControl : public TCustomControl {
public:
    TDirectionControl();
    int Direction() const { return FDirection; }
    // Stores the value modulo 36000 (a negative value stays negative) and repaints at once.
    void SetDirection(int value);

    // Fired with an empty shift state after every press and drag step, then OnChange.
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnChange;

protected:
    void Paint() override;
    void WndProc(TMessage& message) override;

private:
    int half() const { return Width() / 2; }
    int knobRadius() const { return (Width() >> 4) + 1; }
    TPoint pointAt(double angle, int radius) const;
    TPoint tip() const;
    void DrawDial();
    void ErasePointer();

    int FDirection = 0;
};
