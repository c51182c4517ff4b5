// Messages between processes of one user: a round trip with its result, frames and peers that
// are refused, the sender's time-out, messages to the process's own windows, stale sockets.
#include "platform/win32/CopyData.h"

#include "platform/win32/QtApplication.h"
#include "platform/win32/RuntimeFolder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EventLoop.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace pmwin32;
using pmtest::ChildProcess;
using pmtest::pumpUntil;
using Clock = std::chrono::steady_clock;

std::string frame(std::uint32_t code, std::uint32_t sizeField, const std::string& payload)
{
    const std::uint32_t header[4] = {kCopyDataMessage, 0, code, sizeField};
    return std::string(reinterpret_cast<const char*>(header), sizeof header) + payload;
}

sockaddr_un addressOf(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// A sender that writes whatever bytes it is given, as a hostile or broken peer would.
int rawConnect(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(path);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// What came back on a raw connection: "answer N", "closed" or "nothing" within ms.
std::string rawAnswer(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0)
        return "nothing";
    std::uint32_t result = 0;
    const ssize_t got = ::recv(fd, &result, sizeof result, MSG_DONTWAIT);
    return got == 4 ? "answer " + std::to_string(result) : "closed";
}

struct Recorded {
    std::vector<CopyDataMessage> messages;
    std::vector<std::string> payloads;
    CopyDataHandler handler(std::uint32_t result)
    {
        return [this, result](const CopyDataMessage& m) {
            messages.push_back(m);
            payloads.emplace_back(static_cast<const char*>(m.data), m.size);
            return result;
        };
    }
};

class CopyData : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ensureQtApplication()); }
    pmtest::ScratchDir scratch;
    pmtest::ScopedEnv runtime{"XDG_RUNTIME_DIR", scratch.path()};
    Recorded recorded;
};

TEST_F(CopyData, RoundTripBetweenProcessesCarriesCodePayloadAndResult)
{
    CopyDataReceiver receiver(7001, recorded.handler(0xDEADBEEF));
    ASSERT_TRUE(receiver.isListening());
    const std::string path = "/home/user/Pictures/beach 01.jpg";
    const std::string largest(kCopyDataMaxBytes, 'x');
    ChildProcess sender([&](int report) {
        const std::uint32_t results[] = {
            sendCopyData(7001, 1, path.c_str(), path.size() + 1),
            sendCopyData(7001, 10, nullptr, 0),
            sendCopyData(7001, 11, largest.data(), largest.size()),
        };
        ChildProcess::report(report, std::string(reinterpret_cast<const char*>(results), sizeof results));
        return 0;
    });
    ASSERT_TRUE(pumpUntil([&] { return recorded.messages.size() == 3; }));
    const std::string answers = sender.readReport(12);
    ASSERT_EQ(answers.size(), 12u);
    std::uint32_t results[3];
    std::memcpy(results, answers.data(), 12);
    for (std::uint32_t result : results)
        EXPECT_EQ(result, 0xDEADBEEFu);
    EXPECT_EQ(sender.wait(), 0);

    EXPECT_EQ(recorded.messages[0].code, 1u);
    EXPECT_EQ(recorded.payloads[0], path + '\0');
    EXPECT_EQ(recorded.messages[0].window, 7001u);
    EXPECT_EQ(recorded.messages[0].senderPid, sender.pid());
    EXPECT_EQ(recorded.messages[1].code, 10u);
    EXPECT_EQ(recorded.messages[1].size, 0u);
    EXPECT_EQ(recorded.payloads[2], largest);

    EXPECT_EQ(sendCopyData(7001, 1, largest.data(), largest.size() + 1), 0u) << "above the cap nothing is sent";
    EXPECT_EQ(recorded.messages.size(), 3u);
}

