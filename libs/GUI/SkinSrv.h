// SkinSrv: builds every skin of the program once and keeps them to the end.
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

    // The promotion panel's skins. The panel shows only after the main window is on the screen,
    // and its images are the largest of all, so they are decoded when first asked for; their
    // descriptions and image files are read with the others, so a broken one stops the start the
    // same way. Never null once the service stands.
    GSkin* promoBackground();
    GSkin* promoIcons();

private:
    // A file skin read but not yet decoded: its parsed description and its image file's bytes.
    struct ReadSkin;

    void build();
    void release();
    // A new NUL-terminated copy of the raw-data resource, cut at a zero byte inside it; null when
    // it is missing or empty. The caller frees it with delete[].
    static char* loadTextResource(const char* name);
    GSkin* loadResourceSkin(const char* description, const char* image);
    GFormSkin* loadResourceFormSkin(const char* description, const char* image);
    GSkin* loadFileSkin(const GFileName& descriptionPath);
    // The description and image of a file skin, with the errors loadFileSkin gives for them.
    static std::unique_ptr<ReadSkin> readFileSkin(const GFileName& descriptionPath);
    GSkin* decodeFileSkin(const ReadSkin& read);
    // The skin, decoded from what was read on the first call (and the read data dropped).
    GSkin* decodeOnce(GSkin*& skin, std::unique_ptr<ReadSkin>& read);

    GSkin* promoBackgroundSkin = nullptr;
    GSkin* promoIconsSkin = nullptr;
    std::unique_ptr<ReadSkin> promoBackgroundRead;
    std::unique_ptr<ReadSkin> promoIconsRead;

    // The pixels of every skin's parts, in a few large blocks; released after the skins.
    std::shared_ptr<SkinPartStore> partStore;
};
