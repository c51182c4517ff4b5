// The test programs run a suite's tests one after another in one process, so the test main gives
// each test the settings, data, cache, runtime and temporary folders a process of its own would
// have: fresh, empty, and gone once the test has ended, with the process's own folders named again
// between tests.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 5> kVariables = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                                   "XDG_RUNTIME_DIR", "TMPDIR"};

std::array<std::string, kVariables.size()> current()
{
    std::array<std::string, kVariables.size()> paths;
    for (size_t i = 0; i < kVariables.size(); ++i) {
        const char* value = std::getenv(kVariables[i]);
        paths[i] = value ? value : "";
    }
    return paths;
}

class TestFolders : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suiteTmp() = current()[4]; }
    static std::string& suiteTmp()
    {
        static std::string path;
        return path;
    }
    // What the first test saw, for the second.
    static std::array<std::string, kVariables.size()>& earlier()
    {
        static std::array<std::string, kVariables.size()> paths;
        return paths;
    }

    static void expectFreshAndEmpty(const std::array<std::string, kVariables.size()>& paths)
    {
        for (size_t i = 0; i < paths.size(); ++i) {
            SCOPED_TRACE(kVariables[i]);
            ASSERT_FALSE(paths[i].empty());
            EXPECT_TRUE(fs::is_directory(paths[i]));
            EXPECT_TRUE(fs::is_empty(paths[i]));
            for (size_t j = 0; j < i; ++j)
                EXPECT_NE(paths[i], paths[j]);
        }
    }
};

TEST_F(TestFolders, ATestStartsWithFreshEmptyFoldersApartFromTheProcesssOwn)
{
    const auto paths = current();
    expectFreshAndEmpty(paths);
    // Between tests the variables name the process's own folders again, which stay.
    ASSERT_FALSE(suiteTmp().empty());
    EXPECT_TRUE(fs::is_directory(suiteTmp()));
    EXPECT_NE(suiteTmp(), paths[4]);
    for (const std::string& path : paths)
        std::ofstream(path + "/left-behind") << "by the first test";
    earlier() = paths;
}

TEST_F(TestFolders, TheNextTestNeitherSharesNorSeesTheFoldersOfTheOneBefore)
{
    if (earlier()[0].empty())
        GTEST_SKIP() << "runs after the test before it in the suite";
    const auto paths = current();
    expectFreshAndEmpty(paths);
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(kVariables[i]);
        EXPECT_NE(paths[i], earlier()[i]);
        EXPECT_FALSE(fs::exists(earlier()[i]));
    }
    EXPECT_TRUE(fs::is_directory(suiteTmp()));
}

} // namespace
