// The metafile player: records of WMF and EMF files drawn with a QPainter into 32-bit pixels.
#include "platform/cximage/MetafilePicture.h"

#include "platform/win32/QtApplication.h"

#include <QFont>
#include <QGuiApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Compared with the first four bytes of a WMF file to detect the extra placeable header.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint32_t kEmfSignature = 0x464D4520; // " EMF"
// Sides above this are refused; pictureSide returns one more than it so that load rejects a huge
// claim.
constexpr int kMaxSide = 16384;
// Saves past this count are ignored, including the painter save, so the DC and painter stacks stay
// the same depth.
constexpr size_t kMaxSavedStates = 1024;

// A picture side from a frame or bounds in the file: 0 for nothing usable, and anything past the
// largest side we draw stays past it, so that a huge claim is refused rather than wrapped round.
int pictureSide(double v)
{
    // The negated test also turns NaN into 0: 0.5 gives 0, 300.7 gives 300, and 20000 gives 16385.
    if (!(v >= 1)) return 0;
    return v > kMaxSide ? kMaxSide + 1 : int(v);
}

// Little-endian reads inside one record; a read past its end gives 0.
struct Record {
    // The record's first byte and its length; every read below is checked against n.
    const uint8_t* p = nullptr;
    size_t n = 0;
    // A read that does not fit wholly gives 0: with n = 6, u32(4) is 0.
    uint32_t u32(size_t at) const { return at + 4 <= n ? uint32_t(p[at]) | (uint32_t(p[at + 1]) << 8) | (uint32_t(p[at + 2]) << 16) | (uint32_t(p[at + 3]) << 24) : 0; }
    int32_t s32(size_t at) const { return int32_t(u32(at)); }
    uint16_t u16(size_t at) const { return at + 2 <= n ? uint16_t(p[at] | (p[at + 1] << 8)) : 0; }
    int16_t s16(size_t at) const { return int16_t(u16(at)); }
    uint8_t u8(size_t at) const { return at < n ? p[at] : 0; }
    // Written as bytes <= n - at so that a huge at or bytes cannot wrap the sum.
    bool has(size_t at, size_t bytes) const { return at <= n && bytes <= n - at; }
};

