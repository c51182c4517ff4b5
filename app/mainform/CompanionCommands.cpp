// The main window's side of the companion programs: the online update and its answers, and the
// upgrade offer from the menu, at start and at exit.
#include "app/mainform/MainForm.h"

#include "app/CopyDataRequest.h"
#include "app/mainform/Companions.h"
#include "libs/GCL/GFileLocations.h"
#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GModule.h"
#include "libs/GUI/GuiContext.h"
#include "platform/vcl/ProcessWindows.h"
#include "platform/win32/MessageBox.h"

#include <memory>

GFileName TMainForm::ProgramFolder() const
{
    return services.programFolder.isEmpty() ? moduleFolder() : services.programFolder;
}

bool TMainForm::LaunchUpNotice(int mode)
{
    return launchUpNotice(ProgramFolder(), moduleFileName(), pmvcl::publicHandle(this), mode);
}

bool TMainForm::LaunchUpNoticeIfDue(int mode)
{
    std::unique_ptr<GIniFile> install(OpenInstallConfig());
    const int n = services.startCount ? services.startCount() : 0;
    return upNoticeDue(install.get(), n, mode) && LaunchUpNotice(mode);
}

void TMainForm::UpNoticeMIClick()
{
    (void)LaunchUpNotice(0);
}

void TMainForm::OnAutoUpdateClick()
{
    // One hand-over at a time: the window is disabled while one runs.
    if (updateHandOver)
        return;
    std::unique_ptr<GIniFile> install(OpenInstallConfig());
    const AutoUpdate address(install.get());
    AutoUpdate::Editor editor;
    editor.programFolder = ProgramFolder();
    editor.programPath = moduleFileName();
    editor.logFolder = fileFolderFor(GFileKind::Settings, editor.programFolder);
    editor.programName = install ? install->readString("Web", "ProgName", "") : GString();
    editor.title = guiContext().productTitle(true, true);
    editor.window = pmvcl::publicHandle(this);
    if (services.endUsageSession)
        editor.endUsageLog = [this] {
            RecordStart();
            services.endUsageSession();
        };
    // A launcher that ends without an answer leaves the editor as a "nothing to do" would.
    editor.onLauncherGone = [this] {
        if (updateHandOver)
            EndUpdateHandOver(false);
    };
    updateHandOver = address.run(editor);
    if (updateHandOver)
        DisableForm();
}

bool TMainForm::HandleUpdateAnswer(std::uint32_t code, int senderPid)
{
    if (code != CopyDataRequest::UpdateReady && code != CopyDataRequest::UpdateNotDone)
        return false;
    // Only the launcher this window started answers, and only while it runs.
    if (!updateHandOver || !updateHandOver->isFromLauncher(senderPid))
        return false;
    EndUpdateHandOver(code == CopyDataRequest::UpdateReady);
    return true;
}

void TMainForm::EndUpdateHandOver(bool ready)
{
    updateHandOver.reset();
    SetFormEnabled(true);
    pmwin32::bringApplicationToFront();
    if (ready)
        CloseForUpdate();
}

void TMainForm::CloseForUpdate()
{
    closeCancellable = false;
    CloseForm();
}
