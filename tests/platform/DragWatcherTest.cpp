// A drop source hears of every change of keys, buttons, target and effect during a drag, and its
// answers decide whether the drag goes on. (Qt's offscreen platform runs no drag loop, so the
// watcher that DoDragDrop puts in front of Qt's drag is fed the drag's input here directly.)
#include "platform/win32/DragWatcher.h"
#include "platform/win32/QtApplication.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Answers as the system's drop sources do (Escape cancels, no left button drops), except that it
// may be told to keep going when the button is let go; records every call.
class RecordingSource : public IDropSource {
public:
    std::vector<std::string> calls;
    bool continueOnRelease = false;
    HRESULT QueryInterface(InterfaceId, void**) override { return E_NOINTERFACE; }
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    HRESULT QueryContinueDrag(bool escape, std::uint32_t keys) override
    {
        calls.push_back((escape ? "query esc " : "query ") + std::to_string(keys));
        if (escape)
            return DRAGDROP_S_CANCEL;
        if (!(keys & KEY_LBUTTON))
            return continueOnRelease ? S_OK : DRAGDROP_S_DROP;
        return S_OK;
    }
    HRESULT GiveFeedback(std::uint32_t effect) override
    {
        calls.push_back("feedback " + std::to_string(effect));
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }
};

// Sends an event through the watcher as the drag's input; answers whether it went no further.
bool feed(DragWatcher& w, QEvent&& e)
{
    struct Probe : QObject {
        bool reached = false;
        bool event(QEvent*) override { return reached = true; }
    } p;
    p.installEventFilter(&w);
    QCoreApplication::sendEvent(&p, &e);
    return !p.reached;
}

QKeyEvent key(QEvent::Type t, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    return QKeyEvent(t, k, mods);
}

QMouseEvent mouse(QEvent::Type t, Qt::MouseButton b, Qt::MouseButtons held)
{
    return QMouseEvent(t, QPointF(5, 5), QPointF(5, 5), b, held, Qt::NoModifier);
}

} // namespace

TEST(DragFeedback, TheSourceIsAskedOnEveryChangeOfKeysButtonsAndTarget)
{
    ASSERT_TRUE(ensureQtApplication());
    RecordingSource source;
    DragWatcher w(&source, KEY_LBUTTON);
    const auto L = std::to_string(KEY_LBUTTON);

    w.targetChanged();   // over a target
    w.actionChanged(Qt::CopyAction);
    w.actionChanged(Qt::CopyAction);   // no change, no call
    EXPECT_EQ(source.calls, (std::vector<std::string>{"query " + L, "feedback 0", "feedback 1"}));

    source.calls.clear();
    EXPECT_FALSE(feed(w, key(QEvent::KeyPress, Qt::Key_Control)));   // the state before the key
    EXPECT_FALSE(feed(w, key(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier)));   // no change
    EXPECT_FALSE(feed(w, key(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier)));
    const auto LC = std::to_string(KEY_LBUTTON | KEY_CONTROL);
    EXPECT_EQ(source.calls, (std::vector<std::string>{"query " + LC, "feedback 1", "query " + L, "feedback 1"}));

    // Another button pressed and let go while the left one holds the drag: asked each time, and
    // the release of the other button drops nothing.
    source.calls.clear();
    EXPECT_FALSE(feed(w, mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton)));
    EXPECT_TRUE(feed(w, mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::LeftButton)));
    EXPECT_EQ(source.calls, (std::vector<std::string>{"query " + std::to_string(KEY_LBUTTON | KEY_RBUTTON), "query " + L}));

    // Escape: the source cancels, and Qt's drag never sees the key.
    source.calls.clear();
    EXPECT_TRUE(feed(w, key(QEvent::KeyPress, Qt::Key_Escape)));
    EXPECT_EQ(source.calls, (std::vector<std::string>{"query esc " + L}));
    EXPECT_TRUE(w.cancelledBySource);
}

TEST(DragFeedback, TheReleaseDropsOnlyWhenTheSourceSaysSo)
{
    ASSERT_TRUE(ensureQtApplication());
    RecordingSource dropping;
    DragWatcher a(&dropping, KEY_LBUTTON);
    EXPECT_FALSE(feed(a, mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton))) << "on to Qt's drop";
    EXPECT_EQ(dropping.calls, (std::vector<std::string>{"query 0"}));
    EXPECT_FALSE(a.cancelledBySource);

    RecordingSource going;
    going.continueOnRelease = true;
    DragWatcher b(&going, KEY_LBUTTON);
    EXPECT_TRUE(feed(b, mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton))) << "the drag goes on";
    EXPECT_FALSE(b.cancelledBySource);
}
