// TPicFrame: creation, zoom and scroll geometry, caption and the repaint pipeline.
#include "canvas/frame/PicFrame.h"

#include "model/picture/Effect.h"

#include "canvas/Shell.h"
#include "canvas/frame/PictureFramePanel.h"
#include "canvas/overlay/OverlayObject.h"
#include "canvas/view/ViewStepping.h"
#include "canvas/tools/ToolModeSrv.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GTimer.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinModel.h"
#include "libs/GUI/SkinFormSkin.h"
#include "libs/GUI/SkinSrv.h"
#include "libs/GUI/GCanvas.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Paint.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>

namespace {

constexpr unsigned outlineIntervalMs = 150;
constexpr unsigned brushRepeatIntervalMs = 5;
constexpr unsigned autoScrollIntervalMs = 50;
constexpr int foregroundHintId = 50339;
// The picture kind of a disc-layout background, whose element can be shown over it.
constexpr uint8_t dvdLayoutBackgroundKind = 2;

GRect toGRect(const ClipRect& r)
{
    return GRect(r.left, r.top, r.right, r.bottom);
}

} // namespace

TPicFrame::TPicFrame(TForm*, PM::Picture* picture, SkinFramePanel* panel)
    : PictureFrameSkinForm(nullptr, true, panel), picture_(picture), layerDropHandler_(this, 1),
      dibDropHandler_(this, GCF_DIB)
{
    SetColor(TColor(0x808080));
    view_ = picture_ ? picture_->view() : nullptr;
    if (!view_) {
        ownView_ = std::make_unique<PictureView>();
        view_ = ownView_.get();
    }
    if (picture_ && picture_->kind() == dvdLayoutBackgroundKind)
        makeForegroundButton();
    GetHorzScrollBar()->SetVisible(true);
    GetVertScrollBar()->SetVisible(true);
    buildMenus();
    auto timer = [this](unsigned ms) {
        return std::make_unique<GTimer>(new GFunctor1_void<TPicFrame, GTimer*>(this, &TPicFrame::timerTick), ms);
    };
    outlineTimer_ = timer(outlineIntervalMs);
    brushRepeatTimer_ = timer(brushRepeatIntervalMs);
    autoScrollTimer_ = timer(autoScrollIntervalMs);
    if (picture_)
        centre_ = GPoint(picture_->width() / 2, picture_->height() / 2);
    zoom_ = 1.0;
    UpdateScrollBars();
    // Closing frees the window, and with it the picture.
    OnClose = [](TWinControl*, TCloseAction& action) { action = caFree; };
    // The caption is fitted to the title bar once there is one to see.
    WindowProc = [this, skinned = WindowProc](TMessage& m) {
        skinned(m);
        if (m.Msg == WM_SHOWWINDOW && m.WParam)
            UpdateCaption();
    };
    UpdateCaption();
}

TPicFrame::~TPicFrame()
{
    // A window deleted without closing leaves its panel too; the picture panel also forgets a
    // window that closed earlier and waited for this deletion.
    if (auto* panel = dynamic_cast<GcPictureFramePanel*>(framePanel))
        panel->frameDestroyed(this);
    else if (framePanel)
        framePanel->frameClosing(this);
    for (GTimer* t : {outlineTimer_.get(), brushRepeatTimer_.get(), autoScrollTimer_.get()})
        (void)t->setRunning(false);
    for (OverlayObject* o : overlays_)
        o->setFrame(nullptr);
    objectPopup_.reset();
    zoomPopup_.reset();
    foregroundButton_.reset();
    outlineTimer_.reset();
    brushRepeatTimer_.reset();
    autoScrollTimer_.reset();
    listeners_.clear();
    // The picture's renderer goes with the picture; the window's own after it.
    delete picture_;
    picture_ = nullptr;
    view_ = nullptr;
}

void TPicFrame::timerTick(GTimer* timer)
{
    if (timer == outlineTimer_.get())
        OutlineTick();
    else if (timer == brushRepeatTimer_.get())
        BrushRepeatTick();
    else if (timer == autoScrollTimer_.get())
        AutoScrollTick();
}

void TPicFrame::makeForegroundButton()
{
    foregroundButton_ = std::make_unique<GcButton>(nullptr);
    const SkinSrv* skins = guiContext().skinSrv;
    if (skins && skins->iconsSkin)
        foregroundButton_->setPhases(skins->iconsSkin->getButtonPhases("Foreground"));
    foregroundButton_->setHint(LoadRStrG(foregroundHintId));
    foregroundButton_->setToggle(true);
    foregroundButton_->setDown(true);
    foregroundButton_->setPosition(10, 10);
    foregroundButton_->setOnClick(new GFunctor1_void<TPicFrame, GcButton*>(this, &TPicFrame::foregroundClicked));
    foregroundButton_->setParentWindow(this);
}

