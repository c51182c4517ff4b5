// The update launcher: one request from the editor's update block, then its end.
#include "libs/GCL/GModule.h"
#include "updater/UpdateLauncher.h"

int main()
{
    gclInit(nullptr);
    const int code = updaterMain();
    gclExit();
    return code;
}
