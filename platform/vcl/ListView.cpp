// The list view: an own-drawn control over a vector of items.
#include "platform/vcl/ListView.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/Messages.h"

#include <algorithm>

namespace {
// The height of a list row, and the least height of a report row (a taller small image makes it
// its height plus 2).
constexpr int kRowHeight = 18;
// A list's items stand in columns this wide; a list also scrolls sideways by whole columns of it.
constexpr int kListColumnWidth = 160;
constexpr int kScrollBarSize = 16;   // as the scroll box's bars
// A report scrolls sideways by this much per arrow key and thrice this per wheel notch.
constexpr int kScrollStep = 16;
} // namespace

// ---- Items -------------------------------------------------------------------------------------

int TListItem::Index() const
{
    // A linear search of the owner's items; it answers -1 once the item is no longer among them.
    return owner_->IndexOf(this);
}

void TListItem::SetSelected(bool selected)
{
    // An unchanged state neither repaints nor raises OnSelectItem, so ClearSelection raises the
    // event only for the items that were selected.
    if (selected_ == selected)
        return;
    selected_ = selected;
    owner_->Invalidate();
    if (owner_->OnSelectItem)
        owner_->OnSelectItem(owner_, this);
}

bool TListItem::Focused() const
{
    return owner_->focused_ == this;
}

// Unfocusing clears the view's focus only when this item holds it; unfocusing any other item
// changes nothing.
void TListItem::SetFocused(bool focused)
{
    if (focused)
        owner_->SetItemFocused(this);
    else if (owner_->focused_ == this)
        owner_->SetItemFocused(nullptr);
}

TRect TListItem::DisplayRect(TDisplayCode code) const
{
    return owner_->ItemRect(Index(), code);
}

void TListItem::MakeVisible()
{
    const TRect r = DisplayRect(drBounds);
    const int top = owner_->HeaderHeight();
    const int height = owner_->viewHeight();
    // Above the header the view scrolls up by the gap; below the bottom it scrolls down by the
    // overflow, but never so far that the top passes under the header. Example: header 20, view
    // 200, item 190..208 scrolls down by min(8, 170) = 8.
    if (r.Top < top)
        owner_->scrollY_ -= top - r.Top;
    else if (r.Bottom > height)
        owner_->scrollY_ += std::min(r.Bottom - height, r.Top - top);
    // The list's column of the item comes into view sideways.
    if (owner_->style_ == vsList) {
        const int width = owner_->ClientRect().Width();
        // Sideways the same rule holds against the client width and the left edge, bringing the
        // item's column into view.
        if (r.Left < 0)
            owner_->scrollX_ += r.Left;
        else if (r.Right > width)
            owner_->scrollX_ += std::min(r.Right - width, r.Left);
    }
    owner_->clampScroll();
    owner_->Invalidate();
}

bool TListItem::EditCaption()
{
    TCustomListView* view = owner_;
    // Editing is refused for a read-only view, or when OnEditing clears allow.
    if (view->ReadOnly)
        return false;
    bool allow = true;
    if (view->OnEditing)
        view->OnEditing(view, this, allow);
    if (!allow)
        return false;
    MakeVisible();
    // The field opens over the report's label where it can be seen.
    if (view->style_ == vsReport && DisplayRect(drLabel).Left < 0)
        view->scrollSideways(DisplayRect(drLabel).Left);
    TListItem* item = this;
    // The field is laid over the label with the caption's text; the callback keeps only the view
    // and item pointers, and runs when the editor ends, which may be long after this call.
    view->editor_.Start(DisplayRect(drLabel), view->ItemText(this, 0), [view, item](const std::string& text, bool cancelled) {
        // The item may have gone while the field was open.
        if (cancelled || view->IndexOf(item) < 0)
            return;
        // LabelEdited takes the text by non-const reference so OnEdited can change it; the
        // editor's text is const, hence the copy.
        std::string t = text;
        view->LabelEdited(item, t);
        view->Invalidate();
    });
    return true;
}

// ---- The view ----------------------------------------------------------------------------------