void TPicFrame::foregroundClicked(GcButton*)
{
    // The full render reads the button's new state.
    Repaint();
}

bool TPicFrame::showsForeground() const
{
    return foregroundButton_ && foregroundButton_->isDown();
}

// ---- Geometry ----------------------------------------------------------------------------------

int TPicFrame::scrollX() const
{
    return GetHorzScrollBar()->position;
}

int TPicFrame::scrollY() const
{
    return GetVertScrollBar()->position;
}

void TPicFrame::AddCallback(CbPicFrame* listener)
{
    if (listener)
        listeners_.emplace_back(listener);
}

GSizeConstraints TPicFrame::GetSizeLimits()
{
    GSizeConstraints limits = PictureFrameSkinForm::GetSizeLimits();
    limits.minWidth = 128;
    limits.minHeight = 128;
    return limits;
}

double TPicFrame::applyZoom(double zoom)
{
    if (!(zoom >= minZoom))
        zoom = minZoom;
    else if (zoom > maxZoom)
        zoom = maxZoom;
    zoom_ = zoom;
    // A listener may add listeners; the ones added now are told from the next change on.
    const size_t n = listeners_.size();
    for (size_t i = 0; i < n && i < listeners_.size(); ++i)
        (*listeners_[i])(this);
    UpdateCaption();
    return zoom_;
}

TPicFrame::WindowSize TPicFrame::windowSizeFor(bool resize)
{
    if (!resize || IsMaximized() || !picture_)
        return {Width(), Height()};
    const double z = zoom_;
    int w = int(picture_->width() * z + GetNcWidth(false));
    int h = int(picture_->height() * z + GetNcHeight(false));
    if (framePanel) {
        const GSize panel = framePanel->getSize();
        w = std::min(w, panel.width - Left());
        h = std::min(h, panel.height - Top());
    }
    return {w, h};
}

void TPicFrame::applySizeAndScroll(WindowSize size, GPoint positions)
{
    const GPoint ranges = picture_ ? GPoint(int(picture_->width() * zoom_), int(picture_->height() * zoom_)) : GPoint();
    SetSizeAndScroll(GSize(size.width, size.height), ranges, positions);
}

void TPicFrame::SetZoom(double zoom, bool resize)
{
    SetZoomAtPicturePoint(zoom, centre_, resize);
}

void TPicFrame::SetZoomAtPicturePoint(double zoom, GPoint centre, bool resize)
{
    const double z = applyZoom(zoom);
    const WindowSize size = windowSizeFor(resize);
    const int halfW = (size.width - GetNcWidth(false)) / 2;
    const int halfH = (size.height - GetNcHeight(false)) / 2;
    const int x = int((centre.x - halfW / z) * z);
    const int y = int((centre.y - halfH / z) * z);
    applySizeAndScroll(size, GPoint(x, y));
    centre_ = centre;
    invalidateWindow();
}

namespace {

// The scroll position at zoom z that keeps the picture position drawn at window coordinate p at
// zoom z0 and scroll position `scroll` under p: the same pixel where the stepping allows it, and
// the nearest position otherwise.
int scrollKeeping(double z0, int scroll, double z, int p)
{
    const int64_t target = ViewStepping(z0, scroll, 0).fixedX(p);
    const int guess = int((double(scroll) + p) / z0 * z - p);
    int best = guess;
    bool bestSamePixel = false;
    int64_t bestError = std::numeric_limits<int64_t>::max();
    for (int d = -2; d <= 2; ++d) {
        const ViewStepping s(z, guess + d, 0);
        const bool samePixel = s.pictureX(p) == ViewStepping(z0, scroll, 0).pictureX(p);
        const int64_t error = std::abs(s.fixedX(p) - target);
        if ((samePixel && !bestSamePixel) || (samePixel == bestSamePixel && error < bestError)) {
            best = guess + d;
            bestSamePixel = samePixel;
            bestError = error;
        }
    }
    return best;
}

} // namespace

