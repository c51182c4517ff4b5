// The warp tool's window.
#include "dialogs/picture/TWarpForm.h"

#include "canvas/Shell.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GTmpWaitCursor.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GuiContext.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/picture/PictureHooks.h"
#include "model/pixels/EnvProgress.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/NonClient.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/Config.h"
#include "ui/GammaTables.h"
#include "ui/ResourceBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kMsgCaption = 49508;
constexpr int kMsgOk = 49860;
constexpr int kMsgCancel = 49185;
constexpr int kMsgSettings = 49453;
constexpr int kMsgBrushSize = 49896;
constexpr int kMsgStrength = 50049;
constexpr int kMsgDirection = 49956;
constexpr int kMsgHorzHint = 49590;
constexpr int kMsgVertHint = 50152;
constexpr int kMsgMode = 49763;
constexpr int kMsgReset = 50222;
constexpr int kMsgPreview = 50169;
constexpr int kMsgView = 49229;
constexpr int kMsgUndo = 49969;
constexpr int kMsgRedo = 50187;
// Ten warp modes, each given as a caption id and a top position. Button m gets tag m + 1, so a
// mode value of 1..10 maps to array index mode - 1 here, in ModeButton and in the constructor's
// final setDown. The last button sits 24 pixels below its neighbour instead of 20.
constexpr int kModeTexts[10] = {50216, 50171, 49998, 49946, 49694, 49368, 49292, 50178, 49472, 49464};
constexpr int kModeTops[10] = {120, 140, 160, 180, 200, 220, 240, 260, 280, 304};
// The client area the form opens with; the settings and view boxes fill a column kSideWidth wide
// on the right.
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 460;
constexpr int kSideWidth = 116;

// Same pattern as the dialogs: the latest form made is recorded, and cleared only by that same
// form's destructor.
TWarpForm* currentForm = nullptr;

// Makes a control, places it and parents it. The form keeps it alive through the returned
// unique_ptr.
template <class T>
std::unique_ptr<T> child(TWinControl* parent, int left, int top, int width, int height)
{
    auto c = std::make_unique<T>();
    c->SetBounds(left, top, width, height);
    c->SetParent(parent);
    return c;
}

std::unique_ptr<TLabel> label(TWinControl* parent, int left, int top, const GString& text)
{
    auto l = std::make_unique<TLabel>();
    l->SetAutoSize(true);
    l->SetCaption(text.c_str());
    l->SetBounds(left, top, l->Width(), 13);
    l->SetParent(parent);
    return l;
}

std::unique_ptr<TTrackBar> trackBar(TWinControl* parent, int left, int top, int width, int min, int max, int position)
{
    auto bar = child<TTrackBar>(parent, left, top, width, 22);
    // Clears the track bar's selection-range style before the range and position are set.
    bar->SetWindowStyle(bar->WindowStyle() & ~TTrackBar::kSelRangeStyle);
    bar->SetRange(min, max);
    bar->SetPosition(position);
    return bar;
}

} // namespace

TWarpForm* TWarpForm::current()
{
    return currentForm;
}

void TWarpForm::installWarpApply(bool on)
{
    if (!on) {
        PM::setWarpApply(nullptr);
        return;
    }
    // The hook applies only when it gets a form whose own target layer is the layer being warped,
    // and only when Apply succeeds. Any other pairing returns false without touching the layer.
    PM::setWarpApply([](TWarpForm* form, PM::Layer& layer) {
        // The form renders into the layer it was made for, nothing else.
        return form && form->layer_ == &layer && form->Apply();
    });
}

