// Point operations made of one byte table per colour channel, the commonest kind: the new blue is
// blue[old blue], and so on. Three dependent table look-ups a pixel do not vectorise by themselves,
// so the row has its own loops, chosen at run time: a plain one, exact by construction; an AVX2 one
// that sorts 32 pixels' bytes by channel and looks each channel up with 16-entry byte shuffles
// (three gathers of eight entries cost more than the shuffles on today's processors); and, where
// the processor has byte permutes (AVX-512 VBMI), one that looks up sixteen pixels' bytes in
// registers.
#pragma once
#include <array>
#include <cstdint>

// Which row loop applies the tables; by default the fastest the processor has. Tests choose
// each in turn.
enum class PointTablePath { Plain, Avx2, Avx512Vbmi };

bool pointTablePathAvailable(PointTablePath path);
PointTablePath pointTablePath();
// Ignored for a path the processor lacks.
void setPointTablePath(PointTablePath path);
// Back to the default.
void resetPointTablePath();

// The three byte tables of one apply (not copied: they outlive it) and, for the AVX2 loop only, each
// table as the steps its byte shuffles look up: per half (entries 0-127, 128-255) eight pieces of 16
// entries, each the XOR of its piece and the one before (the first as it is). The other loops skip
// making them.
struct PointTableSet {
    const uint8_t* bytes[3]; // blue, green, red
    alignas(16) uint8_t steps[3][2][8][16];

    PointTableSet(const uint8_t* blueBytes, const uint8_t* greenBytes, const uint8_t* redBytes, PointTablePath path);
};

// d[x] = (d[x] & alpha) | tables(s[x]) for x < count, where mask is null or m[x] is not 0; where
// m[x] is 0 the source colour is copied instead. d may be s.
using PointTableRow = void (*)(uint32_t* d, const uint32_t* s, const uint8_t* m, int count,
                               const PointTableSet& tables);
PointTableRow pointTableRowFor(PointTablePath path);

// The colours of pixels picked by their brightness (the largest colour channel) from 256 words
// 0x00RRGGBB, for one apply on one path: the AVX2 loop gathers a pixel's colour in one look-up (one
// gather a pixel beats the three tables' shuffles), the permuting loop works out the brightness
// first and looks it up through the byte tables.
class BrightnessTable {
public:
    // colours is not copied: it outlives the table.
    BrightnessTable(const std::array<uint32_t, 256>& colours, PointTablePath path);
    BrightnessTable(const BrightnessTable&) = delete;
    BrightnessTable& operator=(const BrightnessTable&) = delete;

    // out[x] = the colour of s[x]'s brightness, alpha 0, for x < count; out may be s.
    void row(uint32_t* out, const uint32_t* s, int count) const;

private:
    const std::array<uint32_t, 256>& colours_;
    PointTablePath path_;
    // Filled on the permuting path only, which alone reads them: not cleared first (a preview
    // makes a table once a row).
    std::array<uint8_t, 256> blue_, green_, red_;
    PointTableSet bytes_;
};
