// Line glyphs of the skin generator.
#include "tools/skingen/Glyphs.h"

#include <QFont>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

#include <cmath>
#include <functional>
#include <map>

// Saves the painter state and maps a 16 by 16 design grid onto r, so every drawing call below uses
// grid units. For r at (10, 10) sized 32 by 24, the scale is 2 by 1.5, and grid point (8, 8) lands
// at (26, 22). The destructor restores the saved state, so each Glyph's transform, pen, brush and
// font last only as long as the Glyph itself.
Glyph::Glyph(QPainter& p, const QRectF& r, const QColor& c) : p_(p), colour_(c)
{
    p_.save();
    p_.setRenderHint(QPainter::Antialiasing, true);
    p_.setRenderHint(QPainter::TextAntialiasing, true);
    p_.translate(r.topLeft());
    // The scale also applies to pen widths and font sizes, so strokes grow with r instead of
    // staying one device pixel wide.
    p_.scale(r.width() / 16.0, r.height() / 16.0);
    applyPen();
}

Glyph::~Glyph()
{
    p_.restore();
}

// The whole pen is rebuilt from colour_, width_ and dashed_, and the brush is reset to none. Each
// setter calls this, so a changed width or dash takes effect for every stroke that follows.
void Glyph::applyPen()
{
    QPen pen(colour_, width_, dashed_ ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Qt measures dash patterns in units of the pen width, so dashes stay in proportion when the
    // width changes.
    if (dashed_)
        pen.setDashPattern({1.5, 1.5});
    p_.setPen(pen);
    p_.setBrush(Qt::NoBrush);
}

void Glyph::dashed(bool on)
{
    dashed_ = on;
    applyPen();
}

void Glyph::width(double w)
{
    width_ = w;
    applyPen();
}

void Glyph::line(double x1, double y1, double x2, double y2)
{
    p_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void Glyph::rect(double x, double y, double w, double h, bool filled)
{
    // The brush is set only for this shape and then cleared, so later shapes are drawn as outlines
    // unless they ask for a fill themselves.
    p_.setBrush(filled ? QBrush(colour_) : QBrush(Qt::NoBrush));
    p_.drawRect(QRectF(x, y, w, h));
    p_.setBrush(Qt::NoBrush);
}

void Glyph::ellipse(double cx, double cy, double rx, double ry, bool filled)
{
    p_.setBrush(filled ? QBrush(colour_) : QBrush(Qt::NoBrush));
    p_.drawEllipse(QPointF(cx, cy), rx, ry);
    p_.setBrush(Qt::NoBrush);
}

void Glyph::arc(double cx, double cy, double radius, int startDeg, int spanDeg)
{
    // Qt measures arc angles in sixteenths of a degree, counter-clockwise from three o'clock. A
    // negative span therefore runs clockwise.
    p_.drawArc(QRectF(cx - radius, cy - radius, 2 * radius, 2 * radius), startDeg * 16, spanDeg * 16);
}

// The first point starts the path and each later point adds a segment from the point before it. An
// empty list gives an empty path. A closed path gets a segment back to its first point.
void Glyph::poly(std::initializer_list<QPointF> points, bool closed, bool filled)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& pt : points) {
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
    if (closed)
        path.closeSubpath();
    // The fill is painted before the outline is stroked, so the outline stays visible on top of
    // the filled area.
    if (filled)
        p_.fillPath(path, colour_);
    p_.drawPath(path);
}

// Draws an open V whose tip is at (x, y) and whose barbs sit 3 units back along the direction (dx,
// dy) and 2.4 units to each side. For arrow(8, 8, 15, 8), u is (1, 0) and the barbs land at (12,
// 10.4) and (12, 5.6). A zero direction draws nothing, which avoids dividing by zero.
void Glyph::arrowHead(double x, double y, double dx, double dy)
{
    const double len = std::hypot(dx, dy);
    if (len == 0)
        return;
    const double ux = dx / len, uy = dy / len;
    const double s = 3.0;
    poly({QPointF(x - ux * s - uy * s * 0.8, y - uy * s + ux * s * 0.8), QPointF(x, y),
          QPointF(x - ux * s + uy * s * 0.8, y - uy * s - ux * s * 0.8)},
         false);
}

void Glyph::arrow(double x1, double y1, double x2, double y2)
{
    line(x1, y1, x2, y2);
    // The head's direction is the segment from start to end, so it points at (x2, y2) whatever the
    // line's length.
    arrowHead(x2, y2, x2 - x1, y2 - y1);
}

// The text is always centred in the whole 16 by 16 grid and takes no position. The size is a pixel
// size in grid units and is truncated, so 8.5 becomes 8. The painter's scale then enlarges it
// along with the strokes.
void Glyph::text(const QString& t, double size, bool bold, bool italic)
{
    QFont font("DejaVu Sans");
    font.setPixelSize(int(size));
    font.setBold(bold);
    font.setItalic(italic);
    // No hinting is requested so the letter outlines follow the scaled transform rather than
    // snapping to unscaled pixel sizes.
    font.setHintingPreference(QFont::PreferNoHinting);
    p_.setFont(font);
    p_.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, t);
}

