// The mover's option panel: the transform mode of a frame drag, one-click turns and mirrors, a
// turn by a typed angle, the aspect-ratio lock for scaling and the object's layer order. It acts
// on its tool only through the functors the tool hands it.
#pragma once
#include "ui/toolparams/ToolParamsDlg.h"

#include "libs/GCL/GRect.h"

#include <functional>

class DeformationToolModeDlg : public ToolParamsDlg {
public:
    struct Actions {
        // 0 scale, 1 rotate, 2 skew, 3 free distortion, 4 perspective.
        std::function<void(int mode)> setTransformMode;
        std::function<void()> rotate90Left;
        std::function<void()> rotate90Right;
        std::function<void()> rotate180;
        std::function<void()> mirrorHorizontally;
        std::function<void()> mirrorVertically;
        // Radians.
        std::function<void(double angle)> rotateLeft;
        std::function<void(double angle)> rotateRight;
        // 2 one layer up, 3 one down.
        std::function<void(int how)> changeOrder;
    };

    explicit DeformationToolModeDlg(Actions actions);
    ~DeformationToolModeDlg() override;

    // Latches the mode's button (0..4) unless latched already; then keep-aspect is enabled exactly
    // when the scale button is enabled and the mode is 0.
    void showTransformMode(int mode);
    bool keepAspectRatio() const;
    // Degrees, 0 .. 359.99.
    double angle() const;
    // The tool tells the current object's rectangle; the panel shows nothing of it.
    void showObjectRect(const GRect&) {}

    GcButton* transformButtons[5] = {};
    GcButton* rotate90LeftButton = nullptr;
    GcButton* rotate90RightButton = nullptr;
    GcButton* rotate180Button = nullptr;
    GcButton* mirrorHorzButton = nullptr;
    GcButton* mirrorVertButton = nullptr;
    GcButton* rotateLeftButton = nullptr;
    GcNumEdit* angleEdit = nullptr;
    GcButton* rotateRightButton = nullptr;
    GcButton* keepAspectButton = nullptr;
    GcButton* orderUpButton = nullptr;
    GcButton* orderDownButton = nullptr;

private:
    void clicked(GcButton* button);
    Actions actions_;
};