void TPicFrame::SetZoomAtViewPoint(double zoom, GPoint p, bool resize)
{
    const double z0 = zoom_;
    const int h = scrollX(), v = scrollY();
    const double z = applyZoom(zoom);
    const WindowSize size = windowSizeFor(resize);
    applySizeAndScroll(size, GPoint(scrollKeeping(z0, h, z, p.x), scrollKeeping(z0, v, z, p.y)));
    const GSize client = GetSkinClientSize();
    centre_ = viewToPicture(GPoint(client.width / 2, client.height / 2));
    RefreshToolAtCursor(false);
    invalidateWindow();
}

GPoint TPicFrame::ScrollOriginInPicture() const
{
    return ViewToPicture(GPoint(0, 0));
}

void TPicFrame::UpdateScrollBars()
{
    if (!picture_)
        return;
    SetScrollState(GPoint(int(picture_->width() * zoom_), int(picture_->height() * zoom_)),
                   GPoint(scrollX(), scrollY()));
}

GString TPicFrame::ZoomText() const
{
    const double z = zoom_;
    char text[48];
    if (z == std::trunc(z))
        std::snprintf(text, sizeof text, "%4d%%", int(z * 100));
    else if (z < 1)
        std::snprintf(text, sizeof text, "%2.2f%%", z * 100);
    else if (z >= 10)
        std::snprintf(text, sizeof text, "%d%%", int(z * 100));
    else
        std::snprintf(text, sizeof text, "%3.1f%%", z * 100);
    return GString(text);
}

void TPicFrame::UpdateCaption()
{
    if (!picture_)
        return;
    const std::string size =
        ", [" + std::to_string(picture_->width()) + "x" + std::to_string(picture_->height()) + "] ";
    GString rest = GString(size.c_str()) + ZoomText();
    // The effect a session is applying to the current layer is named after the zoom.
    if (PM::Layer* layer = picture_->currentLayer(); layer && layer->effect())
        rest = rest + " <" + layer->effect()->displayName() + ">";
    const GFormSkin* skin = GetFormSkin();
    // Only a shown window has a title bar to fit into (it fits again when it shows).
    if (!skin || !IsVisible()) {
        SetCaption(picture_->title() + rest);
        return;
    }
    // Measured in the title bar's own font.
    TBitmap scratch;
    scratch.SetSize(1, 1);
    TCanvas* c = scratch.Canvas();
    c->Font->Name = skin->captionFontFamily.c_str();
    c->Font->Style = fsBold;
    c->Font->Size = -skin->captionFontHeight;
    SetCaption(FitCaption(picture_->title(), rest, CaptionRoom(),
                          [c](const GString& text) { return int(c->TextWidth(text.c_str())); }));
}

int TPicFrame::CaptionRoom() const
{
    const GFormSkin* skin = GetFormSkin();
    if (!skin)
        return std::numeric_limits<int>::max();
    // From where the text starts to the first caption button, less the gap the title bar leaves.
    constexpr int gapBeforeButtons = 10;
    constexpr int textStartWithoutIcon = 6;
    int right = Width() - skin->borderRight;
    for (const NcButton* b : {static_cast<const NcButton*>(GetMinimizeButton()),
                              static_cast<const NcButton*>(GetMaximizeButton()),
                              static_cast<const NcButton*>(GetCloseButton())})
        if (b && b->visible)
            right = std::min(right, b->x);
    const int left = skin->borderLeft + std::max(GetCaptionTextStart(), textStartWithoutIcon);
    return std::max(0, right - gapBeforeButtons - left);
}

