// What the upgrade-offer program calls in the offer library "tavixUpgradeDlg.so".
#pragma once
#include <cstdint>

// Shows the offer modally and returns when it was closed; the result is not used. Texts are
// zero-terminated: the ini path of the offer, the mode text, the folder (ending with "/"), an
// extra text (always empty), and the editor's main window handle.
extern "C" {
typedef int (*DoModalTavixUpgradeDlg2Fn)(const char* iniPath, const char* mode, const char* folder,
                                         const char* extra, std::uint32_t ownerWindow);
}

// The library's file name in the program folder and its export.
inline constexpr const char* kUpgradeDlgLibrary = "tavixUpgradeDlg.so";
inline constexpr const char* kUpgradeDlgExport = "DoModalTavixUpgradeDlg2";
