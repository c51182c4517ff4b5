/*
 * Shows one bitmap, either borrowed from the caller or built from a picture file, with ownsGraphic
 * recording which so that only a loaded bitmap is deleted. Loading resolves relative names against
 * a process-wide picture folder, runs the loader service and turns the picture into a bitmap;
 * GcPipette fills its client area with one colour.
 */
#include "libs/GUI/GcImage.h"

#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GModule.h"
#include "libs/GUI/GBitmap.h"
#include "libs/GUI/GCanvas.h"
#include "libs/GUI/GuiContext.h"
#include "model/picture/Picture.h"

#include <tinyxml.h>

#include <memory>

namespace {
GFileName& pictureFolderSetting()
{
    // Empty means unset: pictureFolder then falls back to the module folder.
    static GFileName folder;
    return folder;
}
} // namespace

GcImage::GcImage(GcComponent* owner, GBitmap* graphic) : GcComponent(owner), graphic(graphic)
{
    if (graphic)
        setSize(graphic->GetWidth(), graphic->GetHeight());
}

GcImage::~GcImage()
{
    if (ownsGraphic)
        delete graphic;
}

void GcImage::setImage(GBitmap* newGraphic)
{
    if (ownsGraphic)
        delete graphic;
    graphic = newGraphic;
    // Cleared after the delete, so a caller's bitmap is never deleted; loadFile sets it back to
    // true right after calling this.
    ownsGraphic = false;
    if (!graphic) {
        invalidate();
        return;
    }
    setFixedSize(GSize(graphic->GetWidth(), graphic->GetHeight()));
    invalidate();
}

GFileName GcImage::setPictureFolder(const GFileName& folder)
{
    GFileName before = pictureFolder();
    pictureFolderSetting() = folder;
    if (!folder.isEmpty())
        pictureFolderSetting().ensureTrailingSeparator();
    return before;
}

GFileName GcImage::pictureFolder()
{
    if (!pictureFolderSetting().isEmpty())
        return pictureFolderSetting();
    GFileName folder = moduleFolder();
    folder.ensureTrailingSeparator();
    return folder;
}

void GcImage::loadFile(const GFileName& name)
{
    fileName = name;
    LoaderSrv* loader = guiContext().loaderSrv;
    if (!loader || name.isEmpty())
        return;
    GString path = name;
    // Only a leading '/' counts as absolute; e.g. "logo.png" becomes the picture folder followed
    // by "logo.png".
    if (name.at(0) != '/')
        path = pictureFolder() + name;
    PM::Picture* picture = nullptr;
    if (loader->load(path, picture, 0, false, false, nullptr) != kLoadDone || !picture)
        return;
    // The loaded picture is deleted when the function returns; the bitmap is built from it before
    // that.
    std::unique_ptr<PM::Picture> keep(picture);
    setImage(new GBitmap(*picture));
    ownsGraphic = true;
}

bool GcImage::loadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names)
{
    if (!GcComponent::loadFromXml(element, names))
        return false;
    if (const char* file = element->Attribute("file"))
        loadFile(GFileName(file));
    return true;
}

void GcImage::paintOverlay(GCanvas* canvas)
{
    if (graphic)
        (void)canvas->drawBitmap(GPoint(0, 0), *graphic);
}

void GcPipette::setColor(const ColorVCL& c)
{
    color = c;
    repaint();
}

void GcPipette::paintOverlay(GCanvas* canvas)
{
    const GRect r = getClientRect();
    (void)canvas->fillRect(r, color);
}
