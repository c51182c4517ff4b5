// Changing the rectangles of placed pictures: the automatic arrangement in a grid, the placement
// commands, the position and size fields, moving with raster snapping and resizing by a corner.
#include "manage/print/PrintLayout.h"

#include "model/picture/PictureServices.h"

#include <algorithm>
#include <cmath>

namespace {

// Computes and changes the page-pixel rectangles of placed pictures. It covers grid arrangement of
// the whole list or of newly placed pictures, the nine placement commands, sizing to the picture
// area, the numeric position and size fields, dragging with optional raster snapping, and corner
// resizing. Every path keeps each side at least kMin pixels. Where a record keeps its aspect
// ratio, the side that breaks the ratio is shortened or derived from the other. MovedRect and
// ResizedRect only return a rectangle, while the placement, size and field methods write
// record.rect in place.
constexpr int kMin = PrintLayout::kMinSize;

// The width follows the height at the ratio; the left edge gives way to keep the minimum.
void widthFollows(TRect& r, double ratio)
{
    // Example: a height of 300 at ratio 1.5 gives a width of 450, with the product truncated
    // toward zero.
    r.Right = r.Left + int((r.Bottom - r.Top) * ratio);
    // A width of kMin or less (negative when the ratio is tiny) is widened by moving Left, so
    // Right stays where the ratio put it.
    if (r.Left >= r.Right - kMin)
        r.Left = r.Right - kMin;
}

// The height follows the width at the ratio; the top edge gives way to keep the minimum.
void heightFollows(TRect& r, double ratio)
{
    // Example: a width of 400 at ratio 2 gives a height of 200.
    r.Bottom = r.Top + int((r.Right - r.Left) / ratio);
    if (r.Top >= r.Bottom - kMin)
        r.Top = r.Bottom - kMin;
}

// Shrinks the longer side of the rectangle to the ratio.
void shrinkToRatio(TRect& r, double ratio)
{
    // m is the current width over height, so the caller must give a positive height. A 400 by 200
    // rectangle at ratio 1 has m = 2, so its width becomes 200. An exact match changes nothing.
    const double m = double(r.Right - r.Left) / (r.Bottom - r.Top);
    if (m > ratio)
        widthFollows(r, ratio);
    else if (m < ratio)
        heightFollows(r, ratio);
}

// The nearest multiple of the step, halves away from zero.
double snap(double value, double step)
{
    // A step that is zero, negative or NaN leaves the value as it is.
    if (!(step > 0))
        return value;
    // Example with step 5: 7 gives trunc(9.5 / 5) * 5 = 5, 7.5 gives 10 and -7.5 gives -10, so
    // halves round away from zero on both sides.
    if (value >= 0)
        return std::trunc((value + step / 2) / step) * step;
    return -(std::trunc((step / 2 - value) / step) * step);
}

} // namespace

// Fits a record into a cell given by its edges and centres it there. The aspect branch shrinks the
// longer side as shrinkToRatio does, but it lets Left or Top give way to keep the minimum.
void PrintLayout::FitIntoCell(PrintImgDef& record, int left, int top, int right, int bottom) const
{
    // Spacing larger than the cells leaves no height to fit into (nor to divide by).
    if (bottom - top <= 0) {
        record.rect = TRect(left, top, left + kMin, top + kMin);
        return;
    }
    TRect r(left, top, right, bottom);
    if (record.keepAspect) {
        const double ratio = record.aspectRatio();
        const double m = double(right - left) / (bottom - top);
        // Example: a 300 by 200 cell with ratio 1 has m = 1.5, so the width becomes 200. Centring
        // then adds dx = 50, giving 50, 0, 250, 200.
        if (m > ratio) {
            r.Right = left + int((bottom - top) * ratio);
            r.Left = std::min(left, r.Right - kMin);
        } else if (m < ratio) {
            r.Bottom = top + int((right - left) / ratio);
            r.Top = std::min(top, r.Bottom - kMin);
        }
    }
    // Without keepAspect, or when the cell itself is under kMin, the minimum is reached by
    // extending Right and Bottom.
    if (r.Right - r.Left < kMin)
        r.Right = r.Left + kMin;
    if (r.Bottom - r.Top < kMin)
        r.Bottom = r.Top + kMin;
    // The shifts halve the leftover space with truncation, so an odd remainder falls to the right
    // or bottom. A rectangle larger than the cell gets a negative shift and overhangs both sides
    // equally.
    const int dx = ((right - left) - (r.Right - r.Left)) / 2;
    const int dy = ((bottom - top) - (r.Bottom - r.Top)) / 2;
    record.rect = TRect(r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy);
}

