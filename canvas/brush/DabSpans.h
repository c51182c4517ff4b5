// One row span of a brush dab: the tip's bytes over a run of layer pixels whose selection bytes
// are known for the whole run, blended into the paint mask and the paint effect's colours.
#pragma once
#include <cstdint>

namespace PM {

// How the spans are blended: per pixel as the brush always did (the reference the others must
// match byte for byte), in plain branch-free integer code, with SSE2 or with AVX2. By default the
// widest the processor has. Tests and benchmarks choose each in turn.
enum class DabPath { Reference, Plain, Sse2, Avx2 };

bool dabPathAvailable(DabPath path);
DabPath dabPath();
// Ignored for a path the processor lacks.
void setDabPath(DabPath path);
// Back to the default.
void resetDabPath();

// The amounts one dab paints with; every value 0..255.
struct DabSpanInk {
    bool erase = false;
    int fade = 255;
    int paintAmount = 255;
    // The target colour when painting; erasing takes the colours of `before` instead.
    int red = 0, green = 0, blue = 0;
};

// The rows of one span, each starting at the span's first pixel; any but tip may be null.
// sel null means fully selected. mask takes the dab's strength (added, or taken off when
// erasing); fx is blended toward the target colour and its alpha grows with the strength; when
// erasing, fx is left alone without before. weights, when given, receives each pixel's colour
// weight (what the colour mixing sums up).
struct DabSpanRows {
    const uint8_t* tip = nullptr;
    const uint8_t* sel = nullptr;
    uint8_t* mask = nullptr;
    uint32_t* fx = nullptr;
    const uint32_t* before = nullptr;
    uint8_t* weights = nullptr;
};

// The pixels one step of the path blends at once (1 when it goes pixel by pixel): a span of a
// multiple of it runs fastest.
int dabSpanStep(DabPath path);

// Blends count pixels along the path; Reference is not a span path and blends as Plain.
void blendDabSpan(const DabSpanRows& rows, int count, const DabSpanInk& ink, DabPath path);

} // namespace PM
