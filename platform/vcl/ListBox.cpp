// The list box over Qt's list widget.
#include "platform/vcl/ListBox.h"

#include "platform/vcl/Keyboard.h"

#include <QListWidget>
#include <QSignalBlocker>

// Adapts TStrings to the list widget; each change blocks the widget's signals, so items added or
// removed by code raise no itemSelectionChanged and thus no OnClick.
class TListBox::Strings : public TStrings {
public:
    explicit Strings(QListWidget* list) : list_(list) {}
    int Count() const override { return list_->count(); }
    std::string Get(int index) const override
    {
        const QListWidgetItem* item = list_->item(index);
        // An index out of range finds no item and reads as an empty string.
        return item ? item->text().toStdString() : std::string();
    }
    int Add(const std::string& s) override
    {
        const QSignalBlocker quiet(list_);
        list_->addItem(QString::fromStdString(s));
        // A new item always goes last, so its index is the count less one.
        return list_->count() - 1;
    }
    void Delete(int index) override
    {
        const QSignalBlocker quiet(list_);
        QListWidgetItem* item = list_->item(index);
        if (!item)
            return;
        // A removed selected item leaves no selection behind (the list would select its neighbour).
        const bool wasSelected = item->isSelected();
        delete list_->takeItem(index);
        if (wasSelected) {
            list_->clearSelection();
            list_->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
        }
    }
    void Clear() override
    {
        const QSignalBlocker quiet(list_);
        list_->clear();
    }

private:
    QListWidget* list_;
};

// items_ is built from list_, which works because list_ is declared before items_ and so is set
// first.
TListBox::TListBox() : list_(new QListWidget), items_(std::make_unique<Strings>(list_))
{
    adoptInner(list_, true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    QObject::connect(list_, &QListWidget::itemSelectionChanged, [this] {
        // setting_ is raised around the selection changes made by SetItemIndex and SetSelected, so
        // only the user's changes reach OnClick.
        if (!setting_ && OnClick)
            OnClick(this);
    });
}

TListBox::~TListBox()
{
    // The handler goes before the inner widget is released, so no selection signal raised on the
    // way out can call it.
    OnClick = nullptr;
    releaseInner();
}

TStrings& TListBox::Items()
{
    return *items_;
}

void TListBox::SetMultiSelect(bool on)
{
    multiSelect_ = on;
    list_->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

int TListBox::ItemIndex() const
{
    // Without MultiSelect the selected item answers, not the current row; with it, the current row
    // answers, even when that row is not selected.
    if (!multiSelect_) {
        const QList<QListWidgetItem*> selected = list_->selectedItems();
        return selected.isEmpty() ? -1 : list_->row(selected.front());
    }
    return list_->currentRow();
}

void TListBox::SetItemIndex(int index)
{
    setting_ = true;
    if (index < 0 || index >= list_->count()) {
        list_->clearSelection();
        list_->setCurrentRow(-1);
    } else {
        // With MultiSelect the Current flag moves the current row and leaves the selection alone;
        // otherwise ClearAndSelect leaves that row the only one selected.
        list_->setCurrentRow(index, multiSelect_ ? QItemSelectionModel::Current
                                                 : QItemSelectionModel::ClearAndSelect);
    }
    setting_ = false;
}

bool TListBox::Selected(int index) const
{
    const QListWidgetItem* item = list_->item(index);
    return item && item->isSelected();
}

void TListBox::SetSelected(int index, bool selected)
{
    QListWidgetItem* item = list_->item(index);
    if (!item)
        return;
    setting_ = true;
    // Without MultiSelect the others are cleared first, so at most one item stays selected.
    if (selected && !multiSelect_)
        list_->clearSelection();
    item->setSelected(selected);
    setting_ = false;
}

int TListBox::SelCount() const
{
    return int(list_->selectedItems().size());
}

void TListBox::KeyDown(std::uint16_t& key, TShiftState shift)
{
    TWinControl::KeyDown(key, shift);
    // After the base handler, the navigation keys are handed to the widget so it moves its own
    // current row and selection; the key is then zeroed so nothing else acts on it.
    int qtKey = 0;
    switch (key) {
    case VK_UP: qtKey = Qt::Key_Up; break;
    case VK_DOWN: qtKey = Qt::Key_Down; break;
    case VK_PRIOR: qtKey = Qt::Key_PageUp; break;
    case VK_NEXT: qtKey = Qt::Key_PageDown; break;
    case VK_HOME: qtKey = Qt::Key_Home; break;
    case VK_END: qtKey = Qt::Key_End; break;
    default: break;
    }
    if (qtKey) {
        forwardKey(qtKey, shift);
        key = 0;
    }
}
