/*
 * Edits a CurveChannel with the mouse and draws it over the channel's histogram. In the spline and
 * linear modes, a press selects the nearest point or adds one, and dragging moves it, rebuilding
 * the table at each step. In manual mode, dragging writes table entries directly along the
 * pointer's path. Pixels map to levels by the scale Width / 256 on both axes, and mouse messages
 * are handled only once a channel is set. OnChange follows every press and every drag step.
 */
#include "ui/controls/CurveEdit.h"

#include "platform/vcl/Controls.h"
#include "ui/controls/ControlPaint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
constexpr int kMaxPoints = CurveChannel::kMaxPoints;

int clampByte(int v)
{
    return std::clamp(v, 0, 255);
}
} // namespace

TCurveEdit::TCurveEdit()
{
    ControlStyle |= csCaptureMouse;
}

void TCurveEdit::SetChannel(CurveChannel* channel)
{
    // Applies the current mode again, so a new channel shows either its saved table or a table
    // rebuilt from its points.
    FChannel = channel;
    SetMode(FMode);
}

void TCurveEdit::SetMode(uint8_t mode)
{
    // Without a channel, the mode is not even stored.
    if (!FChannel)
        return;
    FMode = mode;
    // Manual mode throws away the current table in favour of the saved one.
    if (mode == CurveManual)
        FChannel->restoreTable();
    else
        FChannel->rebuild(mode);
    Invalidate();
}

GPoint TCurveEdit::CurvePosition(int x, int y) const
{
    const double s = Width() / 256.0;
    // With Width 258 the scale is 1.0078125, so pixel (129, 129) gives x = 128 - 1 = 127 and y =
    // 256 - 128 = 128.
    return GPoint(int(std::trunc(x / s)) - 1, 256 - int(std::trunc(y / s)));
}

bool TCurveEdit::IsNearPoint(const GPoint& point, const GPoint& position)
{
    // A point counts as near when it is within 8 levels on both axes; the differences are taken in
    // 64 bits so that far-off stored points cannot overflow.
    return std::abs(int64_t(point.x) - position.x) <= 8 && std::abs(int64_t(point.y) - position.y) <= 8;
}

void TCurveEdit::SelectPointAt(const GPoint& pos)
{
    const auto& P = FChannel->points;
    const int n = int(P.size());
    if (n == 0) {
        FSelected = -1;
        return;
    }
    // Left of the first point or right of the last, only that end point can be chosen.
    if (pos.x <= P[0].x) {
        FSelected = IsNearPoint(P[0], pos) ? 0 : -1;
        return;
    }
    if (pos.x >= P[n - 1].x) {
        FSelected = IsNearPoint(P[n - 1], pos) ? n - 1 : -1;
        return;
    }
    for (int i = 0; i + 1 < n; ++i) {
        if (!(P[i].x <= pos.x && pos.x <= P[i + 1].x))
            continue;
        FSelected = -1;
        // The nearer of the two bracketing points is tried first, and a tie goes to the right one:
        // with points at x 100 and 110, a press at 105 tries 110 first. Every bracketing pair is
        // checked again, so when several points share an x, the last pair wins.
        const bool rightFirst = int64_t(pos.x) - P[i].x >= int64_t(P[i + 1].x) - pos.x;
        const int first = rightFirst ? i + 1 : i, second = rightFirst ? i : i + 1;
        if (IsNearPoint(P[first], pos))
            FSelected = first;
        else if (IsNearPoint(P[second], pos))
            FSelected = second;
    }
}

void TCurveEdit::AddPoint(const GPoint& pos)
{
    auto& P = FChannel->points;
    if (int(P.size()) >= kMaxPoints)
        return;
    P.push_back(pos);
    // The stable sort places a new point after any existing point with the same x.
    std::stable_sort(P.begin(), P.end(), [](const GPoint& a, const GPoint& b) { return a.x < b.x; });
}

void TCurveEdit::CheckPointOrder(int index)
{
    auto& P = FChannel->points;
    const int n = int(P.size());
    if (index < 0 || index >= n)
        return;
    // With two points that share an x, the point being moved is pulled left by one. Dragging (255,
    // 255) onto x = 0 makes it -1, which then swaps it into first place and moves the selection to
    // 0.
    if (n == 2) {
        if (P[0].x == P[1].x)
            P[index].x -= 1;
        if (P[1].x < P[0].x) {
            std::swap(P[0], P[1]);
            FSelected = FSelected == 1 ? 0 : 1;
        }
        return;
    }
    // With more than two points, a point that no longer lies strictly between its neighbours is
    // taken out, and its index is kept so that the same drag can put it back.
    if ((index > 0 && P[index - 1].x >= P[index].x) || (index < n - 1 && P[index].x >= P[index + 1].x)) {
        FSelected = -1;
        P.erase(P.begin() + index);
        FRemovedIndex = index;
    }
}

