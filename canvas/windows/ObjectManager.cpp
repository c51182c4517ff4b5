// The object manager tool window.
#include "canvas/windows/ObjectManager.h"

#include "canvas/PictureWindow.h"
#include "canvas/Shell.h"
#include "canvas/frame/PicFrame.h"
#include "canvas/view/PictureView.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "libs/GUI/GcTrackBar.h"
#include "libs/GUI/NumberEdit.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/Config.h"
#include "ui/ResourceBitmap.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// String table ids read with LoadRStrG: caption, mode label, transparency label and hint, the mode
// name list, and the last-visible-layer message.
constexpr int kCaptionText = 49855;
constexpr int kConnectText = 50127;
constexpr int kTransparencyText = 50088;
constexpr int kTransparencyHint = 50091;
constexpr int kModeNames = 49810;
constexpr int kLastVisibleText = 49748;
// The mode box shows this many entries at once, and ModeBoxChange ignores any index at or beyond
// it.
constexpr int kModeCount = 19;
// The thumbnail part of the name column and the box a thumbnail is centred in.
constexpr int kThumbColumn = 40;
// ThumbnailSize fits a picture into this 32 x 20 box, and ThumbnailRect centres it there.
constexpr int kThumbBoxWidth = 32;
constexpr int kThumbBoxHeight = 20;

// A one-pixel border made of four filled strips along the edges; the inside is left as it was.
void frame(TCanvas* c, const TRect& r, TColor colour)
{
    c->Brush->Style = bsSolid;
    c->Brush->Color = colour;
    c->FillRect(TRect(r.Left, r.Top, r.Right, r.Top + 1));
    c->FillRect(TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom));
    c->FillRect(TRect(r.Left, r.Top, r.Left + 1, r.Bottom));
    c->FillRect(TRect(r.Right - 1, r.Top, r.Right, r.Bottom));
}

} // namespace

// Returns name whole when it fits room. Otherwise it keeps the longest run of whole leading
// characters that still leaves room for "..." and appends the dots; if not even the first
// character fits, the result is "..." alone.
std::string TObjectManager::FitName(TCanvas* c, const std::string& name, int room)
{
    if (c->TextWidth(name) <= room)
        return name;
    const int dots = c->TextWidth("...");
    std::string kept;
    int used = 0;
    for (std::size_t i = 0; i < name.size();) {
        // Whole UTF-8 characters.
        std::size_t n = 1;
        // The lead byte sets the character length: 0xF0 and above is 4 bytes, 0xE0 is 3, 0xC0 is
        // 2, anything else is 1; substr trims a length that runs past the end.
        const unsigned char lead = static_cast<unsigned char>(name[i]);
        if (lead >= 0xF0)
            n = 4;
        else if (lead >= 0xE0)
            n = 3;
        else if (lead >= 0xC0)
            n = 2;
        const std::string ch = name.substr(i, n);
        const int w = c->TextWidth(ch);
        // Widths are measured one character at a time and summed; the loop stops at the first
        // character that would crowd out the dots.
        if (used + w > room - dots)
            break;
        used += w;
        kept += ch;
        i += n;
    }
    return kept + "...";
}

namespace {

// The caller takes ownership of the bitmap; the constructor skips a null result.
TBitmap* eyeGlyph(const char* name)
{
    return loadResourceBitmap(name).release();
}

} // namespace

