// Start-up as the user meets it: editor starts are child processes running the entry point, a
// later start hands its arguments to the first and ends, and a first instance that died (before
// or after publishing its window) never holds up the next start.
#include "app/Core.h"
#include "app/IPCInfo.h"
#include "platform/win32/CopyData.h"
#include "platform/win32/RuntimeFolder.h"
#include "tests/app/EditorInstance.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <vector>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using pmtest::EditorInstance;

// The single-instance block as another process holds it: it outlives a killed first instance.
class HeldBlock : public GSharedMemory {
public:
    HeldBlock() : GSharedMemory(Core::singleInstanceName(), 4) {}
    std::uint32_t openers() const
    {
        std::uint32_t n;
        std::memcpy(&n, view, 4);
        return n;
    }
};

std::string blockPath()
{
    return GSharedMemory::systemName(Core::singleInstanceName());
}

bool blockExists()
{
    struct stat st;
    return ::lstat(blockPath().c_str(), &st) == 0;
}

// The window sockets in the runtime folder, live or left behind.
int windowSockets()
{
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(pmwin32::runtimeFolder()))
        n += entry.path().filename().string().rfind("window-", 0) == 0 && entry.is_socket();
    return n;
}

bool socketExists(HWND window)
{
    struct stat st;
    return ::lstat(pmwin32::copyDataSocketPath(window).c_str(), &st) == 0;
}

