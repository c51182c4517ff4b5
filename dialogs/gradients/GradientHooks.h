// What the toolkit and the effects reach of the gradient dialogs through their hooks.
#pragma once
#include <cstdint>

// Makes the gradient picker widget draw the program's current gradient and choose another in the
// gradient dialog.
void installGradientPickerHooks();
// Takes them out again (the library goes with the main window).
void removeGradientPickerHooks();

// Shows the gradient dialog; after OK fills colors with 256 colours of the chosen gradient
// (0xTTBBGGRR at the places i x 257 of 0..0xFFFF) and answers true; after Cancel answers false
// and leaves them.
bool pickGradientColors(std::uint32_t colors[256]);
