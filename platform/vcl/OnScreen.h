// Waiting for the window system to put a shown window on the screen.
#pragma once

class TWinControl;

namespace pmvcl {

// Runs the messages other than user input until the shown top-level control's window is exposed
// and has painted, at most maxMs milliseconds (a window shown minimised is never exposed).
// Answers whether it is on the screen.
bool waitUntilOnScreen(TWinControl* control, int maxMs);

// Makes the native window of a top-level control not shown yet and its backing store at the
// control's size now, and starts bringing the store's memory into the process on a thread of its
// own, while the caller goes on building (a fresh store's first touch costs much, page by page).
// Nothing is shown: the first paint, on its first expose as before, finds the memory in, and
// the control's windows without child windows wait for that expose too and paint straight onto
// the store (no back buffer made and filled first). Call it once the control has its final
// size. False when there is no store to prepare (shown already, not top-level, no memory of the
// store's own to bring in, no thread).
bool bringInScreenMemoryAhead(TWinControl* control);

} // namespace pmvcl
