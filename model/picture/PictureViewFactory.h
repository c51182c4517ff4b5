// How a picture gets its renderer, which the picture window subsystem supplies.
#pragma once

class PictureView;

namespace PM {

// Makes and destroys the renderer that each picture owns. The picture window subsystem installs
// one at start-up; without one (batch work, tests) pictures have no renderer.
class PictureViewFactory {
public:
    virtual ~PictureViewFactory();
    virtual PictureView* create() = 0;
    virtual void destroy(PictureView* view) = 0;
};

// The caller keeps ownership of the factory.
void setPictureViewFactory(PictureViewFactory* factory);
PictureViewFactory* pictureViewFactory();

} // namespace PM