GString TPicFrame::FitCaption(const GString& title, const GString& rest, int room,
                              const std::function<int(const GString&)>& width)
{
    if (width(title + rest) <= room)
        return title + rest;
    // The file name stays; the folder gives way from its start, whole characters at a time.
    const std::string path = title.c_str();
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash);
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string ellipsis = "...";
    auto withTail = [&](size_t from) {
        return GString((ellipsis + folder.substr(from) + name).c_str()) + rest;
    };
    // Candidate cut points: the starts of the folder's characters, shortest kept part last.
    std::vector<size_t> starts;
    for (size_t i = 1; i <= folder.size(); ++i)
        if (i == folder.size() || (static_cast<unsigned char>(folder[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    // The longest tail that fits: the widths shrink as the cut moves right.
    size_t lo = 0, hi = starts.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (width(withTail(starts[mid])) <= room)
            hi = mid;
        else
            lo = mid + 1;
    }
    if (lo < starts.size())
        return withTail(starts[lo]);
    // Not even the name fits with the rest: keep the name whole and let the title bar clip.
    return GString((ellipsis + name).c_str()) + rest;
}

// ---- Repainting ---------------------------------------------------------------------------------

void TPicFrame::invalidateWindow()
{
    SkinForm::InvalidateRect(GetSkinClientRect());
}

void TPicFrame::InvalidateAll()
{
    invalidateRect(GetSizeRect());
}

void TPicFrame::invalidateRect(const GRect& rect)
{
    const GRect r = rect.normalized().intersect(GetSizeRect());
    if (r.isEmpty())
        return;
    pending_ = pending_.isEmpty() ? r : pending_.unite(r);
}

bool TPicFrame::ensureBackBuffer()
{
    const GSize size = GetSkinClientSize();
    if (size.width <= 0 || size.height <= 0)
        return false;
    const ViewBackBuffer* buffer = view_->backBuffer();
    if (buffer && buffer->width() == size.width && buffer->height() == size.height)
        return true;
    return view_->setBackBuffer(size);
}

RenderRequest TPicFrame::makeRequest(const GRect& rect, GCanvas* canvas)
{
    renderOverlays_.clear();
    renderOverlays_.push_back(&overlays_);
    // A tool draws its figures only in the window it works in.
    if (IsActive())
        if (ToolMode* tool = CurrentToolMode(false))
            renderOverlays_.push_back(const_cast<OverlayObjectVector*>(&tool->overlays()));
    RenderRequest q;
    q.picture = picture_;
    q.canvas = canvas;
    q.overlays = &renderOverlays_;
    q.rect = rect;
    q.clientSize = GetSkinClientSize();
    q.zoom = zoom_;
    q.scrollX = scrollX();
    q.scrollY = scrollY();
    q.phase = outlinePhase_;
    q.showOutline = showOutline_;
    q.showForeground = showsForeground();
    return q;
}

void TPicFrame::PaintClient(GCanvas* canvas)
{
    if (!picture_ || !canvas)
        return;
    ensureBackBuffer();
    view_->renderFrame(makeRequest(canvas->getClipRect(), canvas));
}

void TPicFrame::RenderPicture(const GRect& rect)
{
    if (!picture_)
        return;
    ensureBackBuffer();
    view_->renderFrame(makeRequest(rect, nullptr));
}

void TPicFrame::UpdateView()
{
    if (picture_) {
        const ClipRect changed = picture_->dirtyRect();
        if (!changed.isEmpty()) {
            const GRect r = pictureToViewRect(toGRect(changed), true);
            RenderPicture(r);
            invalidateRect(r);
            picture_->clearDirtyRect();
        }
    }
    FlushToScreen();
}

void TPicFrame::FlushToScreen()
{
    if (pending_.isEmpty())
        return;
    if (picture_) {
        if (HDC dc = GetDC(Handle())) {
            GCanvas canvas(dc);
            view_->renderSelection(makeRequest(pending_, &canvas));
            ReleaseDC(Handle(), dc);
        }
    }
    pending_ = GRect();
}

void TPicFrame::OutlineTick()
{
    if (!picture_)
        return;
    PM::Object* object = picture_->currentObject();
    if (!object && !picture_->hasSelection())
        return;
    const GRect area = object ? toGRect(object->rect()) : toGRect(picture_->selection()->bounds());
    const GRect r = pictureToViewRect(area, true);
    if (HDC dc = GetDC(Handle())) {
        GCanvas canvas(dc);
        view_->renderSelection(makeRequest(r, &canvas));
        ReleaseDC(Handle(), dc);
    }
    ++outlinePhase_;
}

void TPicFrame::AddOverlayObject(OverlayObject* overlay)
{
    if (!overlay)
        return;
    overlay->setFrame(this);
    invalidateRect(overlay->windowRect());
    overlays_.push_back(overlay);
}

void TPicFrame::RemoveOverlayObject(OverlayObject* overlay)
{
    auto it = std::find(overlays_.begin(), overlays_.end(), overlay);
    if (it == overlays_.end())
        return;
    overlays_.erase(it);
    invalidateRect(overlay->windowRect());
    overlay->setFrame(nullptr);
}

bool TPicFrame::BeforeScroll(int dx, int dy)
{
    const GSize client = GetSkinClientSize();
    centre_ = viewToPicture(GPoint(client.width / 2, client.height / 2));
    (void)view_->scrollBackBuffer(dx, dy);
    // The form moves the shown pixels and repaints only the strip that came into view.
    return false;
}

void TPicFrame::Resize()
{
    PictureFrameSkinForm::Resize();
    // The caption gives way to the window's new width, or takes back what it had cut.
    UpdateCaption();
    // The back buffer takes the new size at the next render: a window sized several times before
    // it first shows (opening, fitting to the panel) makes and clears it once.
    invalidateWindow();
}
