// Screen copies, the active window, the cursor and global hot keys on X11.
#include "platform/win32/ScreenCapture.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace pmwin32 {

namespace {

struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The application's X connection, or null when it does not run on X11.
xcb_connection_t* xConnection()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* c)
{
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    return it.rem ? it.data->root : XCB_NONE;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : XCB_NONE;
}

// Up to count 32-bit values of a property; how many were read.
int readCardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                  std::uint32_t* out, int count)
{
    if (property == XCB_NONE)
        return 0;
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, std::uint32_t(count)), nullptr));
    if (!r || r->format != 32 || r->type != type)
        return 0;
    const int n = std::min(count, xcb_get_property_value_length(r.get()) / 4);
    std::memcpy(out, xcb_get_property_value(r.get()), std::size_t(n) * 4);
    return n;
}

// The window's ancestor that is a child of the root (itself when it is one).
xcb_window_t topLevelOf(xcb_connection_t* c, xcb_window_t window, xcb_window_t root)
{
    for (int depth = 0; depth < 64 && window != XCB_NONE; ++depth) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree)
            return XCB_NONE;
        if (tree->parent == root || tree->parent == XCB_NONE)
            return window;
        window = tree->parent;
    }
    return XCB_NONE;
}

// The window's rectangle in root coordinates (its border not counted).
bool rootRect(xcb_connection_t* c, xcb_window_t window, xcb_window_t root, ScreenRect& rect)
{
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    Reply<xcb_translate_coordinates_reply_t> t(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr));
    if (!g || !t)
        return false;
    rect = {t->dst_x, t->dst_y, t->dst_x + g->width, t->dst_y + g->height};
    return true;
}

// Whether the window shows on the screen: mapped with all its ancestors, and with pixels of its
// own. A window that is minimized, hidden or only takes input has nothing to capture.
bool showsOnScreen(xcb_connection_t* c, xcb_window_t window)
{
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE && a->_class != XCB_WINDOW_CLASS_INPUT_ONLY;
}

} // namespace

bool foregroundWindowRects(ScreenRect& frame, ScreenRect& client)
{
    xcb_connection_t* c = xConnection();
    if (!c)
        return false;
    const xcb_window_t root = rootWindow(c);
    std::uint32_t active = XCB_NONE;
    if (readCardinals(c, root, atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, &active, 1) != 1 || active == XCB_NONE) {
        // Without a window manager that names it: the top level of the window with the focus.
        Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus->focus == root)
            return false;
        active = topLevelOf(c, focus->focus, root);
    }
    if (active == XCB_NONE || !showsOnScreen(c, active) || !rootRect(c, active, root, client))
        return false;
    std::uint32_t extents[4] = {0, 0, 0, 0};   // left, right, top, bottom
    if (readCardinals(c, active, atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, extents, 4) == 4) {
        for (std::uint32_t& e : extents)
            e = std::min<std::uint32_t>(e, 4096);
        frame = {client.left - int(extents[0]), client.top - int(extents[2]), client.right + int(extents[1]),
                 client.bottom + int(extents[3])};
        return true;
    }
    // A frame the window manager made by reparenting, else none.
    const xcb_window_t top = topLevelOf(c, active, root);
    if (top == XCB_NONE || top == active || !rootRect(c, top, root, frame))
        frame = client;
    return true;
}

namespace {

// Rectangles whose copy would be empty or absurdly large give none.
bool copyableRect(const ScreenRect& rect)
{
    return rect.width() > 0 && rect.height() > 0 && std::int64_t(rect.width()) * rect.height() <= (std::int64_t(1) << 28);
}

} // namespace

bool copyScreenRect(const ScreenRect& rect, std::vector<std::uint32_t>& pixels)
{
    if (!copyableRect(rect))
        return false;
    std::vector<std::uint32_t> copy(std::size_t(rect.width()) * std::size_t(rect.height()));
    if (!copyScreenRect(rect, copy.data(), std::size_t(rect.width())))
        return false;
    pixels = std::move(copy);
    return true;
}

bool copyScreenRect(const ScreenRect& rect, std::uint32_t* pixels, std::size_t stride)
{
    if (!pixels || !xConnection() || !copyableRect(rect) || stride < std::size_t(rect.width()))
        return false;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    // The part of the rectangle on the screen; the rest is black, as a copy from outside the
    // screen gives on Windows.
    const QRect wanted(rect.left, rect.top, rect.width(), rect.height());
    const QRect onScreen = wanted.intersected(screen->virtualGeometry());
    QImage image;
    if (!onScreen.isEmpty()) {
        // A screen already in this format (24-bit X) comes through without a copy.
        image = screen->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height())
                    .toImage()
                    .convertToFormat(QImage::Format_RGB32);
        if (image.isNull())
            return false;
    }
    const int width = rect.width();
    const int w = onScreen.isEmpty() ? 0 : std::min(image.width(), onScreen.width());
    const int h = onScreen.isEmpty() ? 0 : std::min(image.height(), onScreen.height());
    const int dx = onScreen.isEmpty() ? 0 : onScreen.x() - rect.left;
    const int dy = onScreen.isEmpty() ? 0 : onScreen.y() - rect.top;
    // Each word is written once: black beside and around the copy, the screen's pixels inside.
    for (int y = 0; y < rect.height(); ++y) {
        std::uint32_t* dst = pixels + std::size_t(y) * stride;
        if (y < dy || y >= dy + h) {
            std::fill(dst, dst + width, 0xFF000000u);
            continue;
        }
        const auto* src = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y - dy));
        std::fill(dst, dst + dx, 0xFF000000u);
        for (int x = 0; x < w; ++x)
            dst[dx + x] = src[x] | 0xFF000000u;
        std::fill(dst + dx + w, dst + width, 0xFF000000u);
    }
    return true;
}

