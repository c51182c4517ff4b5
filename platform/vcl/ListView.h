// A list view: items with a text, sub-item texts, an image and a data pointer, shown as large
// icons, small icons, a list or report rows under a header of columns. Texts and images may be
// supplied on request (ItemText, ItemImage), each item may be drawn by the owner (DrawItem),
// items are sorted by a comparison with a 32-bit parameter, arranged in rows or columns with an
// icon spacing, selected one or many at a time (Ctrl and Shift), edited in place (F2) and
// described by an info tip (the hint while the pointer rests on an item). Header dividers are
// dragged to resize columns; a click on a header item reports its position. In the list and
// report styles, columns wider than the view scroll sideways: by a bar along the bottom, by Left
// and Right (report) or by moving to an item out of view (list), and by the wheel (tilted, turned
// with Shift in the report, turned in the list).
#pragma once
#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/LabelEditor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCustomListView;
class TScrollBar;

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
enum TListArrangement { arAlignBottom, arAlignLeft, arAlignRight, arAlignTop, arDefault, arSnapToGrid };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TDisplayCode { drBounds, drIcon, drLabel, drSelectBounds };
enum TCustomDrawState : unsigned { cdsSelected = 1, cdsFocused = 0x10, cdsHot = 0x40, cdsDropHilited = 0x80 };

struct TListColumn {
    std::string Caption;
    TAlignment Alignment = taLeftJustify;
    int Width = 50;
    TBitmap* Bitmap = nullptr;    // shown beside the caption; not owned
    bool BitmapOnRight = false;
};

class TListItem {
public:
    explicit TListItem(TCustomListView* owner) : owner_(owner) {}
    void* Data = nullptr;
    std::string Caption;
    std::vector<std::string> SubItems;
    int ImageIndex = -1;

    TCustomListView* ListView() const { return owner_; }
    int Index() const;
    bool Selected() const { return selected_; }
    void SetSelected(bool selected);
    bool Focused() const;
    void SetFocused(bool focused);
    TRect DisplayRect(TDisplayCode code) const;
    void MakeVisible();
    bool EditCaption();

private:
    friend class TCustomListView;
class TScrollBar;
    TCustomListView* owner_;
    bool selected_ = false;
};

// What DrawItem gets for one item: its rectangles (client coordinates) and state; a default
// drawing uses textBackground for the label when it is set (not clNone).
struct TListItemDraw {
    TListItem* item;
    unsigned state;
    TRect bounds, icon, label;
    TColor textBackground;
};
constexpr TColor clNone = TColor(0x1FFFFFFF);

using TLVCompare = int (*)(void* data1, void* data2, std::int32_t parameter);
using TLVItemEvent = std::function<void(TWinControl* sender, TListItem* item)>;
using TLVInfoTipEvent = std::function<void(TWinControl* sender, TListItem* item, std::string& tip)>;
using TLVEditingEvent = std::function<void(TWinControl* sender, TListItem* item, bool& allowEdit)>;
using TLVEditedEvent = std::function<void(TWinControl* sender, TListItem* item, std::string& text)>;
using TLVColumnClickEvent = std::function<void(TWinControl* sender, int position)>;
using TLVKeyEvent = std::function<void(TWinControl* sender, std::uint16_t& key, TShiftState shift)>;

class TCustomListView : public TCustomControl {
public:
    TCustomListView();
    ~TCustomListView() override;

    TViewStyle ViewStyle() const { return style_; }
    virtual void SetViewStyle(TViewStyle style);

    // Columns by position.
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    const TListColumn& Column(int position) const { return columns_[position]; }
    TListColumn& Column(int position) { return columns_[position]; }
    // Inserts at position (clamped to the end); answers the position.
    int InsertColumn(int position, const TListColumn& column);
    void DeleteColumn(int position);
    void SetColumnWidth(int position, int width);
    int HeaderHeight() const { return ShowColumnHeaders && style_ == vsReport ? 20 : 0; }
    TRect HeaderItemRect(int position) const;

