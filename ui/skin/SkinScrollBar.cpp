// The skinned scroll bars: visibility, centring, layout, painting and scrolling.
#include "ui/skin/SkinScrollBar.h"

#include "libs/GUI/GBitmap.h"
#include "libs/GUI/SkinFormSkin.h"
#include "platform/vcl/NonClient.h"
#include "platform/vcl/Paint.h"
#include "ui/skin/SkinForm.h"

#include <algorithm>

ScrollBarLayout::ScrollBarLayout() : image(std::make_unique<TBitmap>()) {}
ScrollBarLayout::~ScrollBarLayout() = default;

SkinScrollBar::SkinScrollBar(SkinForm* owner, bool isHorizontal) : form(owner), horizontal(isHorizontal) {}
SkinScrollBar::~SkinScrollBar() = default;

// A disabled bar ignores new ranges. The position goes through the form, which owns the scrolling.
void SkinScrollBar::SetRange(int newRange, int newPosition)
{
    if (!enabled)
        return;
    range = newRange;
    form->SetScrollPosition(this, newPosition);
}

// Only the two consistent states switch, enabled and shown together or neither. A bar that is
// enabled but hidden, or a repeated request, returns without reapplying the bounds.
void SkinScrollBar::SetVisible(bool visible)
{
    if (enabled && shown && !visible) {
        enabled = shown = false;
    } else if (!enabled && !shown && visible) {
        enabled = shown = true;
    } else {
        return;
    }
    form->ReapplyBounds();
}

namespace {

// Returns the bitmap's width for a horizontal bar and its height for a vertical one, or 0 when
// there is no bitmap.
int sizeAlong(const GBitmap* b, bool horizontal)
{
    if (!b)
        return 0;
    return horizontal ? b->getSize().width : b->getSize().height;
}

// Phase 0 is the normal look, and the fallback when a set lacks the hot or pressed look.
const GBitmap* normalPhase(const GButtonPhases* set)
{
    return set ? set->phase[0] : nullptr;
}

} // namespace

// Decides which bars show, then fixes their positions and lays them out. The result is true when
// either bar's visibility or the frame insets changed.
bool SkinForm::UpdateScrollBars(GSize windowSize, GPoint positions)
{
    SkinScrollBar& H = *horzScrollBar;
    SkinScrollBar& V = *vertScrollBar;
    const bool wasH = H.shown, wasV = V.shown;
    const bool framed = !IsFrameless();
    const GFormSkin& k = *formSkin;
    const int fw = framed ? k.borderLeft + k.borderRight : 0;
    const int fh = framed ? k.borderTop + k.borderBottom + (hasTitleBar ? k.titleBarHeight : 0)
                                + (hasMenuBar ? k.menuBarHeight : 0)
                          : 0;
    const int s = k.scrollBarSize;
    const int w = windowSize.width, h = windowSize.height;
    // A bar without content stays hidden, however small the window.
    H.shown = H.enabled && H.range > 0 && w - fw < H.range;
    V.shown = V.enabled && V.range > 0 && h - fh < V.range;
    // A shown horizontal bar takes s pixels of height, which can force the vertical bar. For
    // example, w=400, fw=10, s=16 and H.range=385: the horizontal bar alone is hidden (390 ≥ 385),
    // but once the vertical bar shows, 374 < 385 shows it too.
    if (H.shown && V.enabled && V.range > 0 && h - fh - s < V.range)
        V.shown = true;
    if (V.shown && H.enabled && H.range > 0 && w - fw - s < H.range)
        H.shown = true;
    const int pw = w - fw - (V.shown ? s : 0);
    const int ph = h - fh - (H.shown ? s : 0);
    for (NcGcButton* b : {arrowLeftButton, arrowRightButton})
        if (b)
            b->setVisible(H.shown);
    for (NcGcButton* b : {arrowUpButton, arrowDownButton})
        if (b)
            b->setVisible(V.shown);
    // When the page is larger than the range, the position goes negative to centre the content.
    // With range 200 and page 300, the position is -50. Otherwise the wanted position is clamped
    // to 0..range-page. Hidden bars are placed too.
    auto place = [](SkinScrollBar& bar, int page, int wanted) {
        if (page > bar.range)
            bar.position = (bar.range - page) / 2;
        else
            bar.position = std::clamp(wanted, 0, bar.range - page);
    };
    place(H, pw, positions.x);
    place(V, ph, positions.y);
    // The insets are recomputed from the new shown flags before the layout, which reads insetLeft,
    // insetTop, insetRight and insetBottom.
    const bool insetsChanged = ComputeNcInsets();
    if (H.shown)
        LayoutScrollBar(&H, windowSize);
    if (V.shown)
        LayoutScrollBar(&V, windowSize);
    return H.shown != wasH || V.shown != wasV || insetsChanged;
}

