// The smaller standard controls over the windowed control base.
#include "platform/vcl/ExtCtrls.h"

#include "platform/win32/QtApplication.h"

#include "platform/win32/WinTimer.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <unordered_map>

namespace {

// One-pixel edge of r: top and left in the first colour, bottom and right in the second.
void drawEdge(TCanvas* c, const TRect& r, TColor topLeft, TColor bottomRight)
{
    // Empty rectangles draw nothing. The pen goes from the bottom-left corner up to the top-left
    // and across to the top-right in the first colour. It then goes down to the bottom-right and
    // back to the bottom-left in the second colour.
    if (r.Width() < 1 || r.Height() < 1)
        return;
    c->Pen->Style = psSolid;
    c->Pen->Width = 1;
    c->Pen->Color = topLeft;
    c->MoveTo(r.Left, r.Bottom - 1);
    c->LineTo(r.Left, r.Top);
    c->LineTo(r.Right - 1, r.Top);
    c->Pen->Color = bottomRight;
    c->LineTo(r.Right - 1, r.Bottom - 1);
    c->LineTo(r.Left, r.Bottom - 1);
    // The bottom-left pixel is set in the second colour, since the last line ends on that corner.
    c->SetPixel(r.Left, r.Bottom - 1, bottomRight);
}

// Falls back to the control's own colour when it has no parent.
TColor parentColor(const TWinControl* c)
{
    return c->Parent() ? c->Parent()->Color() : c->Color();
}

} // namespace

// ---- TCustomPanel -----------------------------------------------------------------------------

TCustomPanel::TCustomPanel()
{
    ControlStyle |= csOpaque;
}

void TCustomPanel::SetBevelInner(TPanelBevel b)
{
    bevelInner_ = b;
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TPanelBevel b)
{
    bevelOuter_ = b;
    Invalidate();
}

TShape::TShape()
{
    SetBounds(0, 0, 65, 65);
}

void TShape::SetBrush(const TBrush& brush)
{
    brush_ = brush;
    Invalidate();
}

void TShape::SetBrushColor(TColor color)
{
    brush_.Color = color;
    Invalidate();
}

void TShape::SetPen(const TPen& pen)
{
    pen_ = pen;
    Invalidate();
}

void TShape::Paint()
{
    // What the shape leaves unfilled shows the parent's colour.
    if (brush_.Style == bsClear) {
        Canvas->Brush->Style = bsSolid;
        Canvas->Brush->Color = Parent() ? Parent()->Color() : Color();
        Canvas->FillRect(ClientRect());
    }
    *Canvas->Brush = brush_;
    *Canvas->Pen = pen_;
    Canvas->Rectangle(ClientRect());
}

void TCustomPanel::Paint()
{
    TRect r = ClientRect();
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = Color();
    Canvas->FillRect(r);
    // The outer bevel is drawn first and the inner one a pixel inside it. On a 100x50 client, the
    // outer uses (0,0,100,50) and the inner (1,1,99,49). A bvNone bevel is skipped without
    // shrinking the rectangle.
    for (TPanelBevel b : {bevelOuter_, bevelInner_}) {
        if (b == bvNone)
            continue;
        drawEdge(Canvas, r, b == bvRaised ? clBtnHighlight : clBtnShadow, b == bvRaised ? clBtnShadow : clBtnHighlight);
        r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    }
}

// ---- TImage -----------------------------------------------------------------------------------

TImage::TImage() : bitmap_(std::make_unique<TBitmap>()) {}

TImage::~TImage() = default;

void TImage::SetStretch(bool s)
{
    if (s == stretch_)
        return;
    stretch_ = s;
    Invalidate();
}

void TImage::Paint()
{
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = parentColor(this);
    Canvas->FillRect(ClientRect());
    // With an empty bitmap, only the background is painted.
    if (bitmap_->Empty())
        return;
    if (stretch_)
        Canvas->StretchDraw(ClientRect(), bitmap_.get());
    else
        Canvas->Draw(0, 0, bitmap_.get());
}

// ---- TBevel -----------------------------------------------------------------------------------

TBevel::TBevel() = default;

void TBevel::SetShape(TBevelShape s)
{
    shape_ = s;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle s)
{
    style_ = s;
    Invalidate();
}

