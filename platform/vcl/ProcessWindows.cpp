// Published windows over the copy-data transport of the platform layer.
#include "platform/vcl/ProcessWindows.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ThreadMessages.h"
#include "platform/win32/CopyData.h"
#include "platform/win32/QtApplication.h"
#include "platform/win32/WindowRegistry.h"

#include <QWidget>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <unistd.h>

namespace {

// The frames a window of another process receives besides copy-data requests: ShowWindow (code
// the command) and SetForegroundWindow.
constexpr std::uint32_t kShowMessage = 0x0018;
constexpr std::uint32_t kForegroundMessage = 0x0006;

// Published handle layout: the top bit, 22 bits of process id (Linux ids stay below 2^22), and
// 9 bits counting the windows the process published.
constexpr unsigned kCountBits = 9;
constexpr HWND kPidMask = 0x3FFFFFu;

HWND pidBits(pid_t pid)
{
    return (HWND(pid) & kPidMask) << kCountBits;
}

struct Published {
    HWND handle = 0;
    std::unique_ptr<pmwin32::CopyDataReceiver> receiver;
};

std::map<TWinControl*, Published>& published()
{
    static auto* map = new std::map<TWinControl*, Published>;
    return *map;
}

// The sender of the message being delivered; 0 while none is.
int deliveringFrom = 0;

std::uint32_t deliver(HWND handle, const pmwin32::CopyDataMessage& m)
{
    TWinControl* target = FindControl(handle);
    if (!target)
        return 0;
    switch (m.message) {
    case pmwin32::kCopyDataMessage: {
        COPYDATASTRUCT record;
        record.dwData = m.code;
        record.cbData = m.size;
        record.lpData = const_cast<void*>(m.data);
        // Handlers may send messages of their own: the outer sender comes back afterwards.
        const int outer = std::exchange(deliveringFrom, m.senderPid);
        const LRESULT result = target->Perform(WM_COPYDATA, WPARAM(m.wParam), LPARAM(&record));
        deliveringFrom = outer;
        return std::uint32_t(result);
    }
    case kShowMessage:
        ShowWindow(handle, int(m.code));
        return 1;   // reached; whether it was visible stays with the window's process
    case kForegroundMessage:
        return SetForegroundWindow(handle) ? 1 : 0;
    default:
        return 0;   // nothing else is taken from outside
    }
}

// Whether the window is another process's: published by one, or (on the main thread, where the
// window registry is read) none of ours.
bool elsewhere(HWND window)
{
    return window != 0 && (pmvcl::isOtherProcessHandle(window) || (onMainThread() && !FindControl(window)));
}

} // namespace

bool ShowWindow(HWND window, int command)
{
    if (elsewhere(window))
        return pmwin32::sendWindowMessage(window, kShowMessage, 0, std::uint32_t(command), nullptr, 0) != 0;
    TWinControl* control = FindControl(window);
    if (!control)
        return false;
    const bool wasVisible = control->Visible();
    auto* form = dynamic_cast<TForm*>(control);
    switch (command) {
    case SW_HIDE:
        control->Hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        if (form)
            form->SetWindowState(wsMinimized);
        control->Show();
        break;
    case SW_SHOWMAXIMIZED:
        if (form)
            form->SetWindowState(wsMaximized);
        control->Show();
        break;
    case SW_RESTORE:
        if (form && form->WindowState() != wsNormal)
            form->SetWindowState(wsNormal);
        control->Show();
        break;
    default:
        control->Show();
        break;
    }
    return wasVisible;
}

bool SetForegroundWindow(HWND window)
{
    if (elsewhere(window))
        return pmwin32::sendWindowMessage(window, kForegroundMessage, 0, 0, nullptr, 0) != 0;
    TWinControl* control = FindControl(window);
    if (!control || !control->Visible())
        return false;
    QWidget* top = control->Widget()->window();
    top->raise();
    top->activateWindow();
    return true;
}

LRESULT SendMessageTimeout(HWND window, unsigned msg, WPARAM wParam, LPARAM lParam, unsigned timeoutMs)
{
    if (msg == WM_COPYDATA && elsewhere(window))
        return pmvcl::sendCopyDataToProcess(window, wParam, reinterpret_cast<const COPYDATASTRUCT*>(lParam),
                                            std::max(1u, timeoutMs));
    return SendMessage(window, msg, wParam, lParam);
}

namespace pmvcl {

HWND publishWindow(TWinControl* window)
{
    if (!window || !ensureQtApplication())
        return 0;
    auto found = published().find(window);
    if (found != published().end())
        return found->second.handle;
    // The next count of this process whose handle nobody uses yet.
    static HWND count = 0;
    HWND handle = 0;
    for (HWND tries = 0; tries < (1u << kCountBits); ++tries) {
        count = (count + 1) & ((1u << kCountBits) - 1);
        const HWND candidate = kPublishedHandleBit | pidBits(::getpid()) | count;
        if (!FindControl(candidate)) {
            handle = candidate;
            break;
        }
    }
    if (handle == 0)
        return 0;
    auto receiver = std::make_unique<pmwin32::CopyDataReceiver>(
        handle, [handle](const pmwin32::CopyDataMessage& m) { return deliver(handle, m); });
    if (!receiver->isListening())
        return 0;
    detail::registerHandleAlias(handle, window);
    registerWindowWidget(handle, window->Widget());
    published()[window] = Published{handle, std::move(receiver)};
    return handle;
}

HWND publicHandle(TWinControl* window)
{
    auto found = published().find(window);
    return found != published().end() ? found->second.handle : window->Handle();
}

LRESULT sendCopyDataToProcess(HWND window, WPARAM wParam, const COPYDATASTRUCT* record, unsigned timeoutMs)
{
    if (!record || window == 0)
        return 0;
    return LRESULT(pmwin32::sendWindowMessage(window, pmwin32::kCopyDataMessage, std::uint32_t(wParam),
                                              std::uint32_t(record->dwData), record->lpData, record->cbData,
                                              timeoutMs ? timeoutMs : pmwin32::kCopyDataTimeoutMs));
}

bool isOtherProcessHandle(HWND window)
{
    return (window & kPublishedHandleBit) != 0 && (window & (kPidMask << kCountBits)) != pidBits(::getpid());
}

int copyDataSenderPid()
{
    return deliveringFrom != 0 ? deliveringFrom : int(::getpid());
}

namespace detail {

void windowDestroyed(TWinControl* window)
{
    auto found = published().find(window);
    if (found == published().end())
        return;
    const HWND handle = found->second.handle;
    published().erase(found);   // the receiver goes, and its socket with it
    unregisterHandleAlias(handle);
    unregisterWindowWidget(handle);
}

} // namespace detail
} // namespace pmvcl
