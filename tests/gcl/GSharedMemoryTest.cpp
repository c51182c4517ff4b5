// Shared memory blocks between processes: the opener count, data that crosses, names that stay
// apart, locks and blocks that outlive no killed process, and blocks that are not ours.
#include "libs/GCL/GSharedMemory.h"

#include "platform/win32/RuntimeFolder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <vector>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using pmtest::ChildProcess;

// The base with its counter and flag in view.
class Block : public GSharedMemory {
public:
    using GSharedMemory::GSharedMemory;
    bool wasCreated() const { return created; }
    std::uint32_t count() const { return *static_cast<const std::uint32_t*>(view); }
    std::string read()
    {
        void* data = lock();
        if (!data)
            return "<lock timed out>";
        std::string text(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), dataSize));
        unlock();
        return text;
    }
    bool write(const std::string& text)
    {
        void* data = lock();
        if (!data)
            return false;
        std::memset(data, 0, dataSize);
        std::memcpy(data, text.data(), std::min<std::size_t>(text.size(), dataSize));
        unlock();
        return true;
    }
};

class SharedMemory : public ::testing::Test {
protected:
    pmtest::ScratchDir scratch;
    pmtest::ScopedEnv runtime{"XDG_RUNTIME_DIR", scratch.path()};
    // Shared memory names are machine-wide: each test process keeps to its own.
    std::string name(const std::string& base) const { return base + " " + std::to_string(::getpid()); }
};

TEST_F(SharedMemory, OpenersCountUpAndDataCrossesBothWays)
{
    const std::string blockName = name("PictoMender/Test Block");
    Block first(blockName.c_str(), 32);
    EXPECT_TRUE(first.wasCreated());
    EXPECT_EQ(first.count(), 1u);
    EXPECT_EQ(first.read(), "") << "a new block is cleared";

    ChildProcess writer([&](int) {
        Block second(blockName.c_str(), 32);
        if (second.wasCreated() || second.count() != 2)
            return 1;
        return second.write("from the child") ? 0 : 2;
    });
    ASSERT_EQ(writer.wait(), 0);
    EXPECT_EQ(first.count(), 2u) << "the count is never decreased";
    EXPECT_EQ(first.read(), "from the child");

    ASSERT_TRUE(first.write("from the parent"));
    ChildProcess reader([&](int report) {
        Block third(blockName.c_str(), 32);
        ChildProcess::report(report, third.read());
        return third.count() == 3 ? 0 : 1;
    });
    EXPECT_EQ(reader.readReport(15), "from the parent");
    EXPECT_EQ(reader.wait(), 0);
}