TRect PrintLayout::Grid::cell(std::size_t index) const
{
    // Cells are numbered row by row, and rows are not capped at the grid's line count. With 2
    // columns, index 5 is row 2, column 1, whatever OrderLines says.
    const int row = int(index / std::size_t(columns)), column = int(index % std::size_t(columns));
    const int x = area.Left + column * cellWidth, y = area.Top + row * cellHeight;
    // Each cell is inset by half the spacing on every side. Two neighbours are therefore a full
    // spacing apart, while outer cells keep half a spacing from the area's edges.
    return TRect(x + halfHorz, y + halfVert, x + cellWidth - halfHorz, y + cellHeight - halfVert);
}

PrintLayout::Grid PrintLayout::ArrangementGrid() const
{
    Grid grid;
    grid.area = PictureArea();
    grid.columns = std::max(1, OrderColumns);
    // Integer division drops the remainder: an area 2000 pixels wide in 3 columns gives 666-pixel
    // cells and leaves 2 pixels unused at the right.
    grid.cellWidth = (grid.area.Right - grid.area.Left) / grid.columns;
    grid.cellHeight = (grid.area.Bottom - grid.area.Top) / std::max(1, OrderLines);
    // Spacing is truncated to whole pixels before halving, so 95 pixels of spacing gives 47 on
    // each side.
    grid.halfHorz = WholePixels(OrderHorz, OrderUnit, Horizontal) / 2;
    grid.halfVert = WholePixels(OrderVert, OrderUnit, Vertical) / 2;
    return grid;
}

// Runs each placer in order and puts each picture it appends into the next grid cell, counting
// cells from the pictures already placed. Returns the last picture so arranged, or null when none
// was.
PrintImgDef* PrintLayout::ArrangeSelected(const std::vector<Placer>& items, PM::OperationProgress* progress)
{
    if (items.empty())
        return nullptr;
    const Grid grid = ArrangementGrid();
    if (progress) {
        progress->setCaption(GString());
        progress->setMax(int(items.size()));
        progress->show();
    }
    PrintImgDef* last = nullptr;
    int done = 0;
    for (const Placer& place : items) {
        const std::size_t before = placed_.size();
        PrintImgDef* record = place ? place() : nullptr;
        // Only a picture that was appended takes a cell: the next one continues the grid.
        if (record && placed_.size() > before && placed_.back().get() == record) {
            // The cell index is the picture's position in the whole list, so after three earlier
            // pictures the first new one takes cell 3.
            const TRect cell = grid.cell(placed_.size() - 1);
            FitIntoCell(*record, cell.Left, cell.Top, cell.Right, cell.Bottom);
            last = record;
        }
        // Progress counts placers, not successes: a placer that is empty or fails still advances
        // it by one.
        if (progress)
            progress->setPosition(++done);
    }
    return last;
}

void PrintLayout::NewArrangement()
{
    if (placed_.empty())
        return;
    // A single picture is fitted into the whole picture area rather than into one grid cell.
    if (placed_.size() == 1) {
        const TRect area = PictureArea();
        FitIntoCell(*placed_.front(), area.Left, area.Top, area.Right, area.Bottom);
        return;
    }
    const Grid grid = ArrangementGrid();
    for (std::size_t i = 0; i < placed_.size(); ++i) {
        const TRect cell = grid.cell(i);
        FitIntoCell(*placed_[i], cell.Left, cell.Top, cell.Right, cell.Bottom);
    }
}

int PrintLayout::captionHeight(const PrintImgDef& record) const
{
    // Without a printer there is no font to measure, so only the block's extra spacing is counted.
    if (!printer_)
        return kBlockExtra;
    const std::unique_ptr<TextMeasure> measure = measureFont(SubLogFont, *printer_);
    const TRect& r = record.rect;
    // The caption is wrapped within the picture's own width at scale 1, and the height includes
    // kBlockExtra from MeasureTextBlock.
    return MeasureTextBlock(Utf16Of(record.caption), *measure, 1, 1, r.Left, r.Right,
                            AlignedX(SubAlign, r.Left, r.Right), r.Top)
        .Height();
}

