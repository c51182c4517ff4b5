// A list of texts from which the user selects one item, or with MultiSelect several.
#pragma once
#include "platform/vcl/StdCtrls.h"

#include <memory>

class QListWidget;

class TListBox : public TQtInnerControl {
public:
    TListBox();
    ~TListBox() override;
    TStrings& Items();
    bool MultiSelect() const { return multiSelect_; }
    // With several items selectable, Ctrl and Shift clicks extend the selection.
    void SetMultiSelect(bool on);
    // The current item (the only selected one without MultiSelect); -1 for none.
    int ItemIndex() const;
    // Makes the item current and, without MultiSelect, the one selected; -1 selects none.
    void SetItemIndex(int index);
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    int SelCount() const;
    // The user's clicks and keys that change the selection; code that changes it raises none.
    TNotifyEvent OnClick;
    QListWidget* ListWidget() const { return list_; }

protected:
    void KeyDown(std::uint16_t& key, TShiftState shift) override;

private:
    class Strings;
    QListWidget* list_;
    std::unique_ptr<Strings> items_;
    bool multiSelect_ = false;
    bool setting_ = false;
};
