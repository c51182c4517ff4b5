// PaintToolMode: base of the six tools that paint an effect with the brush.
#pragma once
#include "canvas/tools/BrushToolMode.h"

namespace PM {
class Effect;
}

class PaintToolMode : public BrushToolMode {
public:
    // The effect the brush paints.
    virtual int effectId() const = 0;
    // Names the paint session's undo step.
    virtual GString sessionCaption() const;
    virtual bool acceptsLayerEffect(PM::Effect*) const { return true; }
    virtual bool canStart() const { return true; }
    virtual GString statusHint() const { return GString(); }
};