TEST_F(SharedMemory, DifferentNamesShareNothing)
{
    // Names that a careless file-system mapping would fold together.
    const char* bases[] = {"a/b", "a_b", "a_2Fb", "a b", "A/B"};
    std::vector<std::unique_ptr<Block>> blocks;
    for (const char* base : bases) {
        blocks.push_back(std::make_unique<Block>(name(base).c_str(), 16));
        EXPECT_TRUE(blocks.back()->wasCreated()) << base;
        EXPECT_EQ(blocks.back()->count(), 1u) << base;
        ASSERT_TRUE(blocks.back()->write(base));
    }
    for (std::size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(blocks[i]->read(), bases[i]);
    // Each lock is its own: holding one leaves the others free.
    ASSERT_NE(blocks[0]->lock(), nullptr);
    EXPECT_NE(blocks[1]->lock(0), nullptr);
    blocks[1]->unlock();
    blocks[0]->unlock();
}

TEST_F(SharedMemory, KilledLockHolderDoesNotBlockTheNextOne)
{
    const std::string blockName = name("Held");
    Block block(blockName.c_str(), 8);
    ChildProcess holder([&](int report) {
        Block mine(blockName.c_str(), 8);
        if (!mine.lock())
            return 1;
        ChildProcess::report(report, "L");
        ::pause();   // holds the lock until killed
        return 0;
    });
    ASSERT_EQ(holder.readReport(1), "L");

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(block.lock(50), nullptr) << "the wait is bounded while a live process holds the lock";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

    holder.kill();
    void* data = block.lock(2000);
    EXPECT_NE(data, nullptr) << "the kernel freed the killed holder's lock";
    if (data)
        block.unlock();
}

TEST_F(SharedMemory, BlockOfKilledProcessesIsMadeAfreshAndTheLastCloserTakesItAway)
{
    const std::string blockName = name("Left");
    ChildProcess maker([&](int report) {
        Block left(blockName.c_str(), 8);
        if (!left.write("stale"))
            return 1;
        ChildProcess::report(report, "W");
        ::pause();   // killed without closing
        return 0;
    });
    ASSERT_EQ(maker.readReport(1), "W");
    {
        Block alive(blockName.c_str(), 8);
        EXPECT_FALSE(alive.wasCreated()) << "the maker still lives";
        EXPECT_EQ(alive.count(), 2u);
    }
    maker.kill();
    {
        Block next(blockName.c_str(), 8);
        EXPECT_TRUE(next.wasCreated()) << "nobody holds the block any more";
        EXPECT_EQ(next.count(), 1u);
        EXPECT_EQ(next.read(), "");
        ASSERT_TRUE(next.write("kept"));
    }
    Block after(blockName.c_str(), 8);
    EXPECT_TRUE(after.wasCreated()) << "the last one to close took the block away";
    EXPECT_EQ(after.read(), "");
}

// What lies under a block's name is checked before it is used: a block of the user's that was
// opened to others or is too small is mended and keeps its data (a first instance's published
// window stays found); anything else under the name is replaced by a fresh block. None of it
// makes the opener fail, which would leave it without the block.
TEST_F(SharedMemory, UntrustedBlocksAreMendedOrReplacedNeverRefused)
{
    const std::string folder = pmwin32::runtimeFolder();
    ASSERT_FALSE(folder.empty());
    enum class Plant { File, Folder, Fifo, Link };
    struct Case {
        const char* what;
        Plant plant;
        mode_t mode;
        off_t size;
        bool foreignOwner;
        bool replaced;
        const char* data;   // what the opener finds
    };
    const Case cases[] = {
        {"open to others", Plant::File, 0666, 64, false, false, "kept"},
        {"smaller than asked", Plant::File, 0600, 8, false, false, "kept"},
        {"empty", Plant::File, 0600, 0, false, false, ""},
        {"of another user", Plant::File, 0666, 64, true, true, ""},
        {"a folder", Plant::Folder, 0700, 0, false, true, ""},
        {"a pipe", Plant::Fifo, 0600, 0, false, true, ""},
        {"a link elsewhere", Plant::Link, 0600, 0, false, true, ""},
    };
    const std::string linkTarget = scratch.write("link target", std::string(64, 'e'));
    for (const Case& c : cases) {
        if (c.foreignOwner && ::geteuid() != 0)
            continue;   // only root can give a block away
        const std::string blockName = name(c.what);
        const std::string path = GSharedMemory::systemName(blockName.c_str());
        ASSERT_EQ(path.rfind(folder, 0), 0u) << "the block lives in the private runtime folder";
        switch (c.plant) {
        case Plant::File: {
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
            ASSERT_GE(fd, 0) << c.what;
            ASSERT_EQ(::ftruncate(fd, c.size), 0);
            if (c.size >= 8) {
                ASSERT_EQ(::pwrite(fd, "\x01\0\0\0kept", 8, 0), 8);
            }
            ASSERT_EQ(::fchmod(fd, c.mode), 0);
            if (c.foreignOwner) {
                ASSERT_EQ(::fchown(fd, 65534, 65534), 0);
            }
            ::close(fd);
            break;
        }
        case Plant::Folder: ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); break;
        case Plant::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
        case Plant::Link: ASSERT_EQ(::symlink(linkTarget.c_str(), path.c_str()), 0); break;
        }
        // A live holder, so that the planted block is not taken for one left by killed processes.
        const int holder = ::open((folder + pmwin32::fileSafeName(blockName) + ".open").c_str(),
                                  O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(::flock(holder, LOCK_SH), 0);
        {
            std::unique_ptr<Block> block;
            ASSERT_NO_THROW(block = std::make_unique<Block>(blockName.c_str(), 32)) << c.what;
            EXPECT_EQ(block->wasCreated(), c.replaced) << c.what;
            EXPECT_EQ(block->read(), c.data) << c.what;
            EXPECT_TRUE(block->write("mine")) << c.what;
            struct stat st;
            ASSERT_EQ(::lstat(path.c_str(), &st), 0) << c.what;
            EXPECT_TRUE(S_ISREG(st.st_mode)) << c.what;
            EXPECT_EQ(st.st_uid, ::geteuid()) << c.what;
            EXPECT_EQ(st.st_mode & 07777, 0600u) << c.what;
            EXPECT_GE(st.st_size, 36) << c.what;
            // A second opener meets the same block.
            Block again(blockName.c_str(), 32);
            EXPECT_FALSE(again.wasCreated()) << c.what;
            EXPECT_EQ(again.read(), "mine") << c.what;
        }
        ::close(holder);
        ::unlink(path.c_str());
    }
    EXPECT_EQ(pmtest::ScratchDir::read(linkTarget), std::string(64, 'e')) << "a link is never followed";

    // A lock file that is a link elsewhere is not followed.
    const std::string blockName = name("linked");
    const std::string elsewhere = scratch.write("elsewhere", "");
    ASSERT_EQ(::symlink(elsewhere.c_str(), (folder + pmwin32::fileSafeName(blockName + "-Mutex") + ".lock").c_str()), 0);
    EXPECT_THROW(Block(blockName.c_str(), 4), GExSharedMemory);
}

} // namespace
