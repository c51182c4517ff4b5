// PipetteToolMode: picks the drawing colour from the picture.
#pragma once
#include "canvas/overlay/OverlayObject.h"
#include "canvas/tools/LazyPanel.h"
#include "canvas/tools/ToolMode.h"
#include "toolpanels/PipetteToolModeDlg.h"

#include <memory>

#include "libs/GCL/GColor.h"
#include "ui/skin/SkinForm.h"

// Samples the colour under the pointer as it moves (one pixel, the average of a square about it,
// or of a dragged rectangle) and makes it the drawing colour while the left button is held.
class PipetteToolMode : public ToolMode {
public:
    PipetteToolMode();

    ToolModeID id() const override { return tmPipette; }
    uint8_t group() const override { return 0; }
    GString name() const override { return "Pipette"; }

    void mouseDown(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                   int button) override;
    void mouseMove(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint,
                   uint8_t shift) override;
    void mouseUp(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                 int button) override;

    virtual GMouseCursorIcon cursor() const { return 5; }
    // Said after the position in the status bar.
    virtual GString statusHint() const { return GString(); }

    ToolParamsDlg* optionPanel() override { return panel_.get(); }
    PipetteToolModeDlg& panel() { return *panel_; }

    // The sample range, as the panel holds it: 0 a dragged rectangle, 1 .. 6 the square of side
    // 2 x index - 1 about the pointer. Other values are ignored. Before the panel is made the
    // range waits for it, so setting it makes no panel.
    void setSampleIndex(int index);
    int sampleIndex() const { return panel_->isAreaSample() ? 0 : (panel_->sampleSize() + 1) / 2; }
    bool isAreaSample() const { return panel_->isAreaSample(); }
    // The square's side; -1 for the dragged rectangle.
    int sampleSize() const { return panel_->sampleSize(); }
    // The colour the last move sampled; black at first.
    const GColor& sampledColor() const { return sampled_; }
    bool panelMade() const { return panel_.made(); }

private:
    std::unique_ptr<PipetteToolModeDlg> makePanel() const;

    // The range set before the panel was made; -1 for the panel's own first one.
    int startIndex_ = -1;
    LazyPanel<PipetteToolModeDlg> panel_{[this] { return makePanel(); }};
    GColor sampled_{0, 0, 0, 255};
    RectOvOb sampleFrame_;
    // The dragged rectangle, picture coordinates.
    GRect dragRect_;
};
