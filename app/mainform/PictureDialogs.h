// What the Picture menu's resize, canvas-size and free-rotation commands ask of their dialogs.
// The dialogs install their makers when they exist; until then the commands find none and their
// items stay disabled.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

class TMainForm;

class SizeDialogPort {
public:
    virtual ~SizeDialogPort() = default;
    virtual void SetSize(int width, int height) = 0;
    virtual void SetResolution(int horizontal, int vertical) = 0;
    // True after OK.
    virtual bool ShowModal() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual int GetInterpolation() = 0;
    virtual int GetResolutionX() = 0;
    virtual int GetResolutionY() = 0;
};

class PageSizeDialogPort {
public:
    virtual ~PageSizeDialogPort() = default;
    virtual void SetSize(int width, int height) = 0;
    virtual bool ShowModal() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    // 0x00RRGGBB.
    virtual std::uint32_t GetColor() = 0;
    // The position box's item index.
    virtual int GetAnchor() = 0;
};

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
    std::function<std::unique_ptr<SizeDialogPort>(TMainForm*)> size;
    std::function<std::unique_ptr<PageSizeDialogPort>(TMainForm*)> pageSize;
    std::function<std::unique_ptr<RotateDialogPort>(TMainForm*)> rotate;
};

// The program's one set.
PictureDialogMakers& pictureDialogMakers();
