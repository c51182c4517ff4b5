// Line glyphs of the skin generator: small drawings in a 16 x 16 design box that say what a
// button does (a folder for "Open"), scaled into any rectangle.
#pragma once
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

// Draws in a 16 x 16 design box mapped onto r.
class Glyph {
public:
    Glyph(QPainter& p, const QRectF& r, const QColor& c);
    ~Glyph();

    void line(double x1, double y1, double x2, double y2);
    void rect(double x, double y, double w, double h, bool filled = false);
    void ellipse(double cx, double cy, double rx, double ry, bool filled = false);
    void arc(double cx, double cy, double radius, int startDeg, int spanDeg);
    void poly(std::initializer_list<QPointF> points, bool closed, bool filled = false);
    void arrowHead(double x, double y, double dx, double dy);
    void arrow(double x1, double y1, double x2, double y2);
    void text(const QString& t, double size, bool bold = false, bool italic = false);
    void dashed(bool on);
    void width(double w);

    // Recurring pictures.
    void folder(double x, double y, double w, double h);
    void page(double x, double y, double w, double h);
    void magnifier(double cx, double cy, double radius);
    void brush(double x, double y);
    void picture(double x, double y, double w, double h);

private:
    QPainter& p_;
    QColor colour_;
    double width_ = 1.4;
    bool dashed_ = false;
    void applyPen();
};

// The glyph of a button or icon by its part name; false when the name has none.
bool drawGlyph(QPainter& p, const QRectF& r, const QString& name, const QColor& colour);
