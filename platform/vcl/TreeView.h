// A tree view: nodes with a text, an image, a data pointer and an expand button, shown as
// indented rows with lines to their parents. Children may be made when a node is first expanded
// (OnExpanding); a click on the button expands or collapses, a click on a row selects it, the
// arrow keys move the selection and open and close nodes, F2 or a second click on the selected
// label edits it in place. Hot tracking underlines the row under the pointer.
#pragma once
#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/LabelEditor.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCustomTreeView;

class TTreeNode {
public:
    TTreeNode(TCustomTreeView* owner, TTreeNode* parent) : owner_(owner), parent_(parent) {}
    std::string Text;
    void* Data = nullptr;
    int ImageIndex = -1;
    int SelectedIndex = -1;
    // Whether the expand button shows (children may be made on expanding).
    bool HasChildren = false;

    TCustomTreeView* TreeView() const { return owner_; }
    TTreeNode* Parent() const { return parent_; }
    int Count() const { return static_cast<int>(children_.size()); }
    TTreeNode* Item(int index) const { return children_[index].get(); }
    TTreeNode* getFirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
    TTreeNode* getNextSibling() const;
    int Index() const;
    int Level() const;
    bool Expanded() const { return expanded_; }
    // Expands one level (recursive: all below), asking the view's OnExpanding first.
    void Expand(bool recursive);
    void Collapse(bool recursive);
    bool Selected() const;
    // Deletes the node and its children (OnDeletion for each, children first).
    void Delete();
    void DeleteChildren();
    // Sorts the children by text (case-insensitive, then exact), one level.
    void AlphaSort();
    // Starts editing the label in place; false when OnEditing refuses.
    bool EditText();

private:
    friend class TCustomTreeView;
    TCustomTreeView* owner_;
    TTreeNode* parent_;
    std::vector<std::unique_ptr<TTreeNode>> children_;
    bool expanded_ = false;
};

enum THitTest : unsigned { htNowhere = 0, htOnItem = 1, htOnButton = 2, htOnIcon = 4, htOnLabel = 8, htOnIndent = 16, htOnRight = 32 };
enum TSortType { stNone, stData, stText, stBoth };

using TTVExpandingEvent = std::function<void(TWinControl* sender, TTreeNode* node, bool& allowExpansion)>;
using TTVChangedEvent = std::function<void(TWinControl* sender, TTreeNode* node)>;
using TTVEditingEvent = std::function<void(TWinControl* sender, TTreeNode* node, bool& allowEdit)>;
using TTVEditedEvent = std::function<void(TWinControl* sender, TTreeNode* node, std::string& text)>;

class TCustomTreeView : public TCustomControl {
public:
    TCustomTreeView();
    ~TCustomTreeView() override;

    // Nodes. A null parent means the top level.
    TTreeNode* AddChild(TTreeNode* parent, const std::string& text, void* data = nullptr);
    TTreeNode* AddChildFirst(TTreeNode* parent, const std::string& text, void* data = nullptr);
    TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front().get(); }
    int TopCount() const { return static_cast<int>(roots_.size()); }
    TTreeNode* TopItem(int index) const { return roots_[index].get(); }
    // Deletes every node.
    void Clear();
    void BeginUpdate() { ++updating_; }
    void EndUpdate();

    TTreeNode* Selected() const { return selected_; }
    // Selects the node (null: none) and shows it; OnChange follows a change.
    void SetSelected(TTreeNode* node);
    TTreeNode* DropTarget() const { return dropTarget_; }
    void SetDropTarget(TTreeNode* node) { dropTarget_ = node; Invalidate(); }
    TTreeNode* HotNode() const { return hot_; }

    // Where a client point lies: a combination of THitTest flags.
    unsigned GetHitTestInfoAt(int x, int y);
    TTreeNode* GetNodeAt(int x, int y);
    // The row of a shown node (label only: its text), client coordinates; empty when hidden.
    TRect NodeRect(const TTreeNode* node, bool labelOnly);
    bool IsEditing() const { return editor_.Active(); }
    LabelEditor& Editor() { return editor_; }

    TImageList* Images = nullptr;   // not owned
    bool HideSelection = true;
    bool ShowRoot = true;
    bool ShowLines = true;
    bool ReadOnly = false;
    bool HotTrack = true;
    TSortType SortType = stNone;
    static constexpr int RowHeight = 18;
    static constexpr int Indent = 19;

    TTVExpandingEvent OnExpanding;
    TTVExpandingEvent OnCollapsing;
    TTVChangedEvent OnDeletion;
    TTVChangedEvent OnChange;
    TTVEditingEvent OnEditing;
    TTVEditedEvent OnEdited;

protected:
    friend class TTreeNode;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void DblClick() override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    bool MouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
    void Resize() override;
    virtual bool CanExpand(TTreeNode* node);
    virtual bool CanCollapse(TTreeNode* node);
    virtual void Delete(TTreeNode* node);
    void changed();

private:
    void deleteNode(std::unique_ptr<TTreeNode>& slot);
    void forgetNode(TTreeNode* node);
    // The shown nodes, top to bottom.
    std::vector<TTreeNode*> visibleRows() const;
    void makeVisible(TTreeNode* node);
    void clampScroll();
    int firstRow_ = 0;
    int updating_ = 0;
    TTreeNode* selected_ = nullptr;
    TTreeNode* dropTarget_ = nullptr;
    TTreeNode* hot_ = nullptr;
    std::vector<std::unique_ptr<TTreeNode>> roots_;
    LabelEditor editor_;
};
