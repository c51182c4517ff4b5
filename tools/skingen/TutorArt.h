// The pictures of the task assistant's pages: numbered step badges and a small drawing of each
// job, written below the bin folder as Media/Tutor/<name>.
#pragma once
#include "tools/skingen/EffectArt.h"

#include <vector>

std::vector<EffectArtFile> tutorArt();