void PrintLayout::PlaceInArea(PrintImgDef& record, Placement where) const
{
    const TRect a = PictureArea();
    const int aw = a.Right - a.Left, ah = a.Bottom - a.Top;
    TRect& r = record.rect;
    // The picture keeps its size and is only moved. One larger than the area gets a negative
    // offset and overhangs it.
    const int w = r.Right - r.Left, h = r.Bottom - r.Top;
    const int f = captionHeight(record);
    int left = a.Left, top = a.Top;
    switch (where) {
    case LeftTop: case Left: case LeftBottom: left = a.Left; break;
    // Example: an area width of 3000 and a picture width of 1000 give left = a.Left + 1000.
    case Top: case Center: case Bottom: left = a.Left + (aw - w) / 2; break;
    case RightTop: case Right: case RightBottom: left = a.Right - w; break;
    }
    // Example: an area height of 3000, a picture height of 1000 and a caption of 200 give top =
    // a.Top + 900. That leaves 900 above the picture and 900 below its caption.
    switch (where) {
    case LeftTop: case Top: case RightTop: top = a.Top; break;
    // The picture is centred together with its caption.
    case Left: case Center: case Right: top = a.Top + (ah - f - h) / 2; break;
    // At most a third of the area is left for the caption below.
    case LeftBottom: case Bottom: case RightBottom: top = a.Bottom - std::min(f, ah / 3) - h; break;
    }
    r = TRect(left, top, left + w, top + h);
}

void PrintLayout::SizeToArea(PrintImgDef& record) const
{
    const TRect a = PictureArea();
    TRect& r = record.rect;
    // Left and Top stay put, so a picture not at the area's corner reaches past the area's right
    // or bottom edge.
    r.Right = r.Left + std::max(kMin, a.Right - a.Left);
    r.Bottom = r.Top + std::max(kMin, a.Bottom - a.Top);
    if (record.keepAspect)
        shrinkToRatio(r, record.aspectRatio());
}

void PrintLayout::ToggleKeepAspect(PrintImgDef& record) const
{
    record.keepAspect = !record.keepAspect;
    // Only switching on reshapes the rectangle, and switching off leaves it as it is. The height
    // check keeps shrinkToRatio from dividing by a zero or negative height.
    if (record.keepAspect && record.rect.Bottom > record.rect.Top)
        shrinkToRatio(record.rect, record.aspectRatio());
}

PrintLayout::Fields PrintLayout::FieldsOf(const PrintImgDef& record, int unit) const
{
    const TRect& r = record.rect;
    // Position is measured from the page's corner, not from the margins. Width and height are
    // reported as Right - Left + 1 and Bottom - Top + 1 pixels in the unit.
    return Fields{FromPixels(r.Left, unit, Horizontal), FromPixels(r.Top, unit, Vertical),
                  FromPixels(r.Right - r.Left + 1, unit, Horizontal), FromPixels(r.Bottom - r.Top + 1, unit, Vertical)};
}

void PrintLayout::SetXField(PrintImgDef& record, double x, int unit) const
{
    TRect& r = record.rect;
    // WholePixels truncates, with the tolerance for lengths that name whole pixels. Right shifts
    // by the same amount, so the width is kept.
    const int left = WholePixels(x, unit, Horizontal);
    r.Right += left - r.Left;
    r.Left = left;
}

void PrintLayout::SetYField(PrintImgDef& record, double y, int unit) const
{
    TRect& r = record.rect;
    const int top = WholePixels(y, unit, Vertical);
    r.Bottom += top - r.Top;
    r.Top = top;
}

void PrintLayout::SetWidthField(PrintImgDef& record, double width, int unit) const
{
    TRect& r = record.rect;
    const int a = WholePixels(width, unit, Horizontal);
    // Widths below kMin are raised to it. With keepAspect, the height is derived from the new
    // width, and Top gives way if that height would fall under the minimum.
    r.Right = r.Left + std::max(a, kMin);
    if (record.keepAspect)
        heightFollows(r, record.aspectRatio());
}

