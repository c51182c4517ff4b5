// The pictures of the task assistant's pages. Each is drawn small and plain, in the colours of
// the program's skins: the three step badges and one sketch per job the templates show.
#include "tools/skingen/TutorArt.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

// Draws each picture of the task assistant's pages with a QPainter into a transparent ARGB image
// and returns it as PNG bytes. png does the painting and encoding for every picture. photo paints
// the landscape card that landscape then hands to an extra drawing step. tutorArt gathers every
// picture, each as an EffectArtFile named below Media/Tutor/, in a fixed order: the three badges
// first, then one sketch per job.
const QColor kInk(0x3a, 0x46, 0x57);
const QColor kAccent(0x2f, 0x7f, 0xd0);
const QColor kPaper(0xfa, 0xfb, 0xfc);
const QColor kSky(0xb8, 0xd8, 0xf2);
const QColor kGrass(0x7c, 0xb3, 0x5c);

// The painter lives in its own block so that painting has ended when the image is saved. The image
// starts transparent, so anything draw leaves unpainted stays clear in the PNG.
QByteArray png(int w, int h, const std::function<void(QPainter&)>& draw)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A framed card of a landscape photo, the ground most sketches are drawn on.
void photo(QPainter& p, const QRectF& r)
{
    // Coordinates are fractions of r, so one card serves every size. For the 120 by 60 pictures r
    // is (0.5, 0.5, 119, 59), and the sun sits at about (95.7, 15.3) with a radius of 5.9. The
    // hills keep 1 pixel inside the rounded outline.
    p.setPen(QPen(kInk, 1));
    p.setBrush(kSky);
    p.drawRoundedRect(r, 3, 3);
    QPainterPath hills;
    hills.moveTo(r.left() + 1, r.bottom() - 1);
    hills.lineTo(r.left() + 1, r.top() + r.height() * 0.65);
    hills.quadTo(r.left() + r.width() * 0.35, r.top() + r.height() * 0.35, r.left() + r.width() * 0.6,
                 r.top() + r.height() * 0.6);
    hills.quadTo(r.left() + r.width() * 0.8, r.top() + r.height() * 0.45, r.right() - 1, r.top() + r.height() * 0.6);
    hills.lineTo(r.right() - 1, r.bottom() - 1);
    hills.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kGrass);
    p.drawPath(hills);
    p.setBrush(QColor(0xf6, 0xd3, 0x4a));
    p.drawEllipse(QPointF(r.right() - r.width() * 0.2, r.top() + r.height() * 0.25), r.height() * 0.1, r.height() * 0.1);
}

// A 24 by 24 accent disc with a darker rim and the number n centred in white. setPixelSize
// replaces the font's point size of 10, so the digit is 14 pixels high whatever the screen's
// resolution.
QByteArray badge(int n)
{
    return png(24, 24, [n](QPainter& p) {
        p.setPen(QPen(kAccent.darker(130), 1));
        p.setBrush(kAccent);
        p.drawEllipse(QRectF(1.5, 1.5, 21, 21));
        p.setPen(Qt::white);
        QFont f("DejaVu Sans", 10, QFont::Bold);
        f.setPixelSize(14);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QString::number(n));
    });
}

// Two quadratic curves from (6, 24) to (90, 24), with control points at y -6 and 54, make the
// almond of the lid. The iris has a radius of 14, the pupil of 7, red or near black, and a small
// white glint sits up and to the right.
QByteArray eye(bool red)
{
    return png(96, 48, [red](QPainter& p) {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(Qt::white);
        QPainterPath lid;
        lid.moveTo(6, 24);
        lid.quadTo(48, -6, 90, 24);
        lid.quadTo(48, 54, 6, 24);
        p.drawPath(lid);
        p.setBrush(QColor(0x6b, 0x8e, 0x5a));
        p.drawEllipse(QPointF(48, 24), 14, 14);
        p.setPen(Qt::NoPen);
        p.setBrush(red ? QColor(0xd8, 0x1e, 0x1e) : QColor(0x10, 0x10, 0x10));
        p.drawEllipse(QPointF(48, 24), 7, 7);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(52, 20), 2, 2);
    });
}

// w and h are captured by reference, which holds because png runs the painting before it returns.
// r is inset by half a pixel so the 1 pixel outline falls on whole pixels.
QByteArray landscape(int w, int h, const std::function<void(QPainter&, const QRectF&)>& extra)
{
    return png(w, h, [&](QPainter& p) {
        const QRectF r(0.5, 0.5, w - 1, h - 1);
        photo(p, r);
        extra(p, r);
    });
}

} // namespace

