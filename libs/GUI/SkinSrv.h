// SkinSrv: builds every skin of the program once and keeps them to the end.
#pragma once
#include "libs/GCL/GFileName.h"
#include "libs/GCL/GString.h"

#include <memory>
#include <thread>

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
    // When the program began a build ahead (SkinBuildAhead) for the same skin folder, the skins
    // of that build are taken once it has ended; when it failed, they are built here as ever.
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
    friend class SkinBuildAhead;
    // A file skin read but not yet decoded: its parsed description and its image file's bytes.
    struct ReadSkin;
    struct OffMainThread {};

    // The skins of the folder, built without reading the toolkit context.
    SkinSrv(const GFileName& folder, OffMainThread);

    void build(const GFileName& folder);
    void release();
    // Takes over everything the other service built; it is left empty.
    void adopt(SkinSrv& other);
    // A new NUL-terminated copy of the raw-data resource, cut at a zero byte inside it; null when
    // it is missing or empty. The caller frees it with delete[].
    static char* loadTextResource(const char* name, bool withoutContext);
    GSkin* loadResourceSkin(const char* description, const char* image);
    GFormSkin* loadResourceFormSkin(const char* description, const char* image);
    GSkin* loadFileSkin(const GFileName& descriptionPath);
    // The description and image of a file skin, with the errors loadFileSkin gives for them.
    static std::unique_ptr<ReadSkin> readFileSkin(const GFileName& descriptionPath);
    GSkin* decodeFileSkin(const ReadSkin& read);
    // The skin, decoded from what was read on the first call (and the read data dropped).
    GSkin* decodeOnce(GSkin*& skin, std::unique_ptr<ReadSkin>& read);

    // Whether images are decoded without the toolkit context (a build off the main thread).
    bool withoutContext = false;

    GSkin* promoBackgroundSkin = nullptr;
    GSkin* promoIconsSkin = nullptr;
    std::unique_ptr<ReadSkin> promoBackgroundRead;
    std::unique_ptr<ReadSkin> promoIconsRead;

    // The pixels of every skin's parts, in a few large blocks; released after the skins.
    std::shared_ptr<SkinPartStore> partStore;
};

// The skins built on a thread of their own from the very start of the program, while the main
// thread makes the application and the splash; the skin service made later takes them. Made by
// the main thread, once, before anything else runs; only the main thread calls it.
class SkinBuildAhead {
public:
    // Starts building the skins of the program folder (ending with "/"); the built-in skins come
    // from the program's resources. Nothing is shown, whatever happens: a build that fails is
    // dropped, and the service then builds the skins again on the main thread and reports what
    // it reports.
    explicit SkinBuildAhead(const GFileName& programFolder);
    // Waits for the thread; skins not taken are freed.
    ~SkinBuildAhead();
    SkinBuildAhead(const SkinBuildAhead&) = delete;
    SkinBuildAhead& operator=(const SkinBuildAhead&) = delete;

    // The one the program made, while it lives; else null.
    static SkinBuildAhead* running();

    // Waits until the build has ended; what was built stays for take.
    void waitUntilBuilt();

    // For the skin folder (SkinSrv::skinFolder()): waits until the build has ended and hands it
    // over when it was of that folder and succeeded; else null. Asked once: later asks give null.
    std::unique_ptr<SkinSrv> take(const GFileName& skinFolder);

private:
    const GFileName folder_;           // the skin folder built
    std::unique_ptr<SkinSrv> built_;   // written by the thread only until it is joined
    std::thread thread_;
};
