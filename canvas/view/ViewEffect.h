// An effect that a picture view runs over part of every block it renders, without touching the
// picture: the crop tool darkens what lies outside its rectangle this way.
#pragma once
#include "libs/GCL/GRect.h"

#include <memory>

class PixMapARGB32;

namespace PM {
class Effect;
}

class ViewEffect {
public:
    // Makes the effect through the model's effect hook; ok tells whether it exists. A view effect
    // without its effect changes no pixel when the view renders.
    ViewEffect(int effectId, const GRect& rect, bool& ok);
    ViewEffect(const ViewEffect&) = delete;
    ViewEffect& operator=(const ViewEffect&) = delete;
    virtual ~ViewEffect();

    // The picture rectangle covered.
    GRect rect() const { return rect_; }
    void setRect(const GRect& rect) { rect_ = rect; }
    PM::Effect* effect() const { return effect_.get(); }

    // Runs the effect over rect (block coordinates, clipped to the block) with the block as source
    // and destination; 1 for an empty rectangle, 0 without an effect, else the effect's answer.
    // A view repaints on its worker threads, calling this at once for disjoint rows of one map:
    // the effect must be a point operation safe for that (the brightness effect is).
    int apply(const GRect& rect, PixMapARGB32& block);

private:
    std::unique_ptr<PM::Effect> effect_;
    GRect rect_;
};
