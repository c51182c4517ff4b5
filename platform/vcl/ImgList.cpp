// Image lists over 32-bit bitmaps, and the system's icon lists from the icon theme.
#include "platform/vcl/ImgList.h"

#include "platform/vcl/ShellFolders.h"
#include "platform/win32/QtApplication.h"

#include <QIcon>
#include <QImage>
#include <QPainter>

// A width or height below 1 is raised to 1, so a zero or negative size gives 1-pixel cells rather
// than empty images.
TImageList::TImageList(int width, int height) : width_(std::max(1, width)), height_(std::max(1, height)) {}

TImageList::~TImageList() = default;

void TImageList::SetSize(int width, int height)
{
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    // Every stored image was scaled to the old cell size, so a new size discards them all; callers
    // must add their images again.
    images_.clear();
}

void TImageList::Clear()
{
    images_.clear();
}

int TImageList::Add(TBitmap* image)
{
    // The list keeps its own 32-bit copy, so the caller keeps ownership of the bitmap passed in.
    auto copy = std::make_unique<TBitmap>();
    copy->SetPixelFormat(pf32bit);
    copy->SetSize(width_, height_);
    QImage* dst = copy->Image();
    dst->fill(Qt::transparent);
    // A null or empty source still adds a fully transparent cell and uses up an index, so the
    // indexes of later images stay the same.
    if (image && image->Image() && !image->Image()->isNull()) {
        QPainter p(dst);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The source is stretched to fill the cell. For example, a 32x32 source in a 16x16 list is
        // smoothly halved.
        p.drawImage(QRect(0, 0, dst->width(), dst->height()), *image->Image());
    }
    images_.push_back(std::move(copy));
    return Count() - 1;
}

TBitmap* TImageList::Image(int index) const
{
    return index >= 0 && index < Count() ? images_[size_t(index)].get() : nullptr;
}

void TImageList::Draw(TCanvas* canvas, int x, int y, int index, bool blended) const
{
    if (!canvas || index < 0 || index >= Count())
        return;
    QPainter p;
    if (!canvas->BeginPainter(p))
        return;
    // The target is always the list's cell size, whatever size the stored bitmap reports.
    const QRect target(x, y, width_, height_);
    p.drawImage(target, *images_[index]->Image());
    if (blended) {
        QImage veil = images_[index]->Image()->convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter v(&veil);
        // SourceIn keeps the image's own alpha, so the half-transparent highlight covers only its
        // opaque pixels, not the whole cell rectangle.
        v.setCompositionMode(QPainter::CompositionMode_SourceIn);
        const COLORREF c = ColorToRGB(clHighlight);
        v.fillRect(veil.rect(), QColor(GetRValue(c), GetGValue(c), GetBValue(c), 128));
        v.end();
        p.drawImage(target, veil);
    }
    // Changed is only signalled when something was drawn; the early returns above skip it.
    canvas->Changed();
}

namespace {

// A drawn stand-in for an icon the theme lacks: a shape and colour per kind.
QImage drawnIcon(int kind, int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // Shapes are laid out on a 16-unit grid. With size 32, s is 2, so the rectangle (1,4,13,10)
    // covers pixels 2 to 30 across.
    const double s = size / 16.0;
    p.scale(s, s);
    p.setPen(QColor(60, 60, 60));
    // The four folder-like kinds share the same body; the open folder and home kinds add an
    // overlay on top of it.
    switch (kind) {
    case pmwin32::ICON_FOLDER:
    case pmwin32::ICON_FOLDER_OPEN:
    case pmwin32::ICON_HOME:
    case pmwin32::ICON_DESKTOP:
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(1, 4, 13, 10);
        p.drawRect(1, 2, 5, 2);
        if (kind == pmwin32::ICON_FOLDER_OPEN) {
            p.setBrush(QColor(250, 225, 130));
            p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 14), QPoint(1, 14)}));
        }
        if (kind == pmwin32::ICON_HOME) {
            p.setBrush(QColor(200, 60, 40));
            p.drawPolygon(QPolygon({QPoint(4, 10), QPoint(8, 6), QPoint(12, 10)}));
        }
        break;
    case pmwin32::ICON_COMPUTER:
        p.setBrush(QColor(120, 160, 220));
        p.drawRect(1, 2, 13, 9);
        p.setBrush(QColor(160, 160, 160));
        p.drawRect(4, 12, 7, 2);
        break;
    case pmwin32::ICON_DRIVE:
        p.setBrush(QColor(180, 180, 190));
        p.drawRect(1, 5, 13, 6);
        p.setBrush(QColor(60, 200, 60));
        p.drawRect(11, 8, 1, 1);
        break;
    case pmwin32::ICON_PICTURE:
        p.setBrush(QColor(255, 255, 255));
        p.drawRect(1, 2, 13, 11);
        p.setBrush(QColor(90, 160, 90));
        p.drawPolygon(QPolygon({QPoint(2, 12), QPoint(6, 7), QPoint(9, 10), QPoint(11, 8), QPoint(13, 12)}));
        break;
    // Any kind not listed above, including ones added later, gets the plain page shape.
    default:
        p.setBrush(QColor(255, 255, 255));
        p.drawPolygon(QPolygon({QPoint(3, 1), QPoint(10, 1), QPoint(13, 4), QPoint(13, 14), QPoint(3, 14)}));
        break;
    }
    return img;
}

// The kinds named here should match the cases in drawnIcon, so that a missing theme icon falls
// back to a matching drawing.
const char* themeName(int kind)
{
    switch (kind) {
    case pmwin32::ICON_FOLDER: return "folder";
    case pmwin32::ICON_FOLDER_OPEN: return "folder-open";
    case pmwin32::ICON_PICTURE: return "image-x-generic";
    case pmwin32::ICON_COMPUTER: return "computer";
    case pmwin32::ICON_DRIVE: return "drive-harddisk";
    case pmwin32::ICON_HOME: return "user-home";
    case pmwin32::ICON_DESKTOP: return "user-desktop";
    default: return "text-x-generic";
    }
}

TImageList* makeSystemList(int size)
{
    auto* list = new TImageList(size, size);
    list->ShareImages = true;
    // Theme lookup and pixmap rendering need the Qt application object to exist first.
    ensureQtApplication();
    // One image is added per kind, in order, so an image's index in the list equals its kind.
    for (int kind = 0; kind < pmwin32::ICON_COUNT; ++kind) {
        QImage img;
        const QIcon icon = QIcon::fromTheme(QString::fromLatin1(themeName(kind)));
        if (!icon.isNull())
            img = icon.pixmap(size, size).toImage();
        // Both a missing theme entry and a pixmap that failed to render fall back to the drawn
        // icon.
        if (img.isNull())
            img = drawnIcon(kind, size);
        TBitmap bmp;
        bmp.SetPixelFormat(pf32bit);
        bmp.SetSize(size, size);
        bmp.Image()->fill(Qt::transparent);
        {
            QPainter p(bmp.Image());
            // The theme may give a pixmap smaller than requested; here it is stretched to the full
            // cell.
            p.drawImage(QRect(0, 0, size, size), img);
        }
        list->Add(&bmp);
    }
    return list;
}

} // namespace

TImageList* SystemImageList(bool small)
{
    // Function-local statics are built once, on the first call. That first call builds both lists,
    // whichever size was asked for, and neither is ever freed.
    static TImageList* smallList = makeSystemList(16);
    static TImageList* largeList = makeSystemList(32);
    return small ? smallList : largeList;
}
