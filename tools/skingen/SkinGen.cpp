// The skin generator: draws every skin image, cursor and toolkit bitmap of the program and writes
// every skin description, from one table of parts per skin, so that descriptions and pictures
// cannot disagree. Run by the build on Qt's offscreen platform:
//   pm_skingen <bin folder>
// writes <bin>/resources/{rcdata,bitmap,cursor}/ and <bin>/skins/pm/classic/. The same input gives
// the same bytes on every run.
#include "tools/skingen/EffectArt.h"
#include "tools/skingen/TutorArt.h"
#include "model/text/BevelProfiles.h"
#include "tools/skingen/Glyphs.h"
#include "tools/skingen/SkinPalette.h"

#include <QBuffer>
#include <QConicalGradient>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <jpeglib.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using skinpal::Rgb;

// Converts a palette colour to a QColor with full opacity, so everything painted with it covers
// what lies beneath.
QColor qc(Rgb c)
{
    return QColor(c.r, c.g, c.b);
}

// Blends two palette colours channel by channel, a at t = 0 and b at t = 1, rounding to the
// nearest value. For example, a red of 0 blended toward 255 at t = 0.35 gives 89.25 + 0.5 = 89.75,
// which truncates to 89.
QColor mixc(Rgb a, Rgb b, double t)
{
    return QColor(int(a.r + (b.r - a.r) * t + 0.5), int(a.g + (b.g - a.g) * t + 0.5), int(a.b + (b.b - a.b) * t + 0.5));
}

// The single family that textFont asks for. The frame descriptions name their own caption font, so
// this family affects only pictures drawn here.
const QString kTextFont = "DejaVu Sans";

// ---- Files ------------------------------------------------------------------------------------

