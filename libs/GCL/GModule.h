// Process-wide services of the library: start and end, the program file, its version, mail hand-off.
#pragma once
#include "libs/GCL/GFileName.h"
#include "platform/win32/ModuleInfo.h"

// Called by the entry point before anything else of the library, and on leaving. gclInit stores
// the program's module instance; drag and drop needs no further start-up here.
void gclInit(HINSTANCE instance);
void gclExit();
// The instance stored by gclInit; null before it.
HINSTANCE moduleInstance();

// The full path of the running program file; "" when the system cannot tell.
GFileName moduleFileName();
// The folder of the running program file, ending with "/"; "" when the system cannot tell.
GFileName moduleFolder();

// The program's product version with 1 to 4 parts ("%i", "%i.%i", "%i.%i.%i", "%i.%i.%i.%i":
// major, minor, build, revision); "" for any other number of levels.
GString fileVersionText(int levels);
// The same text for a given version.
GString formatVersionText(int levels, int major, int minor, int build, int revision);

// Opens the mail client's compose window with subject and body filled in and no recipient, by
// handing a "mailto:" address to the desktop. True when the hand-off started; false when no
// handler could be started (the caller then opens a web page instead).
[[nodiscard]] bool sendMail(const GString& subject, const GString& text);
// The "mailto:" address that sendMail hands over: subject and body percent-encoded as UTF-8
// bytes, line ends as "%0D%0A".
GString mailToAddress(const GString& subject, const GString& text);
