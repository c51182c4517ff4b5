// The disc-layout picture kinds.
#include "model/picture/DVDLayoutPicture.h"

#include "libs/GCL/GStringTable.h"
#include "model/picture/Layer.h"
#include "platform/win32/NamedEvent.h"

namespace PM {

namespace {
constexpr int kDvdLayoutTitle = 50340;
}

DVDLayoutPicture::DVDLayoutPicture(GSize size) : Picture(size) {}

DVDLayoutPicture::DVDLayoutPicture(const Picture& source) : Picture(source.size())
{
    setFileName(source.fileName());
    setFormat(source.format());
    // Only the background's pixels are copied; the source's objects and other layers stay behind.
    background()->copyPixelsFrom(*source.background());
}

DVDLayoutPicture::~DVDLayoutPicture()
{
    // An empty name means no requesting program is waiting, so no event is set.
    if (!closeEventName_.isEmpty())
        pmwin32::setNamedEvent(closeEventName_.c_str());
}

GString DVDLayoutPicture::title() const
{
    return LoadRStrG(kDvdLayoutTitle);
}

DVDLayoutAlphaPicture::DVDLayoutAlphaPicture(const Picture& source) : DVDLayoutPicture(source) {}

// The clone is owned by extraLayer_, and setPicture ties it to this picture instead of the alpha
// source.
DVDLayoutBackgroundPicture::DVDLayoutBackgroundPicture(const Picture& source, const Picture& alphaSource)
    : DVDLayoutPicture(source), extraLayer_(alphaSource.background()->clone())
{
    // The copy belongs here now: the alpha source is deleted right after.
    extraLayer_->setPicture(this);
}

DVDLayoutBackgroundPicture::~DVDLayoutBackgroundPicture()
{
    // It is reset in the derived destructor, so the extra layer is gone before the base destructor
    // sets the close event.
    extraLayer_.reset();
}

} // namespace PM
