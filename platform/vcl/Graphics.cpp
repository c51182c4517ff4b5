// Drawing over Qt: canvases draw into 32-bit QImages with QPainter; pixel blits copy rows.
#include "platform/vcl/Graphics.h"

#include "platform/win32/QtApplication.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <atomic>
#include <vector>
#include <cmath>
#include <cstring>

namespace {

// ColorToRGB runs first, so whatever TColor form it maps is drawn as the plain RGB it gives back;
// only the red, green and blue bytes reach the QColor.
QColor toQColor(COLORREF c)
{
    c = ColorToRGB(TColor(c));
    return QColor(int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c)));
}

// The canvas of a bitmap draws into the bitmap's image.
class BitmapCanvas : public TCanvas {
public:
    explicit BitmapCanvas(TBitmap* owner) : owner_(owner) {}
    // A bitmap of zero width or height holds a null image, so this answers null and every drawing
    // call on the canvas returns early.
    QImage* Target() override
    {
        QImage* img = owner_->Image();
        return img && !img->isNull() ? img : nullptr;
    }

private:
    TBitmap* owner_;
};

// Copies pixel rows 1:1; the fourth byte of the source is replaced by 255, since targets are
// opaque images.
void copyRows(QImage& dst, int dx, int dy, const std::uint32_t* src, int srcStride, int sx, int sy, int w, int h)
{
    uchar* first = dst.bits();   // once: every scanLine would check for sharing again
    const qsizetype bytesPerLine = dst.bytesPerLine();
    // The caller must keep the rectangle inside both images; nothing here checks bounds. Source
    // rows are offset in 64 bits so a large stride times row cannot overflow int. Example: source
    // pixel 0x00112233 is stored as 0xFF112233.
    for (int row = 0; row < h; ++row) {
        const std::uint32_t* s = src + std::int64_t(sy + row) * srcStride + sx;
        auto* d = reinterpret_cast<std::uint32_t*>(first + (dy + row) * bytesPerLine) + dx;
        for (int i = 0; i < w; ++i)
            d[i] = s[i] | 0xFF000000u;
    }
}

// Writes 32-bit rows into a 24-bit image.
void copyRowsTo24(QImage& dst, int dx, int dy, const std::uint32_t* src, int srcStride, int sx, int sy, int w, int h)
{
    // The low byte of each 32-bit pixel goes first, so 0x00112233 is written as the bytes 33, 22,
    // 11, the blue-green-red order of Format_BGR888; the top byte is dropped.
    for (int row = 0; row < h; ++row) {
        const std::uint32_t* s = src + std::int64_t(sy + row) * srcStride + sx;
        uchar* d = dst.scanLine(dy + row) + dx * 3;
        for (int i = 0; i < w; ++i) {
            d[3 * i] = uchar(s[i]);
            d[3 * i + 1] = uchar(s[i] >> 8);
            d[3 * i + 2] = uchar(s[i] >> 16);
        }
    }
}

// The device pixels of the target that a canvas may change, as rectangles.
QRegion deviceClip(TCanvas* canvas, const QImage& img)
{
    // The clip is kept in coordinate units, so at a ratio other than 1 each rectangle is widened
    // outward to whole device pixels. Example: ratio 1.5 and a clip from x 1 to 3 give
    // floor(1.5)=1 and ceil(4*1.5)=6, so device columns 1 to 5; the result is trimmed to the
    // image.
    const QRegion* clip = canvas->ClipRegion();
    if (!clip)
        return QRegion(img.rect());
    const double r = img.devicePixelRatio();
    if (r == 1)
        return *clip & img.rect();
    QRegion scaled;
    for (const QRect& c : *clip) {
        const int x0 = int(std::floor(c.left() * r)), y0 = int(std::floor(c.top() * r));
        const int x1 = int(std::ceil((c.right() + 1) * r)), y1 = int(std::ceil((c.bottom() + 1) * r));
        scaled += QRect(x0, y0, x1 - x0, y1 - y0);
    }
    return scaled & img.rect();
}

} // namespace

