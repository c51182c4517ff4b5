// The editor's program: the Qt application first, then the entry point with the arguments as the
// system handed them over.
#include "app/CommandLine.h"
#include "app/WinMain.h"
#include "app/mainform/MainWindowInstall.h"
#include "platform/vcl/ProcessWindows.h"
#include "platform/win32/QtApplication.h"

int main(int argc, char** argv)
{
    if (!startQtApplication())
        return 1;
    installMainForm();
    return WinMain(nullptr, nullptr, commandLineOf(argc, argv).c_str(), SW_SHOWNORMAL, argumentsOf(argc, argv));
}
