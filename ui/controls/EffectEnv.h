// What the preview box needs of an effect's environment, and the interface through which it has
// an effect rendered.
#pragma once
#include "libs/GCL/GRect.h"

#include <cstdint>

class PixMapARGB32;
class PixChannel;

// The environment an effect runs in.
class EffectEnv {
public:
    virtual ~EffectEnv() = default;
    // 768 bytes: the display gamma tables for red (0..255), green (256..511) and blue (512..767).
    virtual const uint8_t* gammaTables() = 0;
};

// Renders an effect for the preview box. Called on the box's render thread.
class EffectCallbackProvider {
public:
    virtual ~EffectCallbackProvider() = default;
    // Applies the effect to rect (picture pixels, right and bottom exclusive), reading source and
    // writing destination, limited by mask (null: no limit). The box ignores the answer.
    virtual bool render(const GRect& rect, PixMapARGB32* destination, PixMapARGB32* source, PixChannel* mask) = 0;
    virtual EffectEnv* environment() = 0;
};
