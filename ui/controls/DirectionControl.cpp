/*
 * Draws a round dial with eight tick marks and a pointer from the centre, and turns a left-button
 * press or drag into a direction in hundredths of a degree. Paint fills the background, draws the
 * two-tone rim and then calls DrawDial. Each mouse step erases only the old pointer with
 * ErasePointer, works out FDirection from the offset to the centre, redraws the dial, then fires
 * OnMouseMove and OnChange. pointAt and tip map an angle to client coordinates in which y grows
 * downward.
 */
#include "ui/controls/DirectionControl.h"

#include <cmath>

namespace {
constexpr TColor kBackground = 0xEEECEB;
}

TDirectionControl::TDirectionControl()
{
    ControlStyle |= csCaptureMouse;
    // At 39 pixels wide, half() is 19 and knobRadius() is (39 >> 4) + 1 = 3.
    SetBounds(0, 0, 39, 39);
}

void TDirectionControl::SetDirection(int value)
{
    FDirection = value % 36000;
    Repaint();
}

TPoint TDirectionControl::pointAt(double angle, int radius) const
{
    // The angle is measured clockwise from straight up, so x adds the sine and y subtracts the
    // cosine; angle 0 at radius 10 gives (half, half - 10).
    return TPoint(half() + int(std::trunc(std::sin(angle) * radius)), half() - int(std::trunc(std::cos(angle) * radius)));
}

TPoint TDirectionControl::tip() const
{
    // Hundredths of a degree become radians: 9000 gives pi/2, which points right. At 39 wide the
    // tip lies 19 - 6 = 13 pixels out, leaving room for the tip's knob inside the ticks.
    return pointAt(FDirection * M_PI / 18000.0, half() - 2 * knobRadius());
}

void TDirectionControl::Paint()
{
    const int w = Width();
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = kBackground;
    Canvas->FillRect(ClientRect());
    Canvas->Pen->Style = psSolid;
    Canvas->Pen->Width = 1;
    Canvas->Pen->Color = clBtnHighlight;
    Canvas->Arc(0, 0, w, w, w, 0, 0, w);
    Canvas->Pen->Color = clBtnShadow;
    Canvas->Arc(0, 0, w, w, 0, w, w, 0);
    DrawDial();
}

void TDirectionControl::DrawDial()
{
    const int h = half(), r = knobRadius();
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = clBtnFace;
    Canvas->Pen->Style = psSolid;
    Canvas->Pen->Width = 1;
    Canvas->Pen->Color = clBtnShadow;
    for (int k = 0; k < 8; ++k) {
        const double a = k * M_PI / 4;
        // One tick every 45 degrees, from just past the tip's reach out to one pixel inside the
        // rim.
        const TPoint from = pointAt(a, h - 2 * r + 1), to = pointAt(a, h - 1);
        Canvas->MoveTo(from.X, from.Y);
        Canvas->LineTo(to.X, to.Y);
    }
    const TPoint t = tip();
    Canvas->Pen->Color = clBlack;
    Canvas->Pen->Width = 2;
    Canvas->MoveTo(h, h);
    Canvas->LineTo(t.X, t.Y);
    Canvas->Pen->Width = 1;

    Canvas->Pen->Color = clBtnShadow;
    Canvas->Brush->Color = clBtnShadow;
    Canvas->Ellipse(h - r, h - r, h + r, h + r);
    Canvas->Pen->Color = clBtnHighlight;
    Canvas->Arc(h - r, h - r, h + r, h + r, h + r, h - r, h - r, h + r);
    Canvas->Pen->Color = clBlack;
    Canvas->Arc(h - r, h - r, h + r, h + r, h - r, h + r, h + r, h - r);

    Canvas->Brush->Color = clBlack;
    Canvas->Ellipse(t.X - (r - 1), t.Y - (r - 1), t.X + (r - 1), t.Y + (r - 1));
}

void TDirectionControl::ErasePointer()
{
    const int h = half(), r = knobRadius();
    const TPoint t = tip();
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = kBackground;
    Canvas->Pen->Style = psSolid;
    Canvas->Pen->Color = kBackground;
    Canvas->Pen->Width = 2;
    Canvas->MoveTo(h, h);
    Canvas->LineTo(t.X, t.Y);
    Canvas->Pen->Width = 1;
    // Uses the same geometry as DrawDial's pointer, so it must run before FDirection changes; the
    // centre knob is left for DrawDial to paint over.
    Canvas->Ellipse(t.X - (r - 1), t.Y - (r - 1), t.X + (r - 1), t.Y + (r - 1));
}

void TDirectionControl::WndProc(TMessage& m)
{
    if (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_MOUSEMOVE) {
        if (m.Msg == WM_LBUTTONDOWN)
            SetFocus();
        m.Result = 0;
        // A move without the left button held ends here, so neither the direction nor the base
        // handler sees it.
        if (!(m.WParam & MK_LBUTTON))
            return;
        const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
        const int dx = x - half(), dy = y - half();
        ErasePointer();
        // The axis cases are settled without atan, which would divide by zero when dx is 0.
        if (dy == 0)
            FDirection = dx < 0 ? 27000 : 9000;
        else if (dx == 0)
            FDirection = dy < 0 ? 0 : 18000;
        else {
            // atan gives an angle from the right in -pi/2..pi/2; for example dx 10, dy -10 gives
            // -pi/4 + 2pi = 7pi/4, and dx -10, dy -10 gives pi/4 + pi = 5pi/4.
            double angle = std::atan(double(dy) / double(dx));
            if (dy < 0 && dx > 0)
                angle += 2 * M_PI;
            if (dx < 0)
                angle += M_PI;
            // Adding 9000 turns an angle from the right into one from up: 7pi/4 is 31500, and
            // (31500 + 9000) % 36000 = 4500, which is up and right.
            FDirection = (int(std::trunc(angle * 180.0 / M_PI * 100.0)) + 9000) % 36000;
        }
        DrawDial();
        if (OnMouseMove)
            OnMouseMove(this, 0, x, y);
        if (OnChange)
            OnChange(this);
    }
    // Presses and drag steps still reach the base handler after the direction is set.
    TCustomControl::WndProc(m);
}
