/*
 * Draws the 768 counts of FHistogram as up to four curves: grey first, then red, green and blue on
 * top. Each curve is scaled so that the largest red, green or blue count reaches the top of the
 * client area. The visibility setters always repaint, while the Solid setters repaint only on a
 * change. A solid curve is a vertical bar per column; an outline is a polyline starting from the
 * bottom left.
 */
#include "ui/controls/Histogram.h"

#include "ui/controls/ControlPaint.h"

#include <algorithm>

THistogram::THistogram()
{
    SetBounds(0, 0, 258, 130);
}

void THistogram::SetRed(bool v) { FRed = v; Repaint(); }
void THistogram::SetGreen(bool v) { FGreen = v; Repaint(); }
void THistogram::SetBlue(bool v) { FBlue = v; Repaint(); }
void THistogram::SetGray(bool v) { FGray = v; Repaint(); }

void THistogram::setSolid(bool& field, bool v)
{
    if (field == v)
        return;
    field = v;
    Repaint();
}

void THistogram::SetSolidRed(bool v) { setSolid(FSolidRed, v); }
void THistogram::SetSolidGreen(bool v) { setSolid(FSolidGreen, v); }
void THistogram::SetSolidBlue(bool v) { setSolid(FSolidBlue, v); }
void THistogram::SetSolidGray(bool v) { setSolid(FSolidGray, v); }

// channel 0..2 is red, green, blue; 3 the grey mean of the three.
void THistogram::drawCurve(int channel, TColor colour, bool solid, int scale)
{
    // w and h are the client size inside the 1-pixel frame; H is the full height, used for the
    // baseline.
    const int w = Width() - 2, h = Height() - 2, H = Height();
    Canvas->Pen->Style = psSolid;
    Canvas->Pen->Width = 1;
    Canvas->Pen->Color = colour;
    if (!solid)
        Canvas->MoveTo(1, H - 2);
    for (int c = 0; c < w; ++c) {
        // Maps column c onto a level: with w = 256, column c reads level c; with w = 128, it reads
        // every second level, 1, 3, .. 255.
        const int level = clampLevel((c + 1) * 256 / w - 1);
        const long long value = channel == 3
            ? (static_cast<long long>(FHistogram[level]) + FHistogram[256 + level] + FHistogram[512 + level]) / 3
            : FHistogram[256 * channel + level];
        // A zero scale, as from an all-empty histogram, draws every curve flat on the baseline.
        const int e = scale > 0 ? int(value * h / scale) : 0;
        if (solid) {
            Canvas->MoveTo(c + 1, H - 1);
            Canvas->LineTo(c + 1, H - e - 2);
        } else {
            Canvas->LineTo(c + 1, H - e - 2);
        }
    }
}

void THistogram::Paint()
{
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = 0xDDDDDD;
    Canvas->FillRect(ClientRect());
    drawSunkenFrame(Canvas, Width(), Height());
    for (int k = 0; k < 3; ++k)
        FMaxCounts[k] = *std::max_element(FHistogram + 256 * k, FHistogram + 256 * (k + 1));
    const int m = std::max({FMaxCounts[0], FMaxCounts[1], FMaxCounts[2]});
    // The maxima are kept even when the control is too small to draw.
    if (Width() - 2 <= 0 || Height() - 2 <= 0)
        return;
    if (FGray)
        drawCurve(3, clBlack, FSolidGray, m);
    if (FRed)
        drawCurve(0, 0x0000FF, FSolidRed, m);
    if (FGreen)
        drawCurve(1, 0x008000, FSolidGreen, m);
    if (FBlue)
        drawCurve(2, 0xFF0000, FSolidBlue, m);
}
