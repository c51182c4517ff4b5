// The GraphicsMagick side of the effect benchmarks, kept apart like the libvips side: its headers
// bring names of their own.
#pragma once
#include "bench/effects/VipsEffects.h"

bool startMagickEffects(const char* argv0);
void stopMagickEffects();
// Registers the GraphicsMagick rows at one thread and at all on the picture: uniform noise, and
// for comparison its gamma, level and modulate operations, and the stylize and distortion anchors
// (emboss, shade, wave, swirl, implode).
void registerMagickEffectRows(VipsPicture picture);
