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

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

constexpr int kScreenshot = 50000;         // "Screenshot", the file and window name
constexpr int kFolderInvalid = 50380;      // "Target directory invalid!"
constexpr int kNotSaved = 49495;           // "Error while saving! Image has not been saved."

// The number a name "<prefix><digits>..." carries; 0 when no digit follows the prefix, -1 when
// the digits are too many to count on.
long long captureNumber(const std::string& name, const std::string& prefix)
{
    if (name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    // Fifteen digits count on exactly and leave room to count on from.
    constexpr std::size_t kMostDigits = 15;
    long long number = 0;
    for (std::size_t i = prefix.size(); i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])); ++i) {
        if (i - prefix.size() == kMostDigits)
            return -1;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

// Makes the capture's file, empty, under the next free number of the folder: one above the
// highest number a "<prefix><digits>" entry has (at least 2, at least three digits). The file is
// created exclusively, so that nothing that is there, whether listed or not, is written over; a
// name taken meanwhile gives way to the next number. The path, or "" when none could be made.
std::string reserveCaptureName(const std::string& folder, const std::string& prefix, const std::string& extension)
{
    long long highest = 1;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        highest = std::max(highest, captureNumber(it->path().filename().string(), prefix));
    // Past this many taken names in a row something else is wrong with the folder.
    constexpr int kTries = 10000;
    for (long long number = highest + 1, tried = 0; tried < kTries; ++number, ++tried) {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%03lld", number);
        const std::string path = folder + prefix + digits + extension;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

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
    LoaderSrv* loader = services.loader;
    if (!loader)
        return;
    const std::string prefix = LoadRStrG(kScreenshot).c_str();
    const std::string extension = std::string(".") + loader->defaultExtension(format).c_str();
    const std::string path = reserveCaptureName(folder.c_str(), prefix, extension);
    if (path.empty()) {
        BringToTop();
        errorBox(LoadRStrG(kNotSaved));
        return;
    }
    picture->setFileName(GFileName(path.c_str()));
    if (loader->save(GString(path.c_str()), *picture, format, nullptr) != kLoadDone) {
        // The name was ours only for this capture.
        ::unlink(path.c_str());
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
    if (maximizedBeforeCapture) {
        // Straight back to maximized, as the window system restores a maximized window from its
        // icon; the form's state follows the window system's and keeps the normal bounds for a
        // later restore. Going through the normal bounds instead asks for that size and then for
        // maximized before a window manager has answered: the manager gives back the size the
        // window had, and the window stays drawn, and taking input, at the normal size inside it.
        TForm::SetWindowState(wsMaximized);
        return;
    }
    SetWindowState(swsNormal);
}