TWarpForm::TWarpForm(TForm* owner, PM::Picture* picture, PM::Layer* layer)
    : ResizeSkinForm(owner, true), picture_(picture), layer_(layer)
{
    SetCaption(LoadRStrG(kMsgCaption));
    // The non-client size is added so that the client area is exactly kClientWidth x
    // kClientHeight. That outer size becomes the minimum that GetSizeLimits reports.
    SetFormSize(GSize(kClientWidth + GetNcWidth(false), kClientHeight + GetNcHeight(false)));
    minimum_ = GSize(Width(), Height());

    // The group boxes, panel and preview are created at provisional bounds; layOut below gives
    // them their real places.
    box_ = child<TGroupBox>(this, 0, 0, kSideWidth, 331);
    box_->SetText(LoadRStrG(kMsgSettings).c_str());
    labels_[0] = label(box_.get(), 8, 16, LoadRStrG(kMsgBrushSize));
    sizeLabel_ = label(box_.get(), 84, 16, "50");
    sizeBar_ = trackBar(box_.get(), 4, 30, 108, 10, 100, 50);
    labels_[1] = label(box_.get(), 8, 54, LoadRStrG(kMsgStrength) + ":");
    amountLabel_ = label(box_.get(), 84, 54, "50");
    amountBar_ = trackBar(box_.get(), 4, 66, 108, 10, 100, 50);
    labels_[2] = label(box_.get(), 8, 90, LoadRStrG(kMsgDirection) + ":");
    // Each direction button has its own group index and AllowAllUp set, so each toggles
    // independently. Both start down, so warping starts in both directions.
    auto directionButton = [this](int left, const char* glyph, int hint, int group) {
        auto b = child<TSpeedButton>(box_.get(), left, 86, 20, 19);
        b->GroupIndex = group;
        b->AllowAllUp = true;
        b->SetDown(true);
        if (auto bitmap = loadResourceBitmap(glyph))
            b->SetGlyph(bitmap.get());
        b->SetHint(LoadRStrG(hint).c_str());
        return b;
    };
    horzButton_ = directionButton(68, "WARP_HORZBM", kMsgHorzHint, 1);
    vertButton_ = directionButton(90, "WARP_VERTBM", kMsgVertHint, 2);
    labels_[3] = label(box_.get(), 8, 106, LoadRStrG(kMsgMode) + ":");
    auto* group = new GcButtonGroup;
    for (int m = 0; m < 10; ++m) {
        auto b = std::make_unique<GcButton>(nullptr);
        b->setCaption(LoadRStrG(kModeTexts[m]));
        b->setBounds(5, kModeTops[m], 100, 19);
        b->setParentWindow(box_.get());
        // The tag carries the mode number that ModeClick copies into mesh_.mode.
        b->tag = m + 1;
        b->setGroup(group);
        b->setOnClick(new GFunctor1_void<TWarpForm, GcButton*>(this, &TWarpForm::ModeClick));
        modeButtons_[std::size_t(m)] = std::move(b);
    }

    viewBox_ = child<TGroupBox>(this, 0, 0, kSideWidth, 72);
    viewBox_->SetText(LoadRStrG(kMsgView).c_str());
    zoomOutButton_ = child<TSpeedButton>(viewBox_.get(), 8, 16, 21, 21);
    zoomInButton_ = child<TSpeedButton>(viewBox_.get(), 32, 16, 21, 21);
    if (auto bitmap = loadResourceBitmap("PREV_ZOOMOUTBM"))
        zoomOutButton_->SetGlyph(bitmap.get());
    if (auto bitmap = loadResourceBitmap("PREV_ZOOMINBM"))
        zoomInButton_->SetGlyph(bitmap.get());
    zoomLabel_ = label(viewBox_.get(), 60, 20, "100%");
    // The zoom bar is logarithmic over 0..100: position p means zoom 1 / 10^(p*0.02 - 1). So 0 is
    // zoom 10, 50 is zoom 1 and 100 is zoom 0.1.
    zoomBar_ = trackBar(viewBox_.get(), 4, 44, 108, 0, 100, 50);

    prevBox_ = child<TGroupBox>(this, 0, 0, 100, 100);
    prevBox_->SetText(LoadRStrG(kMsgPreview).c_str());
    preview_ = child<TPaintBox>(prevBox_.get(), 8, 18, 80, 60);
    horzScroll_ = child<TScrollBar>(prevBox_.get(), 8, 78, 80, 16);
    vertScroll_ = child<TScrollBar>(prevBox_.get(), 88, 18, 16, 60);
    vertScroll_->SetKind(sbVertical);

    panel1_ = child<TCustomPanel>(this, 0, 0, kClientWidth, 36);
    panel1_->SetColor(Color());
    auto pushButton = [this](int textId, void (TWarpForm::*handler)(GcButton*)) {
        auto b = std::make_unique<GcButton>(nullptr);
        b->setCaption(LoadRStrG(textId));
        b->setBounds(0, 6, 75, 25);
        b->setParentWindow(panel1_.get());
        b->setOnClick(new GFunctor1_void<TWarpForm, GcButton*>(this, handler));
        return b;
    };
    undo_ = pushButton(kMsgUndo, &TWarpForm::OnUndoClick);
    redo_ = pushButton(kMsgRedo, &TWarpForm::OnRedoClick);
    reset_ = pushButton(kMsgReset, &TWarpForm::ResetButtonClick);
    ok_ = pushButton(kMsgOk, &TWarpForm::OnOk);
    cancel_ = pushButton(kMsgCancel, &TWarpForm::OnCancel);
    // Undo and redo stay off until a stroke has been recorded.
    undo_->setEnabled(false);
    redo_->setEnabled(false);
    // Must run before the block below, which reads the preview's size as layOut sets it.
    layOut();

    {
        GTmpWaitCursor wait;
        if (layer_) {
            pw_ = preview_->Width();
            ph_ = preview_->Height();
            W_ = layer_->width();
            H_ = layer_->height();
            cx_ = cy_ = 0.5;
            // Zoom is layer pixels per preview pixel, so this fits the whole layer into view. A
            // 2000 x 1000 layer in a 480 x 374 preview gives max(4.17, 2.67) = 4.17, shown as 23%.
            SetZoom(std::max(double(W_) / pw_, double(H_) / ph_));
            makePreviewBitmap();
            // Without its buffers the form shows the empty preview and edits nothing.
            (void)mesh_.create(W_, H_);
        } else {
            makePreviewBitmap();
        }
        // Also needed in the no-layer branch, where SetZoom was not called.
        recomputeRadius();
    }

    // Handlers are bound only now, so the bar positions and button states set above fire none of
    // them.
    sizeBar_->OnChange = [this](TWinControl*) { SizeBarChange(); };
    amountBar_->OnChange = [this](TWinControl*) { AmountBarChange(); };
    zoomBar_->OnChange = [this](TWinControl*) { ZoomBarChange(); };
    horzButton_->OnClick = [this](TWinControl*) { HorzButtonClick(); };
    vertButton_->OnClick = [this](TWinControl*) { VertButtonClick(); };
    zoomInButton_->OnClick = [this](TWinControl*) { OnZoomIn(); };
    zoomOutButton_->OnClick = [this](TWinControl*) { OnZoomOut(); };
    horzScroll_->OnScroll = [this](TScrollBar*, TScrollCode code, int& position) { OnHorzScroll(code, position); };
    vertScroll_->OnScroll = [this](TScrollBar*, TScrollCode code, int& position) { OnVertScroll(code, position); };
    preview_->OnMouseDown = [this](TWinControl*, TMouseButton b, TShiftState s, int x, int y) { PreviewMouseDown(b, s, x, y); };
    preview_->OnMouseMove = [this](TWinControl*, TShiftState s, int x, int y) { PreviewMouseMove(s, x, y); };
    preview_->OnMouseUp = [this](TWinControl*, TMouseButton b, TShiftState s, int x, int y) { PreviewMouseUp(b, s, x, y); };
    preview_->OnPaint = [this](TWinControl*) { previewPaint(); };
    OnMouseWheel = [this](TWinControl*, TShiftState, int delta, TPoint at, bool& handled) {
        OnMouseWheelTurn(delta, at);
        handled = true;
    };

    sizeLabel_->SetCaption(std::to_string(size_));
    amountLabel_->SetCaption(std::to_string(mesh_.amount));
    // Requires mesh_.mode to be within 1..10.
    modeButtons_[std::size_t(mesh_.mode - 1)]->setDown(true);
    renderPreview(nullptr);
    currentForm = this;
}

