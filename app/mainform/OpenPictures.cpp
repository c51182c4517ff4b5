// Opening: a file by path into a new picture, with the messages of what went wrong.
#include "app/mainform/MainForm.h"

#include "app/mainform/MainTexts.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "model/picture/Picture.h"
#include "ui/Config.h"

#include <sys/stat.h>

namespace {

bool isFile(const GString& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

PM::Picture* TMainForm::LoadPictureFile(const GString& path)
{
    if (!isFile(path)) {
        errorBox(withArgument(LoadRStrG(49357), "\"" + path + "\""));
        RememberRecentFile(path, true);
        return nullptr;
    }
    if (!services.loader)
        return nullptr;
    PM::Picture* picture = nullptr;
    const LoadResult result = services.loader->load(path, picture, 0, theConfig.readExif != 0, true, nullptr);
    switch (result) {
    case kLoadDone:
        return picture;
    case kLoadCancelled:
        // The user cancelled the format's options dialog: nothing went wrong, nothing to say.
        return nullptr;
    case kLoadVariantNotSupported:
        errorBox(LoadRStrG(50342));
        return nullptr;
    default:
        errorBox(LoadRStrG(49630));
        return nullptr;
    }
}
