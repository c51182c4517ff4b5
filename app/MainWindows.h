// The main window and the tool windows made at start: the program installs how its main window
// is made and the two start-up steps that call it; start-up makes and destroys them in order.
#pragma once
#include <functional>

class TForm;

struct MainWindowHooks {
    // Makes the main window, which becomes the application's main form; null when it cannot be
    // made. The form is deleted by destroyMainWindows.
    std::function<TForm*()> createMainForm;
    // Pushes the main window's default session; false ends the start-up.
    std::function<bool()> startDefaultSession;
    // Shows the promotion panel after the main window appeared.
    std::function<void()> showPromotionPanel;
    // Opens what the main window's requests asked for so far: the first instance's own arguments,
    // before the window shows (requests are opened after their delivery, never inside it).
    std::function<void()> openTakenRequests;
};

// Installed by the program before the entry point runs; until then no main window can be made
// and the start-up ends without one.
void installMainWindowHooks(MainWindowHooks hooks);
const MainWindowHooks& mainWindowHooks();

// Makes the main window through the installed hook, the debug console (theConsole) and the
// picture browser, whose pane the first shown main window shows. False when the main window
// cannot be made.
[[nodiscard]] bool createMainWindows();
// Makes the main window's tool windows that the first shown main window does not show: the brush
// dialog and the object manager (kept in the core; the main window docks them) and the effect
// browser (made by the main window, docked in its pane). Start-up calls it once the main window
// is on the screen, before the command line's pictures open; before the default session or
// after, the main window docks them alike. Nothing without a main window or a core, or when they
// are made already.
void createToolWindows();
// Deletes the main window (with the tool windows it docked), the tool windows it did not dock and
// the console, and empties the four tool-window places of the core.
void destroyMainWindows();
// The main window made by createMainWindows; null before and after.
TForm* mainWindow();
