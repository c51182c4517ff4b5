// The editor's program: the Qt application first, then the entry point with the arguments as the
// system handed them over.
#include "app/CommandLine.h"
#include "app/NervDialog.h"
#include "app/WinMain.h"
#include "app/mainform/MainWindowInstall.h"
#include "canvas/brush/BrushSrv.h"
#include "libs/GCL/GModule.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/SkinSrv.h"
#include "platform/vcl/FontWarmUp.h"
#include "platform/vcl/ProcessWindows.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/QtApplication.h"
#include "platform/win32/SessionBus.h"
#include "ui/ResourceBitmap.h"

int main(int argc, char** argv)
{
    // Before any thread runs, as it may change the environment: where the session has no bus and
    // none can be launched, the first window connects nowhere at once instead of forking the
    // program for a launch that fails.
    (void)pmwin32::avoidDoomedSessionBusLaunch();
    // Without its string table the program can say nothing in the user's language, so the table
    // cannot tell of its own loss: the start stops at once, in English, naming the file.
    if (!stringTableRead()) {
        (void)startQtApplication();
        (void)pmwin32::messageBox({"PictoMender",
                                   std::string("PictoMender cannot start: its texts \"") + programStringTablePath().c_str() +
                                       "\" are missing or cannot be read.",
                                   pmwin32::MB_OK | pmwin32::MB_ICONSTOP});
        return 1;
    }
    // The splash's picture is decoded on a thread of its own while the application is made, which
    // mostly waits for the window system; the splash takes it when it is made.
    const ResourceBitmapAhead splashPicture(TNervDialog::kPictureName);
    // The skins need no window and take the longest of the services to build: they are built on
    // a thread of their own while the application and the splash are made.
    const GFileName programFolder(GFileName::withTrailingSeparator(moduleFolder()));
    const SkinBuildAhead skins(programFolder);
    // The brush list likewise: the core's brush service takes it when the file is still the same.
    const BrushReadAhead brushes(programFolder);
    if (!startQtApplication())
        return 1;
    // Nothing shown before the main window uses fonts: their database and the matching of the
    // first fonts asked for are made meanwhile, while the splash waits for the window system.
    const FontWarmUp fonts;
    installMainForm();
    return WinMain(nullptr, nullptr, commandLineOf(argc, argv).c_str(), SW_SHOWNORMAL, argumentsOf(argc, argv));
}
