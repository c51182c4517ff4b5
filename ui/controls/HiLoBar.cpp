/*
 * Two painted controls. THiLoBar maps its low and high levels 0..255 linearly onto its width, less
 * a 5-pixel margin on each side. TGradientBar draws its 256 FColors as a ramp of one line per
 * pixel inside a sunken frame. THiLoBar's mouse handling grabs the thumb lying within 5 levels of
 * a press, testing the low thumb first, and drags it while the button is held; it raises OnChange
 * on each press and each move, and the setters clamp and repaint. TGradientBar's Paint fills the
 * background, then has its own WndProc draw the ramp through a private message, and finally draws
 * the frame on top.
 */
#include "ui/controls/HiLoBar.h"

#include "platform/vcl/ExtCtrls.h"
#include "ui/controls/ControlPaint.h"

#include <cstdlib>

THiLoBar::THiLoBar()
{
    ControlStyle |= csCaptureMouse;
}

void THiLoBar::SetPositionLo(int v)
{
    FPositionLo = clampLevel(v);
    Repaint();
}

void THiLoBar::SetPositionHi(int v)
{
    FPositionHi = clampLevel(v);
    Repaint();
}

void THiLoBar::SetDown(bool d)
{
    if (d == FDown)
        return;
    FDown = d;
    Repaint();
}

int THiLoBar::LevelX(int level) const
{
    // With the margin of 5 and a width of 266, the track is 255 pixels, so level n lands at x = 5
    // + n.
    return FMargin + level * (Width() - 2 * FMargin - 1) / 255;
}

int THiLoBar::LevelAt(int x) const
{
    const int track = Width() - 2 * FMargin - 1;
    if (track <= 0)
        return -1;
    // This is the inverse of LevelX, clamped to 0..255, so a press beyond either end gives 0 or
    // 255.
    return clampLevel((x - FMargin) * 255 / track);
}

void THiLoBar::drawThumb(int level, bool filled)
{
    const int x = LevelX(level), h = Height();
    if (filled) {
        // The thirteen points trace three nested triangles and a centre stroke, which fill the
        // thumb's inside with the pen.
        const TPoint up[] = {{x, h - 9}, {x - 4, h - 2}, {x + 4, h - 2}, {x, h - 9}, {x, h - 8}, {x - 3, h - 3}, {x + 3, h - 3},
                             {x, h - 8}, {x, h - 7}, {x - 2, h - 4}, {x + 2, h - 4}, {x, h - 7}, {x, h - 4}};
        const TPoint down[] = {{x, h - 2}, {x - 4, h - 9}, {x + 4, h - 9}, {x, h - 2}, {x, h - 3}, {x - 3, h - 8}, {x + 3, h - 8},
                               {x, h - 3}, {x, h - 4}, {x - 2, h - 7}, {x + 2, h - 7}, {x, h - 4}, {x, h - 7}};
        Canvas->Polyline(FDown ? down : up, 13);
    }
    // The outline is drawn for both thumbs, and on the low thumb it goes over the fill.
    const TPoint up[] = {{x, h - 10}, {x - 5, h - 1}, {x + 5, h - 1}, {x, h - 10}};
    const TPoint down[] = {{x, h - 1}, {x - 5, h - 10}, {x + 5, h - 10}, {x, h - 1}};
    Canvas->Polyline(FDown ? down : up, 4);
}

void THiLoBar::Paint()
{
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = 0xEEDED7;
    Canvas->FillRect(ClientRect());
    const TPen saved = *Canvas->Pen;
    Canvas->Pen->Style = psSolid;
    Canvas->Pen->Width = 1;
    Canvas->Pen->Color = clBlack;
    // The high thumb is drawn first, so the filled low thumb stays on top where the two overlap.
    drawThumb(FPositionHi, false);
    drawThumb(FPositionLo, true);
    *Canvas->Pen = saved;
}

