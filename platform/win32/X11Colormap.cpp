// Every native window the program creates on an X server gets the screen's default colormap when
// it uses the screen's default visual.
#include "platform/win32/X11Colormap.h"

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// The screen whose root window is root.
const xcb_screen_t* screenOfRoot(xcb_connection_t* c, xcb_window_t root)
{
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it))
        if (it.data->root == root)
            return it.data;
    return nullptr;
}

void useDefaultColormap(xcb_connection_t* c, xcb_window_t window)
{
    // Both questions go out before the first answer is awaited.
    const xcb_get_geometry_cookie_t geometryAsked = xcb_get_geometry(c, window);
    const xcb_get_window_attributes_cookie_t attrsAsked = xcb_get_window_attributes(c, window);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, geometryAsked, nullptr);
    xcb_get_window_attributes_reply_t* attrs = xcb_get_window_attributes_reply(c, attrsAsked, nullptr);
    if (geometry && attrs && attrs->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT) {
        const xcb_screen_t* screen = screenOfRoot(c, geometry->root);
        // Only a window of the screen's own visual may take the screen's colormap.
        if (screen && attrs->visual == screen->root_visual && attrs->colormap != screen->default_colormap) {
            const uint32_t colormap = screen->default_colormap;
            xcb_change_window_attributes(c, window, XCB_CW_COLORMAP, &colormap);
            xcb_flush(c);
        }
    }
    std::free(geometry);
    std::free(attrs);
}

class ColormapWatch : public QObject {
public:
    explicit ColormapWatch(xcb_connection_t* c) : QObject(qApp), connection_(c) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Sent to a window right after its native window was made, before it is shown.
        if (e->type() == QEvent::PlatformSurface
            && static_cast<QPlatformSurfaceEvent*>(e)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated)
            if (auto* window = qobject_cast<QWindow*>(watched))
                if (window->type() != Qt::ForeignWindow)   // another program's window stays as it is
                    useDefaultColormap(connection_, xcb_window_t(window->winId()));
        return false;
    }

private:
    xcb_connection_t* connection_;
};

} // namespace

void useDefaultColormapOnX11()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    static ColormapWatch* watch = nullptr;
    if (watch)
        return;
    watch = new ColormapWatch(x11->connection());
    app->installEventFilter(watch);
}
