// The gradient editor.
#include "dialogs/gradients/TGradientEditor.h"

#include "dialogs/gradients/TGradientDialog.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/NumberEdit.h"
#include "libs/GUI/SkinSrv.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Keyboard.h"
#include "ui/Config.h"
#include "ui/GammaTables.h"
#include "ui/Gradients.h"
#include "ui/controls/CtColorChooser.h"
#include "ui/controls/MyColorDialog.h"
#include "ui/skin/EditDlg.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kMsgEditorCaption = 49487;
constexpr int kMsgActions = 49193;
constexpr int kMsgTransparency = 50088;
constexpr int kMsgColor = 49477;
constexpr int kMsgNew = 49790;
constexpr int kMsgCopy = 49654;
constexpr int kMsgDelete = 49700;
constexpr int kMsgRename = 50106;
constexpr int kMsgOk = 49860;
constexpr int kMsgCancel = 49185;
constexpr int kMsgColorGradient = 49482;
constexpr int kMsgName = 49781;
constexpr int kMsgNewGradient = 49800;
constexpr int kMsgCopyGradient = 50134;
constexpr int kMsgRenameGradient = 50136;
constexpr int kMsgBadCharacter = 49372;
constexpr int kMsgNameExists = 49449;
constexpr int kMsgReallyDelete = 49485;
constexpr int kMsgStopPosition = 49910;
constexpr int kMsgMidpointPosition = 49911;

// The mouse zones of the strip: stops along the top, midpoints along the bottom.
constexpr int kStopZoneBottom = 18;
// On the 81-pixel strip, y from 69 to 80 hits midpoints and y up to kStopZoneBottom hits stops; a
// click between the two zones hits neither.
constexpr int kMidpointZoneHeight = 12;

// Set by the newest editor and cleared only by that same editor's destructor.
TGradientEditor* currentEditor = nullptr;

// A stop's colour 0x..BBGGRR on screen: 0x00BBGGRR through the display-gamma tables.
TColor shownColor(std::uint32_t stopColor)
{
    // The alpha byte is dropped. Red and blue are swapped before the gamma tables are applied and
    // swapped back afterwards, so the result keeps the stop's channel order, which TColor takes as
    // it is.
    return TColor(swapRedBlue(applyGammaTables(swapRedBlue(stopColor & 0xFFFFFF), displayGammaTables())));
}

void line(TCanvas* c, std::initializer_list<TPoint> points)
{
    // Polyline needs a pointer and a count, so the list is copied into a vector.
    const std::vector<TPoint> p(points);
    c->Polyline(p.data(), int(p.size()));
}

} // namespace

TGradientEditor* TGradientEditor::current()
{
    return currentEditor;
}

