// The user's folders from the desktop's user-dirs.dirs: read where it is a plain small file, and
// taken as absent, at once, where it is anything else.
#include "platform/win32/UserFolders.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Whether the reader makes of the file the expected pictures folder and number of listed folders,
// in a child with the test's home and configuration folder, answering within timeoutMs: a read
// that hangs fails within the bound instead of stopping the test.
bool readsAs(const std::string& home, const std::string& config, const std::string& pictures, std::size_t folders,
             int timeoutMs)
{
    pmtest::ChildProcess child([&](int report) {
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        const bool ok = pmwin32::picturesDirectory() == pictures && pmwin32::userFolders().size() == folders;
        pmtest::ChildProcess::report(report, ok ? "ok" : "no");
        return 0;
    });
    return child.readReport(2, timeoutMs) == "ok";
}

} // namespace

TEST(UserFolders, ReadsTheDesktopsFileAndTakesAnythingButASmallPlainFileAsAbsent)
{
    const pmtest::ScratchDir dir;
    const std::string home = dir.file("home"), config = dir.file("config");
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((home + "/Pictures").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((home + "/Fotos").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(config.c_str(), 0700), 0);
    const std::string file = config + "/user-dirs.dirs";

    // The file read: its pictures folder wins over ~/Pictures.
    dir.write("config/user-dirs.dirs", "# written by the desktop\nXDG_PICTURES_DIR=\"$HOME/Fotos/\"\n"
                                       "XDG_MUSIC_DIR=\"$HOME/none\"\n");
    EXPECT_TRUE(readsAs(home, config, home + "/Fotos", 1, 5000));
    ASSERT_EQ(::unlink(file.c_str()), 0);

    // Absent, or anything that is no small plain file: no folders, the usual fallback, at once.
    EXPECT_TRUE(readsAs(home, config, home + "/Pictures", 0, 1000)) << "no file";
    for (const pmtest::HostileFile& hostile : pmtest::hostileFiles()) {
        SCOPED_TRACE(hostile.what);
        ASSERT_TRUE(pmtest::plantHostileFile(hostile, file, std::uint64_t(2) << 30));
        EXPECT_TRUE(readsAs(home, config, home + "/Pictures", 0, 1000));
        ASSERT_EQ(::unlink(file.c_str()), 0);
    }
}