// Answers false when there is no target or the painter cannot begin, and callers then skip
// Changed. The clip is set before the scale, so it stays in units while deviceUnits coordinates
// become device pixels.
bool TCanvas::BeginPainter(QPainter& painter)
{
    QImage* img = Target();
    if (!img || !painter.begin(img))
        return false;
    if (const QRegion* clip = ClipRegion())
        painter.setClipRegion(*clip);
    if (deviceUnits && img->devicePixelRatio() != 1) {
        const double r = 1.0 / img->devicePixelRatio();
        painter.scale(r, r);
    }
    return true;
}

// Device pixels per coordinate unit: 1 with no target or when drawing in device pixels, else the
// image's ratio, for example 2 on a 2x image.
double TCanvas::UnitScale()
{
    QImage* img = Target();
    return !img || deviceUnits ? 1.0 : img->devicePixelRatio();
}

// The size in the canvas's own units. Example: a 301x201 image at ratio 1.5 is 200.67x134 units
// and is answered as 201x134.
TSize TCanvas::TargetSize()
{
    QImage* img = Target();
    if (!img)
        return TSize();
    if (deviceUnits)
        return TSize{img->width(), img->height()};
    const QSizeF s = img->deviceIndependentSize();
    return TSize{int(std::lround(s.width())), int(std::lround(s.height()))};
}

// The pixel size is kept at 1 or more, since Qt does not take a zero or negative pixel size.
QFont toQFont(const TFont& f)
{
    QFont q(QString::fromStdString(f.Name));
    q.setPixelSize(std::max(1, f.PixelHeight()));
    q.setBold(f.Style & fsBold);
    q.setItalic(f.Style & fsItalic);
    q.setUnderline(f.Style & fsUnderline);
    q.setStrikeOut(f.Style & fsStrikeOut);
    return q;
}

// A negative Size is already a pixel height; a positive one is in points at 96 dpi, so 9 pt gives
// 12 px and 10 pt gives 13.33, rounded to 13.
int TFont::PixelHeight() const
{
    if (Size < 0) return -Size;
    return int(std::lround(Size * 96.0 / 72.0));
}

// ---- TCanvas ----------------------------------------------------------------------------------

TCanvas::TCanvas() : Font(new TFont), Brush(new TBrush), Pen(new TPen)
{
    // QFont and QFontMetrics, used by the text calls, need a Qt GUI application to exist first.
    ensureQtApplication();
}

// The canvas owns its Font, Brush and Pen.
TCanvas::~TCanvas()
{
    delete Font;
    delete Brush;
    delete Pen;
}

// The inner block ends the painter before Changed, so Changed runs after the pixels are written;
// nothing drawn means no Changed.
void TCanvas::FillRect(const TRect& r)
{
    if (Brush->Style == bsClear || r.IsEmpty())
        return;
    {
        QPainter p;
        if (!BeginPainter(p))
            return;
        p.fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), toQColor(COLORREF(Brush->Color)));
    }
    Changed();
}

