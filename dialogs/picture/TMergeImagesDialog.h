// The dialog in which the user lines up pictures for a panorama: open pictures and added files are
// offered in a thumbnail list, put into a row, and each neighbouring pair is given its overlap,
// vertical offset and seam under a live preview that zooms and is dragged with the mouse. The
// dialog builds only the row; its caller merges it after the dialog ended:
//     std::unique_ptr<TMergeImagesDialog> dialog = TMergeImagesDialog::Create(this);
//     if (dialog && dialog->ShowModal() == mrOk)
//         merged = PM::Picture::mergePanorama(TMergeImagesDialog::GetImageList(), dialog->CropBox()->Checked());
// The row lives as long as the dialog. One panorama dialog exists at a time.
#pragma once
#include "model/picture/Panorama.h"
#include "platform/vcl/Menus.h"
#include "ui/skin/SkinFormKinds.h"

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

class GcButton;
class TButton;
class TCallbackPreview;
class TCheckBox;
class TComboBox;
class TCustomPanel;
class TFileListView;
class TGroupBox;
class TIntEdit;
class TLabel;
class TTrackBar;
class TUpDown;

class TMergeImagesDialog : public ResizeSkinForm {
public:
    // The dialog, or null while another panorama dialog exists (the modal one or the one docked
    // in the task assistant). owner may be null for the docked use.
    static std::unique_ptr<TMergeImagesDialog> Create(TForm* owner);
    ~TMergeImagesDialog() override;
    // The dialog that exists, else null.
    static TMergeImagesDialog* current();

    // The row of the dialog that exists (empty without one), in left-to-right order.
    static const PM::MergeElemList& GetImageList();
    // Draws the form without its skin frame and hides OK and Cancel, so that it can be docked.
    void PrepareDocked();
    // As the OK and Cancel buttons: the modal result 1 or 2, nothing else.
    void Ok();
    void Cancel();
    // A picture that is about to close leaves the row and the list of available pictures.
    static void PictureClosing(PM::Picture* picture);

    // Zoom steps of the preview.
    static constexpr int kMinZoom = -8;
    static constexpr int kMaxZoom = 8;
    static constexpr int kStartZoom = -4;

    // ---- the handlers of the controls ----
    void AddSelectedItem();
    // Removes element index; the next one becomes the new start of its pair.
    void RemoveElement(int index);
    void ZoomInButtonClick();
    void ZoomOutButtonClick();
    void LinkBoxChange();
    void AddFilesClick(GcButton* = nullptr);
    void AddPictureClick(GcButton* = nullptr);
    // Shows the remove menu at the pointer.
    void RemovePictureClick(GcButton* = nullptr);
    void OkClick(GcButton* = nullptr);
    void CancelClick(GcButton* = nullptr);
    // Brings the pair controls in line with the row and the selected pair.
    void UpdateControls();
    // Keeps the scroll position within the zoomed panorama (computing its layout).
    void ClampScroll();

    // ---- state, for the callers' and the tests' eyes ----
    int ScrollX() const { return scrollX_; }
    int ScrollY() const { return scrollY_; }
    int Zoom() const { return zoom_; }
    // 0 without a pair; k for the pair of elements k-1 and k.
    int SelectedPair() const { return selectedPair_; }
    // Pixels of the row the preview composes its lines in.
    std::size_t WorkRowPixels() const { return workRow_.size(); }

    enum Button { AddPictureButton, RemovePictureButton, AddFilesButton, OkButton, CancelButton, ButtonCount };
    GcButton* ButtonOf(Button b) const { return buttons_[b].get(); }
    enum Field { Overlap, VerticalOffset, FadeWidth, FadePosition, FieldCount };
    TTrackBar* BarOf(Field f) const { return bars_[f].get(); }
    TIntEdit* EditOf(Field f) const { return edits_[f].get(); }
    // The up-downs of the overlap and the vertical offset; null for the fade fields.
    TUpDown* UpDownOf(Field f) const { return f < FadeWidth ? upDowns_[f].get() : nullptr; }
    TComboBox* LinkBox() const { return linkBox_.get(); }
    TCheckBox* CropBox() const { return cropBox_.get(); }
    TFileListView* ImgList() const { return imgList_.get(); }
    TCallbackPreview* Preview() const { return preview_.get(); }
    TButton* ZoomInButton() const { return zoomIn_.get(); }
    TButton* ZoomOutButton() const { return zoomOut_.get(); }
    TPopupMenu& RemoveMenu() { return removeMenu_; }

protected:
    void WndProc(TMessage& message) override;
    void Resize() override;
    GSizeConstraints GetSizeLimits() override;

private:
    explicit TMergeImagesDialog(TForm* owner);
    struct Element;

    void FormShow();
    void FormClose();
    void buildControls();
    void addElement(std::unique_ptr<Element> element);
    void removeElementsOf(const PM::Picture* picture);
    void syncList();
    void rebuildRemoveMenu();
    // Sets the field of the selected pair's second element (when there is such a pair), shows
    // the value on its bar, edit and up-down, then clamps the scroll and renders.
    void setField(Field field, int value);
    void showField(Field field, int value);
    void enableFadePosition();
    void render();
    void dragTo(int x, int y);
    static void renderRow(int row, void* pixels);

    std::vector<std::unique_ptr<Element>> elements_;
    PM::MergeElemList list_;
    std::vector<std::uint32_t> workRow_;
    int scrollX_ = 0, scrollY_ = 0;
    int zoom_ = kStartZoom;
    int selectedPair_ = 0;
    int lastX_ = INT_MAX, lastY_ = INT_MAX;
    // The display-gamma tables change nothing: the rows need no mapping (checked at each frame).
    bool gammaIdentity_ = false;
    // While the program writes the controls, their change events change nothing.
    bool updating_ = false;

    std::unique_ptr<TGroupBox> previewBox_, imgBox_, overlappingBox_;
    std::unique_ptr<TCustomPanel> panel1_;
    std::unique_ptr<TCallbackPreview> preview_;
    std::unique_ptr<TFileListView> imgList_;
    std::array<std::unique_ptr<TLabel>, 5> labels_;
    std::array<std::unique_ptr<TTrackBar>, FieldCount> bars_;
    std::array<std::unique_ptr<TIntEdit>, FieldCount> edits_;
    std::array<std::unique_ptr<TUpDown>, 2> upDowns_;
    std::unique_ptr<TComboBox> linkBox_;
    std::unique_ptr<TCheckBox> cropBox_;
    std::unique_ptr<TButton> zoomIn_, zoomOut_;
    std::array<std::unique_ptr<GcButton>, ButtonCount> buttons_;
    TPopupMenu removeMenu_;
};