// The low byte is red, then green, then blue; the top byte is ignored.
QColor colorRef(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// applyPen treats style 5 as no pen and uses the low four bits of the others to pick a dash
// pattern.
struct PenSpec {
    int style = 0;          // PS_SOLID
    double width = 0;       // logical units; 0 is one pixel
    QColor color = Qt::black;
};
// applyBrush treats style 1 as hollow and style 2 with hatch 0 to 5 as a hatch pattern; everything
// else fills solid.
struct BrushSpec {
    int style = 0;          // BS_SOLID
    QColor color = Qt::white;
    int hatch = 0;
};
struct FontSpec {
    // In logical units; text() uses 12 pixels when it is 0 and otherwise the absolute mapped
    // height.
    double height = 0;
    int weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    int escapement = 0;     // tenths of a degree
    QString face = "Arial";
};
// One slot of the object table; Empty marks a slot that storeFree may reuse and is what
// DELETEOBJECT leaves behind.
struct GdiObject {
    enum Kind { Empty, Pen, Brush, Font } kind = Empty;
    PenSpec pen;
    BrushSpec brush;
    FontSpec font;
};

// The drawing state that save() copies whole: mapping, selected objects, text settings and current
// position.
struct DcState {
    // Mode 1 maps one unit to one pixel, modes 2 to 6 use fixed units per inch, mode 7 keeps the
    // aspect ratio, and any other mode scales by the extents on each axis.
    int mapMode = 1;
    double winOrgX = 0, winOrgY = 0, winExtX = 1, winExtY = 1;
    double vpOrgX = 0, vpOrgY = 0, vpExtX = 1, vpExtY = 1;
    PenSpec pen;
    BrushSpec brush;
    FontSpec font;
    QColor textColor = Qt::black, bkColor = Qt::white;
    int bkMode = 2;         // OPAQUE
    int textAlign = 0;
    int polyFill = 1;       // ALTERNATE
    double curX = 0, curY = 0;
};

class Player {
public:
    // The table size is clamped to 0 to 65535 slots, whatever the header claims.
    Player(QPainter& painter, bool enhanced, double refDpi, int objects)
        : painter_(painter), enhanced_(enhanced), refDpi_(refDpi), table_(size_t(std::clamp(objects, 0, 65535)))
    {
    }

    // Maps the reference device onto the output (EMF frames).
    void setBase(double sx, double sy, double ox, double oy) { bsx_ = sx, bsy_ = sy, box_ = ox, boy_ = oy; }
    // draw() sets the WMF window-to-viewport mapping through this before playing any record.
    DcState& dc() { return dc_; }
    // Both players return false only at the EMF end record, which stops the loop in draw().
    bool playWmf(const Record& r);
    bool playEmf(const Record& r);

private:
    // Fixed modes give pixels per unit from refDpi_: mode 2 at 96 dpi is 96 / 254, about 0.378.
    // Other modes take viewport extent over window extent, with 1 for a zero window extent.
    double scaleX() const
    {
        switch (dc_.mapMode) {
        case 1: return 1;
        case 2: return refDpi_ / 254;
        case 3: return refDpi_ / 2540;
        case 4: return refDpi_ / 100;
        case 5: return refDpi_ / 1000;
        case 6: return refDpi_ / 1440;
        default: break;
        }
        double sx = dc_.winExtX != 0 ? dc_.vpExtX / dc_.winExtX : 1, sy = dc_.winExtY != 0 ? dc_.vpExtY / dc_.winExtY : 1;
        // Mode 7 uses the smaller magnitude on both axes with each axis's own sign: window 100 x
        // 200 onto viewport 50 x 50 gives 0.5 and 0.25, so 0.25 for both.
        return dc_.mapMode == 7 ? std::copysign(std::min(std::fabs(sx), std::fabs(sy)), sx) : sx;
    }
    double scaleY() const
    {
        // In the fixed modes y is negated because their y grows upwards.
        if (dc_.mapMode >= 2 && dc_.mapMode <= 6) return -scaleX(); // y grows upwards
        if (dc_.mapMode == 1) return 1;
        double sx = dc_.winExtX != 0 ? dc_.vpExtX / dc_.winExtX : 1, sy = dc_.winExtY != 0 ? dc_.vpExtY / dc_.winExtY : 1;
        return dc_.mapMode == 7 ? std::copysign(std::min(std::fabs(sx), std::fabs(sy)), sy) : sy;
    }
    QPointF map(double x, double y) const
    {
        // Window to viewport first, then the base transform that setBase gives.
        double dx = (x - dc_.winOrgX) * scaleX() + dc_.vpOrgX;
        double dy = (y - dc_.winOrgY) * scaleY() + dc_.vpOrgY;
        // Device coordinates are whole pixels, as on a device context.
        return QPointF(std::round(dx * bsx_ + box_), std::round(dy * bsy_ + boy_));
    }
    // Normalized so that a flipped axis still gives a rectangle with positive width and height.
    QRectF mapRect(double l, double t, double r, double b) const { return QRectF(map(l, t), map(r, b)).normalized(); }
    // Lengths use the x scale and heights the y scale, both as magnitudes, so a flipped axis never
    // gives a negative width.
    double mapLength(double v) const { return std::fabs(v * scaleX() * bsx_); }
    double mapHeight(double v) const { return std::fabs(v * scaleY() * bsy_); }

    void applyPen()
    {
        const PenSpec& p = dc_.pen;
        if (p.style == 5) {
            painter_.setPen(Qt::NoPen);
            return;
        }
        QPen pen(p.color);
        // The width is never below one pixel, so a zero-width pen draws as one pixel.
        pen.setWidthF(std::max(1.0, mapLength(p.width)));
        static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
        // Only exactly 5 means no pen; another style whose low four bits are 5 or more draws
        // solid.
        pen.setStyle((p.style & 15) < 5 ? styles[p.style & 15] : Qt::SolidLine);
        painter_.setPen(pen);
    }
    void applyBrush()
    {
        const BrushSpec& b = dc_.brush;
        if (b.style == 1) {
            painter_.setBrush(Qt::NoBrush);
            return;
        }
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern, Qt::BDiagPattern,
                                                 Qt::CrossPattern, Qt::DiagCrossPattern};
        // A hatch index outside 0 to 5 falls back to a solid fill in the brush colour.
        QBrush brush(b.color, b.style == 2 && b.hatch >= 0 && b.hatch < 6 ? hatches[b.hatch] : Qt::SolidPattern);
        painter_.setBrush(brush);
    }
    void shapes()
    {
        applyPen();
        applyBrush();
    }

    // The spec is copied, so deleting the slot later leaves what is selected unchanged; an Empty
    // slot changes nothing.
    void select(const GdiObject& o)
    {
        if (o.kind == GdiObject::Pen) dc_.pen = o.pen;
        if (o.kind == GdiObject::Brush) dc_.brush = o.brush;
        if (o.kind == GdiObject::Font) dc_.font = o.font;
    }
    void store(size_t slot, const GdiObject& o)
    {
        // An index outside the table is ignored.
        if (slot < table_.size()) table_[slot] = o;
    }
    // WMF objects go to the lowest free slot.
    void storeFree(const GdiObject& o)
    {
        // When no slot is free the object is dropped.
        for (auto& t : table_)
            if (t.kind == GdiObject::Empty) {
                t = o;
                return;
            }
    }
    void selectIndex(uint32_t index)
    {
        // In EMF the high bit marks a stock object rather than a table slot.
        if (enhanced_ && (index & 0x80000000u)) {
            selectStock(index & 0x7FFFFFFF);
            return;
        }
        if (index < table_.size()) select(table_[index]);
    }
    void selectStock(uint32_t stock)
    {
        static const int greys[] = {255, 192, 128, 64, 0};
        // Stock 0 to 4 are solid brushes from white to black, 5 a hollow brush, 6 a white pen, 7
        // the default black pen, 8 no pen, and 10 to 17 the default font; other numbers do
        // nothing.
        if (stock <= 4) dc_.brush = BrushSpec{0, QColor(greys[stock], greys[stock], greys[stock]), 0};
        else if (stock == 5) dc_.brush.style = 1;
        else if (stock == 6) dc_.pen = PenSpec{0, 0, Qt::white};
        else if (stock == 7) dc_.pen = PenSpec{};
        else if (stock == 8) dc_.pen.style = 5;
        else if (stock >= 10 && stock <= 17) dc_.font = FontSpec{};
    }

    void save()
    {
        // The DC state and the painter state are pushed together, so restore pops clipping and
        // transforms along with the DC.
        if (saved_.size() >= kMaxSavedStates) return;
        saved_.push_back(dc_);
        painter_.save();
    }
    void restore(int n)
    {
        // Negative: relative to the newest state; positive: the n-th saved state.
        size_t target = n < 0 ? (size_t(-int64_t(n)) <= saved_.size() ? saved_.size() - size_t(-int64_t(n)) : SIZE_MAX)
                              : (n >= 1 && size_t(n) <= saved_.size() ? size_t(n) - 1 : SIZE_MAX);
        if (target == SIZE_MAX) return;
        while (saved_.size() > target) {
            dc_ = saved_.back();
            saved_.pop_back();
            painter_.restore();
        }
    }

    // The first clip replaces the painter's full area; later ones narrow the clip.
    void clipIntersect(const QRectF& r) { painter_.setClipRect(r, painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip); }
    void clipExclude(const QRectF& r)
    {
        // With no clip yet, the whole viewport is the region that the rectangle is cut from,
        // widened to whole pixels.
        QRegion base = painter_.hasClipping() ? painter_.clipRegion() : QRegion(painter_.viewport());
        painter_.setClipRegion(base.subtracted(QRegion(r.toAlignedRect())));
    }

    void lineTo(double x, double y)
    {
        applyPen();
        // The current position is kept in logical units and mapped only when drawn.
        painter_.drawLine(map(dc_.curX, dc_.curY), map(x, y));
        dc_.curX = x;
        dc_.curY = y;
    }
    // Callers pass points that are already mapped; polyFill 2 fills by winding and any other value
    // fills odd-even.
    void polygon(const QPolygonF& poly, bool closed)
    {
        if (closed) {
            shapes();
            painter_.drawPolygon(poly, dc_.polyFill == 2 ? Qt::WindingFill : Qt::OddEvenFill);
        } else {
            applyPen();
            painter_.drawPolyline(poly);
        }
    }
    void polyPolygon(const std::vector<QPolygonF>& polys)
    {
        QPainterPath path;
        path.setFillRule(dc_.polyFill == 2 ? Qt::WindingFill : Qt::OddEvenFill);
        // Each polygon is closed so that every one is filled and outlined as a whole ring.
        for (const auto& p : polys) path.addPolygon(p), path.closeSubpath();
        shapes();
        painter_.drawPath(path);
    }
    // Points come in groups of three after the start point; leftover points are dropped, and the
    // curve is outlined but never filled.
    void bezier(const QPolygonF& pts, bool fromCurrent)
    {
        QPainterPath path;
        size_t i = 0;
        if (fromCurrent) {
            path.moveTo(map(dc_.curX, dc_.curY));
        } else {
            if (pts.isEmpty()) return;
            path.moveTo(pts[0]);
            i = 1;
        }
        for (; i + 2 < size_t(pts.size()); i += 3) path.cubicTo(pts[qsizetype(i)], pts[qsizetype(i + 1)], pts[qsizetype(i + 2)]);
        applyPen();
        painter_.setBrush(Qt::NoBrush);
        painter_.drawPath(path);
    }
    void arc(int kind, double l, double t, double r, double b, double xs, double ys, double xe, double ye)
    {
        QRectF box = mapRect(l, t, r, b);
        QPointF c = box.center(), s = map(xs, ys), e = map(xe, ye);
        // Angles run from the box centre to the start and end points, with y negated because
        // device y grows downwards while Qt's angles run counter-clockwise.
        double a1 = std::atan2(-(s.y() - c.y()), s.x() - c.x()) * 180 / M_PI;
        double a2 = std::atan2(-(e.y() - c.y()), e.x() - c.x()) * 180 / M_PI;
        double span = a2 - a1;
        // A span that is not positive wraps round: start 90 degrees, end 0 gives -90 and then 270,
        // and equal points give a full 360.
        if (span <= 0) span += 360;
        // Qt takes angles in sixteenths of a degree, so 90 degrees is 1440.
        int start = int(std::lround(a1 * 16)), length = int(std::lround(span * 16));
        if (kind == 0) {
            applyPen();
            painter_.drawArc(box, start, length);
        } else {
            shapes();
            kind == 1 ? painter_.drawPie(box, start, length) : painter_.drawChord(box, start, length);
        }
    }
    void text(double x, double y, const QString& s, bool useCurrent)
    {
        // Align bit 1 makes text start at the current position and then move it on.
        if (useCurrent || (dc_.textAlign & 1)) x = dc_.curX, y = dc_.curY;
        QFont font(dc_.font.face);
        double px = dc_.font.height != 0 ? mapHeight(dc_.font.height) : 12;
        font.setPixelSize(std::max(1, int(std::lround(px))));
        // Weights of 600 and above are drawn bold and everything below as normal.
        font.setWeight(dc_.font.weight >= 600 ? QFont::Bold : QFont::Normal);
        font.setItalic(dc_.font.italic);
        font.setUnderline(dc_.font.underline);
        font.setStrikeOut(dc_.font.strikeOut);
        QFontMetricsF m(font);
        double w = m.horizontalAdvance(s);
        QPointF at = map(x, y);
        int h = dc_.textAlign & 6, v = dc_.textAlign & 24;
        // Horizontal bits: 6 centres the text, 2 ends it at the point, and anything else starts it
        // there.
        double dx = h == 6 ? -w / 2 : h == 2 ? -w : 0;
        // Vertical bits: 24 puts the baseline on the point, 8 the bottom, and anything else the
        // top, by moving the baseline down by the ascent.
        double dy = v == 24 ? 0 : v == 8 ? -m.descent() : m.ascent();
        painter_.save();
        painter_.translate(at);
        // Escapement runs counter-clockwise in tenths of a degree while Qt rotates clockwise,
        // hence the sign.
        if (dc_.font.escapement) painter_.rotate(-dc_.font.escapement / 10.0);
        // The opaque background box covers the ascent and descent around the baseline.
        if (dc_.bkMode == 2) painter_.fillRect(QRectF(dx, dy - m.ascent(), w, m.height()), dc_.bkColor);
        painter_.setFont(font);
        painter_.setPen(dc_.textColor);
        painter_.drawText(QPointF(dx, dy), s);
        painter_.restore();
        // The advance goes back into logical units: 50 pixels at scale 0.5 move curX by 100; the
        // 1e-9 keeps a zero scale from dividing by zero.
        if (dc_.textAlign & 1) dc_.curX = x + w / std::max(1e-9, std::fabs(scaleX() * bsx_));
    }
    // A device-independent bitmap (header, palette, bits) drawn from its source part into dest.
    void dib(const Record& r, size_t at, size_t bitsAt, size_t bitsSize, const QRectF& dest, QRect src)
    {
        if (!r.has(at, 40)) return;
        uint32_t headerSize = r.u32(at);
        int32_t w = r.s32(at + 4), hs = r.s32(at + 8);
        unsigned bits = r.u16(at + 14);
        uint32_t compression = r.u32(at + 16), used = r.u32(at + 32);
        // A negative height marks rows stored top-down.
        int h = hs < 0 ? -hs : hs;
        if (headerSize < 40 || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || compression != 0) return;
        if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return;
        size_t colours = bits <= 8 ? (used && used < (1u << bits) ? used : (1u << bits)) : 0;
        size_t stride = ((size_t(w) * bits + 31) / 32) * 4;
        if (bitsAt == 0) bitsAt = at + headerSize + 4 * colours;
        // The palette and all rows must lie inside the record, and a stated bits size must cover
        // the rows.
        if (!r.has(at + headerSize, 4 * colours) || !r.has(bitsAt, stride * size_t(h)) || (bitsSize && bitsSize < stride * size_t(h))) return;
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = r.p + bitsAt + size_t(hs < 0 ? y : h - 1 - y) * stride;
            auto* out = reinterpret_cast<uint32_t*>(image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                size_t index = 0;
                switch (bits) {
                case 1: index = (row[x >> 3] >> (7 - (x & 7))) & 1; break;
                case 4: index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15; break;
                case 8: index = row[x]; break;
                case 24: out[x] = 0xFF000000u | uint32_t(row[3 * x]) | (uint32_t(row[3 * x + 1]) << 8) | (uint32_t(row[3 * x + 2]) << 16); continue;
                // Read through the record for its bounds check; the fourth byte is dropped, so
                // every pixel is opaque.
                default: out[x] = 0xFF000000u | (r.u32(size_t(row - r.p) + 4 * size_t(x)) & 0xFFFFFF); continue;
                }
                // Palette entries have their top byte replaced by full alpha; an index past the
                // palette gives opaque black.
                out[x] = index < colours ? 0xFF000000u | (r.u32(at + headerSize + 4 * index) & 0xFFFFFF) : 0xFF000000u;
            }
        }
        if (src.isEmpty()) src = image.rect();
        painter_.drawImage(dest, image, src);
    }

    QPainter& painter_;
    bool enhanced_;
    double refDpi_;
    std::vector<GdiObject> table_;
    DcState dc_;
    std::vector<DcState> saved_;
    // The base transform from setBase, applied after the window-to-viewport mapping; WMF playback
    // leaves it as the identity.
    double bsx_ = 1, bsy_ = 1, box_ = 0, boy_ = 0;
};