void TCanvas::Rectangle(const TRect& r)
{
    if (r.IsEmpty())
        return;
    {
        QPainter p;
        if (!BeginPainter(p))
            return;
        if (Pen->Mode == pmNotXor) {
            // Every pixel is met once, so that drawing the same rectangle again restores the
            // target: the fill inside the outline, the outline as four edges that do not overlap.
            p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
            // The outline is never thicker than half the rectangle. Example: pen width 3 on a 10x4
            // rectangle gives min(3, 5, 2) = 2.
            const int w = Pen->Style == psClear ? 0 : std::min({Pen->Width, r.Width() / 2, r.Height() / 2});
            // The fill is skipped when the outline leaves no inside, as a second XOR would then
            // undo part of the edge.
            if (Brush->Style != bsClear && r.Width() > 2 * w && r.Height() > 2 * w)
                p.fillRect(QRect(r.Left + w, r.Top + w, r.Width() - 2 * w, r.Height() - 2 * w),
                           toQColor(COLORREF(Brush->Color)));
            if (w > 0 && Pen->Style == psDot) {
                // Every other pixel round the outline, each met once.
                const QColor c = toQColor(COLORREF(Pen->Color));
                // The walk goes clockwise and stops each side one pixel short, so the next side
                // starts on the corner and no pixel is listed twice.
                const int right = r.Right - 1, bottom = r.Bottom - 1;
                std::vector<QPoint> outline;
                for (int x = r.Left; x < right; ++x)
                    outline.emplace_back(x, r.Top);
                for (int y = r.Top; y < bottom; ++y)
                    outline.emplace_back(right, y);
                for (int x = right; x > r.Left; --x)
                    outline.emplace_back(x, bottom);
                for (int y = bottom; y > r.Top; --y)
                    outline.emplace_back(r.Left, y);
                // For a 1x1 rectangle every loop is empty, so its single pixel is added here.
                if (right == r.Left || bottom == r.Top)
                    outline.emplace_back(right, bottom);
                // Starting at the top-left corner, every second point of the walk is drawn.
                for (std::size_t i = 0; i < outline.size(); i += 2)
                    p.fillRect(QRect(outline[i], QSize(1, 1)), c);
            } else if (w > 0) {
                const QColor c = toQColor(COLORREF(Pen->Color));
                // The top and bottom edges take the full width and the sides only the height
                // between them, so the four fills never overlap under XOR.
                p.fillRect(QRect(r.Left, r.Top, r.Width(), w), c);
                p.fillRect(QRect(r.Left, r.Bottom - w, r.Width(), w), c);
                p.fillRect(QRect(r.Left, r.Top + w, w, r.Height() - 2 * w), c);
                p.fillRect(QRect(r.Right - w, r.Top + w, w, r.Height() - 2 * w), c);
            }
        } else {
            if (Brush->Style != bsClear)
                p.fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), toQColor(COLORREF(Brush->Color)));
            if (Pen->Width > 0) {
                QPen pen(toQColor(COLORREF(Pen->Color)));
                pen.setWidth(Pen->Width);
                pen.setJoinStyle(Qt::MiterJoin);
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                // The rectangle is one smaller because QPainter's outline covers the right and
                // bottom coordinates too; a 10x10 TRect is outlined on pixels 0 to 9.
                p.drawRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
            }
        }
    }
    Changed();
}

// The background mode and colour are set from the brush for this call only and then put back, so
// values set with SetBkMode outlive it; the text colour is left as the font's.
void TCanvas::TextOut(int x, int y, const std::string& text)
{
    textColor = COLORREF(Font->Color);
    int oldMode = bkMode;
    COLORREF oldBk = bkColor;
    bkMode = Brush->Style == bsClear ? TRANSPARENT : OPAQUE;
    bkColor = COLORREF(Brush->Color);
    ExtTextOut(this, x, y, 0, nullptr, text.data(), unsigned(text.size()), nullptr);
    bkMode = oldMode;
    bkColor = oldBk;
}

// The width is the text's advance and the height is the font's line height, both from
// GetTextExtentPoint32.
TSize TCanvas::TextExtent(const std::string& text)
{
    TSize s;
    GetTextExtentPoint32(this, text.data(), int(text.size()), &s);
    return s;
}

// Draws the graphic at its own size; a null graphic is ignored.
void TCanvas::Draw(int x, int y, TGraphic* graphic)
{
    if (graphic)
        graphic->Draw(this, TRect(x, y, x + graphic->GetWidth(), y + graphic->GetHeight()));
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic)
{
    if (graphic)
        graphic->Draw(this, r);
}