TObjectManager::TObjectManager(TForm* owner)
    : TForm(owner), view_(std::make_unique<PictureView>())
{
    SetCaption(LoadRStrG(kCaptionText).c_str());
    SetBorderStyle(bsNone);
    SetColor(TColor(theConfig.panelColor.toColorRef()));

    grid_ = std::make_unique<TStringGrid>();
    grid_->FixedRows = 0;
    grid_->SetColCount(2);
    grid_->SetColWidth(0, 18);
    grid_->SetColWidth(1, 162);
    grid_->RowSelect = true;
    grid_->SetCol(1);
    grid_->SetRowCount(1);
    grid_->SetParent(this);
    // The eye column can never become the selected cell; GridMouseDown handles clicks there
    // instead.
    grid_->OnDrawCell = [this](TStringGrid*, int col, int row, TRect rect, TGridDrawState) { DrawCell(col, row, rect); };
    grid_->OnSelectCell = [](TStringGrid*, int col, int, bool& canSelect) { canSelect = col != 0; };
    grid_->OnMouseDown = [this](TWinControl*, TMouseButton button, TShiftState, int x, int y) {
        GridMouseDown(button, x, y);
    };

    label1_ = std::make_unique<TLabel>();
    label1_->SetCaption(LoadRStrG(kConnectText).c_str());
    label1_->SetParent(this);
    modeBox_ = std::make_unique<TComboBox>();
    modeBox_->SetStyle(csDropDownList);
    modeBox_->SetDropDownCount(kModeCount);
    // The names arrive as one string with CRLF breaks, which becomes one item per line.
    modeBox_->Items().SetText(LoadRStrG(kModeNames).replaceAll("\r\n", "\n").c_str());
    modeBox_->SetParent(this);
    modeBox_->OnChange = [this](TWinControl*) { ModeBoxChange(); };
    label2_ = std::make_unique<TLabel>();
    label2_->SetCaption((LoadRStrG(kTransparencyText) + ":").c_str());
    label2_->SetParent(this);

    // Image 0 is the shown eye and image 1 the hidden one, the indices DrawCell uses.
    eyes_ = std::make_unique<TImageList>(16, 16);
    for (const char* name : {"BMP_OBJMGR_EYE", "BMP_OBJMGR_EYE_HIDDEN"}) {
        std::unique_ptr<TBitmap> glyph(eyeGlyph(name));
        if (glyph)
            eyes_->Add(glyph.get());
    }

    transEdit_ = std::make_unique<TIntEdit>();
    // Layout later replaces these bounds with ones tied to the form's size.
    transEdit_->SetBounds(72, 162, 29, 21);
    transEdit_->SetMax(100);
    transEdit_->SetParent(this);
    transEdit_->OnChange = [this](TWinControl*) { TransEditChange(); };

    // The bar is held by a raw pointer and deleted in the destructor. Its change functor calls
    // TrackBarChanged with the bar and whether a drag is still in progress.
    trackBar_ = new GcTrackBar(nullptr);
    trackBar_->setMin(0);
    trackBar_->setMax(100);
    trackBar_->setPosition(0, false);
    trackBar_->setHint(LoadRStrG(kTransparencyHint));
    trackBar_->setOnChange(new GFunctor2_void<TObjectManager, GcTrackBar*, bool>(this, &TObjectManager::TrackBarChanged));
    trackBar_->setParentWindow(this);

    // Layout runs only after every control exists; it returns early while trackBar_ is null.
    SetBounds(0, 0, 184, 250);
    Layout();
    UpdateControls();
}

TObjectManager::~TObjectManager()
{
    // The handlers are cleared before the members go away, so no callback runs into a form that is
    // being torn down.
    grid_->OnDrawCell = nullptr;
    grid_->OnMouseDown = nullptr;
    modeBox_->OnChange = nullptr;
    transEdit_->OnChange = nullptr;
    delete trackBar_;
}

// Pictures at least 1.6 times as wide as high fill the box width; the others fill its height.
// Either way the aspect is kept and each side is at least 1. A 1000 x 500 picture gives 32 x 16,
// and 300 x 400 gives 300 * 20 / 400 = 15 x 20. A non-positive side gives 1 x 1.
GSize TObjectManager::ThumbnailSize(int w, int h)
{
    if (w <= 0 || h <= 0)
        return GSize(1, 1);
    // The ratio test in integers: w / h >= 1.6 is 5w >= 8h.
    if (std::int64_t(w) * 5 >= std::int64_t(h) * 8)
        return GSize(kThumbBoxWidth, std::max<int>(1, int(std::int64_t(h) * kThumbBoxWidth / w)));
    return GSize(std::max<int>(1, int(std::int64_t(w) * kThumbBoxHeight / h)), kThumbBoxHeight);
}

// Rows run from the last layer at the top down to layer 0 at the bottom: with 3 layers, layer 0 is
// row 2. This mapping and LayerOfRow use the same formula, so each undoes the other.
int TObjectManager::RowOfLayer(int layerIndex) const
{
    return rows_ - layerIndex - 1;
}

int TObjectManager::LayerOfRow(int row) const
{
    return rows_ - row - 1;
}

// The grid keeps at least one row even with no picture or no layers; DrawCell leaves any row at or
// beyond rows_ unpainted.
void TObjectManager::SetPicture(PM::Picture* picture)
{
    picture_ = picture;
    if (picture_) {
        currentIndex_ = picture_->currentLayerIndex();
        rows_ = picture_->layerCount();
    } else {
        currentIndex_ = -1;
        rows_ = 0;
    }
    grid_->SetRowCount(std::max(1, rows_));
    if (rows_ > 0 && currentIndex_ >= 0)
        (void)grid_->SetRow(RowOfLayer(currentIndex_));
    grid_->Invalidate();
    UpdateControls();
}

