// Drawing: fonts, brushes, pens, the canvas, graphics and bitmaps, and the device-context calls
// (blits of 32-bit pixel rows, solid fills, text) that the system makes on a canvas's handle.
#pragma once
#include "platform/vcl/VclTypes.h"

#include <cstdint>
#include <memory>
#include <string>

class QImage;
class QFont;
class QPainter;
class QRegion;
class TCanvas;

// A device context is the canvas that owns it.
using HDC = TCanvas*;

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

class TFont {
public:
    std::string Name = "Arial";
    // Points when positive (pixels are Size * 96 / 72, as on a 96 dpi display); when negative, the
    // character height in pixels, as a font request of the system takes it.
    int Size = 8;
    TColor Color = clBlack;
    TFontStyles Style = 0;
    void Assign(const TFont& other) { *this = other; }
    // The font's height in pixels at 96 dots per inch.
    int PixelHeight() const;
};

enum TBrushStyle { bsSolid, bsClear };
class TBrush {
public:
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

enum TPenStyle { psSolid, psDot, psClear };
// How a pen's pixels meet the target: copied, or the inverse of pen XOR target (a black pen then
// inverts what it crosses, and drawing the same line twice restores it).
enum TPenMode { pmCopy, pmNotXor };
class TPen {
public:
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
};

class TGraphic;

// Draws into a 32-bit image (a control's back buffer or a bitmap's pixels). Owns its font,
// brush and pen; they keep their settings between calls, as a device context does.
class TCanvas {
public:
    TCanvas();
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TFont* Font;
    TBrush* Brush;
    TPen* Pen;

    HDC Handle() { return this; }

    // Fills with the brush (right and bottom excluded); nothing for a clear brush.
    void FillRect(const TRect& r);
    // Outline with the pen and fill with the brush.
    void Rectangle(const TRect& r);
    // Text in the font and its colour with the top-left corner at (x, y), on the brush colour
    // unless the brush is clear.
    void TextOut(int x, int y, const std::string& text);
    TSize TextExtent(const std::string& text);
    int TextWidth(const std::string& text) { return TextExtent(text).cx; }
    int TextHeight(const std::string& text) { return TextExtent(text).cy; }
    // The graphic unscaled with its top-left corner at (x, y) / stretched into r.
    void Draw(int x, int y, TGraphic* graphic);
    void StretchDraw(const TRect& r, TGraphic* graphic);
    TColor Pixel(int x, int y);
    void SetPixel(int x, int y, TColor c);
    // The area drawing can reach: the bounding rectangle of the clip region when there is one
    // (inside WM_PAINT, the region being painted), else the whole target.
    TRect ClipRect();

    // Lines in the pen from the pen position, the end point left out, as on a display device; a
    // dotted pen sets every other pixel of the line. Polyline joins the points in turn.
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    TPoint PenPos() const { return penPos_; }
    void Polyline(const TPoint* points, int count);
    // The ellipse inside r (right and bottom excluded), outlined with the pen, filled with the
    // brush.
    void Ellipse(const TRect& r);
    void Ellipse(int x1, int y1, int x2, int y2) { Ellipse(TRect(x1, y1, x2, y2)); }
    // The part of the ellipse inside (x1, y1, x2, y2) from the ray through (x3, y3) counter-
    // clockwise to the ray through (x4, y4); the full ellipse when both rays are the same.
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

    // Coordinates count the target's logical pixels, which are device pixels times the target's
    // device pixel ratio; with deviceUnits set they count device pixels (the picture view draws
    // picture pixels 1:1 onto device pixels this way). Lines, fills and text are crisp either way.
    bool deviceUnits = false;
    // Device pixels per unit of the canvas's coordinates (1 with deviceUnits).
    double UnitScale();
    // The size of the target in the canvas's units.
    TSize TargetSize();

    // Device-context state used by the text calls on the handle.
    int bkMode = 2;             // OPAQUE
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;

    // The image drawn into; null when there is none (a bitmap of size 0).
    virtual QImage* Target() = 0;
    // Told after every change to the target, so that its owner can show it.
    virtual void Changed() {}
    // The region drawing is limited to, in logical pixels of the target; null for none.
    virtual const QRegion* ClipRegion() { return nullptr; }