TGradientEditor::TGradientEditor(TForm*) : DialogSkinForm(nullptr, true)
{
    SetCaption(LoadRStrG(kMsgEditorCaption).c_str());
    SetFormSize(GSize(555 + GetNcWidth(false), 316 + GetNcHeight(false)));
    PlaceOnMainWindow();

    editor_ = std::make_unique<TImage>();
    // The bitmap has the control's size; PositionAt and MarkerLeft measure with the control's
    // width and the drawing goes into the bitmap, so the two agree.
    editor_->SetBounds(24, 184, 512, 81);
    editor_->Bitmap()->SetSize(512, 81);
    editor_->SetParent(this);
    editor_->OnMouseDown = [this](TWinControl*, TMouseButton b, TShiftState s, int x, int y) { EditorMouseDown(b, s, x, y); };
    editor_->OnMouseMove = [this](TWinControl*, TShiftState s, int x, int y) { EditorMouseMove(s, x, y); };
    editor_->OnMouseUp = [this](TWinControl*, TMouseButton, TShiftState, int, int) { EditorMouseUp(); };
    editor_->OnDblClick = [this](TWinControl*) { EditorDblClick(); };

    status_ = std::make_unique<TLabel>();
    status_->SetBounds(24, 164, 513, 15);
    status_->SetParent(this);

    actions_ = std::make_unique<TGroupBox>();
    actions_->SetText(LoadRStrG(kMsgActions).c_str());
    actions_->SetBounds(4, 8, 215, 82);
    actions_->SetParent(this);

    grid_ = std::make_unique<TStringGrid>();
    grid_->SetBounds(224, 12, 321, 144);
    grid_->SetColCount(2);
    grid_->SetColWidth(0, 146);
    grid_->SetColWidth(1, 179);
    grid_->SetParent(this);
    grid_->OnDrawCell = [this](TStringGrid*, int col, int row, TRect rect, TGridDrawState) {
        GradientGridDrawCell(col, row, rect);
    };
    // While shown_ is false (before the first showing and while FillGrid rewrites the rows), row
    // changes made by the program do not move CurrentIndex or redraw.
    grid_->OnSelectCell = [this](TStringGrid*, int, int row, bool& canSelect) {
        if (!shown_)
            return;
        canSelect = true;
        CurrentIndex = row - 1;
        RedrawEditor();
        UpdateControls();
    };

    transpBox_ = std::make_unique<TGroupBox>();
    transpBox_->SetText(LoadRStrG(kMsgTransparency).c_str());
    transpBox_->SetBounds(4, 100, 118, 56);
    transpBox_->SetParent(this);
    transpEdit_ = std::make_unique<TIntEdit>();
    transpEdit_->SetBounds(21, 20, 29, 21);
    transpEdit_->SetMax(100);
    transpEdit_->SetEnabled(false);
    transpEdit_->SetParent(transpBox_.get());
    transpEdit_->SetTabOrder(0);
    // TranspEditChange acts only on values the user typed (Modified).
    transpEdit_->OnChange = [this](TWinControl*) { TranspEditChange(); };
    transpUpDown_ = std::make_unique<TUpDown>();
    transpUpDown_->SetBounds(50, 20, 15, 21);
    transpUpDown_->Min = 0;
    transpUpDown_->Max = 100;
    transpUpDown_->SetEnabled(false);
    transpUpDown_->SetParent(transpBox_.get());
    // The up/down writes its value into the edit through this lambda.
    transpUpDown_->Associate = [this](int v) { transpEdit_->SetPosition(v); };
    // Each step of the up/down applies the new value to the selected stop at once.
    transpUpDown_->OnChangingEx = [this](TUpDown*, bool& allow, int value, TUpDownDirection) {
        TranspEditAChangingEx(allow, value);
    };
    percent_ = std::make_unique<TLabel>();
    percent_->SetCaption(LoadRStrG(StrId::kUnitPercent).c_str());
    percent_->SetBounds(70, 24, 12, 15);
    percent_->SetParent(transpBox_.get());

    colorBox_ = std::make_unique<TGroupBox>();
    colorBox_->SetText(LoadRStrG(kMsgColor).c_str());
    colorBox_->SetBounds(128, 100, 91, 56);
    colorBox_->SetParent(this);
    SkinSrv* skins = guiContext().skinSrv;
    chooser_ = std::make_unique<CtColorChooser>(nullptr, skins ? skins->toolsToolBarButtonsSkin : nullptr);
    chooser_->setPosition(26, 20);
    chooser_->setParentWindow(colorBox_.get());
    chooser_->setEnabled(false);
    // ColorChange runs when the chooser reports a colour.
    chooser_->setListener(new GFunctor1_void<TGradientEditor, CtColorChooser*>(this, &TGradientEditor::ColorChange));

    struct ButtonPlace {
        GString text;
        TWinControl* parent;
        int x, y, w;
        void (TGradientEditor::*handler)(GcButton*);
    } const places[6] = {
        {LoadRStrG(kMsgNew) + "...", actions_.get(), 8, 16, 96, &TGradientEditor::NewClick},
        {LoadRStrG(kMsgCopy), actions_.get(), 111, 16, 96, &TGradientEditor::CopyClick},
        {LoadRStrG(kMsgDelete), actions_.get(), 8, 48, 96, &TGradientEditor::DeleteClick},
        {LoadRStrG(kMsgRename) + "...", actions_.get(), 111, 48, 96, &TGradientEditor::RenameClick},
        {LoadRStrG(kMsgOk), this, 189, 280, 81, &TGradientEditor::OkClick},
        {LoadRStrG(kMsgCancel), this, 286, 280, 81, &TGradientEditor::CancelClick},
    };
    for (int i = 0; i < 6; ++i) {
        buttons_[i] = std::make_unique<GcButton>(nullptr);
        buttons_[i]->setCaption(places[i].text);
        buttons_[i]->setBounds(places[i].x, places[i].y, places[i].w, 25);
        buttons_[i]->setParentWindow(places[i].parent);
        buttons_[i]->setOnClick(new GFunctor1_void<TGradientEditor, GcButton*>(this, places[i].handler));
    }
    // buttons_[5] is Cancel, pressed by Escape.
    buttons_[5]->setKeyCode(int(VK_ESCAPE));

    // The prompt is prefilled with name and answers false on Cancel; askValidName calls it in a
    // loop.
    AskName = [this](const GString& caption, GString& name) {
        TEditDlg dialog(this, caption, LoadRStrG(kMsgName) + ":");
        dialog.SetText(name);
        if (dialog.ShowModal() != mrOk)
            return false;
        name = dialog.GetText();
        return true;
    };
    // FormClose applies the edits or drops them.
    OnClose = [this](TWinControl*, TCloseAction&) { FormClose(); };
    currentEditor = this;
}