TWarpForm::~TWarpForm()
{
    if (currentForm == this)
        currentForm = nullptr;
    // Every handler captures this. Unbinding them here, before the members are destroyed, keeps
    // late control events from reaching a half-destroyed form.
    OnMouseWheel = nullptr;
    for (TTrackBar* bar : {sizeBar_.get(), amountBar_.get(), zoomBar_.get()})
        bar->OnChange = nullptr;
    for (TSpeedButton* b : {horzButton_.get(), vertButton_.get(), zoomInButton_.get(), zoomOutButton_.get()})
        b->OnClick = nullptr;
    horzScroll_->OnScroll = nullptr;
    vertScroll_->OnScroll = nullptr;
    preview_->OnMouseDown = nullptr;
    preview_->OnMouseMove = nullptr;
    preview_->OnMouseUp = nullptr;
    preview_->OnPaint = nullptr;
}

GcButton* TWarpForm::ModeButton(int mode) const
{
    // Any mode outside 1..10 gives null.
    return mode >= 1 && mode <= 10 ? modeButtons_[std::size_t(mode - 1)].get() : nullptr;
}

void TWarpForm::layOut()
{
    const GSize client = GetSkinClientSize();
    // The layout assumes at least 300 x 300, even when the client is smaller.
    const int w = std::max(client.width, 300), h = std::max(client.height, 300);
    box_->SetBounds(w - kSideWidth - 4, 4, kSideWidth, 331);
    viewBox_->SetBounds(w - kSideWidth - 4, 338, kSideWidth, 72);
    panel1_->SetBounds(0, h - 36, w, 36);
    undo_->setBounds(8, 6, 75, 25);
    redo_->setBounds(88, 6, 75, 25);
    reset_->setBounds(168, 6, 75, 25);
    ok_->setBounds(w - 166, 6, 75, 25);
    cancel_->setBounds(w - 86, 6, 75, 25);
    const int boxWidth = w - kSideWidth - 12, boxHeight = h - 44;
    prevBox_->SetBounds(4, 4, boxWidth, boxHeight);
    // The preview fills the box less its margins and the 16-pixel scroll bar strips, with each
    // scroll bar placed along its far edge. Each side is never below 16.
    const int pw = std::max(16, boxWidth - 16 - 16), ph = std::max(16, boxHeight - 26 - 16);
    preview_->SetBounds(8, 18, pw, ph);
    horzScroll_->SetBounds(8, 18 + ph, pw, 16);
    vertScroll_->SetBounds(8 + pw, 18, 16, ph);
}

