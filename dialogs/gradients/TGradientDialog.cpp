// The gradient chooser.
#include "dialogs/gradients/TGradientDialog.h"

#include "dialogs/gradients/TGradientEditor.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Keyboard.h"
#include "ui/Config.h"
#include "ui/GammaTables.h"
#include "ui/Gradients.h"

namespace {

constexpr int kMsgSelectGradient = 50133;
constexpr int kMsgOk = 49860;
constexpr int kMsgEdit = 49272;
constexpr int kMsgCancel = 49185;
constexpr int kMsgColorGradient = 49482;
constexpr int kMsgName = 49781;

// Set by the newest dialog and cleared only by that same dialog's destructor, so an older dialog
// going away leaves a newer one in place.
TGradientDialog* currentDialog = nullptr;

} // namespace

void drawGradientCell(TCanvas* canvas, const TRect& cell, Gradients* library, int index)
{
    if (!library)
        return;
    const TRect frame(cell.Left + 2, cell.Top + 1, cell.Right - 2, cell.Bottom - 1);
    // The preview sits 1 pixel inside the frame, so a frame under 3 pixels wide or high leaves it
    // no area. A 20-pixel row gives an 18-pixel frame and a 16-pixel preview.
    if (frame.Width() < 3 || frame.Height() < 3)
        return;
    // With a clear brush, Rectangle draws only the outline; the solid brush is restored before the
    // preview is drawn.
    canvas->Brush->Style = bsClear;
    canvas->Pen->Color = clBlack;
    canvas->Pen->Style = psSolid;
    canvas->Pen->Width = 1;
    canvas->Pen->Mode = pmCopy;
    canvas->Rectangle(frame);
    canvas->Brush->Style = bsSolid;
    library->draw(index, canvas->Handle(), frame.Left + 1, frame.Top + 1, frame.Right - 1, frame.Bottom - 1,
                  &displayGammaTables());
}

TGradientDialog* TGradientDialog::current()
{
    return currentDialog;
}

TGradientDialog::TGradientDialog(TForm*) : DialogSkinForm(nullptr, true)
{
    SetCaption(LoadRStrG(kMsgSelectGradient).c_str());
    SetFormSize(GSize(301 + GetNcWidth(false), 337 + GetNcHeight(false)));
    PlaceOnMainWindow();
    grid_ = std::make_unique<TStringGrid>();
    grid_->SetBounds(4, 8, 293, 289);
    grid_->SetColCount(2);
    grid_->SetColWidth(0, 154);
    grid_->SetColWidth(1, 136);
    grid_->DefaultRowHeight = 20;
    grid_->SetParent(this);
    // The handler reads theConfig.theGradients at every paint, so after the editor replaces the
    // library the cells show the new one. Row 0 is the header.
    grid_->OnDrawCell = [](TStringGrid* grid, int col, int row, TRect rect, TGridDrawState) {
        if (col == 0 && row > 0)
            drawGradientCell(grid->Canvas, rect, theConfig.theGradients, row - 1);
    };
    // A double-click accepts the row, as OK does.
    grid_->OnDblClick = [this](TWinControl*) { OkClick(); };

    auto makeButton = [this](const GString& text, int x, int width, void (TGradientDialog::*handler)(GcButton*)) {
        auto button = std::make_unique<GcButton>(nullptr);
        button->setCaption(text);
        button->setBounds(x, 304, width, 25);
        button->setParentWindow(this);
        button->setOnClick(new GFunctor1_void<TGradientDialog, GcButton*>(this, handler));
        return button;
    };
    ok_ = makeButton(LoadRStrG(kMsgOk), 12, 73, &TGradientDialog::OkClick);
    edit_ = makeButton(LoadRStrG(kMsgEdit) + "...", 91, 81, &TGradientDialog::EditClick);
    cancel_ = makeButton(LoadRStrG(kMsgCancel), 220, 73, &TGradientDialog::CancelClick);
    // Escape presses Cancel.
    cancel_->setKeyCode(int(VK_ESCAPE));
    currentDialog = this;
}

TGradientDialog::~TGradientDialog()
{
    if (currentDialog == this)
        currentDialog = nullptr;
}

void TGradientDialog::WndProc(TMessage& m)
{
    DialogSkinForm::WndProc(m);
    // FormShow runs each time the window is shown, so the grid is rebuilt from the library at
    // every showing.
    if (m.Msg == WM_SHOWWINDOW && m.WParam)
        FormShow();
}

void TGradientDialog::FormShow()
{
    Gradients* library = theConfig.theGradients;
    if (!library)
        return;
    // There is one header row plus one row per gradient; grid row = library index + 1, so the
    // current gradient's row becomes selected.
    grid_->SetRowCount(library->count() + 1);
    grid_->SetRow(library->indexOf(theConfig.theCurrentGradient) + 1);
    grid_->SetCell(0, 0, LoadRStrG(kMsgColorGradient).c_str());
    grid_->SetCell(1, 0, LoadRStrG(kMsgName).c_str());
    for (int i = 0; i < library->count(); ++i)
        grid_->SetCell(1, i + 1, library->at(i)->name);
    grid_->Invalidate();
}

Gradient* TGradientDialog::GetSelectedGradient() const
{
    // Grid row 1 is gradient 0. The result comes from whatever library is set at the time of the
    // call.
    return theConfig.theGradients ? theConfig.theGradients->at(grid_->Row() - 1) : nullptr;
}

void TGradientDialog::OkClick(GcButton*)
{
    SetModalResult(mrOk);
}

void TGradientDialog::CancelClick(GcButton*)
{
    SetModalResult(mrCancel);
}

void TGradientDialog::EditClick(GcButton*)
{
    TGradientEditor editor(this);
    // The editor opens on the gradient of the selected row.
    editor.CurrentIndex = grid_->Row() - 1;
    if (editor.ShowModal() == mrOk) {
        // The library was replaced.
        FormShow();
        // FormShow has rebuilt the rows from the new library; this selects the row of the gradient
        // the editor ended on.
        grid_->SetRow(editor.CurrentIndex + 1);
    }
}
