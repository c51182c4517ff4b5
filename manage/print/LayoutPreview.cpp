/*
 * Implements the print preview as a paint box inside the scroll box, with paint, mouse and drag
 * events all routed to members. FitPage derives the preview page size w_/h_ from the printer page
 * and the zoom, and the page's offset ox_/oy_ in the paint box; UpdateScrollRanges turns them into
 * scroll ranges. Every coordinate conversion uses these four values, so they must be refitted
 * after a page or zoom change. A drag keeps its start, mode and rubber band across mouse down,
 * move and up, and the record changes only on release. A drop builds one placer callback per
 * selected list item and runs them.
 */
#include "manage/print/LayoutPreview.h"

#include "libs/GCL/GTmpWaitCursor.h"
#include "platform/vcl/Paint.h"
#include "model/picture/PictureServices.h"
#include "ui/Config.h"
#include "ui/GammaTables.h"
#include "ui/controls/FileDesc.h"
#include "ui/controls/FileListView.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Rows per band in drawPicture: the strip holds stripWidth_ × 128 pixels and each band is painted
// in one call.
constexpr int kStripRows = 128;
// Marks that no rubber band is drawn yet; noBand tests only Left and Right, so any rectangle with
// those two values counts as none.
const TRect kNoBand(-1, 0, -2, 0);

bool noBand(const TRect& r)
{
    return r.Left == -1 && r.Right == -2;
}

} // namespace

// The preview owns paintBox_ as a raw pointer and deletes it in the destructor.
TLayoutPreview::TLayoutPreview(PrintLayout& layout) : layout_(layout), paintBox_(new TPaintBox)
{
    // A tab stop lets mouseDown take the focus.
    SetTabStop(true);
    paintBox_->SetParent(this);
    Content = paintBox_;
    paintBox_->OnPaint = [this](TWinControl*) { paint(); };
    paintBox_->OnMouseDown = [this](TWinControl*, TMouseButton b, TShiftState, int x, int y) { mouseDown(b, x, y); };
    paintBox_->OnMouseMove = [this](TWinControl*, TShiftState s, int x, int y) { mouseMove(s, x, y); };
    paintBox_->OnMouseUp = [this](TWinControl*, TMouseButton b, TShiftState, int x, int y) { mouseUp(b, x, y); };
    // A drag is accepted only from the list set as DropSource; while DropSource is null, nothing
    // is accepted.
    paintBox_->OnDragOver = [this](TWinControl*, TWinControl* source, int, int, bool& accept) {
        accept = source && source == reinterpret_cast<TWinControl*>(DropSource);
    };
    paintBox_->OnDragDrop = [this](TWinControl*, TWinControl* source, int x, int y) {
        if (source && source == reinterpret_cast<TWinControl*>(DropSource))
            DropItems(x, y);
    };
    // A resize keeps the page where it is until the next page fit.
    OnResize = [this](TWinControl*) { UpdateScrollRanges(); };
}

TLayoutPreview::~TLayoutPreview()
{
    delete paintBox_;
}

// ---- page and zoom ------------------------------------------------------------------------------

void TLayoutPreview::InvalidateView()
{
    // Only what shows: at a high zoom the paint box is many times the view.
    const TRect view = ViewRect();
    // The visible part in paint-box pixels: the scroll position is where the view's top left sits
    // in the paint box.
    const TRect shown(HorzPosition(), VertPosition(), HorzPosition() + view.Width(), VertPosition() + view.Height());
    // False keeps the background from being erased, because paint fills the whole area itself.
    InvalidateRect(paintBox_->Handle(), &shown, false);
}

void TLayoutPreview::FitPage()
{
    // Setting the current printer again re-reads PageWidth and PageHeight from it before they are
    // used below.
    layout_.setPrinter(layout_.printer());
    layout_.ClampMargins();
    const TRect c = ClientRect();
    const int cw = c.Width() + 1, ch = c.Height() + 1;
    const int pw = layout_.PageWidth, ph = layout_.PageHeight;
    if (pw <= 0 || ph <= 0) {
        // An empty page leaves w_ and h_ at 0: the conversions then return empty rectangles and
        // paint draws no pictures.
        w_ = h_ = 0;
    } else {
        // Printer pixels per screen pixel that show the whole page.
        const double s = std::max(double(pw) / cw, double(ph) / ch);
        w_ = std::max(0, int(pw / s) * zoom_ / 100 - 4);
        h_ = std::max(0, int(ph / s) * zoom_ / 100 - 4);
    }
    // Centres the page; the offset turns negative when the page is larger than the view, e.g. oy_
    // = (550 − 1096) / 2 = −273.
    ox_ = (cw - w_) / 2 + c.Left;
    oy_ = (ch - h_) / 2 + c.Top;
    UpdateScrollRanges();
}

