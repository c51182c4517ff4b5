// The string grid and the up-down buttons.
#include "platform/vcl/Grids.h"

#include "platform/vcl/Keyboard.h"

#include <algorithm>

namespace {
constexpr int kScrollWidth = 16;
}

// Starts with 5 columns 64 pixels wide and 5 rows of empty cells, which matches rowCount_ = 5; the
// scroll bar is held by a raw pointer that the destructor deletes.
TStringGrid::TStringGrid() : colWidths_(5, 64), cells_(5, std::vector<std::string>(5)), scroll_(new TScrollBar)
{
    SetBounds(0, 0, 320, 120);
    SetTabStop(true);
    scroll_->SetKind(sbVertical);
    scroll_->SetParent(this);
    // Dragging the bar moves the top row; SetTopRow clamps the position and writes it back to the
    // bar.
    scroll_->OnScroll = [this](TScrollBar*, TScrollCode, int& pos) { SetTopRow(pos); };
    updateScrollBar();
}

TStringGrid::~TStringGrid()
{
    scroll_->SetParent(nullptr);
    delete scroll_;
}

void TStringGrid::SetColCount(int n)
{
    // At least one column is kept. Every row grows or shrinks with the column count, and new
    // columns are 64 wide. The scroll bar is not touched, because only rows affect it.
    n = std::max(1, n);
    colWidths_.resize(std::size_t(n), 64);
    for (auto& row : cells_)
        row.resize(std::size_t(n));
    Invalidate();
}

void TStringGrid::SetRowCount(int n)
{
    // At least one row below the header is kept, so with FixedRows 1 a count of 0 becomes 2. The
    // current row is then pulled into the data rows, and topRow_ is limited so the last page stays
    // full: with 10 rows and 4 visible, the top row is at most 6.
    n = std::max(FixedRows + 1, n);
    rowCount_ = n;
    cells_.resize(std::size_t(n), std::vector<std::string>(colWidths_.size()));
    row_ = std::clamp(row_, FixedRows, n - 1);
    topRow_ = std::clamp(topRow_, FixedRows, std::max(FixedRows, n - VisibleRowCount()));
    updateScrollBar();
    Invalidate();
}

int TStringGrid::ColWidth(int col) const
{
    // Out-of-range columns answer width 0 instead of failing.
    return col >= 0 && col < ColCount() ? colWidths_[std::size_t(col)] : 0;
}

void TStringGrid::SetColWidth(int col, int width)
{
    if (col >= 0 && col < ColCount()) {
        colWidths_[std::size_t(col)] = std::max(0, width);
        Invalidate();
    }
}

std::string TStringGrid::Cell(int col, int row) const
{
    if (row < 0 || row >= rowCount_ || col < 0 || col >= ColCount())
        return {};
    return cells_[std::size_t(row)][std::size_t(col)];
}

void TStringGrid::SetCell(int col, int row, const std::string& text)
{
    if (row < 0 || row >= rowCount_ || col < 0 || col >= ColCount())
        return;
    cells_[std::size_t(row)][std::size_t(col)] = text;
    InvalidateCell(col, row);
}

void TStringGrid::InvalidateCell(int col, int row)
{
    // Only a cell in view causes a repaint, and that repaint covers the whole control, not just
    // the cell.
    const TRect r = CellRect(col, row);
    if (!r.IsEmpty())
        Invalidate();
}

int TStringGrid::VisibleRowCount() const
{
    // Only whole rows count, because integer division drops a partly shown row: height 120, header
    // 20 and rows of 20 give 5. The inner max guards a row height of 0, and the outer max guards a
    // control shorter than its header.
    return std::max(0, (Height() - headerHeight()) / std::max(1, DefaultRowHeight));
}

int TStringGrid::dataWidth() const
{
    // Uses the same test as updateScrollBar, so cells stop at the left edge of the bar exactly
    // when the bar is shown.
    return rowCount_ - FixedRows > VisibleRowCount() ? Width() - kScrollWidth : Width();
}

bool TStringGrid::SetRow(int row)
{
    return selectCell(col_, row);
}

void TStringGrid::SetCol(int col)
{
    // Neither asks OnSelectCell nor repaints.
    col_ = std::clamp(col, 0, std::max(0, ColCount() - 1));
}