void SkinForm::LayoutScrollBar(SkinScrollBar* bar, GSize windowSize)
{
    ScrollBarLayout& l = bar->layout;
    const GFormSkin& k = *formSkin;
    const int s = k.scrollBarSize, e = k.scrollBarEndPartSize, b = k.scrollBarButtonWidth,
              g = k.scrollBarGripperEndSize;
    const int w = windowSize.width, h = windowSize.height;
    if (bar->horizontal) {
        l.barLeft = insetLeft;
        l.barTop = h - insetBottom;
        l.barRight = w - insetRight;
        l.barBottom = h - insetBottom + s;
    } else {
        l.barLeft = w - insetRight;
        l.barTop = insetTop;
        l.barRight = w - insetRight + s;
        l.barBottom = h - insetBottom;
    }
    const int length = bar->horizontal ? l.barRight - l.barLeft : l.barBottom - l.barTop;
    // The 4 accounts for the one-pixel gaps after the start cap, after the first arrow, before the
    // second arrow and before the end cap, so trackEnd-trackStart equals track. With length 300,
    // e=4 and b=16, the track is 256.
    int track = length - 4 - 2 * e - 2 * b;
    // A bar without range or track has no box to speak of; it keeps the minimum box.
    l.boxLength = bar->range > 0 && track > 0 ? int(std::int64_t(length) * track / bar->range) : 0;
    if (l.boxLength < 10) {
        l.boxLengthExtra = 10 - l.boxLength;
        l.boxLength = 10;
        track -= l.boxLengthExtra;
    } else {
        l.boxLengthExtra = 0;
    }
    const int grip = sizeAlong(normalPhase(bar->horizontal ? k.gripperCenter : k.gripperCenterVert), bar->horizontal);
    l.barStart = bar->horizontal ? l.barLeft : l.barTop;
    l.startCapEnd = l.barStart + e;
    l.firstArrowStart = l.startCapEnd + 1;
    l.firstArrowEnd = l.firstArrowStart + b;
    l.trackStart = l.firstArrowEnd + 1;
    // Position maps onto the possibly shortened track. Position 300 of 1200 on a 256-pixel track
    // puts the box 64 pixels past trackStart.
    l.boxStart = l.trackStart + (bar->range > 0 ? int(std::int64_t(bar->position) * track / bar->range) : 0);
    l.boxBodyStart = l.boxStart + g;
    // Centres the grip inside the box between its two end pieces of length g.
    l.gripStart = l.boxBodyStart + (l.boxLength - 2 * g - grip) / 2;
    l.gripEnd = l.gripStart + grip;
    l.boxBodyEnd = l.boxStart + l.boxLength - g;
    l.boxEnd = l.boxBodyEnd + g;
    const int barEndAlong = l.barStart + length;
    l.trackEnd = barEndAlong - e - 1 - b - 1;
    l.secondArrowStart = l.trackEnd + 1;
    l.secondArrowEnd = l.secondArrowStart + b;
    l.endCapStart = l.secondArrowEnd + 1;
    l.barEnd = l.endCapStart + e;
    // Resets any drag offset, so a fresh layout draws the box where the position puts it.
    l.dragBoxStart = l.boxStart;
    // Centres the arrow buttons across the bar's thickness.
    const int across = (s - k.scrollBarButtonHeight) / 2;
    if (bar->horizontal) {
        if (arrowLeftButton)
            arrowLeftButton->setPosition(GPoint(l.firstArrowStart, l.barTop + across));
        if (arrowRightButton)
            arrowRightButton->setPosition(GPoint(l.secondArrowStart, l.barTop + across));
    } else {
        if (arrowUpButton)
            arrowUpButton->setPosition(GPoint(l.barLeft + across, l.firstArrowStart));
        if (arrowDownButton)
            arrowDownButton->setPosition(GPoint(l.barLeft + across, l.secondArrowStart));
    }
    // The off-screen image matches the bar's rectangle and is resized only when that size changes.
    const int iw = std::max(0, l.barRight - l.barLeft), ih = std::max(0, l.barBottom - l.barTop);
    if (l.image->Width() != iw || l.image->Height() != ih)
        l.image->SetSize(iw, ih);
}

