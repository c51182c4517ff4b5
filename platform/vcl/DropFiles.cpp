// File drops: an event filter on the window's widget that takes drags of local file addresses.
#include "platform/vcl/DropFiles.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/ThreadMessages.h"
#include "platform/win32/WindowRegistry.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// The local files of a drag; empty when it carries none (or anything that is not a local file).
std::vector<std::string> localFiles(const QMimeData* data)
{
    // All or nothing: one address that is not a local file, or one unusable path, rejects the
    // whole drag.
    std::vector<std::string> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        const QByteArray path = url.toLocalFile().toUtf8();
        // A name with a zero byte cannot be a file name.
        if (path.isEmpty() || path.contains('\0'))
            return {};
        files.emplace_back(path.constData(), std::size_t(path.size()));
    }
    return files;
}

class FileDropFilter : public QObject {
public:
    explicit FileDropFilter(HWND window) : window_(window) {}

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Drag enter and move are accepted as a copy only when the drag carries local files.
        // Returning true keeps the widget's own drag handling from seeing these events.
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* d = static_cast<QDropEvent*>(e);
            if (localFiles(d->mimeData()).empty()) {
                d->ignore();
            } else {
                d->setDropAction(Qt::CopyAction);
                d->accept();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            std::vector<std::string> files = localFiles(d->mimeData());
            if (files.empty()) {
                d->ignore();
                return true;
            }
            d->setDropAction(Qt::CopyAction);
            d->accept();
            // watched is the widget that DragAcceptFiles put the filter on. The drop position is
            // mapped from that widget's coordinates to the screen, and DragQueryPoint later maps
            // it back to the client.
            const QPoint at = static_cast<QWidget*>(watched)->mapToGlobal(d->position().toPoint());
            // The new list goes with the posted message, and the receiver must hand it to
            // DragFinish. When posting fails nobody else holds it, so it is deleted here.
            auto* drop = new DropFileList{std::move(files), TPoint(at.x(), at.y()), window_};
            if (!PostMessage(window_, WM_DROPFILES, WPARAM(reinterpret_cast<std::uintptr_t>(drop)), 0))
                delete drop;
            return true;
        }
        default:
            // Every other event passes through to the widget.
            return false;
        }
    }

private:
    HWND window_;
};

// Maps each window to its one installed filter. The map is allocated on first use and never
// deleted.
std::map<HWND, FileDropFilter*>& filters()
{
    static auto* m = new std::map<HWND, FileDropFilter*>;
    return *m;
}

} // namespace

// Accepting does nothing when the window has no widget or already has a filter, so repeated calls
// never stack filters. Refusing takes the filter off the widget if the widget still exists, and
// deletes the filter either way.
void DragAcceptFiles(HWND window, bool accept)
{
    QWidget* w = windowWidget(window);
    auto it = filters().find(window);
    if (accept) {
        if (!w || it != filters().end())
            return;
        auto* filter = new FileDropFilter(window);
        w->installEventFilter(filter);
        w->setAcceptDrops(true);
        filters()[window] = filter;
        return;
    }
    if (it == filters().end())
        return;
    if (w) {
        w->removeEventFilter(it->second);
        w->setAcceptDrops(false);
    }
    delete it->second;
    filters().erase(it);
}

// With size 4 and the name "ab.txt", 3 bytes ("ab.") and a zero are written and 3 is returned.
// With size 0 nothing is written and 0 is returned.
unsigned DragQueryFile(HDROP drop, unsigned index, char* buffer, unsigned size)
{
    if (!drop)
        return 0;
    if (index == 0xFFFFFFFFu)
        return unsigned(drop->files.size());
    if (index >= drop->files.size())
        return 0;
    const std::string& name = drop->files[index];
    if (!buffer)
        return unsigned(name.size());
    if (size == 0)
        return 0;
    const std::size_t n = std::min<std::size_t>(name.size(), size - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return unsigned(n);
}

// The stored screen point is converted to the window's client coordinates. point is written only
// when the conversion succeeds.
bool DragQueryPoint(HDROP drop, TPoint* point)
{
    if (!drop || !point)
        return false;
    TPoint at = drop->screenPoint;
    if (!ScreenToClient(drop->window, &at))
        return false;
    *point = at;
    return true;
}

// A null handle is allowed: deleting a null pointer does nothing.
void DragFinish(HDROP drop)
{
    delete drop;
}