void TLayoutPreview::UpdateScrollRanges()
{
    const TRect c = ClientRect();
    // The overflows are taken before the offsets are clamped, so a negative offset counts on both
    // sides.
    const int overflowX = std::max(0, ox_ + w_ - c.Right), overflowY = std::max(0, oy_ + h_ - c.Bottom);
    int shiftX = 0, shiftY = 0;
    if (ox_ < 0) {
        shiftX = -ox_;
        ox_ = 0;
    }
    // With oy_ −273, h_ 1096 and a view 550 high from top 0: overflowY 273, shiftY 273, oy_ 0. The
    // range is 550 + 273 + 273 = 1096 and the view scrolls to 273, the page's middle.
    if (oy_ < 0) {
        shiftY = -oy_;
        oy_ = 0;
    }
    SetRanges(c.Width() + overflowX + shiftX, c.Height() + overflowY + shiftY);
    SetScrollPos(shiftX, shiftY);
    InvalidateView();
}

void TLayoutPreview::ZoomIn()
{
    // Zoom only doubles or halves from 100, so it stays within 25, 50, 100, 200 and 400.
    if (zoom_ < 400)
        zoom_ *= 2;
    FitPage();
    // FitPage has already invalidated through UpdateScrollRanges; Update paints at once instead of
    // waiting for the message loop.
    InvalidateView();
    paintBox_->Update();
}

void TLayoutPreview::ZoomOut()
{
    if (zoom_ > 25)
        zoom_ /= 2;
    FitPage();
    InvalidateView();
    paintBox_->Update();
}

void TLayoutPreview::ZoomPageSize()
{
    // Back to the whole page in view.
    zoom_ = 100;
    FitPage();
    InvalidateView();
    paintBox_->Update();
}

// The factors are taken in floating point: as whole numbers they reach 0 at high zoom.
TRect TLayoutPreview::PageToPreview(const TRect& r) const
{
    const int pw = layout_.PageWidth, ph = layout_.PageHeight;
    if (w_ == 0 || h_ == 0 || pw == 0 || ph == 0)
        return TRect();
    // fx is page pixels per preview pixel: pw 4800 over w_ 396 is about 12.12, so page x 1200 maps
    // to preview x 99.
    const double fx = double(pw) / w_, fy = double(ph) / h_;
    return TRect(int(r.Left / fx), int(r.Top / fy), int(r.Right / fx), int(r.Bottom / fy));
}

TRect TLayoutPreview::PageToClient(const TRect& r) const
{
    const TRect p = PageToPreview(r);
    // Adds the page's offset, turning preview pixels into paint-box pixels.
    return TRect(p.Left + ox_, p.Top + oy_, p.Right + ox_, p.Bottom + oy_);
}

TRect TLayoutPreview::PreviewToPage(const TRect& r) const
{
    const int pw = layout_.PageWidth, ph = layout_.PageHeight;
    // Only w_ is checked, because only the horizontal factor is used.
    if (w_ == 0 || pw == 0 || ph == 0)
        return TRect();
    // The horizontal factor serves both axes, as for moving.
    const double f = double(pw) / w_;
    // Truncation: preview 99 × 12.12 gives page 1200, but nearby values can land a page pixel
    // lower.
    return TRect(int(r.Left * f), int(r.Top * f), int(r.Right * f), int(r.Bottom * f));
}

TRect TLayoutPreview::ClientToPage(const TRect& r) const
{
    // The offset comes off before scaling, the reverse of PageToClient.
    return PreviewToPage(TRect(r.Left - ox_, r.Top - oy_, r.Right - ox_, r.Bottom - oy_));
}

TPoint TLayoutPreview::ClientToPage(TPoint p) const
{
    // A point is converted as an empty rectangle at that point.
    const TRect r = ClientToPage(TRect(p.X, p.Y, p.X, p.Y));
    return TPoint(r.Left, r.Top);
}

// ---- painting -----------------------------------------------------------------------------------