// Answers -1 with no target or outside the unit size. Example: at ratio 2 the unit (3,4) reads
// device pixel (6,8). The alpha byte is not returned.
TColor TCanvas::Pixel(int x, int y)
{
    QImage* img = Target();
    if (!img)
        return -1;
    // The device pixel at the top-left of the unit.
    const double u = UnitScale();
    const QPoint d(int(std::floor(x * u)), int(std::floor(y * u)));
    const TSize size = TargetSize();
    if (x < 0 || y < 0 || x >= size.cx || y >= size.cy || !img->rect().contains(d))
        return -1;
    QRgb c = img->pixel(d);
    return TColor(RGB(unsigned(qRed(c)), unsigned(qGreen(c)), unsigned(qBlue(c))));
}

// The bounds use the same units as drawing, so a 1x1 unit fill covers 2x2 device pixels at ratio 2
// unless the canvas draws in device units.
void TCanvas::SetPixel(int x, int y, TColor c)
{
    const TSize size = TargetSize();
    if (x < 0 || y < 0 || x >= size.cx || y >= size.cy)
        return;
    {
        QPainter p;
        if (!BeginPainter(p))
            return;
        p.fillRect(QRect(x, y, 1, 1), toQColor(COLORREF(c)));
    }
    Changed();
}

// The answer has an exclusive right and bottom. With deviceUnits the clip's box in units is
// widened outward to device pixels: at ratio 2, units 1 to 3 become pixels 2 to 7.
TRect TCanvas::ClipRect()
{
    const TSize size = TargetSize();
    QRect all(0, 0, size.cx, size.cy);
    if (all.isEmpty())
        return TRect();   // nothing to draw on (a window not yet painted, an empty bitmap)
    if (const QRegion* clip = ClipRegion()) {
        QRect box = clip->boundingRect();
        if (deviceUnits) {
            const double r = Target()->devicePixelRatio();
            box = QRect(QPoint(int(std::floor(box.left() * r)), int(std::floor(box.top() * r))),
                        QPoint(int(std::ceil((box.right() + 1) * r)) - 1, int(std::ceil((box.bottom() + 1) * r)) - 1));
        }
        all &= box;
    }
    if (all.isEmpty())
        return TRect();
    return TRect(all.left(), all.top(), all.right() + 1, all.bottom() + 1);
}

// ---- TBitmap ----------------------------------------------------------------------------------

TBitmap::TBitmap() : image_(std::make_unique<QImage>()) {}

namespace {
// Counts every pixel store allocated by remake; relaxed order is enough, as only the count is
// read.
std::atomic<std::uint64_t> storesMade{0};
}

std::uint64_t TBitmap::StoresMade() { return storesMade.load(std::memory_order_relaxed); }

TBitmap::~TBitmap() = default;

// Negative sizes become 0, and a zero, negative or NaN ratio becomes 1. Nothing is done when
// nothing changes, and a zero area leaves a null image. The store is ceil(size * ratio) device
// pixels: 101 units at 1.5 gives 152. With fill, the new store is white with the old image drawn
// at its top-left; without it the pixels are left unset, for callers that overwrite them all.
void TBitmap::remake(int w, int h, TPixelFormat f, double ratio, bool fill)
{
    w = std::max(0, w);
    h = std::max(0, h);
    if (!(ratio > 0))
        ratio = 1;
    if (width_ == w && height_ == h && format_ == f && ratio_ == ratio && (!image_->isNull() || w == 0 || h == 0))
        return;
    format_ = f;
    width_ = w;
    height_ = h;
    ratio_ = ratio;
    if (w == 0 || h == 0) {
        *image_ = QImage();
        return;
    }
    storesMade.fetch_add(1, std::memory_order_relaxed);
    QImage::Format qf = f == pf24bit ? QImage::Format_BGR888 : QImage::Format_RGB32;
    QImage next(int(std::ceil(w * ratio)), int(std::ceil(h * ratio)), qf);
    next.setDevicePixelRatio(ratio);
    if (!fill) {
        *image_ = std::move(next);
        return;
    }
    next.fill(Qt::white);
    if (!image_->isNull()) {
        QPainter p(&next);
        p.drawImage(QPointF(0, 0), *image_);
    }
    *image_ = std::move(next);
}

