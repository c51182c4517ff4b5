// TObjectManager: the tool window that lists the layers of the active picture (topmost object
// first, the background last) with an eye to show or hide each, a thumbnail and the name; under
// the list the current layer's blend mode and transparency.
#pragma once
#include "libs/GCL/GRect.h"
#include "libs/GCL/GSize.h"
#include "platform/vcl/Forms.h"

#include <functional>
#include <memory>
#include <string>

class GcTrackBar;
class PictureView;
class TCanvas;
class TComboBox;
class TImageList;
class TIntEdit;
class TLabel;
class TStringGrid;

namespace PM {
class Layer;
class Picture;
}

class TObjectManager : public TForm {
public:
    explicit TObjectManager(TForm* owner = nullptr);
    ~TObjectManager() override;

    // Shows that picture's layers (null empties the list); the shown current layer becomes the
    // picture's.
    void SetPicture(PM::Picture* picture);
    // SetPicture with the shown picture again.
    void Refresh();
    // Redraws the layer's row, or only its thumbnail; re-reads the picture first when its layer
    // count changed.
    void UpdateObject(int layerIndex, bool thumbnailOnly);
    // Marks the layer as the current one (frames, selection, controls).
    void SetCurrentObject(int layerIndex);

    // The size of a layer thumbnail for a picture of w x h: 32 wide from a ratio of 1.6 on,
    // else 20 high, never below 1.
    static GSize ThumbnailSize(int w, int h);
    // The name as it fits room pixels in the canvas's font: whole, or the longest start whose
    // characters fit with "..." after it.
    static std::string FitName(TCanvas* canvas, const std::string& name, int room);
    // The row of a layer and back (the background is the last row).
    int RowOfLayer(int layerIndex) const;
    int LayerOfRow(int row) const;

    // Shows or hides a layer as the main window does it (visibility, modified flag, repaint);
    // unset, the layer alone changes.
    std::function<void(PM::Layer* layer, bool visible)> OnSetObjectVisible;
    // Counts a usage event; unset, nothing is counted.
    std::function<void(const char* event)> OnCountUsage;

    // The parts, for tests.
    PM::Picture* ShownPicture() const { return picture_; }
    int ShownCurrentIndex() const { return currentIndex_; }
    TStringGrid* Grid() const { return grid_.get(); }
    TComboBox* ModeBox() const { return modeBox_.get(); }
    TIntEdit* TransparencyEdit() const { return transEdit_.get(); }
    GcTrackBar* TransparencyBar() const { return trackBar_; }
    TLabel* ModeLabel() const { return label1_.get(); }
    TLabel* TransparencyLabel() const { return label2_.get(); }
    // Where the row's thumbnail lies in the grid's client area; empty out of view.
    TRect ThumbnailRect(int row) const;

protected:
    void Resize() override;

private:
    void UpdateControls();
    void SelectLayer(int layerIndex);
    void DrawCell(int col, int row, const TRect& rect);
    void DrawThumbnail(int row, const TRect& cell);
    void DrawThumbnailFrame(int row);
    void GridMouseDown(TMouseButton button, int x, int y);
    void EyeClicked(int layerIndex);
    void ModeBoxChange();
    void TrackBarChanged(GcTrackBar* bar, bool tracking);
    void TransEditChange();
    // Repaints the current layer's area in the active picture window.
    void RepaintLayer(PM::Layer* layer);
    void Layout();

    std::unique_ptr<TStringGrid> grid_;
    std::unique_ptr<TLabel> label1_;
    std::unique_ptr<TComboBox> modeBox_;
    std::unique_ptr<TLabel> label2_;
    std::unique_ptr<TImageList> eyes_;
    std::unique_ptr<PictureView> view_;
    std::unique_ptr<TIntEdit> transEdit_;
    GcTrackBar* trackBar_ = nullptr;
    PM::Picture* picture_ = nullptr;
    int currentIndex_ = -1;
    int rows_ = 0;
};
