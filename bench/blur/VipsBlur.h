// The libvips side of the blur benchmark, kept apart: glib's GString clashes with ours.
#pragma once

namespace benchmark {
class State;
}

// libvips' gaussblur of the three colour bands of a packed 4-band picture at all threads, each
// iteration computing every pixel into one buffer allocated before the timing.
void vipsGaussblur(benchmark::State& state, const char* program, const void* pixels, int width, int height,
                   double sigma);
