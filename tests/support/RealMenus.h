// Real menus (QMenu popups) driven as a user drives them, through the popup's own window.
#pragma once
#include "platform/vcl/Menus.h"
#include "tests/support/WindowInput.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <functional>
#include <vector>

namespace pmtest {

// Drives the real menus (QMenu popups) the way a user does, through the popup's own window: each
// step waits for a menu to open that no earlier step saw, runs its input there and records the
// menu's entries. A menu still open when no step is left, or a step that waits too long, is
// closed, so that a fault fails the test instead of hanging it.
class RealMenus {
public:
    RealMenus() : previous(pmvcl::setRealMenusWithoutUser(true))
    {
        QObject::connect(&poll, &QTimer::timeout, [this] { tick(); });
        poll.start(1);
    }
    ~RealMenus() { pmvcl::setRealMenusWithoutUser(previous); }
    void then(std::function<void(QMenu&)> step) { steps.push_back(std::move(step)); }
    // A key typed on a window that opens a menu, then the keys typed in each menu that opens, in
    // order (one list per menu).
    struct ByKeys {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::vector<std::vector<Qt::Key>> inMenus;
    };
    // Types them: a step per menu that opens, then the key on the window.
    void type(TWinControl& window, const ByKeys& keys)
    {
        for (const std::vector<Qt::Key>& inMenu : keys.inMenus)
            then([inMenu](QMenu& m) {
                for (Qt::Key k : inMenu)
                    QTest::keyClick(m.windowHandle(), k);
            });
        pmtest::keyClick(window, keys.key, keys.mods);
    }
    // The entries' texts of every menu a step ran in, in order.
    std::vector<std::vector<QString>> seen;
    bool timedOut = false;

    static QPoint inMenu(QMenu& menu, TWinControl& window, int x, int y)
    {
        return menu.mapFromGlobal(pmtest::windowOf(window)->mapToGlobal(QPoint(x, y)));
    }

private:
    void tick()
    {
        // A menu that opens anew is a new object (maybe at the old one's address): each is
        // marked once it is handled.
        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!open || open->property("pmHandled").toBool()) {
            if (open && ++waited > 3000) {
                timedOut = true;
                open->close();
            }
            return;
        }
        open->setProperty("pmHandled", true);
        waited = 0;
        std::vector<QString> texts;
        for (QAction* a : open->actions())
            texts.push_back(a->text());
        seen.push_back(texts);
        if (next < steps.size())
            steps[next++](*open);
        else
            open->close();
    }
    bool previous;
    QTimer poll;
    int waited = 0;
    std::size_t next = 0;
    std::vector<std::function<void(QMenu&)>> steps;
};

} // namespace pmtest