void TObjectManager::Refresh()
{
    SetPicture(picture_);
}

void TObjectManager::UpdateObject(int layerIndex, bool thumbnailOnly)
{
    if (!picture_)
        return;
    // A changed layer count rebuilds the rows first, so the range check and the row mapping use
    // the new count.
    if (picture_->layerCount() != rows_)
        Refresh();
    if (layerIndex < 0 || layerIndex >= rows_)
        return;
    const int row = RowOfLayer(layerIndex);
    // A thumbnail-only update paints straight onto the grid canvas instead of redrawing both
    // cells.
    if (thumbnailOnly) {
        const TRect cell = grid_->CellRect(1, row);
        if (!cell.IsEmpty())
            DrawThumbnail(row, cell);
        return;
    }
    grid_->RedrawCell(0, row);
    grid_->RedrawCell(1, row);
}

// This updates only the manager: it reframes the old and new rows and refreshes the controls. It
// does not tell the picture; SelectLayer does that.
void TObjectManager::SetCurrentObject(int layerIndex)
{
    if (layerIndex == currentIndex_)
        return;
    const int old = currentIndex_;
    currentIndex_ = layerIndex;
    if (picture_ && old >= 0 && old < rows_)
        DrawThumbnailFrame(RowOfLayer(old));
    if (picture_ && layerIndex >= 0 && layerIndex < rows_)
        DrawThumbnailFrame(RowOfLayer(layerIndex));
    UpdateControls();
}

void TObjectManager::SelectLayer(int layerIndex)
{
    if (layerIndex == currentIndex_ || !picture_)
        return;
    SetCurrentObject(layerIndex);
    (void)picture_->setCurrentLayer(layerIndex);
}

void TObjectManager::UpdateControls()
{
    // While the form is hidden, nothing is updated.
    if (!Visible())
        return;
    PM::Layer* layer = picture_ && currentIndex_ >= 0 ? picture_->layer(currentIndex_) : nullptr;
    if (layer) {
        transEdit_->SetPosition(layer->transparency());
        transEdit_->SetModified(false);
        trackBar_->setPosition(layer->transparency(), false);
        modeBox_->SetItemIndex(layer->mixOp());
    }
    // The controls are enabled only for a current layer other than the background at index 0; with
    // no current layer, they keep their old values and are disabled.
    const bool on = layer && currentIndex_ != 0;
    for (TWinControl* c : {static_cast<TWinControl*>(transEdit_.get()), static_cast<TWinControl*>(modeBox_.get()),
                           static_cast<TWinControl*>(label1_.get()), static_cast<TWinControl*>(label2_.get())})
        c->SetEnabled(on);
    trackBar_->setEnabled(on);
}

// The thumbnail is centred in the 32 x 20 box, shifted 4 pixels right and 2 down in the cell: a 32
// x 16 thumbnail in a cell at (0, 0) lands at (4, 4). The result is empty with no picture, for an
// out-of-range row, or when the grid gives an empty cell.
TRect TObjectManager::ThumbnailRect(int row) const
{
    if (!picture_ || row < 0 || row >= rows_)
        return TRect();
    const TRect cell = grid_->CellRect(1, row);
    if (cell.IsEmpty())
        return TRect();
    const GSize s = ThumbnailSize(picture_->width(), picture_->height());
    const int x = cell.Left + (kThumbBoxWidth - s.width) / 2 + 4;
    const int y = cell.Top + (kThumbBoxHeight - s.height) / 2 + 2;
    return TRect(x, y, x + s.width, y + s.height);
}

