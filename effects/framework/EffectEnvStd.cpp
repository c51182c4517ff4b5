// The environment every built-in effect owns.
#include "effects/framework/EffectEnvStd.h"

#include "model/picture/Effect.h"
#include "model/picture/EffectHooks.h"
#include "ui/GammaTables.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcGradientPicker.h"

#include <cstring>

namespace {

// Red and blue exchanged in the low three bytes; alpha kept.
uint32_t swapRedBlue(uint32_t c)
{
    // Example: 0x80112233 keeps 0x80002200, moves 0x11 down to the low byte and 0x33 up to bits
    // 16..23, giving 0x80332211.
    return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
}

} // namespace

// Example: "abé" is 61 62 C3 A9 and maxBytes is 3. text[3] = A9 is a continuation byte, so n drops
// to 2; text[2] = C3 is not, so 2 is returned and the partial é is dropped.
size_t utf8PrefixLength(const char* text, size_t maxBytes)
{
    size_t n = std::strlen(text);
    if (n <= maxBytes)
        return n;
    n = maxBytes;
    // Never end inside a character: step back over continuation bytes.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0u) == 0x80u)
        --n;
    return n;
}

const uint8_t* EffectEnvStd::gammaTables()
{
    // Callers read all 768 bytes from the one pointer, which only works if the three 256-byte
    // tables are contiguous.
    static_assert(sizeof(GammaTables) == 768, "the three tables lie one after the other");
    return reinterpret_cast<const uint8_t*>(&displayGammaTables());
}

void EffectEnvStd::progress(int done, int total)
{
    owner_.reportProgress(done, total);
}

bool EffectEnvStd::isCancelled()
{
    // envIsCancelled answers 0, so this is always false.
    return envIsCancelled() != 0;
}

uint32_t EffectEnvStd::pickColor(uint32_t colour)
{
    return envPickColor(colour);
}

void EffectEnvStd::pickGradient(int32_t* table256)
{
    envPickGradient(table256);
}

const char* EffectEnvStd::loadString(int id)
{
    // One static buffer serves every call and every environment. Each call overwrites the previous
    // text, so callers copy it before the next call.
    static char buffer[256];
    const GString text = LoadRStrG(id);
    // At most 255 bytes, which leaves room for the terminating zero.
    const size_t n = utf8PrefixLength(text.c_str(), sizeof buffer - 1);
    std::memcpy(buffer, text.c_str(), n);
    buffer[n] = 0;
    return buffer;
}

int envIsCancelled()
{
    return 0;
}

uint32_t envPickColor(uint32_t colour)
{
    const ColorPickerHook& hook = colorPickerHook();
    if (!hook)
        return colour;
    // The hook takes 0x00BBGGRR: alpha is dropped and red and blue are swapped. For example
    // 0xFF112233 gives 0x00332211.
    uint32_t colorRef = swapRedBlue(colour) & 0x00FFFFFFu;
    // A false answer (cancel) returns the original colour, its alpha included.
    if (!hook(colorRef))
        return colour;
    // The chosen colour is swapped back to 0xRRGGBB and given alpha 0xFF.
    return swapRedBlue(colorRef & 0x00FFFFFFu) | 0xFF000000u;
}

void envPickGradient(int32_t* table256)
{
    const GradientPickerHooks& hooks = gradientPickerHooks();
    // A null table, a missing chooser or a cancelled choice leaves the table untouched.
    if (!table256 || !hooks.chooseCurrent || !hooks.chooseCurrent())
        return;
    uint32_t sampled[256];
    // Sampled into a local table first, so a failed sample also leaves the caller's table as it
    // was.
    if (!PM::sampleCurrentGradient(sampled, 256))
        return;
    // 256 entries of 4 bytes, 1024 in all. The uint32 samples land bit for bit in the int32 table.
    std::memcpy(table256, sampled, sizeof sampled);
}
