// Small fixtures shared by the picture tests: filled layers, pixel probes, a recording listener.
#pragma once
#include "model/undo/Action.h"
#include "model/picture/Layer.h"
#include "model/undo/PicOp.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"

#include "libs/GCL/GColor.h"
#include "libs/GCL/GFunctor.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace pmtest {

// The pixel word (0xAARRGGBB) at (x, y) of a layer's displayed map.
inline uint32_t pixelAt(const PM::Layer& layer, int x, int y)
{
    const PixMapARGB32* map = layer.pixMap(false);
    uint32_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(map->data()) + (static_cast<size_t>(y) * map->width() + x) * 4, 4);
    return v;
}

inline void setPixel(PM::Layer& layer, int x, int y, uint32_t argb)
{
    PixMapARGB32* map = layer.pixMap(false);
    std::memcpy(reinterpret_cast<uint8_t*>(map->data()) + (static_cast<size_t>(y) * map->width() + x) * 4, &argb, 4);
}

// Every pixel of the layer gets a value that tells its place: 0xFF000000 | (y << 12) | x.
inline void paintCoordinates(PM::Layer& layer)
{
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x)
            setPixel(layer, x, y, 0xFF000000u | (static_cast<uint32_t>(y) << 12) | static_cast<uint32_t>(x));
}

inline std::vector<uint32_t> pixelsOf(const PM::Layer& layer)
{
    std::vector<uint32_t> v;
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x)
            v.push_back(pixelAt(layer, x, y));
    return v;
}

// Adds an object of the size at the position, filled with one colour word.
inline PM::Object* addObject(PM::Picture& picture, int x, int y, int w, int h, uint32_t argb = 0xFF102030u)
{
    auto* o = new PM::Object(GPoint(x, y), GSize(w, h), &picture);
    GColor c;
    c.setARGB(argb);
    o->fill(c);
    picture.insertLayer(o, -1);
    return o;
}

// Fills a rectangle of one layer (layer coordinates) with a colour; undone from a backup of the
// rectangle, like the fills of the painting tools.
class FillRectOp : public BackupLayerPicOp {
public:
    FillRectOp(PM::Picture* picture, int layerIndex, const ClipRect& rect, uint32_t argb)
        : BackupLayerPicOp(picture, layerIndex), rect_(rect), argb_(argb) {}
    ClipRect targetRect() const override { return rect_; }
    bool changesPixels() const override { return true; }
    bool changesAlpha() const override { return true; }
    bool execute() override
    {
        PM::Layer* l = layer();
        if (!l)
            return false;
        GColor c;
        c.setARGB(argb_);
        l->pixMap(false)->fillRect(GRect(rect_.left, rect_.top, rect_.right, rect_.bottom), c);
        return true;
    }

private:
    ClipRect rect_;
    uint32_t argb_;
};

// A named action around one operation, as the catalogue's actions are built.
class OneOpAction : public CompoundPictureAction {
public:
    OneOpAction(PM::Picture* picture, PicOp* op, const char* name) : CompoundPictureAction(picture), op_(op), name_(name) {}
    ~OneOpAction() override { delete op_; }
    GString name() const override { return GString(name_); }
    bool buildOps() override
    {
        PicOp* op = op_;
        op_ = nullptr;
        return addOp(op);
    }

private:
    PicOp* op_;
    const char* name_;
};

inline OneOpAction* fillAction(PM::Picture& picture, int layerIndex, const ClipRect& rect, uint32_t argb,
                               const char* name = "fill")
{
    return new OneOpAction(&picture, new FillRectOp(&picture, layerIndex, rect, argb), name);
}

// Records what a picture reports to its listeners.
struct PictureEvents {
    std::vector<PictureAction*> actions;
    std::vector<bool> sizeChanges;
    int currentLayerCalls = 0;
    std::vector<int> layerCountAtCurrentChange;
    std::vector<int> currentIndexAtCurrentChange;

    void onAction(PM::Picture*, PictureAction* a)
    {
        actions.push_back(a);
        sizeChanges.push_back(a->changesPictureSize());
    }
    void onCurrentLayer(PM::Picture* p)
    {
        ++currentLayerCalls;
        layerCountAtCurrentChange.push_back(p->layerCount());
        currentIndexAtCurrentChange.push_back(p->currentLayerIndex());
    }
    void listenTo(PM::Picture& p)
    {
        p.setActionListener(new GFunctor2_void<PictureEvents, PM::Picture*, PictureAction*>(this, &PictureEvents::onAction));
        p.setCurrentLayerListener(new GFunctor1_void<PictureEvents, PM::Picture*>(this, &PictureEvents::onCurrentLayer));
    }
};

} // namespace pmtest
