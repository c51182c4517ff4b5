// The main of every test program: the process's Qt application made first, on the main thread,
// as the programs do at start-up; a private program, settings and runtime environment for this
// process and for each of its tests, so that tests run one after another and side by side under
// CTest without meeting each other's files.
#include "platform/win32/ModuleInfo.h"
#include "tests/support/BuildPaths.h"
#include "platform/win32/QtApplication.h"
#include "tests/support/TestInChild.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

// A fresh folder holding settings, data, cache, runtime and temporary folders, named to the
// process by the XDG variables and TMPDIR while it lives; removed when it ends, and the variables
// given back their earlier values.
class FreshFolders {
public:
    explicit FreshFolders(const std::string& parent)
    {
        std::string templ = parent + "/pmtestrun-XXXXXX";
        if (!::mkdtemp(templ.data()))
            return;
        root_ = templ;
        place("XDG_CONFIG_HOME", "config");
        place("XDG_DATA_HOME", "data");
        place("XDG_CACHE_HOME", "cache");
        place("XDG_RUNTIME_DIR", "runtime");
        place("TMPDIR", "tmp");
    }
    ~FreshFolders()
    {
        for (auto it = earlier_.rbegin(); it != earlier_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first, it->second->c_str(), 1);
            else
                ::unsetenv(it->first);
        }
        std::error_code ec;
        if (!root_.empty())
            std::filesystem::remove_all(root_, ec);
    }
    FreshFolders(const FreshFolders&) = delete;
    FreshFolders& operator=(const FreshFolders&) = delete;

    const std::string& root() const { return root_; }

private:
    void place(const char* variable, const char* name)
    {
        const std::string path = root_ + "/" + name;
        const char* was = std::getenv(variable);
        earlier_.emplace_back(variable, was ? std::optional<std::string>(was) : std::nullopt);
        ::mkdir(path.c_str(), 0700);
        ::setenv(variable, path.c_str(), 1);
    }
    std::string root_;
    std::vector<std::pair<const char*, std::optional<std::string>>> earlier_;
};

std::string temporaryParent()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// The tests of a program run in one process, a suite at a time, yet each test starts as it would in
// a process of its own: with settings, data, cache, runtime and temporary folders no other test has
// written, made before the test's fixture and removed after it (the process's own folders, made
// before the Qt application, stay for what the process keeps between tests).
class FoldersPerTest : public testing::EmptyTestEventListener {
public:
    explicit FoldersPerTest(std::string parent) : parent_(std::move(parent)) {}
    void OnTestStart(const testing::TestInfo&) override { current_ = std::make_unique<FreshFolders>(parent_); }
    void OnTestEnd(const testing::TestInfo&) override { current_.reset(); }

private:
    std::string parent_;
    std::unique_ptr<FreshFolders> current_;
};

} // namespace

int main(int argc, char** argv)
{
    FreshFolders folders(temporaryParent());
    // The program folder is the build's bin/, where resources and shared objects land; the
    // program keeps its own name.
    const std::string self = pmwin32::executablePath();
    pmwin32::setExecutablePath(pmtest::binPath() + "/" + self.substr(self.rfind('/') + 1));
    // A child run for the behaviour of a process without one makes none.
    const char* without = std::getenv(pmtest::kWithoutApplication);
    if (!(without && *without) && !startQtApplication())
        return 2;
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FoldersPerTest(folders.root().empty() ? temporaryParent() : folders.root()));
    return RUN_ALL_TESTS();
}
