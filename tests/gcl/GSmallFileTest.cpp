// Reading a small file of ours: what is read, what is missing, and what is refused at once.
#include "libs/GCL/GSmallFile.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

// Only a plain file within the cap is read; nothing there is "missing", anything else there is
// "refused" (and answered at once: each read runs in a child with a bound).
TEST(GSmallFile, ReadsPlainFilesWithinTheCapAndRefusesTheRestAtOnce)
{
    const pmtest::ScratchDir dir;
    dir.write("exact", std::string(16, 'x'));
    dir.write("empty", "");
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(dir.file("exact").c_str(), dir.file("link").c_str()), 0);
    struct Case {
        std::string what;
        std::string path;
        GSmallFileRead expected;
        std::size_t size;
    };
    std::vector<Case> cases = {
        {"a file of the cap's size", dir.file("exact"), GSmallFileRead::Read, 16},
        {"an empty file", dir.file("empty"), GSmallFileRead::Read, 0},
        {"a link to a plain file", dir.file("link"), GSmallFileRead::Read, 16},
        {"nothing", dir.file("none"), GSmallFileRead::Missing, 0},
        {"a missing folder on the way", dir.file("none/deeper"), GSmallFileRead::Missing, 0},
        {"a plain file where a folder should be", dir.file("exact/deeper"), GSmallFileRead::Missing, 0},
        {"a folder", dir.file("folder"), GSmallFileRead::Refused, 0},
    };
    for (const pmtest::HostileFile& hostile : pmtest::hostileFiles()) {
        const std::string path = dir.file(hostile.name);
        ASSERT_TRUE(pmtest::plantHostileFile(hostile, path, 17)) << hostile.what;
        cases.push_back({hostile.what, path, GSmallFileRead::Refused, 0});
    }
    for (const Case& c : cases) {
        pmtest::ChildProcess child([&](int report) {
            std::string bytes = "left over";
            GFileIdentity identity;
            const GSmallFileRead read = readSmallFile(c.path, 16, bytes, &identity);
            struct stat st {};
            const bool identified = read != GSmallFileRead::Read ||
                                    (::stat(c.path.c_str(), &st) == 0 && identity == fileIdentityOf(st));
            const bool ok = read == c.expected && bytes.size() == c.size && identified;
            pmtest::ChildProcess::report(report, ok ? "ok" : "no");
            return 0;
        });
        EXPECT_EQ(child.readReport(2, 5000), "ok") << c.what;
    }
}
