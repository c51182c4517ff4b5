// The main of every test program: the process's Qt application made first, on the main thread,
// as the programs do at start-up; a private program, settings and runtime environment for this
// process, so that tests run side by side under CTest without meeting each other's files.
#include "platform/win32/ModuleInfo.h"
#include "tests/support/BuildPaths.h"
#include "platform/win32/QtApplication.h"
#include "tests/support/TestInChild.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

// One fresh folder per test process, holding its settings, data, cache, runtime and temporary
// folders; removed when the process ends normally.
class TestProcessFolders {
public:
    TestProcessFolders()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/pmtestrun-XXXXXX";
        if (!::mkdtemp(templ.data()))
            return;
        root_ = templ;
        place("XDG_CONFIG_HOME", "config");
        place("XDG_DATA_HOME", "data");
        place("XDG_CACHE_HOME", "cache");
        place("XDG_RUNTIME_DIR", "runtime");
        place("TMPDIR", "tmp");
    }
    ~TestProcessFolders()
    {
        std::error_code ec;
        if (!root_.empty())
            std::filesystem::remove_all(root_, ec);
    }

private:
    void place(const char* variable, const char* name)
    {
        const std::string path = root_ + "/" + name;
        ::mkdir(path.c_str(), 0700);
        ::setenv(variable, path.c_str(), 1);
    }
    std::string root_;
};

} // namespace

int main(int argc, char** argv)
{
    TestProcessFolders folders;
    // The program folder is the build's bin/, where resources and shared objects land; the
    // program keeps its own name.
    const std::string self = pmwin32::executablePath();
    pmwin32::setExecutablePath(pmtest::binPath() + "/" + self.substr(self.rfind('/') + 1));
    // A child run for the behaviour of a process without one makes none.
    const char* without = std::getenv(pmtest::kWithoutApplication);
    if (!(without && *without) && !startQtApplication())
        return 2;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
