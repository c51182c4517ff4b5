// The tree view: an own-drawn control over a tree of nodes.
#include "platform/vcl/TreeView.h"

#include "platform/vcl/Keyboard.h"

#include <algorithm>
#include <strings.h>

// ---- Nodes -------------------------------------------------------------------------------------

TTreeNode* TTreeNode::getNextSibling() const
{
    // Top-level nodes have no parent, so their siblings are the view's roots; the position comes
    // from Index, a linear search, so the step costs time in proportion to the number of siblings.
    const auto& list = parent_ ? parent_->children_ : owner_->roots_;
    const int i = Index();
    return i + 1 < static_cast<int>(list.size()) ? list[i + 1].get() : nullptr;
}

// Finds the node by comparing pointers in its parent's list (or the roots). It gives -1 when the
// node is not in that list, as during OnDeletion, where deleteNode has already moved the node out
// of its slot.
int TTreeNode::Index() const
{
    const auto& list = parent_ ? parent_->children_ : owner_->roots_;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

// Counts ancestors: a top-level node is 0 and its child is 1. Painting and hit testing add 1 when
// ShowRoot is set and multiply by Indent.
int TTreeNode::Level() const
{
    int level = 0;
    for (const TTreeNode* p = parent_; p; p = p->parent_)
        ++level;
    return level;
}

// OnExpanding is asked only when the node is collapsed, and a refusal returns before any
// recursion. An already expanded node still recurses, and the loop reads children_.size() again on
// each step.
void TTreeNode::Expand(bool recursive)
{
    if (!expanded_) {
        if (!owner_->CanExpand(this))
            return;
        expanded_ = true;
        owner_->changed();
    }
    if (recursive)
        for (std::size_t i = 0; i < children_.size(); ++i)
            children_[i]->Expand(true);
}

// Children collapse first, bottom-up, each asking OnCollapsing. They do so even when this node is
// already collapsed or its own collapse is refused.
void TTreeNode::Collapse(bool recursive)
{
    if (recursive)
        for (auto& child : children_)
            child->Collapse(true);
    if (!expanded_ || !owner_->CanCollapse(this))
        return;
    expanded_ = false;
    // A selection hidden by the collapse moves up to the collapsed node.
    for (TTreeNode* p = owner_->selected_ ? owner_->selected_->parent_ : nullptr; p; p = p->parent_)
        if (p == this) {
            // SetSelected fires OnChange here, before the repaint from changed() below.
            owner_->SetSelected(this);
            break;
        }
    owner_->changed();
}

bool TTreeNode::Selected() const
{
    return owner_->selected_ == this;
}

// A node not found in its list (Index -1) is left alone.
void TTreeNode::Delete()
{
    auto& list = parent_ ? parent_->children_ : owner_->roots_;
    const int i = Index();
    if (i < 0)
        return;
    TCustomTreeView* owner = owner_;   // this node is gone after deleteNode
    // Ownership moves out of the list before the erase. The node and its subtree then stay alive
    // through the OnDeletion calls, while handlers no longer find it among its siblings.
    std::unique_ptr<TTreeNode> self = std::move(list[i]);
    list.erase(list.begin() + i);
    owner->deleteNode(self);
    owner->changed();
}

// Deleting from the back avoids shifting the vector. Each Delete calls changed(), so without
// BeginUpdate this repaints once per child.
void TTreeNode::DeleteChildren()
{
    while (!children_.empty())
        children_.back()->Delete();
}

// Texts that differ only in case fall back to a byte comparison, so "ABC" sorts before "abc".
// Equal texts keep their order because the sort is stable.
void TTreeNode::AlphaSort()
{
    std::stable_sort(children_.begin(), children_.end(), [](const auto& a, const auto& b) {
        const int c = strcasecmp(a->Text.c_str(), b->Text.c_str());
        return c != 0 ? c < 0 : a->Text < b->Text;
    });
    owner_->changed();
}

// The editor box is at least 120 wide and 40 wider than the label. For a label from 57 to 97 it
// becomes max(137, 177), so it ends at 177. OnEdited may rewrite the text before it is stored.
bool TTreeNode::EditText()
{
    TCustomTreeView* view = owner_;
    if (view->ReadOnly)
        return false;
    bool allow = true;
    if (view->OnEditing)
        view->OnEditing(view, this, allow);
    if (!allow)
        return false;
    view->SetSelected(this);
    TRect r = view->NodeRect(this, true);
    r.Right = std::max(r.Right + 40, r.Left + 120);
    TTreeNode* node = this;
    view->editor_.Start(r, Text, [view, node](const std::string& text, bool cancelled) {
        if (cancelled)
            return;
        std::string t = text;
        if (view->OnEdited)
            view->OnEdited(view, node, t);
        node->Text = t;
        view->changed();
    });
    return true;
}

// ---- The view ----------------------------------------------------------------------------------

TCustomTreeView::TCustomTreeView() : editor_(this)
{
    SetColor(clWindow);
    SetTabStop(true);
}

TCustomTreeView::~TCustomTreeView()
{
    editor_.End(true);
    // Deletion events of the nodes still reach the handlers of a class whose part is gone:
    // the subclass clears the tree in its own destructor; here only what is left goes.
    OnDeletion = nullptr;
    Clear();
}

// The new node starts collapsed, and its parent is not expanded, so it shows only once the parent
// is expanded. Its parent's button shows because children_ is no longer empty.
TTreeNode* TCustomTreeView::AddChild(TTreeNode* parent, const std::string& text, void* data)
{
    auto& list = parent ? parent->children_ : roots_;
    list.push_back(std::make_unique<TTreeNode>(this, parent));
    TTreeNode* node = list.back().get();
    node->Text = text;
    node->Data = data;
    changed();
    return node;
}

// Inserting at the front shifts the Index of every existing sibling by one.
TTreeNode* TCustomTreeView::AddChildFirst(TTreeNode* parent, const std::string& text, void* data)
{
    auto& list = parent ? parent->children_ : roots_;
    list.insert(list.begin(), std::make_unique<TTreeNode>(this, parent));
    TTreeNode* node = list.front().get();
    node->Text = text;
    node->Data = data;
    changed();
    return node;
}

// Each root leaves roots_ before its subtree is deleted. The view pointers and the scroll position
// are then reset together.
void TCustomTreeView::Clear()
{
    while (!roots_.empty()) {
        std::unique_ptr<TTreeNode> node = std::move(roots_.back());
        roots_.pop_back();
        deleteNode(node);
    }
    selected_ = dropTarget_ = hot_ = nullptr;
    firstRow_ = 0;
    changed();
}

// Post-order: every child is deleted, and its OnDeletion fired, before its parent. The selected,
// drop-target and hot pointers are cleared before the handler runs, and only then is the node
// freed.
void TCustomTreeView::deleteNode(std::unique_ptr<TTreeNode>& slot)
{
    TTreeNode* node = slot.get();
    while (!node->children_.empty()) {
        std::unique_ptr<TTreeNode> child = std::move(node->children_.back());
        node->children_.pop_back();
        deleteNode(child);
    }
    forgetNode(node);
    Delete(node);
    slot.reset();
}

void TCustomTreeView::forgetNode(TTreeNode* node)
{
    if (selected_ == node)
        selected_ = nullptr;
    if (dropTarget_ == node)
        dropTarget_ = nullptr;
    if (hot_ == node)
        hot_ = nullptr;
}

// The overridable hook through which every node deletion passes. The default only forwards to
// OnDeletion.
void TCustomTreeView::Delete(TTreeNode* node)
{
    if (OnDeletion)
        OnDeletion(this, node);
}

// Allows by default; the handler may set the flag to false.
bool TCustomTreeView::CanExpand(TTreeNode* node)
{
    bool allow = true;
    if (OnExpanding)
        OnExpanding(this, node, allow);
    return allow;
}

bool TCustomTreeView::CanCollapse(TTreeNode* node)
{
    bool allow = true;
    if (OnCollapsing)
        OnCollapsing(this, node, allow);
    return allow;
}

// An unmatched EndUpdate at 0 is ignored, and only the outermost one repaints. With two
// BeginUpdate calls and one EndUpdate, the count is 1 and nothing is drawn.
void TCustomTreeView::EndUpdate()
{
    if (updating_ > 0 && --updating_ == 0)
        changed();
}

// While updating, neither the scroll is clamped nor the control invalidated; EndUpdate catches up.
void TCustomTreeView::changed()
{
    if (updating_ == 0) {
        clampScroll();
        Invalidate();
    }
}

// Ancestors are opened by setting expanded_ directly, so OnExpanding is not asked. OnChange fires
// only on a real change, including a change to null.
void TCustomTreeView::SetSelected(TTreeNode* node)
{
    if (selected_ == node)
        return;
    selected_ = node;
    if (node) {
        for (TTreeNode* p = node->parent_; p; p = p->parent_)
            p->expanded_ = true;
        makeVisible(node);
    }
    Invalidate();
    if (OnChange)
        OnChange(this, node);
}

// Pre-order walk with an explicit stack of (list, next index) pairs. The children of a collapsed
// node are skipped, even when they are marked expanded themselves.
std::vector<TTreeNode*> TCustomTreeView::visibleRows() const
{
    std::vector<TTreeNode*> rows;
    std::vector<std::pair<const std::vector<std::unique_ptr<TTreeNode>>*, std::size_t>> stack{{&roots_, 0}};
    while (!stack.empty()) {
        auto& [list, i] = stack.back();
        if (i >= list->size()) {
            stack.pop_back();
            continue;
        }
        TTreeNode* node = (*list)[i++].get();
        rows.push_back(node);
        if (node->expanded_ && !node->children_.empty())
            stack.push_back({&node->children_, 0});
    }
    return rows;
}

// With 30 rows and a client 180 high, 10 rows are shown, so firstRow_ is kept between 0 and 20.
// With fewer rows than fit, it is kept at 0.
void TCustomTreeView::clampScroll()
{
    const int rows = static_cast<int>(visibleRows().size());
    const int shown = std::max(1, ClientRect().Height() / RowHeight);
    firstRow_ = std::max(0, std::min(firstRow_, rows - shown));
}

// Scrolls as little as possible. With row 25, firstRow_ 10 and 10 rows shown, firstRow_ becomes 16
// so the row is the last one shown. A hidden node changes nothing.
void TCustomTreeView::makeVisible(TTreeNode* node)
{
    const std::vector<TTreeNode*> rows = visibleRows();
    const auto it = std::find(rows.begin(), rows.end(), node);
    if (it == rows.end())
        return;
    const int row = static_cast<int>(it - rows.begin());
    const int shown = std::max(1, ClientRect().Height() / RowHeight);
    if (row < firstRow_)
        firstRow_ = row;
    else if (row >= firstRow_ + shown)
        firstRow_ = row - shown + 1;
    Invalidate();
}

// Rows scrolled above the top get a negative top. For a label at level 1 with ShowRoot set, x is
// 2*19 = 38, plus the image width and 3 when there are images.
TRect TCustomTreeView::NodeRect(const TTreeNode* node, bool labelOnly)
{
    const std::vector<TTreeNode*> rows = visibleRows();
    const auto it = std::find(rows.begin(), rows.end(), node);
    if (it == rows.end())
        return TRect();
    const int top = (static_cast<int>(it - rows.begin()) - firstRow_) * RowHeight;
    if (!labelOnly)
        return TRect(0, top, ClientRect().Width(), top + RowHeight);
    int x = (node->Level() + (ShowRoot ? 1 : 0)) * Indent;
    if (Images)
        x += Images->Width() + 3;
    return TRect(x, top, x + Canvas->TextWidth(node->Text) + 4, top + RowHeight);
}

// The zones from left to right are indent, then the button column (one Indent wide), icon, label
// and right. The button zone counts only for a node with children or HasChildren.
unsigned TCustomTreeView::GetHitTestInfoAt(int x, int y)
{
    TTreeNode* node = GetNodeAt(x, y);
    if (!node)
        return htNowhere;
    const int indent = (node->Level() + (ShowRoot ? 1 : 0)) * Indent;
    if (x < indent - Indent)
        return htOnIndent;
    if (x < indent)
        return (node->HasChildren || !node->children_.empty()) ? htOnButton : htOnIndent;
    int textX = indent;
    if (Images) {
        if (x < indent + Images->Width())
            return htOnItem | htOnIcon;
        textX += Images->Width() + 3;
    }
    if (x < textX)
        return htOnItem | htOnIcon;
    if (x < textX + Canvas->TextWidth(node->Text) + 4)
        return htOnItem | htOnLabel;
    return htOnRight;
}

// Only y matters. Points above the client area or below the last row give null.
TTreeNode* TCustomTreeView::GetNodeAt(int, int y)
{
    if (y < 0)
        return nullptr;
    const std::vector<TTreeNode*> rows = visibleRows();
    const int row = firstRow_ + y / RowHeight;
    return row < static_cast<int>(rows.size()) ? rows[row] : nullptr;
}

void TCustomTreeView::Resize()
{
    clampScroll();
    TCustomControl::Resize();
}

// Rows are drawn from firstRow_ until one starts below the client area. A button needs indent >=
// Indent, so without ShowRoot top-level nodes draw none.
void TCustomTreeView::Paint()
{
    TCanvas* c = Canvas;
    const TRect client = ClientRect();
    c->Brush->Style = bsSolid;
    c->Brush->Color = Color();
    c->FillRect(client);
    const std::vector<TTreeNode*> rows = visibleRows();
    const bool focused = Focused() || editor_.Active();
    for (int i = firstRow_; i < static_cast<int>(rows.size()); ++i) {
        const int top = (i - firstRow_) * RowHeight;
        if (top >= client.Bottom)
            break;
        TTreeNode* node = rows[i];
        const int indent = (node->Level() + (ShowRoot ? 1 : 0)) * Indent;
        const int mid = top + RowHeight / 2;
        if (indent >= Indent && (node->HasChildren || !node->children_.empty())) {
            const int bx = indent - Indent + 5;
            c->Pen->Color = clBtnShadow;
            c->Pen->Style = psSolid;
            c->Brush->Color = clWindow;
            c->Rectangle(TRect(bx, mid - 4, bx + 9, mid + 5));
            c->Pen->Color = clBlack;
            c->MoveTo(bx + 2, mid);
            c->LineTo(bx + 7, mid);
            // The minus sign gets a vertical bar, making a plus, while the node is collapsed.
            if (!node->expanded_) {
                c->MoveTo(bx + 4, mid - 2);
                c->LineTo(bx + 4, mid + 3);
            }
        }
        int x = indent;
        if (Images) {
            const int image = node == selected_ && node->SelectedIndex >= 0 ? node->SelectedIndex : node->ImageIndex;
            Images->Draw(c, x, top + (RowHeight - Images->Height()) / 2, image);
            x += Images->Width() + 3;
        }
        // The highlight colours need focus, which an active label editor also counts as. An
        // unfocused selection with HideSelection off is drawn in button face, and the drop target
        // is always highlighted.
        const bool shownSelected = node == selected_ && (focused || !HideSelection);
        const bool highlighted = node == dropTarget_ || (shownSelected && focused);
        c->Font->Color = highlighted ? clHighlightText : clWindowText;
        c->Font->Style = HotTrack && node == hot_ ? TFontStyles(fsUnderline) : TFontStyles(0);
        const TSize text = c->TextExtent(node->Text);
        c->Brush->Color = highlighted ? clHighlight : shownSelected ? clBtnFace : Color();
        c->FillRect(TRect(x, top + 1, x + text.cx + 4, top + RowHeight - 1));
        c->Brush->Style = bsClear;
        c->TextOut(x + 2, top + (RowHeight - text.cy) / 2, node->Text);
        c->Brush->Style = bsSolid;
        c->Font->Style = 0;
    }
}

void TCustomTreeView::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (CanFocus() && !editor_.Active())
        SetFocus();
    if (button == mbLeft) {
        const unsigned hit = GetHitTestInfoAt(x, y);
        TTreeNode* node = GetNodeAt(x, y);
        // htOnButton is only reported for an existing node, so node is not null here. Clicks on
        // the indent do nothing.
        if (hit & htOnButton) {
            if (node->expanded_)
                node->Collapse(false);
            else
                node->Expand(false);
        } else if (node && (hit & (htOnItem | htOnRight))) {
            SetSelected(node);
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomTreeView::MouseMove(TShiftState shift, int x, int y)
{
    // A node becomes hot only over its icon or label. A repaint follows only when HotTrack is on.
    TTreeNode* node = (GetHitTestInfoAt(x, y) & htOnItem) ? GetNodeAt(x, y) : nullptr;
    if (node != hot_) {
        hot_ = node;
        if (HotTrack)
            Invalidate();
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TCustomTreeView::DblClick()
{
    // The preceding mouse-down has already selected the row, so a double click toggles the row
    // that was clicked.
    if (selected_) {
        if (selected_->expanded_)
            selected_->Collapse(false);
        else
            selected_->Expand(false);
    }
    TCustomControl::DblClick();
}

void TCustomTreeView::KeyDown(std::uint16_t& key, TShiftState shift)
{
    // The active label editor gets the key first.
    if (editor_.HandleKey(key)) {
        key = 0;
        return;
    }
    const std::vector<TTreeNode*> rows = visibleRows();
    const auto at = std::find(rows.begin(), rows.end(), selected_);
    // With no visible selection, row is -1, so both Up and Down select the first row.
    const int row = at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
    const int count = static_cast<int>(rows.size());
    TTreeNode* next = nullptr;
    bool used = true;
    switch (key) {
    case VK_UP: next = count ? rows[std::max(0, row - 1)] : nullptr; break;
    case VK_DOWN: next = count ? rows[std::min(count - 1, row + 1)] : nullptr; break;
    case VK_HOME: next = count ? rows.front() : nullptr; break;
    case VK_END: next = count ? rows.back() : nullptr; break;
    // Left collapses an open node; otherwise it moves to the parent, which for a top-level node is
    // null and leaves the selection as it is.
    case VK_LEFT:
        if (selected_ && selected_->expanded_ && !selected_->children_.empty())
            selected_->Collapse(false);
        else if (selected_)
            next = selected_->parent_;
        break;
    // Right expands a closed node that has, or may get, children; otherwise it moves to the first
    // child if any.
    case VK_RIGHT:
        if (selected_ && !selected_->expanded_ && (selected_->HasChildren || !selected_->children_.empty()))
            selected_->Expand(false);
        else if (selected_)
            next = selected_->getFirstChild();
        break;
    case VK_F1 + 1:   // F2
        if (selected_)
            selected_->EditText();
        break;
    default: used = false;
    }
    if (next)
        SetSelected(next);
    if (used)
        key = 0;
    else
        TCustomControl::KeyDown(key, shift);
}

bool TCustomTreeView::MouseWheel(TShiftState, int wheelDelta, TPoint)
{
    // A notch of 120 moves the top row up by 3; negative deltas scroll down. Integer division
    // makes 60 one row and 39 none.
    firstRow_ -= wheelDelta / 40;   // three rows a notch
    clampScroll();
    Invalidate();
    return true;
}
