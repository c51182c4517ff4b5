// The shipped bevel presets and the page-turn corner glyphs.
#include "tools/skingen/EffectArt.h"

#include "effects/stylize/BevelPresetFormat.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPolygonF>

#include <stdexcept>

namespace {

// Converts to 24-bit RGB888 before encoding, so every corner glyph file is written as a 24-bit BMP
// without alpha. The bytes are collected in memory, and a failed write throws rather than handing
// back an empty or partial file.
QByteArray bmp(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "BMP");
    if (!writer.write(image.convertToFormat(QImage::Format_RGB888)))
        throw std::runtime_error("cannot encode a corner glyph");
    return bytes;
}

// A page with one corner turned over: 0 right top, 1 right bottom, 2 left top, 3 left bottom.
QImage cornerGlyph(int corner)
{
    // The glyph is a 16 by 16 image on a white background.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 255));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The corner number picks which axes to mirror. Corner 2 (left top) gives right false and
    // bottom false, so at(14.5, 7.5) maps to (1.5, 7.5) and only the x axis is flipped.
    const bool right = corner == 0 || corner == 1, bottom = corner == 1 || corner == 3;
    // In a box whose turned corner is the right top one, mirrored as the corner asks.
    auto at = [&](double x, double y) { return QPointF(right ? x : 16 - x, bottom ? 16 - y : y); };
    // The page outline is a pentagon with its turned corner cut off along the edge from (8.5, 1.5)
    // to (14.5, 7.5). The half-unit coordinates put the 1-pixel outline on pixel centres.
    const QPolygonF page{at(1.5, 1.5), at(8.5, 1.5), at(14.5, 7.5), at(14.5, 14.5), at(1.5, 14.5)};
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(QColor(224, 224, 224));
    p.drawPolygon(page);
    // The flap shares the two cut-edge points with the page and is painted after it, so its darker
    // fill lies over the page outline.
    const QPolygonF flap{at(8.5, 1.5), at(8.5, 7.5), at(14.5, 7.5)};
    p.setBrush(QColor(132, 124, 108));
    p.drawPolygon(flap);
    // Painting is ended here so that the painter lets go of the image before it is returned.
    p.end();
    return image;
}

// Only the shape values differ between presets. Direction and edge are the same for every shipped
// preset.
BevelPreset preset(const char* name, int bevelNr, int bevelW, int depth, int metal, int glanz, int color)
{
    BevelPreset b;
    b.setName(name);
    b.bevelNr = bevelNr;
    b.bevelW = bevelW;
    b.depth = depth;
    b.metal = metal;
    b.glanz = glanz;
    b.color = color;
    b.direction = 13500;
    b.edge = 1;
    // Shipped presets are protected.
    b.user = 0;
    return b;
}

} // namespace

std::vector<EffectArtFile> effectArt()
{
    std::vector<EffectArtFile> out;
    // The order of this list is the order in which the presets are serialised into the file.
    const std::vector<BevelPreset> shipped = {
        preset("Soft round", 3, 12, 75, 0, 100, 0xFFFFFF),
        preset("Sharp ridge", 2, 8, 60, 0, 100, 0xFFFFFF),
        preset("Rounded ridge", 6, 16, 80, 64, 150, 0xFFFFFF),
        preset("Hollow", 5, 10, 70, 0, 100, 0xFFFFFF),
        preset("Gold", 4, 14, 75, 128, 200, 0xFFD070),
    };
    const std::vector<uint8_t> bytes = bevelPresetBytes(shipped);
    // The preset bytes are copied into a QByteArray with an explicit size, so any zero bytes in
    // the data do not cut it short.
    out.push_back({"fx/bevel1.dat", QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))});
    const char* names[4] = {"BMP_FLIPPAGE_RT", "BMP_FLIPPAGE_RB", "BMP_FLIPPAGE_LT", "BMP_FLIPPAGE_LB"};
    // The index into names follows the corner numbering of cornerGlyph, so RT is corner 0 and LB
    // is corner 3.
    for (int corner = 0; corner < 4; ++corner)
        out.push_back({QString("resources/bitmap/") + names[corner] + ".bmp", bmp(cornerGlyph(corner))});
    return out;
}