void TObjectManager::DrawCell(int col, int row, const TRect& rect)
{
    if (!picture_ || row >= rows_)
        return;
    PM::Layer* layer = picture_->layer(LayerOfRow(row));
    if (!layer)
        return;
    TCanvas* c = grid_->Canvas;
    c->Brush->Style = bsSolid;
    c->Brush->Color = clWhite;
    if (col == 0) {
        c->FillRect(rect);
        // The eye is drawn 7 pixels below the cell top.
        eyes_->Draw(c, rect.Left, rect.Top + 7, layer->isVisible() ? 0 : 1);
        return;
    }
    // Column 1 splits into a 40-pixel thumbnail part and a name part, with the name fitted into
    // that part's width less a 2-pixel margin.
    const TRect thumbPart(rect.Left, rect.Top, std::min<int>(rect.Right, rect.Left + kThumbColumn), rect.Bottom);
    c->FillRect(thumbPart);
    DrawThumbnail(row, rect);
    const TRect textPart(thumbPart.Right, rect.Top, rect.Right, rect.Bottom);
    c->Brush->Color = clWhite;
    c->FillRect(textPart);
    c->Font->Color = clBlack;
    // A clear brush makes the text leave the white fill behind it alone; the solid brush comes
    // back afterwards for later fills.
    c->Brush->Style = bsClear;
    c->TextOut(textPart.Left + 2, rect.Top + 4, FitName(c, layer->name().c_str(), textPart.Width() - 2));
    c->Brush->Style = bsSolid;
}

void TObjectManager::DrawThumbnail(int row, const TRect& cell)
{
    const int index = LayerOfRow(row);
    const TRect t = ThumbnailRect(row);
    if (t.IsEmpty() || !picture_->layer(index))
        return;
    const int w = t.Width(), h = t.Height();
    // The layer alone is rendered into a map of the thumbnail's size that starts opaque white. It
    // is then copied row by row, at 4 bytes per pixel, into a 32-bit bitmap.
    PixMapARGB32 target(GSize(w, h));
    target.fill(0xFFFFFFFFu);
    RenderRequest r;
    r.picture = picture_;
    r.target = &target;
    r.targetSize = GSize(w, h);
    r.updateRect = GRect(0, 0, w, h);
    r.layerIndex = index;
    view_->renderThumbnail(r);
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        std::memcpy(bitmap.ScanLine(y), target.row(y), std::size_t(w) * 4);
    TCanvas* c = grid_->Canvas;
    c->Brush->Color = clWhite;
    // The thumbnail part is cleared first, so the old thumbnail and its frame do not show around a
    // smaller one.
    c->FillRect(TRect(cell.Left, cell.Top, std::min<int>(cell.Right, cell.Left + kThumbColumn), cell.Bottom));
    c->Draw(t.Left, t.Top, &bitmap);
    DrawThumbnailFrame(row);
}

void TObjectManager::DrawThumbnailFrame(int row)
{
    const TRect t = ThumbnailRect(row);
    if (t.IsEmpty())
        return;
    TCanvas* c = grid_->Canvas;
    // The frames lie one and two pixels outside the thumbnail. The current layer gets two red ones
    // and also becomes the grid's selected row; every other layer gets a black inner frame and a
    // white outer one.
    const TRect inner(t.Left - 1, t.Top - 1, t.Right + 1, t.Bottom + 1);
    const TRect outer(t.Left - 2, t.Top - 2, t.Right + 2, t.Bottom + 2);
    if (LayerOfRow(row) == currentIndex_) {
        frame(c, inner, clRed);
        frame(c, outer, clRed);
        if (grid_->Row() != row)
            (void)grid_->SetRow(row);
    } else {
        frame(c, inner, clBlack);
        frame(c, outer, clWhite);
    }
    grid_->Invalidate();
}

void TObjectManager::GridMouseDown(TMouseButton button, int x, int y)
{
    if (!picture_)
        return;
    int col = 0, row = 0;
    // Clicks outside any cell, or below the last layer's row, are ignored.
    if (!grid_->MouseToCell(x, y, col, row) || row >= rows_)
        return;
    const int index = LayerOfRow(row);
    // A right click opens the active frame's object popup at the screen point, whatever the
    // column.
    if (button == mbRight) {
        if (auto* frame = dynamic_cast<TPicFrame*>(Shell::activeWindow())) {
            const TPoint screen = grid_->ClientToScreen(TPoint(x, y));
            frame->ShowObjectPopup(GPoint(screen.X, screen.Y), true);
        }
        return;
    }
    if (button != mbLeft)
        return;
    // A left click on the name column selects the layer; a left click on the eye column toggles
    // its visibility.
    if (col == 1)
        SelectLayer(index);
    else
        EyeClicked(index);
}

