// The editor's entry point: a later start hands its arguments to the running editor and ends; the
// first start makes the core, the main window and runs the message loop.
#pragma once
#include "platform/win32/ModuleInfo.h"

#include "libs/GCL/GString.h"

// The whole program run; always answers 0. commandLine is without the program's path; it is
// split into the arguments, as where a single text is all there is.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, const char* commandLine, int showCommand);
// The same with the arguments as the system handed them over, used unchanged; commandLine only
// tells the registration switches.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, const char* commandLine, int showCommand,
            const GStringVector& arguments);