QString latin1(const Record& r, size_t at, size_t count)
{
    // A count reaching past the record is cut to the bytes left: n = 10, at = 6, count = 8 gives
    // 4.
    if (!r.has(at, count)) count = at < r.n ? r.n - at : 0;
    return QString::fromLatin1(reinterpret_cast<const char*>(r.p + at), qsizetype(count));
}

bool Player::playWmf(const Record& r)
{
    // A WMF record is a 4-byte size in words, a 2-byte function, then parameters, stored last
    // argument first, so y comes before x.
    uint16_t fn = r.u16(4);
    const size_t a = 6; // parameters
    switch (fn) {
    case 0x020B: dc_.winOrgY = r.s16(a), dc_.winOrgX = r.s16(a + 2); break;      // SETWINDOWORG
    case 0x020C: dc_.winExtY = r.s16(a), dc_.winExtX = r.s16(a + 2); break;      // SETWINDOWEXT
    case 0x0209: dc_.textColor = colorRef(r.u32(a)); break;                      // SETTEXTCOLOR
    case 0x0201: dc_.bkColor = colorRef(r.u32(a)); break;                        // SETBKCOLOR
    case 0x0102: dc_.bkMode = r.u16(a); break;                                   // SETBKMODE
    case 0x012E: dc_.textAlign = r.u16(a); break;                                // SETTEXTALIGN
    case 0x0106: dc_.polyFill = r.u16(a); break;                                 // SETPOLYFILLMODE
    case 0x001E: save(); break;                                                  // SAVEDC
    case 0x0127: restore(r.s16(a)); break;                                       // RESTOREDC
    case 0x02FA: {                                                               // CREATEPENINDIRECT
        GdiObject o;
        o.kind = GdiObject::Pen;
        // Style, the x width, then the colour at +6, skipping the unused y width.
        o.pen = PenSpec{r.u16(a), double(r.s16(a + 2)), colorRef(r.u32(a + 6))};
        storeFree(o);
        break;
    }
    case 0x02FC: {                                                               // CREATEBRUSHINDIRECT
        GdiObject o;
        o.kind = GdiObject::Brush;
        o.brush = BrushSpec{r.u16(a), colorRef(r.u32(a + 2)), r.u16(a + 6)};
        storeFree(o);
        break;
    }
    case 0x02FB: {                                                               // CREATEFONTINDIRECT
        GdiObject o;
        o.kind = GdiObject::Font;
        o.font.height = r.s16(a);
        o.font.escapement = r.s16(a + 4);
        o.font.weight = r.s16(a + 8);
        o.font.italic = r.u8(a + 10);
        o.font.underline = r.u8(a + 11);
        o.font.strikeOut = r.u8(a + 12);
        // The face name is read for at most 32 bytes and stops at the first zero.
        size_t face = a + 18, len = 0;
        while (len < 32 && r.has(face + len, 1) && r.u8(face + len)) ++len;
        if (len) o.font.face = latin1(r, face, len);
        storeFree(o);
        break;
    }
    case 0x0142:                                                                 // DIBCREATEPATTERNBRUSH
    case 0x01F9:                                                                 // CREATEPALETTE
    case 0x06FF: {                                                               // CREATEREGION
        // Objects that are not drawn with still take their slot, so later indices stay right.
        GdiObject o;
        o.kind = GdiObject::Brush;
        o.brush = dc_.brush;
        storeFree(o);
        break;
    }
    case 0x012D: selectIndex(r.u16(a)); break;                                   // SELECTOBJECT
    case 0x01F0:                                                                 // DELETEOBJECT
        // Emptying the slot lets storeFree reuse it for the next object made.
        if (r.u16(a) < table_.size()) table_[r.u16(a)] = GdiObject{};
        break;
    case 0x0214: dc_.curY = r.s16(a), dc_.curX = r.s16(a + 2); break;            // MOVETO
    case 0x0213: lineTo(r.s16(a + 2), r.s16(a)); break;                          // LINETO
    case 0x0325:                                                                 // POLYLINE
    case 0x0324: {                                                               // POLYGON
        size_t n = r.u16(a);
        QPolygonF poly;
        // The loop stops at the end of the record even when the count claims more points.
        for (size_t i = 0; i < n && r.has(a + 2 + 4 * i, 4); ++i) poly << map(r.s16(a + 2 + 4 * i), r.s16(a + 4 + 4 * i));
        polygon(poly, fn == 0x0324);
        break;
    }
    case 0x0538: {                                                               // POLYPOLYGON
        // The polygon count, then one point count per polygon, then all the points: with 2
        // polygons the points start at a + 6.
        size_t count = r.u16(a), at = a + 2 + 2 * count;
        std::vector<QPolygonF> polys;
        for (size_t k = 0; k < count && r.has(a + 2 + 2 * k, 2); ++k) {
            QPolygonF poly;
            size_t n = r.u16(a + 2 + 2 * k);
            for (size_t i = 0; i < n && r.has(at, 4); ++i, at += 4) poly << map(r.s16(at), r.s16(at + 2));
            polys.push_back(poly);
        }
        polyPolygon(polys);
        break;
    }
    case 0x041B:                                                                 // RECTANGLE
        shapes();
        // The parameters run bottom, right, top, left, so left is read last at a + 6.
        painter_.drawRect(mapRect(r.s16(a + 6), r.s16(a + 4), r.s16(a + 2), r.s16(a)));
        break;
    case 0x0418:                                                                 // ELLIPSE
        shapes();
        painter_.drawEllipse(mapRect(r.s16(a + 6), r.s16(a + 4), r.s16(a + 2), r.s16(a)));
        break;
    case 0x061C: {                                                               // ROUNDRECT
        shapes();
        QRectF box = mapRect(r.s16(a + 10), r.s16(a + 8), r.s16(a + 6), r.s16(a + 4));
        // The record gives the corner ellipse's width and height, and halving them gives Qt's
        // radii.
        painter_.drawRoundedRect(box, mapLength(r.s16(a + 2)) / 2, mapHeight(r.s16(a)) / 2);
        break;
    }
    case 0x0817:                                                                 // ARC
    case 0x081A:                                                                 // PIE
    case 0x0830:                                                                 // CHORD
        arc(fn == 0x0817 ? 0 : fn == 0x081A ? 1 : 2, r.s16(a + 14), r.s16(a + 12), r.s16(a + 10), r.s16(a + 8),
            r.s16(a + 6), r.s16(a + 4), r.s16(a + 2), r.s16(a));
        break;
    case 0x0521: {                                                               // TEXTOUT
        // The string is padded to an even length, so 5 characters take 6 bytes, with y at a + 8
        // and x at a + 10.
        size_t count = r.u16(a), padded = (count + 1) & ~size_t(1);
        text(r.s16(a + 2 + padded + 2), r.s16(a + 2 + padded), latin1(r, a + 2, count), false);
        break;
    }
    case 0x0A32: {                                                               // EXTTEXTOUT
        double y = r.s16(a), x = r.s16(a + 2);
        size_t count = r.u16(a + 4), options = r.u16(a + 6), at = a + 8;
        // Option 2 or 4 means a rectangle of four 16-bit values follows, but only option 2 fills
        // it.
        if (options & 6) {
            // ETO_OPAQUE fills the rectangle with the background colour.
            if (options & 2) painter_.fillRect(mapRect(r.s16(at), r.s16(at + 2), r.s16(at + 4), r.s16(at + 6)), dc_.bkColor);
            at += 8;
        }
        text(x, y, latin1(r, at, count), false);
        break;
    }
    case 0x0416: clipIntersect(mapRect(r.s16(a + 6), r.s16(a + 4), r.s16(a + 2), r.s16(a))); break; // INTERSECTCLIPRECT
    case 0x0415: clipExclude(mapRect(r.s16(a + 6), r.s16(a + 4), r.s16(a + 2), r.s16(a))); break;   // EXCLUDECLIPRECT
    case 0x0F43: {                                                               // STRETCHDIB
        // The destination is given as x, y, width and height, and the bitmap header follows the
        // parameters at a + 22.
        QRectF dest = QRectF(map(r.s16(a + 20), r.s16(a + 18)), map(r.s16(a + 20) + r.s16(a + 16), r.s16(a + 18) + r.s16(a + 14))).normalized();
        dib(r, a + 22, 0, 0, dest, QRect(r.s16(a + 12), r.s16(a + 10), r.s16(a + 8), r.s16(a + 6)));
        break;
    }
    case 0x0B41: {                                                               // DIBSTRETCHBLT
        QRectF dest = QRectF(map(r.s16(a + 18), r.s16(a + 16)), map(r.s16(a + 18) + r.s16(a + 14), r.s16(a + 16) + r.s16(a + 12))).normalized();
        dib(r, a + 20, 0, 0, dest, QRect(r.s16(a + 10), r.s16(a + 8), r.s16(a + 6), r.s16(a + 4)));
        break;
    }
    default: break; // records this player does not know are skipped
    }
    return true;
}

