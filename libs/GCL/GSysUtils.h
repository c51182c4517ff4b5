// The operating-system services the rest of the system reaches only through here: folders, file
// tests, deleting files, starting programs and opening documents, and system facts.
#pragma once
#include "libs/GCL/GFileName.h"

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