// Whether the condition (of another process's progress) comes to hold within ms, looking every
// millisecond.
bool within(int ms, const std::function<bool()>& holds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Ends a recording first instance the way its user would, by closing its main window.
int closeFirst(EditorInstance& first, HWND window)
{
    pmwin32::sendCopyData(window, pmtest::kCloseRequest, nullptr, 0);
    return first.waitExit();
}

TEST(Startup, RegistrationSwitchesEndAtOnceWithoutABlock)
{
    for (const char* line : {"/UNREGISTER", "/register", "/Unregister"}) {
        EditorInstance start(line);
        EXPECT_EQ(start.nextLine(), "end") << line << ": no window, no session";
        EXPECT_EQ(start.waitExit(), 0) << line;
        EXPECT_FALSE(blockExists()) << line;
    }
}

TEST(Startup, LaterStartsHandTheirArgumentsToTheFirstInOrderAndEnd)
{
    // The first instance opens its own arguments through the same requests, once it shows.
    EditorInstance first("/pics/own.jpg");
    EXPECT_EQ(first.nextLine(), "session");
    EXPECT_EQ(first.nextLine(), "req 1 /pics/own.jpg shown");
    const HWND window = first.waitReady();
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(window & 0x80000000u) << "a handle unique to the user's processes";

    EditorInstance second("/pics/a.jpg /pics/b.jpg");
    EXPECT_EQ(second.waitExit(), 0);
    EXPECT_EQ(first.nextLine(), "req 1 /pics/a.jpg shown");
    EXPECT_EQ(first.nextLine(), "req 1 /pics/b.jpg shown");

    // Starts whose arguments make no request send nothing: the next request is the one after.
    for (const char* line : {"-p", "-assi 0 /p.jpg", "-assi x /p.jpg", "-dvdlayout /a.png",
                             "-templateeditor zz 1,2,3,4 /t.jpg"}) {
        EditorInstance nothing(line);
        EXPECT_EQ(nothing.waitExit(), 0) << line;
    }
    EditorInstance third("-assi 3 \"/my pictures/p.jpg\"");
    EXPECT_EQ(third.waitExit(), 0);
    EXPECT_EQ(first.nextLine(), "req 3 /my pictures/p.jpg page 3 shown");

    EXPECT_EQ(closeFirst(first, window), 0);
    EXPECT_EQ(first.nextLine(), "end");
    EXPECT_FALSE(socketExists(window));
}

// The tool windows the first window does not show are made once it is on the screen, before its
// own arguments are opened: the request of the command line's picture finds them; they go with
// the main window at the end.
TEST(Startup, TheOwnArgumentsFindTheToolWindowsMade)
{
    EditorInstance first("/pics/own.jpg", EditorInstance::Mode::RecordToolWindows);
    EXPECT_EQ(first.nextLine(), "session");
    EXPECT_EQ(first.nextLine(), "req 1 /pics/own.jpg shown with tool windows");
    const HWND window = first.waitReady();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(closeFirst(first, window), 0);
    EXPECT_EQ(first.nextLine(), "end");
}

// A later start hands over its arguments as the system gave them: a double quote, blanks and
// letters beyond ASCII in a path arrive as they are, each path as one request.
TEST(Startup, ArgumentsReachTheFirstInstanceExactlyAsGiven)
{
    EditorInstance first("");
    const HWND window = first.waitReady();
    ASSERT_NE(window, 0u);
    const std::vector<std::string> paths = {"/pics/q\"uote.jpg", "/pics/a b.jpg", "/pics/x  y .jpg",
                                            "/pics/Größe.jpg"};
    EditorInstance later(paths);
    EXPECT_EQ(later.waitExit(), 0);
    for (const std::string& path : paths)
        EXPECT_EQ(first.nextLine(), "req 1 " + path + " shown");
    EXPECT_EQ(closeFirst(first, window), 0);
}

TEST(Startup, AFirstInstanceKilledBeforePublishingLetsTheWaitingStartBecomeFirst)
{
    EditorInstance dying("", EditorInstance::Mode::HangBeforeMain);
    ASSERT_EQ(dying.nextLine(), "creating");
    // The later start is waiting on the block when the first instance dies: the block stays.
    HeldBlock block;
    EditorInstance next("/pics/b.jpg");
    ASSERT_TRUE(within(10000, [&] { return block.openers() == 3; })) << "the later start opened the block";
    dying.kill();

    EXPECT_EQ(next.nextLine(), "session");
    EXPECT_EQ(next.nextLine(), "req 1 /pics/b.jpg shown");
    const HWND window = next.waitReady();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(closeFirst(next, window), 0);
}

// The lone first instance is killed, so its block goes with it: the next start makes the block
// afresh, with no handle naming the dead window, and still clears its socket.
TEST(Startup, AFirstInstanceKilledAfterPublishingLeavesNoStaleWindowBehind)
{
    pmtest::ScratchDir scratch;
    pmtest::ScopedEnv runtime{"XDG_RUNTIME_DIR", scratch.path()};
    EditorInstance crashed("");
    const HWND stale = crashed.waitReady();
    ASSERT_NE(stale, 0u);
    crashed.kill();
    ASSERT_TRUE(socketExists(stale)) << "a killed process leaves its socket";

    EditorInstance next("/pics/b.jpg");
    EXPECT_EQ(next.nextLine(), "session");
    EXPECT_EQ(next.nextLine(), "req 1 /pics/b.jpg shown");
    const HWND window = next.waitReady();
    ASSERT_NE(window, 0u);
    EXPECT_FALSE(socketExists(stale)) << "the stale socket was taken away";
    EXPECT_EQ(windowSockets(), 1) << "only the live window's socket is left";

    // A start after that finds the new first instance.
    EditorInstance later("/pics/c.jpg");
    EXPECT_EQ(later.waitExit(), 0);
    EXPECT_EQ(next.nextLine(), "req 1 /pics/c.jpg shown");
    EXPECT_EQ(closeFirst(next, window), 0);
}

TEST(Startup, ALaterStartGivesUpOnALiveFirstInstanceThatNeverPublishes)
{
    EditorInstance stuck("", EditorInstance::Mode::HangBeforeMain);
    ASSERT_EQ(stuck.nextLine(), "creating");
    IPCInfo later(Core::singleInstanceName());
    EXPECT_FALSE(later.isFirst());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(later.waitForMainWindow(300), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_FALSE(later.isFirst()) << "never a second first instance while the first lives";
}

// The block's name is the user's alone, but what lies there is still checked: a block opened to
// others while the first instance runs is closed again and still leads to it; anything else
// under the name before the first start (another owner's file, a folder) is replaced. Either way
// the next start finds the first instance instead of running an editor of its own.
TEST(Startup, AnUntrustedBlockNeverStopsTheForwarding)
{
    enum class When { BeforeFirst, WhileFirstRuns };
    struct Row {
        const char* what;
        When when;
        std::function<bool(const std::string&)> plant;
    };
    const Row rows[] = {
        {"opened to others", When::WhileFirstRuns, [](const std::string& p) { return ::chmod(p.c_str(), 0666) == 0; }},
        {"of another owner", When::BeforeFirst,
         [](const std::string& p) {
             const int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
             const bool made = fd >= 0 && ::ftruncate(fd, 4096) == 0 && ::fchmod(fd, 0666) == 0 &&
                               (::geteuid() != 0 || ::fchown(fd, 65534, 65534) == 0);
             if (fd >= 0)
                 ::close(fd);
             return made;
         }},
        {"a folder", When::BeforeFirst, [](const std::string& p) { return ::mkdir(p.c_str(), 0777) == 0; }},
    };
    for (const Row& row : rows) {
        pmtest::ScratchDir scratch;
        pmtest::ScopedEnv runtime{"XDG_RUNTIME_DIR", scratch.path()};
        if (row.when == When::BeforeFirst) {
            ASSERT_TRUE(row.plant(blockPath())) << row.what;
        }
        EditorInstance first("");
        const HWND window = first.waitReady();
        ASSERT_NE(window, 0u) << row.what;
        if (row.when == When::WhileFirstRuns) {
            ASSERT_TRUE(row.plant(blockPath())) << row.what;
        }

        EditorInstance later("/pics/a.jpg");
        EXPECT_EQ(later.nextLine(), "end") << row.what << ": the later start ran no editor of its own";
        EXPECT_EQ(later.waitExit(), 0) << row.what;
        EXPECT_EQ(first.nextLine(), "req 1 /pics/a.jpg shown") << row.what;
        struct stat st;
        ASSERT_EQ(::lstat(blockPath().c_str(), &st), 0) << row.what;
        EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0600) << row.what;
        EXPECT_EQ(closeFirst(first, window), 0) << row.what;
    }
}

TEST(Startup, RequestsFromAnotherUserAreRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can run a process as another user";
    pmtest::ScratchDir scratch;
    pmtest::ScopedEnv runtime{"XDG_RUNTIME_DIR", scratch.path()};
    EditorInstance first("");
    const HWND window = first.waitReady();
    ASSERT_NE(window, 0u);
    const std::string socket = pmwin32::copyDataSocketPath(window);
    pmtest::openFolderToOthers(scratch.path(), pmwin32::runtimeFolder());
    ASSERT_EQ(::chmod(socket.c_str(), 0666), 0);

    // The other user's process reaches the socket (its own runtime folder is elsewhere) and
    // sends a sound open request; it is turned away unanswered.
    pmtest::ChildProcess foreign([&](int report) {
        pmtest::becomeOtherUser();
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socket.copy(address.sun_path, sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return 91;
        const std::uint32_t header[4] = {pmwin32::kCopyDataMessage, 0, 1, 260};
        std::string frame(reinterpret_cast<const char*>(header), sizeof header);
        frame += std::string("evil.jpg") + std::string(252, '\0');
        ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        pollfd p{fd, POLLIN, 0};
        std::uint32_t answer = 0;
        const bool answered = ::poll(&p, 1, 5000) > 0 && ::recv(fd, &answer, 4, 0) == 4;
        pmtest::ChildProcess::report(report, answered ? "answered" : "refused!");
        return 0;
    });
    EXPECT_EQ(foreign.readReport(8), "refused!");
    EXPECT_EQ(foreign.wait(), 0);

    EditorInstance own("/pics/mine.jpg");
    EXPECT_EQ(own.waitExit(), 0);
    EXPECT_EQ(first.nextLine(), "req 1 /pics/mine.jpg shown") << "nothing arrived from the other user";
    EXPECT_EQ(closeFirst(first, window), 0);
}

// The real program, alone in a folder whose string table is missing or no plain file of its size:
// it stops at once, saying so in English with the table's path, and ends with a failure code.
TEST(Startup, AStringTableThatCannotBeReadStopsTheStartNamingIt)
{
    namespace fs = std::filesystem;
    const std::string program = pmtest::binPath("/PictoMender");
    ASSERT_TRUE(fs::is_regular_file(program)) << program;
    std::vector<std::pair<std::string, const pmtest::HostileFile*>> cases = {{"a missing table", nullptr}};
    for (const pmtest::HostileFile& hostile : pmtest::hostileFiles())
        cases.emplace_back(hostile.what, &hostile);
    for (const auto& [what, hostile] : cases) {
        SCOPED_TRACE(what);
        const pmtest::ScratchDir dir;
        const std::string copy = dir.file("PictoMender"), table = dir.file("strings.txt");
        std::error_code ec;
        fs::create_hard_link(program, copy, ec);
        if (ec) {
            ASSERT_TRUE(fs::copy_file(program, copy, ec)) << ec.message();
        }
        if (hostile) {
            ASSERT_TRUE(pmtest::plantHostileFile(*hostile, table, std::uint64_t(2) << 30));
        }
        // The program's standard error comes as the child's report.
        pmtest::ChildProcess child([&](int report) {
            ::dup2(report, 2);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::execl(copy.c_str(), copy.c_str(), static_cast<char*>(nullptr));
            return 127;
        });
        // Read until the program closes it at its end, or until it stays silent for the bound.
        std::string said;
        for (std::string c; !(c = child.readReport(1, 30000)).empty();)
            said += c;
        ASSERT_TRUE(within(5000, [&] { return child.hasEnded(); })) << "still running; said: " << said;
        EXPECT_NE(said.find("PictoMender cannot start: its texts \"" + table + "\" are missing or cannot be read."),
                  std::string::npos)
            << said;
        EXPECT_EQ(child.wait(), 1) << said;
    }
}

} // namespace