void writeBytes(const QString& path, const QByteArray& bytes)
{
    // Creates every missing parent folder first, so nested targets such as resources/rcdata/… can
    // be written into an empty bin folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Truncate keeps a shorter new file from carrying the tail of an older, longer one. A short
    // write counts as failure, and the exception reaches main, which reports it and returns 1.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// Baseline JPEG, quality 95, every component sampled 1 x 1, so that thin parts keep their colours.
QByteArray encodeJpeg(const QImage& source)
{
    // libjpeg reads packed rows of three bytes per pixel in R, G, B order, which is what
    // Format_RGB888 holds. Rows are handed over one at a time through constScanLine, so any
    // padding at the end of a Qt row is never read.
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The standard error manager handles libjpeg failures itself; no exception comes out of this
    // function for an encoder error.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // The library allocates the output buffer and fills out and size as it writes. The buffer is
    // malloc'ed memory, which is why free, not delete, releases it below.
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(rgb.width());
    cinfo.image_height = JDIMENSION(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // jpeg_set_defaults chooses the JPEG colour space from in_color_space, so the width, height,
    // component count and colour space must all be set before this call.
    jpeg_set_defaults(&cinfo);
    // The TRUE argument limits the quantisation tables to baseline values, so the result stays a
    // baseline JPEG.
    jpeg_set_quality(&cinfo, 95, TRUE);
    // Runs after jpeg_set_defaults to overwrite its sampling factors. With every component at 1 x
    // 1, chroma is not subsampled (4:4:4), so a one-pixel coloured line keeps its hue instead of
    // bleeding into its neighbours.
    for (int i = 0; i < cinfo.num_components; ++i) {
        cinfo.comp_info[i].h_samp_factor = 1;
        cinfo.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // jpeg_write_scanlines takes non-const rows, hence the cast; the encoder only reads them.
        // Each call writes one row and advances next_scanline, which ends the loop at
        // image_height.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The bytes are copied out before jpeg_destroy_compress and free release the buffer that out
    // points into.
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    jpeg_destroy_compress(&cinfo);
    free(out);
    return bytes;
}

// Encodes an image into memory through QImageWriter, used here with "BMP" for toolkit bitmaps and
// "PNG" for cursors. The buffer must be open before writing, and a failed write throws with the
// format name.
QByteArray encodeWith(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        throw std::runtime_error("cannot encode " + std::string(format));
    return bytes;
}

// ---- Sheets: a skin image with its parts --------------------------------------------------------

QString rectText(int l, int t, int r, int b)
{
    // The right and bottom values are the exclusive edges p + w and p + h. For example, a 24 x 24
    // part at (48, 25) is written as "(48,25,72,49)".
    return QString("(%1,%2,%3,%4)").arg(l).arg(t).arg(r).arg(b);
}

using PartPainter = std::function<void(QPainter&, const QRect&, int phase)>;

// One skin image together with the description entries for its parts. alloc packs parts left to
// right in shelves, put draws a part and can repeat its edges, and snippet, buttonSet and
// borderSet record named rectangles that description() writes as XML. Parts placed at fixed
// coordinates bypass alloc, so callers move the cursor past them with startRowAt.
class Sheet {
public:
    // An allocHeight of 0 means the whole image height. mainSkin and pictureWindowSkin pass half
    // the height so that alloc never places anything in the lower half, which holds the inactive
    // copies.
    Sheet(const QString& title, int w, int h, Rgb background, int allocHeight = 0)
        : title(title), image(w, h, QImage::Format_RGB32), allocHeight(allocHeight ? allocHeight : h)
    {
        image.fill(qc(background));
    }

    // Room for w x h pixels, left to right in rows, one pixel apart.
    QPoint alloc(int w, int h)
    {
        // When the part no longer fits in the current row, the next row starts one pixel below the
        // tallest part placed in this row.
        if (x + w > image.width()) {
            x = 0;
            y += shelf + 1;
            shelf = 0;
        }
        // Checked after the wrap, so a part wider than the whole image fails, and so does one
        // whose bottom would pass allocHeight. In mainSkin, with allocHeight 101, nothing
        // allocated can spill into the inactive half.
        if (x + w > image.width() || y + h > allocHeight)
            throw std::runtime_error(title.toStdString() + ": no room for a part of " + std::to_string(w) + " x " +
                                     std::to_string(h));
        const QPoint at(x, y);
        // Leaves one pixel of background between neighbours in a row. shelf remembers the tallest
        // part so far, which sets how far the next row drops.
        x += w + 1;
        shelf = std::max(shelf, h);
        return at;
    }
    // Sets the cursor to an explicit row and forgets the current shelf. Callers pass y + shelf + 2
    // to continue two pixels below the last row, or a fixed value such as 50 to skip parts that
    // were put by hand at fixed places.
    void startRowAt(int newY)
    {
        x = 0;
        y = newY;
        shelf = 0;
    }

    // Draws the part of w x h at p; with pad > 0 its edge pixels are repeated pad pixels outwards,
    // so that compression sees no foreign colours around a thin part.
    void put(QPoint p, int w, int h, int pad, const std::function<void(QPainter&, const QRect&)>& draw)
    {
        // Each part is painted in an image of its own, first filled with the sheet's pixel at p
        // (clamped inside the sheet). Pixels the drawer leaves untouched therefore match the sheet
        // there.
        QImage part(w, h, QImage::Format_RGB32);
        part.fill(image.pixel(std::min(p.x(), image.width() - 1), std::min(p.y(), image.height() - 1)));
        {
            QPainter painter(&part);
            draw(painter, QRect(0, 0, w, h));
        }
        // Walks the part plus pad pixels on every side. Clamping maps each outside position to the
        // nearest edge pixel, so a 1 x 33 strip with pad 8 becomes a 17 x 49 block in which each
        // row repeats its strip colour. Positions off the sheet are skipped.
        for (int yy = -pad; yy < h + pad; ++yy)
            for (int xx = -pad; xx < w + pad; ++xx) {
                const int tx = p.x() + xx, ty = p.y() + yy;
                if (tx < 0 || ty < 0 || tx >= image.width() || ty >= image.height())
                    continue;
                image.setPixel(tx, ty, part.pixel(std::clamp(xx, 0, w - 1), std::clamp(yy, 0, h - 1)));
            }
    }
    // Room for a part with its padding; answers where the part itself goes.
    QPoint allocPadded(int w, int h, int pad) { return alloc(w + 2 * pad, h + 2 * pad) + QPoint(pad, pad); }

    // Records one named rectangle in the rectText form; the caller must pass the same inner
    // position and size it drew at.
    void snippet(const QString& name, QPoint p, int w, int h)
    {
        snippets.push_back({name, rectText(p.x(), p.y(), p.x() + w, p.y() + h)});
    }
    // Writes the size followed by one position per phase, in phase order. For example, five 24 x
    // 24 phases from (0,0) give "(24,24):(0,0)(24,0)(48,0)(72,0)(96,0)".
    void buttonSet(const QString& name, int w, int h, const std::vector<QPoint>& phases)
    {
        QString text = QString("(%1,%2):").arg(w).arg(h);
        for (const QPoint& p : phases)
            text += QString("(%1,%2)").arg(p.x()).arg(p.y());
        buttons.push_back({name, text});
    }
    // Writes the size, then the active copy's position, then the inactive copy's position.
    void borderSet(const QString& name, int w, int h, QPoint active, QPoint inactive)
    {
        borders.push_back(
            {name, QString("(%1,%2):(%3,%4)(%5,%6)").arg(w).arg(h).arg(active.x()).arg(active.y()).arg(inactive.x()).arg(inactive.y())});
    }

    // Places and draws a set of `count` phases side by side; pad > 0 keeps each phase apart.
    std::vector<QPoint> phasesSideBySide(int w, int h, int count, int pad, const PartPainter& draw)
    {
        // Positions come back in phase order and go straight into buttonSet, so index i in the
        // draw callback is also the phase number.
        std::vector<QPoint> at;
        // Without padding the phases form one block of w * count that can never be split across
        // rows, and each phase sits directly against the next. With padding each phase gets its
        // own allocation, so a set may wrap onto a new row.
        if (pad == 0) {
            const QPoint p = alloc(w * count, h);
            for (int i = 0; i < count; ++i)
                at.push_back(p + QPoint(i * w, 0));
        } else {
            for (int i = 0; i < count; ++i)
                at.push_back(allocPadded(w, h, pad));
        }
        // put runs the callback at once, so capturing i by reference reads the current phase.
        for (int i = 0; i < count; ++i)
            put(at[i], w, h, pad, [&](QPainter& painter, const QRect& r) { draw(painter, r, i); });
        return at;
    }

    QString title;
    QImage image;
    int allocHeight;
    // alloc's cursor: the next free x and row top y, and the height of the tallest part in the
    // current row.
    int x = 0, y = 0, shelf = 0;
    // Entries written under IntValues, in insertion order; toolBarParts replaces the whole list.
    std::vector<std::pair<QString, int>> ints;
    std::vector<std::pair<QString, QString>> snippets, buttons, borders;
};

// The description: declaration, our comment, General (file skins), frame sections, then the maps.
QByteArray description(const Sheet& s, const QString& imageName, const QString& frame)
{
    // The sections come out in a fixed order: header, optional General, the frame fragment as
    // given, IntValues, Snippets, ButtonPhases, BorderPhases. The same sheet therefore always
    // yields the same bytes.
    QString t = "<?xml version=\"1.0\" standalone=\"no\" ?>\n";
    t += "<!-- PictoMender skin \"" + s.title + "\": made by the PictoMender skin generator (tools/skingen). -->\n";
    // An empty image name leaves out the General section. Built-in resource skins use this; skin
    // files name the JPEG they sit beside.
    if (!imageName.isEmpty())
        t += "<General>\n  <SkinImage>" + imageName + "</SkinImage>\n</General>\n";
    t += frame;
    // Writes one section, or nothing at all when it has no entries. arg(key, value) fills %1 in
    // both the opening and the closing tag, so each entry reads <Key>value</Key>.
    auto section = [&t](const char* name, const std::vector<std::pair<QString, QString>>& entries) {
        if (entries.empty())
            return;
        t += QString("<%1>\n").arg(name);
        for (const auto& [key, value] : entries)
            t += QString("  <%1>%2</%1>\n").arg(key, value);
        t += QString("</%1>\n").arg(name);
    };
    // Same layout as section, but with integer values, so it cannot share the lambda.
    if (!s.ints.empty()) {
        t += "<IntValues>\n";
        for (const auto& [key, value] : s.ints)
            t += QString("  <%1>%2</%1>\n").arg(key).arg(value);
        t += "</IntValues>\n";
    }
    section("Snippets", s.snippets);
    section("ButtonPhases", s.buttons);
    section("BorderPhases", s.borders);
    return t.toUtf8();
}

// ---- Painting ---------------------------------------------------------------------------------

void paintStrip(QPainter& p, const QRect& r, const skinpal::Strip& s)
{
    // The strip's shape chooses its direction: wider than tall paints one full-height column per
    // strip pixel, otherwise one full-width row. A 1 x 23 menu strip paints 23 rows, each as wide
    // as r, and a 1 x 1 strip counts as vertical.
    const bool alongX = s.width > s.height;
    const int n = alongX ? s.width : s.height;
    for (int i = 0; i < n; ++i) {
        const Rgb c = skinpal::stripColour(s, i);
        if (alongX)
            p.fillRect(QRect(r.left() + i, r.top(), 1, r.height()), qc(c));
        else
            p.fillRect(QRect(r.left(), r.top() + i, r.width(), 1), qc(c));
    }
}

// Looks up a named gradient of a skin image; inactive picks the inactive variant. A missing strip
// throws, which stops the whole run, so a renamed part cannot slip through silently.
const skinpal::Strip& strip(const char* file, const char* name, bool inactive = false)
{
    const skinpal::Strip* s = skinpal::findStrip(file, name, inactive);
    if (!s)
        throw std::runtime_error(std::string("no strip ") + file + " " + name);
    return *s;
}

// Our emblem: a rounded square lens with an accent iris and a light spark.
void emblem(QPainter& p, const QRectF& r)
{
    // save and restore keep the caller's pen, brush and render hints as they were.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The emblem is a square on the shorter side, centred in r, so a wide rectangle still gets an
    // undistorted lens.
    const double s = std::min(r.width(), r.height());
    const QRectF box(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    g.setColorAt(0, qc(skinpal::kFrameLight));
    g.setColorAt(1, qc(skinpal::kFrameDark));
    // Pen widths scale with the emblem but never drop below one pixel. The outline is s / 24 wide,
    // so a 96-pixel emblem gets a 4-pixel outline and a 14-pixel one gets 1.
    p.setPen(QPen(qc(skinpal::kFrameDark), std::max(1.0, s / 24)));
    p.setBrush(g);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), s * 0.22, s * 0.22);
    p.setPen(QPen(qc(skinpal::kGlyph), std::max(1.0, s / 14)));
    p.setBrush(qc(skinpal::kAccent));
    p.drawEllipse(box.center(), s * 0.3, s * 0.3);
    p.setPen(Qt::NoPen);
    p.setBrush(qc(skinpal::kFrameDark));
    p.drawEllipse(box.center(), s * 0.12, s * 0.12);
    p.setBrush(qc(skinpal::kGlyph));
    p.drawEllipse(box.center() + QPointF(-s * 0.1, -s * 0.1), s * 0.05, s * 0.05);
    p.restore();
}

// A button plate in its phase: 0 normal (the bar shows through), 1 mouse over, 2 pressed,
// 3 disabled, 4 down. dark: on a dark tool bar, else on the light panel.
void plate(QPainter& p, const QRect& r, int phase, bool dark, const skinpal::Strip* bar, int barOffset)
{
    // The background is painted first in every phase. Phases 0 and 3 get nothing else, so the
    // normal and disabled looks are just the bar or the panel.
    p.save();
    // On a dark bar with a gradient, the rows are copied from barOffset onwards. A 24-pixel button
    // sitting 4 rows down a 33-pixel bar thus matches the bar pixel for pixel.
    if (dark && bar) {
        for (int i = 0; i < r.height(); ++i)
            p.fillRect(QRect(r.left(), r.top() + i, r.width(), 1), qc(skinpal::stripColour(*bar, barOffset + i)));
    } else {
        p.fillRect(r, dark ? qc(skinpal::kBar) : qc(skinpal::kPanel));
    }
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    // Only hover (1), pressed (2) and down (4) get a plate: hover in a light grey, pressed in the
    // dark accent, down in the accent.
    if (phase == 1 || phase == 2 || phase == 4) {
        const Rgb fill = phase == 1 ? (dark ? skinpal::kPlateHover : Rgb{0xd8, 0xdb, 0xdf})
                                    : (phase == 2 ? skinpal::kAccentDark : skinpal::kAccent);
        p.setPen(QPen(qc(dark ? skinpal::kFrameDark : skinpal::kFrameLight), 1));
        p.setBrush(qc(fill));
        p.drawRoundedRect(box, 3, 3);
        // Antialiasing is turned off so that the highlight line lands on exactly one pixel row,
        // just inside the top edge and inset three pixels from each side to clear the rounded
        // corners.
        p.setRenderHint(QPainter::Antialiasing, false);
        // Hover uses the highlight colour, lightened more on the light panel. Pressed and down
        // blend their fill 35% toward white; see mixc.
        p.setPen(phase == 1 ? qc(skinpal::kHighlight).lighter(dark ? 110 : 160) : mixc(fill, {255, 255, 255}, 0.35));
        p.drawLine(r.left() + 3, r.top() + 1, r.right() - 3, r.top() + 1);
    }
    p.restore();
}

// Chooses the glyph colour for a phase: dimmed when disabled (3), white on the accent plates of
// pressed and down (2, 4), and the normal glyph colour otherwise, with separate colours for dark
// and light backgrounds.
QColor glyphColour(int phase, bool dark)
{
    if (phase == 3)
        return dark ? qc(skinpal::kGlyphDim) : QColor(0xa8, 0xab, 0xb0);
    if (phase == 2 || phase == 4)
        return QColor(255, 255, 255);
    return dark ? qc(skinpal::kGlyph) : qc(skinpal::kFrame);
}

// Centres a glyphSize square in r. For example, a 16-pixel glyph in a 24 x 24 button starts 4
// pixels in on each axis.
void glyphIn(QPainter& p, const QRect& r, const QString& name, const QColor& c, int glyphSize = 16)
{
    // For an odd difference the glyph box starts on a half pixel; a 16-pixel glyph in a 21-pixel
    // square starts at 2.5.
    const QRectF g(r.left() + (r.width() - glyphSize) / 2.0, r.top() + (r.height() - glyphSize) / 2.0, glyphSize, glyphSize);
    if (!drawGlyph(p, g, name, c))
        throw std::runtime_error("no glyph for " + name.toStdString());
}

// Tool-bar buttons: 24 x 24, five phases side by side, the bar's gradient behind the normal phase.
void toolButtons(Sheet& s, const QStringList& names, bool dark, const skinpal::Strip* bar)
{
    // Each name becomes a 120 x 24 block of five phases. Two blocks fit across a 242-pixel sheet
    // (120 + 1 + 120 = 241), which sets the sheet heights in fileSkins.
    for (const QString& name : names) {
        const auto at = s.phasesSideBySide(24, 24, 5, 0, [&](QPainter& p, const QRect& r, int phase) {
            // The offset (33 - 24) / 2 = 4 matches the ButtonOffsetX that toolBarParts writes, so
            // the plate repeats the gradient rows that lie behind the button.
            plate(p, r, phase, dark, bar, (33 - 24) / 2);
            if (name == "Color") {
                // The colour swatch button: the program paints the current colour inside the frame.
                p.fillRect(r.adjusted(5, 5, -5, -5), QColor(0, 0, 0));
                p.setPen(glyphColour(phase, dark));
                p.drawRect(r.adjusted(4, 4, -5, -5));
                return;
            }
            glyphIn(p, r, name, glyphColour(phase, dark));
        });
        s.buttonSet(name, 24, 24, at);
    }
}

// Sizes are in pixels, not points, so text keeps the same pixel height whatever DPI the offscreen
// platform reports.
QFont textFont(int pixels, bool bold)
{
    QFont f(kTextFont);
    f.setPixelSize(pixels);
    f.setBold(bold);
    // Hinting is not requested, so the glyph outlines depend less on the font rasteriser's
    // hinting.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// ---- The four built-in skins ------------------------------------------------------------------

struct Output {
    // main writes each name as given under resources/rcdata or skins/pm/classic, so a name carries
    // its own extension where one is wanted.
    QString name; // resource name or skin file name
    QByteArray bytes;
};

// Both kinds ship the sheet as a JPEG and a description. Only the destination list differs, and
// whether the description names its image.
void addSkin(std::vector<Output>& rc, std::vector<Output>& files, const Sheet& s, const QString& descName,
             const QString& jpgName, const QString& frame, bool builtIn)
{
    // Built-in skins are stored as resources whose description has no General section; skin files
    // name the JPEG stored next to them.
    if (builtIn) {
        rc.push_back({descName, description(s, "", frame)});
        rc.push_back({jpgName, encodeJpeg(s.image)});
    } else {
        files.push_back({descName, description(s, jpgName, frame)});
        files.push_back({jpgName, encodeJpeg(s.image)});
    }
}

// A caption button's glyph: minimize, maximize, restore, close.
void captionGlyph(QPainter& p, const QRect& r, const QString& kind, const QColor& c)
{
    // The glyph is chosen by suffix, so MaxChildMinimize and the others share the shapes; any name
    // that matches none of the three suffixes gets the close cross.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(c, 1));
    const int cx = r.left() + r.width() / 2, cy = r.top() + r.height() / 2;
    // Half the glyph size, at least 3. A 15-pixel button gives k = max(3, 7 - 3) = 4 around the
    // centre at left + 7; a 12-pixel button gives k = 3.
    const int k = std::max(3, r.width() / 2 - 3);
    if (kind.endsWith("Minimize")) {
        p.fillRect(QRect(cx - k, cy + k - 2, 2 * k + 1, 2), c);
    } else if (kind.endsWith("Maximize")) {
        p.drawRect(QRect(cx - k, cy - k, 2 * k, 2 * k));
        p.drawLine(cx - k, cy - k + 1, cx + k, cy - k + 1);
    } else if (kind.endsWith("Restore")) {
        p.drawRect(QRect(cx - k + 2, cy - k, 2 * k - 2, 2 * k - 2));
        // Hides the part of the back window that the front one overlaps, using the painter's
        // background colour, which captionButton sets to the plate's fill just before this call.
        p.fillRect(QRect(cx - k, cy - k + 2, 2 * k - 1, 2 * k - 1), p.background());
        p.drawRect(QRect(cx - k, cy - k + 2, 2 * k - 2, 2 * k - 2));
    } else {
        // Only the cross is antialiased; the 0.5 offsets put the diagonals on pixel centres, so
        // both strokes look alike.
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(c, 1.6));
        p.drawLine(QPointF(cx - k + 0.5, cy - k + 0.5), QPointF(cx + k + 0.5, cy + k + 0.5));
        p.drawLine(QPointF(cx + k + 0.5, cy - k + 0.5), QPointF(cx - k + 0.5, cy + k + 0.5));
    }
    p.restore();
}

// Caption button: on the title gradient when normal; hover and pressed plates.
void captionButton(QPainter& p, const QRect& r, int phase, const QString& kind, const skinpal::Strip& title,
                   int titleRow)
{
    // The title gradient is copied from titleRow onwards so that the corners outside the rounded
    // plate match the bar around the button. The values passed, 7 and 3, equal the ButtonOffsetTop
    // in the main and picture window frame descriptions.
    for (int i = 0; i < r.height(); ++i)
        p.fillRect(QRect(r.left(), r.top() + i, r.width(), 1), qc(skinpal::stripColour(title, titleRow + i)));
    // Phase 0 light plate, 1 hover colour, 2 accent; any other phase falls through to the light
    // plate.
    QColor fill = qc(skinpal::kFrameLight);
    if (phase == 1)
        fill = qc(skinpal::kCaptionHover);
    if (phase == 2)
        fill = qc(skinpal::kAccent);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(qc(skinpal::kFrameDark), 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    p.restore();
    // Must come before captionGlyph, because the restore glyph paints with the painter's
    // background.
    p.setBackground(fill);
    captionGlyph(p, r, kind, phase == 2 ? QColor(255, 255, 255) : qc(skinpal::kGlyph));
}

void mainSkin(std::vector<Output>& rc, std::vector<Output>& files)
{
    // The frame's parts in their active look, and the inactive one 101 pixels lower.
    constexpr int kInactive = 101;
    // 450 x 202, with alloc limited to the top 101 rows. The frame parts are drawn twice through
    // both(), the inactive copy 101 rows lower. The logo snippet, caption buttons, icon and menu
    // strip exist only in the top half.
    Sheet s("Main", 450, 2 * kInactive, skinpal::kFrame, kInactive);
    const skinpal::Strip& title = strip("JPG_MAIN", "GradientTitleBar");
    const skinpal::Strip& titleOff = strip("JPG_MAIN", "GradientTitleBar", true);
    // Draws one part in both looks at the same x, kInactive rows apart, with the same padding, so
    // borderSet can record at and at + (0, kInactive).
    auto both = [&](QPoint at, int w, int h, int pad, const std::function<void(QPainter&, const QRect&, bool active)>& draw) {
        s.put(at, w, h, pad, [&](QPainter& p, const QRect& r) { draw(p, r, true); });
        s.put(at + QPoint(0, kInactive), w, h, pad, [&](QPainter& p, const QRect& r) { draw(p, r, false); });
    };

    // The top-left corner: top border, title gradient, left border and our emblem.
    both({0, 0}, 90, 28, 0, [&](QPainter& p, const QRect&, bool active) {
        // Top border strip for rows 0–1, title gradient from row 2 (its row y - 2), then the left
        // border's four columns over rows 2–27. These sizes agree with BorderSize Left 4 and Top
        // 2.
        const skinpal::Strip& top = strip("JPG_MAIN", "Top", !active);
        const skinpal::Strip& left = strip("JPG_MAIN", "Left", !active);
        for (int y = 0; y < 28; ++y) {
            // Rows 0 and 1 come from the top border; every lower row reads the title strip two
            // rows earlier, so the title gradient starts at its own row 0.
            const Rgb c = y < 2 ? skinpal::stripColour(top, y) : skinpal::stripColour(active ? title : titleOff, y - 2);
            p.fillRect(QRect(0, y, 90, 1), qc(c));
        }
        // The left border strip is read along x here, one colour per column, painted over the
        // title rows.
        for (int x = 0; x < 4; ++x)
            p.fillRect(QRect(x, 2, 1, 26), qc(skinpal::stripColour(left, x)));
        emblem(p, QRectF(8, 4, 21, 21));
    });
    s.borderSet("TopLeft", 90, 28, {0, 0}, {0, kInactive});
    // The product-name banner on the title gradient, row for row as the bar beside it.
    both({90, 0}, 215, 26, 0, [&](QPainter& p, const QRect&, bool active) {
        // The banner's background is the title gradient, in the active or inactive variant.
        for (int y = 0; y < 26; ++y)
            p.fillRect(QRect(0, y, 215, 1), qc(skinpal::stripColour(active ? title : titleOff, y)));
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(textFont(17, true));
        p.setPen(qc(skinpal::kFrameDark));
        p.drawText(QRect(6, 0, 200, 26), Qt::AlignLeft | Qt::AlignVCenter, "PictoMender");
        // A short accent bar under the first letters; the inactive copy shows it dimmed.
        p.fillRect(QRect(8, 21, 24, 2), qc(active ? skinpal::kAccent : skinpal::kGlyphDim));
    });
    s.borderSet("Logo", 215, 26, {90, 0}, {90, kInactive});
    // The about box's logo picture.
    s.put({305, 0}, 48, 48, 0, [&](QPainter& p, const QRect& r) { emblem(p, QRectF(r).adjusted(2, 2, -2, -2)); });
    s.snippet("Logo", {305, 0}, 48, 48);
    // Caption buttons, three phases stacked 15 apart; buttons of a maximized picture window 12 apart.
    const QStringList caption = {"Minimize", "Maximize", "Restore", "Close"};
    // Caption buttons sit side by side from x 353, each button's phases stacked at +0, +15 and
    // +30. Four buttons end at 413, where the three 12-pixel child buttons begin and end at 449,
    // inside the 450-pixel width.
    for (int i = 0; i < caption.size(); ++i) {
        const QPoint at(353 + 15 * i, 0);
        for (int phase = 0; phase < 3; ++phase)
            s.put(at + QPoint(0, 15 * phase), 15, 15, 0,
                  [&](QPainter& p, const QRect& r) { captionButton(p, r, phase, caption[i], title, 7); });
        s.buttonSet(caption[i], 15, 15, {at, at + QPoint(0, 15), at + QPoint(0, 30)});
    }
    // Buttons of a maximized picture window sit on the menu bar, so their background comes from
    // the menu gradient from row 5.
    const QStringList child = {"MaxChildMinimize", "MaxChildRestore", "MaxChildClose"};
    const skinpal::Strip& menu = strip("JPG_MAIN", "MenuBarGradient");
    for (int i = 0; i < child.size(); ++i) {
        const QPoint at(413 + 12 * i, 0);
        for (int phase = 0; phase < 3; ++phase)
            s.put(at + QPoint(0, 12 * phase), 12, 12, 0,
                  [&](QPainter& p, const QRect& r) { captionButton(p, r, phase, child[i], menu, 5); });
        s.buttonSet(child[i], 12, 12, {at, at + QPoint(0, 12), at + QPoint(0, 24)});
    }

    // The hand-placed parts above reach at most row 47 (the 48-pixel logo), so allocation
    // continues from row 50.
    s.startRowAt(50);
    // The icon has one look, so all three phase positions point at the same picture.
    const QPoint icon = s.alloc(25, 23);
    s.put(icon, 25, 23, 0, [&](QPainter& p, const QRect& r) {
        for (int y = 0; y < 23; ++y)
            p.fillRect(QRect(0, y, 25, 1), qc(skinpal::stripColour(title, y + 2)));
        emblem(p, QRectF(r).adjusted(3, 2, -3, -2));
    });
    s.buttonSet("Icon", 25, 23, {icon, icon, icon});
    // Corners of the frame's other three ends.
    for (const QString& name : {QString("TopRight"), QString("BottomLeft"), QString("BottomRight")}) {
        // Each corner is allocated in the top half; both() puts its inactive copy kInactive lower.
        const QPoint at = s.alloc(4, 3);
        both(at, 4, 3, 0, [&](QPainter& p, const QRect&, bool active) {
            p.fillRect(QRect(0, 0, 4, 3), qc(skinpal::kFrame));
            p.setPen(qc(skinpal::kFrameDark));
            // Only the top-right corner has the highlight line, in the highlight colour when
            // active and the light frame colour when not.
            if (name == "TopRight") {
                p.drawLine(0, 0, 3, 0);
                p.drawLine(3, 0, 3, 2);
                p.setPen(qc(active ? skinpal::kHighlight : skinpal::kFrameLight));
                p.drawLine(0, 1, 2, 1);
            } else {
                p.drawLine(0, 2, 3, 2);
                p.drawLine(name == "BottomLeft" ? 0 : 3, 0, name == "BottomLeft" ? 0 : 3, 2);
            }
        });
        s.borderSet(name, 4, 3, at, at + QPoint(0, kInactive));
    }
    // The thin parts, each with its colours repeated around it.
    for (const char* name : {"GradientTitleBar", "Left", "Right", "Top", "Bottom"}) {
        const skinpal::Strip& st = strip("JPG_MAIN", name);
        // The palette strip gives the size, and the padding keeps compression from mixing
        // neighbouring colours into a one-pixel-wide border. The recorded position is the inner
        // one returned by allocPadded.
        const QPoint at = s.allocPadded(st.width, st.height, 8);
        both(at, st.width, st.height, 8,
             [&](QPainter& p, const QRect& r, bool active) { paintStrip(p, r, strip("JPG_MAIN", name, !active)); });
        s.borderSet(name, st.width, st.height, at, at + QPoint(0, kInactive));
    }
    // The menu gradient has no inactive variant, so it is a snippet, not a border set.
    const QPoint menuAt = s.allocPadded(1, 23, 8);
    s.put(menuAt, 1, 23, 8, [&](QPainter& p, const QRect& r) { paintStrip(p, r, menu); });
    s.snippet("MenuBarGradient", menuAt, 1, 23);

    // The border sizes match the parts: left 4 columns, top 2 rows, and right 4 and bottom 3 from
    // the 4 x 3 corners. ButtonOffsetTop 7 matches the title row handed to captionButton.
    const QString frame =
        "<BorderSize Left=\"4\" Top=\"2\" Right=\"4\" Bottom=\"3\"/>\n"
        "<TitleBar Height=\"26\" ButtonGap=\"5\" ButtonOffsetTop=\"7\" ButtonOffsetRight=\"4\" IconOffsetY=\"3\">\n"
        "  <Caption OffsetY=\"6\">\n    <Font Family=\"Arial\" Height=\"13\" Color=\"0x3f3f3f\"/>\n  </Caption>\n"
        "  <Logo Show=\"true\" Center=\"false\" OffsetY=\"0\"/>\n</TitleBar>\n"
        "<MenuBar Height=\"23\"/>\n";
    // The main frame is built in and stored as a resource.
    addSkin(rc, files, s, "SKIN_MAIN", "JPG_MAIN", frame, true);
}

void pictureWindowSkin(std::vector<Output>& rc, std::vector<Output>& files)
{
    // 522 is twice 261, so the allocatable top half and the inactive copies below it are the same
    // size.
    constexpr int kInactive = 261;
    // Nothing is placed at fixed positions here, so every part goes through alloc and the upper
    // half is packed in call order.
    Sheet s("Picture window", 366, 522, skinpal::kFrame, kInactive);
    const skinpal::Strip& title = strip("JPG_PICWIN", "GradientTitleBar");
    const skinpal::Strip& titleOff = strip("JPG_PICWIN", "GradientTitleBar", true);

    // Border sets: the active look, and the inactive one 261 pixels lower.
    auto border = [&](const QString& name, int w, int h, int pad,
                      const std::function<void(QPainter&, const QRect&, bool active)>& draw) {
        // Allocates, draws both looks and records the border set in one step, so the recorded
        // positions cannot differ from the drawn ones.
        const QPoint at = s.allocPadded(w, h, pad);
        s.put(at, w, h, pad, [&](QPainter& p, const QRect& r) { draw(p, r, true); });
        s.put(at + QPoint(0, kInactive), w, h, pad, [&](QPainter& p, const QRect& r) { draw(p, r, false); });
        s.borderSet(name, w, h, at, at + QPoint(0, kInactive));
    };
    for (const char* name : {"GradientTitleBar", "Left", "Right", "Top", "Bottom"}) {
        // The active strip is looked up only for the size; the draw callback looks up the variant
        // for each look.
        border(name, strip("JPG_PICWIN", name).width, strip("JPG_PICWIN", name).height, 8,
               [&](QPainter& p, const QRect& r, bool active) { paintStrip(p, r, strip("JPG_PICWIN", name, !active)); });
    }
    for (const QString& name : {QString("TopLeft"), QString("TopRight")}) {
        border(name, 6, 24, 0, [&](QPainter& p, const QRect&, bool active) {
            // Three rows of the top border, then the title gradient from its row 0, then three
            // columns of the side border from row 3. The right corner puts them at columns 3–5, on
            // its outer edge; BorderSize 3 fits these sizes.
            const skinpal::Strip& t = active ? title : titleOff;
            const skinpal::Strip& edge = strip("JPG_PICWIN", "Top", !active);
            for (int y = 0; y < 24; ++y)
                p.fillRect(QRect(0, y, 6, 1), qc(y < 3 ? skinpal::stripColour(edge, y) : skinpal::stripColour(t, y - 3)));
            const skinpal::Strip& side = strip("JPG_PICWIN", name == "TopLeft" ? "Left" : "Right", !active);
            const int x0 = name == "TopLeft" ? 0 : 3;
            // x0 is 3 for the right corner, so its side strip fills columns 3 to 5.
            for (int x = 0; x < 3; ++x)
                p.fillRect(QRect(x0 + x, 3, 1, 21), qc(skinpal::stripColour(side, x)));
        });
    }
    for (const QString& name : {QString("BottomLeft"), QString("BottomRight")}) {
        border(name, 4, 4, 0, [&](QPainter& p, const QRect&, bool active) {
            p.fillRect(QRect(0, 0, 4, 4), qc(active ? skinpal::kFrameLight : skinpal::kFrame));
            p.setPen(qc(skinpal::kFrameDark));
            p.drawLine(0, 3, 3, 3);
            p.drawLine(name == "BottomLeft" ? 0 : 3, 0, name == "BottomLeft" ? 0 : 3, 3);
        });
    }
    // Six 2 x 2 dots in a triangle toward the bottom-right. Row i holds i + 1 dots stepping left
    // by 4; for example, i = 2 puts dots at y = 11 and x = 11, 7 and 3.
    border("ResizeGripper", 15, 15, 0, [&](QPainter& p, const QRect&, bool active) {
        p.fillRect(QRect(0, 0, 15, 15), qc(skinpal::kScrollTrack));
        // Dots only change colour between the active and inactive copies; the background stays the
        // scroll-track colour.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j <= i; ++j) {
                const int x = 11 - 4 * j, y = 3 + 4 * i;
                p.fillRect(QRect(x, y, 2, 2), qc(active ? skinpal::kGlyph : skinpal::kGlyphDim));
            }
    });
    // 14 title rows from row 3, matching the rows behind the 14-pixel-high caption buttons drawn
    // from titleRow 3.
    border("Logo", 16, 14, 0, [&](QPainter& p, const QRect& r, bool active) {
        const skinpal::Strip& t = active ? title : titleOff;
        for (int y = 0; y < 14; ++y)
            p.fillRect(QRect(0, y, 16, 1), qc(skinpal::stripColour(t, y + 3)));
        emblem(p, QRectF(r).adjusted(1, 0, -1, 0));
    });
    // The window icon shows a picture glyph over the same title rows and has a single look.
    const QPoint icon = s.alloc(16, 14);
    s.put(icon, 16, 14, 0, [&](QPainter& p, const QRect& r) {
        for (int y = 0; y < 14; ++y)
            p.fillRect(QRect(0, y, 16, 1), qc(skinpal::stripColour(title, y + 3)));
        Glyph(p, QRectF(r).adjusted(1, 0, -1, 0), qc(skinpal::kFrame)).picture(1.5, 2.5, 13, 11);
    });
    s.buttonSet("Icon", 16, 14, {icon, icon, icon});
    // Three phases side by side, unpadded; titleRow 3 matches ButtonOffsetTop 3 in this frame's
    // description.
    for (const QString& name : {QString("Minimize"), QString("Maximize"), QString("Restore"), QString("Close")}) {
        const auto at = s.phasesSideBySide(15, 14, 3, 0, [&](QPainter& p, const QRect& r, int phase) {
            captionButton(p, r, phase, name, title, 3);
        });
        s.buttonSet(name, 15, 14, at);
    }
    // Horizontal scroll-bar parts; the program turns them for the vertical bar.
    for (const QString& name : {QString("ArrowLeft"), QString("ArrowRight")}) {
        // One pixel of padding around each phase. Phases 0 and 1 both draw the hover plate, and
        // phase 0 then covers it with flat light colour, so normal is flat, hover is plated and
        // pressed has the dark accent with a white arrow.
        const auto at = s.phasesSideBySide(19, 11, 3, 1, [&](QPainter& p, const QRect& r, int phase) {
            plate(p, r, phase == 0 ? 1 : phase == 1 ? 1 : 2, true, nullptr, 0);
            // Covers the whole cell, so the plate's colour and rounding vanish in the normal
            // phase.
            if (phase == 0)
                p.fillRect(r, qc(skinpal::kFrameLight));
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(phase == 2 ? QColor(255, 255, 255) : qc(skinpal::kGlyph));
            const double cx = r.center().x() + 0.5, cy = r.center().y() + 0.5;
            const double d = name == "ArrowLeft" ? -1 : 1;
            // d flips the triangle: the tip lies 2.5 pixels ahead of the centre in the arrow's
            // direction, the base 2 pixels behind.
            p.drawPolygon(QPolygonF({QPointF(cx + d * 2.5, cy), QPointF(cx - d * 2, cy - 3.5), QPointF(cx - d * 2, cy + 3.5)}));
        });
        s.buttonSet(name, 19, 11, at);
    }
    // Per-phase face colours of the scroll-bar thumb, indexed by the phase number the callbacks
    // receive.
    const Rgb gripper[3] = {skinpal::kFrameLight, skinpal::kPlateHover, skinpal::kAccent};
    auto gripperSet = [&](const QString& name, int w, const std::function<void(QPainter&, const QRect&, int)>& draw) {
        // Every thumb part is 15 rows high, the ScrollBar Size in the description, and each phase
        // gets 8 pixels of padding.
        const auto at = s.phasesSideBySide(w, 15, 3, 8, draw);
        s.buttonSet(name, w, 15, at);
    };
    gripperSet("GripperGradient", 1, [&](QPainter& p, const QRect& r, int phase) {
        for (int y = 0; y < 15; ++y) {
            // t runs from 0 at the top to 1 at row 14; the face moves toward the frame colour by
            // up to 40%, so row 7 blends by 0.5 * 0.4 = 0.2.
            const double t = y / 14.0;
            p.fillRect(QRect(r.left(), r.top() + y, r.width(), 1),
                       y == 0 || y == 14 ? qc(skinpal::kFrameDark) : mixc(gripper[phase], skinpal::kFrame, t * 0.4));
        }
    });
    for (const QString& name : {QString("GripperLeft"), QString("GripperRight")}) {
        gripperSet(name, 2, [&](QPainter& p, const QRect& r, int phase) {
            p.fillRect(r, qc(gripper[phase]));
            // The outer column is dark: column 0 for the left end, column 1 for the right end.
            // Both ends also get dark top and bottom rows, matching the middle parts.
            p.fillRect(QRect(name == "GripperLeft" ? 0 : 1, 0, 1, 15), qc(skinpal::kFrameDark));
            p.fillRect(QRect(0, 0, 2, 1), qc(skinpal::kFrameDark));
            p.fillRect(QRect(0, 14, 2, 1), qc(skinpal::kFrameDark));
        });
    }
    gripperSet("GripperCenter", 11, [&](QPainter& p, const QRect& r, int phase) {
        p.fillRect(r, qc(gripper[phase]));
        p.fillRect(QRect(0, 0, 11, 1), qc(skinpal::kFrameDark));
        p.fillRect(QRect(0, 14, 11, 1), qc(skinpal::kFrameDark));
        // Three grip lines at columns 3, 5 and 7, rows 4–10, white on the pressed accent face.
        for (int i = 0; i < 3; ++i)
            p.fillRect(QRect(3 + 2 * i, 4, 1, 7), phase == 2 ? QColor(255, 255, 255) : qc(skinpal::kGlyph));
    });
    const skinpal::Strip& track = strip("JPG_PICWIN", "ScrollBarGradient");
    // All three share the track gradient. The two ends then paint rows 1–13 dark, leaving the
    // strip's own top and bottom rows, and are one pixel wide to match EndPartSize 1.
    for (const QString& name : {QString("ScrollBarGradient"), QString("ScrollBarLeft"), QString("ScrollBarRight")}) {
        const QPoint at = s.allocPadded(1, 15, 8);
        s.put(at, 1, 15, 8, [&](QPainter& p, const QRect& r) {
            paintStrip(p, r, track);
            if (name != "ScrollBarGradient")
                p.fillRect(r.adjusted(0, 1, 0, -1), qc(skinpal::kFrameDark));
        });
        s.snippet(name, at, 1, 15);
    }
    // BorderSize 3 on each side matches the three-pixel side strips and top rows of the corners;
    // TitleBar Height 21 equals the corners' 24 rows minus the 3 top border rows.
    const QString frame =
        "<BorderSize Left=\"3\" Top=\"3\" Right=\"3\" Bottom=\"3\"/>\n"
        "<TitleBar Height=\"21\" ButtonGap=\"2\" ButtonOffsetTop=\"3\" ButtonOffsetRight=\"4\" IconOffsetY=\"3\"/>\n"
        "<ScrollBar Size=\"15\" EndPartSize=\"1\"/>\n";
    addSkin(rc, files, s, "SKIN_PICWIN", "JPG_PICWIN", frame, true);
}

// Frame pieces of push buttons and edit fields, on the light panel of dialogs.
void controlsSkin(std::vector<Output>& rc, std::vector<Output>& files)
{
    // Not padded to a fixed layout: every part goes through alloc on a 224 x 162 panel with no
    // inactive half.
    Sheet s("Controls", 224, 162, skinpal::kPanel);
    // Frame and face colours by phase index 0, 1, 2, shared by every button and field part below.
    const Rgb edge[3] = {skinpal::kFrameLight, skinpal::kHighlight, skinpal::kAccent};
    const Rgb face[3] = {{0xdc, 0xde, 0xe1}, {0xe8, 0xea, 0xec}, {0xc6, 0xd9, 0xee}};
    // Draws a phase set and records it in one step, so the positions in the description are the
    // drawn ones.
    auto set = [&](const QString& name, int w, int h, int phases, int pad,
                   const std::function<void(QPainter&, const QRect&, int)>& draw) {
        s.buttonSet(name, w, h, s.phasesSideBySide(w, h, phases, pad, draw));
    };
    // Corners: a rounded frame corner, the panel outside, the face inside.
    auto corner = [&](bool right, bool bottom) {
        // right and bottom are copied into the returned callback because corner's parameters end
        // with the call; edge and face are captured by reference and outlive every set() call.
        return [&, right, bottom](QPainter& p, const QRect& r, int phase) {
            p.fillRect(r, qc(skinpal::kPanel));
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(qc(edge[phase]), 1));
            p.setBrush(qc(face[phase]));
            // An 8 x 8 rounded rectangle placed so that only one of its corners falls in the 4 x 4
            // cell: starting at -4.5 puts its right or bottom edge on pixel centre 3.5, and
            // starting at 0.5 puts its left or top edge on pixel centre 0.5.
            const QRectF big(right ? -4.5 : 0.5, bottom ? -4.5 : 0.5, 8, 8);
            p.drawRoundedRect(big, 3, 3);
        };
    };
    set("BtnTopLeft", 4, 4, 3, 0, corner(false, false));
    set("BtnTopRight", 4, 4, 3, 0, corner(true, false));
    set("BtnBottomRight", 4, 4, 3, 0, corner(true, true));
    set("BtnBottomLeft", 4, 4, 2, 0, corner(false, true));
    set("BtnGrdLeft", 4, 1, 3, 8, [&](QPainter& p, const QRect& r, int phase) {
        // A single row, padded 8, so the repeated edge pixels make a 20 x 17 block that stretches
        // cleanly. Column 0 is the frame, column 1 a light inner line, the rest face.
        p.fillRect(r, qc(face[phase]));
        p.fillRect(QRect(0, 0, 1, 1), qc(edge[phase]));
        p.fillRect(QRect(1, 0, 1, 1), QColor(0xf6, 0xf7, 0xf8));
    });
    set("BtnGrdRight", 4, 1, 3, 8, [&](QPainter& p, const QRect& r, int phase) {
        p.fillRect(r, qc(face[phase]));
        p.fillRect(QRect(3, 0, 1, 1), qc(edge[phase]));
    });
    set("BtnGrdTop", 1, 2, 3, 8, [&](QPainter& p, const QRect& r, int phase) {
        p.fillRect(r, QColor(0xf6, 0xf7, 0xf8));
        p.fillRect(QRect(0, 0, 1, 1), qc(edge[phase]));
    });
    set("BtnGrdBottom", 1, 2, 3, 8, [&](QPainter& p, const QRect& r, int phase) {
        p.fillRect(r, qc(face[phase]));
        p.fillRect(QRect(0, 1, 1, 1), qc(edge[phase]));
    });
    // A single-line edit field: white inside, graded grey frame, accent when focused or pressed.
    auto fieldEnd = [&](bool right) {
        // The end of an edit field: an 8 x 22 rounded rectangle clipped to 3 columns. The right
        // end starts at -5.5, so its right edge lands on column 2.
        return [&, right](QPainter& p, const QRect& r, int phase) {
            p.fillRect(r, qc(skinpal::kPanel));
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(qc(edge[phase]), 1));
            p.setBrush(QColor(255, 255, 255));
            // The fill is always white; only the frame colour follows the phase.
            p.drawRoundedRect(QRectF(right ? -5.5 : 0.5, 0.5, 8, 22), 2.5, 2.5);
        };
    };
    set("NeSoloLeft", 3, 23, 3, 0, fieldEnd(false));
    set("NeSoloRight", 3, 23, 3, 0, fieldEnd(true));
    set("NeSoloGrdTop", 1, 3, 3, 8, [&](QPainter& p, const QRect& r, int phase) {
        p.fillRect(r, QColor(255, 255, 255));
        p.fillRect(QRect(0, 0, 1, 1), qc(edge[phase]));
    });
    set("NeSoloGrdBottom", 1, 3, 3, 8, [&](QPainter& p, const QRect& r, int phase) {
        p.fillRect(r, QColor(255, 255, 255));
        p.fillRect(QRect(0, 2, 1, 1), qc(edge[phase]));
    });
    // One 33 x 33 exclamation picture on the panel, recorded as a snippet because it has no
    // phases.
    const QPoint icon = s.alloc(33, 33);
    s.put(icon, 33, 33, 0, [&](QPainter& p, const QRect&) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(qc(skinpal::kAccentDark), 1.5));
        p.setBrush(qc(skinpal::kAccent));
        p.drawEllipse(QPointF(16.5, 16.5), 14.5, 14.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255));
        p.drawRoundedRect(QRectF(14.5, 6.5, 4, 14), 2, 2);
        p.drawEllipse(QPointF(16.5, 25), 2.2, 2.2);
    });
    s.snippet("IconExclamation", icon, 33, 33);
    addSkin(rc, files, s, "SKIN_CONTROLS", "JPG_CONTROLS", "", true);
}

