// Laying out and drawing a printed page in its device pixels: the page's device (a printer's
// sheet, or an image standing for one), a font measured on it, and a painter that draws texts and
// pixels onto the printer's page or, through a scale, onto a canvas that shows the page.
#pragma once
#include "platform/vcl/CommonDialogs.h"
#include "platform/vcl/VclTypes.h"

#include <cstdint>
#include <memory>
#include <string>

class QFont;
class QFontMetricsF;
class QImage;
class QPaintDevice;
class QPainter;
class TCanvas;
class TPrinter;

// A UTF-8 text as the UTF-16 units that page fonts measure and draw; a broken sequence becomes
// U+FFFD.
std::u16string Utf16Of(const std::string& utf8);

// A device a page is laid out on; its size and resolution are read when asked, so that a printer
// whose paper changed answers with the new page.
class TPageDevice {
public:
    explicit TPageDevice(QPaintDevice* device = nullptr) : device_(device) {}
    virtual ~TPageDevice() = default;
    TPageDevice(const TPageDevice&) = delete;
    TPageDevice& operator=(const TPageDevice&) = delete;

    // In device pixels; 0 without a device.
    int Width() const;
    int Height() const;
    int DpiX() const;
    int DpiY() const;
    // For the platform layer.
    QPaintDevice* PaintDevice() const { return device_; }

protected:
    QPaintDevice* device_;
};

// An image in memory standing for a printer's sheet: width x height pixels at dpi. Without
// drawable it only answers size and resolution (one bit a pixel, so that a 600-dpi sheet stays
// small); drawable, it holds white 32-bit pixels to draw on.
class TPageImage : public TPageDevice {
public:
    TPageImage(int width, int height, int dpi, bool drawable = false);
    ~TPageImage() override;
    // The pixels, for tests.
    const QImage& Image() const { return *image_; }

private:
    std::unique_ptr<QImage> image_;
};

// A font of a page layout on a page device: its height in points (the sign ignored) turned into
// the device's pixels, with its weight, italic, underline and strike-out.
class TPageFont {
public:
    TPageFont(const LOGFONT& font, const TPageDevice& device);
    ~TPageFont();
    TPageFont(const TPageFont&) = delete;
    TPageFont& operator=(const TPageFont&) = delete;

    // The advance of one UTF-16 unit and the height of a line, in device pixels, unrounded.
    double Advance(char16_t c) const;
    double LineHeight() const;
    // For the platform layer.
    const QFont& Font() const { return *font_; }

private:
    std::unique_ptr<QFont> font_;
    std::unique_ptr<QFontMetricsF> metrics_;
};

// Draws on a page: onto a printer's page while its job runs, onto a canvas, or onto a drawable
// page image. Page pixels map onto the target through the page transform (none at first).
class TPagePainter {
public:
    explicit TPagePainter(TPrinter& printer);
    explicit TPagePainter(TCanvas& canvas);
    explicit TPagePainter(TPageImage& page);
    ~TPagePainter();
    TPagePainter(const TPagePainter&) = delete;
    TPagePainter& operator=(const TPagePainter&) = delete;

    // False when there is nothing to draw on (a printer without a running job, a canvas without
    // a target); drawing then does nothing.
    bool Active() const { return painter_ != nullptr; }

    // Target point = (offsetX, offsetY) + page point scaled by (scaleX, scaleY); ResetTransform
    // draws in the target's own pixels again.
    void SetPageTransform(double offsetX, double offsetY, double scaleX, double scaleY);
    void ResetTransform();
    // Keeps and gives back the font, colour and transform.
    void Save();
    void Restore();

    // Texts: the font and the colour (0x00BBGGRR) of what follows; one UTF-16 unit with its
    // baseline's start at (x, baseline); the ascent of the font as drawn on this target.
    void SetFont(const TPageFont& font);
    void SetTextColor(std::uint32_t colorref);
    void DrawChar(double x, double baseline, char16_t c);
    double FontAscent() const;

    // Pixels (blue, green, red, fourth byte 0xFF; rows top first, rowWords apart): stretched
    // into dest, or unscaled with their top left corner at (x, y).
    void StretchPixels(const TRect& dest, const std::uint32_t* pixels, int width, int height, int rowWords);
    void DrawPixels(int x, int y, const std::uint32_t* pixels, int width, int height, int rowWords);

private:
    QPainter* painter_ = nullptr;
    std::unique_ptr<QPainter> own_;
};
