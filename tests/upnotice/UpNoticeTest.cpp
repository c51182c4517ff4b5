// The upgrade-offer program: the upgrade block's layout, and the built program run in a program
// folder of its own beside a recording offer library.
#include "tests/support/BuildPaths.h"
#include "libs/GCL/GSysUtils.h"
#include "tests/companions/CompanionFolder.h"
#include "upnotice/UpNoticeSharedData.h"
#include "upnotice/UpgradeDlgInterface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using companiontest::CompanionFolder;

namespace {

// The block with its mapping readable as bytes.
struct RawUpNoticeBlock : UpNoticeSharedData {
    const unsigned char* bytes() const { return static_cast<const unsigned char*>(view); }
    std::uint32_t mappedSize() const { return dataSize + 4; }
};

std::uint32_t le32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

bool blockExists()
{
    return ::access(("/dev/shm" + GSharedMemory::systemName(UpNoticeSharedData::kName)).c_str(), F_OK) == 0;
}

// A folder with the built program and the recording offer library.
struct OfferFolder : CompanionFolder {
    OfferFolder()
    {
        install(pmtest::binPath("/UpNotice"), "UpNotice");
        install(pmtest::companionsPath("/RecordingUpgradeDlg.so"), "tavixUpgradeDlg.so");
    }
    // Starts the program with the write end of a pipe as the editor does, and waits for its end;
    // answers whether it closed the pipe (the read end then sees its end at once).
    bool runWithPipe(int& exitCode)
    {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        const pid_t pid = spawn({file("UpNotice")}, false, nullptr, {fds[1]});
        ::close(fds[1]);
        EXPECT_GT(pid, 0);
        pollfd p{fds[0], POLLIN, 0};
        const bool closed = ::poll(&p, 1, 20000) == 1;
        exitCode = -1;
        int status = 0;
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            exitCode = WEXITSTATUS(status);
        ::close(fds[0]);
        return closed;
    }
};

} // namespace

TEST(UpNoticeBlock, LayoutIsPathWindowAndModeAfterTheCount)
{
    CompanionFolder folder;
    RawUpNoticeBlock block;
    ASSERT_EQ(block.mappedSize(), 1036u);
    ASSERT_TRUE(block.write("/opt/pm/PictoMender", 0x80012345u, 2));
    const unsigned char* b = block.bytes();
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 4), "/opt/pm/PictoMender");
    EXPECT_EQ(le32(b + 1028), 0x80012345u);
    EXPECT_EQ(le32(b + 1032), 2u);

    // 1023 bytes fit with the zero; 1024 do not, and then nothing is written.
    const std::string longest(1023, 'p');
    ASSERT_TRUE(block.write(longest.c_str(), 5, 1));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 4)), longest);
    EXPECT_FALSE(block.write(std::string(1024, 'q').c_str(), 6, 0));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 4)), longest);
    EXPECT_EQ(le32(b + 1028), 5u);

    GString path;
    std::uint32_t window = 0;
    std::int32_t mode = -1;
    ASSERT_TRUE(block.read(path, window, mode));
    EXPECT_EQ(std::string(path.c_str()), longest);
    EXPECT_EQ(window, 5u);
    EXPECT_EQ(mode, 1);
}

TEST(UpNoticeProgram, StartedByHandEndsWithZeroAndLeavesNoBlock)
{
    OfferFolder folder;
    ASSERT_FALSE(blockExists());
    const pid_t pid = folder.start({folder.file("UpNotice")});
    EXPECT_EQ(folder.finish(pid), 0);
    EXPECT_FALSE(blockExists());
    folder.drain();
    EXPECT_EQ(folder.count("offer"), 0) << folder.all();
}