void TCurveEdit::ReinsertPoint(const GPoint& pos)
{
    auto& P = FChannel->points;
    const int k = FRemovedIndex, n = int(P.size());
    bool insert = false;
    // The point goes back at its old index only when the pointer lies strictly between the
    // neighbours there. Otherwise, the drag goes on with no point, and with FRemovedIndex at -1
    // nothing matches.
    if (n == 0)
        insert = k == 0;
    else if (k == 0)
        insert = pos.x < P[0].x;
    else if (k > 0 && k < n)
        insert = P[k - 1].x < pos.x && pos.x < P[k].x;
    else if (k == n)
        insert = P[n - 1].x < pos.x;
    if (!insert)
        return;
    P.insert(P.begin() + k, pos);
    FSelected = k;
}

void TCurveEdit::UpdateCursor(const GPoint& pos)
{
    bool near = false;
    if (FMode != CurveManual)
        for (const GPoint& p : FChannel->points)
            near = near || IsNearPoint(p, pos);
    SetCursor(LoadCursor(nullptr, near ? IDC_CROSS : IDC_ARROW));
}

void TCurveEdit::WndProc(TMessage& m)
{
    if (FChannel) {
        switch (m.Msg) {
        case WM_LBUTTONDOWN:
            WMLButtonDown(m);
            return;
        case WM_MOUSEMOVE:
            WMMouseMove(m);
            return;
        case WM_LBUTTONUP:
            WMLButtonUp(m);
            return;
        default:
            break;
        }
    }
    TCustomControl::WndProc(m);
}

