// Requests that reach the main window as messages: files to open, from a later start of the
// program or from its own command line, and the update launcher's answers.
#include "app/mainform/MainForm.h"

#include "app/CopyDataRequest.h"
#include "platform/vcl/ProcessWindows.h"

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
        // Of the other requests only the opening of files is served here.
        if (request.code == CopyDataRequest::OpenFiles) {
            message.Result = OpenImageFile(request.path) ? 1 : 0;
            return;
        }
        message.Result = 0;
        return;
    }
    MainSkinForm::WndProc(message);
}