void TObjectManager::EyeClicked(int index)
{
    PM::Layer* layer = picture_->layer(index);
    if (!layer)
        return;
    const int current = picture_->currentLayerIndex();
    // Hiding the current layer (the background counts when no object is current) needs another
    // visible layer to take its place first.
    if ((index == current || (index == 0 && current <= 0)) && layer->isVisible()) {
        // The search runs from layer 0 upward for the first other visible layer. If there is none,
        // a message is shown and nothing changes.
        int other = -1;
        for (int i = 0; i < picture_->layerCount(); ++i)
            if (i != index && picture_->layer(i)->isVisible()) {
                other = i;
                break;
            }
        if (other < 0) {
            (void)messageBox(LoadRStrG(kLastVisibleText), 0, 2, false);
            return;
        }
        SelectLayer(other);
    }
    // The toggle goes through OnSetObjectVisible when it is set; otherwise it goes straight to the
    // layer as 1 or 0.
    const bool visible = !layer->isVisible();
    if (OnSetObjectVisible)
        OnSetObjectVisible(layer, visible);
    else
        layer->setVisible(visible ? 1 : 0);
    grid_->RedrawCell(0, RowOfLayer(index));
    grid_->Invalidate();
}

void TObjectManager::ModeBoxChange()
{
    if (!picture_ || currentIndex_ < 0)
        return;
    const int mode = modeBox_->ItemIndex();
    // An index of -1 (no selection) or one past the list is ignored. Usage is counted only when
    // setObjectMixOp reports success.
    if (mode < 0 || mode >= kModeCount)
        return;
    if (picture_->setObjectMixOp(currentIndex_, std::uint8_t(mode)) && OnCountUsage)
        OnCountUsage("ObjPaintModeChanged");
}

void TObjectManager::TrackBarChanged(GcTrackBar* bar, bool tracking)
{
    transEdit_->SetPosition(bar->getPosition());
    transEdit_->SetModified(false);
    // During a drag, the value goes straight to the current layer of the active window's picture,
    // which need not be picture_. Only that layer's area is repainted, and no step is filed.
    if (tracking) {
        PictureWindow* window = Shell::activeWindow();
        PM::Picture* active = window ? window->picture() : nullptr;
        PM::Layer* layer = active ? active->currentLayer() : nullptr;
        if (layer) {
            layer->setTransparency(bar->getPosition());
            RepaintLayer(layer);
        }
        return;
    }
    if (!picture_ || currentIndex_ < 0)
        return;
    // On release, one step is filed, from the position where the bar was pressed to where it was
    // let go.
    if (picture_->changeLayerTransparency(currentIndex_, bar->getPressPosition(), bar->getPosition()) && OnCountUsage)
        OnCountUsage("ObjPaintModeTranspChanged");
}

void TObjectManager::TransEditChange()
{
    // Only an edit marked modified counts; the positions set in UpdateControls and TrackBarChanged
    // clear that mark.
    if (!transEdit_->Modified() || !picture_ || currentIndex_ < 0)
        return;
    PM::Layer* layer = picture_->layer(currentIndex_);
    if (!layer)
        return;
    const int before = layer->transparency();
    const int after = transEdit_->Position();
    // The bar follows without filing a step of its own: its press position is stale here, and
    // the one step below goes from the layer's value before the edit.
    trackBar_->setPosition(after, false);
    if (before != after && picture_->changeLayerTransparency(currentIndex_, before, after) && OnCountUsage)
        OnCountUsage("ObjPaintModeTranspChanged");
}

void TObjectManager::RepaintLayer(PM::Layer* layer)
{
    auto* frame = dynamic_cast<TPicFrame*>(Shell::activeWindow());
    if (!frame)
        return;
    // The layer's rectangle is converted to view coordinates, rendered, invalidated and flushed,
    // in that order, so the screen shows the new pixels straight away.
    const ClipRect r = layer->rect();
    const GRect view = frame->PictureToViewRect(GRect(r.left, r.top, r.right, r.bottom), true);
    frame->RenderPicture(view);
    frame->invalidateRect(view);
    frame->FlushToScreen();
}

void TObjectManager::Resize()
{
    TForm::Resize();
    Layout();
}

void TObjectManager::Layout()
{
    if (!trackBar_)
        return;
    // The grid takes everything but the bottom 64 pixels. The two rows of controls sit at fixed
    // distances from the bottom and right edges, and widths are clamped at 0 for a small form.
    const int W = Width(), H = Height();
    grid_->SetBounds(2, 2, std::max(0, W - 4), std::max(0, H - 64));
    label1_->SetBounds(2, H - 53, std::max(0, W - 110), 13);
    modeBox_->SetBounds(W - 105, H - 55, 100, 21);
    label2_->SetBounds(2, H - 29, std::max(0, W - 110), 13);
    transEdit_->SetBounds(W - 105, H - 31, 29, 21);
    trackBar_->setBounds(W - 71, H - 31, 65, 21);
}
