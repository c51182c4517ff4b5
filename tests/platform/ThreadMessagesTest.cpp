// Messages from work threads to windows on the main thread.
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Paint.h"
#include "platform/vcl/ThreadMessages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr unsigned WM_STEP = WM_APP + 1;
constexpr unsigned WM_ASK = WM_APP + 2;

// Records the messages it gets, and on which thread; answers WM_ASK with twice its WParam.
class Receiver : public TCustomControl {
public:
    std::vector<std::pair<WPARAM, LPARAM>> steps;
    std::vector<WPARAM> asks;
    std::vector<TRect> paints;
    bool offMainThread = false;
    std::function<void()> onStep;

protected:
    void WndProc(TMessage& m) override
    {
        if (m.Msg == WM_STEP || m.Msg == WM_ASK) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                offMainThread = true;
        }
        if (m.Msg == WM_STEP) {
            steps.emplace_back(m.WParam, m.LParam);
            if (onStep)
                onStep();
            return;
        }
        if (m.Msg == WM_PAINT) {
            PAINTSTRUCT ps;
            BeginPaint(Handle(), &ps);
            paints.push_back(ps.rcPaint);
            EndPaint(Handle(), &ps);
            return;
        }
        if (m.Msg == WM_ASK) {
            asks.push_back(m.WParam);
            m.Result = LRESULT(m.WParam * 2);
            return;
        }
        TCustomControl::WndProc(m);
    }
};

// Runs the main thread's loop until done is set (bounded, so that a fault fails instead of hanging).
void pumpUntil(const std::atomic<bool>& done)
{
    QDeadlineTimer limit(10000);
    while (!done && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
}

} // namespace

TEST(ThreadMessages, PostsFromEachThreadArriveInOrderAndSendsAnswer)
{
    Receiver r;
    const HWND h = r.Handle();
    std::atomic<int> finished{0};
    std::atomic<bool> allDone{false};
    std::vector<LRESULT> answers(2);
    auto work = [&](int thread) {
        for (int i = 0; i < 50; ++i)
            PostMessage(h, WM_STEP, WPARAM(thread), LPARAM(i));
        answers[thread] = SendMessage(h, WM_ASK, WPARAM(10 + thread), 0);
        if (++finished == 2)
            allDone = true;
    };
    std::thread a(work, 0), b(work, 1);
    pumpUntil(allDone);
    a.join();
    b.join();
    QCoreApplication::processEvents();

    EXPECT_FALSE(r.offMainThread) << "every message is handled on the main thread";
    EXPECT_EQ(answers[0], 20);
    EXPECT_EQ(answers[1], 22);
    ASSERT_EQ(r.steps.size(), 100u);
    int next[2] = {0, 0};
    for (const auto& [thread, i] : r.steps) {
        ASSERT_LT(thread, 2u);
        EXPECT_EQ(i, next[thread]++) << "thread " << thread;
    }
}

TEST(ThreadMessages, SentMessagesAreHandledInsideANestedLoopAndWindowsMayGo)
{
    auto r = std::make_unique<Receiver>();
    const HWND h = r->Handle();
    std::atomic<bool> workerDone{false};
    LRESULT answer = -1;
    LRESULT afterDestroy = -1;
    std::atomic<bool> inStep{false};
    std::thread worker;
    // The posted message's handler runs a message loop of its own (a modal dialog would) while
    // a work thread sends; the sent message is handled inside that loop.
    r->onStep = [&] {
        if (inStep.exchange(true))
            return;
        worker = std::thread([&] { answer = SendMessage(h, WM_ASK, 21, 0); workerDone = true; });
        pumpUntil(workerDone);
    };
    ASSERT_TRUE(PostMessage(h, WM_STEP, 0, 0));
    QDeadlineTimer limit(10000);
    while (!inStep && !limit.hasExpired())
        QCoreApplication::processEvents();
    worker.join();
    EXPECT_EQ(answer, 42);

    // A message for a window that is gone: posted ones are dropped, sent ones answer 0.
    PostMessage(h, WM_STEP, 1, 1);
    const std::size_t stepsBefore = r->steps.size();
    r.reset();
    std::atomic<bool> done{false};
    std::thread late([&] { afterDestroy = SendMessage(h, WM_ASK, 5, 0); done = true; });
    pumpUntil(done);
    late.join();
    EXPECT_EQ(afterDestroy, 0);
    EXPECT_EQ(stepsBefore, 1u);
    EXPECT_FALSE(PostMessage(0, WM_STEP, 0, 0));
}

TEST(ThreadMessages, AWorkThreadInvalidatesAndTheMainThreadPaints)
{
    TForm form;
    form.SetBounds(0, 0, 60, 40);
    Receiver view;
    view.SetBounds(0, 0, 60, 40);
    view.SetParent(&form);
    form.Show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    ASSERT_FALSE(GetUpdateRect(view.Handle(), nullptr, false));

    std::atomic<bool> done{false};
    std::thread renderer([&] {
        TRect r(5, 5, 25, 15);
        InvalidateRect(view.Handle(), &r, false);
        done = true;
    });
    renderer.join();
    view.paints.clear();
    EXPECT_FALSE(GetUpdateRect(view.Handle(), nullptr, false)) << "the main thread takes it from its loop";
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(view.paints, std::vector<TRect>{TRect(5, 5, 25, 15)});
}

// Run by the test below in a child process, whose main loop it ends.
TEST(ThreadMessages, DISABLED_SendsAfterTheMainLoopEnded)
{
    Receiver r;
    const HWND h = r.Handle();
    PostMessage(h, WM_STEP, 0, 0);   // the queue exists before the loop runs
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    // Nobody handles messages any more: a sender gets 0 at once instead of waiting for ever.
    LRESULT answer = -1;
    std::thread late([&] { answer = SendMessage(h, WM_ASK, 5, 0); });
    late.join();
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(r.asks.empty());
}

TEST(ThreadMessages, SendsAfterTheMainLoopEndedAnswerAtOnce)
{
    const pmtest::ChildRun run = pmtest::runTestInChild("ThreadMessages.DISABLED_SendsAfterTheMainLoopEnded", {});
    EXPECT_TRUE(run.passed()) << run.output;
}