bool Player::playEmf(const Record& r)
{
    // An EMF record is a 4-byte type, a 4-byte size, then parameters from byte 8.
    uint32_t type = r.u32(0);
    const size_t a = 8;
    auto rect = [&](size_t at) { return mapRect(r.s32(at), r.s32(at + 4), r.s32(at + 8), r.s32(at + 12)); };
    // Polygon records carry a 16-byte bounds rectangle first, so the count sits at a + 16 and the
    // points start at a + 20.
    auto points32 = [&](size_t countAt, size_t at) {
        QPolygonF poly;
        size_t n = r.u32(countAt);
        for (size_t i = 0; i < n && r.has(at + 8 * i, 8); ++i) poly << map(r.s32(at + 8 * i), r.s32(at + 8 * i + 4));
        return poly;
    };
    auto points16 = [&](size_t countAt, size_t at) {
        QPolygonF poly;
        size_t n = r.u32(countAt);
        for (size_t i = 0; i < n && r.has(at + 4 * i, 4); ++i) poly << map(r.s16(at + 4 * i), r.s16(at + 4 * i + 2));
        return poly;
    };
    switch (type) {
    // The end record returns false so that draw() stops reading.
    case 14: return false;                                                       // EOF
    case 9: dc_.winExtX = r.s32(a), dc_.winExtY = r.s32(a + 4); break;           // SETWINDOWEXTEX
    case 10: dc_.winOrgX = r.s32(a), dc_.winOrgY = r.s32(a + 4); break;          // SETWINDOWORGEX
    case 11: dc_.vpExtX = r.s32(a), dc_.vpExtY = r.s32(a + 4); break;            // SETVIEWPORTEXTEX
    case 12: dc_.vpOrgX = r.s32(a), dc_.vpOrgY = r.s32(a + 4); break;            // SETVIEWPORTORGEX
    case 17: dc_.mapMode = int(r.u32(a)); break;                                 // SETMAPMODE
    case 18: dc_.bkMode = int(r.u32(a)); break;                                  // SETBKMODE
    case 19: dc_.polyFill = int(r.u32(a)); break;                                // SETPOLYFILLMODE
    case 22: dc_.textAlign = int(r.u32(a)); break;                               // SETTEXTALIGN
    case 24: dc_.textColor = colorRef(r.u32(a)); break;                          // SETTEXTCOLOR
    case 25: dc_.bkColor = colorRef(r.u32(a)); break;                            // SETBKCOLOR
    case 27: dc_.curX = r.s32(a), dc_.curY = r.s32(a + 4); break;                // MOVETOEX
    case 54: lineTo(r.s32(a), r.s32(a + 4)); break;                              // LINETO
    case 33: save(); break;                                                      // SAVEDC
    case 34: restore(r.s32(a)); break;                                           // RESTOREDC
    case 30: clipIntersect(rect(a)); break;                                      // INTERSECTCLIPRECT
    case 29: clipExclude(rect(a)); break;                                        // EXCLUDECLIPRECT
    case 38: {                                                                   // CREATEPEN
        GdiObject o;
        o.kind = GdiObject::Pen;
        // Slot index, style, x width, then the colour at +16, skipping the y width.
        o.pen = PenSpec{int(r.u32(a + 4)), double(r.s32(a + 8)), colorRef(r.u32(a + 16))};
        store(r.u32(a), o);
        break;
    }
    case 95: {                                                                   // EXTCREATEPEN
        GdiObject o;
        o.kind = GdiObject::Pen;
        // The low byte of the pen style, the width, and the colour; the slot index comes first as
        // for the other objects.
        o.pen = PenSpec{int(r.u32(a + 20) & 0xFF), double(r.u32(a + 24)), colorRef(r.u32(a + 32))};
        store(r.u32(a), o);
        break;
    }
    case 39: {                                                                   // CREATEBRUSHINDIRECT
        GdiObject o;
        o.kind = GdiObject::Brush;
        o.brush = BrushSpec{int(r.u32(a + 4)), colorRef(r.u32(a + 8)), int(r.u32(a + 12))};
        store(r.u32(a), o);
        break;
    }
    case 82: {                                                                   // EXTCREATEFONTINDIRECTW
        GdiObject o;
        o.kind = GdiObject::Font;
        size_t lf = a + 4;
        o.font.height = r.s32(lf);
        o.font.escapement = r.s32(lf + 8);
        o.font.weight = r.s32(lf + 16);
        o.font.italic = r.u8(lf + 20);
        o.font.underline = r.u8(lf + 21);
        o.font.strikeOut = r.u8(lf + 22);
        QString face;
        // The face name is read as up to 32 UTF-16 units and stops at the first zero.
        for (size_t i = 0; i < 32 && r.has(lf + 28 + 2 * i, 2) && r.u16(lf + 28 + 2 * i); ++i) face += QChar(r.u16(lf + 28 + 2 * i));
        if (!face.isEmpty()) o.font.face = face;
        store(r.u32(a), o);
        break;
    }
    case 37: selectIndex(r.u32(a)); break;                                       // SELECTOBJECT
    case 40:                                                                     // DELETEOBJECT
        if (r.u32(a) < table_.size()) table_[r.u32(a)] = GdiObject{};
        break;
    case 3: polygon(points32(a + 16, a + 20), true); break;                      // POLYGON
    case 4: polygon(points32(a + 16, a + 20), false); break;                     // POLYLINE
    case 86: polygon(points16(a + 16, a + 20), true); break;                     // POLYGON16
    case 87: polygon(points16(a + 16, a + 20), false); break;                    // POLYLINE16
    case 85: bezier(points16(a + 16, a + 20), false); break;                     // POLYBEZIER16
    case 88: bezier(points16(a + 16, a + 20), true); break;                      // POLYBEZIERTO16
    case 89: {                                                                   // POLYLINETO16
        QPolygonF poly = points16(a + 16, a + 20);
        poly.prepend(map(dc_.curX, dc_.curY));
        polygon(poly, false);
        size_t n = r.u32(a + 16);
        // The current position becomes the last point, kept in logical units.
        if (n && r.has(a + 20 + 4 * (n - 1), 4)) dc_.curX = r.s16(a + 20 + 4 * (n - 1)), dc_.curY = r.s16(a + 22 + 4 * (n - 1));
        break;
    }
    case 91:                                                                     // POLYPOLYGON16
    case 7: {                                                                    // POLYPOLYGON
        bool small = type == 91;
        // The polygon count at a + 16, the total point count at a + 20 (unused), one count per
        // polygon from a + 24, and the points after those counts.
        size_t polys = r.u32(a + 16), at = a + 24 + 4 * polys;
        std::vector<QPolygonF> list;
        for (size_t k = 0; k < polys && r.has(a + 24 + 4 * k, 4); ++k) {
            QPolygonF poly;
            size_t n = r.u32(a + 24 + 4 * k);
            for (size_t i = 0; i < n && r.has(at, small ? 4 : 8); ++i, at += small ? 4 : 8)
                poly << (small ? map(r.s16(at), r.s16(at + 2)) : map(r.s32(at), r.s32(at + 4)));
            list.push_back(poly);
        }
        polyPolygon(list);
        break;
    }
    case 43: shapes(), painter_.drawRect(rect(a)); break;                        // RECTANGLE
    case 42: shapes(), painter_.drawEllipse(rect(a)); break;                     // ELLIPSE
    case 44:                                                                     // ROUNDRECT
        shapes();
        painter_.drawRoundedRect(rect(a), mapLength(r.s32(a + 16)) / 2, mapHeight(r.s32(a + 20)) / 2);
        break;
    case 45:                                                                     // ARC
    case 47:                                                                     // PIE
    case 46:                                                                     // CHORD
        arc(type == 45 ? 0 : type == 47 ? 1 : 2, r.s32(a), r.s32(a + 4), r.s32(a + 8), r.s32(a + 12), r.s32(a + 16),
            r.s32(a + 20), r.s32(a + 24), r.s32(a + 28));
        break;
    case 84: {                                                                   // EXTTEXTOUTW
        // The text record follows the bounds, graphics mode and scales, 28 bytes after the
        // parameters start.
        size_t t = a + 28;                                                       // the text record
        // The string offset counts from the start of the record, which is where r.p points.
        size_t count = r.u32(t + 8), offset = r.u32(t + 12), options = r.u32(t + 16);
        if (options & 2) painter_.fillRect(rect(t + 20), dc_.bkColor);
        QString s;
        for (size_t i = 0; i < count && r.has(offset + 2 * i, 2); ++i) s += QChar(r.u16(offset + 2 * i));
        text(r.s32(t), r.s32(t + 4), s, false);
        break;
    }
    case 81: {                                                                   // STRETCHDIBITS
        QRectF dest = QRectF(map(r.s32(a + 16), r.s32(a + 20)), map(r.s32(a + 16) + r.s32(a + 64), r.s32(a + 20) + r.s32(a + 68))).normalized();
        QRect src(r.s32(a + 24), r.s32(a + 28), r.s32(a + 32), r.s32(a + 36));
        // Offsets of the bitmap header and bits from the record start; when either is 0 nothing is
        // drawn.
        size_t bmi = r.u32(a + 40), bits = r.u32(a + 48), bitsSize = r.u32(a + 52);
        if (bmi && bits) dib(r, bmi, bits, bitsSize, dest, src);
        break;
    }
    default: break;
    }
    return true;
}

} // namespace

