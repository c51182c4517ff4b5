// Room for large blocks of bytes that are filled soon after they are made.
#pragma once
#include <cstddef>

// Room for bytes, freed with std::free; null when it cannot be had. A block of megabytes lies on
// the processor's large pages, so that filling it takes one fault a large page rather than one a
// small page (which costs more than the copy itself). Zeroed when asked.
void* allocateLargeBlock(std::size_t bytes, bool zeroed);
