// The user's private runtime folder and names made safe for the file system.
#include "platform/win32/RuntimeFolder.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using pmwin32::runtimeFolder;

// Returns only the permission bits of the entry itself, because lstat does not follow a link. A
// missing path gives 0, so a mode check also fails when the folder was never made.
mode_t modeOf(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(RuntimeFolder, SessionFolderElseOneOfTheUsersUnderTmp)
{
    pmtest::ScratchDir scratch;
    const std::string uid = std::to_string(::geteuid());
    ASSERT_EQ(::mkdir(scratch.file("run").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(scratch.file("tmp").c_str(), 0700), 0);
    pmtest::ScopedEnv tmp("TMPDIR", scratch.file("tmp"));
    {
        // The trailing slash on the session folder is not doubled: the result is that folder plus
        // "PictoMender/", with one separator.
        pmtest::ScopedEnv xdg("XDG_RUNTIME_DIR", scratch.file("run") + "/");
        EXPECT_EQ(runtimeFolder(), scratch.file("run/PictoMender/"));
        EXPECT_EQ(modeOf(scratch.file("run/PictoMender")), 0700u);
    }
    // With no usable session folder, the name under TMPDIR carries the effective user id. For uid
    // 1000 that is tmp/PictoMender-1000/.
    const std::string fallback = scratch.file("tmp/PictoMender-" + uid + "/");
    {
        pmtest::ScopedEnv xdg("XDG_RUNTIME_DIR", "run");   // relative: not the session's folder
        EXPECT_EQ(runtimeFolder(), fallback);
    }
    ::unsetenv("XDG_RUNTIME_DIR");
    // An unset variable is treated like the relative one. The same fallback comes back and keeps
    // mode 0700 on a second call.
    EXPECT_EQ(runtimeFolder(), fallback);
    EXPECT_EQ(modeOf(fallback), 0700u);
}

TEST(RuntimeFolder, OnlyAFolderOfTheUsersOwnIsUsed)
{
    pmtest::ScratchDir scratch;
    const std::string uid = std::to_string(::geteuid());
    pmtest::ScopedEnv tmp("TMPDIR", scratch.path());
    // Both variables name the same scratch folder, so the session folder PictoMender and the
    // fallback PictoMender-<uid> sit side by side in it.
    pmtest::ScopedEnv xdg("XDG_RUNTIME_DIR", scratch.path());

    // Ours but opened to others: closed again.
    ASSERT_EQ(::mkdir(scratch.file("PictoMender").c_str(), 0700), 0);
    // chmod after mkdir sets 0755 exactly, whatever the umask did to mkdir's mode.
    ASSERT_EQ(::chmod(scratch.file("PictoMender").c_str(), 0755), 0);
    EXPECT_EQ(runtimeFolder(), scratch.file("PictoMender/"));
    EXPECT_EQ(modeOf(scratch.file("PictoMender")), 0700u);

    // A link, wherever it points, is not followed: the folder under the temporary folder serves.
    ASSERT_EQ(::rmdir(scratch.file("PictoMender").c_str()), 0);
    ASSERT_EQ(::mkdir(scratch.file("elsewhere").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(scratch.file("elsewhere").c_str(), scratch.file("PictoMender").c_str()), 0);
    // This is the first call that needs the fallback, so it is created here. The rmdir below
    // relies on that.
    EXPECT_EQ(runtimeFolder(), scratch.file("PictoMender-" + uid + "/"));

    // A plain file, or somebody else's folder, in place of the fallback: nothing to share in.
    ASSERT_EQ(::rmdir(scratch.file("PictoMender-" + uid).c_str()), 0);
    scratch.write("PictoMender-" + uid, "");
    // An empty string is the answer whenever no folder of the user's can be had.
    EXPECT_EQ(runtimeFolder(), "");
    // Only root can hand a folder to another owner, so this case runs only with an effective uid
    // of 0.
    if (::geteuid() == 0) {
        ASSERT_EQ(::unlink(scratch.file("PictoMender-" + uid).c_str()), 0);
        ASSERT_EQ(::mkdir(scratch.file("PictoMender-" + uid).c_str(), 0700), 0);
        ASSERT_EQ(::chown(scratch.file("PictoMender-" + uid).c_str(), 65534, 65534), 0);
        EXPECT_EQ(runtimeFolder(), "");
    }
}

TEST(RuntimeFolder, SafeNamesKeepDifferentNamesApart)
{
    struct Case {
        const char* name;
        const char* safe;
    };
    // Bytes other than letters, digits and '-' become '_' and two upper-case hex digits. '_' is
    // escaped too, so "a_b" cannot meet the escape of "a/b", where '/' gives _2F. A name of two
    // non-ASCII bytes gives two escapes.
    const Case cases[] = {
        {"PictoMender-6", "PictoMender-6"},
        {"a/b", "a_2Fb"},
        {"a_b", "a_5Fb"},
        {"a b.", "a_20b_2E"},
        {"..", "_2E_2E"},
        {"\xC3\xA9", "_C3_A9"},
    };
    std::set<std::string> seen;
    for (const Case& c : cases) {
        EXPECT_EQ(pmwin32::fileSafeName(c.name), c.safe) << c.name;
        seen.insert(pmwin32::fileSafeName(c.name));
    }
    // Counting the distinct results proves that no two names in the table share a safe name.
    EXPECT_EQ(seen.size(), std::size(cases));
}

} // namespace