bool MetafilePicture::load(std::vector<uint8_t> bytes, std::string& error)
{
    // The bytes are kept for draw(), which plays the records again each time.
    bytes_ = std::move(bytes);
    Record f{bytes_.data(), bytes_.size()};
    width_ = height_ = 0;
    // An EMF starts with header record type 1 and has the signature at byte 40 inside a header of
    // at least 88 bytes.
    if (f.n >= 88 && f.u32(0) == 1 && f.u32(40) == kEmfSignature) {
        enhanced_ = true;
        firstRecord_ = f.u32(4);
        objects_ = f.u16(56);
        // Frame in 0.01 mm; the reference device in pixels and millimetres.
        double fl = f.s32(24), ft = f.s32(28), fr = f.s32(32), fb = f.s32(36);
        double devX = f.s32(72), devY = f.s32(76), mmX = f.s32(80), mmY = f.s32(84);
        // Pixels per millimetre of the reference device; without usable values, 96 dpi is assumed.
        double ppmmX = devX > 0 && mmX > 0 ? devX / mmX : 96 / 25.4, ppmmY = devY > 0 && mmY > 0 ? devY / mmY : 96 / 25.4;
        boxLeft_ = fl / 100 * ppmmX;
        boxTop_ = ft / 100 * ppmmY;
        boxWidth_ = (fr - fl) / 100 * ppmmX;
        boxHeight_ = (fb - ft) / 100 * ppmmY;
        // The output is the frame at 96 dpi: a frame 2540 wide (25.4 mm) gives 96 pixels.
        width_ = pictureSide(std::round((fr - fl) / 100 * 96 / 25.4));
        height_ = pictureSide(std::round((fb - ft) / 100 * 96 / 25.4));
        if (width_ < 1 || height_ < 1) {
            // No frame: the bounds in reference pixels.
            boxLeft_ = f.s32(8), boxTop_ = f.s32(12);
            // Bounds are inclusive, so left 0 to right 99 gives 100.
            boxWidth_ = double(f.s32(16)) - boxLeft_ + 1, boxHeight_ = double(f.s32(20)) - boxTop_ + 1;
            width_ = pictureSide(std::trunc(boxWidth_)), height_ = pictureSide(std::trunc(boxHeight_));
        }
        // A first record offset outside the header or the file leaves width 0, which the check
        // below refuses.
        if (firstRecord_ < 88 || firstRecord_ > f.n) width_ = 0;
    } else {
        enhanced_ = false;
        size_t at = 0;
        bool placeable = f.u32(0) == kPlaceableKey;
        if (placeable) {
            // The box in file units and the units per inch, 1440 when 0; 1440 units at 1440 per
            // inch give 96 pixels.
            double l = f.s16(6), t = f.s16(8), r = f.s16(10), b = f.s16(12);
            double inch = f.u16(14) ? f.u16(14) : 1440;
            boxLeft_ = l, boxTop_ = t, boxWidth_ = r - l, boxHeight_ = b - t;
            width_ = int(std::lround(std::fabs(r - l) * 96 / inch));
            height_ = int(std::lround(std::fabs(b - t) * 96 / inch));
            // The standard header follows the 22-byte placeable header.
            at = 22;
        }
        uint16_t type = f.u16(at), headerWords = f.u16(at + 2), version = f.u16(at + 4);
        // The standard header is 18 bytes long, of type 1 or 2, 9 words long, with one of two
        // versions.
        if (!f.has(at, 18) || (type != 1 && type != 2) || headerWords != 9 || (version != 0x100 && version != 0x300)) {
            error = "wmf: not a metafile";
            return false;
        }
        // The object count in the header sizes the WMF object table.
        objects_ = f.u16(at + 10);
        firstRecord_ = at + 18;
        if (!placeable) {
            // Without the placeable header the window box of the records gives the size.
            bool ext = false;
            // Records are walked without drawing: the last window origin wins, and only the first
            // window extent counts.
            for (size_t p = firstRecord_; f.has(p, 6);) {
                uint32_t words = f.u32(p);
                uint16_t fn = f.u16(p + 4);
                // A record under 3 words, one that runs past the file, or function 0 (the end)
                // stops the walk.
                if (words < 3 || !f.has(p, size_t(words) * 2) || fn == 0) break;
                if (fn == 0x020B) boxTop_ = f.s16(p + 6), boxLeft_ = f.s16(p + 8);
                if (fn == 0x020C && !ext) boxHeight_ = f.s16(p + 6), boxWidth_ = f.s16(p + 8), ext = true;
                p += size_t(words) * 2;
            }
            // Without any window extent the size stays 0 and the check below refuses the file.
            if (ext) width_ = int(std::fabs(boxWidth_)), height_ = int(std::fabs(boxHeight_));
        }
    }
    // A zero box would divide by zero in draw(), so it is refused here too.
    if (width_ < 1 || height_ < 1 || width_ > kMaxSide || height_ > kMaxSide || boxWidth_ == 0 || boxHeight_ == 0) {
        error = "metafile: no usable picture size";
        width_ = height_ = 0;
        return false;
    }
    return true;
}