void TWarpForm::Resize()
{
    ResizeSkinForm::Resize();
    // Resize can arrive from the base form before the constructor has made the controls.
    if (!preview_)
        return;
    layOut();
    // The bitmap, scroll bars and view are rebuilt only when the preview's pixel size has actually
    // changed.
    if (preview_->Width() == pw_ && preview_->Height() == ph_)
        return;
    pw_ = preview_->Width();
    ph_ = preview_->Height();
    makePreviewBitmap();
    SetZoom(zoom_);
    keepViewInside();
    renderPreview(nullptr);
}

GSizeConstraints TWarpForm::GetSizeLimits()
{
    const TRect screen = GetScreenRect();
    // The upper limit is the screen, but never below the minimum, so min <= max always holds.
    return GSizeConstraints(minimum_.width, minimum_.height, std::max(minimum_.width, screen.Width()),
                            std::max(minimum_.height, screen.Height()));
}

void TWarpForm::PrepareDocked()
{
    // Docked, the form has no caption buttons, and OK and Cancel are hidden; its host decides when
    // to apply.
    showMinimizeButton = showMaximizeButton = showCloseButton = false;
    // The frame is made again without them.
    (void)ApplySkin(GetFormSkin());
    ok_->setVisible(false);
    cancel_->setVisible(false);
}

void TWarpForm::OnOk(GcButton*)
{
    SetModalResult(mrOk);
}

void TWarpForm::OnCancel(GcButton*)
{
    SetModalResult(mrCancel);
}

void TWarpForm::makePreviewBitmap()
{
    // A zero size is taken from the preview control. Both sides are at least 1, so the bitmap is
    // never empty.
    pw_ = std::max(1, pw_ ? pw_ : preview_->Width());
    ph_ = std::max(1, ph_ ? ph_ : preview_->Height());
    bitmap_ = std::make_unique<TBitmap>();
    bitmap_->SetPixelFormat(pf32bit);
    bitmap_->SetSize(pw_, ph_);
}

