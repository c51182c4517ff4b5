// What the preview box needs of an effect's environment, and the interface through which it has
// an effect rendered.
#pragma once
#include "libs/GCL/GRect.h"

#include <cstdint>

class PixMapARGB32;
class PixChannel;

// The environment an effect runs in: display gamma tables, progress, the pickers and texts. An
// environment that offers only gamma tables (the preview box needs no more) shows no progress and
// answers the pickers as on cancel.
class EffectEnv {
public:
    virtual ~EffectEnv() = default;
    // 768 bytes: the display gamma tables for red (0..255), green (256..511) and blue (512..767).
    virtual const uint8_t* gammaTables() = 0;
    // Shows progress done of total.
    virtual void progress(int /*done*/, int /*total*/) {}
    // Whether the user asked to stop.
    virtual bool isCancelled() { return false; }
    // Lets the user choose a colour (0xAARRGGBB) starting from the given one; cancel answers it.
    virtual uint32_t pickColor(uint32_t colour) { return colour; }
    // Lets the user choose a gradient and samples it into the table; cancel leaves the table.
    virtual void pickGradient(int32_t* /*table256*/) {}
    // A text of the string table (empty when there is none), valid until the next call.
    virtual const char* loadString(int /*id*/) { return ""; }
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
