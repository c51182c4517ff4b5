// Requests that reach the main window as messages: files to open from a later start of the program,
// from its own command line or dropped on the window, pictures other programs ask it to edit, and
// the update launcher's answers.
#include "app/mainform/MainForm.h"

#include "app/CopyDataRequest.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GParamSet.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "app/mainform/MainTexts.h"
#include "canvas/frame/PicFrame.h"
#include "canvas/frame/PictureFramePanel.h"
#include "model/picture/DVDLayoutPicture.h"
#include "model/picture/EditorPictures.h"
#include "model/picture/Picture.h"
#include "model/undo/ModalSession.h"
#include "manage/capture/CaptureClass.h"
#include "manage/scan/PImport.h"
#include "ui/Config.h"
#include "platform/vcl/DropFiles.h"
#include "platform/vcl/HotKeys.h"
#include "platform/vcl/ProcessWindows.h"
#include "platform/vcl/ThreadMessages.h"

#include <memory>

namespace {

// Posted to the main window itself: open the requests taken so far.
constexpr unsigned kOpenQueuedRequests = WM_APP + 0x280;
// Posted to the main window itself: tell the user why a request was refused.
constexpr unsigned kShowRefusal = WM_APP + 0x281;

} // namespace

GString TMainForm::RefusalOfRequests() const
{
    // A dialog is open: the main window is off while it runs, unless an update hand-over is what
    // turned it off.
    if (!TWinControl::Enabled() && !IsUpdateRunning())
        return LoadRStrG(49336);
    // A mode runs on the active picture (an effect, the text tool, a task page).
    if (PM::Picture* picture = ActivePicture())
        if (PM::ModalSession* session = picture->currentModalSession(); session && session->kind() != 4)
            return withArgument(LoadRStrG(50337), session->caption());
    return GString();
}

bool TMainForm::BlockedByModalSession()
{
    PM::Picture* picture = ActivePicture();
    PM::ModalSession* session = picture ? picture->currentModalSession() : nullptr;
    if (!session || session->kind() == 4)
        return false;
    errorBox(withArgument(LoadRStrG(50337), session->caption()));
    return true;
}

void TMainForm::RefuseLater(const GString& text)
{
    // The box shows after the delivery, so that the sender is not held up by it.
    pendingRefusals.push_back(text);
    if (pendingRefusals.size() == 1)
        PostMessage(Handle(), kShowRefusal, 0, 0);
}

void TMainForm::WndProc(TMessage& message)
{
    // While a scan runs the source sees every message first: its news comes with them.
    if (theConfig.scanRunning && twainImport)
        twainImport->processMessage(message.Msg, message.WParam, message.LParam);
    if (message.Msg == PImport::kImageMessage) {
        if (twainImport)
            twainImport->onImageTransferred(reinterpret_cast<HGLOBAL>(message.WParam));
        else
            GlobalFree(reinterpret_cast<HGLOBAL>(message.WParam));
        return;
    }
    if (message.Msg == WM_COPYDATA && message.LParam) {
        const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(message.LParam);
        ReceivedRequest request;
        message.Result = 0;
        if (!ReceivedRequest::read(*record, request))
            return;
        // The update launcher's answers, checked against the launcher that was started. They are
        // taken whatever else runs: a refused answer would leave the window off for good.
        if (HandleUpdateAnswer(request.code, pmvcl::copyDataSenderPid())) {
            message.Result = 1;
            return;
        }
        if (request.code == CopyDataRequest::UpdateReady || request.code == CopyDataRequest::UpdateNotDone)
            return;
        if (const GString refusal = RefusalOfRequests(); !refusal.isEmpty()) {
            RefuseLater(refusal);
            return;
        }
        // A request is checked and taken at once, and served once the delivery has returned:
        // opening may show a box with a loop of its own, and the sender must not wait on it (nor
        // its next request run inside it).
        queuedRequests.push_back(request);
        if (queuedRequests.size() == 1 && !openingQueuedRequests)
            PostMessage(Handle(), kOpenQueuedRequests, 0, 0);
        message.Result = 1;
        return;
    }
    if (message.Msg == WM_HOTKEY) {
        if (message.WParam == WPARAM(CaptureClass::kHotKeyId) && capture)
            capture->onHotKey();
        return;
    }
    if (message.Msg == WM_DROPFILES) {
        OnDropFiles(reinterpret_cast<HDROP>(message.WParam));
        return;
    }
    // The desktop's close (Alt+F4, its window menu, the end of the session) is File > Exit: each
    // changed picture is asked about first, and the window stays while one of them cannot close.
    if (message.Msg == WM_CLOSE) {
        (void)CloseForm();
        return;
    }
    if (message.Msg == kOpenQueuedRequests) {
        OpenQueuedRequests();
        return;
    }
    if (message.Msg == kShowRefusal) {
        while (!pendingRefusals.empty() && !destroyed) {
            const GString text = pendingRefusals.front();
            pendingRefusals.pop_front();
            errorBox(text);
        }
        return;
    }
    MainSkinForm::WndProc(message);
}

