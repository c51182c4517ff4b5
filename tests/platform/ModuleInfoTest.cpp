// The running program's file and folder, and the stand-in path the test programs give it.
#include "platform/win32/ModuleInfo.h"

#include "libs/GCL/GModule.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string realExecutable()
{
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

} // namespace

TEST(ModuleInfo, TheFolderFollowsThePathGivenAndComesBackToTheRealOne)
{
    const std::string saved = pmwin32::executablePath();
    const std::string real = realExecutable();
    ASSERT_FALSE(real.empty());
    const std::string realFolder = real.substr(0, real.rfind('/') + 1);
    struct Case {
        const char* given; // "" for the real path
        std::string path;
        std::string folder;
    };
    // Asked in turns, so that no answer sticks to a later question.
    const std::vector<Case> cases = {
        {"", real, realFolder},
        {"/opt/pm/bin/PictoMender", "/opt/pm/bin/PictoMender", "/opt/pm/bin/"},
        {"", real, realFolder},
        {"/other/PictoMender", "/other/PictoMender", "/other/"},
        {"PictoMender", "PictoMender", ""},
        {"", real, realFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        pmwin32::setExecutablePath(c.given);
        EXPECT_EQ(pmwin32::executablePath(), c.path);
        EXPECT_EQ(pmwin32::executableFolder(), c.folder);
        EXPECT_EQ(moduleFolder().c_str(), c.folder);
        EXPECT_EQ(moduleFolder().c_str(), std::string(GFileName(moduleFileName().getPath()).c_str()));
    }
    pmwin32::setExecutablePath(saved);
}