void TLayoutPreview::paint()
{
    // Without a printer there is no page to show: nothing is drawn at all.
    if (!layout_.printer())
        return;
    TCanvas& c = *paintBox_->Canvas;
    // The clip is read before drawing, so drawPicture and drawRaster touch only the region being
    // repainted.
    const TRect clip = c.ClipRect();
    drawPageBackground(c);
    drawMarginFrame(c);
    // The background and margin frame are still drawn for a zero-sized page; texts, pictures,
    // raster and selection need a scale.
    if (h_ == 0 || layout_.PageWidth == 0 || layout_.PageHeight == 0)
        return;
    drawTexts(clip);
    if (layout_.RasterShow)
        drawRaster(c, clip);
    // The selection is drawn last so its handles lie over the pictures.
    drawSelection(c);
}

void TLayoutPreview::drawPageBackground(TCanvas& c)
{
    // The pen is saved and restored; the brush is left with the page's colour.
    const TPen pen = *c.Pen;
    c.Brush->Style = bsSolid;
    c.Brush->Color = TColor(0x808080);
    const TRect r = paintBox_->ClientRect();
    // Fills the whole paint box, one pixel wider and taller, before the page is drawn on it.
    c.FillRect(TRect(r.Left, r.Top, r.Right + 1, r.Bottom + 1));
    c.Brush->Color = clWhite;
    c.FillRect(TRect(ox_, oy_, ox_ + w_, oy_ + h_));
    c.Pen->Color = clBlack;
    c.Pen->Style = psSolid;
    c.Pen->Width = 1;
    c.Pen->Mode = pmCopy;
    // A two-pixel shadow at the right and bottom edge.
    c.MoveTo(ox_ + w_ - 1, oy_);
    c.LineTo(ox_ + w_ - 1, oy_ + h_ - 1);
    c.LineTo(ox_, oy_ + h_ - 1);
    c.MoveTo(ox_ + w_, oy_ + 1);
    c.LineTo(ox_ + w_, oy_ + h_);
    c.LineTo(ox_ + 1, oy_ + h_);
    *c.Pen = pen;
}

void TLayoutPreview::drawMarginFrame(TCanvas& c)
{
    if (w_ == 0 || layout_.PageWidth == 0)
        return;
    // u is page pixels per preview pixel.
    const double u = double(layout_.PageWidth) / w_;
    const TRect m = layout_.MarginRect();
    const double left = m.Left, top = m.Top;
    // right and bottom are the margins' corner positions subtracted from the page size, so they
    // are used as distances from the page's right and bottom edges.
    const double right = layout_.PageWidth - m.Right, bottom = layout_.PageHeight - m.Bottom;
    const TPen pen = *c.Pen;
    const TBrush brush = *c.Brush;
    c.Pen->Color = TColor(0xB0B0B0);
    c.Pen->Style = psDot;
    c.Pen->Width = 1;
    c.Pen->Mode = pmNotXor;
    c.Brush->Style = bsClear;
    // Each margin position is scaled by u and placed from the page's left/top or right/bottom edge
    // in the paint box.
    c.Rectangle(TRect(int(ox_ + left / u), int(oy_ + top / u), int(ox_ + w_ - right / u - 1),
                      int(oy_ + h_ - bottom / u - 1)));
    *c.Pen = pen;
    *c.Brush = brush;
}

void TLayoutPreview::drawTexts(const TRect& clip)
{
    TPagePainter p(*paintBox_->Canvas);
    // With no active painter, neither texts nor pictures are drawn.
    if (!p.Active())
        return;
    // Texts are laid out in page pixels on the printer and drawn through the page's scale.
    auto toPage = [&] {
        // Maps page pixels onto the paint box: offset plus the preview-to-page ratio on each axis.
        // paint has already excluded a zero page size.
        p.SetPageTransform(ox_, oy_, double(w_) / layout_.PageWidth, double(h_) / layout_.PageHeight);
    };
    toPage();
    layout_.DrawHeaderAndFooter(p);
    for (const auto& record : layout_.Placed()) {
        // Pictures are placed in paint-box pixels through PageToClient, so the transform is reset
        // for each picture and restored for its caption.
        p.ResetTransform();
        drawPicture(p, *record, clip);
        toPage();
        layout_.DrawCaption(p, *record);
    }
}

