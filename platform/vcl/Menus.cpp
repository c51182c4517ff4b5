// Menus over QMenu.
#include "platform/vcl/Menus.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/InputEvents.h"
#include "platform/vcl/MenuBuild.h"

#include "platform/vcl/ThreadMessages.h"
#include "platform/win32/QtApplication.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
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

bool g_realMenusWithoutUser = false;

// Watches an open menu and its sub-menus: their pointer positions are the program's (a popup
// holds the pointer, so no window of ours sees it move), the hovered entry's long hint is the
// application's hint, and Left / Right step to the neighbouring menu of a menu bar.
class MenuWatcher : public QObject {
public:
    MenuWatcher(QMenu& root, bool steps, bool selectFirst) : root_(root), steps_(steps), selectFirst_(selectFirst)
    {
        menus_.insert(&root);
        for (QMenu* sub : root.findChildren<QMenu*>())
            menus_.insert(sub);
        for (QMenu* m : menus_) {
            m->installEventFilter(this);
            QObject::connect(m, &QMenu::hovered, this,
                             [](QAction* a) { Application->SetHint(a->statusTip().toStdString()); });
        }
    }
    int step() const { return step_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* menu = qobject_cast<QMenu*>(o);
        if (!menu || !menus_.count(menu))
            return false;
        switch (e->type()) {
        case QEvent::Show:
            // The menu's own show resets its highlight, so the first entry is taken once the
            // menu is up.
            if (selectFirst_ && menu == &root_) {
                selectFirst_ = false;
                QMetaObject::invokeMethod(menu, [menu] { highlightFirst(*menu); }, Qt::QueuedConnection);
            }
            return false;
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            pmvcl::notePointer(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
            return false;
        case QEvent::KeyPress: {
            if (!steps_)
                return false;
            const int key = static_cast<QKeyEvent*>(e)->key();
            QAction* active = menu->activeAction();
            if (key == Qt::Key_Left && menu == &root_)
                step_ = -1;
            else if (key == Qt::Key_Right && !(active && active->menu() && active->isEnabled()))
                step_ = 1;
            else
                return false;
            closeAll();
            return true;
        }
        default:
            return false;
        }
    }

private:
    void closeAll()
    {
        while (QWidget* w = QApplication::activePopupWidget()) {
            auto* m = qobject_cast<QMenu*>(w);
            if (!m || !menus_.count(m))
                break;
            m->close();
        }
        root_.close();
    }

    // Highlights the first enabled entry as the Down key does: an entry with a sub-menu opens it
    // only on Right or Enter (setActiveAction would open it at once, and the next Down would go
    // into it). A style that lets disabled entries be highlighted is stepped past them.
    static void highlightFirst(QMenu& menu)
    {
        if (menu.activeAction())
            return;
        const qsizetype entries = menu.actions().size();
        for (qsizetype i = 0; i < entries; ++i) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(&menu, &down);
            QAction* active = menu.activeAction();
            if (!active || active->isEnabled())
                return;
        }
        menu.setActiveAction(nullptr);
    }

    QMenu& root_;
    std::set<QMenu*> menus_;
    bool steps_;
    bool selectFirst_;
    int step_ = 0;
};

} // namespace

