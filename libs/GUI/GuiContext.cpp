// The toolkit's view of the application shell.
#include "libs/GUI/GuiContext.h"

#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GModule.h"

GuiContext& guiContext()
{
    // The context is made on the first call and shared for the life of the process.
    static GuiContext context;
    return context;
}

GFileName GuiContext::folder() const
{
    return programFolder.length() > 0 ? programFolder : moduleFolder();
}

GString GuiContext::productTitle(bool withMaker, bool withVersion) const
{
    GString title;
    if (withMaker && makerName.length() > 0) {
        title += makerName;
        title += " ";
    }
    title += productName;
    if (withVersion) {
        GString version = fileVersionText(2);
        // A trailing ".0" is dropped: "3.0" becomes "3", while "2.10" stays as it is.
        if (version.length() > 2 && version.substring(version.length() - 2) == ".0")
            version = version.left(version.length() - 2);
        title += " ";
        title += version;
    }
    return title;
}

GIniFile* GuiContext::openUserIni() const
{
    // Each call makes a new file object, and the caller deletes it.
    return userIniPath.length() > 0 ? new GIniFile(userIniPath) : nullptr;
}