TEST_F(CopyData, FramesWhoseSizeDoesNotMatchWhatCameAreRefused)
{
    CopyDataReceiver receiver(7002, recorded.handler(5));
    ASSERT_TRUE(receiver.isListening());
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"size field above the payload", frame(1, 100, std::string(10, 'a'))},
        {"size field below the payload", frame(1, 10, std::string(100, 'a'))},
        {"a header cut short", frame(1, 0, "").substr(0, 12)},
        {"above the cap", frame(1, kCopyDataMaxBytes + 1, std::string(kCopyDataMaxBytes + 1, 'a'))},
    };
    for (const Case& c : cases) {
        const int fd = rawConnect(copyDataSocketPath(7002));
        ASSERT_GE(fd, 0) << c.what;
        ASSERT_EQ(::send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), ssize_t(c.bytes.size())) << c.what;
        std::string answer;
        pumpUntil([&] { return (answer = rawAnswer(fd, 0)) != "nothing"; });
        EXPECT_EQ(answer, "closed") << c.what;
        ::close(fd);
    }
    EXPECT_TRUE(recorded.messages.empty());

    // The receiver still serves a sound frame afterwards.
    const int fd = rawConnect(copyDataSocketPath(7002));
    const std::string good = frame(3, 4, "page");
    ASSERT_EQ(::send(fd, good.data(), good.size(), MSG_NOSIGNAL), ssize_t(good.size()));
    std::string answer;
    pumpUntil([&] { return (answer = rawAnswer(fd, 0)) != "nothing"; });
    EXPECT_EQ(answer, "answer 5");
    ::close(fd);
    ASSERT_EQ(recorded.payloads.size(), 1u);
    EXPECT_EQ(recorded.payloads[0], "page");
}

TEST_F(CopyData, PeersOfAnotherUserAreRefusedBothWays)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can run a process as another user";
    CopyDataReceiver receiver(7003, recorded.handler(5));
    ASSERT_TRUE(receiver.isListening());
    // Paths are found before the children become another user, who has a runtime folder of its own.
    const std::string runtime = runtimeFolder();
    const std::string receiverPath = copyDataSocketPath(7003);
    const std::string listenerPath = copyDataSocketPath(7004);
    pmtest::openFolderToOthers(scratch.path(), runtime);
    ASSERT_EQ(::chmod(receiverPath.c_str(), 0666), 0);

    // A sender of another user reaches the socket but is turned away unheard.
    ChildProcess foreignSender([&](int report) {
        pmtest::becomeOtherUser();
        const int fd = rawConnect(receiverPath);
        if (fd < 0)
            return 91;
        const std::string good = frame(1, 4, "evil");
        ::send(fd, good.data(), good.size(), MSG_NOSIGNAL);
        ChildProcess::report(report, rawAnswer(fd, 5000));
        return 0;
    });
    ASSERT_TRUE(pumpUntil([&] { return foreignSender.hasEnded(); }));
    EXPECT_EQ(foreignSender.wait(), 0);
    EXPECT_EQ(foreignSender.readReport(6), "closed");
    EXPECT_TRUE(recorded.messages.empty());

    // A listener of another user under a window's name gets nothing from us.
    ChildProcess foreignListener([&](int report) {
        pmtest::becomeOtherUser();
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        const sockaddr_un address = addressOf(listenerPath);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0)
            return 92;
        ChildProcess::report(report, "L");
        for (;;) {
            const int peer = ::accept(fd, nullptr, nullptr);
            char buffer[64];
            if (::recv(peer, buffer, sizeof buffer, 0) > 0) {
                const std::uint32_t answer = 42;
                ::send(peer, &answer, sizeof answer, MSG_NOSIGNAL);
            }
            ::close(peer);
        }
    });
    ASSERT_EQ(foreignListener.readReport(1), "L");
    EXPECT_EQ(sendCopyData(7004, 1, "a", 1, 2000), 0u);
}