void pmvcl::buildQtMenu(QMenu& menu, TMenuItem& item, std::map<QAction*, TMenuItem*>& actions)
{
    QActionGroup* group = nullptr;
    std::vector<std::string> captions;
    for (int i = 0; i < item.Count(); ++i)
        captions.push_back(item.Items(i)->Visible ? item.Items(i)->Caption : std::string("-"));
    captions = WithAccessKeys(captions);
    for (int i = 0; i < item.Count(); ++i) {
        TMenuItem* sub = item.Items(i);
        if (!sub->Visible)
            continue;
        if (sub->IsLine()) {
            menu.addSeparator();
            group = nullptr;
            continue;
        }
        // The short-cut stands right-aligned after a tab, as menus show it.
        QString text = QString::fromStdString(captions[std::size_t(i)]);
        if (const std::string keys = ShortCutToText(sub->ShortCut); !keys.empty())
            text += u'\t' + QString::fromStdString(keys);
        // The long hint rides along as the entry's status tip.
        const QString tip = QString::fromStdString(GetLongHint(sub->Hint));
        if (sub->Count() > 0) {
            QMenu* child = menu.addMenu(text);
            child->setEnabled(sub->Enabled);
            child->menuAction()->setStatusTip(tip);
            buildQtMenu(*child, *sub, actions);
            continue;
        }
        QAction* action = menu.addAction(text);
        action->setStatusTip(tip);
        if (const TImageList* images = sub->Images(); images && images->Image(sub->ImageIndex))
            action->setIcon(QIcon(QPixmap::fromImage(*images->Image(sub->ImageIndex)->Image())));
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

// The item the user (or the test's hook) chose from menu's sub-items; null when dismissed. With
// onStep, Left and Right ask for the neighbouring menu: the menu closes and onStep hears which.
TMenuItem* choose(TMenuItem& menu, int x, int y, const std::function<void(int)>& onStep = {}, bool selectFirst = false)
{
    // A popup menu takes the mouse: whoever held the capture hears that it ended.
    ReleaseCapture();
    if (hook())
        return hook()(menu, TPoint(x, y));
    if (!userCanAnswer() && !g_realMenusWithoutUser)
        return nullptr;
    QMenu qmenu;
    std::map<QAction*, TMenuItem*> actions;
    pmvcl::buildQtMenu(qmenu, menu, actions);
    if (qmenu.isEmpty())
        return nullptr;
    int step = 0;
    QAction* chosen = nullptr;
    {
        MenuWatcher watcher(qmenu, bool(onStep), selectFirst);
        openMenu() = &qmenu;
        chosen = qmenu.exec(QPoint(x, y));
        openMenu() = nullptr;
        step = watcher.step();
    }
    Application->SetHint(std::string());
    if (step != 0 && onStep) {
        onStep(step);
        return nullptr;
    }
    auto it = actions.find(chosen);
    return it == actions.end() ? nullptr : it->second;
}

// An enabled item without sub-items inside menu, or null.
TMenuItem* withinMenu(TMenuItem* chosen, TMenuItem* menu)
{
    bool within = false;
    for (TMenuItem* up = chosen ? chosen->Parent() : nullptr; up && !within; up = up->Parent())
        within = up == menu;
    return within && chosen->Enabled && chosen->Count() == 0 ? chosen : nullptr;
}

// Qt's key for a virtual-key code of a short-cut; 0 for none.
int qtKeyOfVirtualKey(unsigned vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return int(vk);
    if (vk >= VK_F1 && vk <= VK_F24)
        return Qt::Key_F1 + int(vk - VK_F1);
    static const std::pair<unsigned, int> named[] = {
        {VK_DELETE, Qt::Key_Delete}, {VK_INSERT, Qt::Key_Insert}, {VK_PRIOR, Qt::Key_PageUp},
        {VK_NEXT, Qt::Key_PageDown}, {VK_HOME, Qt::Key_Home},     {VK_END, Qt::Key_End},
        {VK_UP, Qt::Key_Up},         {VK_DOWN, Qt::Key_Down},     {VK_LEFT, Qt::Key_Left},
        {VK_RIGHT, Qt::Key_Right},   {VK_ESCAPE, Qt::Key_Escape}, {VK_RETURN, Qt::Key_Return},
        {VK_BACK, Qt::Key_Backspace}, {VK_TAB, Qt::Key_Tab},      {VK_SPACE, Qt::Key_Space},
        {VK_ADD, Qt::Key_Plus | Qt::KeypadModifier},   {VK_SUBTRACT, Qt::Key_Minus | Qt::KeypadModifier},
        {VK_MULTIPLY, Qt::Key_Asterisk | Qt::KeypadModifier}, {VK_DIVIDE, Qt::Key_Slash | Qt::KeypadModifier},
    };
    for (const auto& [code, key] : named)
        if (code == vk)
            return key;
    return 0;
}

bool isAccessChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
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

TImageList* TMenuItem::Images() const
{
    const TMenuItem* root = this;
    while (root->parent_)
        root = root->parent_;
    return root->images_;
}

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

TMenuItem* TPopupMenu::Track(int x, int y, bool selectFirst)
{
    if (!ensureQtApplication())
        return nullptr;
    if (OnPopup)
        OnPopup(this);
    return withinMenu(choose(*items_, x, y, OnStep, selectFirst), items_);
}

// ---- TMainMenu --------------------------------------------------------------------------------

TMainMenu::TMainMenu() : items_(new TMenuItem) {}

TMainMenu::~TMainMenu()
{
    delete items_;
}

unsigned TrackPopupMenu(TMenuItem* menu, unsigned flags, int x, int y, HWND owner)
{
    if (!menu || !ensureQtApplication())
        return 0;
    // Only an enabled item of this menu can be chosen.
    TMenuItem* chosen = withinMenu(choose(*menu, x, y), menu);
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

bool setRealMenusWithoutUser(bool on)
{
    return std::exchange(g_realMenusWithoutUser, on);
}

} // namespace pmvcl

std::string ShortCutToText(TShortCut shortCut)
{
    int key = qtKeyOfVirtualKey(shortCut & 0xFF);
    if (!key)
        return {};
    // The number pad's keys read "Num +" as menus name them, where Qt would write "Num++"; the
    // modifiers come first in Qt's order, taken from a stand-in letter.
    std::string keypad;
    if (key & int(Qt::KeypadModifier)) {
        keypad = std::string("Num ") + char(key & 0xFF);
        key = Qt::Key_A;
    }
    int combined = key;
    if (shortCut & scCtrl)
        combined |= Qt::ControlModifier;
    if (shortCut & scShift)
        combined |= Qt::ShiftModifier;
    if (shortCut & scAlt)
        combined |= Qt::AltModifier;
    std::string text = QKeySequence(combined).toString(QKeySequence::NativeText).toStdString();
    if (!keypad.empty())
        text = text.substr(0, text.size() - 1) + keypad;
    return text;
}

int AccessKeyIndex(const std::string& caption, char* key)
{
    int shown = 0;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&')
            ++shown;
        else if (i + 1 < caption.size() && caption[i + 1] == '&')
            ++i;   // "&&": both go, neither marks a key
        else if (i + 1 < caption.size()) {
            if (key)
                *key = char(std::toupper(static_cast<unsigned char>(caption[i + 1])));
            return shown;
        }
    }
    return -1;
}

std::vector<std::string> WithAccessKeys(const std::vector<std::string>& captions)
{
    std::set<char> taken;
    std::vector<bool> marked(captions.size(), false);
    // A letter marked twice stays with the first caption; the later one loses its mark and
    // takes a free letter like an unmarked caption, so that one key opens one entry.
    std::vector<std::string> plain = captions;
    for (std::size_t i = 0; i < captions.size(); ++i) {
        char key = 0;
        const int at = captions[i] != "-" ? AccessKeyIndex(captions[i], &key) : -1;
        if (at < 0)
            continue;
        if (!taken.count(key)) {
            taken.insert(key);
            marked[i] = true;
            continue;
        }
        std::string& c = plain[i];
        for (std::size_t j = 0; j + 1 < c.size(); ++j) {
            if (c[j] == '&' && c[j + 1] == '&') {
                ++j;
            } else if (c[j] == '&') {
                c.erase(j, 1);
                break;
            }
        }
    }
    std::vector<std::string> result = plain;
    for (std::size_t i = 0; i < captions.size(); ++i) {
        const std::string& c = plain[i];
        if (marked[i] || c == "-" || c.empty())
            continue;
        // Word starts first, then any letter or digit; an "&&" pair is text, never a key.
        std::size_t at = std::string::npos;
        for (int pass = 0; pass < 2 && at == std::string::npos; ++pass)
            for (std::size_t j = 0; j < c.size(); ++j) {
                if (c[j] == '&') {
                    ++j;
                    continue;
                }
                const bool wordStart = j == 0 || c[j - 1] == ' ';
                const char up = char(std::toupper(static_cast<unsigned char>(c[j])));
                if (isAccessChar(c[j]) && (pass == 1 || wordStart) && !taken.count(up)) {
                    at = j;
                    taken.insert(up);
                    break;
                }
            }
        if (at != std::string::npos)
            result[i] = c.substr(0, at) + "&" + c.substr(at);
    }
    return result;
}