TGradientEditor::~TGradientEditor()
{
    // Handlers are cleared and these controls released in this order, before the remaining members
    // are destroyed, so that an event raised while they go does not reach a half-destroyed editor.
    if (currentEditor == this)
        currentEditor = nullptr;
    OnClose = nullptr;
    transpEdit_->OnChange = nullptr;
    grid_->OnSelectCell = nullptr;
    grid_->OnDrawCell = nullptr;
    chooser_.reset();
    transpEdit_.reset();
    transpUpDown_.reset();
    percent_.reset();
    for (auto& b : buttons_)
        b.reset();
}

Gradient* TGradientEditor::CurrentGradient() const
{
    // working_ exists only between FormShow and FormClose, so this returns null before the first
    // showing and after closing.
    return working_ ? working_->at(CurrentIndex) : nullptr;
}

int TGradientEditor::PositionAt(int x) const
{
    const int w = editor_->Width();
    // x is mapped with a 4-pixel margin on each side. With a width of 512: x = 4 gives 0, x = 256
    // gives 252 × 65535 / 504 = 32767, and x ≥ 508 gives 0xFFFF.
    if (x < 4)
        return 0;
    if (x > w - 4)
        return 0xFFFF;
    return (x - 4) * 0xFFFF / (w - 8);
}

int TGradientEditor::MarkerLeft(std::uint32_t position) const
{
    // This is the inverse of PositionAt: 0 gives 0 and 0xFFFF gives 504. A marker spans x0..x0+8
    // with its tip at x0 + 4, which is where PositionAt reads the same position back. 65535 × 504
    // fits in 32 bits.
    return int(position * std::uint32_t(editor_->Width() - 8) / 0xFFFF);
}

void TGradientEditor::WndProc(TMessage& m)
{
    DialogSkinForm::WndProc(m);
    if (m.Msg == WM_SHOWWINDOW && m.WParam)
        FormShow();
}

void TGradientEditor::FormShow()
{
    // A repeated show message must not reload the lists and lose the edits made so far.
    if (shown_)
        return;
    // All edits go to working_; theConfig's library is replaced only in FormClose after OK.
    // removed_ collects the gradients that Delete and Rename take out.
    working_ = std::make_unique<Gradients>(theConfig.theGradients);
    removed_ = std::make_unique<Gradients>(static_cast<const Gradients*>(nullptr));
    grid_->SetCell(0, 0, LoadRStrG(kMsgColorGradient).c_str());
    grid_->SetCell(1, 0, LoadRStrG(kMsgName).c_str());
    UpdateControls();
    FillGrid();
    RedrawEditor();
    shown_ = true;
}

void TGradientEditor::FormClose()
{
    shown_ = false;
    // Only after OK are the files of removed gradients deleted, before the modified gradients are
    // saved; a rename therefore removes the old name's file and writes the new one.
    if (ModalResult() == mrOk && working_) {
        for (int i = 0; i < removed_->count(); ++i)
            std::remove(removed_->fileNameOf(removed_->at(i)).c_str());
        working_->saveModified();
        delete theConfig.theGradients;
        theConfig.theGradients = new Gradients(working_.get());
        // CurrentIndex picks the program's new current gradient.
        theConfig.theCurrentGradient = theConfig.theGradients->at(CurrentIndex);
    }
    // On any close both lists are released, so the next showing starts again from the library.
    working_.reset();
    removed_.reset();
}