// The tab rises from y + 2 to y + 3.5 between 40% and 50% of the width. The line at y + 5.5 marks
// the front flap, so with h below 5.5 that line falls below the body.
void Glyph::folder(double x, double y, double w, double h)
{
    poly({QPointF(x, y + 2), QPointF(x + w * 0.4, y + 2), QPointF(x + w * 0.5, y + 3.5), QPointF(x + w, y + 3.5),
          QPointF(x + w, y + h), QPointF(x, y + h)},
         true);
    line(x, y + 5.5, x + w, y + 5.5);
}

void Glyph::page(double x, double y, double w, double h)
{
    // The outline cuts a 3-unit dog-ear off the top right corner. The second, open polyline draws
    // the fold inside that corner.
    poly({QPointF(x, y), QPointF(x + w - 3, y), QPointF(x + w, y + 3), QPointF(x + w, y + h), QPointF(x, y + h)}, true);
    poly({QPointF(x + w - 3, y), QPointF(x + w - 3, y + 3), QPointF(x + w, y + 3)}, false);
}

void Glyph::magnifier(double cx, double cy, double radius)
{
    // The lens uses the current width. The handle starts at 0.72 of the radius along the diagonal,
    // just past the rim, and reaches 1.7 of it. For radius 4.2 at (6.5, 6.5), it runs from about
    // (9.52, 9.52) to (13.64, 13.64).
    ellipse(cx, cy, radius, radius);
    width(2.2);
    line(cx + radius * 0.72, cy + radius * 0.72, cx + radius * 1.7, cy + radius * 1.7);
    // The width is left at 1.4 afterwards, whatever it was before the call, so any later strokes
    // in the same glyph use 1.4.
    width(1.4);
}

void Glyph::brush(double x, double y)
{
    // A brush from the top right down to the tip at (x, y).
    line(x + 10, y - 10, x + 4, y - 4);
    poly({QPointF(x + 4.5, y - 5.5), QPointF(x + 5.5, y - 4.5), QPointF(x + 2, y - 0.5), QPointF(x, y),
          QPointF(x + 0.5, y - 2)},
         true, true);
}

void Glyph::picture(double x, double y, double w, double h)
{
    // A frame, a mountain line across its lower part and a filled sun dot near the top right.
    rect(x, y, w, h);
    poly({QPointF(x + 1, y + h - 1), QPointF(x + w * 0.4, y + h * 0.45), QPointF(x + w * 0.65, y + h * 0.7),
          QPointF(x + w * 0.8, y + h * 0.55), QPointF(x + w - 1, y + h - 1)},
         false);
    ellipse(x + w * 0.72, y + h * 0.28, 1.2, 1.2, true);
}