void TBevel::Paint()
{
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = parentColor(this);
    Canvas->FillRect(ClientRect());
    // Lowered puts shadow at the top-left and highlight at the bottom-right; raised swaps them.
    const TColor dark = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
    const TColor light = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
    const TRect r = ClientRect();
    switch (shape_) {
    case bsBox:
        drawEdge(Canvas, r, dark, light);
        break;
    case bsFrame:
        // Two single-colour outlines one pixel apart, dark then light, give an etched frame.
        drawEdge(Canvas, TRect(r.Left, r.Top, r.Right - 1, r.Bottom - 1), dark, dark);
        drawEdge(Canvas, TRect(r.Left + 1, r.Top + 1, r.Right, r.Bottom), light, light);
        break;
    case bsTopLine:
    case bsBottomLine: {
        // The top line covers rows 0 and 1; the bottom line covers the last two rows.
        const int y = shape_ == bsTopLine ? 0 : r.Bottom - 2;
        Canvas->Pen->Color = dark;
        Canvas->MoveTo(0, y);
        Canvas->LineTo(r.Right, y);
        Canvas->Pen->Color = light;
        Canvas->MoveTo(0, y + 1);
        Canvas->LineTo(r.Right, y + 1);
        break;
    }
    }
}

// ---- TScrollBar -------------------------------------------------------------------------------

TScrollBar::TScrollBar() = default;

void TScrollBar::SetKind(TScrollBarKind k)
{
    kind_ = k;
    Invalidate();
}

void TScrollBar::SetMin(int v)
{
    min_ = v;
    // Raising Min past Max lifts Max with it, and SetMax likewise pulls Min down. The position is
    // then clamped again: with a range of 0..100 and a position of 80, SetMax(50) moves the
    // position to 50.
    max_ = std::max(max_, min_);
    SetPosition(position_);
}

void TScrollBar::SetMax(int v)
{
    max_ = v;
    min_ = std::min(max_, min_);
    SetPosition(position_);
}

void TScrollBar::SetPosition(int v)
{
    // The bar repaints only when the clamped value differs from the current position.
    v = std::clamp(v, min_, max_);
    if (v == position_)
        return;
    position_ = v;
    Invalidate();
}

int TScrollBar::length() const
{
    return kind_ == sbVertical ? Height() : Width();
}

int TScrollBar::breadth() const
{
    return kind_ == sbVertical ? Width() : Height();
}

TRect TScrollBar::ThumbRect() const
{
    // The arrow boxes are squares of the bar's breadth at each end. The thumb is max(8, breadth)
    // long, capped at the track. On a vertical bar 16 wide and 200 high, the track is 168 and the
    // thumb 16. At position 50 of 0..100, at = 16 + 50 * 152 / 100 = 92. The product is computed
    // in long long so it cannot overflow int.
    const int arrow = breadth();
    const int track = length() - 2 * arrow;
    const int thumb = std::min(track, std::max(8, arrow));
    // A bar too short for its arrows has no thumb.
    if (track <= 0 || thumb <= 0)
        return TRect();
    const int range = max_ - min_;
    const int at = arrow + (range > 0 ? int((long long)(position_ - min_) * (track - thumb) / range) : 0);
    return kind_ == sbVertical ? TRect(0, at, breadth(), at + thumb) : TRect(at, 0, at + thumb, breadth());
}

void TScrollBar::Paint()
{
    const int b = breadth(), l = length();
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = clBtnHighlight;
    Canvas->FillRect(ClientRect());
    auto box = [&](int from, int to) {
        return kind_ == sbVertical ? TRect(0, from, b, to) : TRect(from, 0, to, b);
    };
    Canvas->Brush->Color = clBtnFace;
    // Both arrow boxes and the thumb get the button face and a raised edge; an empty thumb is
    // skipped.
    for (const TRect& r : {box(0, b), box(l - b, l), ThumbRect()}) {
        if (r.IsEmpty())
            continue;
        Canvas->FillRect(r);
        drawEdge(Canvas, r, clBtnHighlight, clBtnShadow);
    }
    // The arrow triangles point outwards: the row nearest the bar's end is the narrowest.
    Canvas->Pen->Color = clBtnText;
    const int m = b / 2;
    // With a breadth of 16, m is 8, and rows 7, 8 and 9 from each end are 1, 3 and 5 pixels wide.
    // Below a breadth of 8 no arrows are drawn.
    for (int i = 0; i < 3 && b >= 8; ++i) {
        const int a = m - 1 + i, len = i;
        if (kind_ == sbVertical) {
            Canvas->MoveTo(m - len, a);
            Canvas->LineTo(m + len + 1, a);
            Canvas->MoveTo(m - len, l - a - 1);
            Canvas->LineTo(m + len + 1, l - a - 1);
        } else {
            Canvas->MoveTo(a, m - len);
            Canvas->LineTo(a, m + len + 1);
            Canvas->MoveTo(l - a - 1, m - len);
            Canvas->LineTo(l - a - 1, m + len + 1);
        }
    }
}

