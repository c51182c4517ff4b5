// SkinForm's menu bar (text buttons opening popups, sliding from one open menu to the next), the
// shortcut map that dispatches menu shortcuts, and the process-wide mouse-cursor table.
#include "ui/skin/SkinForm.h"

#include "libs/GCL/GTimer.h"
#include "libs/GUI/SkinFormSkin.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/NonClient.h"
#include "platform/vcl/StdCtrls.h"

#include <stdexcept>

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
    CollectShortcuts(menu->Items());
    int x = formSkin->borderLeft;
    const int y = formSkin->borderTop + formSkin->titleBarHeight + 3;
    TMenuItem* root = menu->Items();
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem* item = root->Items(i);
        if (!item->Visible)
            continue;
        item->Enabled = true;
        auto* button = new NcTextButton(withoutAmpersands(item->Caption));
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

void SkinForm::OpenMenu(NcButton* button)
{
    if (!button || !button->popupMenu)
        return;
    openMenuButton = static_cast<NcTextButton*>(button);
    (void)menuTrackTimer->start();
    for (;;) {
        menuSwitched = false;
        TPopupMenu* popup = openMenuButton->popupMenu;
        if (auto* top = reinterpret_cast<TMenuItem*>(popup->Tag))
            top->Click();
        popup->Popup(Left() + formSkin->borderLeft + openMenuButton->x,
                     Top() + formSkin->borderTop + formSkin->titleBarHeight + openMenuButton->height + 5);
        if (destroying || !menuSwitched)
            break;
    }
    if (!destroying)
        (void)menuTrackTimer->setRunning(false);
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
