// The editor's entry point: a later start hands its arguments to the running editor and ends; the
// first start makes the core, the main window and runs the message loop.
#pragma once
#include "platform/win32/ModuleInfo.h"

// The whole program run; always answers 0. commandLine is without the program's path.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, const char* commandLine, int showCommand);