TCustomListView::TCustomListView() : editor_(this), hbar_(new TScrollBar)
{
    SetColor(clWindow);
    SetTabStop(true);
    hbar_->SetKind(sbHorizontal);
    hbar_->SetVisible(false);
    hbar_->SetParent(this);
    // A dragged position is clamped to the scroll range and written back into pos, so the bar
    // shows the offset actually used.
    hbar_->OnScroll = [this](TScrollBar*, TScrollCode, int& pos) {
        scrollX_ = pos;
        clampScroll();
        pos = scrollX_;
        Invalidate();
    };
}

TCustomListView::~TCustomListView()
{
    delete hbar_;
    // Ending as cancelled makes the edit's callback return at once, without touching any item.
    editor_.End(true);
    OnDeletion = nullptr;
    OnSelectItem = nullptr;
    items_.clear();
}

void TCustomListView::SetViewStyle(TViewStyle style)
{
    // A new style starts from the top-left, as the old offsets mean nothing in the new layout.
    style_ = style;
    scrollY_ = 0;
    scrollX_ = 0;
    changed();
}

int TCustomListView::InsertColumn(int position, const TListColumn& column)
{
    // Out-of-range positions are clamped: -5 inserts first, a position past the end appends.
    position = std::clamp(position, 0, ColumnCount());
    columns_.insert(columns_.begin() + position, column);
    changed();
    return position;
}

void TCustomListView::DeleteColumn(int position)
{
    if (position < 0 || position >= ColumnCount())
        return;
    columns_.erase(columns_.begin() + position);
    changed();
}

void TCustomListView::SetColumnWidth(int position, int width)
{
    if (position < 0 || position >= ColumnCount())
        return;
    // A negative width is stored as 0.
    columns_[position].Width = std::max(0, width);
    changed();
}

TRect TCustomListView::HeaderItemRect(int position) const
{
    if (position < 0 || position >= ColumnCount())
        return TRect();
    // A column starts at the sum of the widths before it, less the sideways scroll. Example:
    // widths 100 and 80 with scrollX_ 30 put column 1 at 70..150.
    int x = -scrollX_;
    for (int i = 0; i < position; ++i)
        x += columns_[i].Width;
    return TRect(x, 0, x + columns_[position].Width, HeaderHeight());
}

TListItem* TCustomListView::Insert(int index)
{
    // Clamped like a column position, so Insert(Count()) appends.
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, std::make_unique<TListItem>(this));
    changed();
    return items_[index].get();
}

void TCustomListView::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    // The item is moved out before its slot is erased, so it is still alive for ItemDeleted and is
    // destroyed only when Delete returns.
    std::unique_ptr<TListItem> item = std::move(items_[index]);
    items_.erase(items_.begin() + index);
    if (focused_ == item.get())
        focused_ = nullptr;
    // The anchor stays within the items left; with none left it becomes -1.
    if (anchor_ >= Count())
        anchor_ = Count() - 1;
    ItemDeleted(item.get());
    changed();
}

void TCustomListView::Clear()
{
    // Inside the update each Delete raises OnDeletion but skips the clamp and repaint, which
    // EndUpdate does once; deleting from the end erases no middle slots.
    BeginUpdate();
    while (!items_.empty())
        Delete(Count() - 1);
    scrollY_ = 0;
    scrollX_ = 0;
    anchor_ = -1;
    EndUpdate();
}

void TCustomListView::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate does nothing; only the last of nested calls
    // relayouts and repaints.
    if (updating_ > 0 && --updating_ == 0)
        changed();
}

void TCustomListView::changed()
{
    if (updating_ == 0) {
        clampScroll();
        Invalidate();
    }
}

