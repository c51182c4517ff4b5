// The effect provider of the preview box.
#include "effects/framework/EffectProvider.h"

#include "effects/framework/InternEffect.h"

#include <stdexcept>

// dynamic_cast answers null both for a null pointer and for an effect that is not an InternEffect,
// so the one check covers both cases.
EffectProvider::EffectProvider(PM::Effect* effect) : effect_(dynamic_cast<InternEffect*>(effect))
{
    if (!effect_)
        throw std::invalid_argument("EffectProvider: the effect has no environment of its own");
}

bool EffectProvider::render(const GRect& rect, PixMapARGB32* destination, PixMapARGB32* source, PixChannel* mask)
{
    // Missing pixmaps refuse the render. A null mask is passed on to apply.
    if (!destination || !source)
        return false;
    return effect_->apply(rect, *destination, *source, mask);
}

EffectEnv* EffectProvider::environment()
{
    // Points at the effect's own member, valid as long as the effect lives.
    return &effect_->env();
}

PM::Effect* EffectProvider::effect() const
{
    return effect_;
}