bool TStringGrid::selectCell(int col, int row)
{
    // Header rows and rows past the end are refused before the owner is asked; the column is not
    // checked.
    if (row < FixedRows || row >= rowCount_)
        return false;
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, col, row, canSelect);
    if (!canSelect)
        return false;
    col_ = col;
    row_ = row;
    // Scrolls just enough to bring the row into view: with top row 1 and 5 visible rows, choosing
    // row 8 gives top row 4, which shows rows 4 to 8.
    if (row_ < topRow_)
        SetTopRow(row_);
    else if (row_ >= topRow_ + VisibleRowCount())
        SetTopRow(row_ - VisibleRowCount() + 1);
    Invalidate();
    return true;
}

void TStringGrid::SetTopRow(int row)
{
    // Uses the same range as the scroll bar's Min..Max, set in updateScrollBar; an unchanged top
    // row leaves the bar and the display alone.
    row = std::clamp(row, FixedRows, std::max(FixedRows, rowCount_ - VisibleRowCount()));
    if (row == topRow_)
        return;
    topRow_ = row;
    scroll_->SetPosition(row);
    Invalidate();
}

void TStringGrid::updateScrollBar()
{
    // Depends on the height, so it must run again on every resize; LargeChange makes one page of
    // the bar equal to one screen of rows.
    const bool needed = rowCount_ - FixedRows > VisibleRowCount();
    scroll_->SetVisible(needed);
    scroll_->SetBounds(Width() - kScrollWidth, 0, kScrollWidth, Height());
    scroll_->SetMin(FixedRows);
    scroll_->SetMax(std::max(FixedRows, rowCount_ - VisibleRowCount()));
    scroll_->LargeChange = std::max(1, VisibleRowCount());
    scroll_->SetPosition(topRow_);
}

void TStringGrid::Resize()
{
    updateScrollBar();
    TCustomControl::Resize();
}

TRect TStringGrid::CellRect(int col, int row) const
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= rowCount_)
        return TRect();
    int y;
    // Header rows keep a fixed y whatever the scroll position. A data row at position n below the
    // top row sits at header + n rows: header 20, top row 3 and row 5 give y 60.
    if (row < FixedRows)
        y = row * DefaultRowHeight;
    else if (row < topRow_ || row >= topRow_ + VisibleRowCount())
        return TRect();
    else
        y = headerHeight() + (row - topRow_) * DefaultRowHeight;
    int x = 0;
    for (int c = 0; c < col; ++c)
        x += colWidths_[std::size_t(c)];
    // x is the sum of the widths of the columns to the left, and the right edge is cut at
    // dataWidth so no cell runs under the scroll bar.
    return TRect(x, y, std::min(x + colWidths_[std::size_t(col)], dataWidth()), y + DefaultRowHeight);
}

bool TStringGrid::MouseToCell(int x, int y, int& col, int& row) const
{
    // Tests every cell through CellRect, so hit testing always agrees with drawing; the cost is
    // rows times columns.
    for (int r = 0; r < rowCount_; ++r)
        for (int c = 0; c < ColCount(); ++c) {
            const TRect rect = CellRect(c, r);
            if (!rect.IsEmpty() && x >= rect.Left && x < rect.Right && y >= rect.Top && y < rect.Bottom) {
                col = c;
                row = r;
                return true;
            }
        }
    return false;
}

void TStringGrid::drawCell(int col, int row)
{
    const TRect r = CellRect(col, row);
    if (r.IsEmpty())
        return;
    TGridDrawState state = 0;
    // Header rows are only marked fixed. Without RowSelect, only column 0 of the current row shows
    // as selected.
    if (row < FixedRows)
        state |= gdFixed;
    else if (row == row_ && (RowSelect || col == 0))
        state |= gdSelected | (Focused() ? TGridDrawState(gdFocused) : TGridDrawState(0));
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = (state & gdFixed) ? clBtnFace : (state & gdSelected) ? TColor(0xD77800) : clWindow;
    Canvas->FillRect(r);
    Canvas->Font->Color = (state & gdSelected) ? clWhite : clWindowText;
    // Draws the text without a background over the fill just made, then restores a solid brush for
    // the next cell.
    Canvas->Brush->Style = bsClear;
    Canvas->TextOut(r.Left + 2, r.Top + 2, cells_[std::size_t(row)][std::size_t(col)]);
    Canvas->Brush->Style = bsSolid;
    // Runs last, so whatever the owner draws lands on top of the layer's drawing.
    if (OnDrawCell)
        OnDrawCell(this, col, row, r, state);
}

void TStringGrid::RedrawCell(int col, int row)
{
    drawCell(col, row);
}

