// The colour slider bar.
#include "ui/controls/ColorBar.h"

#include "platform/vcl/ThreadMessages.h"

#include <algorithm>

TColorBar::TColorBar()
{
    for (int i = 0; i < 256; ++i)
        FColors[i] = TColor(i * 0x010101);
    SetBounds(0, 0, 100, 100);
}

int TColorBar::RowOf(int p) const
{
    if (!hasTrack())
        return -1;
    // Integer mapping of 255..0 down the track. With Height 100 the track is 92 high: p = 255
    // gives row 4, and p = 0 gives row 96.
    return (Height() - 2 * FMargin) * (255 - p) / 255 + FMargin;
}

int TColorBar::PositionAt(int y) const
{
    // A bar no higher than its two margins has no track to map a press on.
    if (!hasTrack())
        return -1;
    // The inverse of RowOf, clamped so that presses above or below the track give 255 or 0. With
    // Height 100, y = 4 gives 255 and y = 96 gives 0.
    return std::clamp(255 - (y - FMargin) * 255 / (Height() - 2 * FMargin), 0, 255);
}

TColor TColorBar::trackColour(int row) const
{
    // The index falls from 255 at the top margin and can leave 0..255 on rows outside the track,
    // so it is clamped before reading the table.
    const int index = 255 - (row - FMargin) * 255 / (Height() - FMargin);
    return FColors[std::clamp(index, 0, 255)];
}

void TColorBar::SetPosition(int v)
{
    // The old marker is erased first, because EraseMarker finds its row from FPosition.
    EraseMarker();
    FPosition = std::clamp(v, 0, 255);
    DrawMarker();
}

void TColorBar::RepaintGradient()
{
    // SendMessage is synchronous: WndProc catches the message and runs PaintGradient before this
    // returns.
    SendMessage(Handle(), kPaintGradientMessage, 0, 0);
}

void TColorBar::WndProc(TMessage& m)
{
    if (m.Msg == kPaintGradientMessage) {
        PaintGradient();
        return;
    }
    TColorPickControl::WndProc(m);
}

void TColorBar::Paint()
{
    const int m = FMargin, W = Width(), H = Height();
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = clBtnFace;
    Canvas->FillRect(ClientRect());
    RepaintGradient();
    if (!hasTrack())
        return;
    const TPen saved = *Canvas->Pen;
    Canvas->Pen->Style = psSolid;
    Canvas->Pen->Width = 1;
    Canvas->Pen->Mode = pmCopy;
    Canvas->Pen->Color = clBtnShadow;
    // A frame one pixel outside the track: shadow along the left and top, highlight along the
    // right and bottom.
    Canvas->MoveTo(m - 1, H - m + 1);
    Canvas->LineTo(m - 1, m - 1);
    Canvas->LineTo(W - m - 5, m - 1);
    Canvas->Pen->Color = clBtnHighlight;
    Canvas->LineTo(W - m - 5, H - m + 1);
    Canvas->LineTo(m - 1, H - m + 1);
    *Canvas->Pen = saved;
}

void TColorBar::PaintGradient()
{
    if (!hasTrack())
        return;
    const int m = FMargin, W = Width(), H = Height();
    const TPen saved = *Canvas->Pen;
    Canvas->Pen->Style = psSolid;
    Canvas->Pen->Width = 1;
    Canvas->Pen->Mode = pmCopy;
    // One line per row, from the top margin to H - m inclusive, stopping six pixels short of the
    // right margin to leave room for the pointer.
    for (int i = m; i <= H - m; ++i) {
        Canvas->Pen->Color = trackColour(i);
        Canvas->MoveTo(m, i);
        Canvas->LineTo(W - m - 6, i);
    }
    *Canvas->Pen = saved;
    // The lines have painted over the marker's row, so the marker is drawn again.
    DrawMarker();
}

void TColorBar::drawPointer(int y)
{
    const int d = Width() - FMargin;
    const TPoint outline[] = {{d - 4, y}, {d - 1, y - 3}, {d - 1, y + 3}, {d - 4, y}};
    const TPoint inner[] = {{d - 3, y}, {d - 2, y - 1}, {d - 2, y + 2}};
    Canvas->Polyline(outline, 4);
    Canvas->Polyline(inner, 3);
}

void TColorBar::DrawMarker()
{
    if (!hasTrack())
        return;
    const int y = RowOf(FPosition);
    const TPen saved = *Canvas->Pen;
    Canvas->Pen->Color = clBlack;
    Canvas->Pen->Style = psSolid;
    Canvas->Pen->Width = 1;
    Canvas->Pen->Mode = pmCopy;
    drawPointer(y);
    // The dotted line is drawn not-XOR so it shows against any ramp colour.
    Canvas->Pen->Mode = pmNotXor;
    Canvas->Pen->Style = psDot;
    Canvas->MoveTo(FMargin, y);
    Canvas->LineTo(Width() - FMargin - 6, y);
    *Canvas->Pen = saved;
}

void TColorBar::EraseMarker()
{
    if (!hasTrack())
        return;
    const int y = RowOf(FPosition);
    const TPen saved = *Canvas->Pen;
    // Erasing paints over instead of inverting: the pointer in the button face, then the row again
    // in its track colour.
    Canvas->Pen->Color = clBtnFace;
    Canvas->Pen->Style = psSolid;
    Canvas->Pen->Width = 1;
    Canvas->Pen->Mode = pmCopy;
    drawPointer(y);
    Canvas->Pen->Color = trackColour(y);
    Canvas->MoveTo(FMargin, y);
    Canvas->LineTo(Width() - FMargin - 6, y);
    *Canvas->Pen = saved;
}

void TColorBar::pick(int, int y)
{
    // The column plays no part. A -1 from a bar without a track leaves the position unchanged.
    const int v = PositionAt(y);
    if (v >= 0)
        SetPosition(v);
}
