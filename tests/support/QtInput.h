// Synthetic mouse input for widget tests: events sent straight to a widget, whether or not its
// window is shown (QTest's button-less moves only move the system pointer).
#pragma once
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace pmtest {

inline void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::NoButton,
                      Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, held, mods);
    QApplication::sendEvent(w, &e);
}

inline void mouseMove(QWidget* w, QPoint pos, Qt::MouseButtons held = Qt::NoButton)
{
    sendMouse(w, QEvent::MouseMove, pos, Qt::NoButton, held);
}
inline void mousePress(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                       Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    sendMouse(w, QEvent::MouseButtonPress, pos, button, button, mods);
}
inline void mouseRelease(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(w, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

} // namespace pmtest