void TMainForm::OnDropFiles(DropFileList* drop)
{
    if (BlockedByModalSession()) {
        DragFinish(drop);
        return;
    }
    const unsigned count = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
    std::vector<GString> names;
    for (unsigned i = 0; i < count; ++i) {
        // Names of any length: the buffer is sized by the first question.
        const unsigned length = DragQueryFile(drop, i, nullptr, 0);
        std::string name(std::size_t(length) + 1, '\0');
        if (DragQueryFile(drop, i, name.data(), length + 1) != length)
            continue;
        name.resize(length);
        names.push_back(GString(name.c_str()));
    }
    DragFinish(drop);
    // In the order the drop lists them; one that does not open says so and the next is tried.
    for (const GString& name : names) {
        if (destroyed)
            break;
        OpenImageFile(name);
    }
}

void TMainForm::OpenQueuedRequests()
{
    // One at a time and in the order they came: requests taken while one opens (in its box's
    // loop) wait for it here.
    if (openingQueuedRequests)
        return;
    openingQueuedRequests = true;
    // A request served while the window first comes on the screen comes before the tool windows
    // start-up makes right after: the picture it opens must find them.
    if (!queuedRequests.empty() && services.makeToolWindows)
        services.makeToolWindows();
    while (!queuedRequests.empty() && !destroyed) {
        const ReceivedRequest request = queuedRequests.front();
        queuedRequests.pop_front();
        ServeRequest(request);
    }
    openingQueuedRequests = false;
}

void TMainForm::ServeRequest(const ReceivedRequest& request)
{
    switch (request.code) {
    case CopyDataRequest::OpenFiles:
        OpenImageFile(request.path);
        break;
    case CopyDataRequest::OpenWithAssistant:
        // The page opens on the picture of the request; one that did not open gets no page.
        if (OpenImageFile(request.path))
            (void)StartAssistantPage(request.page);
        break;
    case CopyDataRequest::DvdLayoutAlpha:
        OpenDVDLayoutAlpha(request.path, request.second);
        break;
    case CopyDataRequest::DvdLayoutBackground:
        OpenDVDLayoutBackground(request.path, request.second, request.caption);
        break;
    case CopyDataRequest::SkinEditorOpen:
        OpenEditorPicture(request.path);
        break;
    case CopyDataRequest::TemplateEditorOpen:
        OpenTemplateEditorPicture(request.path, request.host, request.rect);
        break;
    case CopyDataRequest::PrintLayout:
        OpenLayoutPrintWith(request.path);
        break;
    default:
        // Other codes ask nothing.
        break;
    }
}

PM::Picture* TMainForm::LoadRequestedPicture(const GString& path, int kind, bool alpha)
{
    if (!services.loader)
        return nullptr;
    // An alpha picture is read with its alpha channel.
    GParamSet options;
    options.setBool("DecodeAlpha", true);
    PM::Picture* picture = nullptr;
    if (services.loader->load(path, picture, kind, false, true, alpha ? &options : nullptr) != kLoadDone) {
        delete picture;
        return nullptr;
    }
    return picture;
}

void TMainForm::OpenDVDLayoutAlpha(const GString& path, const GString& eventName)
{
    std::unique_ptr<PM::Picture> loaded(LoadRequestedPicture(path, 0, true));
    if (!loaded)
        return;
    auto* picture = new PM::DVDLayoutAlphaPicture(*loaded);
    picture->setCloseEventName(eventName);
    if (!AddPictureWindow(picture))
        delete picture;
    CountUsage("DVDLayoutAlpha");
}

void TMainForm::OpenDVDLayoutBackground(const GString& path, const GString& alphaPath, const GString& eventName)
{
    std::unique_ptr<PM::Picture> background(LoadRequestedPicture(path, 0, false));
    if (!background)
        return;
    if (std::unique_ptr<PM::Picture> alpha(LoadRequestedPicture(alphaPath, 0, true)); alpha) {
        auto* picture = new PM::DVDLayoutBackgroundPicture(*background, *alpha);
        picture->setCloseEventName(eventName);
        if (!AddPictureWindow(picture))
            delete picture;
    }
    CountUsage("DVDLayoutBackground");
}

void TMainForm::OpenEditorPicture(const GString& path)
{
    PM::Picture* picture = LoadRequestedPicture(path, 3, false);
    if (picture && !AddPictureWindow(picture))
        delete picture;
}

void TMainForm::OpenTemplateEditorPicture(const GString& path, HWND host, const TRect& rect)
{
    const ClipRect selection(rect.Left, rect.Top, rect.Right, rect.Bottom);
    if (TPicFrame* frame = FindPictureFrame(path)) {
        PM::Picture* open = frame->GetPicture();
        if (open && open->kind() == 4) {
            (void)open->selectRectangleNoUndo(0, selection, 0);
            framePanel->setActiveFrame(frame);
        } else {
            errorBox(withArgument(LoadRStrG(StrId::TemplateOpenElsewhere), path));
        }
        return;
    }
    PM::Picture* picture = LoadRequestedPicture(path, 4, false);
    auto* editorPicture = dynamic_cast<PM::TemplateEditorPicture*>(picture);
    if (!editorPicture) {
        delete picture;
        (void)PM::TemplateEditorPicture::notifyLoadFailed(host, path);
        return;
    }
    editorPicture->setHostWindow(host);
    (void)editorPicture->selectRectangleNoUndo(0, selection, 0);
    if (!AddPictureWindow(editorPicture))
        delete editorPicture;
}

HWND TMainForm::TemplateEditorHostWindow() const
{
    if (!framePanel)
        return 0;
    for (TPicFrame* frame : framePanel->frames())
        if (auto* picture = dynamic_cast<PM::TemplateEditorPicture*>(frame->GetPicture()))
            return picture->hostWindow();
    return 0;
}