std::vector<EffectArtFile> tutorArt()
{
    const QString folder = "Media/Tutor/";
    std::vector<EffectArtFile> out;
    // Each file name is the folder prefix plus name, and the PNG bytes are moved into the list
    // rather than copied.
    auto add = [&](const char* name, QByteArray bytes) { out.push_back({folder + name, std::move(bytes)}); };
    for (int n = 1; n <= 3; ++n)
        add(qPrintable(QString("%1.png").arg(n)), badge(n));
    add("RedEye.png", eye(true));
    add("BlackEye.png", eye(false));
    add("OptColor.png", landscape(120, 60, [](QPainter& p, const QRectF& r) {
        // A colour cast over the left half, as before the correction.
        p.setPen(Qt::NoPen);
        // An alpha of 90 out of 255 leaves the hills and sky showing through the orange cast.
        p.setBrush(QColor(0xff, 0x9a, 0x20, 90));
        p.drawRect(QRectF(r.left() + 1, r.top() + 1, r.width() / 2 - 1, r.height() - 2));
    }));
    // A soft edge: a 5 pixel grey ring over a wider 9 pixel translucent ring of the same circle.
    // Sharpen2 draws the same circle as one crisp 3 pixel ink ring.
    add("Sharpen1.png", png(60, 60, [](QPainter& p) {
        p.setPen(QPen(QColor(0x8a, 0x93, 0xa0), 5));
        p.drawEllipse(QPointF(30, 30), 18, 18);
        p.setPen(QPen(QColor(0x8a, 0x93, 0xa0, 90), 9));
        p.drawEllipse(QPointF(30, 30), 18, 18);
    }));
    add("Sharpen2.png", png(60, 60, [](QPainter& p) {
        p.setPen(QPen(kInk, 3));
        p.drawEllipse(QPointF(30, 30), 18, 18);
    }));
    // The two halves differ only in where the dashed line sits: 6 pixels inside the right edge for
    // k == 0, and inside the left edge otherwise.
    for (int k = 0; k < 2; ++k) {
        const QByteArray bytes = landscape(60, 45, [k](QPainter& p, const QRectF& r) {
            p.setPen(QPen(kAccent, 2, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawLine(QPointF(k == 0 ? r.right() - 6 : r.left() + 6, r.top() + 2),
                       QPointF(k == 0 ? r.right() - 6 : r.left() + 6, r.bottom() - 2));
        });
        add(k == 0 ? "Panorama1.png" : "Panorama2.png", bytes);
    }
    // The wider card with nothing drawn on it.
    add("Panorama3.png", landscape(128, 45, [](QPainter&, const QRectF&) {}));
    add("RemoveScratches.png", landscape(120, 60, [](QPainter& p, const QRectF& r) {
        // Two translucent white lines stand for scratches, and an accent circle with a light fill
        // marks a spot on the first of them.
        p.setPen(QPen(QColor(255, 255, 255, 200), 1.2));
        p.drawLine(QPointF(r.left() + 14, r.top() + 8), QPointF(r.left() + 60, r.bottom() - 10));
        p.drawLine(QPointF(r.left() + 70, r.top() + 12), QPointF(r.left() + 90, r.top() + 30));
        p.setPen(QPen(kAccent, 2));
        p.setBrush(QColor(47, 127, 208, 60));
        p.drawEllipse(QPointF(r.left() + 40, r.top() + 30), 9, 9);
    }));
    add("Title.png", landscape(120, 60, [](QPainter& p, const QRectF& r) {
        QFont f("DejaVu Serif", 12, QFont::Bold);
        f.setPixelSize(16);
        p.setFont(f);
        // The shadow is the same text shifted by 1.5 pixels in translucent black, drawn before the
        // white text so that it shows only below and to the right.
        p.setPen(QColor(0, 0, 0, 110));
        p.drawText(r.translated(1.5, 1.5), Qt::AlignCenter, "Holiday");
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, "Holiday");
    }));
    add("Warp.png", png(120, 60, [](QPainter& p) {
        p.setPen(QPen(kInk, 1));
        for (int i = 0; i <= 6; ++i) {
            QPainterPath row, column;
            const double y = 5 + i * 8.3, x = 5 + i * 18.3;
            row.moveTo(5, y);
            row.cubicTo(40, y + (i - 3) * 2.5, 80, y - (i - 3) * 2.5, 115, y);
            column.moveTo(x, 5);
            column.cubicTo(x + (i - 3) * 3, 25, x - (i - 3) * 3, 35, x, 55);
            p.drawPath(row);
            p.drawPath(column);
        }
    }));
    add("Painting.png", landscape(120, 60, [](QPainter& p, const QRectF& r) {
        // Short strokes over the photo, the look the painting effect gives.
        p.setPen(QPen(QColor(255, 255, 255, 70), 3, Qt::SolidLine, Qt::RoundCap));
        // The positions come from fixed multiples taken modulo 108 and 48, which scatters the 24
        // strokes over the card the same way on every run. For i = 1 the stroke starts 43 pixels
        // right of and 29 pixels below the card's corner.
        for (int i = 0; i < 24; ++i) {
            const double x = r.left() + 6 + (i * 37) % 108, y = r.top() + 6 + (i * 23) % 48;
            p.drawLine(QPointF(x, y), QPointF(x + 6, y + 3));
        }
    }));
    return out;
}