namespace {

// Whether fonts and painting are at hand: the process's Qt application, which the platform layer
// makes on the main thread when a tool has none yet, on the offscreen platform where no display
// can be reached. A work thread of a process without one gets a failure, never a half-made one.
bool guiApplicationAvailable()
{
    ensureQtApplication();
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

// pixels must hold height_ rows of stride pixels each; a picture that never loaded draws nothing
// and still returns true.
bool MetafilePicture::draw(uint32_t* pixels, int stride) const
{
    if (width_ < 1) return true;
    if (!guiApplicationAvailable()) return false;
    ensureQtApplication();
    // The caller's buffer is painted in place; stride is in pixels, hence the factor of 4.
    QImage target(reinterpret_cast<uchar*>(pixels), width_, height_, qsizetype(stride) * 4, QImage::Format_ARGB32);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Areas that no record draws stay white.
    painter.fillRect(QRect(0, 0, width_, height_), Qt::white);
    Record f{bytes_.data(), bytes_.size()};
    if (enhanced_) {
        Player player(painter, true, 96, objects_ + 1);
        // Maps the reference-pixel box onto the output: a box 200 wide drawn 100 wide scales by
        // 0.5 and shifts by -left * 0.5.
        player.setBase(width_ / boxWidth_, height_ / boxHeight_, -boxLeft_ * width_ / boxWidth_, -boxTop_ * height_ / boxHeight_);
        for (size_t p = firstRecord_; f.has(p, 8);) {
            uint32_t size = f.u32(p + 4);
            // An EMF record must be at least 8 bytes, a multiple of 4, and lie inside the file, or
            // playing stops.
            if (size < 8 || (size & 3) || !f.has(p, size)) break;
            if (!player.playEmf(Record{f.p + p, size})) break;
            p += size;
        }
        return true;
    }
    Player player(painter, false, 96, objects_);
    DcState& dc = player.dc();
    // Any mode outside 1 to 7 scales each axis by its extents, which maps the window box onto the
    // whole output.
    dc.mapMode = 8;
    dc.winOrgX = boxLeft_, dc.winOrgY = boxTop_, dc.winExtX = boxWidth_, dc.winExtY = boxHeight_;
    dc.vpExtX = width_, dc.vpExtY = height_;
    for (size_t p = firstRecord_; f.has(p, 6);) {
        uint32_t words = f.u32(p);
        // A record under 3 words, one running past the file, or function 0 (the end record) stops
        // playing.
        if (words < 3 || !f.has(p, size_t(words) * 2) || f.u16(p + 4) == 0) break;
        player.playWmf(Record{f.p + p, size_t(words) * 2});
        p += size_t(words) * 2;
    }
    return true;
}
