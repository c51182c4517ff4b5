// Pictures a disc-menu layout program asked the editor to open: the alpha picture of a menu
// element and a background with the element drawn over it. Each tells the asking program when it
// goes, by setting the program's named event.
#pragma once
#include "model/picture/Picture.h"

#include <memory>

namespace PM {

// Kind 0 itself; the two kinds below are what the requests make.
class DVDLayoutPicture : public Picture {
public:
    // A picture of that size with no event to set.
    explicit DVDLayoutPicture(GSize size);
    // Sets the named event closeEventName when it exists (a missing one is ignored).
    ~DVDLayoutPicture() override;

    void setCloseEventName(const GString& name) { closeEventName_ = name; }
    const GString& closeEventName() const { return closeEventName_; }
    // Message text 50340, "DVD layout".
    GString title() const override;

protected:
    // A picture of the source's size holding the source's file name, format and background pixels
    // (not its objects).
    explicit DVDLayoutPicture(const Picture& source);

private:
    GString closeEventName_;
};

class DVDLayoutAlphaPicture : public DVDLayoutPicture {
public:
    // The caller deletes the source afterwards.
    explicit DVDLayoutAlphaPicture(const Picture& source);
    uint8_t kind() const override { return 1; }
};

class DVDLayoutBackgroundPicture : public DVDLayoutPicture {
public:
    // As the alpha kind from source, with a copy of alphaSource's background as the extra layer
    // that the renderer draws over the picture. The caller deletes both sources afterwards.
    DVDLayoutBackgroundPicture(const Picture& source, const Picture& alphaSource);
    // The extra layer goes before the event is set.
    ~DVDLayoutBackgroundPicture() override;
    uint8_t kind() const override { return 2; }
    Layer* extraLayer() const { return extraLayer_.get(); }

private:
    std::unique_ptr<Layer> extraLayer_;
};

} // namespace PM
