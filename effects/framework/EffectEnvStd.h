// The environment every built-in effect owns, and the plain callbacks behind it that filter
// plug-ins and long operations use too.
#pragma once
#include "ui/controls/EffectEnv.h"

#include <cstddef>
#include <cstdint>

namespace PM {
class Effect;
}

// Gamma tables of the display, progress through the owning effect's switch, the colour and
// gradient pickers, and texts.
class EffectEnvStd : public EffectEnv {
public:
    explicit EffectEnvStd(PM::Effect& owner) : owner_(owner) {}

    const uint8_t* gammaTables() override;
    // Reported only while the owning effect's progress is on.
    void progress(int done, int total) override;
    bool isCancelled() override;
    uint32_t pickColor(uint32_t colour) override;
    void pickGradient(int32_t* table256) override;
    // Copies at most 255 bytes of the text into one buffer shared by every environment.
    const char* loadString(int id) override;

private:
    PM::Effect& owner_;
};

// The length in bytes of the longest start of the text that has at most maxBytes bytes and ends
// on a character boundary (texts are UTF-8).
size_t utf8PrefixLength(const char* text, size_t maxBytes);

// Always 0: nothing lets the user stop an effect.
int envIsCancelled();
// The colour dialog starting from colour (0xAARRGGBB); OK answers the chosen colour with alpha
// 255, cancel (or no colour dialog) the given colour unchanged.
uint32_t envPickColor(uint32_t colour);
// The gradient chooser; OK with a current gradient fills table[i] with its colour at i / 255 of
// its length (0xAABBGGRR, the transparency in the top byte); otherwise the table stays.
void envPickGradient(int32_t* table256);