void TScrollBar::scroll(TScrollCode code, int pos)
{
    // OnScroll gets the clamped position by reference. Whatever it leaves there is clamped again
    // by SetPosition.
    pos = std::clamp(pos, min_, max_);
    if (OnScroll)
        OnScroll(this, code, pos);
    SetPosition(pos);
}

void TScrollBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    pressed_ = true;
    const int p = along(x, y), b = breadth();
    const TRect thumb = ThumbRect();
    const int t0 = kind_ == sbVertical ? thumb.Top : thumb.Left;
    const int t1 = kind_ == sbVertical ? thumb.Bottom : thumb.Right;
    // Hit tests run in order: the first arrow, the second arrow, the thumb, then the track before
    // or after the thumb. dragOffset_ keeps the point of the thumb under the mouse, so the thumb
    // does not jump when the drag starts.
    if (p < b)
        scroll(scLineUp, position_ - SmallChange);
    else if (p >= length() - b)
        scroll(scLineDown, position_ + SmallChange);
    else if (!thumb.IsEmpty() && p >= t0 && p < t1) {
        dragging_ = true;
        dragOffset_ = p - t0;
    } else
        scroll(p < t0 ? scPageUp : scPageDown, p < t0 ? position_ - LargeChange : position_ + LargeChange);
}

void TScrollBar::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    if (!dragging_)
        return;
    const TRect thumb = ThumbRect();
    const int thumbLen = kind_ == sbVertical ? thumb.Height() : thumb.Width();
    const int track = length() - 2 * breadth() - thumbLen;
    if (track <= 0)
        return;
    const int at = along(x, y) - dragOffset_ - breadth();
    const long long range = max_ - min_;
    // This is the inverse of ThumbRect's mapping, rounded to the nearest position; track here
    // equals ThumbRect's track minus the thumb. With track 152 and at 76, (15200 + 152) / 304
    // gives 50. Positions past either end are clamped by scroll.
    const int pos = min_ + int((2 * (long long)at * range + track) / (2LL * track));
    scroll(scTrack, pos);
}

void TScrollBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    // Only a left press that began on this bar ends a scroll. A thumb drag sends scPosition, and
    // every release then sends scEndScroll.
    if (button != mbLeft || !pressed_)
        return;
    pressed_ = false;
    if (dragging_) {
        dragging_ = false;
        scroll(scPosition, position_);
    }
    scroll(scEndScroll, position_);
}

// ---- TSpeedButton -----------------------------------------------------------------------------

TSpeedButton::TSpeedButton() : glyph_(std::make_unique<TBitmap>()) {}

void TSpeedButton::SetDown(bool d)
{
    if (d == down_)
        return;
    // A grouped button without AllowAllUp cannot be lifted through SetDown(false).
    if (!d && GroupIndex != 0 && !AllowAllUp)
        return;   // one of a group always stays down
    down_ = d;
    // Other down buttons of the same parent and group are lifted by setting their flag directly.
    // This skips their SetDown, so there is no recursion and no AllowAllUp check.
    if (d && GroupIndex != 0 && Parent())
        for (TWinControl* sibling : Parent()->Controls())
            if (auto* other = dynamic_cast<TSpeedButton*>(sibling); other && other != this && other->GroupIndex == GroupIndex && other->down_) {
                other->down_ = false;
                other->Invalidate();
            }
    Invalidate();
}

void TSpeedButton::SetGlyph(TBitmap* bitmap)
{
    // The glyph is always replaced by a new bitmap, and the pixels are copied by drawing the given
    // bitmap onto it. A null or empty bitmap leaves the glyph empty.
    glyph_ = std::make_unique<TBitmap>();
    if (bitmap && !bitmap->Empty()) {
        glyph_->SetPixelFormat(bitmap->PixelFormat());
        glyph_->SetSize(bitmap->Width(), bitmap->Height());
        glyph_->Canvas()->Draw(0, 0, bitmap);
    }
    Invalidate();
}

void TSpeedButton::Click()
{
    if (GroupIndex != 0) {
        // A down grouped button with AllowAllUp goes up on a click; otherwise SetDown(true) does
        // nothing if the button is already down. OnClick fires in every case, grouped or not.
        if (down_ && AllowAllUp) {
            down_ = false;
            Invalidate();
        } else
            SetDown(true);
    }
    if (OnClick)
        OnClick(this);
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button == mbLeft && Enabled())
        pressed_ = true;
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    if (button != mbLeft || !pressed_)
        return;
    pressed_ = false;
    // A release outside the button cancels the click.
    if (x >= 0 && y >= 0 && x < Width() && y < Height())
        Click();
}