void TCurveEdit::WMLButtonDown(TMessage& m)
{
    m.Result = 0;
    if (!(m.WParam & MK_LBUTTON))
        return;
    // Cleared so that a reinsertion can only follow a removal made during this press.
    FRemovedIndex = -1;
    const GPoint pos = CurvePosition(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
    FLastX = pos.x;
    FLastY = pos.y;
    if (FMode != CurveManual) {
        SelectPointAt(pos);
        if (FSelected < 0) {
            AddPoint(pos);
            // When the channel is already full, AddPoint does nothing, the second search also
            // fails, and no point moves.
            SelectPointAt(pos);
        }
        if (FSelected >= 0) {
            // The selected point, or the new one, jumps to the press position clamped into 0..255.
            FChannel->points[FSelected] = GPoint(clampByte(pos.x), clampByte(pos.y));
            CheckPointOrder(FSelected);
            FChannel->rebuild(FMode);
        }
    } else if (pos.x >= 0 && pos.x <= 255) {
        FChannel->table[pos.x] = uint8_t(clampByte(pos.y));
    }
    UpdateCursor(pos);
    // Captured so that moves and the release outside the control still arrive here.
    SetCapture(Handle());
    Invalidate();
    if (OnChange)
        OnChange(this);
    TCustomControl::WndProc(m);
}

void TCurveEdit::WMMouseMove(TMessage& m)
{
    GPoint pos = CurvePosition(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
    UpdateCursor(pos);
    m.Result = 0;
    if (!(m.WParam & MK_LBUTTON))
        return;
    const int x0 = FLastX, y0 = FLastY;
    FLastX = pos.x;
    FLastY = pos.y;
    if (FMode == CurveManual) {
        // A straight line from the last position, so that a fast drag leaves no gap.
        int xa = x0, ya = y0, xb = pos.x, yb = pos.y;
        if (xa > xb) {
            std::swap(xa, xb);
            std::swap(ya, yb);
        }
        // g is the negated slope in 16.16 fixed point. From (10, 100) to (20, 120), g = -131072,
        // so x = 15 gives (655360 >> 16) + 100 = 110.
        const int64_t g = xa == xb ? 0 : (int64_t(ya - yb) * 65536) / (xb - xa);
        // Only columns inside 0..255 are written, so a drag that leaves the control draws only the
        // part that lies over the table.
        for (int x = std::max(xa, 0); x <= std::min(xb, 255); ++x)
            FChannel->table[x] = uint8_t(std::clamp<int64_t>(((int64_t(xa - x) * g) >> 16) + ya, 0, 255));
    } else {
        pos = GPoint(clampByte(pos.x), clampByte(pos.y));
        const int n = int(FChannel->points.size());
        if (FSelected >= 0 && FSelected < n) {
            FChannel->points[FSelected] = pos;
            CheckPointOrder(FSelected);
            FChannel->rebuild(FMode);
        } else if (FSelected == -1 && FRemovedIndex >= 0) {
            ReinsertPoint(pos);
            if (FSelected >= 0)
                FChannel->rebuild(FMode);
        }
    }
    Invalidate();
    if (OnChange)
        OnChange(this);
    TCustomControl::WndProc(m);
}

void TCurveEdit::WMLButtonUp(TMessage& m)
{
    ReleaseCapture();
    // The selection is dropped without an Invalidate, so the point's filled square goes away at
    // the next paint.
    FSelected = -1;
    TCustomControl::WndProc(m);
}

void TCurveEdit::DrawGrid()
{
    Canvas->Pen->Style = psDot;
    Canvas->Pen->Width = 1;
    Canvas->Pen->Color = clBtnShadow;
    Canvas->Brush->Style = bsClear;
    for (int k = 1; k <= 3; ++k) {
        // Quarters of Width - 2; the same offsets are used for the vertical lines.
        const int a = ((Width() - 2) / 4) * k;
        Canvas->MoveTo(1, a);
        Canvas->LineTo(Width() - 1, a);
        Canvas->MoveTo(a, 1);
        Canvas->LineTo(a, Height() - 1);
    }
    Canvas->Pen->Style = psSolid;
    Canvas->Brush->Style = bsSolid;
}

void TCurveEdit::DrawHistogram()
{
    int64_t largest[4] = {0, 0, 0, 0};   // red, green, blue, sum
    for (int i = 0; i < 256; ++i) {
        for (int k = 0; k < 3; ++k)
            largest[k] = std::max<int64_t>(largest[k], FHistogram[256 * k + i]);
        largest[3] = std::max<int64_t>(largest[3], int64_t(FHistogram[i]) + FHistogram[256 + i] + FHistogram[512 + i]);
    }
    // FHistogram holds red at 0..255, green at 256..511 and blue at 512..767. The master channel
    // draws their sum, scaled to the largest sum, and each colour channel is scaled to its own
    // largest count.
    static const TColor tints[4] = {0x000000, 0x0000FF, 0x008000, 0xFF0000};
    const int kind = std::min<int>(FChannel->kind, 3);
    const COLORREF tint = COLORREF(tints[kind]);
    // The tint is averaged with the 0xDD grey of the background: red gives R = (255 + 221) >> 1 =
    // 238 and G = B = 110.
    Canvas->Pen->Color = TColor(RGB((GetRValue(tint) + 221) >> 1, (GetGValue(tint) + 221) >> 1, (GetBValue(tint) + 221) >> 1));
    const int64_t top = kind == 0 ? largest[3] : largest[kind - 1];
    const int W = Width(), H = Height();
    for (int c = 1; c <= W - 2; ++c) {
        // Column to level: with Width 258, column 1 reads level 0 and column 256 reads level 255.
        const int level = clampLevel(c * 256 / (W - 2) - 1);
        const int64_t value = kind == 0 ? int64_t(FHistogram[level]) + FHistogram[256 + level] + FHistogram[512 + level]
                                        : FHistogram[256 * (kind - 1) + level];
        // An empty histogram gives top 0, and then no bars are drawn.
        const int bar = top > 0 ? int(value * (H - 2) / top) : 0;
        Canvas->MoveTo(c, H - 1);
        Canvas->LineTo(c, H - bar - 2);
    }
}

void TCurveEdit::DrawPoints()
{
    const double s = Width() / 256.0;
    Canvas->Pen->Style = psSolid;
    Canvas->Pen->Color = FCurveColor;
    for (int i = 0; i < int(FChannel->points.size()); ++i) {
        const GPoint& p = FChannel->points[i];
        // A 4 x 4 square whose corner is offset from the point's spot; at scale 1 the point (0, 0)
        // is drawn from (-1, 254). Only the selected point is filled.
        const int x = int(std::trunc(p.x * s - 1)), y = int(std::trunc((253 - p.y) * s + 1));
        Canvas->Brush->Style = i == FSelected ? bsSolid : bsClear;
        Canvas->Brush->Color = 0x0000FF;
        Canvas->Rectangle(TRect(x, y, x + 4, y + 4));
    }
    Canvas->Brush->Style = bsSolid;
}

void TCurveEdit::Paint()
{
    if (!FChannel)
        return;
    const int W = Width(), H = Height();
    // Below 3 x 3 pixels, nothing is drawn at all.
    if (W < 3 || H < 3)
        return;
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = 0xDDDDDD;
    Canvas->FillRect(ClientRect());
    DrawGrid();
    DrawHistogram();
    // The curve starts at the drawn position of entry 0, so it begins where the table does at
    // every size.
    const double s = W / 256.0;
    Canvas->Pen->Color = FCurveColor;
    // Entry i is drawn at x = (i + 1) * s and y = (256 - level) * s; with Width 258, entry 0 at
    // level 0 starts at (1, 258).
    Canvas->MoveTo(int(std::trunc(s)), int(std::trunc((256 - FChannel->table[0]) * s)));
    for (int i = 1; i < 256; ++i)
        Canvas->LineTo(int(std::trunc((i + 1) * s)), int(std::trunc((256 - FChannel->table[i]) * s)));
    drawSunkenFrame(Canvas, W, H);
    // The points are drawn last, over the frame.
    if (FMode != CurveManual)
        DrawPoints();
}
