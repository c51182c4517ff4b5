// An effect that a picture view runs over part of every block it renders.
#include "canvas/view/ViewEffect.h"

#include "model/picture/Effect.h"
#include "model/picture/EffectHooks.h"
#include "model/pixels/PixMapARGB32.h"

ViewEffect::ViewEffect(int effectId, const GRect& rect, bool& ok) : rect_(rect)
{
    // Without effect hooks, effect_ stays null and ok comes out false.
    if (PM::EffectHooks* hooks = PM::effectHooks())
        effect_.reset(hooks->createEffect(effectId, -1));
    ok = effect_ != nullptr;
}

ViewEffect::~ViewEffect() = default;

int ViewEffect::apply(const GRect& rect, PixMapARGB32& block)
{
    // This check comes before the missing-effect check, so an empty rectangle reports 1 even when
    // there is no effect.
    if (rect.isEmpty())
        return 1;
    if (!effect_)
        return 0;
    // The rectangle is normalized first and then clipped, so the effect never reaches outside the
    // block.
    const GRect r = rect.normalized().intersect(GRect(0, 0, block.width(), block.height()));
    if (r.isEmpty())
        return 1;
    // The block is both source and destination.
    return effect_->apply(r, block, block, nullptr) ? 1 : 0;
}