    // For the platform layer: starts painter on the target with the canvas's clip and units.
    // False (painter untouched) without a target.
    bool BeginPainter(QPainter& painter);

private:
    TPoint penPos_;
};

enum TPixelFormat { pf24bit, pf32bit };

// Something that can draw itself on a canvas.
class TGraphic {
public:
    TGraphic() = default;
    virtual ~TGraphic() = default;
    TGraphic(const TGraphic&) = default;
    TGraphic& operator=(const TGraphic&) = default;

    virtual void Draw(TCanvas* canvas, const TRect& r) = 0;
    virtual bool GetEmpty() = 0;
    virtual int GetHeight() = 0;
    virtual int GetWidth() = 0;
    virtual void SetHeight(int h) = 0;
    virtual void SetWidth(int w) = 0;
    virtual void SetPalette(void* palette) = 0;
    // Streams and clipboard data hand the graphic raw bytes.
    virtual void LoadFromStream(const void* data, std::size_t size) = 0;
    virtual void SaveToStream(std::string& out) = 0;
    virtual void LoadFromClipboardFormat(unsigned short format, const void* data, std::size_t size) = 0;
    virtual void SaveToClipboardFormat(unsigned short& format, std::string& out) = 0;

    bool Empty() { return GetEmpty(); }
    int Width() { return GetWidth(); }
    int Height() { return GetHeight(); }
};

// A device-independent bitmap with 24- or 32-bit rows (bytes blue, green, red[, fourth]), top
// row first, each row padded to 4 bytes.
class TBitmap : public TGraphic {
public:
    TBitmap();
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    // Sizes are logical pixels; the pixels held are that size times the device pixel ratio.
    void SetSize(int w, int h);
    // As SetSize for a caller that then writes every pixel itself: the pixels are neither filled
    // white nor kept from before, and hold whatever the allocation gave until written.
    void SetSizeForOverwrite(int w, int h);
    // How many pixel stores bitmaps of this process were given so far (each new size, format or
    // ratio of a bitmap that holds pixels makes one), for those who must keep their number small.
    static std::uint64_t StoresMade();
    void SetPixelFormat(TPixelFormat f);
    // A bitmap that is shown (a double buffer) takes the ratio of the window it is shown on, so
    // that drawing on it is as crisp as drawing on the window; 1 (the default) holds one pixel
    // per logical pixel, as loaded pictures and skin images do. The content is kept, scaled.
    void SetDevicePixelRatio(double ratio);
    double DevicePixelRatio() const;
    TPixelFormat PixelFormat() const { return format_; }
    // Row y of the pixels (rows count device pixels); null outside the bitmap.
    void* ScanLine(int y);
    int BytesPerLine() const;
    // Exchanges the pixels, size, format and ratio of two bitmaps (no pixel is copied); each
    // keeps its canvas, which draws on whatever pixels its bitmap holds.
    void Swap(TBitmap& other);
    TCanvas* Canvas();

    void Draw(TCanvas* canvas, const TRect& r) override;
    bool GetEmpty() override;
    int GetHeight() override;
    int GetWidth() override;
    void SetHeight(int h) override;
    void SetWidth(int w) override;
    void SetPalette(void*) override {}
    void LoadFromStream(const void*, std::size_t) override {}
    void SaveToStream(std::string&) override {}
    void LoadFromClipboardFormat(unsigned short, const void*, std::size_t) override {}
    void SaveToClipboardFormat(unsigned short&, std::string&) override {}

    QImage* Image() { return image_.get(); }