bool currentCursorImage(CursorImage& cursor)
{
    xcb_connection_t* c = xConnection();
    if (!c)
        return false;
    static bool versionAsked = false;
    if (!versionAsked) {
        // The extension answers only clients that said which version they speak.
        Reply<xcb_xfixes_query_version_reply_t> v(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
        if (!v)
            return false;
        versionAsked = true;
    }
    Reply<xcb_xfixes_get_cursor_image_reply_t> r(
        xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr));
    if (!r)
        return false;
    const int count = xcb_xfixes_get_cursor_image_cursor_image_length(r.get());
    if (count != int(r->width) * int(r->height))
        return false;
    const std::uint32_t* image = xcb_xfixes_get_cursor_image_cursor_image(r.get());
    cursor.width = r->width;
    cursor.height = r->height;
    cursor.hotX = r->xhot;
    cursor.hotY = r->yhot;
    cursor.x = r->x;
    cursor.y = r->y;
    cursor.pixels.assign(image, image + count);
    return true;
}

namespace {

constexpr std::uint16_t kLockVariants[4] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

struct Grab {
    xcb_keycode_t keycode;
    std::uint16_t modifiers;
    std::function<void(int)> onPress;
};

// Presses of grabbed keys, which arrive on the root window and so at no window of Qt's.
class GlobalKeyFilter : public QAbstractNativeEventFilter {
public:
    std::map<int, Grab> grabs;
    xcb_window_t root = XCB_NONE;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        if ((e->response_type & 0x7F) != XCB_KEY_PRESS)
            return false;
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        if (key->event != root)
            return false;
        const std::uint16_t state = key->state & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
        for (auto& [id, grab] : grabs)
            if (grab.keycode == key->detail && grab.modifiers == state) {
                // Called through a copy: the callback may release this very grab.
                const std::function<void(int)> call = grab.onPress;
                const int which = id;
                call(which);
                return true;
            }
        return false;
    }
};

GlobalKeyFilter* keyFilter()
{
    static GlobalKeyFilter* filter = nullptr;
    if (!filter) {
        filter = new GlobalKeyFilter;
        QCoreApplication::instance()->installNativeEventFilter(filter);
    }
    return filter;
}

// The first key code that gives the key symbol, 0 when none does.
xcb_keycode_t keycodeOf(xcb_connection_t* c, std::uint32_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, xcb_keycode_t(first), std::uint8_t(count)), nullptr));
    if (!map || map->keysyms_per_keycode == 0)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(map.get());
    for (int i = 0; i < length; ++i)
        if (syms[i] == keysym)
            return xcb_keycode_t(first + i / map->keysyms_per_keycode);
    return 0;
}

void ungrab(xcb_connection_t* c, xcb_window_t root, const Grab& g, int variants)
{
    for (int i = 0; i < variants; ++i)
        xcb_ungrab_key(c, g.keycode, root, std::uint16_t(g.modifiers | kLockVariants[i]));
    xcb_flush(c);
}

} // namespace

bool grabGlobalKey(int id, unsigned modifiers, unsigned virtualKey, std::function<void(int)> onPress)
{
    xcb_connection_t* c = xConnection();
    if (!c || virtualKey < 0x70 || virtualKey > 0x87 || !onPress)
        return false;
    GlobalKeyFilter* filter = keyFilter();
    if (filter->grabs.count(id))
        return false;
    constexpr std::uint32_t kF1 = 0xFFBE;   // XK_F1; F2.. follow it
    Grab g{keycodeOf(c, kF1 + (virtualKey - 0x70)), 0, std::move(onPress)};
    if (g.keycode == 0)
        return false;
    if (modifiers & kHotKeyAlt)
        g.modifiers |= XCB_MOD_MASK_1;
    if (modifiers & kHotKeyControl)
        g.modifiers |= XCB_MOD_MASK_CONTROL;
    if (modifiers & kHotKeyShift)
        g.modifiers |= XCB_MOD_MASK_SHIFT;
    const xcb_window_t root = rootWindow(c);
    filter->root = root;
    for (int i = 0; i < 4; ++i) {
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(c, 1, root, std::uint16_t(g.modifiers | kLockVariants[i]),
                                                              g.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            // Another client holds the combination: none of ours stays.
            std::free(error);
            ungrab(c, root, g, i);
            return false;
        }
    }
    filter->grabs.emplace(id, std::move(g));
    return true;
}

bool releaseGlobalKey(int id)
{
    xcb_connection_t* c = xConnection();
    if (!c)
        return false;
    GlobalKeyFilter* filter = keyFilter();
    const auto it = filter->grabs.find(id);
    if (it == filter->grabs.end())
        return false;
    ungrab(c, filter->root, it->second, 4);
    filter->grabs.erase(it);
    return true;
}

} // namespace pmwin32