void TSpeedButton::Paint()
{
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = parentColor(this);
    Canvas->FillRect(ClientRect());
    if (down_ || !Flat)
        drawEdge(Canvas, ClientRect(), down_ ? clBtnShadow : clBtnHighlight, down_ ? clBtnHighlight : clBtnShadow);
    // A down button draws its glyph or text one pixel right and down.
    const int shift = down_ ? 1 : 0;
    if (!glyph_->Empty()) {
        // The glyph's bottom-left colour is transparent, as button glyphs have it.
        QImage glyph = glyph_->Image()->convertToFormat(QImage::Format_ARGB32);
        // Each pixel exactly equal to the glyph's bottom-left pixel becomes fully transparent.
        const QRgb clear = glyph.pixel(0, glyph.height() - 1);
        for (int y = 0; y < glyph.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(glyph.scanLine(y));
            for (int x = 0; x < glyph.width(); ++x)
                if (row[x] == clear)
                    row[x] = 0;
        }
        QPainter p;
        if (Canvas->BeginPainter(p))
            p.drawImage((Width() - glyph.width()) / 2 + shift, (Height() - glyph.height()) / 2 + shift, glyph);
    } else if (!Text().empty()) {
        const TSize extent = Canvas->TextExtent(Text());
        // The text is drawn with a clear brush, and the brush is set back to solid afterwards.
        Canvas->Brush->Style = bsClear;
        Canvas->TextOut((Width() - extent.cx) / 2 + shift, (Height() - extent.cy) / 2 + shift, Text());
        Canvas->Brush->Style = bsSolid;
    }
}

// ---- TTimer -----------------------------------------------------------------------------------

namespace {
// Maps system timer ids to their TTimer, so the static tick callback can find the object.
std::unordered_map<std::uintptr_t, TTimer*>& liveTimers()
{
    static auto* timers = new std::unordered_map<std::uintptr_t, TTimer*>;
    return *timers;
}
} // namespace

TTimer::TTimer()
{
    ensureQtApplication();
    update();
}

TTimer::~TTimer()
{
    // Disabling before update kills the system timer and drops the id from the map, so a late tick
    // finds nothing.
    enabled_ = false;
    update();
}

void TTimer::SetEnabled(bool e)
{
    enabled_ = e;
    update();
}

void TTimer::SetInterval(unsigned ms)
{
    interval_ = ms;
    update();
}

void TTimer::tick(std::uint32_t, unsigned, std::uintptr_t id, std::uint32_t)
{
    // A tick for an id no longer in the map is ignored.
    auto it = liveTimers().find(id);
    if (it != liveTimers().end() && it->second->OnTimer)
        it->second->OnTimer(it->second);
}

void TTimer::update()
{
    // Each change kills any running timer before starting a new one, which is why re-enabling
    // restarts the interval. An interval of 0 leaves no timer running.
    if (id_) {
        KillTimer(0, id_);
        liveTimers().erase(id_);
        id_ = 0;
    }
    if (enabled_ && interval_ > 0) {
        id_ = SetTimer(0, 0, interval_, &TTimer::tick);
        if (id_)
            liveTimers()[id_] = this;
    }
}

// ---- TSplitter ---------------------------------------------------------------------------------

TSplitter::TSplitter()
{
    SetWidth(5);
}

void TSplitter::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    // The horizontal resize cursor shows over the bar.
    params.WindowClass.hCursor = LoadCursor(nullptr, IDC_SIZEWE);
}

void TSplitter::Paint()
{
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = parentColor(this);
    Canvas->FillRect(ClientRect());
}

void TSplitter::MouseDown(TMouseButton button, TShiftState, int x, int)
{
    if (button != mbLeft || !Control)
        return;
    dragging_ = true;
    // In the parent's coordinates: the bar itself moves while it is dragged.
    downX_ = Left() + x;
    // The control's width at the press is the base from which each move measures.
    startWidth_ = Control->Width();
}

void TSplitter::MouseMove(TShiftState, int x, int)
{
    if (!dragging_ || !Control)
        return;
    int width = startWidth_ + (Left() + x - downX_);
    int most = MaxSize;
    // With MaxSize 0, a 600-wide parent, MinSize 30 and a 5-pixel bar, the limit is 565. A limit
    // of 0 or less sets no upper bound. MinSize is applied last, so it wins over the limit.
    if (most <= 0 && Parent())
        most = Parent()->ClientRect().Right - MinSize - Width();
    if (most > 0)
        width = std::min(width, most);
    width = std::max(width, MinSize);
    // An unchanged width neither resizes the control nor fires OnMoved.
    if (width == Control->Width())
        return;
    Control->SetWidth(width);
    if (OnMoved)
        OnMoved(this);
}