void TLayoutPreview::drawPicture(TPagePainter& painter, const PrintImgDef& record, const TRect& clip)
{
    // A zero-width or zero-height rectangle is widened to one pixel so a very small picture still
    // shows.
    TRect r = PageToClient(record.rect);
    if (r.Right == r.Left)
        ++r.Right;
    if (r.Bottom == r.Top)
        ++r.Bottom;
    const int w = record.width(), h = record.height();
    // The part of the picture inside the clip; only this is sampled.
    const int left = std::max(r.Left, clip.Left), right = std::min(r.Right, clip.Right);
    const int top = std::max(r.Top, clip.Top), bottom = std::min(r.Bottom, clip.Bottom);
    if (w <= 0 || h <= 0 || left >= right || top >= bottom || r.Right <= r.Left || r.Bottom <= r.Top)
        return;
    // Nearest source pixels in steps of 1/4096, only inside the clip, through a strip of rows
    // that is reused for every picture.
    const std::int64_t stepX = std::int64_t(4096.0 / (double(r.Right - r.Left) / w));
    const std::int64_t stepY = std::int64_t(4096.0 / (double(r.Bottom - r.Top) / h));
    const int drawnW = right - left;
    // The strip only grows. If allocation fails, the picture is skipped and the next one tries
    // again from an empty strip.
    if (stripWidth_ < drawnW) {
        try {
            strip_.assign(std::size_t(drawnW) * kStripRows, 0);
        } catch (const std::bad_alloc&) {
            strip_.clear();
            stripWidth_ = 0;
            return;
        }
        stripWidth_ = drawnW;
    }
    // Source columns are the same for every row, so they are computed once.
    std::vector<int> columns(static_cast<std::size_t>(drawnW));
    for (int i = 0; i < drawnW; ++i)
        columns[std::size_t(i)] = int(((left - r.Left + i) * stepX + stepX / 2) >> 12);
    const GammaTables& gamma = displayGammaTables();
    // When every table maps each value to itself, the lookups are skipped.
    bool identity = true;
    for (int i = 0; i < 256 && identity; ++i)
        identity = gamma.red[i] == i && gamma.green[i] == i && gamma.blue[i] == i;
    // The fill for samples that fall outside the picture, without its alpha byte.
    const std::uint32_t outside = theConfig.viewBackgroundColor.toARGB() & 0x00FFFFFFu;
    const bool hasPixels = record.isOpenPicture ? record.picture != nullptr : record.pixels != nullptr;
    if (hasPixels && record.isOpenPicture)
        row_.resize(std::size_t(w));
    // When a picture is enlarged, consecutive screen rows map to the same source row; an open
    // picture's row is composed only once for them.
    int cachedRow = -1;
    for (int y0 = top; y0 < bottom; y0 += kStripRows) {
        const int rows = std::min(kStripRows, bottom - y0);
        for (int j = 0; j < rows; ++j) {
            // The row stride is stripWidth_, not drawnW, because the strip may be wider than this
            // picture.
            std::uint32_t* out = strip_.data() + std::size_t(j) * std::size_t(stripWidth_);
            const int sourceRow = int(((y0 - r.Top + j) * stepY + stepY / 2) >> 12);
            if (!hasPixels) {
                std::fill(out, out + drawnW, 0x00FFFFFFu);
                continue;
            }
            if (sourceRow < 0 || sourceRow >= h) {
                std::fill(out, out + drawnW, outside);
                continue;
            }
            // A file picture's rows are read where they are; an open picture's are composed.
            const std::uint32_t* source = row_.data();
            if (!record.isOpenPicture)
                source = reinterpret_cast<const std::uint32_t*>(record.pixels.get()) + std::size_t(sourceRow) * w;
            else if (sourceRow != cachedRow) {
                readPictureRow(record, sourceRow, row_.data());
                cachedRow = sourceRow;
            }
            const int* column = columns.data();
            if (identity) {
                for (int i = 0; i < drawnW; ++i)
                    out[i] = 0xFF000000u | (unsigned(column[i]) < unsigned(w) ? source[column[i]] : outside);
            } else {
                for (int i = 0; i < drawnW; ++i)
                    out[i] = 0xFF000000u |
                             applyGammaTables(unsigned(column[i]) < unsigned(w) ? source[column[i]] & 0x00FFFFFFu : outside,
                                              gamma);
            }
        }
        // One band of up to 128 rows at its place in the paint box, read with the strip's stride.
        painter.DrawPixels(left, y0, strip_.data(), drawnW, rows, stripWidth_);
    }
}

