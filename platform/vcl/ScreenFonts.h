// The font families the screen offers (Screen.Fonts): every family the window system's font
// configuration knows, each name once, in the order it lists them.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> ScreenFonts();
// True when the family is among ScreenFonts (letter case as listed).
bool HasScreenFont(const std::string& family);