int TCustomListView::IndexOf(const TListItem* item) const
{
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

void TCustomListView::CustomSort(TLVCompare compare, std::int32_t parameter)
{
    if (!compare)
        return;
    // The comparer sees each item's Data and the caller's parameter; below zero puts a first, and
    // the stable sort keeps equal items in their order.
    std::stable_sort(items_.begin(), items_.end(), [&](const auto& a, const auto& b) {
        return compare(a->Data, b->Data, parameter) < 0;
    });
    changed();
}

void TCustomListView::Arrange(TListArrangement code)
{
    arrangement_ = code;
    changed();
}

void TCustomListView::SetIconSpacing(int cx, int cy)
{
    spacingX_ = cx;
    spacingY_ = cy;
    changed();
}

TSize TCustomListView::IconSpacing() const
{
    const int iw = LargeImages ? LargeImages->Width() : 32;
    const int ih = LargeImages ? LargeImages->Height() : 32;
    // Without set spacing a cell is at least 75 wide or the icon width plus 16, and the icon
    // height plus 38 tall. Example: 32-pixel icons give 75 by 70; 48-pixel ones give 75 by 86.
    return TSize{spacingX_ > 0 ? spacingX_ : std::max(75, iw + 16), spacingY_ > 0 ? spacingY_ : ih + 38};
}

TSize TCustomListView::cellSize() const
{
    switch (style_) {
    case vsIcon: return IconSpacing();
    case vsReport: {
        int width = 0;
        for (const TListColumn& c : columns_)
            width += c.Width;
        // A report row is as wide as all its columns together.
        return TSize{width, std::max(kRowHeight, (SmallImages ? SmallImages->Height() : 16) + 2)};
    }
    default: return TSize{kListColumnWidth, kRowHeight};
    }
}

int TCustomListView::perRow() const
{
    if (style_ == vsReport || style_ == vsList)
        return 1;
    // Only icon styles put several items in a row: as many cells as the client width holds, and at
    // least one.
    return std::max(1, ClientRect().Width() / std::max(1, cellSize().cx));
}

int TCustomListView::rowsPerColumn() const
{
    // How many cells fit between the header and the bottom (above the bar when shown), at least
    // one.
    return std::max(1, (viewHeight() - HeaderHeight()) / std::max(1, cellSize().cy));
}

int TCustomListView::viewHeight() const
{
    return std::max(0, ClientRect().Height() - (hbarShown_ ? kScrollBarSize : 0));
}

int TCustomListView::contentWidth(int height) const
{
    if (style_ == vsReport)
        return cellSize().cx;
    if (style_ != vsList || items_.empty())
        return 0;
    // The height is a parameter so clampScroll can ask both with and without the bar. Example: 25
    // items in 200 pixels without a header fit 11 rows, so 3 columns, 480 pixels.
    const int rows = std::max(1, (height - HeaderHeight()) / kRowHeight);
    return (Count() + rows - 1) / rows * kListColumnWidth;
}

TRect TCustomListView::ItemRect(int index, TDisplayCode code) const
{
    if (index < 0 || index >= Count())
        return TRect();
    const TSize cell = cellSize();
    int col, row;
    // A list, and icons aligned left, fill each column top to bottom before the next; other icon
    // arrangements fill rows left to right. Example: four per row, index 6 lands in column 2 of
    // row 1.
    const bool columnMajor = style_ == vsList || (style_ != vsReport && arrangement_ == arAlignLeft);
    if (style_ == vsReport) {
        col = 0;
        row = index;
    } else if (columnMajor) {
        col = index / rowsPerColumn();
        row = index % rowsPerColumn();
    } else {
        col = index % perRow();
        row = index / perRow();
    }
    const int left = col * cell.cx - scrollX_;
    // A list scrolls only sideways, so its rows ignore scrollY_.
    const int top = HeaderHeight() + row * cell.cy - (style_ == vsList ? 0 : scrollY_);
    const TRect bounds(left, top, left + cell.cx, top + cell.cy);
    const TImageList* images = style_ == vsIcon ? LargeImages : SmallImages;
    const int iw = images ? images->Width() : (style_ == vsIcon ? 32 : 16);
    const int ih = images ? images->Height() : (style_ == vsIcon ? 32 : 16);
    TRect icon, label;
    if (style_ == vsIcon) {
        // In icon style the icon is centred at the top of the cell and the label fills the space
        // beneath it.
        icon = TRect(left + (cell.cx - iw) / 2, top + 2, left + (cell.cx - iw) / 2 + iw, top + 2 + ih);
        label = TRect(left + 2, icon.Bottom + 2, left + cell.cx - 2, top + cell.cy - 2);
    } else {
        icon = TRect(left + 2, top + (cell.cy - ih) / 2, left + 2 + iw, top + (cell.cy - ih) / 2 + ih);
        // A report's label ends with the first column (other columns hold sub-items); the max
        // keeps the label from being narrower than nothing.
        const int labelRight = style_ == vsReport ? left + (columns_.empty() ? cell.cx : columns_[0].Width) : left + cell.cx - 2;
        label = TRect(icon.Right + 2, top, std::max(icon.Right + 2, labelRight), top + cell.cy);
    }
    switch (code) {
    case drIcon: return icon;
    case drLabel: return label;
    // The union of icon and label; hit tests use it outside reports, so the padding around them
    // answers no item.
    case drSelectBounds: return TRect(icon.Left, std::min(icon.Top, label.Top), label.Right, std::max(icon.Bottom, label.Bottom));
    default: return bounds;
    }
}

int TCustomListView::contentHeight() const
{
    if (items_.empty() || style_ == vsList)
        return 0;
    const TSize cell = cellSize();
    // Icons aligned left count only the rows that fit the view, as their items run down the
    // columns.
    const int rows = (style_ != vsReport && arrangement_ == arAlignLeft) ? rowsPerColumn()
                                                                         : (Count() + perRow() - 1) / perRow();
    return HeaderHeight() + rows * cell.cy;
}

void TCustomListView::clampScroll()
{
    const TRect client = ClientRect();
    // The bar shows when the columns pass the width; taking its height from the rows can only
    // widen a list, so the bar then stays.
    hbarShown_ = contentWidth(client.Height()) > client.Width();
    // With the bar shown, the width is measured for the height left above it. Example: a 400-wide
    // client and 480 pixels of columns give a range of 80.
    const int range = hbarShown_ ? contentWidth(client.Height() - kScrollBarSize) - client.Width() : 0;
    scrollX_ = std::clamp(scrollX_, 0, std::max(0, range));
    hbar_->SetVisible(hbarShown_);
    if (hbarShown_) {
        hbar_->SetBounds(0, client.Height() - kScrollBarSize, client.Width(), kScrollBarSize);
        hbar_->SetMax(range);
        // An arrow on the bar moves a list by one whole column.
        hbar_->SmallChange = style_ == vsList ? kListColumnWidth : kScrollStep;
        hbar_->LargeChange = std::max(1, client.Width());
        hbar_->SetPosition(scrollX_);
    }
    // The max comes last, so content shorter than the view leaves the offset at 0.
    scrollY_ = std::max(0, std::min(scrollY_, contentHeight() - viewHeight()));
}

void TCustomListView::Scroll(int dx, int dy)
{
    scrollX_ += dx;
    scrollY_ += dy;
    clampScroll();
    Invalidate();
}

void TCustomListView::scrollSideways(int pixels)
{
    scrollX_ += pixels;
    clampScroll();
    Invalidate();
}

TListItem* TCustomListView::GetItemAt(int x, int y) const
{
    if (y < HeaderHeight())
        return nullptr;
    for (int i = 0; i < Count(); ++i) {
        // A report row is hit across its full width; other styles only on the icon and label.
        const TRect r = ItemRect(i, style_ == vsReport ? drBounds : drSelectBounds);
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom)
            return items_[i].get();
    }
    return nullptr;
}