TEST(UpNoticeProgram, HandsTheModeTextAndItsOwnFolderToTheLibrary)
{
    struct Case {
        std::int32_t mode;
        const char* text;   // null: nothing is called
    };
    for (const Case c : {Case{0, "GraphicUpdate"}, Case{1, "GraphicUpdateStart"}, Case{2, "GraphicUpdateExit"},
                         Case{7, nullptr}, Case{-1, nullptr}}) {
        OfferFolder folder;
        auto block = std::make_unique<UpNoticeSharedData>();
        // The path names another folder: the program still takes its own.
        ASSERT_TRUE(block->write("/elsewhere/bin/PictoMender", 0x80000201u, c.mode));
        int code = -1;
        EXPECT_TRUE(folder.runWithPipe(code)) << c.mode;
        EXPECT_EQ(code, 0);
        // The request is handled once: the block is cleared.
        GString path;
        std::uint32_t window = 1;
        std::int32_t mode = -1;
        ASSERT_TRUE(block->read(path, window, mode));
        EXPECT_EQ(window, 0u);
        EXPECT_TRUE(path.isEmpty());
        folder.drain();
        if (!c.text) {
            EXPECT_EQ(folder.count("offer"), 0) << c.mode << "\n" << folder.all();
            continue;
        }
        ASSERT_EQ(folder.count("offer"), 1) << c.mode << "\n" << folder.all();
        EXPECT_EQ(folder.events[0], "offer|" + folder.file("tavix.ini") + "|" + c.text + "|" + folder.path() + "||" +
                                        std::to_string(0x80000201u));
    }
}

TEST(UpNoticeProgram, ARequestWithoutWindowIsLeftAsItIs)
{
    OfferFolder folder;
    UpNoticeSharedData block;
    ASSERT_TRUE(block.write("/opt/pm/PictoMender", 0, 1));
    int code = -1;
    EXPECT_TRUE(folder.runWithPipe(code));
    EXPECT_EQ(code, 0);
    GString path;
    std::uint32_t window = 0;
    std::int32_t mode = 0;
    ASSERT_TRUE(block.read(path, window, mode));
    EXPECT_STREQ(path.c_str(), "/opt/pm/PictoMender");
    EXPECT_EQ(mode, 1);
    folder.drain();
    EXPECT_EQ(folder.count("offer"), 0);
}

TEST(UpNoticeProgram, ALibraryOfThatNameOnTheSearchPathIsNotLoaded)
{
    OfferFolder folder;
    CompanionFolder rogue;
    rogue.install(pmtest::companionsPath("/RecordingUpgradeDlg.so"), "tavixUpgradeDlg.so");
    ::unlink(folder.file("tavixUpgradeDlg.so").c_str());
    pmtest::ScopedEnv path("LD_LIBRARY_PATH", rogue.path());
    UpNoticeSharedData block;
    ASSERT_TRUE(block.write("/opt/pm/PictoMender", 0x80000201u, 0));
    int code = -1;
    EXPECT_TRUE(folder.runWithPipe(code));
    EXPECT_EQ(code, 0);
    rogue.drain();
    folder.drain();
    EXPECT_EQ(rogue.count("offer"), 0) << rogue.all();
    EXPECT_EQ(folder.count("offer"), 0);
}

TEST(UpgradeOfferLibrary, ShowsTheOfferOnlyWhenTheOfferFileHoldsOne)
{
    // Loaded as the program loads it; without a user to answer, its box answers Close at once.
    void* library = ::dlopen(pmtest::binPath("/tavixUpgradeDlg.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto show = reinterpret_cast<DoModalTavixUpgradeDlg2Fn>(::dlsym(library, kUpgradeDlgExport));
    ASSERT_NE(show, nullptr);
    pmtest::ScratchDir dir;
    struct Case {
        const char* ini;   // null: no file
        int answer;
    };
    for (const Case c : {Case{"[Offer]\nTitle=More\nText=The full version\n", 8}, Case{"[Offer]\nTitle=More\nText=\n", 0},
                         Case{nullptr, 0}}) {
        const std::string path = dir.file("tavix.ini");
        ::unlink(path.c_str());
        if (c.ini)
            dir.write("tavix.ini", c.ini);
        EXPECT_EQ(show(path.c_str(), "GraphicUpdate", (dir.path() + "/").c_str(), "", 0), c.answer) << (c.ini ? c.ini : "none");
    }
    ::dlclose(library);
}
