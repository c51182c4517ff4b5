// What layers and sessions need from above the document model to work with effects: the effect
// service, the paint colour and current gradient, and the brush that paints strokes.
#pragma once
#include "model/undo/ClipRect.h"

#include "libs/GCL/GColor.h"
#include "libs/GCL/GPoint.h"
#include "libs/GCL/GString.h"

#include <cstdint>
#include <functional>

namespace PM {

class Effect;
class Layer;

// Installed by the effect service at start; without it no effect can be made and no effect
// session runs. The caller keeps ownership.
class EffectHooks {
public:
    virtual ~EffectHooks();
    // A new effect of the id (owned by the caller) with preset selected unless it is -1; null
    // for an id without an effect.
    virtual Effect* createEffect(int id, int preset) = 0;
    // Whether an effect session is open anywhere in the program.
    virtual bool hasEffectSession() const = 0;
    // Runs filter plug-in pluginIndex on the layer inside rect (layer coordinates); false when
    // no plug-in host is installed or the plug-in fails.
    virtual bool runPlugin(int /*pluginIndex*/, Layer& /*layer*/, const ClipRect& /*rect*/) { return false; }
    // The plug-in's menu name; empty without a plug-in host.
    virtual GString pluginMenuName(int /*pluginIndex*/) const { return GString(); }
};

void setEffectHooks(EffectHooks* hooks);
EffectHooks* effectHooks();

// Where painting takes its colours. Unset members answer as without a main window: no paint
// colour (black) and no current gradient.
struct PaintSourceHooks {
    // The current paint colour (the settings' first colour).
    std::function<GColor()> paintColor;
    // Samples the current gradient at count evenly spaced positions from its start (entry 0) to
    // its end (entry count - 1), each 0xAABBGGRR with the transparency in the top byte; false
    // when there is no current gradient.
    std::function<bool(uint32_t* table, int count)> sampleGradient;
};

// The program's one set; tests fill it and clear it again.
PaintSourceHooks& paintSourceHooks();
GColor currentPaintColor();
[[nodiscard]] bool sampleCurrentGradient(uint32_t* table, int count);

// The brush that paints a stroke into a layer's paint mask (and, for the paint effect, its effect
// map); the brushes of the picture window implement it.
class StrokeBrush {
public:
    virtual ~StrokeBrush();
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Paints the line between two dab top-left corners in layer coordinates.
    virtual bool strokeLine(Layer& layer, int x0, int y0, int x1, int y1, int mode, bool paintEffect) = 0;
    // How far dabs scatter from the line, in pixels.
    virtual int spread() const = 0;
    // True while no point of the present stroke has been painted.
    virtual bool isStrokeStart() const = 0;
    // Starts a stroke afresh: colour, random state and dot angles as at its beginning.
    virtual void beginStroke() = 0;
    // The next dab starts a new segment where the pointer is; the stroke itself goes on.
    virtual void resetStroke() = 0;
};

// The rectangle that painting a segment between two picture points with the brush may change:
// half the brush size, its spread and one pixel around both ends, grown by margin.
ClipRect strokeSegmentBounds(const StrokeBrush& brush, GPoint from, GPoint to, int margin);

} // namespace PM