int TCustomListView::HeaderPositionAt(int x, int y) const
{
    // Only the header band answers a column; any y outside it gives -1.
    if (y < 0 || y >= HeaderHeight())
        return -1;
    for (int i = 0; i < ColumnCount(); ++i) {
        const TRect r = HeaderItemRect(i);
        if (x >= r.Left && x < r.Right)
            return i;
    }
    return -1;
}

TListItem* TCustomListView::Selected() const
{
    // The focused item wins when selected; else the first selected in order, or none.
    if (focused_ && focused_->selected_)
        return focused_;
    for (const auto& item : items_)
        if (item->selected_)
            return item.get();
    return nullptr;
}

int TCustomListView::SelCount() const
{
    return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const auto& i) { return i->selected_; }));
}

void TCustomListView::SetItemFocused(TListItem* item)
{
    focused_ = item;
    Invalidate();
}

void TCustomListView::ClearSelection()
{
    for (auto& item : items_)
        item->SetSelected(false);
}

void TCustomListView::selectRange(int from, int to)
{
    if (from > to)
        std::swap(from, to);
    // Every item outside from..to is deselected, each change raising OnSelectItem; the ends may
    // come in either order.
    for (int i = 0; i < Count(); ++i)
        items_[i]->SetSelected(i >= from && i <= to);
}