void TLayoutPreview::drawRaster(TCanvas& c, const TRect& clip)
{
    if (w_ == 0)
        return;
    // v is page pixels per preview pixel, used to scale every raster measure.
    const double v = double(layout_.PageWidth) / w_;
    double sx = layout_.ToPixels(layout_.RasterWidth, layout_.RasterUnit, PrintLayout::Horizontal) / v;
    double sy = layout_.ToPixels(layout_.RasterHeight, layout_.RasterUnit, PrintLayout::Vertical) / v;
    const double lm = layout_.WholePixels(layout_.BorderLeft, layout_.BorderUnit, PrintLayout::Horizontal) / v;
    const double tm = layout_.WholePixels(layout_.BorderTop, layout_.BorderUnit, PrintLayout::Vertical) / v;
    // This also rejects NaN spacings, which would make the doubling loops below never end.
    if (!(sx > 0) || !(sy > 0))
        return;
    // Dots never closer than 4 preview pixels.
    while (sx < 4)
        sx *= 2;
    while (sy < 4)
        sy *= 2;
    // The grid passes through the margins' corner and covers the page from its edges.
    double x0 = lm - sx * std::trunc(lm / sx) + ox_;
    double y0 = tm - sy * std::trunc(tm / sy) + oy_;
    // Jumps to the last dot column at or before the clip's left edge, so the loop skips the dots
    // that are not repainted.
    if (clip.Left > x0)
        x0 += sx * std::trunc((clip.Left - x0) / sx);
    if (clip.Top > y0)
        y0 += sy * std::trunc((clip.Top - y0) / sy);
    // Dots stop at whichever comes first, the page's edge or the clip's edge.
    const double right = std::min(ox_ + w_, clip.Right), bottom = std::min(oy_ + h_, clip.Bottom);
    for (double y = y0; y < bottom; y += sy)
        for (double x = x0; x < right; x += sx)
            c.SetPixel(int(x), int(y), clBlack);
}

void TLayoutPreview::drawSelection(TCanvas& c)
{
    if (!selected_)
        return;
    const TRect r = PageToClient(selected_->rect);
    const int L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
    const TPen pen = *c.Pen;
    const TBrush brush = *c.Brush;
    c.Brush->Style = bsClear;
    c.Pen->Color = clBlack;
    c.Pen->Mode = pmNotXor;
    c.Pen->Style = psSolid;
    c.Pen->Width = 3;
    // Each handle is a small box around a corner, drawn with a 3-pixel pen in not-XOR mode; the
    // boxes span edge −3..+2 for left/top and −2..+3 for right/bottom, the same ranges HandleAt
    // tests.
    for (const TRect& handle : {TRect(L - 3, T - 3, L + 2, T + 2), TRect(L - 3, B - 2, L + 2, B + 3),
                                TRect(R - 2, B - 2, R + 3, B + 3), TRect(R - 2, T - 3, R + 3, T + 2)})
        c.Rectangle(handle);
    *c.Pen = pen;
    *c.Brush = brush;
    drawDottedFrame(r);
}

// A black dotted frame in the not-XOR mode: drawn twice, it is gone.
void TLayoutPreview::drawDottedFrame(const TRect& r)
{
    TCanvas& c = *paintBox_->Canvas;
    const TPen pen = *c.Pen;
    const TBrush brush = *c.Brush;
    c.Brush->Style = bsClear;
    c.Pen->Color = clBlack;
    c.Pen->Mode = pmNotXor;
    c.Pen->Style = psDot;
    c.Pen->Width = 1;
    c.Rectangle(r);
    *c.Pen = pen;
    *c.Brush = brush;
}

void TLayoutPreview::PrinterChanged(const TPageDevice* device, bool singlePicture)
{
    const int width = layout_.PageWidth, height = layout_.PageHeight;
    // A missing device also counts as a change.
    const bool changes = !device || device->Width() != width || device->Height() != height;
    // The records go before the selection could point at one of them.
    if (changes && !singlePicture)
        SelectPicture(nullptr);
    if (layout_.SetupPrinter(device, singlePicture))
        FitPage();
    InvalidateView();
    paintBox_->Update();
}

// ---- selection and hit tests --------------------------------------------------------------------

void TLayoutPreview::invalidatePicture(const PrintImgDef* record)
{
    if (!record)
        return;
    // The rectangle with its handles, grown by 4 pixels.
    const TRect r = PageToClient(record->rect);
    // Handles reach 3 pixels beyond the corners, so a 4-pixel margin covers them.
    const TRect area(r.Left - 4, r.Top - 4, r.Right + 4, r.Bottom + 4);
    InvalidateRect(paintBox_->Handle(), &area, false);
}