// The task assistant: snap-panel headers and brush-size buttons at their fixed places.
void tutorSkin(std::vector<Output>& rc, std::vector<Output>& files)
{
    // The headers and brush buttons sit at fixed coordinates and alloc is never used. The headers
    // fill rows 0–68, and the brush buttons use 84 x 81 pixels from row 69, ending at row 150
    // inside the 169-pixel height.
    Sheet s("Tutor", 279, 169, skinpal::kPanel);
    const char* headers[3] = {"SnapClosed", "SnapMouseOver", "SnapOpen"};
    for (int i = 0; i < 3; ++i) {
        // Header i goes at row 23 * i: closed, mouse over (lighter gradient) and open (accent
        // frame).
        const QPoint at(0, 23 * i);
        s.put(at, 279, 23, 0, [&](QPainter& p, const QRect& r) {
            p.fillRect(r, QColor(237, 242, 249));
            p.setRenderHint(QPainter::Antialiasing);
            QLinearGradient g(0, 0, 0, 23);
            g.setColorAt(0, i == 1 ? QColor(0xfa, 0xfb, 0xfc) : QColor(0xf2, 0xf4, 0xf6));
            g.setColorAt(1, i == 1 ? QColor(0xe2, 0xe6, 0xea) : QColor(0xd8, 0xdc, 0xe1));
            p.setPen(QPen(i == 2 ? qc(skinpal::kAccent) : QColor(0xb0, 0xb5, 0xbc), 1));
            p.setBrush(g);
            p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
            p.setPen(QPen(qc(skinpal::kFrame), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // The open header gets a chevron pointing down; the other two get one pointing right.
            if (i == 2)
                p.drawPolyline(QPolygonF({QPointF(9, 9), QPointF(13, 13.5), QPointF(17, 9)}));
            else
                p.drawPolyline(QPolygonF({QPointF(11, 7), QPointF(15.5, 11.5), QPointF(11, 16)}));
        });
        s.snippet(headers[i], at, 279, 23);
    }
    // Four brush sizes in columns 21 pixels apart, with normal, over and pressed pictures stacked
    // 27 rows apart.
    for (int k = 0; k < 4; ++k) {
        const QPoint normal(21 * k, 69), over(21 * k, 96), pressed(21 * k, 123);
        const QPoint at[3] = {normal, over, pressed};
        for (int phase = 0; phase < 3; ++phase)
            s.put(at[phase], 21, 27, 0, [&](QPainter& p, const QRect& r) {
                // Picture phases 0 and 1 use the plate's normal and hover looks, and picture 2
                // uses the down look (4), which has the accent fill.
                plate(p, r, phase == 2 ? 4 : phase, false, nullptr, 0);
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(phase == 2 ? QColor(255, 255, 255) : qc(skinpal::kFrame));
                const double radius = 1.5 + 1.5 * k;
                p.drawEllipse(QPointF(10.5, 13.5), radius, radius);
            });
        // Five phase positions from three pictures: the disabled phase reuses the normal picture
        // and the down phase the pressed one. The radii run 1.5, 3, 4.5 and 6 for buttons 1 to 4.
        s.buttonSet(QString("BrushButton%1").arg(k + 1), 21, 27, {normal, over, pressed, normal, pressed});
    }
    addSkin(rc, files, s, "SKIN_TUTOR", "JPG_TUTOR", "", true);
}

// ---- The nine skin files ----------------------------------------------------------------------

// The parts of a skinned tool bar, 33 pixels across, in the bar's gradient.
void toolBarParts(Sheet& s, const char* file)
{
    // Horizontal parts are w x 33 on the horizontal gradient, vertical ones 33 x h on the vertical
    // gradient. All are padded by 8 and recorded as snippets at their inner positions.
    const skinpal::Strip& horz = strip(file, "HorzGradient");
    const skinpal::Strip& vert = strip(file, "VertGradient");
    // Paints the gradient first, then the part's own marks, so every part blends with the plain
    // gradient segment beside it.
    auto horzPart = [&](const QString& name, int w, const std::function<void(QPainter&, const QRect&)>& draw) {
        const QPoint at = s.allocPadded(w, 33, 8);
        s.put(at, w, 33, 8, [&](QPainter& p, const QRect& r) {
            paintStrip(p, r, horz);
            draw(p, r);
        });
        s.snippet(name, at, w, 33);
    };
    // Mirrors horzPart with width and height swapped.
    auto vertPart = [&](const QString& name, int h, const std::function<void(QPainter&, const QRect&)>& draw) {
        const QPoint at = s.allocPadded(33, h, 8);
        s.put(at, 33, h, 8, [&](QPainter& p, const QRect& r) {
            paintStrip(p, r, vert);
            draw(p, r);
        });
        s.snippet(name, at, 33, h);
    };
    const QColor dark = qc(skinpal::kFrameDark), light = qc(skinpal::kHighlight);
    // The plain one-pixel segments that the program stretches along the bar.
    horzPart("HorzGradient", 1, [](QPainter&, const QRect&) {});
    horzPart("LeftEnd", 3, [&](QPainter& p, const QRect&) { p.fillRect(QRect(0, 0, 1, 33), dark); p.fillRect(QRect(1, 1, 1, 31), light); });
    horzPart("RightEnd", 3, [&](QPainter& p, const QRect&) { p.fillRect(QRect(2, 0, 1, 33), dark); });
    horzPart("HorzDivider", 2, [&](QPainter& p, const QRect&) { p.fillRect(QRect(0, 6, 1, 21), dark); p.fillRect(QRect(1, 6, 1, 21), light); });
    horzPart("HorzGripper", 6, [&](QPainter& p, const QRect&) {
        // Dots every 3 rows from row 8 to row 23, in two columns offset by one row, giving a
        // staggered grip.
        for (int y = 8; y < 26; y += 3) {
            p.fillRect(QRect(1, y, 1, 1), light);
            p.fillRect(QRect(4, y + 1, 1, 1), light);
        }
    });
    vertPart("VertGradient", 1, [](QPainter&, const QRect&) {});
    vertPart("TopEnd", 3, [&](QPainter& p, const QRect&) { p.fillRect(QRect(0, 0, 33, 1), dark); p.fillRect(QRect(1, 1, 31, 1), light); });
    vertPart("BottomEnd", 3, [&](QPainter& p, const QRect&) { p.fillRect(QRect(0, 2, 33, 1), dark); });
    vertPart("VertDivider", 2, [&](QPainter& p, const QRect&) { p.fillRect(QRect(6, 0, 21, 1), dark); p.fillRect(QRect(6, 1, 21, 1), light); });
    vertPart("VertGripper", 6, [&](QPainter& p, const QRect&) {
        for (int x = 8; x < 26; x += 3) {
            p.fillRect(QRect(x, 1, 1, 1), light);
            p.fillRect(QRect(x + 1, 4, 1, 1), light);
        }
    });
    // Replaces any earlier entries. ButtonOffsetX is (33 - 24) / 2 = 4, the same offset
    // toolButtons uses when copying the bar behind its plates.
    s.ints = {{"Height", 33}, {"Width", 33}, {"ButtonOffsetX", (33 - 24) / 2}};
}

void fileSkins(std::vector<Output>& rc, std::vector<Output>& files)
{
    // Button sheets use the main bar's gradient behind their normal phase, whatever bar they are
    // shown on.
    const skinpal::Strip* mainBar = &strip("MainTb.jpg", "HorzGradient");
    {
        Sheet s("Main tool bar", 160, 120, skinpal::kBar);
        toolBarParts(s, "MainTb.jpg");
        addSkin(rc, files, s, "MainTb.skin", "MainTb.jpg", "", false);
    }
    {
        Sheet s("Tools tool bar", 160, 160, skinpal::kBar);
        toolBarParts(s, "ToolsTb.jpg");
        // The buttons continue two pixels below the last row of bar parts.
        s.startRowAt(s.y + s.shelf + 2);
        toolButtons(s, {"FastPreview", "ResetParams"}, true, &strip("ToolsTb.jpg", "HorzGradient"));
        addSkin(rc, files, s, "ToolsTb.skin", "ToolsTb.jpg", "", false);
    }
    {
        const QStringList names = {"New", "Open", "FileBrowser", "Save", "Print", "Undo", "Redo", "PicBrowser",
                                   "LayerWin", "OneClick", "FxBrCtr", "FxGamma", "FxRGB", "AutoContrast", "AutoColor",
                                   "WhiteBalance", "Warp", "Penvara", "FxBrowser", "Services", "Zoom100", "ZoomFit"};
        // 22 names, two per 241-pixel row, give 11 rows of 24 + 1 pixels: 275.
        Sheet s("Main tool bar buttons", 242, 25 * 11, skinpal::kBar);
        toolButtons(s, names, true, mainBar);
        addSkin(rc, files, s, "MainTbButtons.skin", "MainTbButtons.jpg", "", false);
    }
    {
        const QStringList names = {"Mover", "Zoom", "SelRect", "SelEllipse", "SelLasso", "SelMagnLasso", "SelPaint",
                                   "MagicWand", "Crop", "Horizon", "Text", "RedEyes", "Smooth", "Sharpen", "Clone",
                                   "FloodFill", "Gradient", "Paint", "Pen", "Pipette", "Zoom100", "WholePic",
                                   "ObjectScale", "ObjectRotate", "ObjectSkew", "ObjectDeformation",
                                   "ObjectPerspective", "ObjectRotate90Left", "ObjectRotate90Right", "ObjectRotate180",
                                   "ObjectMirrorHorz", "ObjectMirrorVert", "ObjectRotateLeft", "ObjectRotateRight",
                                   "KeepAspectRatio", "ObjectOrderOneUp", "ObjectOrderOneDown", "Color"};
        // 38 names give 19 rows of 25 pixels.
        Sheet s("Tool buttons", 242, 25 * 19, skinpal::kBar);
        toolButtons(s, names, true, mainBar);
        addSkin(rc, files, s, "ToolsTbButtons.skin", "ToolsTbButtons.jpg", "", false);
    }
    {
        const QStringList names = {"Ok", "Cancel", "SelNew", "SelAdd", "SelSub", "BrushDlg", "Bold", "Italic",
                                   "Underline", "Strikeout", "TextAlignLeft", "TextAlignCenter", "TextAlignRight"};
        // 13 names fill 7 rows, the last one half full. The extra 52 rows hold a 2-pixel gap and
        // the divider's 49-pixel padded block.
        Sheet s("Tool option bar", 242, 25 * 7 + 52, skinpal::kBar);
        toolButtons(s, names, true, mainBar);
        s.startRowAt(s.y + s.shelf + 2);
        // A divider two pixels wide on the main bar's gradient, with the same dark and light
        // columns as HorzDivider in toolBarParts.
        const QPoint at = s.allocPadded(2, 33, 8);
        s.put(at, 2, 33, 8, [&](QPainter& p, const QRect& r) {
            paintStrip(p, r, *mainBar);
            p.fillRect(QRect(0, 6, 1, 21), qc(skinpal::kFrameDark));
            p.fillRect(QRect(1, 6, 1, 21), qc(skinpal::kHighlight));
        });
        s.snippet("HorzDivider", at, 2, 33);
        addSkin(rc, files, s, "ToolParamsTb.skin", "ToolParamsTb.jpg", "", false);
    }
    {
        const QStringList names = {"ParentFolder", "Update", "Search", "Open", "Print", "SlideShow", "Copy",
                                   "Move", "Delete", "Rename", "View", "Sort", "Filter", "Preferences"};
        Sheet s("Browser", 242, 25 * 7, skinpal::kBar);
        toolButtons(s, names, true, mainBar);
        addSkin(rc, files, s, "Browser.skin", "Browser.jpg", "", false);
    }
    {
        // Eight 32 x 32 icons: six fit across 200 pixels (6 * 33 = 198), and the last two wrap to
        // a second row.
        Sheet s("Icons", 200, 120, skinpal::kPanel);
        for (const QString& name : {QString("PaintBrush"), QString("ArrowsUp"), QString("TrashCan"), QString("Picture"),
                                    QString("Printer"), QString("Tool"), QString("Exit"), QString("ArrowsRight")}) {
            // Each icon draws a 26-pixel glyph centred in 32 pixels, leaving 3 pixels on every
            // side.
            const QPoint at = s.alloc(32, 32);
            s.put(at, 32, 32, 0, [&](QPainter& p, const QRect& r) { glyphIn(p, r, name, qc(skinpal::kFrame), 26); });
            s.snippet(name, at, 32, 32);
        }
        s.startRowAt(s.y + s.shelf + 2);
        // A button on the light panel: no bar gradient, and the light-background glyph colours.
        toolButtons(s, {"Foreground"}, false, nullptr);
        // The print layout window's speed buttons.
        s.startRowAt(s.y + s.shelf + 2);
        for (const QString& name : {QString("AlignLeft"), QString("AlignCenter"), QString("AlignRight"),
                                    QString("Arrange"), QString("RasterAlign"), QString("PageSize"),
                                    QString("ZoomIn"), QString("ZoomOut")}) {
            const QPoint at = s.alloc(16, 16);
            s.put(at, 16, 16, 0, [&](QPainter& p, const QRect& r) { glyphIn(p, r, name, qc(skinpal::kFrame)); });
            s.snippet(name, at, 16, 16);
        }
        addSkin(rc, files, s, "Icons.skin", "Icons.jpg", "", false);
    }
    {
        // A single 950 x 540 picture, recorded as one snippet.
        Sheet s("Promotion background", 950, 540, skinpal::kBar);
        s.put({0, 0}, 950, 540, 0, [&](QPainter& p, const QRect& r) {
            QLinearGradient g(0, 0, 0, 540);
            g.setColorAt(0, qc(skinpal::kFrameLight));
            g.setColorAt(1, qc(skinpal::kFrameDark));
            p.fillRect(r, g);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            emblem(p, QRectF(40, 40, 64, 64));
            p.setPen(qc(skinpal::kGlyph));
            p.setFont(textFont(34, true));
            p.drawText(QRectF(120, 40, 480, 64), Qt::AlignLeft | Qt::AlignVCenter, "PictoMender");
            p.setFont(textFont(15, false));
            p.setPen(qc(skinpal::kGlyphDim));
            p.drawText(QRectF(43, 130, 560, 24), Qt::AlignLeft | Qt::AlignVCenter, "More for your pictures");
            p.setPen(QPen(qc(skinpal::kFrameDark), 1));
            p.setBrush(qc(skinpal::kFrame));
            p.drawRoundedRect(QRectF(610.5, 16.5, 332, 364), 6, 6);
            p.fillRect(QRect(40, 110, 200, 3), qc(skinpal::kAccent));
        });
        s.snippet("Background", {0, 0}, 950, 540);
        addSkin(rc, files, s, "PromoDlgBackground.skin", "PromoDlgBackground.jpg", "", false);
    }
    {
        Sheet s("Promotion icons", 1310, 560, skinpal::kBar);
        const QStringList products = {"Product1", "Product2", "Product3"};
        const QStringList productTitles = {"Photo Album", "Slideshow Maker", "Print Studio"};
        const QStringList productGlyphs = {"PicBrowser", "SlideShow", "Print"};
        // Five phases of a labelled button. Phase 0 first draws the hover plate (phase 1), then
        // covers it with a light rounded plate, so the normal button also stands out from the bar.
        auto textButton = [&](const QString& name, int w, int h, const QString& label, const QString& glyph) {
            const auto at = s.phasesSideBySide(w, h, 5, 0, [&](QPainter& p, const QRect& r, int phase) {
                p.fillRect(r, qc(skinpal::kBar));
                // Maps phase 0 to hover only for the plate; the glyph and label still use
                // glyphColour for the real phase.
                plate(p, r, phase == 0 ? 1 : phase, true, nullptr, 0);
                if (phase == 0) {
                    p.setRenderHint(QPainter::Antialiasing);
                    p.setPen(QPen(qc(skinpal::kFrameDark), 1));
                    p.setBrush(qc(skinpal::kFrameLight));
                    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
                }
                const QColor c = glyphColour(phase, true);
                if (!glyph.isEmpty())
                    glyphIn(p, QRect(r.left() + 4, r.top(), h, h), glyph, c, std::min(20, h - 8));
                p.setPen(c);
                p.setFont(textFont(13, true));
                p.setRenderHint(QPainter::TextAntialiasing);
                // The label starts 6 pixels after the glyph square; without a glyph it is centred
                // between 6-pixel margins.
                p.drawText(r.adjusted(glyph.isEmpty() ? 6 : h + 6, 0, -6, 0),
                           Qt::AlignVCenter | (glyph.isEmpty() ? Qt::AlignHCenter : Qt::AlignLeft), label);
            });
            s.buttonSet(name, w, h, at);
        };
        for (int i = 0; i < 3; ++i)
            textButton(products[i], 250, 36, productTitles[i], productGlyphs[i]);
        textButton("Upgrade", 240, 40, "Upgrade PictoMender", "Upgrade");
        textButton("Manual", 200, 40, "Manual", "Manual");
        // Five phases of the plate, with the close glyph at 14 pixels in a 20-pixel cell.
        const auto closeAt = s.phasesSideBySide(20, 20, 5, 0, [&](QPainter& p, const QRect& r, int phase) {
            plate(p, r, phase, true, nullptr, 0);
            glyphIn(p, r, "Close", glyphColour(phase, true), 14);
        });
        s.buttonSet("Close", 20, 20, closeAt);
        const auto checkAt = s.phasesSideBySide(16, 16, 5, 0, [&](QPainter& p, const QRect& r, int phase) {
            p.fillRect(r, qc(skinpal::kBar));
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(qc(phase == 3 ? skinpal::kGlyphDim : skinpal::kGlyph), 1));
            // Pressed (2) and down (4) are filled with the accent, hover with the hover colour,
            // the others with the frame colour; only the down phase carries the check mark.
            p.setBrush(phase == 4 || phase == 2 ? qc(skinpal::kAccent) : qc(phase == 1 ? skinpal::kPlateHover : skinpal::kFrame));
            p.drawRoundedRect(QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
            if (phase == 4)
                glyphIn(p, r, "Ok", QColor(255, 255, 255), 12);
        });
        s.buttonSet("Check", 16, 16, checkAt);
        s.startRowAt(s.y + s.shelf + 2);
        // The product pictures, and the one shown before the mouse visits a product.
        const QStringList pictures = {"ProductPicture", "Product1", "Product2", "Product3"};
        for (int i = 0; i < pictures.size(); ++i) {
            // Four 310 x 330 pictures, which go through alloc on the 1310-pixel width below the
            // button rows.
            const QPoint at = s.alloc(310, 330);
            s.put(at, 310, 330, 0, [&](QPainter& p, const QRect& r) {
                QLinearGradient g(0, 0, 0, 330);
                g.setColorAt(0, qc(skinpal::kFrameLight));
                g.setColorAt(1, qc(skinpal::kFrame));
                p.fillRect(r, g);
                p.setRenderHint(QPainter::Antialiasing);
                p.setRenderHint(QPainter::TextAntialiasing);
                // The first picture is the default one, with the emblem; pictures 1 to 3 show the
                // glyph and title of products 1 to 3, so index i - 1 selects from the product
                // lists.
                if (i == 0) {
                    emblem(p, QRectF(95, 60, 120, 120));
                    p.setPen(qc(skinpal::kGlyph));
                    p.setFont(textFont(22, true));
                    p.drawText(QRectF(0, 200, 310, 40), Qt::AlignCenter, "PictoMender");
                } else {
                    glyphIn(p, QRect(85, 50, 140, 140), productGlyphs[i - 1], qc(skinpal::kGlyph), 120);
                    p.setPen(qc(skinpal::kGlyph));
                    p.setFont(textFont(20, true));
                    p.drawText(QRectF(0, 210, 310, 40), Qt::AlignCenter, productTitles[i - 1]);
                }
                p.fillRect(QRect(125, 260, 60, 3), qc(skinpal::kAccent));
            });
            s.snippet(pictures[i], at, 310, 330);
        }
        addSkin(rc, files, s, "PromoDlgIcons.skin", "PromoDlgIcons.jpg", "", false);
    }
}

// ---- Cursors and toolkit bitmaps -------------------------------------------------------------

struct CursorSpec {
    // Resource name of the cursor, used as the file name under resources/cursor.
    const char* name;
    // The hot spot in pixels of the 32 x 32 image, stored with the PNG by cursorImage.
    int hotX, hotY;
    // Adds the cursor's outline to an empty path; cursorImage strokes it, it is never filled.
    std::function<void(QPainterPath&)> shape;
};

// Works in the 32 x 32 cursor box: an arc on a circle of radius 10 around (16, 16), with an arrow
// head at each end, all turned by angleDeg about the centre.
void rotateArrowPath(QPainterPath& path, double angleDeg)
{
    // A curved double arrow around the centre, turned to face the handle's direction.
    QPainterPath a;
    // The arc starts at 60 degrees and spans 60 more, so at angle 0 it lies over the top of the
    // circle.
    a.arcMoveTo(QRectF(6, 6, 20, 20), 60);
    a.arcTo(QRectF(6, 6, 20, 20), 60, 60);
    QPainterPath heads;
    // The ends of the arc, found by percent along the path, anchor the two arrow heads before the
    // rotation is applied.
    const QPointF s = a.pointAtPercent(0), e = a.pointAtPercent(1);
    heads.moveTo(s + QPointF(-4, -1));
    heads.lineTo(s);
    heads.lineTo(s + QPointF(0, 4.5));
    heads.moveTo(e + QPointF(4, -1));
    heads.lineTo(e);
    heads.lineTo(e + QPointF(0, 4.5));
    // Translate, rotate, translate back turns the arrows about (16, 16) rather than about the
    // origin.
    QTransform t;
    t.translate(16, 16);
    t.rotate(angleDeg);
    t.translate(-16, -16);
    path.addPath(t.map(a));
    path.addPath(t.map(heads));
    // The centre dot is added unrotated; a circle is the same at any angle.
    path.addEllipse(QPointF(16, 16), 1.5, 1.5);
}

std::vector<CursorSpec> cursorSpecs()
{
    // Each shape is drawn on the 32 x 32 grid; a hot spot usually sits on the drawn point the tool
    // acts at, such as the picker's tip at (2, 29).
    std::vector<CursorSpec> specs = {
        {"CUR_MAGNIFY", 12, 12, [](QPainterPath& p) { p.addEllipse(QPointF(12, 12), 8, 8); p.moveTo(18, 18); p.lineTo(28, 28); p.moveTo(8, 12); p.lineTo(16, 12); p.moveTo(12, 8); p.lineTo(12, 16); }},
        {"CUR_SKEWHORZ", 16, 16, [](QPainterPath& p) { p.moveTo(4, 12); p.lineTo(24, 12); p.lineTo(20, 8); p.moveTo(28, 20); p.lineTo(8, 20); p.lineTo(12, 24); p.moveTo(15, 16); p.lineTo(17, 16); }},
        {"CUR_SKEWVERT", 16, 16, [](QPainterPath& p) { p.moveTo(12, 28); p.lineTo(12, 8); p.lineTo(8, 12); p.moveTo(20, 4); p.lineTo(20, 24); p.lineTo(24, 20); p.moveTo(16, 15); p.lineTo(16, 17); }},
        {"CUR_COLORPICKER", 2, 29, [](QPainterPath& p) { p.moveTo(2, 29); p.lineTo(4, 23); p.lineTo(18, 9); p.lineTo(22, 13); p.lineTo(8, 27); p.closeSubpath(); p.moveTo(19, 6); p.lineTo(24, 2); p.lineTo(29, 7); p.lineTo(25, 12); p.closeSubpath(); }},
        {"CUR_TEXT", 16, 16, [](QPainterPath& p) { p.moveTo(12, 5); p.lineTo(20, 5); p.moveTo(16, 5); p.lineTo(16, 27); p.moveTo(12, 27); p.lineTo(20, 27); }},
        {"CUR_GRADIENTFILL", 8, 8, [](QPainterPath& p) { p.moveTo(8, 1); p.lineTo(8, 15); p.moveTo(1, 8); p.lineTo(15, 8); p.addRect(14, 18, 14, 10); p.moveTo(18, 18); p.lineTo(18, 28); p.moveTo(22, 18); p.lineTo(22, 28); }},
        {"CUR_CROP", 8, 8, [](QPainterPath& p) { p.moveTo(8, 1); p.lineTo(8, 24); p.lineTo(30, 24); p.moveTo(1, 8); p.lineTo(24, 8); p.lineTo(24, 30); }},
        {"CUR_FILL", 27, 25, [](QPainterPath& p) { p.moveTo(4, 14); p.lineTo(14, 4); p.lineTo(25, 15); p.lineTo(15, 25); p.closeSubpath(); p.moveTo(25, 15); p.lineTo(28, 22); p.lineTo(27, 25); }},
        {"CUR_HORIZON", 16, 16, [](QPainterPath& p) { p.moveTo(2, 20); p.lineTo(30, 12); p.moveTo(16, 8); p.lineTo(16, 24); p.moveTo(8, 16); p.lineTo(24, 16); }},
        {"CUR_WHITEBALANCE", 2, 29, [](QPainterPath& p) { p.moveTo(2, 29); p.lineTo(4, 23); p.lineTo(18, 9); p.lineTo(22, 13); p.lineTo(8, 27); p.closeSubpath(); p.addEllipse(QPointF(24, 7), 5, 5); }},
        {"CUR_ALTERNATE_CURSOR", 16, 16, [](QPainterPath& p) { p.addEllipse(QPointF(16, 16), 10, 10); p.addEllipse(QPointF(16, 16), 0.8, 0.8); p.moveTo(16, 2); p.lineTo(16, 10); p.moveTo(16, 22); p.lineTo(16, 30); p.moveTo(2, 16); p.lineTo(10, 16); p.moveTo(22, 16); p.lineTo(30, 16); }},
        {"CUR_ALTERNATE_CURSOR_REFPOINT", 16, 16, [](QPainterPath& p) { p.addEllipse(QPointF(16, 16), 6, 6); p.moveTo(16, 2); p.lineTo(16, 30); p.moveTo(2, 16); p.lineTo(30, 16); }},
    };
    const char* rotate[8] = {"CUR_ROTATE_N", "CUR_ROTATE_NE", "CUR_ROTATE_E", "CUR_ROTATE_SE",
                             "CUR_ROTATE_S", "CUR_ROTATE_SW", "CUR_ROTATE_W", "CUR_ROTATE_NW"};
    // The eight rotation cursors turn one shape in 45-degree steps, N at 0 through NW at 315; i is
    // captured by value because the callback runs after the loop.
    for (int i = 0; i < 8; ++i)
        specs.push_back({rotate[i], 16, 16, [i](QPainterPath& p) { rotateArrowPath(p, 45.0 * i); }});
    return specs;
}

QImage cursorImage(const CursorSpec& spec)
{
    // A 32 x 32 image with alpha, starting fully transparent, so only the stroked path shows.
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainterPath path;
    spec.shape(path);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A dark outline around a light line, readable on any picture.
    p.setPen(QPen(qc(skinpal::kFrameDark), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The path is stroked twice, a 4-pixel dark line under a 1.8-pixel white one, which leaves a
    // dark rim of about one pixel on each side.
    p.drawPath(path);
    p.setPen(QPen(QColor(255, 255, 255), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.end();
    // The hot spot goes into the image's text entries, which the PNG writer stores along with the
    // pixels.
    image.setText("HotSpotX", QString::number(spec.hotX));
    image.setText("HotSpotY", QString::number(spec.hotY));
    return image;
}

// Paints on an opaque 32-bit image filled with the background, then converts it to 24-bit RGB, so
// the BMP writer produces 24-bit files.
QImage bitmap24(int w, int h, const std::function<void(QPainter&)>& draw, QColor background)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(background);
    QPainter p(&image);
    draw(p);
    p.end();
    // The painter is ended before the conversion, so the converted copy holds the finished
    // drawing.
    return image.convertToFormat(QImage::Format_RGB888);
}

std::vector<Output> toolkitBitmaps()
{
    // Each entry's name gets ".bmp" appended in main and is written under resources/bitmap.
    std::vector<Output> out;
    const QColor panel = qc(skinpal::kPanel);
    // The track-bar rail: left cap in columns 0-6 (column 6 repeats along the rail), right cap 7-13.
    out.push_back({"BMP_TRACKBAR_RAIL", encodeWith(bitmap24(14, 5, [&](QPainter& p) {
        // Layers: the light rail body, a dark top line and a highlight bottom line, then single
        // frame-coloured pixels at columns 0 and 13 that round the ends.
        p.fillRect(QRect(1, 1, 12, 3), qc(skinpal::kFrameLight));
        p.fillRect(QRect(1, 1, 12, 1), qc(skinpal::kFrameDark));
        p.fillRect(QRect(1, 3, 12, 1), qc(skinpal::kHighlight));
        p.fillRect(QRect(0, 2, 1, 1), qc(skinpal::kFrame));
        p.fillRect(QRect(13, 2, 1, 1), qc(skinpal::kFrame));
    }, panel), "BMP")});
    // The same downward-pointing pentagon, flat or with an accent gradient; the highlight line
    // across row 2 gives both a lit top edge.
    auto thumb = [&](bool gradient) {
        return bitmap24(13, 14, [&](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            // Coordinates on half pixels put the one-pixel outline on pixel centres.
            path.moveTo(1.5, 1.5);
            path.lineTo(11.5, 1.5);
            path.lineTo(11.5, 8.5);
            path.lineTo(6.5, 12.5);
            path.lineTo(1.5, 8.5);
            path.closeSubpath();
            if (gradient) {
                QLinearGradient g(0, 0, 0, 14);
                g.setColorAt(0, qc(skinpal::kAccent).lighter(130));
                g.setColorAt(1, qc(skinpal::kAccentDark));
                p.setBrush(g);
            } else {
                p.setBrush(qc(skinpal::kFrameLight));
            }
            p.setPen(QPen(qc(skinpal::kFrameDark), 1));
            p.drawPath(path);
            p.setPen(QPen(qc(skinpal::kHighlight), 1));
            p.drawLine(QPointF(2.5, 2.5), QPointF(10.5, 2.5));
        }, panel);
    };
    out.push_back({"BMP_TRACKBAR_THUMB", encodeWith(thumb(false), "BMP")});
    out.push_back({"BMP_TRACKBAR_THUMB_GRAD", encodeWith(thumb(true), "BMP")});
    // Sort arrows of list columns: an outlined triangle on light grey.
    auto sortArrow = [&](bool up) {
        return bitmap24(16, 16, [&](QPainter& p) {
            p.setPen(QColor(0x80, 0x80, 0x80));
            p.setBrush(QColor(0xff, 0xff, 0xff));
            // Both triangles span x 4 to 12 and five rows; the up one points at row 5, the down
            // one at row 11.
            const QPolygon tri = up ? QPolygon({QPoint(4, 10), QPoint(8, 5), QPoint(12, 10)})
                                    : QPolygon({QPoint(4, 6), QPoint(8, 11), QPoint(12, 6)});
            p.drawPolygon(tri);
        }, QColor(0xc0, 0xc0, 0xc0));
    };
    out.push_back({"BMP_LVUP", encodeWith(sortArrow(true), "BMP")});
    out.push_back({"BMP_LVDOWN", encodeWith(sortArrow(false), "BMP")});
    // Glyphs of the preview box's 21 x 21 buttons.
    auto previewGlyph = [&](const std::function<void(Glyph&)>& draw) {
        // A 15 x 15 panel bitmap drawn through Glyph, so these small glyphs use the same drawing
        // helpers as the button glyphs.
        return bitmap24(15, 15, [&](QPainter& p) {
            Glyph g(p, QRectF(0, 0, 15, 15), qc(skinpal::kFrame));
            draw(g);
        }, panel);
    };
    out.push_back({"PREV_ZOOMINBM", encodeWith(previewGlyph([](Glyph& g) { g.magnifier(6.5, 6.5, 4.5); g.line(4.5, 6.5, 8.5, 6.5); g.line(6.5, 4.5, 6.5, 8.5); }), "BMP")});
    out.push_back({"PREV_ZOOMOUTBM", encodeWith(previewGlyph([](Glyph& g) { g.magnifier(6.5, 6.5, 4.5); g.line(4.5, 6.5, 8.5, 6.5); }), "BMP")});
    out.push_back({"PREV_SINGLEBM", encodeWith(previewGlyph([](Glyph& g) { g.rect(2.5, 2.5, 11, 11); }), "BMP")});
    out.push_back({"PREV_DOUBLEBM", encodeWith(previewGlyph([](Glyph& g) { g.rect(1.5, 3.5, 6, 9); g.rect(8.5, 3.5, 6, 9); }), "BMP")});
    // The warp window's direction switches: a double arrow across and one up and down.
    out.push_back({"WARP_HORZBM", encodeWith(previewGlyph([](Glyph& g) { g.arrow(7.5, 7.5, 1.5, 7.5); g.arrow(7.5, 7.5, 13.5, 7.5); }), "BMP")});
    out.push_back({"WARP_VERTBM", encodeWith(previewGlyph([](Glyph& g) { g.arrow(7.5, 7.5, 7.5, 1.5); g.arrow(7.5, 7.5, 7.5, 13.5); }), "BMP")});
    // Tab icons of the colour dialog's four picker pages (16 x 16): the sliders, the wheel, the
    // rectangle and the ring around a square.
    auto colourPage = [&](const std::function<void(QPainter&)>& draw) {
        return bitmap24(16, 16, [&](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            draw(p);
        }, panel);
    };
    // Stops every 60 degrees, with the hue going 0, 300, 240, … and k = 6 giving (360 - 360) % 360
    // = 0 again, so the colour at the seam matches on both sides.
    auto hueGradient = [](QPointF centre) {
        QConicalGradient g(centre, 0);
        // Seven stops for six sectors; the first and last have the same colour.
        for (int k = 0; k <= 6; ++k)
            g.setColorAt(k / 6.0, QColor::fromHsv((360 - k * 60) % 360, 255, 255));
        return g;
    };
    out.push_back({"BMP_COLORPAGE_SLIDERS", encodeWith(colourPage([&](QPainter& p) {
        const QColor bars[3] = {QColor(220, 40, 40), QColor(40, 170, 40), QColor(40, 70, 220)};
        for (int k = 0; k < 3; ++k) {
            // Bars at x 2, 7 and 12, each with a dark knob one pixel wider on both sides, at rows
            // 4, 7 and 10.
            p.fillRect(QRectF(2 + k * 5, 1, 3, 14), bars[k]);
            p.fillRect(QRectF(1 + k * 5, 4 + k * 3, 5, 2), qc(skinpal::kFrameDark));
        }
    }), "BMP")});
    out.push_back({"BMP_COLORPAGE_WHEEL", encodeWith(colourPage([&](QPainter& p) {
        p.setPen(QPen(qc(skinpal::kFrameDark), 1));
        p.setBrush(hueGradient(QPointF(8, 8)));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    }), "BMP")});
    out.push_back({"BMP_COLORPAGE_RECT", encodeWith(colourPage([&](QPainter& p) {
        // White to red across, then transparent to black down over it, the usual saturation and
        // value field under one hue.
        QLinearGradient across(1, 0, 15, 0);
        across.setColorAt(0, Qt::white);
        across.setColorAt(1, QColor(230, 30, 30));
        p.fillRect(QRectF(1, 1, 14, 14), across);
        QLinearGradient down(0, 1, 0, 15);
        // The top stop is fully transparent, so the top row keeps the across gradient.
        down.setColorAt(0, QColor(0, 0, 0, 0));
        down.setColorAt(1, Qt::black);
        p.fillRect(QRectF(1, 1, 14, 14), down);
        p.setPen(QPen(qc(skinpal::kFrameDark), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0.5, 0.5, 15, 15));
    }), "BMP")});
    out.push_back({"BMP_COLORPAGE_COMBINATION", encodeWith(colourPage([&](QPainter& p) {
        // The hue ring is drawn as a 2.5-pixel pen with the conical gradient as its brush; a small
        // square with the across gradient sits in the middle.
        p.setPen(QPen(QBrush(hueGradient(QPointF(8, 8))), 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(1.75, 1.75, 12.5, 12.5));
        QLinearGradient across(5, 0, 11, 0);
        across.setColorAt(0, Qt::white);
        across.setColorAt(1, QColor(230, 30, 30));
        p.fillRect(QRectF(5, 5, 6, 6), across);
    }), "BMP")});
    // The object manager's eye: open for a shown layer, closed and struck through for a hidden one.
    auto eye = [&](bool open) {
        return bitmap24(16, 16, [&](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            // Two quadratic curves through the same corners make the lid. The open eye's control
            // points at rows 1 and 15 make it tall; the closed eye's at 5 and 11 make it narrow.
            QPainterPath lid;
            lid.moveTo(1.5, 8);
            // The pen is dark for the open eye and grey for the closed one; the closed eye reuses
            // that grey pen for its strike line.
            lid.quadTo(8, open ? 1 : 5, 14.5, 8);
            lid.quadTo(8, open ? 15 : 11, 1.5, 8);
            p.setPen(QPen(open ? qc(skinpal::kFrameDark) : QColor(0xa0, 0xa0, 0xa0), 1.2));
            p.setBrush(Qt::white);
            p.drawPath(lid);
            if (open) {
                p.setBrush(qc(skinpal::kAccentDark));
                p.setPen(Qt::NoPen);
                p.drawEllipse(QPointF(8, 8), 2.6, 2.6);
            } else {
                p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
            }
        }, Qt::white);
    };
    out.push_back({"BMP_OBJMGR_EYE", encodeWith(eye(true), "BMP")});
    out.push_back({"BMP_OBJMGR_EYE_HIDDEN", encodeWith(eye(false), "BMP")});
    // The splash shown while the editor starts, and the about box's logo.
    out.push_back({"BMP_SPLASH", encodeWith(bitmap24(400, 240, [&](QPainter& p) {
        QLinearGradient g(0, 0, 0, 240);
        g.setColorAt(0, qc(skinpal::kFrameLight));
        g.setColorAt(1, qc(skinpal::kFrame));
        p.fillRect(QRect(0, 0, 400, 240), g);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        emblem(p, QRectF(32, 72, 96, 96));
        p.setPen(qc(skinpal::kGlyph));
        p.setFont(textFont(34, true));
        p.drawText(QRectF(144, 80, 240, 48), Qt::AlignLeft | Qt::AlignVCenter, "PictoMender");
        p.setFont(textFont(13, false));
        p.setPen(qc(skinpal::kGlyphDim));
        p.drawText(QRectF(146, 128, 240, 24), Qt::AlignLeft | Qt::AlignVCenter, "Starting...");
        p.fillRect(QRect(144, 160, 200, 3), qc(skinpal::kAccent));
    }, Qt::white), "BMP")});
    out.push_back({"BMP_ABOUT_LOGO", encodeWith(bitmap24(96, 96, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        emblem(p, QRectF(4, 4, 88, 88));
    }, QColor(218, 219, 224)), "BMP")});
    // The seven bevel edge shapes of the text effects: each profile's cross-section, the text's
    // edge on the left, its height rising to the top of the image at the strongest.
    for (int k = 0; k < 7; ++k) {
        // Resources are named BMP_EDGE_SHAPE_1 to _7, one per profile.
        out.push_back({QString("BMP_EDGE_SHAPE_%1").arg(k + 1), encodeWith(bitmap24(32, 32, [&](QPainter& p) {
            QPainterPath profile(QPointF(0, 32));
            // Each of the 32 columns samples the profile; a value of 255 rises to row 3.5 and 0
            // stays on the bottom pixel centre at 31.5. The path closes along the bottom edge so
            // the area under the curve is filled.
            for (int x = 0; x < 32; ++x)
                profile.lineTo(QPointF(x + 0.5, 31.5 - PM::kProfiles[k][x] * 28.0 / 255.0));
            profile.lineTo(QPointF(32, 32));
            profile.closeSubpath();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(qc(skinpal::kFrameDark), 1.0));
            p.setBrush(qc(skinpal::kFrameLight));
            p.drawPath(profile);
        }, Qt::white), "BMP")});
    }
    return out;
}

// The gradients shipped in "gradients": ".pgr" files of "PGRD", the stop count and per stop the
// position (low 16 bits) and midpoint (high 16 bits), the colour 0xTTBBGGRR (T the transparency)
// and a reserved 0, little-endian.
struct ShippedStop {
    // position and midpoint are packed into one 32-bit word by pgrBytes, position in the low half;
    // color is written as given.
    unsigned position, midpoint, color;
};
// Each entry is written to gradients/<name>.pgr, so the names double as file names.
std::vector<std::pair<QString, std::vector<ShippedStop>>> shippedGradients()
{
    return {
        {"Black to white", {{0, 0x8000, 0x00000000}, {0xFFFF, 0x8000, 0x00FFFFFF}}},
        {"Fade to transparent", {{0, 0x8000, 0x00000000}, {0xFFFF, 0x8000, 0xFF000000}}},
        {"Rainbow",
         {{0, 0x8000, 0x000000FF}, {0x2AAA, 0x8000, 0x0000FFFF}, {0x5555, 0x8000, 0x0000FF00}, {0x8000, 0x8000, 0x00FFFF00},
          {0xAAAA, 0x8000, 0x00FF0000}, {0xD555, 0x8000, 0x00FF00FF}, {0xFFFF, 0x8000, 0x000000FF}}},
        {"Sunset", {{0, 0x8000, 0x00401A2E}, {0x6000, 0x7000, 0x003050D0}, {0xC000, 0x8000, 0x0040A0FF}, {0xFFFF, 0x8000, 0x00C0F0FF}}},
        {"Ocean", {{0, 0x8000, 0x00301000}, {0x8000, 0x6000, 0x00A06010}, {0xFFFF, 0x8000, 0x00F0E0A0}}},
        {"Fire", {{0, 0x8000, 0x00000000}, {0x5000, 0x8000, 0x000010C0}, {0xA000, 0x8000, 0x0000A0FF}, {0xFFFF, 0x8000, 0x00C0FFFF}}},
        {"Chrome",
         {{0, 0x8000, 0x00403830}, {0x4000, 0x8000, 0x00F0F0F0}, {0x7000, 0x8000, 0x00605850}, {0xB000, 0x8000, 0x00D8D0C8},
          {0xFFFF, 0x8000, 0x00404040}}},
        {"Forest", {{0, 0x8000, 0x00102010}, {0x8000, 0x8000, 0x0030A050}, {0xFFFF, 0x8000, 0x0090E0C0}}},
    };
}

// Builds the file from the magic text, a 32-bit stop count and three 32-bit words per stop.
QByteArray pgrBytes(const std::vector<ShippedStop>& stops)
{
    QByteArray out("PGRD");
    // Writes v as four bytes, lowest first; 0x70006000 comes out as 00 60 00 70.
    auto word = [&out](unsigned v) {
        for (int k = 0; k < 4; ++k)
            out.append(char((v >> (8 * k)) & 0xFF));
    };
    // The count of stops; a file with none holds just the magic and a zero count.
    word(unsigned(stops.size()));
    for (const ShippedStop& s : stops) {
        // The position is masked to 16 bits; the midpoint is shifted as it is.
        word((s.midpoint << 16) | (s.position & 0xFFFF));
        word(s.color);
        word(0);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    // Created before the argument check because it removes the arguments Qt recognises from argc
    // and argv; it also provides the fonts and painting that every picture needs.
    QGuiApplication app(argc, argv);
    // Exit code 2 for a usage error; 1 is kept for failures while generating.
    if (argc != 2) {
        std::fprintf(stderr, "usage: pm_skingen <bin folder>\n");
        return 2;
    }
    const QString bin = QString::fromLocal8Bit(argv[1]);
    // Any failure (missing strip, glyph, room on a sheet or write) ends the whole run with a
    // message.
    try {
        std::vector<Output> rc, files;
        // The four built-in skins go to rc, then fileSkins adds both kinds; nothing is written
        // until all of them are built.
        controlsSkin(rc, files);
        mainSkin(rc, files);
        pictureWindowSkin(rc, files);
        tutorSkin(rc, files);
        fileSkins(rc, files);
        // Resource names are used as they are, with no extension.
        for (const Output& o : rc)
            writeBytes(bin + "/resources/rcdata/" + o.name, o.bytes);
        for (const Output& o : files)
            writeBytes(bin + "/skins/pm/classic/" + o.name, o.bytes);
        // Toolkit bitmaps are named without an extension, so ".bmp" is added here.
        for (const Output& o : toolkitBitmaps())
            writeBytes(bin + "/resources/bitmap/" + o.name + ".bmp", o.bytes);
        // The gradient files go to their own folder beside resources and skins.
        for (const auto& [name, stops] : shippedGradients())
            writeBytes(bin + "/gradients/" + name + ".pgr", pgrBytes(stops));
        // Each cursor is drawn, encoded as PNG with its hot spot and written under its resource
        // name.
        for (const CursorSpec& c : cursorSpecs())
            writeBytes(bin + "/resources/cursor/" + QString(c.name) + ".png", encodeWith(cursorImage(c), "PNG"));
        // These entries carry their own paths relative to the bin folder.
        for (const EffectArtFile& f : effectArt())
            writeBytes(bin + "/" + f.path, f.bytes);
        for (const EffectArtFile& f : tutorArt())
            writeBytes(bin + "/" + f.path, f.bytes);
    } catch (const std::exception& e) {
        // The message is prefixed with the tool's name so it stands out in build output.
        std::fprintf(stderr, "pm_skingen: %s\n", e.what());
        return 1;
    }
    return 0;
}
