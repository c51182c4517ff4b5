// Sizing an edit field to the texts it has to show: a field narrower than its longest text
// scrolls it, and the user sees only part of the number.
#pragma once
#include <string>

class TCustomEdit;

// The width inside the field where its text shows, at its present size, as the platform's style
// lays the field out.
int EditTextRoom(const TCustomEdit& edit);
// The width text takes at the field's font.
int EditTextWidth(const TCustomEdit& edit, const std::string& text);
// The field's width that shows text whole, with its frame and margins.
int EditWidthFor(const TCustomEdit& edit, const std::string& text);
// The widest whole number from 0 to max at the field's font: as many digits as max has, each the
// font's widest digit.
std::string EditWidestNumber(const TCustomEdit& edit, int max);