void TWarpForm::recomputeRadius()
{
    mesh_.setRadius(size_ * zoom_);
}

void TWarpForm::SetZoom(double zoom)
{
    // Between 0.1 and 10 layer pixels per preview pixel, shown as 1000% down to 10%.
    zoom_ = std::clamp(zoom, 0.1, 10.0);
    // Brush radius in layer pixels is size_ * zoom_, so the brush keeps its on-screen size at
    // every zoom.
    recomputeRadius();
    // Whole-numbered results are kept whole: the bar's own zoom, read back through the logarithm,
    // lands a hair below its position, and truncating that would hold the bar one step back.
    constexpr double kWhole = 1e-9;
    zoomLabel_->SetCaption(std::to_string(int(100 / zoom_ + kWhole)) + "%");
    settingZoomBar_ = true;
    // Inverse of ZoomBarChange's mapping: zoom 1 gives 50, zoom 0.1 gives 100. The flag keeps
    // ZoomBarChange from treating this as a user move.
    zoomBar_->SetPosition(int((std::log10(1 / zoom_) + 1) * 50 + kWhole));
    settingZoomBar_ = false;
    // The range is the zoomed layer size in preview pixels, the page is the preview size, and the
    // position is the view's leading edge. For example, W 2000 at zoom 2 gives whole 1000; with
    // page 480 and centre 0.5, the position is 500 - 240 = 260. A layer that fits in view disables
    // the bar.
    auto setBar = [](TScrollBar& bar, int whole, int page, double centre) {
        if (page < whole) {
            bar.SetMin(0);
            bar.SetMax(whole);
            bar.LargeChange = page;
            bar.SmallChange = std::max(1, page / 10);
            bar.SetPosition(std::clamp(int(whole * centre - page * 0.5), 0, whole));
            bar.SetEnabled(true);
        } else {
            bar.SetEnabled(false);
        }
    };
    setBar(*horzScroll_, int(W_ / zoom_), pw_, cx_);
    setBar(*vertScroll_, int(H_ / zoom_), ph_, cy_);
}

void TWarpForm::keepViewInside()
{
    // Moves the centre (a 0..1 fraction) so the visible span, zoom * page layer pixels, stays
    // inside the layer; a layer narrower than the view is centred. For example, W 2000, zoom 2,
    // page 480 gives half 480: a centre of 0.1 puts the edge at 200 - 480 < 0, so the centre
    // becomes 480 / 2000 = 0.24.
    auto keep = [this](double& centre, int whole, int page) {
        if (whole <= 0)
            return;
        if (page > whole / zoom_) {
            centre = 0.5;
            return;
        }
        const double c = whole * centre, half = zoom_ * page * 0.5;
        if (c - half < 0)
            centre = half / whole;
        else if (c + half > whole)
            centre = 1 - half / whole;
    };
    keep(cx_, W_, pw_);
    keep(cy_, H_, ph_);
}

TPoint TWarpForm::PreviewToLayer(int px, int py) const
{
    // The view's leading edge is W * cx - pw * zoom / 2, and each preview pixel spans zoom layer
    // pixels. The result is clamped into the layer, or to 0 for an empty one.
    const int x = int(W_ * cx_ - pw_ * zoom_ * 0.5 + zoom_ * px);
    const int y = int(H_ * cy_ - ph_ * zoom_ * 0.5 + zoom_ * py);
    return TPoint(std::clamp(x, 0, std::max(0, W_ - 1)), std::clamp(y, 0, std::max(0, H_ - 1)));
}

std::uint32_t TWarpForm::PreviewPixel(int x, int y) const
{
    if (!bitmap_ || x < 0 || y < 0 || x >= pw_ || y >= ph_)
        return 0;
    // The top byte is masked off, so only the RGB channels are compared.
    return static_cast<const std::uint32_t*>(bitmap_->ScanLine(y))[x] & 0xFFFFFFu;
}