void TGradientEditor::FillGrid()
{
    // SetRowCount and SetRow raise OnSelectCell; with shown_ false those calls are ignored, and
    // CurrentIndex is restored anyway.
    const int keep = CurrentIndex;
    shown_ = false;   // the rows change under the program, not by the user
    grid_->SetRowCount(working_->count() + 1);
    for (int i = 0; i < working_->count(); ++i)
        grid_->SetCell(1, i + 1, working_->at(i)->name);
    CurrentIndex = keep;
    grid_->SetRow(CurrentIndex + 1);
    shown_ = true;
    grid_->Invalidate();
}

void TGradientEditor::GradientGridDrawCell(int col, int row, const TRect& rect)
{
    if (col != 0 || row < 1)
        return;
    grid_->Canvas->Pen->Color = clBlack;
    // Cells are drawn from working_, so edits not yet saved show in the grid.
    drawGradientCell(grid_->Canvas, rect, working_.get(), row - 1);
}

void TGradientEditor::RedrawEditor()
{
    Gradient* g = CurrentGradient();
    TCanvas* c = editor_->Bitmap()->Canvas();
    const int W = editor_->Width(), H = editor_->Height();
    c->Brush->Style = bsSolid;
    c->Brush->Color = TColor(theConfig.panelColor.toColorRef());
    c->FillRect(TRect(0, 0, W, H));
    c->Pen->Width = 1;
    c->Pen->Style = psSolid;
    c->Pen->Mode = pmCopy;
    if (g) {
        for (GradientStop* s = g->first; s; s = s->next) {
            // Each stop marker is a 9-pixel box from x0 to x0+8 in rows 0..10, filled with the
            // stop's colour, above a black triangle pointing down at x0 + 4.
            const int x0 = MarkerLeft(s->position);
            // The selected stop gets a red mark inside its triangle.
            if (s == g->selectedStop) {
                c->Pen->Color = clRed;
                line(c, {{x0 + 2, 12}, {x0 + 4, 15}, {x0 + 6, 12}, {x0 + 2, 12}});
                line(c, {{x0 + 4, 15}, {x0 + 4, 12}});
            }
            c->Pen->Color = clBlack;
            line(c, {{x0 + 1, 11}, {x0 + 4, 16}, {x0 + 7, 11}, {x0 + 1, 11}});
            c->Pen->Color = clBtnHighlight;
            line(c, {{x0, 10}, {x0, 0}, {x0 + 8, 0}});
            c->Pen->Color = clBtnShadow;
            line(c, {{x0 + 8, 0}, {x0 + 8, 10}, {x0, 10}});
            c->Brush->Color = shownColor(s->color);
            c->FillRect(TRect(x0 + 1, 1, x0 + 8, 10));
            if (s->next) {
                // The midpoint lies between the two stops in proportion to its value: stops at 0
                // and 0xFFFF with a midpoint of 0x8000 give 32768. The product is at most 65535²,
                // which fits in 32 bits.
                const std::uint32_t at = s->position + (s->next->position - s->position) * s->midpoint / 0xFFFF;
                const int m = MarkerLeft(at);
                if (s == g->selectedMidpoint) {
                    c->Pen->Color = clRed;
                    line(c, {{m + 4, H - 6}, {m + 2, H - 3}, {m + 6, H - 3}, {m + 4, H - 6}, {m + 4, H - 3}});
                }
                c->Pen->Color = clBlack;
                line(c, {{m + 4, H - 7}, {m + 1, H - 2}, {m + 7, H - 2}, {m + 4, H - 8}});
            }
        }
    }
    // A bevel around the preview area, from row 18 to row H - 8.
    c->Pen->Color = clBtnHighlight;
    line(c, {{2, H - 8}, {W - 2, H - 8}, {W - 2, 18}});
    c->Pen->Color = clBtnShadow;
    line(c, {{W - 2, 18}, {2, 18}, {2, H - 8}});
    c->Brush->Style = bsClear;
    c->Pen->Color = clBlack;
    c->Rectangle(TRect(3, 19, W - 2, H - 8));
    c->Brush->Style = bsSolid;
    // The preview fills the frame's inside, from 4 to W - 3 across and from 20 to H - 9 down.
    if (g)
        working_->draw(CurrentIndex, c->Handle(), 4, 20, W - 3, H - 9, &displayGammaTables());
    editor_->Invalidate();
    // The grid cell of the current gradient is redrawn so its preview follows the edit.
    if (CurrentIndex >= 0)
        grid_->RedrawCell(0, CurrentIndex + 1);
}