void THiLoBar::WndProc(TMessage& m)
{
    switch (m.Msg) {
    case WM_LBUTTONDOWN: {
        SetFocus();
        m.Result = 0;
        // Without the button flag the message stops here and never reaches the base class.
        if (!(m.WParam & MK_LBUTTON))
            return;
        FDragThumb = 0;
        // A bar too narrow for a track has no level under the mouse: the levels stay.
        const int v = LevelAt(GET_X_LPARAM(m.LParam));
        // The low thumb is tested first, so when both thumbs lie within 5 levels the low one is
        // taken; a press farther from both grabs neither thumb but still raises OnChange.
        if (v >= 0 && std::abs(v - FPositionLo) <= 5) {
            FDragThumb = 1;
            SetPositionLo(v);
        } else if (v >= 0 && std::abs(v - FPositionHi) <= 5) {
            FDragThumb = 2;
            SetPositionHi(v);
        }
        if (OnChange)
            OnChange(this);
        break;
    }
    case WM_MOUSEMOVE: {
        m.Result = 0;
        // The move only counts while the press has grabbed a thumb; other moves also skip the base
        // class.
        if (!(m.WParam & MK_LBUTTON) || FDragThumb == 0)
            return;
        const int v = LevelAt(GET_X_LPARAM(m.LParam));
        if (v >= 0) {
            if (FDragThumb == 1)
                SetPositionLo(v);
            else
                SetPositionHi(v);
        }
        if (OnChange)
            OnChange(this);
        break;
    }
    case WM_LBUTTONUP:
        m.Result = 0;
        // Releasing ends the drag, and the levels stay where the last move left them.
        FDragThumb = 0;
        break;
    default:
        break;
    }
    TCustomControl::WndProc(m);
}

// ---- TGradientBar -----------------------------------------------------------------------------

TGradientBar::TGradientBar()
{
    ControlStyle |= csCaptureMouse;
    // The default ramp is grey from 0x000000 to 0xFFFFFF, with each entry i repeated in all three
    // bytes.
    for (int i = 0; i < 256; ++i)
        FColors[i] = TColor(i * 0x010101);
}

void TGradientBar::SetOrientation(TGradientBarOrientation o)
{
    if (o == FOrientation)
        return;
    FOrientation = o;
    Repaint();
}

void TGradientBar::Paint()
{
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = clMenu;
    Canvas->FillRect(ClientRect());
    // The ramp is sent as a message rather than called, so it is drawn inside this control's own
    // WndProc; the frame then goes over the edge pixels.
    SendMessage(Handle(), kDrawRampMessage, 0, 0);
    drawSunkenFrame(Canvas, Width(), Height());
}

void TGradientBar::WndProc(TMessage& m)
{
    if (m.Msg == kDrawRampMessage) {
        DrawRamp();
        return;
    }
    TCustomControl::WndProc(m);
}

void TGradientBar::DrawRamp()
{
    const bool horizontal = FOrientation == gbHorizontal;
    const int length = horizontal ? Width() : Height();
    const int breadth = horizontal ? Height() : Width();
    // One line is drawn per inner pixel, leaving room for the 1-pixel frame; a strip shorter than
    // 4 pixels still draws 2 lines.
    const int n = length >= 4 ? length - 2 : 2;
    const TPen saved = *Canvas->Pen;
    Canvas->Pen->Style = psSolid;
    Canvas->Pen->Width = 1;
    for (int k = 0; k < n; ++k) {
        const int a = k * 255 / (n - 1);
        // Vertical strips are reversed so that entry 0 lands at the bottom.
        Canvas->Pen->Color = horizontal ? FColors[a] : FColors[255 - a];
        if (horizontal) {
            Canvas->MoveTo(k + 1, 1);
            Canvas->LineTo(k + 1, breadth - 1);
        } else {
            Canvas->MoveTo(1, k + 1);
            Canvas->LineTo(breadth - 1, k + 1);
        }
    }
    *Canvas->Pen = saved;
}
