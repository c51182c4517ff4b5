// The running program's file and the shell hand-off of "mailto:" addresses.
#pragma once
#include <functional>
#include <string>

// The instance handle of a program module; our code only stores it and hands it back.
using HINSTANCE = void*;

namespace pmwin32 {

// The full path of the running executable; "" when the system cannot tell. After
// setExecutablePath, the path given there.
std::string executablePath();
// The folder of the running executable, ending with "/"; "" when the system cannot tell. After
// setExecutablePath, the folder of the path given there. The program's folder stays where it
// is while it runs, even when its file is replaced: it is asked of the system once.
std::string executableFolder();
// Makes the program believe it runs from path: test programs point it at the build's bin/
// folder, where the programs, their shared objects and the data folders are laid out. An empty
// path goes back to the real one.
void setExecutablePath(const std::string& path);

// Hands a "mailto:" address to the desktop's mail handler (xdg-open, started directly, no shell).
// True when the handler was started; it is not waited for, as it may live as long as the
// compose window.
bool openMailAddress(const std::string& address);
// Starts xdg-open on the target as its one argument (no shell) and reaps it in the background;
// false when it could not be started.
bool launchXdgOpen(const std::string& target);

// Replaces the hand-off by a function (tests record the address instead of starting a mail
// client); an empty function restores the real hand-off. Returns the hook set before.
using MailAddressHook = std::function<bool(const std::string&)>;
MailAddressHook setMailAddressHook(MailAddressHook hook);

} // namespace pmwin32
