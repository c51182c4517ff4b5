// SkinForm's menu bar (text buttons opening popups, sliding from one open menu to the next), the
// shortcut map that dispatches menu shortcuts, and the process-wide mouse-cursor table.
#include "ui/skin/SkinForm.h"

#include "libs/GCL/GTimer.h"
#include "libs/GUI/SkinFormSkin.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/NonClient.h"
#include "platform/vcl/StdCtrls.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The menu-bar text of a caption: every "&" goes ("&&" loses both).
GString withoutAmpersands(const std::string& caption)
{
    std::string text;
    for (char c : caption)
        if (c != '&')
            text += c;
    return GString(text.c_str());
}

GMap<GMouseCursorIcon, GString>& cursorTable()
{
    static auto* table = new GMap<GMouseCursorIcon, GString>;
    return *table;
}

} // namespace

bool SkinForm::SetMenu(TMainMenu* menu)
{
    if (!menu || !formSkin)
        return true;
    int x = formSkin->borderLeft;
    const int y = formSkin->borderTop + formSkin->titleBarHeight + 3;
    TMenuItem* root = menu->Items();
    // Each title gets an access key (Alt and the letter open its menu).
    std::vector<std::string> titles;
    for (int i = 0; i < root->Count(); ++i)
        titles.push_back(root->Items(i)->Visible ? root->Items(i)->Caption : std::string("-"));
    titles = WithAccessKeys(titles);
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem* item = root->Items(i);
        if (!item->Visible)
            continue;
        item->Enabled = true;
        auto* button = new NcTextButton(withoutAmpersands(item->Caption));
        char key = 0;
        const std::string& title = titles[std::size_t(i)];
        // The key is underlined where it stands in the shown text (a caption's own "&&" pairs
        // are gone from it).
        if (AccessKeyIndex(title, &key) >= 0) {
            button->accessKey = key;
            button->accessIndex = AccessKeyIndex(title);
            if (withoutAmpersands(title) != button->text)
                button->accessIndex = -1;
        }
        button->onClick = [this](NcButton* b) { OpenMenu(b); };
        button->setPosition(GPoint(x, y));
        x += button->width;
        menuBarButtons.push_back(button);
        ncButtons.push_back(button);
        auto* popup = new TPopupMenu;
        popups.push_back(popup);
        item->Tag = reinterpret_cast<std::intptr_t>(popup->Items());
        popup->Tag = reinterpret_cast<std::intptr_t>(item);
        while (item->Count() > 0)
            popup->Items()->Add(item->Items(0));
        button->popupMenu = popup;
    }
    for (TPopupMenu* popup : popups)
        DropShortcutsOfTheBar(popup->Items());
    CollectShortcuts(menu->Items());
    for (TPopupMenu* popup : popups)
        CollectShortcuts(popup->Items());
    // A hidden form draws its menu bar with the rest of its frame when it shows.
    if (Showing())
        PaintMenuBar();
    return true;
}

TMenuItem* SkinForm::GetMenuBarItems(int index)
{
    if (index < 0 || std::size_t(index) >= menuBarButtons.size())
        throw std::out_of_range("menu-bar button index");
    TPopupMenu* popup = menuBarButtons[std::size_t(index)]->popupMenu;
    return popup ? popup->Items() : nullptr;
}

void SkinForm::CollectShortcuts(TMenuItem* item)
{
    for (int i = 0; i < item->Count(); ++i)
        CollectShortcuts(item->Items(i));
    if (item->ShortCut != 0)
        shortcutMap[item->ShortCut] = item;
}

void SkinForm::DropShortcutsOfTheBar(TMenuItem* item)
{
    for (int i = 0; i < item->Count(); ++i)
        DropShortcutsOfTheBar(item->Items(i));
    const unsigned key = item->ShortCut & 0xFF;
    const unsigned modifiers = item->ShortCut & (scShift | scCtrl | scAlt);
    bool taken = key == VK_F10 && modifiers == 0;
    if (modifiers == scAlt)
        for (NcButton* b : menuBarButtons)
            taken = taken || static_cast<NcTextButton*>(b)->accessKey == char(key);
    // A key the bar opens a menu with would show beside the item and never run it.
    if (taken)
        item->ShortCut = 0;
}

void SkinForm::OpenMenu(NcButton* button)
{
    if (!button || !button->popupMenu)
        return;
    openMenuButton = static_cast<NcTextButton*>(button);
    (void)menuTrackTimer->start();
    TMenuItem* chosen = nullptr;
    for (;;) {
        menuSwitched = false;
        TPopupMenu* popup = openMenuButton->popupMenu;
        if (auto* top = reinterpret_cast<TMenuItem*>(popup->Tag))
            top->Click();
        // The arrow keys step along the bar as sliding the pointer does.
        popup->OnStep = [this](int step) { StepMenu(step); };
        chosen = popup->Track(Left() + formSkin->borderLeft + openMenuButton->x,
                              Top() + formSkin->borderTop + formSkin->titleBarHeight + openMenuButton->height + 5,
                              menuByKey);
        popup->OnStep = nullptr;
        if (destroying)
            return;
        if (!menuSwitched)
            break;
    }
    // The tracking ends, and no title stays lit, before the chosen command runs: a command that
    // pumps messages while the pointer crosses another title must not open that title's menu.
    (void)menuTrackTimer->setRunning(false);
    menuByKey = false;
    for (NcButton* b : menuBarButtons)
        SetButtonState(b, 0);
    if (chosen)
        chosen->Click();
}

