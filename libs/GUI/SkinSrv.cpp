// SkinSrv: the program's thirteen skins.
#include "libs/GUI/SkinSrv.h"

#include "libs/GCL/GDebugMessage.h"
#include "libs/GCL/GFileStream.h"
#include "libs/GCL/GMemStream.h"
#include "libs/GCL/GModule.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinFormSkin.h"
#include "libs/GUI/SkinModel.h"
#include "platform/win32/Resources.h"

#include <sys/resource.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <locale.h>
#include <memory>
#include <new>
#include <vector>

namespace {

// A skin image name stays inside the folder of its description: no absolute path and no "..".
// Skin files are edited by users, and a name that climbs out would read any file.
bool imageNameStaysInside(const GString& name)
{
    if (name.length() == 0 || name.c_str()[0] == '/')
        return false;
    for (const GString& piece : name.split("/"))
        if (piece == "..")
            return false;
    return true;
}

template <class Skin>
void drop(Skin*& skin)
{
    delete skin;
    skin = nullptr;
}

// A skin from a description text (owned, freed here; null parses as an empty document and fails)
// and the image resource of that name.
template <class Skin>
Skin* resourceSkin(char* text, const char* image, const std::shared_ptr<SkinPartStore>& store, bool withoutContext)
{
    std::unique_ptr<GSkinDescriptor> descriptor;
    {
        const std::unique_ptr<char[]> owned(text);
        descriptor = std::make_unique<GSkinDescriptor>(owned ? owned.get() : "");
    }
    // Off the main thread the module is not asked for: it is set while that thread runs.
    HINSTANCE module = withoutContext ? nullptr : moduleInstance();
    pmwin32::HRSRC resource = pmwin32::FindResource(module, image, pmwin32::RT_RCDATA);
    const void* bytes = pmwin32::LockResource(pmwin32::LoadResource(module, resource));
    const std::uint32_t size = pmwin32::SizeofResource(module, resource);
    // The stream only reads; the resource's bytes are not copied.
    GMemStream stream(const_cast<void*>(bytes), bytes ? static_cast<int32_t>(size) : 0, 0);
    if (withoutContext)
        return new Skin(*descriptor, stream, store, GSkin::WithoutContext{});
    return new Skin(*descriptor, stream, store);
}

// The build ahead of this run of the program; only the main thread reads and sets it.
SkinBuildAhead* runningBuildAhead = nullptr;

// The skins' parts together take about 6 MB: in blocks of 4 MB on large pages, a start faults
// in a few pages instead of some 1500.
constexpr std::size_t kPartBlockBytes = std::size_t(4) << 20;

// The build-ahead thread's niceness.
constexpr int kBuildAheadNice = 10;

} // namespace

struct SkinSrv::ReadSkin {
    explicit ReadSkin(const GFileName& descriptionPath) : descriptor(descriptionPath) {}
    GSkinDescriptor descriptor;
    std::vector<char> image;
};

GFileName SkinSrv::skinFolder()
{
    GFileName folder = guiContext().folder();
    folder += "skins/pm/classic/";
    return folder;
}

SkinSrv::SkinSrv() : partStore(std::make_shared<SkinPartStore>(kPartBlockBytes))
{
    const GFileName folder = skinFolder();
    if (SkinBuildAhead* ahead = SkinBuildAhead::running()) {
        if (const std::unique_ptr<SkinSrv> built = ahead->take(folder)) {
            adopt(*built);
            return;
        }
    }
    try {
        build(folder);
    } catch (...) {
        release();
        throw;
    }
}

SkinSrv::SkinSrv(const GFileName& folder, OffMainThread)
    : partStore(std::make_shared<SkinPartStore>(kPartBlockBytes))
{
    withoutContext = true;
    try {
        build(folder);
    } catch (...) {
        release();
        throw;
    }
}

SkinSrv::~SkinSrv()
{
    release();
}

