/*
 * Watches for an Escape press by installing an application-wide event filter for as long as the
 * watch exists. The filter holds a reference to the watch's flag and sets it on an Escape key
 * press or shortcut override. pumpEvents delivers queued input so the filter can see the key.
 * Without an application instance no filter is installed, and seen stays false.
 */
#include "platform/vcl/EscapeWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

class EscapeWatch::Filter : public QObject {
public:
    explicit Filter(bool& seen) : seen_(seen) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            seen_ = true;
        // The event passes on unchanged, so Escape still reaches its usual target.
        return QObject::eventFilter(watched, event);
    }

private:
    bool& seen_;
};

EscapeWatch::EscapeWatch()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        filter_ = new Filter(seen_);
        app->installEventFilter(filter_);
    }
}

EscapeWatch::~EscapeWatch()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(filter_);
    delete filter_;
}

void EscapeWatch::pumpEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}