void TBitmap::SetSize(int w, int h) { remake(w, h, format_, ratio_); }
void TBitmap::SetSizeForOverwrite(int w, int h) { remake(w, h, format_, ratio_, false); }
void TBitmap::SetWidth(int w) { remake(w, height_, format_, ratio_); }
void TBitmap::SetHeight(int h) { remake(width_, h, format_, ratio_); }
void TBitmap::SetPixelFormat(TPixelFormat f) { remake(width_, height_, f, ratio_); }
void TBitmap::SetDevicePixelRatio(double ratio) { remake(width_, height_, format_, ratio); }
double TBitmap::DevicePixelRatio() const { return ratio_; }
// Answers 0 while the image is null, so a 100x0 bitmap reports width 0.
int TBitmap::GetWidth() { return image_->isNull() ? 0 : width_; }
int TBitmap::GetHeight() { return image_->isNull() ? 0 : height_; }
bool TBitmap::GetEmpty() { return image_->isNull(); }
int TBitmap::BytesPerLine() const { return image_->isNull() ? 0 : int(image_->bytesPerLine()); }

// Rows are device rows of the image, ceil(height * ratio) of them; out of range gives null.
void* TBitmap::ScanLine(int y)
{
    if (image_->isNull() || y < 0 || y >= image_->height())
        return nullptr;
    return image_->scanLine(y);
}

// canvas_ is not exchanged. Each BitmapCanvas asks its own bitmap for its image on every call, so
// after the swap it draws into the pixels that bitmap now holds.
void TBitmap::Swap(TBitmap& other)
{
    image_->swap(*other.image_);
    std::swap(format_, other.format_);
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(ratio_, other.ratio_);
}

// Made on first use and kept for the bitmap's life.
TCanvas* TBitmap::Canvas()
{
    if (!canvas_)
        canvas_ = std::make_unique<BitmapCanvas>(this);
    return canvas_.get();
}

// 32-bit images go through StretchDIBits, where a negative biHeight marks rows stored top first;
// the source size is in device pixels. Other formats are scaled by QPainter into the destination
// rectangle.
void TBitmap::Draw(TCanvas* canvas, const TRect& r)
{
    QImage* dst = canvas ? canvas->Target() : nullptr;
    if (!dst || image_->isNull() || r.IsEmpty())
        return;
    if (format_ == pf32bit) {
        BITMAPINFO info;
        info.bmiHeader.biWidth = image_->width();
        info.bmiHeader.biHeight = -image_->height();
        StretchDIBits(canvas, r.Left, r.Top, r.Width(), r.Height(), 0, 0, image_->width(), image_->height(),
                      image_->constBits(), &info, DIB_RGB_COLORS, SRCCOPY);
        return;
    }
    {
        QPainter p;
        if (!canvas->BeginPainter(p))
            return;
        p.drawImage(QRect(r.Left, r.Top, r.Width(), r.Height()), *image_);
    }
    canvas->Changed();
}

// ---- Device-context calls ---------------------------------------------------------------------

struct BrushObject {
    // The colour, with its top byte cleared by CreateSolidBrush.
    COLORREF color;
};

