// TGradientEditor: edits a working copy of the gradient library: new, copied, renamed and deleted
// gradients; stops moved, added and removed with the mouse on the editing strip; midpoints moved;
// a stop's colour and transparency set. OK deletes the files of removed gradients, saves the
// changed ones and puts the working copy in the place of the program's library; Cancel or closing
// the window writes and deletes nothing.
#pragma once
#include "libs/GCL/GString.h"
#include "ui/skin/SkinFormKinds.h"

#include <cstdint>
#include <functional>
#include <memory>

class CtColorChooser;
class GcButton;
class Gradients;
struct Gradient;
class TGroupBox;
class TImage;
class TIntEdit;
class TLabel;
class TStringGrid;
class TUpDown;

class TGradientEditor : public DialogSkinForm {
public:
    explicit TGradientEditor(TForm* owner);
    ~TGradientEditor() override;

    // The gradient shown, as an index of the library; set before the dialog is shown.
    int CurrentIndex = 0;

    // Asks for a gradient's name in a dialog with the caption, starting from name; answers false
    // when the user cancels. The text-entry dialog unless replaced (tests script the answers).
    std::function<bool(const GString& caption, GString& name)> AskName;

    // Parts, for tests.
    TImage* Editor() const { return editor_.get(); }
    TLabel* Status() const { return status_.get(); }
    TStringGrid* GradientGrid() const { return grid_.get(); }
    TIntEdit* TranspEdit() const { return transpEdit_.get(); }
    TUpDown* TranspEditA() const { return transpUpDown_.get(); }
    CtColorChooser* ColorChooser() const { return chooser_.get(); }
    Gradients* WorkingCopy() const { return working_.get(); }
    Gradient* CurrentGradient() const;
    void NewClick(GcButton* = nullptr);
    void CopyClick(GcButton* = nullptr);
    void DeleteClick(GcButton* = nullptr);
    void RenameClick(GcButton* = nullptr);
    void OkClick(GcButton* = nullptr);
    void CancelClick(GcButton* = nullptr);

    // A name the user may give: letters, digits, blanks, hyphens and bytes of other scripts, and
    // no other gradient's name in any letter case. Tells the user why a name is refused.
    bool IsValidName(const GString& name);

    // The place on the strip of a mouse x, and the left edge of a marker at a place.
    int PositionAt(int x) const;
    int MarkerLeft(std::uint32_t position) const;

    static TGradientEditor* current();

protected:
    void WndProc(TMessage& message) override;
    bool KeyDownHook(unsigned key, bool firstPress, TShiftState shift) override;

private:
    void FormShow();
    void FormClose();
    void EditorMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void EditorMouseMove(TShiftState shift, int x, int y);
    void EditorMouseUp();
    void EditorDblClick();
    void GradientGridDrawCell(int col, int row, const TRect& rect);
    void TranspEditChange();
    void TranspEditAChangingEx(bool& allow, int newValue);
    void ColorChange(CtColorChooser*);
    void UpdateControls();
    void UpdateStatus();
    void FillGrid();
    void RedrawEditor();
    void setTransparency(int percent);
    // New, Copy and Rename: asks until the user gives a valid name or cancels.
    bool askValidName(int captionId, GString& name);
    void addAsCurrent(Gradient* g);

    std::unique_ptr<Gradients> working_;
    std::unique_ptr<Gradients> removed_;
    bool shown_ = false;
    bool draggedOut_ = false;
    std::uint32_t draggedColor_ = 0;
    // The colour the chooser was given for the selected stop (through the gamma tables), so that
    // a dialog that changes nothing leaves the stop's own colour.
    std::uint32_t chooserShows_ = 0;
    TPoint lastMouse_;

    std::unique_ptr<TImage> editor_;
    std::unique_ptr<TLabel> status_;
    std::unique_ptr<TGroupBox> actions_;
    std::unique_ptr<TStringGrid> grid_;
    std::unique_ptr<TGroupBox> transpBox_;
    std::unique_ptr<TIntEdit> transpEdit_;
    std::unique_ptr<TUpDown> transpUpDown_;
    std::unique_ptr<TLabel> percent_;
    std::unique_ptr<TGroupBox> colorBox_;
    std::unique_ptr<CtColorChooser> chooser_;
    std::unique_ptr<GcButton> buttons_[6];
};