namespace {

using Draw = std::function<void(Glyph&)>;

// Draws an arc of radius 5.5 around the grid centre, starting at twelve o'clock, with an arrow
// head at its far end. A clockwise turn uses a negative span, which Qt draws clockwise.
void turnArrow(Glyph& g, bool clockwise, double degrees)
{
    const double cx = 8, cy = 8, r = 5.5;
    const int start = clockwise ? 90 : 90;
    const int span = clockwise ? -int(degrees) : int(degrees);
    g.arc(cx, cy, r, start, span);
    const double end = (start + span) * M_PI / 180.0;
    // The sine is subtracted because screen y grows downward while arc angles grow
    // counter-clockwise. Clockwise 90 ends at angle 0, so the end point is (13.5, 8), the tangent
    // is (0, 1), and the head points down, matching a clockwise turn at three o'clock.
    const double ex = cx + r * std::cos(end), ey = cy - r * std::sin(end);
    const double tx = clockwise ? std::sin(end) : -std::sin(end);
    const double ty = clockwise ? std::cos(end) : -std::cos(end);
    g.arrowHead(ex, ey, tx, ty);
}

const std::map<QString, Draw>& glyphs()
{
    // The table is built once, on the first call, and later calls share it. Every lambda draws on
    // a fresh Glyph, so a width or dash it sets does not carry over into the next glyph. A name
    // given twice in this list would keep only its first entry.
    static const std::map<QString, Draw> table = {
        // Browser and files.
        {"ParentFolder", [](Glyph& g) { g.folder(1, 4, 14, 10); g.arrow(8, 12, 8, 6.5); }},
        {"Update", [](Glyph& g) { turnArrow(g, true, 300); }},
        {"Search", [](Glyph& g) { g.magnifier(6.5, 6.5, 4.2); }},
        {"Open", [](Glyph& g) { g.folder(1, 2, 14, 12); }},
        {"Print", [](Glyph& g) { g.rect(4, 1.5, 8, 4); g.rect(1.5, 5.5, 13, 6); g.rect(4, 9.5, 8, 5); }},
        {"SlideShow", [](Glyph& g) { g.rect(1.5, 2.5, 13, 9); g.poly({{6.5, 4.5}, {10.5, 7}, {6.5, 9.5}}, true, true); g.line(8, 11.5, 5, 14.5); g.line(8, 11.5, 11, 14.5); }},
        {"Copy", [](Glyph& g) { g.page(1.5, 1.5, 8, 10); g.page(6.5, 4.5, 8, 10); }},
        {"Move", [](Glyph& g) { g.page(1.5, 3, 7, 10); g.arrow(8, 8, 15, 8); }},
        {"Delete", [](Glyph& g) { g.line(3, 3, 13, 13); g.line(13, 3, 3, 13); }},
        {"TrashCan", [](Glyph& g) { g.line(2, 4, 14, 4); g.rect(6, 1.5, 4, 2.5); g.poly({{3.5, 4}, {4.5, 14.5}, {11.5, 14.5}, {12.5, 4}}, false); g.line(6.5, 6.5, 6.5, 12); g.line(9.5, 6.5, 9.5, 12); }},
        {"Rename", [](Glyph& g) { g.rect(1.5, 5, 13, 6); g.line(9, 3, 9, 13); g.line(7.5, 3, 10.5, 3); g.line(7.5, 13, 10.5, 13); }},
        {"View", [](Glyph& g) { g.rect(1.5, 1.5, 5.5, 5.5); g.rect(9, 1.5, 5.5, 5.5); g.rect(1.5, 9, 5.5, 5.5); g.rect(9, 9, 5.5, 5.5); }},
        {"Sort", [](Glyph& g) { g.arrow(4.5, 2, 4.5, 14); g.line(8, 4, 14, 4); g.line(8, 8, 12, 8); g.line(8, 12, 10, 12); }},
        {"Filter", [](Glyph& g) { g.poly({{1.5, 2.5}, {14.5, 2.5}, {9.5, 8.5}, {9.5, 14}, {6.5, 12.5}, {6.5, 8.5}}, true); }},
        {"Preferences", [](Glyph& g) { g.ellipse(8, 8, 3, 3); for (int i = 0; i < 8; ++i) { const double a = i * M_PI / 4; g.line(8 + 4.5 * std::cos(a), 8 + 4.5 * std::sin(a), 8 + 6.5 * std::cos(a), 8 + 6.5 * std::sin(a)); } }},
        // Main tool bar.
        {"New", [](Glyph& g) { g.page(3, 1.5, 10, 13); g.line(8, 6, 8, 11); g.line(5.5, 8.5, 10.5, 8.5); }},
        {"FileBrowser", [](Glyph& g) { g.folder(1, 1, 10, 8); g.magnifier(10.5, 10.5, 3); }},
        {"Save", [](Glyph& g) { g.poly({{1.5, 1.5}, {12, 1.5}, {14.5, 4}, {14.5, 14.5}, {1.5, 14.5}}, true); g.rect(4.5, 1.5, 7, 4.5); g.rect(4, 9, 8, 5.5); }},
        {"Undo", [](Glyph& g) { g.arc(8.5, 10, 5.5, 0, 180); g.line(14, 10, 14, 13.5); g.arrowHead(3, 11, 0, 1); }},
        {"Redo", [](Glyph& g) { g.arc(7.5, 10, 5.5, 0, 180); g.line(2, 10, 2, 13.5); g.arrowHead(13, 11, 0, 1); }},
        {"PicBrowser", [](Glyph& g) { g.picture(1.5, 1.5, 6, 6); g.picture(8.5, 1.5, 6, 6); g.picture(1.5, 8.5, 6, 6); g.picture(8.5, 8.5, 6, 6); }},
        {"LayerWin", [](Glyph& g) { g.poly({{8, 2}, {14.5, 5}, {8, 8}, {1.5, 5}}, true); g.poly({{1.5, 8}, {8, 11}, {14.5, 8}}, false); g.poly({{1.5, 11}, {8, 14}, {14.5, 11}}, false); }},
        {"OneClick", [](Glyph& g) { g.poly({{4, 2}, {4, 13}, {7, 10.5}, {9, 14.5}, {10.5, 13.8}, {8.5, 10}, {12, 10}}, true); }},
        {"FxBrCtr", [](Glyph& g) { g.ellipse(8, 8, 6, 6); g.poly({{8, 2}, {8, 14}}, false); g.arc(8, 8, 6, 90, 180); g.ellipse(5, 8, 1.5, 3, true); }},
        {"FxGamma", [](Glyph& g) { g.line(1.5, 14.5, 14.5, 14.5); g.line(1.5, 14.5, 1.5, 1.5); g.poly({{1.5, 14.5}, {4, 9}, {7, 5.5}, {10.5, 3.5}, {14.5, 2.5}}, false); }},
        {"FxRGB", [](Glyph& g) { g.ellipse(8, 5.5, 4, 4); g.ellipse(5.5, 10, 4, 4); g.ellipse(10.5, 10, 4, 4); }},
        {"AutoContrast", [](Glyph& g) { g.ellipse(8, 8, 6.5, 6.5); g.poly({{8, 1.5}, {8, 14.5}}, false); g.arc(8, 8, 6.5, 90, -180); g.poly({{8, 1.5}, {12, 3}, {14, 6}, {14.5, 8}, {14, 10}, {12, 13}, {8, 14.5}}, true, true); }},
        {"AutoColor", [](Glyph& g) { g.ellipse(8, 8, 6.5, 6.5); g.ellipse(5.5, 6, 1.3, 1.3, true); g.ellipse(10.5, 6, 1.3, 1.3, true); g.ellipse(8, 11, 1.3, 1.3, true); }},
        {"WhiteBalance", [](Glyph& g) { g.poly({{1.5, 14.5}, {5, 11}}, false); g.rect(4.5, 7.5, 4, 4); g.poly({{8.5, 7.5}, {13, 3}, {14, 4}, {9.5, 8.5}}, true); }},
        {"Warp", [](Glyph& g) { g.poly({{1.5, 4}, {5, 2}, {11, 6}, {14.5, 4}}, false); g.poly({{1.5, 8}, {5, 6}, {11, 10}, {14.5, 8}}, false); g.poly({{1.5, 12}, {5, 10}, {11, 14}, {14.5, 12}}, false); }},
        {"Penvara", [](Glyph& g) { g.brush(2, 14); g.poly({{9, 14}, {11, 11}, {13, 13}, {15, 10}}, false); }},
        {"FxBrowser", [](Glyph& g) { g.rect(1.5, 1.5, 13, 13); g.poly({{4, 11}, {6, 5}, {8, 9}, {10, 4}, {12, 11}}, false); }},
        {"Services", [](Glyph& g) { g.ellipse(8, 8, 6.5, 6.5); g.ellipse(8, 8, 3, 6.5); g.line(1.5, 8, 14.5, 8); }},
        {"Zoom100", [](Glyph& g) { g.text("1:1", 8.5, true); }},
        {"ZoomFit", [](Glyph& g) { g.rect(3.5, 3.5, 9, 9); g.arrow(8, 8, 2, 2); g.arrow(8, 8, 14, 14); }},
        // Tool option bar.
        {"Ok", [](Glyph& g) { g.width(2); g.poly({{2.5, 8.5}, {6.5, 12.5}, {13.5, 3.5}}, false); }},
        {"Cancel", [](Glyph& g) { g.width(2); g.line(3.5, 3.5, 12.5, 12.5); g.line(12.5, 3.5, 3.5, 12.5); }},
        {"SelNew", [](Glyph& g) { g.dashed(true); g.rect(2.5, 2.5, 11, 11); }},
        {"SelAdd", [](Glyph& g) { g.dashed(true); g.rect(1.5, 1.5, 8, 8); g.rect(6.5, 6.5, 8, 8); g.dashed(false); g.line(11.5, 9.5, 11.5, 13.5); g.line(9.5, 11.5, 13.5, 11.5); }},
        {"SelSub", [](Glyph& g) { g.dashed(true); g.rect(1.5, 1.5, 8, 8); g.rect(6.5, 6.5, 8, 8); g.dashed(false); g.line(9.5, 11.5, 13.5, 11.5); }},
        {"BrushDlg", [](Glyph& g) { g.ellipse(5, 5, 3.5, 3.5, true); g.ellipse(11.5, 5, 2.5, 2.5); g.ellipse(5, 12, 2, 2); g.ellipse(11.5, 12, 1.2, 1.2, true); }},
        {"Bold", [](Glyph& g) { g.text("B", 13, true); }},
        {"Italic", [](Glyph& g) { g.text("I", 13, false, true); }},
        {"Underline", [](Glyph& g) { g.text("U", 12); g.line(3.5, 14.5, 12.5, 14.5); }},
        {"Strikeout", [](Glyph& g) { g.text("S", 13); g.line(2.5, 8.5, 13.5, 8.5); }},
        {"TextAlignLeft", [](Glyph& g) { g.line(2, 3, 14, 3); g.line(2, 6.3, 10, 6.3); g.line(2, 9.6, 14, 9.6); g.line(2, 13, 9, 13); }},
        {"TextAlignCenter", [](Glyph& g) { g.line(2, 3, 14, 3); g.line(4, 6.3, 12, 6.3); g.line(2, 9.6, 14, 9.6); g.line(4.5, 13, 11.5, 13); }},
        {"TextAlignRight", [](Glyph& g) { g.line(2, 3, 14, 3); g.line(6, 6.3, 14, 6.3); g.line(2, 9.6, 14, 9.6); g.line(7, 13, 14, 13); }},
        // Tools.
        {"Mover", [](Glyph& g) { g.arrow(8, 8, 8, 1.5); g.arrow(8, 8, 8, 14.5); g.arrow(8, 8, 1.5, 8); g.arrow(8, 8, 14.5, 8); }},
        {"Zoom", [](Glyph& g) { g.magnifier(6.5, 6.5, 4.5); g.line(4.5, 6.5, 8.5, 6.5); g.line(6.5, 4.5, 6.5, 8.5); }},
        {"SelRect", [](Glyph& g) { g.dashed(true); g.rect(2.5, 3.5, 11, 9); }},
        {"SelEllipse", [](Glyph& g) { g.dashed(true); g.ellipse(8, 8, 6, 4.5); }},
        {"SelLasso", [](Glyph& g) { g.dashed(true); g.poly({{3, 9}, {2.5, 5}, {6, 2.5}, {11, 3}, {14, 6}, {12, 10}, {7, 10.5}, {4.5, 9.5}}, false); g.dashed(false); g.poly({{4.5, 9.5}, {4, 12}, {6, 14.5}}, false); }},
        {"SelMagnLasso", [](Glyph& g) { g.dashed(true); g.poly({{3, 9}, {2.5, 5}, {6, 2.5}, {11, 3}, {14, 6}, {12, 10}, {7, 10.5}}, false); g.dashed(false); g.arc(5, 12.5, 2.5, 180, 180); g.line(2.5, 12.5, 2.5, 10.5); g.line(7.5, 12.5, 7.5, 10.5); }},
        {"SelPaint", [](Glyph& g) { g.dashed(true); g.ellipse(9, 6.5, 5, 4.5); g.dashed(false); g.brush(1.5, 14.5); }},
        {"MagicWand", [](Glyph& g) { g.width(2); g.line(2, 14, 10, 6); g.width(1.2); g.line(12, 1.5, 12, 5.5); g.line(10, 3.5, 14, 3.5); g.line(13.5, 7.5, 15, 9); g.line(7.5, 2, 9, 3.5); }},
        {"Crop", [](Glyph& g) { g.poly({{4, 1}, {4, 12}, {15, 12}}, false); g.poly({{1, 4}, {12, 4}, {12, 15}}, false); }},
        {"Horizon", [](Glyph& g) { g.line(1, 11, 15, 5); g.dashed(true); g.line(1, 8, 15, 8); g.dashed(false); g.arc(8, 8, 4, 0, 22); }},
        {"Text", [](Glyph& g) { g.text("T", 14, true); }},
        {"RedEyes", [](Glyph& g) { g.poly({{1, 8}, {4, 4.5}, {8, 3.5}, {12, 4.5}, {15, 8}, {12, 11.5}, {8, 12.5}, {4, 11.5}}, true); g.ellipse(8, 8, 2.5, 2.5, true); }},
        {"Smooth", [](Glyph& g) { g.poly({{8, 1.5}, {12.5, 8}, {12.5, 10.5}, {10.5, 14}, {5.5, 14}, {3.5, 10.5}, {3.5, 8}}, true); }},
        {"Sharpen", [](Glyph& g) { g.poly({{8, 1}, {13.5, 14.5}, {2.5, 14.5}}, true); g.line(8, 5, 8, 14.5); }},
        {"Clone", [](Glyph& g) { g.rect(6, 1.5, 4, 5); g.rect(3, 6.5, 10, 3); g.line(2, 14.5, 14, 14.5); g.line(4, 12, 12, 12); }},
        {"FloodFill", [](Glyph& g) { g.poly({{2.5, 7}, {7.5, 2}, {13, 7.5}, {8, 12.5}}, true); g.poly({{13, 7.5}, {14.5, 11.5}, {14.5, 13}}, false); g.ellipse(14, 13, 1.2, 1.2, true); }},
        {"Gradient", [](Glyph& g) { g.rect(1.5, 3.5, 13, 9); for (int i = 0; i < 4; ++i) g.line(3 + i * 3, 4.5, 3 + i * 3, 11.5 - i * 2); }},
        {"Paint", [](Glyph& g) { g.brush(1.5, 14.5); }},
        {"Pen", [](Glyph& g) { g.poly({{1.5, 14.5}, {2.5, 11}, {11.5, 2}, {14, 4.5}, {5, 13.5}}, true); g.line(10, 3.5, 12.5, 6); }},
        {"Pipette", [](Glyph& g) { g.poly({{1.5, 14.5}, {2.5, 11.5}, {9, 5}, {11, 7}, {4.5, 13.5}}, true); g.poly({{9.5, 3}, {12.5, 1.5}, {14.5, 3.5}, {13, 6.5}}, true, true); }},
        // Object transforms.
        {"ObjectScale", [](Glyph& g) { g.rect(1.5, 6.5, 8, 8); g.dashed(true); g.rect(1.5, 1.5, 13, 13); g.dashed(false); g.arrow(8, 8, 13.5, 2.5); }},
        {"ObjectRotate", [](Glyph& g) { g.rect(4.5, 4.5, 7, 7); turnArrow(g, true, 270); }},
        {"ObjectSkew", [](Glyph& g) { g.poly({{5, 3}, {14.5, 3}, {11, 13}, {1.5, 13}}, true); }},
        {"ObjectDeformation", [](Glyph& g) { g.poly({{2, 2.5}, {13, 4.5}, {14.5, 13.5}, {3.5, 11.5}}, true); g.ellipse(2, 2.5, 1.2, 1.2, true); g.ellipse(13, 4.5, 1.2, 1.2, true); g.ellipse(14.5, 13.5, 1.2, 1.2, true); g.ellipse(3.5, 11.5, 1.2, 1.2, true); }},
        {"ObjectPerspective", [](Glyph& g) { g.poly({{5, 3}, {11, 3}, {14.5, 13.5}, {1.5, 13.5}}, true); }},
        {"ObjectRotate90Left", [](Glyph& g) { turnArrow(g, false, 90); g.rect(2.5, 9.5, 5, 5); }},
        {"ObjectRotate90Right", [](Glyph& g) { turnArrow(g, true, 90); g.rect(8.5, 9.5, 5, 5); }},
        {"ObjectRotate180", [](Glyph& g) { turnArrow(g, true, 180); g.text("180", 5); }},
        {"ObjectMirrorHorz", [](Glyph& g) { g.dashed(true); g.line(8, 1, 8, 15); g.dashed(false); g.poly({{6, 3}, {6, 13}, {1.5, 13}}, true); g.poly({{10, 3}, {10, 13}, {14.5, 13}}, true, true); }},
        {"ObjectMirrorVert", [](Glyph& g) { g.dashed(true); g.line(1, 8, 15, 8); g.dashed(false); g.poly({{3, 6}, {13, 6}, {13, 1.5}}, true); g.poly({{3, 10}, {13, 10}, {13, 14.5}}, true, true); }},
        {"ObjectRotateLeft", [](Glyph& g) { turnArrow(g, false, 45); g.line(8, 8, 8, 2.5); }},
        {"ObjectRotateRight", [](Glyph& g) { turnArrow(g, true, 45); g.line(8, 8, 8, 2.5); }},
        {"KeepAspectRatio", [](Glyph& g) { g.rect(1.5, 4, 13, 8); g.arrow(4, 8, 12, 8); g.arrowHead(4, 8, -1, 0); }},
        {"ObjectOrderOneUp", [](Glyph& g) { g.rect(1.5, 6.5, 8, 8); g.rect(6.5, 1.5, 8, 8, true); }},
        {"ObjectOrderOneDown", [](Glyph& g) { g.rect(6.5, 1.5, 8, 8, true); g.rect(1.5, 6.5, 8, 8); }},
        {"Color", [](Glyph& g) { g.rect(2.5, 2.5, 11, 11); }},
        {"Foreground", [](Glyph& g) { g.rect(6.5, 6.5, 8, 8); g.rect(1.5, 1.5, 8, 8, true); }},
        // Effect parameter panel.
        {"FastPreview", [](Glyph& g) { g.poly({{1, 8}, {4, 4.5}, {8, 3.5}, {12, 4.5}, {15, 8}, {12, 11.5}, {8, 12.5}, {4, 11.5}}, true); g.ellipse(8, 8, 2.2, 2.2); }},
        {"ResetParams", [](Glyph& g) { turnArrow(g, false, 300); }},
        // Icons.
        {"ArrowsUp", [](Glyph& g) { g.arrow(5, 14, 5, 2); g.arrow(11, 14, 11, 2); }},
        {"ArrowsRight", [](Glyph& g) { g.arrow(2, 5, 14, 5); g.arrow(2, 11, 14, 11); }},
        {"AlignLeft", [](Glyph& g) { g.line(1.5, 3.5, 14.5, 3.5); g.line(1.5, 7.5, 9.5, 7.5); g.line(1.5, 11.5, 12.5, 11.5); }},
        {"AlignCenter", [](Glyph& g) { g.line(1.5, 3.5, 14.5, 3.5); g.line(4.5, 7.5, 11.5, 7.5); g.line(3, 11.5, 13, 11.5); }},
        {"AlignRight", [](Glyph& g) { g.line(1.5, 3.5, 14.5, 3.5); g.line(6.5, 7.5, 14.5, 7.5); g.line(3.5, 11.5, 14.5, 11.5); }},
        {"RasterAlign", [](Glyph& g) { for (int y = 0; y < 4; ++y) for (int x = 0; x < 4; ++x) g.ellipse(2.5 + x * 3.7, 2.5 + y * 3.7, 0.8, 0.8, true); g.rect(4.5, 4.5, 7.4, 7.4); }},
        {"ZoomOut", [](Glyph& g) { g.magnifier(6.5, 6.5, 4.5); g.line(4.5, 6.5, 8.5, 6.5); }},
        {"Picture", [](Glyph& g) { g.picture(1.5, 2.5, 13, 11); }},
        {"Exit", [](Glyph& g) { g.poly({{9, 2}, {2, 2}, {2, 14}, {9, 14}}, false); g.arrow(6, 8, 14.5, 8); }},
        // Promotion panel.
        {"Manual", [](Glyph& g) { g.poly({{8, 3}, {2, 1.5}, {2, 13}, {8, 14.5}, {14, 13}, {14, 1.5}}, true); g.line(8, 3, 8, 14.5); }},
        {"Close", [](Glyph& g) { g.width(1.8); g.line(4, 4, 12, 12); g.line(12, 4, 4, 12); }},
        {"Upgrade", [](Glyph& g) { g.arrow(8, 14, 8, 2); g.line(3, 14, 13, 14); }},
    };
    return table;
}

} // namespace

// Resolves the name through one level of aliases, then through the table. An alias target is not
// looked up again as an alias. For example, ZoomIn draws the Zoom glyph. An unknown name returns
// false.
bool drawGlyph(QPainter& p, const QRectF& r, const QString& name, const QColor& colour)
{
    // Parts that show the same thing under another name.
    static const std::map<QString, QString> aliases = {
        {"Printer", "Print"}, {"Tool", "Preferences"}, {"WholePic", "ZoomFit"}, {"PaintBrush", "Paint"},
        {"Arrange", "PicBrowser"}, {"PageSize", "ZoomFit"}, {"ZoomIn", "Zoom"}};
    // The lookup happens before any Glyph is built, so for an unknown name the painter's state is
    // not saved or changed at all.
    const auto alias = aliases.find(name);
    const auto& table = glyphs();
    const auto it = table.find(alias == aliases.end() ? name : alias->second);
    if (it == table.end())
        return false;
    // g goes out of scope at the return, which restores the painter state saved when the glyph
    // began drawing.
    Glyph g(p, r, colour);
    it->second(g);
    return true;
}
