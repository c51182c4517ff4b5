// Windows reached from other processes: copy-data requests through the window procedure on the
// main thread, showing and raising by handle, handles that cannot meet another process's, and a
// process that calls its own window instead of sending to it.
#include "platform/vcl/ProcessWindows.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/ThreadMessages.h"
#include "platform/win32/CopyData.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using pmtest::ChildProcess;
using pmtest::pumpUntil;

// A form that records each WM_COPYDATA it gets and answers the payload's length plus 1000.
class RecordingForm : public TForm {
public:
    // One record per copy-data message: the sender's WPARAM, the dwData code, the payload copied
    // out by cbData bytes so it outlives the message, and whether the handler ran on the Qt
    // application's thread.
    struct Got {
        WPARAM wParam;
        std::uintptr_t code;
        std::string payload;
        bool onMainThread;
    };
    // Records are appended in arrival order, and the tests read them by index.
    std::vector<Got> got;

protected:
    // Copy-data messages stop here and are answered with 1000 plus the payload length, so a sender
    // can see its length arrived (for example, "own" answers 1003). Every other message goes on to
    // TForm::WndProc so the form keeps working as usual.
    void WndProc(TMessage& m) override
    {
        if (m.Msg == WM_COPYDATA) {
            const auto* r = reinterpret_cast<const COPYDATASTRUCT*>(m.LParam);
            // The payload is built with an explicit length, so an empty payload records "" and
            // bytes after a NUL are kept.
            got.push_back({m.WParam, r->dwData, std::string(static_cast<const char*>(r->lpData), r->cbData),
                           QThread::currentThread() == QCoreApplication::instance()->thread()});
            m.Result = LRESULT(1000 + r->cbData);
            return;
        }
        TForm::WndProc(m);
    }
};

// Wraps the payload in a COPYDATASTRUCT on this frame, pointing at the string's own bytes, and
// returns whatever the window answers.
LRESULT sendRecord(HWND window, WPARAM from, std::uintptr_t code, const std::string& payload)
{
    COPYDATASTRUCT r;
    r.dwData = code;
    r.cbData = std::uint32_t(payload.size());
    r.lpData = const_cast<char*>(payload.data());
    return SendMessage(window, WM_COPYDATA, from, LPARAM(&r));
}

// The ";" after each answer lets several answers be joined and compared as one string; for
// example, 1027 becomes "1027;".
std::string asText(LRESULT v)
{
    return std::to_string(v) + ";";
}

// Each test gets its own XDG_RUNTIME_DIR inside a scratch folder. The scratch member is declared
// first, so the folder exists before the variable is set and is removed only after the variable is
// restored.
class ProcessWindows : public ::testing::Test {
protected:
    pmtest::ScratchDir scratch;
    pmtest::ScopedEnv runtime{"XDG_RUNTIME_DIR", scratch.path()};
};

// Publishing gives a handle distinct from Handle(), returns the same handle when repeated, and
// maps back to the form through both FindControl and publicHandle.
TEST_F(ProcessWindows, CopyDataFromAnotherProcessArrivesThroughTheWindowProcedure)
{
    RecordingForm form;
    const HWND published = pmvcl::publishWindow(&form);
    ASSERT_NE(published, 0u);
    EXPECT_NE(published, form.Handle()) << "the process's own count never travels";
    EXPECT_EQ(pmvcl::publishWindow(&form), published) << "published once";
    EXPECT_EQ(FindControl(published), &form);
    EXPECT_EQ(pmvcl::publicHandle(&form), published);

    // This path has 27 characters, so the first answer is 1027 and the report reads "1027;1000;".
    const std::string path = "/home/user/Pictures/a b.jpg";
    // The child runs this lambda and writes its joined answers to the report descriptor.
    ChildProcess sender([&](int report) {
        std::string answers = asText(sendRecord(published, 0x1234, 1, path));
        answers += asText(sendRecord(published, 0, 100, ""));
        ChildProcess::report(report, answers);
        return 0;
    });
    // The records are handled on this side only while events are pumped, so the test waits for
    // both before it reads the child's report.
    ASSERT_TRUE(pumpUntil([&] { return form.got.size() == 2; }));
    const std::string expected = asText(LRESULT(1000 + path.size())) + asText(1000);
    EXPECT_EQ(sender.readReport(expected.size()), expected);
    EXPECT_EQ(form.got[0].code, 1u);
    EXPECT_EQ(form.got[0].payload, path);
    EXPECT_EQ(form.got[0].wParam, 0x1234u) << "the sender's window travels along";
    EXPECT_TRUE(form.got[0].onMainThread);
    EXPECT_EQ(form.got[1].code, 100u);
    EXPECT_EQ(form.got[1].payload, "");
}

// Both handles reach the window procedure directly, with no event pumping: "own" answers 1003 and
// "x" answers 1001.
TEST_F(ProcessWindows, OwnWindowsAreCalledUnderEitherHandle)
{
    RecordingForm form;
    const HWND published = pmvcl::publishWindow(&form);
    ASSERT_NE(published, 0u);
    // Without the event loop: a send through the socket to ourselves could not be answered.
    EXPECT_EQ(sendRecord(published, 0, 2, "own"), 1003);
    EXPECT_EQ(sendRecord(form.Handle(), 0, 2, "x"), 1001);
    ASSERT_EQ(form.got.size(), 2u);
    EXPECT_EQ(form.got[0].payload, "own");
}

// A hidden form is shown and raised by another process through the published handle alone.
TEST_F(ProcessWindows, AnotherProcessShowsAndRaisesThePublishedWindow)
{
    RecordingForm form;
    const HWND published = pmvcl::publishWindow(&form);
    ASSERT_NE(published, 0u);
    ASSERT_FALSE(form.Visible());
    ChildProcess sender([&](int report) {
        const bool shown = ShowWindow(published, SW_SHOW);
        const bool raised = SetForegroundWindow(published);
        ChildProcess::report(report, std::string(shown ? "S" : "s") + (raised ? "R" : "r"));
        return 0;
    });
    // Events are pumped until the child ends, so both requests are handled before the form's state
    // is checked.
    ASSERT_TRUE(pumpUntil([&] { return sender.hasEnded(); }));
    EXPECT_EQ(sender.readReport(2), "SR") << "both reached the window";
    EXPECT_TRUE(form.Visible());
    EXPECT_TRUE(form.got.empty()) << "neither is a copy-data request";
}

// Destroying the form unregisters its published handle and removes its socket file. A later send
// from another process then answers 0.
TEST_F(ProcessWindows, DestroyedWindowTakesItsHandleAndSocketAlong)
{
    auto form = std::make_unique<RecordingForm>();
    const HWND published = pmvcl::publishWindow(form.get());
    ASSERT_NE(published, 0u);
    // lstat checks the socket entry itself, not whatever it might point to.
    const std::string socket = pmwin32::copyDataSocketPath(published);
    struct stat st;
    ASSERT_EQ(::lstat(socket.c_str(), &st), 0);
    form.reset();
    EXPECT_EQ(FindControl(published), nullptr);
    EXPECT_NE(::lstat(socket.c_str(), &st), 0);
    ChildProcess sender([&](int report) {
        ChildProcess::report(report, asText(sendRecord(published, 0, 1, "late")));
        return 0;
    });
    EXPECT_EQ(sender.readReport(2), "0;");
}

} // namespace
