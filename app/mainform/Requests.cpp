// Requests that reach the main window as messages: files to open, from a later start of the
// program or from its own command line, and the update launcher's answers.
#include "app/mainform/MainForm.h"

#include "app/CopyDataRequest.h"
#include "platform/vcl/ProcessWindows.h"
#include "platform/vcl/ThreadMessages.h"

namespace {

// Posted to the main window itself: open the requests taken so far.
constexpr unsigned kOpenQueuedRequests = WM_APP + 0x280;

} // namespace

void TMainForm::WndProc(TMessage& message)
{
    if (message.Msg == WM_COPYDATA && message.LParam) {
        const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(message.LParam);
        ReceivedRequest request;
        if (!ReceivedRequest::read(*record, request)) {
            message.Result = 0;
            return;
        }
        // The update launcher's answers, checked against the launcher that was started.
        if (HandleUpdateAnswer(request.code, pmvcl::copyDataSenderPid())) {
            message.Result = 1;
            return;
        }
        // Of the other requests only the opening of files is served here. A request is checked and
        // taken at once, and opened once the delivery has returned: opening may show a box with a
        // loop of its own, and the sender must not wait on it (nor its next request run inside it).
        if (request.code == CopyDataRequest::OpenFiles) {
            queuedRequests.push_back(request.path);
            if (queuedRequests.size() == 1 && !openingQueuedRequests)
                PostMessage(Handle(), kOpenQueuedRequests, 0, 0);
            message.Result = 1;
            return;
        }
        message.Result = 0;
        return;
    }
    if (message.Msg == kOpenQueuedRequests) {
        OpenQueuedRequests();
        return;
    }
    MainSkinForm::WndProc(message);
}

void TMainForm::OpenQueuedRequests()
{
    // One at a time and in the order they came: requests taken while one opens (in its box's
    // loop) wait for it here.
    if (openingQueuedRequests)
        return;
    openingQueuedRequests = true;
    while (!queuedRequests.empty() && !destroyed) {
        const GString path = queuedRequests.front();
        queuedRequests.pop_front();
        OpenImageFile(path);
    }
    openingQueuedRequests = false;
}