    // Items.
    int Count() const { return static_cast<int>(items_.size()); }
    TListItem* Item(int index) const { return items_[index].get(); }
    TListItem* Insert(int index);
    TListItem* Add() { return Insert(Count()); }
    void Delete(int index);
    void Clear();
    void BeginUpdate() { ++updating_; }
    void EndUpdate();
    bool Updating() const { return updating_ > 0; }
    int IndexOf(const TListItem* item) const;
    // Sorts the items by the comparison of their data, stable; the parameter is handed on.
    void CustomSort(TLVCompare compare, std::int32_t parameter);
    // Lays the items out again in rows (arAlignLeft: columns).
    void Arrange(TListArrangement code);
    TListArrangement Arrangement() const { return arrangement_; }
    // The icon cell of the icon view; -1 for the default (the large images' size and a label).
    void SetIconSpacing(int cx, int cy);
    TSize IconSpacing() const;

    TListItem* Selected() const;
    int SelCount() const;
    TListItem* ItemFocused() const { return focused_; }
    void SetItemFocused(TListItem* item);
    void ClearSelection();
    TListItem* GetItemAt(int x, int y) const;
    // The header position under a client point; -1 when none.
    int HeaderPositionAt(int x, int y) const;
    TRect ItemRect(int index, TDisplayCode code) const;
    // Redraws the items from first to last.
    void UpdateItems(int first, int last);
    // The info tip of the item under the point ("" when none).
    std::string InfoTipAt(int x, int y);
    bool IsEditing() const { return editor_.Active(); }
    LabelEditor& Editor() { return editor_; }
    // The bar along the bottom that shows while list columns or report columns pass the width.
    TScrollBar* HorzScrollBar() const { return hbar_; }
    // Scrolls the items by dx, dy pixels (the system's list-view scroll), held to what there is
    // to show; ScrollPos answers where the view stands.
    void Scroll(int dx, int dy);
    TPoint ScrollPos() const { return TPoint(scrollX_, scrollY_); }

    TImageList* SmallImages = nullptr;   // not owned
    TImageList* LargeImages = nullptr;   // not owned
    bool ShowColumnHeaders = true;
    bool HideSelection = true;
    bool ReadOnly = false;
    bool MultiSelect = true;
    bool FullDrag = false;

    TLVItemEvent OnDeletion;
    TLVItemEvent OnSelectItem;
    TLVInfoTipEvent OnInfoTip;
    TLVEditingEvent OnEditing;
    TLVEditedEvent OnEdited;
    TLVColumnClickEvent OnColumnClick;

protected:
    friend class TListItem;
    // Texts and images on request: by default the item's own.
    virtual std::string ItemText(TListItem* item, int subItem);
    virtual int ItemImage(TListItem* item);
    // Owner drawing: true when the item was drawn completely; else the default drawing follows
    // (with info.textBackground).
    virtual bool DrawItem(TCanvas* canvas, TListItemDraw& info);
    virtual void ColumnClick(int position);
    // A header divider was dragged to a new width.
    virtual void ColumnResized(int position);
    virtual void ItemDeleted(TListItem* item);
    // The end of an in-place edit that was not cancelled: by default OnEdited, then the caption
    // takes the text; answers whether it did.
    virtual bool LabelEdited(TListItem* item, std::string& text);
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    bool MouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
    void WndProc(TMessage& message) override;
    void Resize() override;
    void changed();

private:
    int perRow() const;
    int rowsPerColumn() const;
    TSize cellSize() const;
    int contentHeight() const;
    // How wide the list's columns of items or the report's columns are in a view of that height.
    int contentWidth(int viewHeight) const;
    // The client height above the horizontal bar.
    int viewHeight() const;
    // Keeps both scroll positions within what there is to show and lays out the horizontal bar.
    void clampScroll();
    void scrollSideways(int pixels);
    void paintHeader(TCanvas* c);
    void paintItem(TCanvas* c, int index, bool focusedView);
    void selectRange(int from, int to);

    TViewStyle style_ = vsIcon;
    TListArrangement arrangement_ = arDefault;
    std::vector<TListColumn> columns_;
    std::vector<std::unique_ptr<TListItem>> items_;
    int updating_ = 0;
    int scrollY_ = 0;
    int scrollX_ = 0;
    bool hbarShown_ = false;
    int spacingX_ = -1, spacingY_ = -1;
    TListItem* focused_ = nullptr;
    int anchor_ = -1;
    int resizing_ = -1;       // the header position whose divider is dragged
    int resizeStart_ = 0;     // pointer x at the press minus the width
    int pressedHeader_ = -1;
    LabelEditor editor_;
    TScrollBar* hbar_;
};