void TLayoutPreview::SelectPicture(PrintImgDef* record)
{
    // Selecting the same record again neither repaints nor raises OnSelectionChanged.
    if (record == selected_)
        return;
    invalidatePicture(selected_);
    selected_ = record;
    invalidatePicture(selected_);
    // The change is painted before the window is told of it.
    paintBox_->Update();
    if (OnSelectionChanged)
        OnSelectionChanged(this);
}

void TLayoutPreview::Forget(const PrintImgDef* record)
{
    // Only the selected record needs forgetting here; other records are not referenced by the
    // preview.
    if (record && record == selected_)
        SelectPicture(nullptr);
}

PrintImgDef* TLayoutPreview::PictureAt(int x, int y) const
{
    const auto& placed = layout_.Placed();
    // The topmost picture wins: later records lie over earlier ones.
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        const TRect r = PageToClient((*it)->rect);
        // A half-open test: a point on the right or bottom edge is outside.
        if (r.Left <= x && x < r.Right && r.Top <= y && y < r.Bottom)
            return it->get();
    }
    return nullptr;
}

int TLayoutPreview::HandleAt(int x, int y) const
{
    if (!selected_)
        return -1;
    const TRect r = PageToClient(selected_->rect);
    // The same ranges as the handle boxes drawSelection draws.
    auto near = [](int v, int edge, bool before) { return before ? edge - 3 <= v && v <= edge + 2 : edge - 2 <= v && v <= edge + 3; };
    const bool left = near(x, r.Left, true), right = near(x, r.Right, false);
    const bool top = near(y, r.Top, true), bottom = near(y, r.Bottom, false);
    // For a rectangle a few pixels wide, a point can be near both left and right; the checks run
    // in this order, so top left wins, then bottom left.
    if (left && top)
        return 0;
    if (left && bottom)
        return 3;
    if (right && bottom)
        return 2;
    if (right && top)
        return 1;
    return -1;
}

void TLayoutPreview::MovePicture(PrintImgDef& record, int dx, int dy)
{
    const TRect before = PageToClient(record.rect);
    // The move is made by the layout, which is given the preview width w_ along with the
    // preview-pixel distances.
    record.rect = layout_.MovedRect(record, dx, dy, w_);
    const TRect after = PageToClient(record.rect);
    // A click without a move repaints nothing (unless it snapped onto the raster).
    if (before.Left == after.Left && before.Top == after.Top)
        return;
    InvalidateView();
    if (OnGeometryChanged)
        OnGeometryChanged(this);
}

void TLayoutPreview::ResizePicture(PrintImgDef& record, int handle, TPoint point)
{
    // The handle's new corner is passed in page pixels.
    record.rect = PrintLayout::ResizedRect(record, handle, ClientToPage(point));
    InvalidateView();
    if (OnGeometryChanged)
        OnGeometryChanged(this);
}

// ---- mouse --------------------------------------------------------------------------------------

int TLayoutPreview::modeAt(int x, int y) const
{
    const int handle = HandleAt(x, y);
    if (handle != -1)
        return handle;
    // 4 is the move mode, the same value dragMode_ uses.
    return PictureAt(x, y) ? 4 : -1;
}

void TLayoutPreview::mouseDown(TMouseButton button, int x, int y)
{
    if (CanFocus())
        SetFocus();
    const int handle = HandleAt(x, y);
    // A handle of the selected picture wins over any picture beneath it.
    if (handle == -1)
        SelectPicture(PictureAt(x, y));
    if (button == mbLeft) {
        dragStart_ = TPoint(x, y);
        rubberBand_ = kNoBand;
        // After the selection above, 4 means the picture under the click; with no picture there,
        // -1 starts no drag.
        dragMode_ = handle != -1 ? handle : selected_ ? 4 : -1;
    } else if (button == mbRight && selected_ && OnPictureMenu) {
        OnPictureMenu(paintBox_->ClientToScreen(TPoint(x, y)));
    }
}

