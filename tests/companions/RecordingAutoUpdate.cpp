// A recording stand-in of the update library. It records what the host tells it as one event
// "update|<url>|<name>|<program>|<crm.ini>|<crm.dat>|<Install.cfg>|<Installation.ini>" and then acts
// on the file "plan" of its folder: the first line is the answer, every further line a path to
// queue. Without a plan it answers 0. A copy named "rogue" records "rogue" instead.
#include "tests/companions/CompanionRecord.h"
#include "updater/AutoUpdateInterface.h"

#include <sstream>

extern "C" __attribute__((visibility("default"))) int DoAutoUpdate(AutoUpdateHost* host)
{
    const std::string folder = companiontest::libraryFolder();
    if (companiontest::readFile(folder + "rogue-marker") == "rogue") {
        companiontest::record(folder, "rogue");
        return 0;
    }
    const char* name = nullptr;
    const char* program = nullptr;
    const char* ini = nullptr;
    const char* packed = nullptr;
    host->getProgramInfo(host->context, &name, &program);
    host->getUsageLogFiles(host->context, &ini, &packed);
    companiontest::record(folder, std::string("update|") + host->getUpdateUrl(host->context) + "|" + name + "|" +
                                      program + "|" + ini + "|" + packed + "|" +
                                      host->getInstallConfigPath(host->context) + "|" +
                                      host->getInstallationIniPath(host->context) + "|" +
                                      std::to_string(host->reserved1(host->context)));
    std::istringstream plan(companiontest::readFile(folder + "plan"));
    std::string line;
    int answer = 0;
    if (std::getline(plan, line))
        answer = std::atoi(line.c_str());
    while (std::getline(plan, line)) {
        if (!line.empty())
            host->queueRunAfterExit(host->context, line.c_str());
    }
    return answer;
}