void TSplitter::MouseUp(TMouseButton button, TShiftState, int, int)
{
    if (button == mbLeft)
        dragging_ = false;
}

// ---- paint box and scroll box ---------------------------------------------------------------------

void TPaintBox::Paint()
{
    if (OnPaint)
        OnPaint(this);
}

namespace {
constexpr int kScrollBarSize = 16;
} // namespace

TScrollBox::TScrollBox() : horz_(new TScrollBar), vert_(new TScrollBar)
{
    ControlStyle |= csOpaque;
    horz_->SetKind(sbHorizontal);
    vert_->SetKind(sbVertical);
    for (TScrollBar* bar : {horz_, vert_}) {
        bar->SetParent(this);
        bar->SmallChange = 16;
        // Each bar's scroll moves its own axis through SetScrollPos and keeps the other axis's
        // position.
        bar->OnScroll = [this](TScrollBar* sender, TScrollCode, int& pos) {
            if (sender == horz_)
                SetScrollPos(pos, vertPos_);
            else
                SetScrollPos(horzPos_, pos);
        };
    }
}

TScrollBox::~TScrollBox()
{
    // The box owns both bars.
    delete horz_;
    delete vert_;
}

TRect TScrollBox::ViewRect() const
{
    const TRect c = ClientRect();
    // A bar shows while its range exceeds the view; each bar narrows the other's view.
    bool h = horzRange_ > c.Width(), v = vertRange_ > c.Height();
    h = h || (v && horzRange_ > c.Width() - kScrollBarSize);
    v = v || (h && vertRange_ > c.Height() - kScrollBarSize);
    return TRect(0, 0, std::max(0, c.Width() - (v ? kScrollBarSize : 0)),
                 std::max(0, c.Height() - (h ? kScrollBarSize : 0)));
}

void TScrollBox::SetRanges(int horz, int vert)
{
    horzRange_ = std::max(0, horz);
    vertRange_ = std::max(0, vert);
    layout();
}

void TScrollBox::SetScrollPos(int x, int y)
{
    const TRect view = ViewRect();
    // Each position is kept within 0 to range minus view, which is 0 when the range fits.
    horzPos_ = std::clamp(x, 0, std::max(0, horzRange_ - view.Width()));
    vertPos_ = std::clamp(y, 0, std::max(0, vertRange_ - view.Height()));
    layout();
}

void TScrollBox::Resize()
{
    layout();
    TCustomControl::Resize();
}

void TScrollBox::Paint()
{
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = Color();
    Canvas->FillRect(ClientRect());
}

void TScrollBox::layout()
{
    const TRect c = ClientRect(), view = ViewRect();
    horzPos_ = std::clamp(horzPos_, 0, std::max(0, horzRange_ - view.Width()));
    vertPos_ = std::clamp(vertPos_, 0, std::max(0, vertRange_ - view.Height()));
    // Which bars show follows from ViewRect, so layout and ViewRect always agree.
    const bool h = view.Height() < c.Height(), v = view.Width() < c.Width();
    horz_->SetVisible(h);
    vert_->SetVisible(v);
    if (h) {
        // Each bar spans only the view's length, so when both show, the bottom-right square stays
        // uncovered.
        horz_->SetBounds(0, view.Height(), view.Width(), kScrollBarSize);
        horz_->SetMax(std::max(0, horzRange_ - view.Width()));
        horz_->LargeChange = std::max(1, view.Width());
        // SetPosition fires no OnScroll, so layout does not loop back into SetScrollPos.
        horz_->SetPosition(horzPos_);
    }
    if (v) {
        vert_->SetBounds(view.Width(), 0, kScrollBarSize, view.Height());
        vert_->SetMax(std::max(0, vertRange_ - view.Height()));
        vert_->LargeChange = std::max(1, view.Height());
        vert_->SetPosition(vertPos_);
    }
    if (Content) {
        const bool moved = Content->Left() != -horzPos_ || Content->Top() != -vertPos_;
        // The content is placed at minus the scroll positions and sized to at least the view, so
        // it covers the view even when a range is smaller.
        Content->SetBounds(-horzPos_, -vertPos_, std::max(horzRange_, view.Width()),
                           std::max(vertRange_, view.Height()));
        // What scrolled into view is drawn afresh.
        if (moved)
            Content->Invalidate();
    }
}
