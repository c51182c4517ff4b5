// Requests that reach the main window as messages: files to open, from a later start of the
// program or from its own command line.
#include "app/mainform/MainForm.h"

#include "app/CopyDataRequest.h"
#include "platform/vcl/ProcessWindows.h"

void TMainForm::WndProc(TMessage& message)
{
    if (message.Msg == WM_COPYDATA && message.LParam) {
        const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(message.LParam);
        ReceivedRequest request;
        // Only the opening of files is served here; other requests are refused.
        if (ReceivedRequest::read(*record, request) && request.code == CopyDataRequest::OpenFiles) {
            message.Result = OpenImageFile(request.path) ? 1 : 0;
            return;
        }
        message.Result = 0;
        return;
    }
    MainSkinForm::WndProc(message);
}