void TCustomListView::UpdateItems(int, int)
{
    Invalidate();
}

std::string TCustomListView::InfoTipAt(int x, int y)
{
    TListItem* item = GetItemAt(x, y);
    if (!item)
        return {};
    // The tip starts as the caption; OnInfoTip may change it, and an empty tip shows no hint.
    std::string tip = ItemText(item, 0);
    if (OnInfoTip)
        OnInfoTip(this, item, tip);
    return tip;
}

std::string TCustomListView::ItemText(TListItem* item, int subItem)
{
    if (subItem == 0)
        return item->Caption;
    // Sub-item k is SubItems[k - 1]; one past the end reads as empty.
    return subItem - 1 < static_cast<int>(item->SubItems.size()) ? item->SubItems[subItem - 1] : std::string();
}

int TCustomListView::ItemImage(TListItem* item)
{
    return item->ImageIndex;
}

bool TCustomListView::DrawItem(TCanvas*, TListItemDraw&)
{
    // Answering false leaves the item to the default painting; an override answers true when it
    // has drawn it.
    return false;
}

void TCustomListView::ColumnClick(int position)
{
    if (OnColumnClick)
        OnColumnClick(this, position);
}

void TCustomListView::ColumnResized(int)
{
    Invalidate();
}

void TCustomListView::ItemDeleted(TListItem* item)
{
    if (OnDeletion)
        OnDeletion(this, item);
}

bool TCustomListView::LabelEdited(TListItem* item, std::string& text)
{
    // The caption stored is the text after OnEdited has had the chance to change it.
    if (OnEdited)
        OnEdited(this, item, text);
    item->Caption = text;
    return true;
}

void TCustomListView::Resize()
{
    clampScroll();
    TCustomControl::Resize();
}

// ---- Painting ----------------------------------------------------------------------------------

