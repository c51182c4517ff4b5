// Tests of the temporary-file streams: private exclusive files, their lifetime and the sweep.
#include "libs/GCL/GTmpFileStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "libs/GCL/GSysUtils.h"
#include "tests/support/TestSupport.h"

namespace {

// Points the temporary folder at a scratch folder for one test.
class TmpFileStreamTest : public ::testing::Test {
protected:
    // The expected private folder is TMPDIR, which is the scratch path here, plus "/pictomender-"
    // and the real user id. For uid 1000 that is ".../pictomender-1000".
    std::string userFolder() const { return scratch.path() + "/pictomender-" + std::to_string(::getuid()); }

    pmtest::ScratchDir scratch;
    // It is declared after scratch, so the scratch folder exists before TMPDIR points at it.
    // Members are destroyed in reverse order, so TMPDIR is put back before the folder is removed.
    pmtest::ScopedEnv tmpdir{"TMPDIR", scratch.path()};
};

bool exists(const std::string& path) {
    struct stat st;
    // This uses lstat rather than stat, so a symbolic link counts as existing in its own right,
    // whatever it points to.
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

TEST_F(TmpFileStreamTest, NamesFollowTheRuleInsideThePrivateFolder) {
    const GFileName name = GTmpFileStream::createTempName();
    const std::string folder = userFolder() + "/";
    ASSERT_EQ(std::string(name.getPath().c_str()), folder);
    const std::string base = name.getName(true).c_str();
    // The length is 26: 12 for "~pictomender", 10 digits, and 4 for ".tmp".
    ASSERT_EQ(base.size(), 12u + 10u + 4u);
    EXPECT_EQ(base.substr(0, 12), "~pictomender");
    EXPECT_EQ(base.substr(22), ".tmp");
    for (char c : base.substr(12, 10))
        EXPECT_TRUE(c >= '0' && c <= '9') << base;
    // createTempName only picks a name and creates no file, though the private folder must exist
    // by now.
    EXPECT_FALSE(exists(name.c_str()));

    struct stat st;
    ASSERT_EQ(::stat(userFolder().c_str(), &st), 0);
    // The folder is reachable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(TmpFileStreamTest, TwoStreamsHaveTheirOwnPrivateFilesWhichGoWithThem) {
    GFileName first, second;
    {
        GTmpFileStream a;
        GTmpFileStream b;
        first = a.fileName();
        second = b.fileName();
        EXPECT_FALSE(first == second);
        EXPECT_TRUE(fileExists(first));
        EXPECT_TRUE(fileExists(second));
        struct stat st;
        ASSERT_EQ(::stat(first.c_str(), &st), 0);
        // A stream's file is readable and writable by its owner only.
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        EXPECT_EQ(a.write("undo backup", 11), 11);
        ASSERT_TRUE(a.seek(0, 0));
        char buf[16] = {};
        // The read asks for 16 bytes and gets the 11 the file holds. Because buf was zero-filled,
        // it ends as a C string.
        EXPECT_EQ(a.read(buf, 16), 11);
        EXPECT_STREQ(buf, "undo backup");
        EXPECT_TRUE(a.isGood());
        // Writing through a leaves b's position at 0, since each stream has its own file.
        EXPECT_EQ(b.tell(), 0);
    }
    // Leaving the scope ran both destructors, which removed the files.
    EXPECT_FALSE(exists(first.c_str()));
    EXPECT_FALSE(exists(second.c_str()));
}

TEST_F(TmpFileStreamTest, SweepRemovesLeftoversButNotLiveStreamsOrOtherFiles) {
    GTmpFileStream::deleteStaleFiles(); // nothing there: nothing happens
    const std::string folder = userFolder();
    ASSERT_TRUE(directoryExists(folder.c_str()));
    const std::string stale = folder + "/~pictomender1234567890.tmp";
    const std::string other = folder + "/keep.tmp";
    // This file has the prefix but lies in TMPDIR itself. The sweep looks only inside the private
    // folder, so the file survives.
    const std::string outside = scratch.write("~pictomender0000000000.tmp", "x");
    pmtest::ScratchDir elsewhere;
    const std::string target = elsewhere.write("precious", "data");
    // A link with the prefix, pointing outside. The sweep must neither delete the link nor touch
    // its target, which still reads "data" afterwards.
    const std::string link = folder + "/~pictomenderlink.tmp";
    {
        FILE* f = std::fopen(stale.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        f = std::fopen(other.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(::mkdir((folder + "/~pictomenderdir").c_str(), 0700), 0);

    // The open stream's file carries the prefix too, yet it is kept, and the stream can still be
    // written.
    GTmpFileStream live;
    GTmpFileStream::deleteStaleFiles();
    EXPECT_FALSE(exists(stale));
    EXPECT_TRUE(exists(other));
    EXPECT_TRUE(exists(outside));
    EXPECT_TRUE(exists(link));
    EXPECT_EQ(pmtest::ScratchDir::read(target), "data");
    EXPECT_TRUE(directoryExists((folder + "/~pictomenderdir").c_str()));
    EXPECT_TRUE(fileExists(live.fileName()));
    EXPECT_EQ(live.write("x", 1), 1);
}

TEST_F(TmpFileStreamTest, ATakenOrTooOpenFolderNameNeverStopsTheStreams) {
    pmtest::ScratchDir elsewhere;
    struct Case {
        const char* what;
        std::function<void(const std::string&)> prepare;
        bool usesTheUsualFolder;
    } cases[] = {
        {"open to everybody", [](const std::string& f) { ::mkdir(f.c_str(), 0700), ::chmod(f.c_str(), 0777); }, true},
        {"not even writable", [](const std::string& f) { ::mkdir(f.c_str(), 0500); }, true},
        {"a link to a folder", [&](const std::string& f) { (void)::symlink(elsewhere.path().c_str(), f.c_str()); }, false},
        {"a file", [](const std::string& f) { std::fclose(std::fopen(f.c_str(), "w")); }, false},
    };
    // Each case gets a fresh TMPDIR, so the folder is always made anew. The ScopedEnv puts TMPDIR
    // back at the end of the iteration.
    for (const Case& c : cases) {
        pmtest::ScratchDir base;
        const pmtest::ScopedEnv env{"TMPDIR", base.path()};
        const std::string usual = base.path() + "/pictomender-" + std::to_string(::getuid());
        c.prepare(usual);
        std::string folder;
        {
            GTmpFileStream stream; // would throw if no private folder could be had
            EXPECT_EQ(stream.write("backup", 6), 6) << c.what;
            folder = stream.fileName().getPath().c_str();
            // getPath ends in '/'. Dropping it gives a path that can be compared with usual and
            // passed to lstat.
            folder.pop_back();
            // Every stream of the session shares the folder.
            GTmpFileStream second;
            EXPECT_EQ(std::string(second.fileName().getPath().c_str()), folder + "/") << c.what;
        }
        struct stat st;
        // lstat makes sure a link to a folder cannot pass as the folder.
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0) << c.what;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.what;
        EXPECT_EQ(st.st_uid, ::getuid()) << c.what;
        // Masking with 07777 also catches setuid, setgid and sticky bits. In the first two cases
        // the usual folder is kept but ends with mode 0700, though it was prepared as 0777 or
        // 0500.
        EXPECT_EQ(st.st_mode & 07777, 0700u) << c.what;
        if (c.usesTheUsualFolder) {
            EXPECT_EQ(folder, usual) << c.what;
        } else {
            EXPECT_NE(folder, usual) << c.what;
            // rfind at position 0 tests for a prefix: a fallback folder's name is usual followed
            // by "-" and more.
            EXPECT_EQ(folder.rfind(usual + "-", 0), 0u) << c.what << ": " << folder;
        }
    }
    // Nothing was written where the link pointed.
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}
