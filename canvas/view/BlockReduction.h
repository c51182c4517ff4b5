// Exact reductions by 2 and 4: the window pixel is the plain mean of a 2 x 2 or 4 x 4 block of
// source pixels, which the box filter's weights come to at zoom 0.5 and 0.25. Summing the blocks
// and shifting gives its result bit for bit at a fraction of its cost.
#pragma once
#include <cstdint>

// How the blocks are summed: plainly, with SSE2, or with AVX2; by default SSE2 where the
// processor has it. Tests and benchmarks choose each in turn.
enum class ReductionPath { Plain, Sse2, Avx2 };

bool reductionPathAvailable(ReductionPath path);
ReductionPath reductionPath();
// Ignored for a path the processor lacks.
void setReductionPath(ReductionPath path);
// Back to the default.
void resetReductionPath();

// out[k] = per-channel mean of the (1 << shift)-square block whose top-left pixel is
// rows[0][first + (k << shift)], rows[j] being the block's rows; shift 1 or 2, k < count.
using ReduceRow = void (*)(const uint32_t* const* rows, int first, uint32_t* out, int count);
ReduceRow reduceRowFor(int shift, ReductionPath path);