void TCustomListView::paintItem(TCanvas* c, int index, bool focusedView)
{
    TListItem* item = items_[index].get();
    TListItemDraw info{item, 0, ItemRect(index, drBounds), ItemRect(index, drIcon), ItemRect(index, drLabel), clNone};
    // The state flags and rects are given to DrawItem first, so an override can draw in their
    // place.
    if (item->selected_)
        info.state |= cdsSelected;
    if (item == focused_)
        info.state |= cdsFocused;
    if (DrawItem(c, info))
        return;
    TImageList* images = style_ == vsIcon ? LargeImages : SmallImages;
    // The highlight shows only while the view or its edit field has the focus; otherwise a
    // selection is shown in the button face colour, unless HideSelection hides it.
    const bool highlighted = item->selected_ && focusedView;
    if (images)
        images->Draw(c, info.icon.Left, info.icon.Top, ItemImage(item), highlighted);
    const std::string text = ItemText(item, 0);
    TRect label = info.label;
    if (style_ != vsIcon && style_ != vsReport)
        label.Right = std::min(label.Right, label.Left + c->TextWidth(text) + 4);
    TColor back = info.textBackground;
    if (highlighted)
        back = clHighlight;
    else if (item->selected_ && !HideSelection)
        back = clBtnFace;
    c->Font->Color = highlighted ? clHighlightText : clWindowText;
    if (back != clNone) {
        c->Brush->Style = bsSolid;
        c->Brush->Color = back;
        // A report fills only the text's width as well, within the first column, while the label
        // keeps its full width.
        c->FillRect(style_ == vsReport ? TRect(label.Left, label.Top, std::min(label.Right, label.Left + c->TextWidth(text) + 4), label.Bottom) : label);
    }
    TRect textRect(label.Left + 2, label.Top + (style_ == vsIcon ? 0 : 1), label.Right - 2, label.Bottom);
    DrawText(c, text.c_str(), -1, &textRect,
             style_ == vsIcon ? DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS
                              : DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    if (item == focused_ && focusedView)
        DrawFocusRect(c, &label);
    if (style_ == vsReport) {
        c->Font->Color = clWindowText;
        // A report's sub-items start after the first column; column k draws sub-item k, padded 6
        // pixels on either side.
        int x = info.bounds.Left + (columns_.empty() ? 0 : columns_[0].Width);
        for (int k = 1; k < ColumnCount(); ++k) {
            const TListColumn& col = columns_[k];
            TRect r(x + 6, info.bounds.Top, x + col.Width - 6, info.bounds.Bottom);
            const std::string sub = ItemText(item, k);
            DrawText(c, sub.c_str(), -1, &r,
                     (col.Alignment == taRightJustify ? DT_RIGHT : col.Alignment == taCenter ? DT_CENTER : DT_LEFT) |
                         DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
            x += col.Width;
        }
    }
}

void TCustomListView::paintHeader(TCanvas* c)
{
    const int h = HeaderHeight();
    // A header height of 0 draws no header at all.
    if (!h)
        return;
    c->Brush->Style = bsSolid;
    c->Brush->Color = clBtnFace;
    c->FillRect(TRect(0, 0, ClientRect().Width(), h));
    c->Font->Color = clBtnText;
    for (int i = 0; i < ColumnCount(); ++i) {
        const TListColumn& col = columns_[i];
        const TRect r = HeaderItemRect(i);
        c->Pen->Style = psSolid;
        c->Pen->Color = clBtnShadow;
        // A divider is drawn along each column's right edge.
        c->MoveTo(r.Right - 1, 2);
        c->LineTo(r.Right - 1, h - 2);
        TRect text(r.Left + 6, 0, r.Right - 6, h);
        const int bw = col.Bitmap ? col.Bitmap->Width() : 0;
        if (bw) {
            // The text may take only what the bitmap and a 4-pixel gap leave. Example: a text rect
            // 6..94, a 16-wide bitmap on the right and a 40-wide caption aligned left give
            // textWidth 40 and the bitmap at min(50, 78) = 50.
            const int textWidth = std::min(text.Width() - bw - 4, c->TextWidth(col.Caption));
            int bx;
            if (col.BitmapOnRight) {
                // Right-aligned, the bitmap sits at the right edge and the text ends before it;
                // otherwise it follows the text but never past the right edge.
                bx = col.Alignment == taRightJustify ? text.Right - bw : std::min(text.Left + textWidth + 4, text.Right - bw);
                if (col.Alignment == taRightJustify)
                    text.Right -= bw + 4;
            } else {
                // Right-aligned, the bitmap stands just before the text; otherwise it takes the
                // left and the text starts after it.
                bx = col.Alignment == taRightJustify ? std::max(text.Left, text.Right - textWidth - 4 - bw) : text.Left;
                if (col.Alignment != taRightJustify)
                    text.Left += bw + 4;
            }
            c->Draw(bx, (h - col.Bitmap->Height()) / 2, col.Bitmap);
        }
        DrawText(c, col.Caption.c_str(), -1, &text,
                 (col.Alignment == taRightJustify ? DT_RIGHT : col.Alignment == taCenter ? DT_CENTER : DT_LEFT) |
                     DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
    c->Pen->Color = clBtnShadow;
    c->MoveTo(0, h - 1);
    c->LineTo(ClientRect().Width(), h - 1);
}

void TCustomListView::Paint()
{
    TCanvas* c = Canvas;
    const TRect client = ClientRect();
    c->Brush->Style = bsSolid;
    c->Brush->Color = Color();
    c->FillRect(client);
    // While the field is open the focus is in the field, yet the view still paints as focused.
    const bool focusedView = Focused() || editor_.Active();
    // Only the items the paint reaches are drawn: a paint of one item's cell draws that item.
    const TRect clip = c->ClipRect();
    const int top = std::max(HeaderHeight(), clip.Top), bottom = std::min(client.Bottom, clip.Bottom);
    const int left = std::max(0, clip.Left), right = std::min(client.Right, clip.Right);
    for (int i = 0; i < Count(); ++i) {
        const TRect r = ItemRect(i, drBounds);
        if (r.Bottom <= top || r.Top >= bottom || r.Left >= right || r.Right <= left)
            continue;
        paintItem(c, i, focusedView);
    }
    // The header comes last, so items scrolled up beneath it are covered.
    paintHeader(c);
}

// ---- Input -------------------------------------------------------------------------------------

void TCustomListView::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // Focusing the view while the field is open would move the focus out of the field and so end
    // the edit.
    if (CanFocus() && !editor_.Active())
        SetFocus();
    if (button == mbLeft && y < HeaderHeight()) {
        for (int i = 0; i < ColumnCount(); ++i) {
            const int right = HeaderItemRect(i).Right;
            // A grip reaches 4 pixels left and 3 right of a column's right edge; the leftmost grip
            // hit wins.
            if (x >= right - 4 && x <= right + 3) {
                resizing_ = i;
                // Width then follows as x less resizeStart_. Example: a 100-wide column pressed at
                // 98 gives -2; dragging to 130 makes it 132.
                resizeStart_ = x - columns_[i].Width;
                break;
            }
        }
        // A press that took no grip arms a column click for MouseUp.
        if (resizing_ < 0)
            pressedHeader_ = HeaderPositionAt(x, y);
    } else if (button == mbLeft || button == mbRight) {
        TListItem* item = GetItemAt(x, y);
        const int index = IndexOf(item);
        if (!item) {
            // A click on empty space clears the selection, unless Ctrl is held.
            if (!(shift & ssCtrl))
                ClearSelection();
        } else if ((shift & ssCtrl) && MultiSelect && button == mbLeft) {
            // Ctrl toggles just this item, and it becomes the anchor for Shift.
            item->SetSelected(!item->selected_);
            anchor_ = index;
        } else if ((shift & ssShift) && MultiSelect && anchor_ >= 0 && button == mbLeft) {
            // Shift selects from the anchor to the item; the anchor stays, so further Shift clicks
            // keep the same start.
            selectRange(anchor_, index);
        } else if (button == mbLeft || !item->selected_) {
            // A plain click selects the item alone; a right click on a selected item keeps the
            // selection for its menu.
            for (auto& other : items_)
                if (other.get() != item)
                    other->SetSelected(false);
            item->SetSelected(true);
            // The clicked item becomes the anchor for later Shift selections.
            anchor_ = index;
        }
        // The clicked item takes the focus for both buttons, even when its selection was kept.
        if (item)
            SetItemFocused(item);
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomListView::MouseMove(TShiftState shift, int x, int y)
{
    if (resizing_ >= 0) {
        // Dragging never makes a column narrower than nothing.
        columns_[resizing_].Width = std::max(0, x - resizeStart_);
        clampScroll();
        Invalidate();
    } else {
        // Away from a drag, the hint follows the item under the mouse.
        const std::string tip = InfoTipAt(x, y);
        if (tip != Hint())
            SetHint(tip);
        SetShowHint(!tip.empty());
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TCustomListView::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (resizing_ >= 0) {
        const int position = resizing_;
        resizing_ = -1;
        ColumnResized(position);
    } else if (pressedHeader_ >= 0) {
        const int position = pressedHeader_;
        pressedHeader_ = -1;
        // A column click counts only when released over the column it was pressed on.
        if (HeaderPositionAt(x, y) == position)
            ColumnClick(position);
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

void TCustomListView::KeyDown(std::uint16_t& key, TShiftState shift)
{
    // The open editor takes every key but Tab, so none of them move or change the view's items.
    if (editor_.HandleKey(key)) {
        key = 0;
        return;
    }
    if (key == VK_F1 + 1) {   // F2
        if (focused_)
            focused_->EditCaption();
        key = 0;
        return;
    }
    // Ctrl+A selects all only with MultiSelect; the focus and anchor stay where they are.
    if (key == 'A' && (shift & ssCtrl) && MultiSelect) {
        for (auto& item : items_)
            item->SetSelected(true);
        key = 0;
        return;
    }
    const int count = Count();
    const int at = IndexOf(focused_);
    const bool columnMajor = style_ == vsList || (style_ != vsReport && arrangement_ == arAlignLeft);
    const int across = columnMajor ? rowsPerColumn() : perRow();
    // PgUp and PgDn move over the whole rows the view shows; where the items run down the
    // columns, over the whole columns it shows.
    const int page = columnMajor ? rowsPerColumn() * std::max(1, ClientRect().Width() / std::max(1, cellSize().cx))
                                 : rowsPerColumn() * perRow();
    // -2 means the key moves nothing; -1 can be a real step before clamping.
    int next = -2;
    switch (key) {
    // Where items run across rows, up moves by a whole row. Example: four per row, from 6 to 2.
    case VK_UP: next = columnMajor ? at - 1 : at - across; break;
    case VK_DOWN: next = columnMajor ? at + 1 : at + across; break;
    case VK_LEFT:
    case VK_RIGHT:
        if (style_ == vsReport) {
            // The report's rows stay; its columns move sideways.
            scrollSideways(key == VK_LEFT ? -kScrollStep : kScrollStep);
            key = 0;
            return;
        }
        next = key == VK_LEFT ? (columnMajor ? at - across : at - 1) : (columnMajor ? at + across : at + 1);
        break;
    case VK_HOME: next = 0; break;
    case VK_END: next = count - 1; break;
    case VK_PRIOR: next = at - page; break;
    case VK_NEXT: next = at + page; break;
    default: break;
    }
    if (next == -2 || count == 0) {
        TCustomControl::KeyDown(key, shift);
        return;
    }
    // With no focused item any move lands on the first; otherwise the step is clamped to the first
    // or last item.
    next = std::clamp(at < 0 ? 0 : next, 0, count - 1);
    // Shift extends from the anchor, which stays; a plain move selects the target alone and makes
    // it the anchor.
    if ((shift & ssShift) && MultiSelect && anchor_ >= 0) {
        selectRange(anchor_, next);
    } else {
        for (int i = 0; i < count; ++i)
            items_[i]->SetSelected(i == next);
        anchor_ = next;
    }
    SetItemFocused(items_[next].get());
    // The target is scrolled into view after taking the focus.
    items_[next]->MakeVisible();
    key = 0;
}

bool TCustomListView::MouseWheel(TShiftState shift, int wheelDelta, TPoint)
{
    // A list's items run in columns, so its wheel scrolls sideways, as Shift turns a report's.
    if (style_ == vsList) {
        // A notch of WHEEL_DELTA moves a whole column; turning towards the user (negative) moves
        // right. Example: -120 gives +160.
        scrollSideways(-wheelDelta * kListColumnWidth / WHEEL_DELTA);
        return true;
    }
    if (style_ == vsReport && (shift & ssShift)) {
        // A notch moves 48 pixels, three arrow steps.
        scrollSideways(-wheelDelta * 3 * kScrollStep / WHEEL_DELTA);
        return true;
    }
    // Elsewhere a notch moves one cell height down or up.
    scrollY_ -= wheelDelta * cellSize().cy / WHEEL_DELTA;
    clampScroll();
    Invalidate();
    return true;
}

void TCustomListView::WndProc(TMessage& m)
{
    // The wheel tilted to the right (positive) shows what lies to the right.
    if (m.Msg == WM_MOUSEHWHEEL && (style_ == vsList || style_ == vsReport)) {
        // A list moves a column per notch; a report moves 48 pixels.
        const int delta = GET_WHEEL_DELTA_WPARAM(m.WParam);
        scrollSideways(delta * (style_ == vsList ? kListColumnWidth : 3 * kScrollStep) / WHEEL_DELTA);
        return;
    }
    TCustomControl::WndProc(m);
}