void SkinSrv::build(const GFileName& folder)
{
    auto file = [this, &folder](const char* name) { return loadFileSkin(GFileName(folder + name)); };
    controlsSkin = loadResourceSkin("SKIN_CONTROLS", "JPG_CONTROLS");
    pictureWindowSkin = loadResourceFormSkin("SKIN_PICWIN", "JPG_PICWIN");
    mainSkin = loadResourceFormSkin("SKIN_MAIN", "JPG_MAIN");
    iconsSkin = file("Icons.skin");
    mainToolBarSkin = file("MainTb.skin");
    mainToolBarButtonsSkin = file("MainTbButtons.skin");
    toolParamsToolBarSkin = file("ToolParamsTb.skin");
    toolsToolBarSkin = file("ToolsTb.skin");
    toolsToolBarButtonsSkin = file("ToolsTbButtons.skin");
    browserSkin = file("Browser.skin");
    tutorSkin = loadResourceSkin("SKIN_TUTOR", "JPG_TUTOR");
    promoBackgroundRead = readFileSkin(GFileName(folder + "PromoDlgBackground.skin"));
    promoIconsRead = readFileSkin(GFileName(folder + "PromoDlgIcons.skin"));
    dialogSkin = pictureWindowSkin;
}

void SkinSrv::release()
{
    dialogSkin = nullptr;
    drop(controlsSkin);
    drop(mainSkin);
    drop(pictureWindowSkin);
    drop(browserSkin);
    drop(iconsSkin);
    drop(tutorSkin);
    drop(mainToolBarSkin);
    drop(mainToolBarButtonsSkin);
    drop(toolsToolBarSkin);
    drop(toolParamsToolBarSkin);
    drop(toolsToolBarButtonsSkin);
    drop(promoBackgroundSkin);
    drop(promoIconsSkin);
    promoBackgroundRead.reset();
    promoIconsRead.reset();
}

void SkinSrv::adopt(SkinSrv& other)
{
    release();
    auto take = [](auto*& mine, auto*& theirs) {
        mine = theirs;
        theirs = nullptr;
    };
    take(controlsSkin, other.controlsSkin);
    take(mainSkin, other.mainSkin);
    take(pictureWindowSkin, other.pictureWindowSkin);
    take(iconsSkin, other.iconsSkin);
    take(tutorSkin, other.tutorSkin);
    take(browserSkin, other.browserSkin);
    take(mainToolBarSkin, other.mainToolBarSkin);
    take(mainToolBarButtonsSkin, other.mainToolBarButtonsSkin);
    take(toolParamsToolBarSkin, other.toolParamsToolBarSkin);
    take(toolsToolBarSkin, other.toolsToolBarSkin);
    take(toolsToolBarButtonsSkin, other.toolsToolBarButtonsSkin);
    take(promoBackgroundSkin, other.promoBackgroundSkin);
    take(promoIconsSkin, other.promoIconsSkin);
    other.dialogSkin = nullptr;
    dialogSkin = pictureWindowSkin;
    promoBackgroundRead = std::move(other.promoBackgroundRead);
    promoIconsRead = std::move(other.promoIconsRead);
    partStore = other.partStore;
    // The promotion skins are decoded on the main thread, when first asked for.
    withoutContext = false;
}

GSkin* SkinSrv::promoBackground()
{
    return decodeOnce(promoBackgroundSkin, promoBackgroundRead);
}

GSkin* SkinSrv::promoIcons()
{
    return decodeOnce(promoIconsSkin, promoIconsRead);
}

GSkin* SkinSrv::decodeOnce(GSkin*& skin, std::unique_ptr<ReadSkin>& read)
{
    if (!skin && read) {
        skin = decodeFileSkin(*read);
        read.reset();
    }
    return skin;
}

GSkin* SkinSrv::getSkinByName(const GString& name) const
{
    if (name == "SkinTutor")
        return tutorSkin;
    debugMessage(GString("[SkinSrv] Unknown skin: ") + name, __FILE__, __LINE__);
    return nullptr;
}