void TStringGrid::Paint()
{
    // Clears the whole client area first, so the space right of the last column and below the last
    // row is blank; cells out of view are skipped by drawCell.
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = clWindow;
    Canvas->FillRect(ClientRect());
    for (int r = 0; r < rowCount_; ++r)
        for (int c = 0; c < ColCount(); ++c)
            drawCell(c, r);
}

void TStringGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    SetFocus();
    int col, row;
    // Only a left click on a data cell other than the current one selects it; the base handler
    // still sees every click.
    if (button == mbLeft && MouseToCell(x, y, col, row) && row >= FixedRows && (row != row_ || col != col_))
        selectCell(col, row);
    TCustomControl::MouseDown(button, shift, x, y);
}

void TStringGrid::KeyDown(std::uint16_t& key, TShiftState shift)
{
    int target = -1;
    switch (key) {
    case VK_UP: target = row_ - 1; break;
    case VK_DOWN: target = row_ + 1; break;
    // Page keys move by one screen of rows, kept within the data rows.
    case VK_PRIOR: target = std::max(FixedRows, row_ - VisibleRowCount()); break;
    case VK_NEXT: target = std::min(rowCount_ - 1, row_ + VisibleRowCount()); break;
    case VK_HOME: target = FixedRows; break;
    case VK_END: target = rowCount_ - 1; break;
    default: TCustomControl::KeyDown(key, shift); return;
    }
    // Targets that are out of range or equal to the current row are ignored, yet the key is still
    // consumed.
    if (target >= FixedRows && target < rowCount_ && target != row_)
        SetRow(target);
    key = 0;
}

bool TStringGrid::MouseWheel(TShiftState, int wheelDelta, TPoint)
{
    // Each 120-unit notch moves 3 rows, and a positive delta (wheel away from the user) scrolls
    // toward the top. Integer division drops partial notches, so a delta of 60 moves nothing.
    SetTopRow(topRow_ - wheelDelta / 120 * 3);
    return true;
}

// ---- TUpDown ----------------------------------------------------------------------------------------

TUpDown::TUpDown()
{
    SetBounds(0, 0, 17, 21);
}

void TUpDown::SetPosition(int v)
{
    // If Max is below Min, the position is pinned to Min. Associate is called even when the value
    // did not change, and OnChangingEx is not asked.
    position_ = std::clamp(v, Min, std::max(Min, Max));
    if (Associate)
        Associate(position_);
}

void TUpDown::Click(TUpDownDirection direction)
{
    if (!Enabled() || direction == updNone)
        return;
    // The step is clamped, so position 99 with Max 100 and Increment 5 gives 100. When already at
    // a limit, nothing is asked or changed.
    const int next = std::clamp(position_ + (direction == updUp ? Increment : -Increment), Min, std::max(Min, Max));
    if (next == position_)
        return;
    bool allow = true;
    if (OnChangingEx)
        OnChangingEx(this, allow, next, direction);
    if (allow)
        SetPosition(next);
}

void TUpDown::Paint()
{
    const int w = Width(), h = Height(), half = h / 2;
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = clBtnFace;
    Canvas->FillRect(ClientRect());
    Canvas->Pen->Mode = pmCopy;
    Canvas->Pen->Style = psSolid;
    Canvas->Pen->Width = 1;
    for (int k = 0; k < 2; ++k) {
        // The upper button covers 0..half and the lower one half..h, the same split MouseDown
        // uses. Each gets a light top and left edge and a dark right and bottom edge.
        const int top = k == 0 ? 0 : half, bottom = k == 0 ? half : h;
        Canvas->Pen->Color = clBtnHighlight;
        Canvas->MoveTo(0, bottom - 1);
        Canvas->LineTo(0, top);
        Canvas->LineTo(w - 1, top);
        Canvas->Pen->Color = clBtnShadow;
        Canvas->LineTo(w - 1, bottom - 1);
        Canvas->LineTo(0, bottom - 1);
        // The arrow: three rows narrowing toward where it points.
        Canvas->Pen->Color = Enabled() ? clBtnText : clBtnShadow;
        const int cx = w / 2, cy = (top + bottom) / 2;
        for (int i = 0; i < 3; ++i) {
            // Row i is 2i+1 pixels wide, because LineTo leaves out its end point. The upper arrow
            // widens downward, so it points up; the lower arrow widens upward.
            const int y = k == 0 ? cy - 1 + i : cy + 1 - i;
            Canvas->MoveTo(cx - i, y);
            Canvas->LineTo(cx + i + 1, y);
        }
    }
}

void TUpDown::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft)
        Click(y < Height() / 2 ? updUp : updDown);
    TCustomControl::MouseDown(button, shift, x, y);
}
