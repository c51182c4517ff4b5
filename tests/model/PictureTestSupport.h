// Small fixtures shared by the picture tests: filled layers, pixel probes, a recording listener.
#pragma once
#include "model/undo/Action.h"
#include "model/picture/Effect.h"
#include "model/picture/EffectHooks.h"
#include "model/picture/Layer.h"
#include "model/undo/PicOp.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"

#include "libs/GCL/GColor.h"
#include "libs/GCL/GFunctor.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace pmtest {

// A 9 x 5 brush that records the lines it is asked to paint and keeps the stroke state.
struct RecordingBrush : PM::StrokeBrush {
    int width() const override { return 9; }
    int height() const override { return 5; }
    bool strokeLine(PM::Layer& layer, int x0, int y0, int x1, int y1, int mode, bool paintEffect) override
    {
        lines.push_back({&layer, x0, y0, x1, y1, mode, paintEffect});
        strokeStart = false;
        return true;
    }
    int spread() const override { return spreadPixels; }
    bool isStrokeStart() const override { return strokeStart; }
    void beginStroke() override
    {
        strokeStart = true;
        ++begins;
    }
    void resetStroke() override { ++resets; }
    struct Line {
        PM::Layer* layer;
        int x0, y0, x1, y1, mode;
        bool paintEffect;
    };
    std::vector<Line> lines;
    int spreadPixels = 0;
    bool strokeStart = true;
    int begins = 0;
    int resets = 0;
};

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

// Everything that places and shows one layer: position, size, deformation and pixels, and the
// undeformed pixels of a deformed layer.
struct LayerState {
    GPoint position;
    GSize size;
    double deformationWidth = 0, deformationHeight = 0;
    P2D corners[4];
    std::vector<uint32_t> pixels;
    bool hasBase = false;
    GSize baseSize;
    std::vector<uint32_t> base;
};

struct PictureState {
    GSize size;
    ClipRect selectionBounds;
    std::vector<uint8_t> selection;
    std::vector<LayerState> layers;
};

inline PictureState stateOf(const PM::Picture& picture)
{
    PictureState s;
    s.size = picture.size();
    const Selection& mask = *picture.selection();
    s.selectionBounds = mask.bounds();
    s.selection.assign(mask.data(), mask.data() + static_cast<size_t>(mask.width()) * mask.height());
    for (int i = 0; i < picture.layerCount(); ++i) {
        const PM::Layer& l = *picture.layer(i);
        LayerState ls;
        ls.position = l.position();
        ls.size = l.size();
        ls.deformationWidth = l.deformation().width();
        ls.deformationHeight = l.deformation().height();
        for (int c = 0; c < 4; ++c)
            ls.corners[c] = l.deformation().corner(c);
        ls.pixels = pixelsOf(l);
        if (const PixMapARGB32* base = l.deformationBase()) {
            ls.hasBase = true;
            ls.baseSize = base->size();
            ls.base.assign(base->data(), base->data() + static_cast<size_t>(base->width()) * base->height());
        }
        s.layers.push_back(std::move(ls));
    }
    return s;
}

// Compares two states field by field, naming the layer that differs.
inline void expectSameState(const PictureState& actual, const PictureState& expected)
{
    EXPECT_EQ(actual.size, expected.size);
    EXPECT_EQ(actual.selectionBounds, expected.selectionBounds);
    EXPECT_TRUE(actual.selection == expected.selection) << "selection mask differs";
    ASSERT_EQ(actual.layers.size(), expected.layers.size());
    for (size_t i = 0; i < actual.layers.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "layer " << i);
        const LayerState& a = actual.layers[i];
        const LayerState& e = expected.layers[i];
        EXPECT_EQ(a.position, e.position);
        EXPECT_EQ(a.size, e.size);
        EXPECT_EQ(a.deformationWidth, e.deformationWidth);
        EXPECT_EQ(a.deformationHeight, e.deformationHeight);
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(a.corners[c].x, e.corners[c].x) << "corner " << c;
            EXPECT_EQ(a.corners[c].y, e.corners[c].y) << "corner " << c;
        }
        EXPECT_TRUE(a.pixels == e.pixels) << "pixels differ";
        EXPECT_EQ(a.hasBase, e.hasBase);
        EXPECT_EQ(a.baseSize, e.baseSize);
        EXPECT_TRUE(a.base == e.base) << "deformation base differs";
    }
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

namespace pmtest {

// An effect that only answers its id: the layer itself fills for the paint effect (36).
class IdOnlyEffect : public PM::Effect {
public:
    explicit IdOnlyEffect(int id) : id_(id) {}
    void storeParams(GParamSet&) const override {}
    void loadParams(const GParamSet&) override {}
    void resetParams() override {}
    void paramsChanged() override {}
    EffectId effectId() const override { return EffectId(id_); }
    int16_t groupCode() const override { return 1000; }
    GString displayName() const override { return "Fake"; }
    bool apply(const GRect&, PixMapARGB32&, const PixMapARGB32&, const PixChannel*) override { return true; }

private:
    int id_;
};

// Installed for the life of the object: makes effects of the asked id (none for refused ids),
// answers whether a session is open, and runs plug-ins by writing their index into the pixels.
struct FakeEffectHooks : PM::EffectHooks {
    FakeEffectHooks() { PM::setEffectHooks(this); }
    ~FakeEffectHooks() override { PM::setEffectHooks(nullptr); }
    PM::Effect* createEffect(int id, int) override
    {
        ++made;
        return refused.count(id) ? nullptr : new IdOnlyEffect(id);
    }
    bool hasEffectSession() const override { return sessionOpen; }
    bool runPlugin(int pluginIndex, PM::Layer& layer, const ClipRect& rect) override
    {
        plugins.push_back(pluginIndex);
        PixMapARGB32& map = *layer.pixMap(false);
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                map.row(y)[x] = 0xFF000000u | uint32_t(pluginIndex);
        return true;
    }
    GString pluginMenuName(int pluginIndex) const override { return GString(("Plug " + std::to_string(pluginIndex)).c_str()); }
    std::set<int> refused;
    bool sessionOpen = false;
    int made = 0;
    std::vector<int> plugins;
};

// Lends a paint colour to the paint effect while it lives.
struct PaintColourGuard {
    explicit PaintColourGuard(uint32_t argb)
    {
        PM::paintSourceHooks().paintColor = [argb] {
            GColor c;
            c.setARGB(argb);
            return c;
        };
    }
    ~PaintColourGuard() { PM::paintSourceHooks().paintColor = nullptr; }
};

} // namespace pmtest
