// TStringGrid: a grid of text cells with a fixed header row, drawn by the layer and, cell by
// cell, by its owner; one current row, chosen by the mouse or the arrow keys, that the owner may
// refuse; a vertical scroll bar when the rows pass the height.
#pragma once
#include "platform/vcl/ExtCtrls.h"

#include <functional>
#include <string>
#include <vector>

class TStringGrid;

enum TGridDrawStateFlag : unsigned { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = unsigned;
// Called after the layer drew the cell's background and text.
using TDrawCellEvent = std::function<void(TStringGrid* sender, int col, int row, TRect rect, TGridDrawState state)>;
// Asked before a cell becomes the current one; setting canSelect false keeps the old one.
using TSelectCellEvent = std::function<void(TStringGrid* sender, int col, int row, bool& canSelect)>;

class TStringGrid : public TCustomControl {
public:
    TStringGrid();
    ~TStringGrid() override;

    int ColCount() const { return int(colWidths_.size()); }
    void SetColCount(int n);
    int RowCount() const { return rowCount_; }
    // Cells of rows that go are dropped; the current row stays within the rows.
    void SetRowCount(int n);
    int FixedRows = 1;
    int DefaultRowHeight = 20;
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    // The whole row shows as chosen, not one cell.
    bool RowSelect = true;

    std::string Cell(int col, int row) const;
    void SetCell(int col, int row, const std::string& text);

    int Row() const { return row_; }
    // Makes the row current (asking OnSelectCell with the current column) and scrolls it into
    // view; answers whether it became current.
    bool SetRow(int row);
    // The current column: the one a click chose last, or the one set here (without asking).
    int Col() const { return col_; }
    void SetCol(int col);
    int TopRow() const { return topRow_; }
    void SetTopRow(int row);
    // The rows below the header that fit in the height.
    int VisibleRowCount() const;

    // Where a cell is drawn, in client coordinates; empty when it is scrolled out of view.
    TRect CellRect(int col, int row) const;
    // The cell under a client point; false outside every cell.
    bool MouseToCell(int x, int y, int& col, int& row) const;
    // Draws the cell again at once (the layer's part and OnDrawCell).
    void RedrawCell(int col, int row);

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;

protected:
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    bool MouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;

private:
    void drawCell(int col, int row);
    bool selectCell(int col, int row);
    void InvalidateCell(int col, int row);
    void updateScrollBar();
    int headerHeight() const { return FixedRows * DefaultRowHeight; }
    int dataWidth() const;

    std::vector<int> colWidths_;
    std::vector<std::vector<std::string>> cells_;   // [row][col]
    int rowCount_ = 5;
    int row_ = 1;
    int col_ = 0;
    int topRow_ = 1;
    TScrollBar* scroll_;
};

enum TUpDownDirection { updNone, updUp, updDown };
class TUpDown;
// Asked before each step; setting allowChange false refuses it. newValue is the position the
// step gives.
using TUDChangingEventEx = std::function<void(TUpDown* sender, bool& allowChange, int newValue, TUpDownDirection direction)>;

// Two arrow buttons, one above the other, that step Position within Min..Max and show it in the
// associated number field.
class TUpDown : public TCustomControl {
public:
    TUpDown();
    int Min = 0;
    int Max = 100;
    int Increment = 1;
    int Position() const { return position_; }
    // Kept within Min..Max; the associated field shows it. Raises nothing.
    void SetPosition(int v);
    // The field whose text shows the position, or none.
    std::function<void(int)> Associate;
    TUDChangingEventEx OnChangingEx;
    // As a click on the upper (up) or lower button.
    void Click(TUpDownDirection direction);

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    int position_ = 0;
};
