// A stand-in of the update launcher for the editor's tests, run as "Updater" in a test program
// folder: records the update block as "block|<address>|<name>|<title>|<path>|<folder>|<window>|
// <pid>" (or "no-block"), clears it, and sends the request named in the folder's file "answer"
// (100 or 101; nothing without one), recording "sent <code> <result>".
#include "platform/win32/CopyData.h"
#include "tests/companions/CompanionRecord.h"
#include "updater/AutoUpdateSharedData.h"

#include <cstdlib>

int main()
{
    const std::string folder = companiontest::programFolder();
    AutoUpdateSharedData::Request r;
    {
        // Let go of before answering, as the launcher does.
        AutoUpdateSharedData block;
        if (block.wasCreated() || !block.read(r)) {
            companiontest::record(folder, "no-block");
            return 0;
        }
        (void)block.clear();
    }
    companiontest::record(folder, std::string("block|") + r.url.c_str() + "|" + r.programName.c_str() + "|" +
                                      r.title.c_str() + "|" + r.programPath.c_str() + "|" + r.programFolder.c_str() +
                                      "|" + std::to_string(r.window) + "|" + std::to_string(r.processId));
    const int code = std::atoi(companiontest::readFile(folder + "answer").c_str());
    if (code == 100 || code == 101) {
        const std::uint32_t result = pmwin32::sendCopyData(r.window, std::uint32_t(code), nullptr, 0);
        companiontest::record(folder, "sent " + std::to_string(code) + " " + std::to_string(result));
    }
    return 0;
}
