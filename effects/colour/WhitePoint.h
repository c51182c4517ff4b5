// The white-point pick of Level balance and Tone curve: the latching button of their panels that
// switches to the white-point tool, and the road by which that tool reaches the effect.
#pragma once

class GColor;
class GcButton;
class TWinControl;

namespace PM {
class Effect;
}

// The tool mode in which the user marks a spot that should be white.
constexpr int kWhitePointToolMode = 200;

class WhitePointButton {
public:
    // The skin's white-balance button on the panel's window with its top-left corner there.
    WhitePointButton(TWinControl* panel, int left, int top);
    ~WhitePointButton();
    WhitePointButton(const WhitePointButton&) = delete;
    WhitePointButton& operator=(const WhitePointButton&) = delete;

    GcButton* button() const { return button_; }
    bool isDown() const;
    // Up again without a click (the tool mode was left).
    void release();

private:
    // Down: the white-point tool mode; up: back to the tool before it.
    void clicked(GcButton*);

    GcButton* button_;
};

// With a colour, the effect (tone curve or levels) takes it as its white point; without one,
// the tool mode was left and the effect's panel releases its button. Other effects are left
// alone. The effect service installs it as the shell's white-point hook.
void pickEffectWhitePoint(PM::Effect* effect, const GColor* picked);
