// How a picture gets its renderer, which the picture window subsystem supplies.
#include "model/picture/PictureViewFactory.h"

namespace PM {

namespace {
PictureViewFactory* theFactory = nullptr;
}

PictureViewFactory::~PictureViewFactory() = default;

void setPictureViewFactory(PictureViewFactory* factory)
{
    theFactory = factory;
}

PictureViewFactory* pictureViewFactory()
{
    return theFactory;
}

} // namespace PM