TEST_F(CopyData, SenderGivesUpOnAReceiverThatNeverAnswers)
{
    // Listens but never takes a connection: the frame is sent into the backlog and waits there.
    const int silent = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(copyDataSocketPath(7005));
    ASSERT_EQ(::bind(silent, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    const auto start = Clock::now();
    EXPECT_EQ(sendCopyData(7005, 1, "p", 1, 150), 0u);
    const auto took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(140));
    EXPECT_LT(took, std::chrono::seconds(3));
    ::close(silent);

    const auto again = Clock::now();
    EXPECT_EQ(sendCopyData(7006, 1, "p", 1, 5000), 0u) << "nobody listens";
    EXPECT_LT(Clock::now() - again, std::chrono::seconds(1)) << "no wait for a window that is not there";
}

TEST_F(CopyData, OwnWindowIsCalledNotSentTo)
{
    CopyDataReceiver receiver(7007, recorded.handler(77));
    ASSERT_TRUE(receiver.isListening());
    // Without running the event loop: a send to ourselves through the socket could not be answered.
    EXPECT_EQ(sendCopyData(7007, 2, "own", 3, 100), 77u);
    ASSERT_EQ(recorded.messages.size(), 1u);
    EXPECT_EQ(recorded.payloads[0], "own");
    EXPECT_EQ(recorded.messages[0].senderPid, ::getpid());
}

TEST_F(CopyData, StaleSocketIsReplacedALiveOneIsNot)
{
    // What a receiver that died leaves: a socket file nobody listens on.
    const std::string path = copyDataSocketPath(7008);
    const int dead = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    const sockaddr_un address = addressOf(path);
    ASSERT_EQ(::bind(dead, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(dead);
    {
        CopyDataReceiver receiver(7008, recorded.handler(1));
        EXPECT_TRUE(receiver.isListening());
        CopyDataReceiver second(7008, recorded.handler(2));
        EXPECT_FALSE(second.isListening()) << "the window's receiver lives";
        struct stat st;
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    struct stat st;
    EXPECT_NE(::lstat(path.c_str(), &st), 0) << "the socket goes with its receiver";
}

} // namespace

namespace {

TEST_F(CopyData, ReceiverMayEndInsideItsHandler)
{
    // As a window that closes on a request does: the answer still goes back, nothing else runs.
    std::unique_ptr<CopyDataReceiver> receiver;
    int calls = 0;
    receiver = std::make_unique<CopyDataReceiver>(7009, [&](const CopyDataMessage&) {
        ++calls;
        receiver.reset();
        return 100u;
    });
    ASSERT_TRUE(receiver->isListening());
    const std::string path = copyDataSocketPath(7009);
    ChildProcess sender([&](int report) {
        const std::uint32_t result = sendCopyData(7009, 100, "x", 1);
        ChildProcess::report(report, std::to_string(result));
        return 0;
    });
    ASSERT_TRUE(pumpUntil([&] { return sender.hasEnded(); }));
    EXPECT_EQ(sender.readReport(3), "100");
    EXPECT_EQ(calls, 1);
    struct stat st;
    EXPECT_NE(::lstat(path.c_str(), &st), 0);
}

} // namespace

namespace {

// Counts the socket activations the event loop delivers, to any notifier of the process.
class SocketWakeUps : public QObject {
public:
    SocketWakeUps() { QCoreApplication::instance()->installEventFilter(this); }
    ~SocketWakeUps() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::SockAct;
        return false;
    }
};

// A sender that connects, writes its frame late and hangs up while its request is handled (the
// handler runs a loop of its own, as a message box does): the hung-up connection must not wake
// that loop again and again.
TEST_F(CopyData, APeerThatHangsUpDuringItsRequestWakesNoLoop)
{
    int peer = -1;
    int wakeUpsInHandler = -1;
    CopyDataReceiver receiver(7010, [&](const CopyDataMessage&) {
        ::close(peer);
        peer = -1;
        SocketWakeUps wakeUps;
        for (int round = 0; round < 50; ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        wakeUpsInHandler = wakeUps.count;
        return 1u;
    });
    ASSERT_TRUE(receiver.isListening());
    peer = rawConnect(copyDataSocketPath(7010));
    ASSERT_GE(peer, 0);
    {
        // The connection is taken while it is still silent, so its frame comes through the loop.
        SocketWakeUps accepted;
        ASSERT_TRUE(pumpUntil([&] { return accepted.count > 0; }));
    }
    const std::string late = frame(1, 4, "late");
    ASSERT_EQ(::send(peer, late.data(), late.size(), MSG_NOSIGNAL), ssize_t(late.size()));
    ASSERT_TRUE(pumpUntil([&] { return wakeUpsInHandler >= 0; }));
    EXPECT_LE(wakeUpsInHandler, 1) << "the hung-up connection kept waking the handler's loop";
    if (peer >= 0)
        ::close(peer);
}

} // namespace
