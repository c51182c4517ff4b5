// Screen capture from the main window: the "Screenshot..." command, the hot key's route, and
// where the captures go (a new window, or the next numbered file of a folder).
#include "app/mainform/MainForm.h"

#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GSysUtils.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "manage/capture/CaptureClass.h"
#include "manage/capture/CaptureDialog.h"
#include "model/picture/Picture.h"
#include "ui/MainWindowServices.h"
#include "ui/skin/CaptureStatusDialog.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

constexpr int kScreenshot = 50000;         // "Screenshot", the file and window name
constexpr int kFolderInvalid = 50380;      // "Target directory invalid!"
constexpr int kNotSaved = 49495;           // "Error while saving! Image has not been saved."

} // namespace

void TMainForm::CreateCaptureAndScan()
{
    capture = std::make_unique<CaptureClass>(systemCaptureDesktop(Handle()));
    MainWindowServices& s = mainWindowServices();
    s.saveCapturedPicture = [this](PM::Picture* picture, std::uint8_t format, const GString& folder) {
        SaveCapturedPicture(picture, GImageFormat(format), folder);
    };
    s.showCapturedPicture = [this](PM::Picture* picture, bool bringToFront) { ShowCapturedPicture(picture, bringToFront); };
    s.showCaptureFailure = [this](const GString& message) {
        ComeBackFromCapture();
        BringToTop();
        errorBox(message);
    };
}

void TMainForm::DeleteCaptureAndScan()
{
    capture.reset();
    MainWindowServices& s = mainWindowServices();
    s.saveCapturedPicture = nullptr;
    s.showCapturedPicture = nullptr;
    s.showCaptureFailure = nullptr;
}

void TMainForm::FileCaptureItemClick()
{
    if (!capture)
        return;
    CaptureParams params;
    capture->getParams(params);
    {
        TCaptureDialog dialog(this, params);
        if (dialog.ShowModal() != mrOk)
            return;
        dialog.GetParams(params);
    }
    capture->setParams(params);
    const bool looped = params.hotkeyMode && params.repeat;
    if (!looped) {
        // Out of the way of what is to be captured; a capture shown brings the editor back.
        maximizedBeforeCapture = IsMaximized();
        SetWindowState(swsMinimized);
        return;
    }
    {
        TCaptureStatusDialog status(this);
        status.ShowModal();
    }
    ComeBackFromCapture();
    BringToTop();
    if (capture)
        capture->stop();
}

void TMainForm::SaveCapturedPicture(PM::Picture* picture, GImageFormat format, const GString& folder)
{
    if (!picture)
        return;
    std::error_code error;
    if (folder.isEmpty() || !std::filesystem::is_directory(folder.c_str(), error)) {
        BringToTop();
        errorBox(LoadRStrG(kFolderInvalid));
        return;
    }
    const std::string prefix = LoadRStrG(kScreenshot).c_str();
    // One above the highest number a "Screenshot<digits>" file of the folder has, at least 2.
    int highest = 1;
    for (const auto& entry : std::filesystem::directory_iterator(folder.c_str(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        int number = 0;
        for (std::size_t i = prefix.size(); i < name.size() && i < prefix.size() + 3 && std::isdigit(static_cast<unsigned char>(name[i])); ++i)
            number = number * 10 + (name[i] - '0');
        highest = std::max(highest, number);
    }
    LoaderSrv* loader = services.loader;
    if (!loader)
        return;
    char number[16];
    std::snprintf(number, sizeof number, "%03d", highest + 1);
    const GFileName path(folder + prefix.c_str() + number + "." + loader->defaultExtension(format));
    picture->setFileName(path);
    if (loader->save(path, *picture, format, nullptr) != kLoadDone) {
        BringToTop();
        errorBox(LoadRStrG(kNotSaved));
    }
}

void TMainForm::ShowCapturedPicture(PM::Picture* picture, bool bringToFront)
{
    if (!picture)
        return;
    picture->setFileName(GFileName(LoadRStrG(kScreenshot) + GString(NextUnnamedNumber())));
    picture->setModified(true);
    if (!AddPictureWindow(picture)) {
        delete picture;
        return;
    }
    CountUsage("CapturedImages");
    if (bringToFront) {
        ComeBackFromCapture();
        BringToTop();
    }
}

void TMainForm::ComeBackFromCapture()
{
    if (!IsMinimized())
        return;
    // Normal first, at the bounds the window keeps for that state; a window that was maximized
    // then maximizes from there, so that its own restore later returns to that place too.
    SetWindowState(swsNormal);
    if (maximizedBeforeCapture)
        SetWindowState(swsMaximized);
}
