// The operating-system services the rest of the system reaches only through here: folders, file
// tests, deleting files, starting programs and opening documents, and system facts.
#pragma once
#include "libs/GCL/GFileName.h"
#include "libs/GCL/GPoint.h"
#include "libs/GCL/GSize.h"

#include <string>
#include <sys/types.h>
#include <vector>

// Folder paths answered here end with "/". Paths are at most kMaxPath characters.
constexpr int32_t kMaxPath = 4096;

// The current folder with "/" appended (also when it already ends with one, as the root does);
// "" when the system fails.
GFileName currentDirectory();
[[nodiscard]] bool setCurrentDirectory(const GString& path);
// $TMPDIR, else /tmp, ending with exactly one "/"; "" when the answer is empty or too long.
GFileName tempDirectory();
// Stand-ins for the Windows folder and the Windows system folder: the program folder (where the
// running executable lies), each ending with "/".
GFileName windowsDirectory();
GFileName systemDirectory();

// The path exists and is not a folder. Never raises an error.
bool fileExists(const GString& path);
// The path exists and is a folder.
bool directoryExists(const GString& path);
// Size in bytes of an existing readable file; -1 on any failure.
int32_t fileSize(const GString& path);
[[nodiscard]] bool deleteFile(const GString& path);

// Starts a program, or opens a document with the desktop's handler (xdg-open) when file is not an
// executable (or is a web or mail address). parameters is split into arguments at blanks, with double quotes grouping blanks
// into one argument; no shell sees it. With wait, waits for the program's end and stores its
// exit code in exitCode when given. true when the program was started; false for a missing file.
[[nodiscard]] bool runProgram(const GString& file, const GString& parameters, bool wait = false,
                              int* exitCode = nullptr);
// Starts args[0] with args as its argument list, no shell: by its path, or searched in PATH when
// usePath. The child keeps standard input, output and error, and finds the descriptors of inherit
// as 3, 4, ... in that order; every other descriptor is closed in it. With executable given, that
// file is started instead of args[0] (args[0] still being the program's first argument; the path
// is taken in the child, after the descriptors moved). Answers the process id, or -1 with the
// system's reason in error.
pid_t spawn(const std::vector<std::string>& args, bool usePath, int* error = nullptr,
            const std::vector<int>& inherit = {}, const std::string& executable = {});
// Waits for the child's end: its exit code, -1 for one ended by a signal or not a child.
int waitForExit(pid_t pid);
// A child nobody waits for is reaped in the background so that it leaves no zombie.
void reapLater(pid_t pid);

// Opens a document or a web address with the desktop's handler; failures are not reported.
void shellOpen(const GString& target);

// Windows version ids: 0 unknown, 10 Win95, 20 Win98, 30 Win98SE, 40 WinME, 50 WinNT351,
// 60 WinNT4, 70 Win2000, 80 WinXP, 90 Win.NetServer.
// The id of a system version (platform 1 the 9x line, 2 the NT line); 0 for any other.
int windowsVersionFor(int platformId, int major, int minor, int build);
// The id of the running system: 0, as no Windows version runs under Linux.
int windowsVersion();
// The name of an id; "Unknown" for ids not in the table.
GString windowsVersionName(int id);

// The mouse position in screen coordinates; (0, 0) without a display.
GPoint cursorPosition();
// The primary screen's size in pixels; (0, 0) without a display.
GSize screenSize();
// The size of the desktop's work area (the screen without panels); (0, 0) without a display.
GSize workAreaSize();
// The number of monitors; 1 when the system cannot tell.
int monitorCount();