    // When drawn transparently, pixels of TransparentColor are left out.
    bool Transparent = false;
    TColor TransparentColor = 0;

private:
    void remake(int w, int h, TPixelFormat f, double ratio, bool fill = true);
    std::unique_ptr<QImage> image_;
    std::unique_ptr<TCanvas> canvas_;
    TPixelFormat format_ = pf32bit;
    int width_ = 0, height_ = 0;   // logical
    double ratio_ = 1;
};

// ---- Device-context calls ---------------------------------------------------------------------

struct BITMAPINFOHEADER {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;   // negative: rows top first
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 32;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
};
constexpr std::uint32_t BI_RGB = 0;
constexpr unsigned DIB_RGB_COLORS = 0;
constexpr unsigned SRCCOPY = 0x00CC0020;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;

struct BrushObject;
using HBRUSH = BrushObject*;

// Copies the source rectangle of a block of uncompressed 32-bit pixels (rows top first when
// biHeight is negative, bottom first otherwise) into the destination rectangle, stretching
// with nearest-neighbour sampling when the sizes differ; the fourth byte is ignored. Answers
// the number of source rows used, 0 on failure (no target, a format other than 32-bit BI_RGB,
// empty rectangles, a source rectangle outside the block).
int StretchDIBits(HDC dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc,
                  int hSrc, const void* bits, const BITMAPINFO* info, unsigned usage, unsigned rop);
HBRUSH CreateSolidBrush(COLORREF c);
bool DeleteObject(HBRUSH brush);
// Fills r (right and bottom excluded); false without a target or brush.
bool FillRect(HDC dc, const TRect* r, HBRUSH brush);
int GetClipBox(HDC dc, TRect* r);
// The extent of len bytes of UTF-8 text in the canvas's font.
bool GetTextExtentPoint32(HDC dc, const char* text, int len, TSize* size);
int SetBkMode(HDC dc, int mode);
COLORREF SetTextColor(HDC dc, COLORREF c);
// Draws len bytes of UTF-8 text with its top-left corner at (x, y) in the text colour, on the
// background colour when the background mode is opaque.
bool ExtTextOut(HDC dc, int x, int y, unsigned options, const TRect* clip, const char* text, unsigned len,
                const int* dx);

constexpr unsigned DT_LEFT = 0x0000;
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_RIGHT = 0x0002;
constexpr unsigned DT_VCENTER = 0x0004;
constexpr unsigned DT_WORDBREAK = 0x0010;
constexpr unsigned DT_SINGLELINE = 0x0020;
constexpr unsigned DT_NOPREFIX = 0x0800;
constexpr unsigned DT_EDITCONTROL = 0x2000;
constexpr unsigned DT_END_ELLIPSIS = 0x8000;
// Draws UTF-8 text (len -1: up to its end) in the canvas's font and text colour inside r: aligned
// left, centred or right; with DT_WORDBREAK broken into lines at blanks (a word wider than r is
// broken too with DT_EDITCONTROL); with DT_END_ELLIPSIS the last line that fits ends in "..."
// when the text goes on. Lines below r are not drawn. Answers the height drawn.
int DrawText(HDC dc, const char* text, int len, TRect* r, unsigned format);
// A dotted rectangle inside r, as the focused item shows.
bool DrawFocusRect(HDC dc, const TRect* r);

// System colours: a colour value naming an entry of the system's colour scheme, resolved when
// drawn.
enum SystemColorIndex : int {
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_WINDOWTEXT = 8,
    COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_BTNTEXT = 18,
    COLOR_BTNHIGHLIGHT = 20,
};
constexpr TColor clSystemColor = TColor(0x80000000u);
constexpr TColor clMenu = clSystemColor | COLOR_MENU;
constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
constexpr TColor clBtnShadow = clSystemColor | COLOR_BTNSHADOW;
constexpr TColor clBtnText = clSystemColor | COLOR_BTNTEXT;
constexpr TColor clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT;
constexpr TColor clAppWorkSpace = clSystemColor | COLOR_APPWORKSPACE;
constexpr TColor clHighlight = clSystemColor | COLOR_HIGHLIGHT;
constexpr TColor clHighlightText = clSystemColor | COLOR_HIGHLIGHTTEXT;
// The display colour of a system colour index (the classic light scheme).
COLORREF GetSysColor(int index);
// Any colour value as 0x00BBGGRR: system colours resolved, others taken as they are.
COLORREF ColorToRGB(TColor c);

// For the platform layer itself: the Qt font of a TFont.
QFont toQFont(const TFont& f);
