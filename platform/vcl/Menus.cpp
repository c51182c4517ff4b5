// Menus over QMenu.
#include "platform/vcl/Menus.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/MenuBuild.h"

#include "platform/vcl/ThreadMessages.h"
#include "platform/win32/QtApplication.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <map>
#include <utility>

namespace {

std::map<unsigned short, TMenuItem*>& commands()
{
    static auto* map = new std::map<unsigned short, TMenuItem*>;
    return *map;
}
unsigned short g_lastCommand = 0;

pmvcl::PopupMenuHook& hook()
{
    static auto* h = new pmvcl::PopupMenuHook;
    return *h;
}

QPointer<QMenu>& openMenu()
{
    static auto* m = new QPointer<QMenu>;
    return *m;
}

} // namespace

void pmvcl::buildQtMenu(QMenu& menu, TMenuItem& item, std::map<QAction*, TMenuItem*>& actions)
{
    QActionGroup* group = nullptr;
    for (int i = 0; i < item.Count(); ++i) {
        TMenuItem* sub = item.Items(i);
        if (!sub->Visible)
            continue;
        if (sub->IsLine()) {
            menu.addSeparator();
            group = nullptr;
            continue;
        }
        const QString text = QString::fromStdString(sub->Caption);
        if (sub->Count() > 0) {
            QMenu* child = menu.addMenu(text);
            child->setEnabled(sub->Enabled);
            buildQtMenu(*child, *sub, actions);
            continue;
        }
        QAction* action = menu.addAction(text);
        action->setEnabled(sub->Enabled);
        if (sub->Checked || sub->RadioItem) {
            action->setCheckable(true);
            action->setChecked(sub->Checked);
        }
        if (sub->RadioItem) {
            if (!group)
                group = new QActionGroup(&menu);
            group->addAction(action);
        } else {
            group = nullptr;
        }
        actions[action] = sub;
    }
}

namespace {

// The item the user (or the test's hook) chose from menu's sub-items; null when dismissed.
TMenuItem* choose(TMenuItem& menu, int x, int y)
{
    // A popup menu takes the mouse: whoever held the capture hears that it ended.
    ReleaseCapture();
    if (hook())
        return hook()(menu, TPoint(x, y));
    if (!userCanAnswer())
        return nullptr;
    QMenu qmenu;
    std::map<QAction*, TMenuItem*> actions;
    pmvcl::buildQtMenu(qmenu, menu, actions);
    if (qmenu.isEmpty())
        return nullptr;
    openMenu() = &qmenu;
    QAction* chosen = qmenu.exec(QPoint(x, y));
    openMenu() = nullptr;
    auto it = actions.find(chosen);
    return it == actions.end() ? nullptr : it->second;
}

} // namespace

// ---- TMenuItem --------------------------------------------------------------------------------

TMenuItem::TMenuItem()
{
    do {
        ++g_lastCommand;
    } while (g_lastCommand == 0 || commands().count(g_lastCommand));
    command_ = g_lastCommand;
    commands()[command_] = this;
}

TMenuItem::~TMenuItem()
{
    if (parent_)
        parent_->Remove(this);
    Clear();
    commands().erase(command_);
}

void TMenuItem::Click()
{
    if (Enabled && OnClick)
        OnClick(this);
}

TMenuItem* TMenuItem::Items(int index) const
{
    return index >= 0 && index < Count() ? items_[std::size_t(index)] : nullptr;
}

int TMenuItem::IndexOf(const TMenuItem* item) const
{
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : int(it - items_.begin());
}

void TMenuItem::Add(TMenuItem* item)
{
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item || item == this)
        return;
    if (item->parent_)
        item->parent_->Remove(item);
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* item)
{
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end())
        return;
    items_.erase(it);
    item->parent_ = nullptr;
}

void TMenuItem::Delete(int index)
{
    if (TMenuItem* item = Items(index))
        delete item;   // takes itself out
}

void TMenuItem::Clear()
{
    while (!items_.empty())
        delete items_.back();
}

TMenuItem* TMenuItem::FindByCommand(unsigned short command)
{
    auto it = commands().find(command);
    return it == commands().end() ? nullptr : it->second;
}

// ---- TPopupMenu -------------------------------------------------------------------------------

TPopupMenu::TPopupMenu() : items_(new TMenuItem) {}

TPopupMenu::~TPopupMenu()
{
    delete items_;
}

void TPopupMenu::Popup(int x, int y)
{
    if (OnPopup)
        OnPopup(this);
    const unsigned command = TrackPopupMenu(items_, TPM_RETURNCMD, x, y, 0);
    if (TMenuItem* item = TMenuItem::FindByCommand(static_cast<unsigned short>(command)))
        item->Click();
}

unsigned TrackPopupMenu(TMenuItem* menu, unsigned flags, int x, int y, HWND owner)
{
    if (!menu || !ensureQtApplication())
        return 0;
    TMenuItem* chosen = choose(*menu, x, y);
    // Only an enabled item of this menu can be chosen.
    bool within = false;
    for (TMenuItem* up = chosen ? chosen->Parent() : nullptr; up && !within; up = up->Parent())
        within = up == menu;
    if (!within || !chosen->Enabled || chosen->Count() > 0)
        chosen = nullptr;
    if (flags & TPM_RETURNCMD)
        return chosen ? chosen->Command() : 0;
    if (!chosen)
        return 0;
    if (!(flags & TPM_NONOTIFY) && owner)
        PostMessage(owner, WM_COMMAND, chosen->Command(), 0);
    return 1;
}

bool EndMenu()
{
    if (!openMenu())
        return false;
    openMenu()->close();
    return true;
}

namespace pmvcl {

PopupMenuHook setPopupMenuHook(PopupMenuHook h)
{
    return std::exchange(hook(), std::move(h));
}

} // namespace pmvcl