void SkinForm::RelayoutScrollBar(SkinScrollBar* bar)
{
    if (!bar->enabled)
        return;
    LayoutScrollBar(bar, GSize(Width(), Height()));
    PaintScrollBar(bar);
}

void SkinForm::PaintScrollBar(SkinScrollBar* bar)
{
    if (!formSkin || !bar->shown || destroying)
        return;
    // Draws through the window DC because the bar lies in the frame, outside the client area.
    TCanvas* dc = GetWindowDC(Handle());
    PaintScrollBarOn(dc, bar);
    ReleaseDC(Handle(), dc);
}

// Composes the whole bar in its off-screen image, then copies it to dc at the bar's window
// position in one draw.
void SkinForm::PaintScrollBarOn(TCanvas* dc, SkinScrollBar* bar)
{
    if (!formSkin || !bar->shown)
        return;
    ScrollBarLayout& l = bar->layout;
    TBitmap* image = l.image.get();
    if (image->Width() <= 0 || image->Height() <= 0)
        return;
    TCanvas* c = image->Canvas();
    const GFormSkin& k = *formSkin;
    const bool horz = bar->horizontal;
    // Layout values are window coordinates, and the shift turns them into image coordinates.
    const int shift = horz ? -l.barLeft : -l.barTop;
    const int across = horz ? image->Height() : image->Width();
    auto put = [&](const GBitmap* b, int along) {
        if (b)
            c->Draw(horz ? along + shift : 0, horz ? 0 : along + shift, const_cast<GBitmap*>(b));
    };
    auto strip = [&](const GBitmap* b, int from, int to) {
        if (horz)
            FillStrip(c, b, TRect(from + shift, 0, to + shift, 1), true);
        else
            FillStrip(c, b, TRect(0, from + shift, 1, to + shift), false);
    };
    (void)across;
    put(horz ? k.scrollBarLeft : k.scrollBarTop, l.barStart);
    strip(horz ? k.scrollBarGradient : k.scrollBarGradientVert, l.startCapEnd, l.endCapStart);
    put(horz ? k.scrollBarRight : k.scrollBarBottom, l.endCapStart);
    const GPoint offset(-l.barLeft, -l.barTop);
    NcGcButton* const arrows[2] = {horz ? arrowLeftButton : arrowUpButton, horz ? arrowRightButton : arrowDownButton};
    for (NcGcButton* arrow : arrows)
        if (arrow)
            arrow->Draw(c, ActiveLook(), offset);
    // 0 is normal, 1 is the pointer over this bar, and 2 is this bar's box being dragged.
    int phase = 0;
    if (hotScrollBar == bar)
        phase = dragMode == (horz ? ndHorzBox : ndVertBox) ? 2 : 1;
    auto phaseBitmap = [phase](const GButtonPhases* set) -> const GBitmap* {
        if (!set)
            return nullptr;
        return set->phase[phase] ? set->phase[phase] : set->phase[0];
    };
    const int boxStart = l.dragBoxStart;
    // During a drag every box part moves by the same amount from its laid-out place, so the box
    // follows dragBoxStart.
    const int delta = boxStart - l.boxStart;
    put(phaseBitmap(horz ? k.gripperLeft : k.gripperTop), boxStart);
    strip(phaseBitmap(horz ? k.gripperGradient : k.gripperGradientVert), l.boxBodyStart + delta, l.boxBodyEnd + delta);
    const GBitmap* grip = phaseBitmap(horz ? k.gripperCenter : k.gripperCenterVert);
    // The grip is drawn only when it is shorter than the box body.
    if (grip && sizeAlong(grip, horz) < l.boxBodyEnd - l.boxBodyStart)
        put(grip, l.gripStart + delta);
    put(phaseBitmap(horz ? k.gripperRight : k.gripperBottom), l.boxBodyEnd + delta);
    dc->Draw(l.barLeft, l.barTop, image);
}