void TWarpForm::renderPreview(const WarpRect* rect)
{
    if (!bitmap_)
        return;
    WarpView view;
    view.pw = pw_;
    view.ph = ph_;
    view.zoom = zoom_;
    view.cx = cx_;
    view.cy = cy_;
    auto* pixels = static_cast<std::uint32_t*>(bitmap_->ScanLine(0));
    // The row stride in 32-bit pixels is the distance between the first two scan lines, which
    // stays correct whichever way rows run in memory. A single-row bitmap falls back to its width.
    const int stride = ph_ > 1 ? int(static_cast<std::uint32_t*>(bitmap_->ScanLine(1)) - pixels) : pw_;
    const WarpRect shown = renderWarpPreview(mesh_, layer_ ? layer_->pixMap() : nullptr, view, rect,
                                             reinterpret_cast<const std::uint8_t*>(&displayGammaTables()),
                                             theConfig.viewBackgroundColor.toRGB(), pixels, stride);
    // A null rect redraws the whole preview. The control is repainted at once only when something
    // was rendered.
    if (shown.isEmpty())
        return;
    preview_->Invalidate();
    preview_->Update();
}

void TWarpForm::previewPaint()
{
    if (bitmap_)
        preview_->Canvas->Draw(0, 0, bitmap_.get());
}

void TWarpForm::PreviewMouseDown(TMouseButton, TShiftState shift, int x, int y)
{
    SetFocus();
    // Only the left or right button starts a stroke, and only when the map exists.
    if (!(shift & (ssLeft | ssRight)) || !mesh_.valid())
        return;
    const TPoint p = PreviewToLayer(x, y);
    mesh_.setLastDab(p.X, p.Y);
    // Starts the stroke's dirty rectangle afresh; PreviewMouseMove unites each changed area into
    // it.
    strokeRect_ = WarpRect{W_ - 1, H_ - 1, 0, 0};
    char event[32];
    // Usage event per mode, zero-padded: mode 3 counts as "WarpModeApplied003".
    std::snprintf(event, sizeof event, "WarpModeApplied%03d", mesh_.mode);
    Shell::countUsage(event);
}

void TWarpForm::PreviewMouseMove(TShiftState shift, int x, int y)
{
    const TPoint p = PreviewToLayer(x, y);
    SetCursor(LoadCursor(nullptr, IDC_CROSS));
    if (!(shift & (ssLeft | ssRight)) || !mesh_.valid())
        return;
    WarpRect changed;
    // The right button, or any mode but Draw, dabs at the point and passes the right-button flag.
    // The left button in Draw mode strokes from the last dab instead.
    if ((shift & ssRight) || mesh_.mode != WarpMesh::Draw)
        changed = mesh_.dab(p.X, p.Y, (shift & ssRight) != 0);
    else
        changed = mesh_.stroke(p.X, p.Y);
    strokeRect_.unite(changed);
    renderPreview(&changed);
}

void TWarpForm::PreviewMouseUp(TMouseButton, TShiftState, int, int)
{
    if (!mesh_.valid())
        return;
    // The united area of the whole stroke is recorded as one undo step, then the rectangle is
    // reset for the next one.
    mesh_.recordStep(strokeRect_);
    strokeRect_ = WarpRect{W_ - 1, H_ - 1, 0, 0};
    updateUndoButtons();
}

void TWarpForm::updateUndoButtons()
{
    undo_->setEnabled(mesh_.canUndo());
    redo_->setEnabled(mesh_.canRedo());
}

void TWarpForm::OnUndoClick(GcButton*)
{
    step(false);
}

void TWarpForm::OnRedoClick(GcButton*)
{
    step(true);
}

void TWarpForm::step(bool forward)
{
    // A failed undo file leaves the map as it is; the buttons go off.
    if (mesh_.streamGood())
        (void)(forward ? mesh_.redo() : mesh_.undo());
    updateUndoButtons();
    renderPreview(nullptr);
}

void TWarpForm::SizeBarChange()
{
    size_ = sizeBar_->Position();
    sizeLabel_->SetCaption(std::to_string(size_));
    // The new brush size needs a new radius, because the radius scales with zoom.
    recomputeRadius();
}

void TWarpForm::AmountBarChange()
{
    mesh_.amount = amountBar_->Position();
    amountLabel_->SetCaption(std::to_string(mesh_.amount));
}

void TWarpForm::ModeClick(GcButton* button)
{
    // Tag values were set to 1..10 in the constructor.
    mesh_.mode = int(button->tag);
}

