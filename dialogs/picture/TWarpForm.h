// The warp tool's window ("Liquid color"): the user pushes the pixels of one layer around with a
// round brush in a zoomable preview. The form edits only its own map of the layer (WarpMesh) and
// renders the preview from it; the layer changes when Apply renders the map at full size into it.
//
// The main window runs it modally and hands it to the picture's undoable warp action:
//     TWarpForm form(this, picture, layer);
//     if (form.ShowModal() == mrOk && picture->warp(&form, index)) count "WarpApplied";
// The warp action reaches Apply through the hook that installWarpApply sets.
//
// Docked (the task assistant's page), PrepareDocked hides OK and Cancel and the caption buttons;
// the host calls Apply itself.
#pragma once
#include "dialogs/picture/WarpMesh.h"
#include "platform/vcl/ExtCtrls.h"
#include "ui/skin/SkinFormKinds.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class GcButton;
class TBitmap;
class TCustomPanel;
class TGroupBox;
class TLabel;
class TPaintBox;
class TScrollBar;
class TSpeedButton;
class TTrackBar;

namespace PM {
class Layer;
class Picture;
}

class TWarpForm : public ResizeSkinForm {
public:
    TWarpForm(TForm* owner, PM::Picture* picture, PM::Layer* layer);
    ~TWarpForm() override;

    // Renders the map at full size into the target layer and marks the picture modified. False,
    // with the layer unchanged, when the form has no map or the layer's pixels cannot be copied.
    bool Apply();
    void PrepareDocked();
    void OnOk(GcButton* = nullptr);
    void OnCancel(GcButton* = nullptr);
    GSizeConstraints GetSizeLimits() override;

    // Makes the picture's warp action apply through the form it is handed (into that form's own
    // target layer); null hook when off is set.
    static void installWarpApply(bool on = true);

    // Handlers (bound to the controls; public for the main window's docking host and tests).
    void PreviewMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void PreviewMouseMove(TShiftState shift, int x, int y);
    void PreviewMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void SizeBarChange();
    void AmountBarChange();
    void HorzButtonClick();
    void VertButtonClick();
    void ResetButtonClick(GcButton* = nullptr);
    void ZoomBarChange();
    void OnZoomIn();
    void OnZoomOut();
    void OnHorzScroll(TScrollCode code, int position);
    void OnVertScroll(TScrollCode code, int position);
    void OnMouseWheelTurn(int wheelDelta, TPoint screenPoint);
    void OnUndoClick(GcButton* = nullptr);
    void OnRedoClick(GcButton* = nullptr);
    void ModeClick(GcButton* button);

    // State, for tests and the docking host.
    const WarpMesh& Mesh() const { return mesh_; }
    double Zoom() const { return zoom_; }
    void SetZoom(double zoom);
    double CentreX() const { return cx_; }
    double CentreY() const { return cy_; }
    int Mode() const { return mesh_.mode; }
    bool Usable() const { return mesh_.valid(); }
    // A preview point in layer coordinates.
    TPoint PreviewToLayer(int px, int py) const;
    // The preview's pixel (0x00RRGGBB) as rendered.
    std::uint32_t PreviewPixel(int x, int y) const;

    TPaintBox* Preview() const { return preview_.get(); }
    TTrackBar* SizeBar() const { return sizeBar_.get(); }
    TTrackBar* AmountBar() const { return amountBar_.get(); }
    TTrackBar* ZoomBar() const { return zoomBar_.get(); }
    TLabel* ZoomLabel() const { return zoomLabel_.get(); }
    TSpeedButton* HorzButton() const { return horzButton_.get(); }
    TSpeedButton* VertButton() const { return vertButton_.get(); }
    TSpeedButton* ZoomInButton() const { return zoomInButton_.get(); }
    TSpeedButton* ZoomOutButton() const { return zoomOutButton_.get(); }
    TScrollBar* HorzScrollBar() const { return horzScroll_.get(); }
    TScrollBar* VertScrollBar() const { return vertScroll_.get(); }
    GcButton* ModeButton(int mode) const;
    GcButton* UndoButton() const { return undo_.get(); }
    GcButton* RedoButton() const { return redo_.get(); }
    GcButton* ResetButton() const { return reset_.get(); }
    GcButton* OkButton() const { return ok_.get(); }
    GcButton* CancelButton() const { return cancel_.get(); }

    // The form that exists (the latest made), else null; for tests of its callers.
    static TWarpForm* current();

protected:
    void Resize() override;

private:
    void layOut();
    void makePreviewBitmap();
    void recomputeRadius();
    void keepViewInside();
    void renderPreview(const WarpRect* rect);
    void updateUndoButtons();
    // Undo (forward false) or redo one step.
    void step(bool forward);
    void previewPaint();

    PM::Picture* picture_;
    PM::Layer* layer_;
    WarpMesh mesh_;
    int W_ = 0, H_ = 0;
    int pw_ = 0, ph_ = 0;
    int size_ = 50;
    double zoom_ = 1;
    double cx_ = 0.5, cy_ = 0.5;
    bool settingZoomBar_ = false;
    WarpRect strokeRect_;
    std::unique_ptr<TBitmap> bitmap_;
    GSize minimum_;

    std::unique_ptr<TGroupBox> box_, prevBox_, viewBox_;
    std::unique_ptr<TCustomPanel> panel1_;
    std::unique_ptr<TTrackBar> sizeBar_, amountBar_, zoomBar_;
    std::unique_ptr<TLabel> sizeLabel_, amountLabel_, zoomLabel_;
    std::array<std::unique_ptr<TLabel>, 4> labels_;
    std::unique_ptr<TSpeedButton> horzButton_, vertButton_, zoomInButton_, zoomOutButton_;
    std::unique_ptr<TPaintBox> preview_;
    std::unique_ptr<TScrollBar> horzScroll_, vertScroll_;
    std::array<std::unique_ptr<GcButton>, 10> modeButtons_;
    std::unique_ptr<GcButton> undo_, redo_, reset_, ok_, cancel_;
};