void SkinForm::StepMenu(int step)
{
    const int count = int(menuBarButtons.size());
    int at = 0;
    while (at < count && menuBarButtons[std::size_t(at)] != openMenuButton)
        ++at;
    for (int tries = 0; tries < count; ++tries) {
        at = (at + step + count) % count;
        auto* next = static_cast<NcTextButton*>(menuBarButtons[std::size_t(at)]);
        // Titles whose menu holds nothing are passed over.
        if (next->popupMenu && next->visible && next->popupMenu->Items()->Count() > 0) {
            if (next != openMenuButton) {
                SetButtonState(openMenuButton, 0);
                openMenuButton = next;
                SetButtonState(next, 2);
                menuSwitched = true;
                menuByKey = true;
            }
            return;
        }
    }
}

bool SkinForm::OpenMenuByKey(unsigned key, TShiftState shift)
{
    if (menuBarButtons.empty())
        return false;
    const bool alt = (shift & ssAlt) && !(shift & ssCtrl);
    NcTextButton* target = nullptr;
    if (key == VK_F10 && !(shift & (ssAlt | ssCtrl | ssShift))) {
        target = static_cast<NcTextButton*>(menuBarButtons[0]);
    } else if (alt && ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) {
        for (NcButton* b : menuBarButtons) {
            auto* t = static_cast<NcTextButton*>(b);
            if (t->visible && t->accessKey == char(key)) {
                target = t;
                break;
            }
        }
    }
    if (!target || !target->popupMenu)
        return false;
    SetButtonState(target, 2);
    menuByKey = true;
    OpenMenu(target);
    return true;
}

void SkinForm::MenuTrackTick(GTimer*)
{
    TPoint cursor;
    GetCursorPos(&cursor);
    // The menu bar's window point of the pointer, from the form's screen position.
    const TPoint origin = TForm::ClientToScreen(TPoint(-insetLeft, -insetTop));
    UpdateHover(GPoint(cursor.X - origin.X, cursor.Y - origin.Y));
    auto* hovered = dynamic_cast<NcTextButton*>(hoveredButton);
    if (!hovered || hovered == openMenuButton || !hovered->popupMenu)
        return;
    openMenuButton = hovered;
    SetButtonState(hovered, 2);
    menuSwitched = true;
    menuByKey = false;
    EndMenu();
}

void SkinForm::DispatchShortCut(TMessage& msg, bool& handled)
{
    if (shortcutsEnabled) {
        // An edit field with the focus keeps its editing keys (Ctrl+C and the like).
        const HWND focus = GetFocus();
        TWinControl* focused = FindControl(focus);
        const bool inEdit = focused && (dynamic_cast<TCustomEdit*>(focused)
                                        || (focused->Perform(WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL));
        // The bar's own keys come first: Alt and a title's access key, or F10, open its menu
        // even where an item names the same key.
        if (OpenMenuByKey(unsigned(msg.WParam), currentShiftState())) {
            handled = true;
            return;
        }
        if (!inEdit) {
            const TShortCut key = ShortCut(unsigned(msg.WParam), currentShiftState());
            if (TMenuItem* item = shortcutMap.valueOr(key, nullptr); item && item->OnClick && item->Enabled) {
                item->Click();
                handled = true;
                return;
            }
        }
    }
    if (savedOnShortCut)
        savedOnShortCut(msg, handled);
}

// ---- Mouse cursors ----------------------------------------------------------------------------

bool SkinForm::RegisterMouseCursor(GMouseCursorIcon id, const GString& resourceName)
{
    if (id < 0 || cursorTable().contains(id))
        return false;
    cursorTable()[id] = resourceName;
    return true;
}

bool SkinForm::SetMouseCursor(GMouseCursorIcon id)
{
    static const unsigned systemCursors[15] = {
        IDC_ARROW,    IDC_APPSTARTING, IDC_ARROW,    IDC_CROSS,    IDC_HAND,  IDC_HELP,    IDC_IBEAM, IDC_NO,
        IDC_SIZEALL,  IDC_SIZENESW,    IDC_SIZENS,   IDC_SIZENWSE, IDC_SIZEWE, IDC_UPARROW, IDC_WAIT,
    };
    HCURSOR cursor = nullptr;
    if (id >= 1) {
        auto it = cursorTable().find(id);
        if (it != cursorTable().end())
            cursor = LoadCursor(nullptr, it->second.c_str());
    } else if (id >= -14) {
        cursor = LoadCursor(nullptr, systemCursors[-id]);
    }
    // Ids below the system table name no cursor.
    if (!cursor)
        return false;
    return SetCursor(cursor) != nullptr;
}
