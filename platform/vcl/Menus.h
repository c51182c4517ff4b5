// Menus: menu items in a tree, pop-up menus shown at a screen point (the system's TrackPopupMenu
// semantics), and a hook through which tests choose an item instead of a user.
#pragma once
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/VclTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TImageList;
class TMenuItem;

using TMenuNotifyEvent = std::function<void(TMenuItem* sender)>;

// A menu item. It owns its sub-items (deleting an item deletes them); an item is in at most one
// parent. Its Command is a number unique among the live items, as the system's menu ids are.
class TMenuItem {
public:
    TMenuItem();
    virtual ~TMenuItem();
    TMenuItem(const TMenuItem&) = delete;
    TMenuItem& operator=(const TMenuItem&) = delete;

    std::string Caption;   // "&" marks the access key; "-" makes a separator
    bool Checked = false;
    bool Enabled = true;
    bool Visible = true;
    bool RadioItem = false;
    TShortCut ShortCut = 0;   // key and modifier bits (Keyboard.h's ShortCut); shown beside the text
    std::string Hint;         // "short|long": the long part is the application's hint while hovered
    std::intptr_t Tag = 0;
    // The image of the menu's image list shown beside the caption; -1 for none.
    int ImageIndex = -1;
    TMenuNotifyEvent OnClick;

    unsigned short Command() const { return command_; }
    // The image list of the menu the item belongs to (set on its root item), or null.
    TImageList* Images() const;
    void SetImages(TImageList* images) { images_ = images; }
    // Runs OnClick when the item is enabled.
    virtual void Click();

    int Count() const { return int(items_.size()); }
    TMenuItem* Items(int index) const;   // null outside 0..Count-1
    TMenuItem* Parent() const { return parent_; }
    int IndexOf(const TMenuItem* item) const;
    // Appends item (taking it out of its previous parent).
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    // Takes the item out without deleting it.
    void Remove(TMenuItem* item);
    // Deletes the item at index, with its sub-items.
    void Delete(int index);
    void Clear();
    bool IsLine() const { return Caption == "-"; }

    // The live item with that command; null when none.
    static TMenuItem* FindByCommand(unsigned short command);

private:
    TMenuItem* parent_ = nullptr;
    TImageList* images_ = nullptr;
    std::vector<TMenuItem*> items_;
    unsigned short command_ = 0;
};

class TPopupMenu;
using TPopupEvent = std::function<void(TPopupMenu* sender)>;

// A pop-up menu: its root item holds the items shown.
class TPopupMenu {
public:
    TPopupMenu();
    virtual ~TPopupMenu();
    TPopupMenu(const TPopupMenu&) = delete;
    TPopupMenu& operator=(const TPopupMenu&) = delete;

    TMenuItem* Items() const { return items_; }
    // The images the items show by their ImageIndex (not owned; null for none).
    TImageList* Images() const { return items_->Images(); }
    void SetImages(TImageList* images) { items_->SetImages(images); }
    std::intptr_t Tag = 0;
    TPopupEvent OnPopup;   // runs before the menu shows, so that check marks can be brought up to date

    // Shows the menu with its top-left corner at the screen point and returns when it has closed;
    // the chosen item's Click has run by then. Nothing is chosen when the user dismisses it.
    virtual void Popup(int x, int y);
    // Shows the menu like Popup but only answers the chosen item (an enabled item without
    // sub-items of this menu, or null), so that the caller can finish its own work before the
    // item's Click runs. With selectFirst (a menu opened from the keyboard) the first enabled
    // entry is highlighted as the menu opens, so that Enter and the arrows act on it at once.
    TMenuItem* Track(int x, int y, bool selectFirst = false);

    // A menu of a menu bar: Left in the menu itself (-1), or Right over an entry without a
    // sub-menu (+1), closes it and asks for the neighbouring menu. Unset: the keys do nothing.
    std::function<void(int step)> OnStep;

private:
    TMenuItem* items_;
};

// A form's main menu: the root item's sub-items are the menu bar's items, theirs the menus'.
class TMainMenu {
public:
    TMainMenu();
    virtual ~TMainMenu();
    TMainMenu(const TMainMenu&) = delete;
    TMainMenu& operator=(const TMainMenu&) = delete;

    TMenuItem* Items() const { return items_; }

private:
    TMenuItem* items_;
};

// TrackPopupMenu flags.
constexpr unsigned TPM_LEFTALIGN = 0x0000;
constexpr unsigned TPM_RIGHTBUTTON = 0x0002;
constexpr unsigned TPM_NONOTIFY = 0x0080;
constexpr unsigned TPM_RETURNCMD = 0x0100;
constexpr unsigned WM_COMMAND = 0x0111;
constexpr unsigned WM_CANCELMODE = 0x001F;

// Shows the sub-items of menu at the screen point and waits until the menu closes. With
// TPM_RETURNCMD the answer is the chosen item's Command (0 when dismissed) and nothing else
// happens; otherwise WM_COMMAND with the Command in WParam is posted to owner (unless
// TPM_NONOTIFY) and the answer is nonzero when an item was chosen.
unsigned TrackPopupMenu(TMenuItem* menu, unsigned flags, int x, int y, HWND owner);

// Closes the menu that is open (the program's menu-bar tracking switches menus this way);
// false when none is.
bool EndMenu();

// The text a menu shows for a short-cut ("Ctrl+O", "Ctrl+Shift+Q", "F10"); empty for none.
std::string ShortCutToText(TShortCut shortCut);

// The captions of one menu level with an access key each: a caption that marks its letter with
// "&" keeps it; the others get the first letter or digit not yet taken, preferring the start of
// a word. Captions without a free letter and separators stay as they are.
std::vector<std::string> WithAccessKeys(const std::vector<std::string>& captions);
// The position of the access key in the caption shown without its ampersands (every "&" goes,
// "&&" loses both), or -1; the key itself (upper case) in *key when not null.
int AccessKeyIndex(const std::string& caption, char* key = nullptr);

namespace pmvcl {

// Tests choose instead of a user: the hook gets the menu's root item and the screen point and
// answers the chosen item (a sub-item at any depth) or null for a dismissed menu. An empty hook
// gives the real menu back. Without a hook and without a user who can answer (a headless run),
// menus are dismissed. Returns the hook set before.
using PopupMenuHook = std::function<TMenuItem*(TMenuItem& menu, TPoint at)>;
PopupMenuHook setPopupMenuHook(PopupMenuHook hook);

// Tests that drive the real menus through their windows switch this on: the menus then show on
// Qt's offscreen platform too (where they are otherwise dismissed at once). Returns the setting
// before.
bool setRealMenusWithoutUser(bool on);

} // namespace pmvcl
