// The GraphicsMagick side of the stylize and distortion benchmarks, kept apart from our headers.
#pragma once

#include "bench/effects/VipsEffects.h"

bool startMagickEffects(const char* argv0);
// Frees the picture; the library stays initialised until the process ends.
void stopMagickEffects();
// Registers the GraphicsMagick rows at one thread and at all: EmbossImage, ShadeImage, WaveImage,
// SwirlImage and ImplodeImage on the picture, each result taken out as BGRA bytes.
void registerMagickEffectRows(VipsPicture picture);
