// Lets the preview box render an effect without knowing effects.
#pragma once
#include "ui/controls/EffectEnv.h"

class InternEffect;

namespace PM {
class Effect;
}

// Renders through the effect's own apply, with the effect's own environment. Not owning.
class EffectProvider : public EffectCallbackProvider {
public:
    // Throws std::invalid_argument for an effect without an environment of its own (null, or not
    // a built-in effect).
    explicit EffectProvider(PM::Effect* effect);

    bool render(const GRect& rect, PixMapARGB32* destination, PixMapARGB32* source, PixChannel* mask) override;
    EffectEnv* environment() override;
    PM::Effect* effect() const;

private:
    InternEffect* effect_;
};
