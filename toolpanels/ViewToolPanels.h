// The option panels of the zoom, crop and horizon tools.
#pragma once
#include "ui/toolparams/ToolParamsDlg.h"

#include <functional>

class GcButton;
class GcCheckBox;

// The main window's view commands the zoom panel's buttons give: the 100 % view and the whole
// picture in its window, each on the active picture window. The main window installs them at
// start; unset, the buttons do nothing.
struct ZoomPanelCommands {
    std::function<void()> actualPixels;
    std::function<void()> wholePicture;
};
// Answers the commands installed before.
ZoomPanelCommands setZoomPanelCommands(ZoomPanelCommands commands);

class ZoomToolModeDlg : public ToolParamsDlg {
public:
    explicit ZoomToolModeDlg(GcComponent* parent = nullptr);
    ~ZoomToolModeDlg() override;

    GcButton* zoom100Button = nullptr;
    GcButton* wholePictureButton = nullptr;

private:
    void onZoom100Clicked(GcButton*);
    void onWholePictureClicked(GcButton*);
};

// The crop tool shows nothing but its picture: its session uses the bar's Ok and Cancel.
class CropToolModeDlg : public ToolParamsDlg {
public:
    explicit CropToolModeDlg(GcComponent* parent = nullptr) : ToolParamsDlg(parent) {}
};

// Whether the horizon tool cuts away the empty corners of the turned picture, and whether the
// cut keeps the picture's aspect ratio (which only matters while it cuts).
class HorizonToolModeDlg : public ToolParamsDlg {
public:
    explicit HorizonToolModeDlg(GcComponent* parent = nullptr);
    ~HorizonToolModeDlg() override;

    bool cropBorders() const;
    // Read even while the box is disabled.
    bool keepAspectRatio() const;

    GcCheckBox* noBordersBox = nullptr;
    GcCheckBox* keepAspectBox = nullptr;

private:
    void onNoBordersClicked(GcCheckBox*);
};