// Only 32-bit BI_RGB rows with DIB_RGB_COLORS and SRCCOPY are taken, and the source rectangle must
// lie inside the block; anything else answers 0. On success it answers hSrc.
int StretchDIBits(HDC dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void* bits, const BITMAPINFO* info, unsigned usage, unsigned rop)
{
    if (!dc || !bits || !info || usage != DIB_RGB_COLORS || rop != SRCCOPY)
        return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biBitCount != 32 || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0)
        return 0;
    QImage* dst = dc->Target();
    if (!dst || wDest <= 0 || hDest <= 0 || wSrc <= 0 || hSrc <= 0)
        return 0;
    const int blockW = h.biWidth;
    const int blockH = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (xSrc < 0 || ySrc < 0 || std::int64_t(xSrc) + wSrc > blockW || std::int64_t(ySrc) + hSrc > blockH)
        return 0;
    const auto* src = static_cast<const std::uint32_t*>(bits);

    QImage bottomUpCopy;
    if (h.biHeight > 0) {
        // Rows stored bottom first: turn the used rows around once so the rest reads top first.
        bottomUpCopy = QImage(wSrc, hSrc, QImage::Format_RGB32);
        for (int row = 0; row < hSrc; ++row) {
            // Source row ySrc+row is stored at index blockH-1-(ySrc+row). Example: blockH 10 and
            // ySrc 2 read index 7 first.
            const std::uint32_t* s = src + std::int64_t(blockH - 1 - (ySrc + row)) * blockW + xSrc;
            auto* d = reinterpret_cast<std::uint32_t*>(bottomUpCopy.scanLine(row));
            for (int i = 0; i < wSrc; ++i)
                d[i] = s[i] | 0xFF000000u;
        }
        src = reinterpret_cast<const std::uint32_t*>(bottomUpCopy.constBits());
        xSrc = 0;
        ySrc = 0;
    }
    // The turned copy holds only the used rows, wSrc wide, with its origin at 0,0.
    const int stride = h.biHeight > 0 ? wSrc : blockW;

    // The formats whose rows copyRows or copyRowsTo24 can write directly.
    const bool rowsCopy = dst->format() == QImage::Format_RGB32 || dst->format() == QImage::Format_ARGB32 ||
                          dst->format() == QImage::Format_BGR888;
    if (wDest == wSrc && hDest == hSrc && dc->UnitScale() == 1 && rowsCopy) {
        // One source pixel to one device pixel: copy rows into what the clip leaves of the target.
        const QRegion parts = deviceClip(dc, *dst) & QRect(xDest, yDest, wDest, hDest);
        for (const QRect& part : parts) {
            // The part's offset into the destination is carried into the source. Example: xDest 10
            // and a part starting at 14 read from xSrc+4.
            const int sx = xSrc + (part.left() - xDest), sy = ySrc + (part.top() - yDest);
            if (dst->format() == QImage::Format_BGR888)
                copyRowsTo24(*dst, part.left(), part.top(), src, stride, sx, sy, part.width(), part.height());
            else
                copyRows(*dst, part.left(), part.top(), src, stride, sx, sy, part.width(), part.height());
        }
    } else if (dc->UnitScale() == 1 && rowsCopy && dst->format() != QImage::Format_BGR888 &&
               ((wSrc == 1 && hDest == hSrc) || (hSrc == 1 && wDest == wSrc))) {
        // One line stretched along itself (a skin's one-pixel strip drawn as a frame edge or a
        // gradient bar): every target row is a fill with one source pixel, or the one source
        // row again. Nearest-neighbour sampling gives the same.
        const QRegion parts = deviceClip(dc, *dst) & QRect(xDest, yDest, wDest, hDest);
        uchar* first = dst->bits();
        const qsizetype bytesPerLine = dst->bytesPerLine();
        for (const QRect& part : parts) {
            if (wSrc != 1) {
                // The one source row for every target row.
                copyRows(*dst, part.left(), part.top(), src + std::int64_t(ySrc) * stride, 0, xSrc + (part.left() - xDest),
                         0, part.width(), part.height());
                continue;
            }
            // hDest equals hSrc, so target row y takes source row ySrc+(y-yDest), spread across
            // the part's width.
            for (int y = part.top(); y <= part.bottom(); ++y)
                std::fill_n(reinterpret_cast<std::uint32_t*>(first + y * bytesPerLine) + part.left(), part.width(),
                            src[std::int64_t(ySrc + y - yDest) * stride + xSrc] | 0xFF000000u);
        }
    } else {
        // Stretched, or onto more device pixels than source pixels: nearest-neighbour sampling,
        // so that pixels stay crisp blocks.
        QImage part(wSrc, hSrc, QImage::Format_RGB32);
        // Only the used source rectangle is copied into an opaque image, and smoothing is turned
        // off below for nearest-neighbour sampling.
        copyRows(part, 0, 0, src, stride, xSrc, ySrc, wSrc, hSrc);
        QPainter p;
        if (!dc->BeginPainter(p))
            return 0;
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QRect(xDest, yDest, wDest, hDest), part);
    }
    dc->Changed();
    return hSrc;
}