void TGradientEditor::UpdateControls()
{
    Gradient* g = CurrentGradient();
    if (!g)
        return;
    GradientStop* s = g->selectedStop;
    transpEdit_->SetEnabled(s != nullptr);
    transpUpDown_->SetEnabled(s != nullptr);
    chooser_->setEnabled(s != nullptr);
    if (s) {
        // The alpha byte is rounded to a percent: 128 gives 50.196 + 0.5, which is 50; 255 gives
        // 100.
        const int percent = int(double(s->color >> 24) * 100 / 255 + 0.5);
        transpEdit_->SetPosition(percent);
        // Cleared so that TranspEditChange ignores this value set by the program.
        transpEdit_->SetModified(false);
        transpUpDown_->Min = 0;
        transpUpDown_->SetPosition(percent);
        // The colour as the swatch shows it is kept in chooserShows_, so ColorChange can tell
        // whether the chooser handed back something new.
        chooserShows_ = applyGammaTables(swapRedBlue(s->color & 0xFFFFFF), displayGammaTables());
        chooser_->setColor(chooserShows_);
    }
    UpdateStatus();
}

void TGradientEditor::UpdateStatus()
{
    Gradient* g = CurrentGradient();
    std::string text;
    const std::string percent = " " + std::string(LoadRStrG(StrId::kUnitPercent).c_str());
    // The stop's position is shown as a percent: 0x8000 × 100 / 0xFFFF gives 50.
    if (g && g->selectedStop)
        text = LoadRStrG(kMsgStopPosition).c_str() + std::to_string(g->selectedStop->position * 100 / 0xFFFF) + percent;
    else if (g && g->selectedMidpoint)
        text = LoadRStrG(kMsgMidpointPosition).c_str() + std::to_string(g->selectedMidpoint->midpoint * 100 / 0xFFFF) +
               percent;
    // The text is empty when neither a stop nor a midpoint is selected.
    status_->SetCaption(text);
}

void TGradientEditor::EditorMouseDown(TMouseButton button, TShiftState, int x, int y)
{
    lastMouse_ = TPoint(x, y);
    Gradient* g = CurrentGradient();
    if (button != mbLeft || !g)
        return;
    // The keys go to the dialog (Delete removes the selected stop), not to a field.
    SetFocus();
    // A click clears both selections first, so a click between the two zones leaves nothing
    // selected.
    const std::uint32_t p = std::uint32_t(PositionAt(x));
    g->selectedStop = nullptr;
    g->selectedMidpoint = nullptr;
    if (y <= kStopZoneBottom) {
        (void)working_->selectStopAt(CurrentIndex, p);
        // A click on an empty spot of the stop zone inserts a new stop at p, in the segment that
        // contains p.
        if (!g->selectedStop)
            (void)Gradients::insertStop(g, Gradients::findSegment(g, p), p);
        RedrawEditor();
    } else if (y >= editor_->Height() - kMidpointZoneHeight) {
        (void)working_->selectMidpointAt(CurrentIndex, p);
        RedrawEditor();
    }
    UpdateControls();
}