// ---- Scrolling --------------------------------------------------------------------------------

void SkinForm::ScrollBy(int dx, int dy)
{
    SkinScrollBar& H = *horzScrollBar;
    SkinScrollBar& V = *vertScrollBar;
    int ax = 0, ay = 0;
    // Scrolling reaches range - page, the same end that a position set with the bounds reaches,
    // so that the last row and column of the content can be seen.
    const int pageW = GetSkinClientWidth(), pageH = GetSkinClientHeight();
    // A bar scrolls only when its page fits in its range. Example: range 1000, page 400, position
    // 550 and dx 100 clamp to 600, so ax is -50 and the window content moves 50 pixels back.
    if (pageW <= H.range) {
        const int old = H.position;
        H.position = std::clamp(old + dx, 0, std::max(H.range - pageW, 0));
        ax = old - H.position;
    }
    if (pageH <= V.range) {
        const int old = V.position;
        V.position = std::clamp(old + dy, 0, std::max(V.range - pageH, 0));
        ay = old - V.position;
    }
    if (ax)
        RelayoutScrollBar(&H);
    if (ay)
        RelayoutScrollBar(&V);
    if (!ax && !ay)
        return;
    // When BeforeScroll returns true, the positions and bars are already updated, but the window
    // is not scrolled and AfterScroll does not run.
    if (BeforeScroll(ax, ay))
        return;
    if (useScrollWindow)
        ScrollWindow(Handle(), ax, ay, nullptr, nullptr);
    else
        ScrollWindowEx(Handle(), ax, ay, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    AfterScroll();
}

void SkinForm::ScrollTo(GPoint p)
{
    // Turns an absolute target into the delta ScrollBy clamps.
    ScrollBy(p.x - horzScrollBar->position, p.y - vertScrollBar->position);
}

bool SkinForm::IsArrow(const NcButton* b) const
{
    return b && (b == arrowLeftButton || b == arrowRightButton || b == arrowUpButton || b == arrowDownButton);
}

void SkinForm::ArrowStep(const NcButton* arrow)
{
    // Each arrow step is 1.6% of the range in whole pixels: 16 for range 1000, and 0 below range
    // 63, where the arrows do nothing.
    const int h = horzScrollBar->range * 16 / 1000, v = vertScrollBar->range * 16 / 1000;
    if (arrow == arrowLeftButton)
        ScrollBy(-h, 0);
    else if (arrow == arrowRightButton)
        ScrollBy(h, 0);
    else if (arrow == arrowUpButton)
        ScrollBy(0, -v);
    else if (arrow == arrowDownButton)
        ScrollBy(0, v);
}

void SkinForm::DragScrollBox(GPoint p)
{
    const bool horz = dragMode == ndHorzBox;
    SkinScrollBar* bar = horz ? horzScrollBar.get() : vertScrollBar.get();
    ScrollBarLayout& l = bar->layout;
    // The grab offset keeps the box at the same place under the pointer as when the drag began.
    const int at = (horz ? p.x : p.y) - thumbGrabOffset;
    l.dragBoxStart = std::max(l.trackStart, std::min(at, l.trackEnd - l.boxLength));
    // A bar with no track left to move along scrolls nothing.
    const int span = l.trackEnd - l.trackStart - l.boxLengthExtra;
    if (span <= 0)
        return;
    // Example: track 26..282, box 64, no extra, range 1200. A box at 90 gives 1200×64/256 = 300.
    const int wanted = int(std::int64_t(bar->range) * (l.dragBoxStart - l.trackStart) / span);
    const int keep = l.dragBoxStart;
    if (horz)
        ScrollBy(wanted - bar->position, 0);
    else
        ScrollBy(0, wanted - bar->position);
    // ScrollBy relays the bar out, which resets dragBoxStart to the rounded position. Restoring it
    // keeps the box under the pointer.
    l.dragBoxStart = keep;
    PaintScrollBar(bar);
}