void PrintLayout::SetHeightField(PrintImgDef& record, double height, int unit) const
{
    TRect& r = record.rect;
    // Same rules as the width field with the axes swapped: Left gives way when the derived width
    // is too small.
    const int a = WholePixels(height, unit, Vertical);
    r.Bottom = r.Top + std::max(a, kMin);
    if (record.keepAspect)
        widthFollows(r, record.aspectRatio());
}

TRect PrintLayout::MovedRect(const PrintImgDef& record, int dx, int dy, int previewPageWidth) const
{
    TRect r = record.rect;
    // Without a positive preview width and page size there is no scale, and the rectangle comes
    // back unmoved.
    if (previewPageWidth <= 0 || PageWidth <= 0 || PageHeight <= 0)
        return r;
    // One factor for both axes: the preview keeps the page's proportions.
    const double f = double(PageWidth) / previewPageWidth;
    // Example: a page 4960 pixels wide shown 620 wide gives f = 8, so a drag of 3 preview pixels
    // moves 24 page pixels. int() truncates toward zero.
    const int DX = int(dx * f), DY = int(dy * f);
    int left = r.Left + DX, top = r.Top + DY;
    if (RasterAlign) {
        // The corner snaps to the raster laid from the margins' corner.
        const int ml = WholePixels(BorderLeft, BorderUnit, Horizontal);
        const int mt = WholePixels(BorderTop, BorderUnit, Vertical);
        // The offset from the margin corner is converted to the raster unit, snapped to a multiple
        // of the raster step and converted back. Only the top-left corner lands on the raster, and
        // the size is kept.
        const double u = snap(FromPixels(left - ml, RasterUnit, Horizontal), RasterWidth);
        const double v = snap(FromPixels(top - mt, RasterUnit, Vertical), RasterHeight);
        left = WholePixels(u, RasterUnit, Horizontal) + ml;
        top = WholePixels(v, RasterUnit, Vertical) + mt;
    }
    return TRect(left, top, left + r.Right - r.Left, top + r.Bottom - r.Top);
}

TRect PrintLayout::ResizedRect(const PrintImgDef& record, int handle, TPoint pagePoint)
{
    TRect r = record.rect;
    // Handle 0 is the top-left corner, 1 the top-right and 3 the bottom-left. Any other value
    // moves the right and bottom edges. The dragged corner is set to the pointer first.
    const bool leftEdge = handle == 0 || handle == 3, topEdge = handle == 0 || handle == 1;
    (leftEdge ? r.Left : r.Right) = pagePoint.X;
    (topEdge ? r.Top : r.Bottom) = pagePoint.Y;
    // The dragged edges give way to keep the minimum size.
    auto minWidth = [&r](bool moveLeft) {
        if (r.Left >= r.Right - kMin)
            (moveLeft ? r.Left = r.Right - kMin : r.Right = r.Left + kMin);
    };
    auto minHeight = [&r](bool moveTop) {
        if (r.Top >= r.Bottom - kMin)
            (moveTop ? r.Top = r.Bottom - kMin : r.Bottom = r.Top + kMin);
    };
    // Each minimum is enforced by moving the dragged edge, so the opposite corner stays fixed.
    minWidth(leftEdge);
    minHeight(topEdge);
    if (!record.keepAspect)
        return r;
    const double ratio = record.aspectRatio();
    const double m = double(r.Right - r.Left) / (r.Bottom - r.Top);
    // A rectangle too narrow for the ratio is widened on its dragged side; one too wide is
    // lengthened on its dragged vertical side. Either way it grows to take in the pointer.
    // Example: 0, 0, 100, 100 at ratio 1, dragged by handle 2 to 300, 150, gives m = 2 and Bottom
    // = 300.
    if (m < ratio) {
        const int g = int((r.Bottom - r.Top) * ratio);
        (leftEdge ? r.Left = r.Right - g : r.Right = r.Left + g);
        // Here Left is tried first, whichever corner was dragged. Once it has moved, the Right
        // check finds the width exactly kMin and changes nothing.
        minWidth(true);
        minWidth(false);
    } else if (m > ratio) {
        const int g = int((r.Right - r.Left) / ratio);
        (topEdge ? r.Top = r.Bottom - g : r.Bottom = r.Top + g);
        minHeight(true);
        minHeight(false);
    }
    return r;
}