void TGradientEditor::EditorMouseMove(TShiftState shift, int x, int y)
{
    lastMouse_ = TPoint(x, y);
    Gradient* g = CurrentGradient();
    if (!g)
        return;
    const std::uint32_t p = std::uint32_t(PositionAt(x));
    const bool leftDown = (shift & ssLeft) != 0;
    // With no stop selected and nothing dragged out, only a selected midpoint can follow a
    // left-button drag.
    if (!g->selectedStop && !draggedOut_) {
        if (g->selectedMidpoint && leftDown) {
            working_->moveSelectedMidpoint(CurrentIndex, p);
            RedrawEditor();
            UpdateStatus();
        }
        return;
    }
    // Once a stop has been dragged out, moving further above the strip does nothing; without the
    // left button held, nothing happens either.
    if ((draggedOut_ && y < 0) || !leftDown)
        return;
    // At least two stops always remain: with only two, an upward drag just moves the selected
    // stop.
    if (g->selectedStop && y < 0 && Gradients::stopCount(g) > 2) {
        // Dragged off the strip upwards: the stop goes, and comes back with its colour when the
        // mouse returns before the button is let go.
        draggedColor_ = g->selectedStop->color;
        (void)Gradients::removeStop(g, g->selectedStop);
        g->selectedStop = nullptr;
        draggedOut_ = true;
    } else if (draggedOut_) {
        // The stop comes back at p with its remembered colour only if insertStop succeeds;
        // draggedOut_ is cleared either way.
        if (Gradients::insertStop(g, Gradients::findSegment(g, p), p))
            g->selectedStop->color = draggedColor_;
        draggedOut_ = false;
    } else {
        working_->moveSelectedStop(CurrentIndex, p);
    }
    RedrawEditor();
    UpdateStatus();
}

void TGradientEditor::EditorMouseUp()
{
    // A stop still dragged out when the button is released stays removed.
    draggedOut_ = false;
    UpdateControls();
}

void TGradientEditor::EditorDblClick()
{
    Gradient* g = CurrentGradient();
    if (!g)
        return;
    // The double-click handler gets no coordinates, so it uses those of the last mouse event.
    const std::uint32_t p = std::uint32_t(PositionAt(lastMouse_.X));
    if (lastMouse_.Y <= kStopZoneBottom) {
        (void)working_->selectStopAt(CurrentIndex, p);
        UpdateControls();
        // Opens the chooser's colour dialog for the stop just selected.
        if (g->selectedStop)
            chooser_->onClick();
    } else if (lastMouse_.Y >= editor_->Height() - kMidpointZoneHeight) {
        (void)working_->selectMidpointAt(CurrentIndex, p);
        RedrawEditor();
    }
}

bool TGradientEditor::KeyDownHook(unsigned key, bool firstPress, TShiftState shift)
{
    Gradient* g = CurrentGradient();
    // Delete is ignored while the transparency field has the focus, so there it edits the number;
    // a gradient keeps at least two stops.
    if (key == VK_DELETE && g && g->selectedStop && Gradients::stopCount(g) > 2 && !transpEdit_->Focused()) {
        (void)Gradients::removeStop(g, g->selectedStop);
        g->selectedStop = nullptr;
        RedrawEditor();
        UpdateStatus();
        return true;
    }
    if (key == VK_ESCAPE) {
        CancelClick();
        return true;
    }
    // Other keys go to the base form.
    return DialogSkinForm::KeyDownHook(key, firstPress, shift);
}

void TGradientEditor::setTransparency(int percent)
{
    Gradient* g = CurrentGradient();
    if (!g || !g->selectedStop)
        return;
    GradientStop* s = g->selectedStop;
    // The percent becomes the alpha byte: 50 gives 127 and 100 gives 255. modified makes
    // saveModified write the gradient at OK.
    s->color = (s->color & 0xFFFFFF) | std::uint32_t(percent * 255 / 100) << 24;
    g->modified = true;
    RedrawEditor();
}

void TGradientEditor::TranspEditChange()
{
    // Only typed values count; UpdateControls clears Modified after its own changes.
    if (!transpEdit_->Modified())
        return;
    setTransparency(transpEdit_->Position());
    transpUpDown_->SetPosition(transpEdit_->Position());
}

void TGradientEditor::TranspEditAChangingEx(bool& allow, int newValue)
{
    // Every step is allowed and applied at once.
    allow = true;
    setTransparency(newValue);
}

void TGradientEditor::ColorChange(CtColorChooser* chooser)
{
    Gradient* g = CurrentGradient();
    if (!g || !g->selectedStop)
        return;
    // A cancelled or unchanged dialog hands back what the swatch showed: the stop keeps its own
    // colour rather than its look through the gamma tables.
    if (chooser->getColor() == chooserShows_)
        return;
    GradientStop* s = g->selectedStop;
    // The picked colour is stored as picked, with red and blue swapped into the stop's order; the
    // stop's alpha is kept.
    s->color = (s->color & 0xFF000000) | swapRedBlue(chooser->getColor());
    g->modified = true;
    UpdateControls();
    RedrawEditor();
}

