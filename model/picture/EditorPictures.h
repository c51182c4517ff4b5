// Pictures a skin editor or a dialog-template editor asked the editor to open. The template
// editor's picture reports the rectangle drawn on it and its activation back to the host window.
#pragma once
#include "model/picture/Picture.h"
#include "platform/vcl/VclTypes.h"

namespace PM {

class GcEditorPicture : public Picture {
public:
    explicit GcEditorPicture(GSize size) : Picture(size) {}
    uint8_t kind() const override { return 3; }
};

class TemplateEditorPicture : public Picture {
public:
    // The copy-data codes sent to the host: the drawn rectangle, and the picture's activation.
    static constexpr std::uintptr_t kSelectionRect = 1;
    static constexpr std::uintptr_t kActivated = 4;
    static constexpr std::uintptr_t kEditorClosing = 3;
    static constexpr std::uintptr_t kLoadFailed = 5;
    // How long a notification waits for the host: a host that hangs must not freeze the editor.
    static constexpr unsigned kHostTimeoutMs = 2000;

    explicit TemplateEditorPicture(GSize size) : Picture(size) {}
    uint8_t kind() const override { return 4; }

    void setHostWindow(HWND window) { hostWindow_ = window; }
    HWND hostWindow() const { return hostWindow_; }

    // Sends the host {1, 276 bytes}: left, top, right, bottom as little-endian int32 and the file
    // name in a 260-byte field (cut to 259 bytes). Answers the host's result; 0 when it is gone
    // or did not answer within kHostTimeoutMs.
    LRESULT notifySelectionRect(const TRect& rect) const;
    // Sends the host {4, 260 bytes}: the file-name field.
    LRESULT notifyActivated() const;

    // Tells a host whose picture could not be loaded: {5, 260 bytes}, the path's field.
    static LRESULT notifyLoadFailed(HWND host, const GString& path);

    // Tells the host that the editor closes: {3, no payload}.
    static LRESULT notifyEditorClosing(HWND host);

    // The window named as the sender of the notifications (the main window, set by it); 0 until
    // set.
    static void setSenderWindow(HWND window);

private:
    HWND hostWindow_ = 0;
};

} // namespace PM
