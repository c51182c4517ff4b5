// The upgrade-offer program: one request from the editor's upgrade block, then its end.
#include "libs/GCL/GModule.h"
#include "upnotice/UpgradeOffer.h"

int main()
{
    gclInit(nullptr);
    const int code = runUpgradeOffer();
    gclExit();
    return code;
}
