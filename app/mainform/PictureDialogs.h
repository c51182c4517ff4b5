// What the Picture menu's free-rotation command asks of its dialog. The program's set makes the
// real dialog; tests put their own makers in its place.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

class TMainForm;

class RotateDialogPort {
public:
    virtual ~RotateDialogPort() = default;
    virtual bool ShowModal() = 0;
    // Degrees.
    virtual double GetAngle() = 0;
    virtual bool CropEnabled() = 0;
    virtual bool CropChecked() = 0;
};

struct PictureDialogMakers {
    std::function<std::unique_ptr<RotateDialogPort>(TMainForm*)> rotate;
};

// The program's one set.
PictureDialogMakers& pictureDialogMakers();