bool TGradientEditor::IsValidName(const GString& name)
{
    // An empty name is refused without a message, and askValidName then asks again.
    if (name.isEmpty())
        return false;
    for (int i = 0; i < name.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name.at(i));
        // The letters A to Z and a to z fall inside these ranges; 0x5C, 0x7C, 0xFF and every other
        // punctuation mark besides the listed ones do not.
        const bool allowed = c == ' ' || c == '-' || (c >= '0' && c <= '9') || (c >= 0x41 && c <= 0x5B) ||
                             (c >= 0x5D && c <= 0x7B) || (c >= 0x7F && c <= 0xFE);
        if (!allowed) {
            (void)messageBox(LoadRStrG(kMsgBadCharacter), 0, 2, false);
            return false;
        }
    }
    const std::string lower = Gradients::lowerName(name.c_str());
    // Names are compared after Gradients::lowerName. During a rename the current gradient is still
    // in working_, so keeping its name, or one equal to it after lowerName, is refused.
    for (int i = 0; i < working_->count(); ++i)
        if (Gradients::lowerName(working_->at(i)->name) == lower) {
            (void)messageBox(LoadRStrG(kMsgNameExists), 0, 2, false);
            return false;
        }
    return true;
}

bool TGradientEditor::askValidName(int captionId, GString& name)
{
    // The loop repeats until a name is valid or the prompt is cancelled; name carries the last
    // entry into the next prompt.
    for (;;) {
        if (!AskName || !AskName(LoadRStrG(captionId), name))
            return false;
        if (IsValidName(name))
            return true;
    }
}

void TGradientEditor::addAsCurrent(Gradient* g)
{
    // modified makes saveModified write the gradient at OK. It is appended last and made current,
    // and FillGrid runs before RedrawEditor so the grid row exists for RedrawCell.
    g->modified = true;
    working_->append(g);
    CurrentIndex = working_->indexOf(g);
    FillGrid();
    RedrawEditor();
    UpdateControls();
}

void TGradientEditor::NewClick(GcButton*)
{
    GString name;
    // working_ exists only while the editor is shown.
    if (!working_ || !askValidName(kMsgNewGradient, name))
        return;
    Gradient* g = Gradients::newDefaultGradient();
    g->name = name.c_str();
    addAsCurrent(g);
}

void TGradientEditor::CopyClick(GcButton*)
{
    GString name;
    if (!CurrentGradient() || !askValidName(kMsgCopyGradient, name))
        return;
    Gradient* g = Gradients::cloneGradient(CurrentGradient());
    g->name = name.c_str();
    addAsCurrent(g);
}

void TGradientEditor::RenameClick(GcButton*)
{
    Gradient* old = CurrentGradient();
    if (!old)
        return;
    GString name(old->name.c_str());
    if (!askValidName(kMsgRenameGradient, name))
        return;
    // The old name's file goes at OK; the gradient comes back under the new name.
    Gradient* g = Gradients::cloneGradient(old);
    // The old gradient goes to removed_ so its file is deleted at OK; the renamed copy is appended
    // last, so it moves to the bottom row.
    removed_->append(working_->removeAt(CurrentIndex));
    g->name = name.c_str();
    addAsCurrent(g);
}

void TGradientEditor::DeleteClick(GcButton*)
{
    // The last gradient cannot be deleted.
    if (!working_ || working_->count() < 2)
        return;
    if (messageBox(LoadRStrG(kMsgReallyDelete), 1, 2, false) != mbrOk)
        return;
    removed_->append(working_->removeAt(CurrentIndex));
    // With 3 gradients, deleting index 2 leaves 2, so CurrentIndex becomes 1.
    if (CurrentIndex >= working_->count())
        CurrentIndex = working_->count() - 1;
    FillGrid();
    RedrawEditor();
    UpdateControls();
}

void TGradientEditor::OkClick(GcButton*)
{
    // FormClose reads this result to decide whether the edits are applied.
    SetModalResult(mrOk);
}

void TGradientEditor::CancelClick(GcButton*)
{
    SetModalResult(mrCancel);
}
