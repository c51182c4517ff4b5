// The one Qt application object of the process, made on first use.
#pragma once

// Makes the process's QApplication when there is none yet (tests and tools that never create one
// themselves get it here) and answers whether the caller runs on its thread.
bool ensureQtApplication();

// Runs the event loop of the calling (main) thread for about ms milliseconds: timers fire, posted
// messages arrive. The stand-in for letting the message loop run while waiting.
void processMessagesFor(int ms);
