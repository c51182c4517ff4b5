// The plain controls the fixed dialogs build in code: captioned boxes and one-line labels.
#pragma once
#include <memory>
#include <string>

class TGroupBox;
class TLabel;
class TWinControl;

// A box with the caption at the place, a child of parent.
std::unique_ptr<TGroupBox> makeGroupBox(TWinControl* parent, const std::string& caption, int left, int top, int width,
                                        int height);
// A label as wide as its text and 15 high at the place, a child of parent.
std::unique_ptr<TLabel> makeLabel(TWinControl* parent, const std::string& text, int left, int top);