void TLayoutPreview::mouseMove(TShiftState shift, int x, int y)
{
    // dragStart_.X is -1 outside a drag, because mouseUp resets it; holding the button alone does
    // not start one.
    const bool dragging = (shift & ssLeft) != 0 && dragStart_.X != -1;
    // While dragging, the cursor follows the drag's mode rather than whatever lies under the
    // pointer.
    const int mode = dragging ? dragMode_ : modeAt(x, y);
    unsigned cursor = IDC_ARROW;
    if (mode == 4)
        cursor = IDC_SIZEALL;
    else if (mode == 0 || mode == 2)
        cursor = IDC_SIZENWSE;
    else if (mode == 1 || mode == 3)
        cursor = IDC_SIZENESW;
    SetCursor(LoadCursor(nullptr, cursor));
    if (!dragging || !selected_ || mode < 0)
        return;
    // The new rectangle is computed in page pixels for the band only; the record is left unchanged
    // until mouseUp.
    const TRect moved = mode == 4 ? layout_.MovedRect(*selected_, x - dragStart_.X, y - dragStart_.Y, w_)
                                  : PrintLayout::ResizedRect(*selected_, mode, ClientToPage(TPoint(x, y)));
    // The rubber band in the not-XOR mode: the first one takes the selection's frame away,
    // each later one the band before.
    drawDottedFrame(noBand(rubberBand_) ? PageToClient(selected_->rect) : rubberBand_);
    rubberBand_ = PageToClient(moved);
    drawDottedFrame(rubberBand_);
}

void TLayoutPreview::mouseUp(TMouseButton button, int x, int y)
{
    if (button != mbLeft)
        return;
    // The drag state is cleared before committing, so every return path leaves no drag behind.
    const int mode = dragMode_;
    const TPoint start = dragStart_;
    dragStart_ = TPoint(-1, -1);
    rubberBand_ = kNoBand;
    dragMode_ = -1;
    // start.X -1 means no drag began with this button.
    if (!selected_ || start.X == -1)
        return;
    // The result is recomputed from the release point, not taken from the last rubber band.
    if (mode == 4)
        MovePicture(*selected_, x - start.X, y - start.Y);
    else if (mode >= 0 && mode <= 3)
        ResizePicture(*selected_, mode, TPoint(x, y));
}

// ---- dropping list items ------------------------------------------------------------------------

std::vector<PrintLayout::Placer> TLayoutPreview::PlacersOfSelection(TPoint pagePoint)
{
    // Each placer places nothing until it is called; the point and the item's data are captured
    // now.
    std::vector<PrintLayout::Placer> placers;
    if (!DropSource)
        return placers;
    for (int i = 0; i < DropSource->Count(); ++i) {
        TListItem* item = DropSource->Item(i);
        if (!item->Selected())
            continue;
        FileDescBase* desc = DropSource->DescOf(item);
        if (auto* open = dynamic_cast<EditorFileDesc*>(desc)) {
            PM::Picture* picture = open->picture;
            // An open picture is captured by pointer, so it must still exist when the placer runs.
            placers.push_back([this, picture, pagePoint] { return layout_.PlaceOpenPicture(picture, pagePoint); });
        } else if (auto* file = dynamic_cast<FileDesc*>(desc)) {
            // Path and description are copied into the placer, so it does not depend on the list
            // item afterwards.
            const std::string path = file->fullPath(), description = file->descriptionText();
            placers.push_back([this, path, description, pagePoint] {
                // Without a Reader, a file item places nothing and yields null.
                return Reader ? layout_.PlaceFilePicture(Reader, path, description, pagePoint, ApplySidecar) : nullptr;
            });
        }
    }
    return placers;
}

void TLayoutPreview::DropItems(int x, int y)
{
    if (!DropSource || DropSource->SelCount() == 0)
        return;
    // The wait cursor lasts until the method returns.
    GTmpWaitCursor wait;
    if (DropSource->SelCount() == 1) {
        // A single item is placed at the drop point, converted to page pixels.
        const std::vector<PrintLayout::Placer> one = PlacersOfSelection(ClientToPage(TPoint(x, y)));
        if (!one.empty())
            if (PrintImgDef* record = one.front()())
                SelectPicture(record);
    } else {
        // For several items the drop point is ignored: ArrangeSelected lays them out itself, with
        // no progress when MakeProgress is unset.
        const std::unique_ptr<PM::OperationProgress> progress = MakeProgress ? MakeProgress() : nullptr;
        if (PrintImgDef* last = layout_.ArrangeSelected(PlacersOfSelection(TPoint(0, 0)), progress.get()))
            SelectPicture(last);
    }
    // Repaints the view even when nothing was placed.
    InvalidateView();
}
