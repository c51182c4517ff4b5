// Lines, polylines, ellipses and arcs on a canvas, and the system colours.
#include "platform/vcl/Graphics.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>

COLORREF GetSysColor(int index)
{
    switch (index) {
    case COLOR_MENU: return RGB(240, 240, 240);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_APPWORKSPACE: return RGB(171, 171, 171);
    case COLOR_HIGHLIGHT: return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    case COLOR_BTNSHADOW: return RGB(160, 160, 160);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    // An index without a case maps to 0, which is black.
    default: return 0;
    }
}

COLORREF ColorToRGB(TColor c)
{
    // A system colour carries its GetSysColor index in the low byte; any other colour keeps only
    // its low 24 bits, the red, green and blue bytes.
    if (c & clSystemColor)
        return GetSysColor(c & 0xFF);
    return COLORREF(c) & 0xFFFFFF;
}

namespace {

QColor qColorOf(TColor c)
{
    COLORREF r = ColorToRGB(c);
    return QColor(int(GetRValue(r)), int(GetGValue(r)), int(GetBValue(r)));
}

QPen qPenOf(const TPen& pen)
{
    // A clear pen, or a width of zero or less, becomes Qt's no-pen, which draws nothing.
    if (pen.Style == psClear || pen.Width <= 0)
        return QPen(Qt::NoPen);
    QPen p(qColorOf(pen.Color));
    p.setWidth(pen.Width);
    if (pen.Style == psDot)
        p.setStyle(Qt::DotLine);
    return p;
}

} // namespace

void TCanvas::MoveTo(int x, int y)
{
    penPos_ = TPoint(x, y);
}

void TCanvas::LineTo(int x, int y)
{
    const TPoint from = penPos_;
    // The pen position moves to the end even when nothing is drawn, so the next LineTo starts
    // there.
    penPos_ = TPoint(x, y);
    if (Pen->Style == psClear || Pen->Width <= 0 || from == penPos_)
        return;
    {
        QPainter p;
        if (!BeginPainter(p))
            return;
        if (Pen->Width == 1) {
            // Bresenham from the start, the end pixel left out, so that joined lines meet without
            // overdraw and a one-pixel frame ends where the device would end it. Pixels are
            // filled as unit squares, so that they stay crisp at any device pixel ratio; straight
            // runs go as one rectangle.
            const QColor colour = qColorOf(Pen->Color);
            const bool dotted = Pen->Style == psDot;
            if (Pen->Mode == pmNotXor)
                p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
            int x0 = from.X, y0 = from.Y;
            // Integer Bresenham with dy kept negative. From (0,0) to (3,1): dx=3, dy=-1, err=2,
            // and the steps plot (0,0), (1,0) and (2,1), stopping on reaching (3,1) without
            // plotting it.
            const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
            const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
            int err = dx + dy;
            // With a dotted pen this flips every step, so every other pixel is plotted, starting
            // with the first.
            bool on = true;
            QRect run;
            auto flush = [&] {
                if (!run.isNull())
                    p.fillRect(run, colour);
                run = QRect();
            };
            while (x0 != x || y0 != y) {
                if (on) {
                    const QRect dot(x0, y0, 1, 1);
                    const QRect joined = run.united(dot);
                    // The dot extends the run when the union stays one pixel thick and grows by
                    // exactly one pixel; a diagonal step fails this test and starts a new run. In
                    // the example, (0,0) and (1,0) go as one 2x1 rectangle and (2,1) starts
                    // another. Dotted pixels never merge.
                    if (!dotted && !run.isNull() && (joined.width() == 1 || joined.height() == 1) &&
                        joined.width() * joined.height() == run.width() * run.height() + 1)
                        run = joined;
                    else {
                        flush();
                        run = dot;
                    }
                }
                if (dotted)
                    on = !on;
                const int e2 = 2 * err;
                if (e2 >= dy) {
                    err += dy;
                    x0 += sx;
                }
                if (e2 <= dx) {
                    err += dx;
                    y0 += sy;
                }
            }
            // Paints the last run, which the loop leaves unpainted.
            flush();
        } else {
            QPen pen = qPenOf(*Pen);
            // Wider lines go to Qt as one stroke with round ends.
            pen.setCapStyle(Qt::RoundCap);
            if (Pen->Mode == pmNotXor)
                p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
            p.setPen(pen);
            p.drawLine(from.X, from.Y, x, y);
        }
    }
    Changed();
}

void TCanvas::Polyline(const TPoint* points, int count)
{
    // Null points, or fewer than two, draw nothing and leave the pen position alone.
    if (!points || count < 2)
        return;
    // The pen position is restored afterwards, so Polyline does not move it.
    const TPoint keep = penPos_;
    MoveTo(points[0].X, points[0].Y);
    for (int i = 1; i < count; ++i)
        LineTo(points[i].X, points[i].Y);
    penPos_ = keep;
}

void TCanvas::Ellipse(const TRect& r)
{
    // Rectangles less than two pixels wide or high draw nothing.
    if (r.Width() < 2 || r.Height() < 2)
        return;
    {
        QPainter p;
        if (!BeginPainter(p))
            return;
        p.setPen(qPenOf(*Pen));
        if (Brush->Style == bsClear)
            p.setBrush(Qt::NoBrush);
        else
            p.setBrush(qColorOf(Brush->Color));
        // Width and height lose one pixel, so the outline stays inside r's exclusive right and
        // bottom edges.
        p.drawEllipse(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
    }
    Changed();
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    if (x2 - x1 < 2 || y2 - y1 < 2)
        return;
    // Angles are measured on the screen, y pointing down, so the sign of y is turned for the
    // counter-clockwise angle Qt takes.
    const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
    // For the box (0,0)-(10,10) the centre is (5,5); a point at (10,5) gives 0 degrees and one at
    // (5,0), above the centre, gives 90.
    const double start = std::atan2(cy - y3, x3 - cx) * 180.0 / M_PI;
    const double end = std::atan2(cy - y4, x4 - cx) * 180.0 / M_PI;
    double span = end - start;
    // Keeps the span in (0, 360]: equal start and end give a full ellipse, and start 90 with end 0
    // gives 270, drawn counter-clockwise from the start.
    while (span <= 0)
        span += 360.0;
    {
        QPainter p;
        if (!BeginPainter(p))
            return;
        p.setPen(qPenOf(*Pen));
        // Qt takes both angles in sixteenths of a degree, rounded here to the nearest.
        p.drawArc(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1), int(std::lround(start * 16)), int(std::lround(span * 16)));
    }
    Changed();
}