char* SkinSrv::loadTextResource(const char* name, bool withoutContext)
{
    HINSTANCE module = withoutContext ? nullptr : moduleInstance();
    pmwin32::HRSRC resource = pmwin32::FindResource(module, name, pmwin32::RT_RCDATA);
    const std::uint32_t size = pmwin32::SizeofResource(module, resource);
    const char* bytes = static_cast<const char*>(pmwin32::LockResource(pmwin32::LoadResource(module, resource)));
    if (!bytes || size == 0)
        return nullptr;
    const std::size_t length = strnlen(bytes, size);
    char* text = new (std::nothrow) char[length + 1];
    if (!text)
        return nullptr;
    std::memcpy(text, bytes, length);
    text[length] = '\0';
    return text;
}

GSkin* SkinSrv::loadResourceSkin(const char* description, const char* image)
{
    return resourceSkin<GSkin>(loadTextResource(description, withoutContext), image, partStore, withoutContext);
}

GFormSkin* SkinSrv::loadResourceFormSkin(const char* description, const char* image)
{
    return resourceSkin<GFormSkin>(loadTextResource(description, withoutContext), image, partStore, withoutContext);
}

std::unique_ptr<SkinSrv::ReadSkin> SkinSrv::readFileSkin(const GFileName& descriptionPath)
{
    auto read = std::make_unique<ReadSkin>(descriptionPath);
    const GString imageName = read->descriptor.GetString("General:SkinImage", "");
    if (!imageNameStaysInside(imageName))
        throw GExFileStreamError();
    GFileStream stream(GFileName(descriptionPath.getPath() + imageName), 0, 0);
    char chunk[1 << 16];
    for (int32_t got; (got = stream.read(chunk, int32_t(sizeof chunk))) > 0;)
        read->image.insert(read->image.end(), chunk, chunk + got);
    return read;
}

GSkin* SkinSrv::decodeFileSkin(const ReadSkin& read)
{
    // The stream only reads; the bytes are not copied.
    GMemStream stream(const_cast<char*>(read.image.data()), int32_t(read.image.size()), 0);
    if (withoutContext)
        return new GSkin(read.descriptor, stream, partStore, GSkin::WithoutContext{});
    return new GSkin(read.descriptor, stream, partStore);
}

GSkin* SkinSrv::loadFileSkin(const GFileName& descriptionPath)
{
    return decodeFileSkin(*readFileSkin(descriptionPath));
}

SkinBuildAhead::SkinBuildAhead(const GFileName& programFolder)
    : folder_(GFileName(programFolder + "skins/pm/classic/"))
{
    // The thread gets its own copy of the folder: nothing it reads is written meanwhile.
    thread_ = std::thread([this, folder = GFileName(folder_)] {
        // The main thread comes first where both want the same core: this thread takes the time
        // the main thread spends waiting for the window system.
        (void)::setpriority(PRIO_PROCESS, id_t(::gettid()), kBuildAheadNice);
        const QuietDebugMessages quiet;
        // The main thread sets the program's locale while the application is made: this thread
        // reads numbers in a locale of its own, the "C" one the program starts in.
        const locale_t own = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
        const locale_t before = own ? ::uselocale(own) : locale_t(0);
        try {
            built_.reset(new SkinSrv(folder, SkinSrv::OffMainThread{}));
        } catch (...) {
            // Built again on the main thread, which reports the failure.
        }
        if (own) {
            ::uselocale(before);
            ::freelocale(own);
        }
    });
    if (!runningBuildAhead)
        runningBuildAhead = this;
}

SkinBuildAhead::~SkinBuildAhead()
{
    if (runningBuildAhead == this)
        runningBuildAhead = nullptr;
    if (thread_.joinable())
        thread_.join();
}

SkinBuildAhead* SkinBuildAhead::running()
{
    return runningBuildAhead;
}

void SkinBuildAhead::waitUntilBuilt()
{
    if (thread_.joinable())
        thread_.join();
}

std::unique_ptr<SkinSrv> SkinBuildAhead::take(const GFileName& skinFolder)
{
    waitUntilBuilt();
    if (!(skinFolder == folder_))
        built_.reset();
    return std::move(built_);
}
