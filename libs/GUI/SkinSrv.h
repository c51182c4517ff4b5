// SkinSrv: builds every skin of the program once, at start-up, and keeps them to the end.
#pragma once
#include "libs/GCL/GFileName.h"
#include "libs/GCL/GString.h"

#include <memory>

class GSkin;
class GFormSkin;
class SkinPartStore;

// Four skins come from the program's built-in resources (a description and a JPEG image each),
// nine from description files in the skin folder "skins/pm/classic/" of the program folder, each
// naming its image beside it. The image service must be in the toolkit context (GuiContext)
// before the service is made. Windows and widgets read the members directly.
class SkinSrv {
public:
    // Builds all skins. A missing or malformed description, or an image file that cannot be
    // opened, throws (ExPathAccessXmlDoc, GExFileStreamError) after releasing the skins built so
    // far; the program cannot start without its skins.
    SkinSrv();
    SkinSrv(const SkinSrv&) = delete;
    SkinSrv& operator=(const SkinSrv&) = delete;
    ~SkinSrv();

    // The tutor skin for "SkinTutor" (exact case); for any other name a debug message
    // "[SkinSrv] Unknown skin: <name>" and null.
    GSkin* getSkinByName(const GString& name) const;

    // The folder of the skin files, ending with "/".
    static GFileName skinFolder();

    GSkin* controlsSkin = nullptr;
    GFormSkin* mainSkin = nullptr;
    GFormSkin* pictureWindowSkin = nullptr;
    GFormSkin* dialogSkin = nullptr; // the picture-window skin again, not owned a second time
    GSkin* iconsSkin = nullptr;
    GSkin* tutorSkin = nullptr;
    GSkin* browserSkin = nullptr;
    GSkin* mainToolBarSkin = nullptr;
    GSkin* mainToolBarButtonsSkin = nullptr;
    GSkin* toolParamsToolBarSkin = nullptr;
    GSkin* toolsToolBarSkin = nullptr;
    GSkin* toolsToolBarButtonsSkin = nullptr;
    GSkin* promoBackgroundSkin = nullptr;
    GSkin* promoIconsSkin = nullptr;

private:
    void build();
    void release();
    // A new NUL-terminated copy of the raw-data resource, cut at a zero byte inside it; null when
    // it is missing or empty. The caller frees it with delete[].
    static char* loadTextResource(const char* name);
    GSkin* loadResourceSkin(const char* description, const char* image);
    GFormSkin* loadResourceFormSkin(const char* description, const char* image);
    GSkin* loadFileSkin(const GFileName& descriptionPath);

    // The pixels of every skin's parts, in a few large blocks; released after the skins.
    std::shared_ptr<SkinPartStore> partStore;
};
