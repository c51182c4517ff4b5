// Waiting for the window system to put a shown window on the screen.
#pragma once

class TWinControl;

namespace pmvcl {

// Runs the messages other than user input until the shown top-level control's window is exposed
// and has painted, at most maxMs milliseconds (a window shown minimised is never exposed).
// Answers whether it is on the screen.
bool waitUntilOnScreen(TWinControl* control, int maxMs);

} // namespace pmvcl
