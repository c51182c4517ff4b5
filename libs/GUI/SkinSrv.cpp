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

#include <cstring>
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
Skin* resourceSkin(char* text, const char* image, const std::shared_ptr<SkinPartStore>& store)
{
    std::unique_ptr<GSkinDescriptor> descriptor;
    {
        const std::unique_ptr<char[]> owned(text);
        descriptor = std::make_unique<GSkinDescriptor>(owned ? owned.get() : "");
    }
    HINSTANCE module = moduleInstance();
    pmwin32::HRSRC resource = pmwin32::FindResource(module, image, pmwin32::RT_RCDATA);
    const void* bytes = pmwin32::LockResource(pmwin32::LoadResource(module, resource));
    const std::uint32_t size = pmwin32::SizeofResource(module, resource);
    // The stream only reads; the resource's bytes are not copied.
    GMemStream stream(const_cast<void*>(bytes), bytes ? static_cast<int32_t>(size) : 0, 0);
    return new Skin(*descriptor, stream, store);
}

// The skins' parts together take about 6 MB: in blocks of 4 MB on large pages, a start faults
// in a few pages instead of some 1500.
constexpr std::size_t kPartBlockBytes = std::size_t(4) << 20;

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
    try {
        build();
    } catch (...) {
        release();
        throw;
    }
}

SkinSrv::~SkinSrv()
{
    release();
}

void SkinSrv::build()
{
    const GFileName folder = skinFolder();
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

char* SkinSrv::loadTextResource(const char* name)
{
    HINSTANCE module = moduleInstance();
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
    return resourceSkin<GSkin>(loadTextResource(description), image, partStore);
}

GFormSkin* SkinSrv::loadResourceFormSkin(const char* description, const char* image)
{
    return resourceSkin<GFormSkin>(loadTextResource(description), image, partStore);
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
    return new GSkin(read.descriptor, stream, partStore);
}

GSkin* SkinSrv::loadFileSkin(const GFileName& descriptionPath)
{
    return decodeFileSkin(*readFileSkin(descriptionPath));
}
