// Picture buttons of the option panels drawn from the tool buttons' skin.
#pragma once

class GcButton;

// A button drawn from the tool-button skin's phases of that name (a framed button without
// picture when the skin lacks them) with the string of hintId as hint; the caller owns it.
GcButton* makeToolButton(const char* phases, int hintId);
