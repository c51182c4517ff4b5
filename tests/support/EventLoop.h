// Running the main thread's event loop in tests until a condition holds, within a bound.
#pragma once
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>

namespace pmtest {

// Runs the event loop until done() holds or ms pass; answers done(). done() is called until it
// first holds and not again, so it may consume what it looks at.
inline bool pumpUntil(const std::function<bool()>& done, int ms = 5000)
{
    bool reached = done();
    if (reached)
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (!reached && (reached = done()))
            loop.quit();
    });
    check.start(2);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return reached;
}

} // namespace pmtest
