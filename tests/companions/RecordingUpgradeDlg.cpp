// A recording stand-in of the offer library: each call becomes one event
// "offer|<ini path>|<mode>|<folder>|<extra>|<window>" in the folder it was loaded from.
#include "tests/companions/CompanionRecord.h"
#include "upnotice/UpgradeDlgInterface.h"

extern "C" __attribute__((visibility("default"))) int DoModalTavixUpgradeDlg2(const char* iniPath, const char* mode,
                                                                               const char* folder, const char* extra,
                                                                               std::uint32_t ownerWindow)
{
    companiontest::record(companiontest::libraryFolder(), std::string("offer|") + iniPath + "|" + mode + "|" + folder +
                                                              "|" + extra + "|" + std::to_string(ownerWindow));
    return 7;
}
