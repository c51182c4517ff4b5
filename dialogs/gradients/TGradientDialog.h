// TGradientDialog: lists the program's gradients with a preview of each and lets the user pick
// one; Edit opens the gradient editor on the library.
//
//     TGradientDialog dialog(nullptr);
//     if (dialog.ShowModal() == mrOk)
//         use dialog.GetSelectedGradient();
#pragma once
#include "platform/vcl/Graphics.h"
#include "ui/skin/SkinFormKinds.h"

#include <memory>

class GcButton;
struct Gradient;
class TStringGrid;

class TGradientDialog : public DialogSkinForm {
public:
    explicit TGradientDialog(TForm* owner);
    ~TGradientDialog() override;

    // The gradient of the current row, of the program's library.
    Gradient* GetSelectedGradient() const;

    TStringGrid* GradientGrid() const { return grid_.get(); }
    GcButton* OkButton() const { return ok_.get(); }
    GcButton* EditButton() const { return edit_.get(); }
    void OkClick(GcButton* = nullptr);
    void EditClick(GcButton* = nullptr);
    void CancelClick(GcButton* = nullptr);

    static TGradientDialog* current();

protected:
    void WndProc(TMessage& message) override;

private:
    void FormShow();

    std::unique_ptr<TStringGrid> grid_;
    std::unique_ptr<GcButton> ok_;
    std::unique_ptr<GcButton> edit_;
    std::unique_ptr<GcButton> cancel_;
};

// Draws the gradient of the library's index into the grid cell: a black frame 2 pixels in from
// the sides and 1 from top and bottom, the preview inside it, through the display-gamma tables.
class Gradients;
void drawGradientCell(TCanvas* canvas, const TRect& cell, Gradients* library, int index);
