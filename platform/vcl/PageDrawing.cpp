// Page devices, fonts and painters over QPaintDevice, QFont and QPainter.
#include "platform/vcl/PageDrawing.h"

#include "platform/vcl/Graphics.h"
#include "platform/vcl/Printers.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

// Wraps Qt paint devices, fonts and painters in page types: TPageImage owns a QImage whose dots
// per metre come from a dpi, TPageFont builds a QFont and its metrics for one device, and
// TPagePainter draws through a printer's painter or through one it owns, begun on a canvas or a
// page image. Every painter method checks for a painter first, so drawing does nothing when none
// began. Utf16Of turns UTF-8 text into UTF-16.
std::u16string Utf16Of(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toStdU16String();
}

int TPageDevice::Width() const { return device_ ? device_->width() : 0; }
int TPageDevice::Height() const { return device_ ? device_->height() : 0; }
int TPageDevice::DpiX() const { return device_ ? device_->logicalDpiX() : 0; }
int TPageDevice::DpiY() const { return device_ ? device_->logicalDpiY() : 0; }

TPageImage::TPageImage(int width, int height, int dpi, bool drawable)
    : image_(std::make_unique<QImage>(width, height, drawable ? QImage::Format_RGB32 : QImage::Format_Mono))
{
    // A metre holds 1/0.0254 inches, so 300 dpi gives 11811 dots per metre after rounding.
    const int perMetre = int(std::lround(dpi / 0.0254));
    image_->setDotsPerMeterX(perMetre);
    image_->setDotsPerMeterY(perMetre);
    // A drawable page starts white; a mono page is filled with pixel value 0.
    image_->fill(drawable ? QColor(Qt::white).rgb() : 0u);
    device_ = image_.get();
}

TPageImage::~TPageImage() = default;

TPageFont::TPageFont(const LOGFONT& font, const TPageDevice& device)
    : font_(std::make_unique<QFont>(QString::fromUtf8(font.lfFaceName)))
{
    // The height is a size in points (the sign ignored), turned into device pixels, rounded half
    // away from zero as the platform's MulDiv does.
    const std::int64_t product = std::abs(std::int64_t(font.lfHeight) * device.DpiY());
    // Adding 36, half of 72, before the integer division rounds to nearest: 10 points at 96 dpi
    // gives (960 + 36) / 72 = 13 pixels. The clamp keeps at least 1 pixel, even for a height of 0.
    const std::int64_t pixels = (product + 36) / 72;
    font_->setPixelSize(int(std::clamp<std::int64_t>(pixels, 1, std::numeric_limits<int>::max())));
    // A weight of 0 or less leaves the font's default weight; others are clamped to Qt's range of
    // 1 to 1000.
    if (font.lfWeight > 0)
        font_->setWeight(QFont::Weight(std::clamp<int>(font.lfWeight, 1, 1000)));
    font_->setItalic(font.lfItalic != 0);
    font_->setUnderline(font.lfUnderline != 0);
    font_->setStrikeOut(font.lfStrikeOut != 0);
    // Measured on the page's device, so advances and line height are in that device's pixels.
    metrics_ = std::make_unique<QFontMetricsF>(*font_, device.PaintDevice());
}

TPageFont::~TPageFont() = default;

double TPageFont::Advance(char16_t c) const { return metrics_->horizontalAdvance(QChar(c)); }
double TPageFont::LineHeight() const { return metrics_->height(); }

// The printer's painter is borrowed, not owned; own_ stays empty.
TPagePainter::TPagePainter(TPrinter& printer) : painter_(printer.Painter()) {}

TPagePainter::TPagePainter(TCanvas& canvas)
{
    auto painter = std::make_unique<QPainter>();
    // own_ and painter_ are set only when the canvas begins the painter.
    if (canvas.BeginPainter(*painter)) {
        own_ = std::move(painter);
        painter_ = own_.get();
    }
}

TPagePainter::TPagePainter(TPageImage& page)
{
    auto painter = std::make_unique<QPainter>();
    if (painter->begin(page.PaintDevice())) {
        own_ = std::move(painter);
        painter_ = own_.get();
    }
}

TPagePainter::~TPagePainter() = default;

void TPagePainter::SetPageTransform(double offsetX, double offsetY, double scaleX, double scaleY)
{
    if (!painter_)
        return;
    // Resetting first keeps transforms from adding up over calls; a page point (x, y) lands at
    // (offsetX + scaleX·x, offsetY + scaleY·y).
    painter_->resetTransform();
    painter_->translate(offsetX, offsetY);
    painter_->scale(scaleX, scaleY);
}

void TPagePainter::ResetTransform()
{
    if (painter_)
        painter_->resetTransform();
}

void TPagePainter::Save()
{
    if (painter_)
        painter_->save();
}

void TPagePainter::Restore()
{
    if (painter_)
        painter_->restore();
}

void TPagePainter::SetFont(const TPageFont& font)
{
    if (painter_)
        painter_->setFont(font.Font());
}

void TPagePainter::SetTextColor(std::uint32_t colorref)
{
    if (painter_)
        painter_->setPen(QColor(int(colorref & 0xFF), int((colorref >> 8) & 0xFF), int((colorref >> 16) & 0xFF)));
}

void TPagePainter::DrawChar(double x, double baseline, char16_t c)
{
    if (painter_)
        painter_->drawText(QPointF(x, baseline), QString(QChar(c)));
}

double TPagePainter::FontAscent() const
{
    return painter_ ? QFontMetricsF(painter_->font(), painter_->device()).ascent() : 0;
}

void TPagePainter::StretchPixels(const TRect& dest, const std::uint32_t* pixels, int width, int height, int rowWords)
{
    // rowWords is the row stride in 32-bit words, so it cannot be less than width; the image takes
    // it as rowWords × 4 bytes.
    if (!painter_ || !pixels || width <= 0 || height <= 0 || rowWords < width)
        return;
    // The pixels are used where they are; the image only describes them.
    const QImage image(reinterpret_cast<const uchar*>(pixels), width, height, qsizetype(rowWords) * 4,
                       QImage::Format_RGB32);
    // The whole image is scaled to fill dest.
    painter_->drawImage(QRect(dest.Left, dest.Top, dest.Width(), dest.Height()), image);
}

void TPagePainter::DrawPixels(int x, int y, const std::uint32_t* pixels, int width, int height, int rowWords)
{
    if (!painter_ || !pixels || width <= 0 || height <= 0 || rowWords < width)
        return;
    const QImage image(reinterpret_cast<const uchar*>(pixels), width, height, qsizetype(rowWords) * 4,
                       QImage::Format_RGB32);
    // Drawn at its own size, its top-left at (x, y).
    painter_->drawImage(QPoint(x, y), image);
}