void TWarpForm::HorzButtonClick()
{
    mesh_.horizontal = horzButton_->Down();
    // At least one direction always stays on: turning off the last one turns the other back on.
    // The same rule holds in VertButtonClick.
    if (!horzButton_->Down() && !vertButton_->Down()) {
        vertButton_->SetDown(true);
        mesh_.vertical = true;
    }
}

void TWarpForm::VertButtonClick()
{
    mesh_.vertical = vertButton_->Down();
    if (!horzButton_->Down() && !vertButton_->Down()) {
        horzButton_->SetDown(true);
        mesh_.horizontal = true;
    }
}

void TWarpForm::ResetButtonClick(GcButton*)
{
    GTmpWaitCursor wait;
    mesh_.reset();
    renderPreview(nullptr);
}

void TWarpForm::ZoomBarChange()
{
    if (settingZoomBar_)
        return;
    // Ignored while SetZoom itself moves the bar; otherwise the position is turned back into a
    // zoom.
    SetZoom(1 / std::pow(10.0, zoomBar_->Position() * 0.02 - 1));
    renderPreview(nullptr);
}

void TWarpForm::OnZoomIn()
{
    // Dividing zoom_ shows fewer layer pixels per preview pixel; the view is then pulled back
    // inside the layer.
    SetZoom(zoom_ * (1 / 1.5));
    keepViewInside();
    renderPreview(nullptr);
}

void TWarpForm::OnZoomOut()
{
    SetZoom(zoom_ * 1.5);
    keepViewInside();
    renderPreview(nullptr);
}

void TWarpForm::OnMouseWheelTurn(int wheelDelta, TPoint screenPoint)
{
    const TPoint origin = preview_->ClientToScreen(TPoint(0, 0));
    const int hx = screenPoint.X - origin.X, hy = screenPoint.Y - origin.Y;
    const float old = float(zoom_);
    SetZoom(wheelDelta > 0 ? zoom_ / 1.5 : zoom_ * 1.5);
    if (W_ > 0 && H_ > 0) {
        // Keeps the layer point under the cursor fixed. That point is W * cx + zoom * (hx - pw/2),
        // so a change in zoom is offset by moving cx. For example, hx 100 left of centre, zoom 1
        // to 1.5 and W 1000 move cx by +0.05.
        cx_ -= (hx - pw_ * 0.5) * (zoom_ - old) / W_;
        cy_ -= (hy - ph_ * 0.5) * (zoom_ - old) / H_;
    }
    keepViewInside();
    renderPreview(nullptr);
}

void TWarpForm::OnHorzScroll(TScrollCode code, int position)
{
    // Scroll end events, and positions whose page would reach the maximum, are ignored.
    if (position + horzScroll_->LargeChange >= horzScroll_->Max() || code == scEndScroll || horzScroll_->Max() <= 0)
        return;
    // Inverse of SetZoom's scroll position: with Max 1000, pw_ 480 and position 260, the centre is
    // (240 + 260) / 1000 = 0.5.
    cx_ = double(pw_ / 2 + position) / horzScroll_->Max();
    renderPreview(nullptr);
}

void TWarpForm::OnVertScroll(TScrollCode code, int position)
{
    if (position + vertScroll_->LargeChange >= vertScroll_->Max() || code == scEndScroll || vertScroll_->Max() <= 0)
        return;
    cy_ = double(ph_ / 2 + position) / vertScroll_->Max();
    renderPreview(nullptr);
}

bool TWarpForm::Apply()
{
    if (!mesh_.valid() || !layer_)
        return false;
    PixMapARGB32* target = layer_->pixMap();
    // The map was made for the layer's size at construction; a layer since resized is refused.
    if (!target || target->width() != W_ || target->height() != H_)
        return false;
    // The map reads the untouched copy while writing the layer, since the target is overwritten as
    // it renders. Progress is reported per row, then once at H_ for completion.
    std::unique_ptr<PixMapARGB32> copy(PixMapARGB32::clone(target));
    if (!copy)
        return false;
    mesh_.render(*copy, *target, [this](int row) { envProgress(row, H_); });
    envProgress(H_, H_);
    if (picture_)
        picture_->setModified(true);
    return true;
}