// The brush is allocated here and must be freed with DeleteObject.
HBRUSH CreateSolidBrush(COLORREF c)
{
    return new BrushObject{c & 0xFFFFFF};
}

bool DeleteObject(HBRUSH brush)
{
    if (!brush)
        return false;
    delete brush;
    return true;
}

// Answers false without a target; an empty rectangle answers true and draws nothing.
bool FillRect(HDC dc, const TRect* r, HBRUSH brush)
{
    if (!dc || !r || !brush)
        return false;
    if (!dc->Target())
        return false;
    if (!r->IsEmpty()) {
        {
            QPainter p;
            if (!dc->BeginPainter(p))
                return false;
            p.fillRect(QRect(r->Left, r->Top, r->Width(), r->Height()), toQColor(brush->color));
        }
        dc->Changed();
    }
    return true;
}

int GetClipBox(HDC dc, TRect* r)
{
    if (!dc || !r)
        return 0;
    *r = dc->ClipRect();
    return r->IsEmpty() ? NULLREGION : SIMPLEREGION;
}

// The text is UTF-8 and len counts bytes. Empty text has width 0 but still the font's line height.
bool GetTextExtentPoint32(HDC dc, const char* text, int len, TSize* size)
{
    if (!dc || !size || len < 0 || (len > 0 && !text))
        return false;
    QFontMetrics fm(toQFont(*dc->Font));
    QString s = QString::fromUtf8(text, len);
    size->cx = len == 0 ? 0 : fm.horizontalAdvance(s);
    size->cy = fm.height();
    return true;
}

// Answers the previous mode, or 0 for a null canvas or a mode other than TRANSPARENT or OPAQUE.
int SetBkMode(HDC dc, int mode)
{
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}

// Answers 0xFFFFFFFF for a null canvas, else the previous colour; the top byte of the new one is
// cleared.
COLORREF SetTextColor(HDC dc, COLORREF c)
{
    if (!dc)
        return 0xFFFFFFFF;
    COLORREF old = dc->textColor;
    dc->textColor = c & 0xFFFFFF;
    return old;
}

// The flags and spacing arguments are ignored, and y is the top of the text cell, with the
// baseline at y + ascent. A given clip is intersected with the canvas clip, and OPAQUE fills the
// text's advance by line height with bkColor first.
bool ExtTextOut(HDC dc, int x, int y, unsigned, const TRect* clip, const char* text, unsigned len, const int*)
{
    if (!dc || (len > 0 && !text))
        return false;
    QImage* img = dc->Target();
    if (!img)
        return false;
    if (len == 0)
        return true;
    QFont font = toQFont(*dc->Font);
    QFontMetrics fm(font);
    QString s = QString::fromUtf8(text, int(len));
    {
        QPainter p;
        if (!dc->BeginPainter(p))
            return false;
        if (clip)
            p.setClipRect(QRect(clip->Left, clip->Top, clip->Width(), clip->Height()), Qt::IntersectClip);
        if (dc->bkMode == OPAQUE)
            p.fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), toQColor(dc->bkColor));
        p.setFont(font);
        p.setPen(toQColor(dc->textColor));
        p.drawText(QPoint(x, y + fm.ascent()), s);
    }
    dc->Changed();
    return true;
}
