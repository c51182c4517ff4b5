// GcPictureFramePanel: activation order, closing, maximising together and arrangements.
#include "canvas/frame/PictureFramePanel.h"

#include "canvas/frame/PicFrame.h"
#include "ui/Config.h"

#include "platform/vcl/Graphics.h"

#include <algorithm>

GcPictureFramePanel::GcPictureFramePanel(GcComponent* owner) : GcPanel(owner, nullptr) {}

GcPictureFramePanel::~GcPictureFramePanel()
{
    // Frames go first; the panel also owns the listener and deletes it.
    freeAllFrames();
    delete listener_;
}

void GcPictureFramePanel::setActivationListener(CbFrameActivated* listener)
{
    // A new listener deletes the old one; setting the same pointer again keeps it.
    if (listener != listener_)
        delete listener_;
    listener_ = listener;
}

void GcPictureFramePanel::addFrame(TPicFrame* frame)
{
    // Null and duplicate frames are ignored. frames_ keeps the order in which frames were added,
    // which the arrangements use, and order_ keeps activation order with the most recent first.
    if (!frame || frames_.contains(frame))
        return;
    frames_.push_back(frame);
    order_.insert(order_.begin(), frame);
    addControl(frame);
    setActiveFrame(frame);
}

TPicFrame* GcPictureFramePanel::findFrame(const PM::Picture* picture) const
{
    // A null picture matches nothing.
    for (TPicFrame* f : frames_)
        if (picture && f->GetPicture() == picture)
            return f;
    return nullptr;
}

void GcPictureFramePanel::setActiveFrame(TPicFrame* frame)
{
    // An already active or unknown frame changes nothing, so the listener fires only on a real
    // change.
    if (frame == active_ || !frames_.contains(frame))
        return;
    order_.removeFirst(frame);
    order_.insert(order_.begin(), frame);
    TPicFrame* previous = active_;
    // The old frame is switched off before the new one is switched on.
    if (previous)
        previous->SetActive(false);
    active_ = frame;
    frame->SetActive(true);
    if (listener_)
        (*listener_)(frame);
}

void GcPictureFramePanel::setChildMaximized(bool on)
{
    if (mainForm_)
        mainForm_->SetChildMaximized(on);
}

void GcPictureFramePanel::removeFrame(TPicFrame* frame)
{
    if (!frame || !frames_.contains(frame))
        return;
    if (frames_.size() < 2) {
        // The last window is switched inactive as any active window that closes, so that what
        // it started while active ends.
        if (active_ == frame)
            frame->SetActive(false);
        active_ = nullptr;
        setChildMaximized(false);
    } else if (frame == active_) {
        // The window activated before this one; a window that closes in the background leaves
        // the active one as it is.
        for (TPicFrame* f : order_) {
            if (f != frame) {
                setActiveFrame(f);
                break;
            }
        }
    }
    order_.removeFirst(frame);
    frames_.removeFirst(frame);
    removeControl(frame);
}

bool GcPictureFramePanel::closeAllFrames()
{
    // Works on a copy because each close can shrink order_ through frameClosing. It goes most
    // recent first and stops at the first window that refuses, leaving the rest open.
    const FrameVector copy = order_;
    for (TPicFrame* f : copy)
        if (!f->CloseForm())
            return false;
    return true;
}

void GcPictureFramePanel::freeAllFrames()
{
    // No window takes over the activation from the ones that go.
    if (active_) {
        active_->SetActive(false);
        active_ = nullptr;
    }
    // Each destructor takes its window off the lists (frameDestroyed).
    while (!closed_.empty())
        delete closed_.front();
    while (!order_.empty())
        delete order_.front();
}

void GcPictureFramePanel::frameDestroyed(TPicFrame* frame)
{
    removeFrame(frame);
    // A frame that was closed but not yet freed is still in closed_.
    closed_.removeFirst(frame);
}

void GcPictureFramePanel::setAllStates(SkinWindowState state)
{
    // If a frame's SetWindowState leads back into frameMaximized or frameRestored, the flag ends
    // the nested call at once.
    if (maximizing_)
        return;
    maximizing_ = true;
    const FrameVector copy = frames_;
    for (TPicFrame* f : copy)
        f->SetWindowState(state);
    maximizing_ = false;
}

void GcPictureFramePanel::maximizeAll()
{
    setChildMaximized(true);
    setAllStates(swsMaximized);
}

void GcPictureFramePanel::restoreAll()
{
    setChildMaximized(false);
    setAllStates(swsNormal);
}

bool GcPictureFramePanel::closeActiveFrame()
{
    return active_ && active_->CloseForm();
}

void GcPictureFramePanel::frameMaximized(SkinForm*)
{
    maximizeAll();
}

void GcPictureFramePanel::frameRestored(SkinForm*)
{
    restoreAll();
}

void GcPictureFramePanel::frameClosing(SkinForm* frame)
{
    auto* f = dynamic_cast<TPicFrame*>(frame);
    // Only this panel's frames move to closed_.
    if (!f || !frames_.contains(f))
        return;
    removeFrame(f);
    // Freed by its posted deletion, or by freeAllFrames when the program ends before that runs.
    closed_.push_back(f);
}

void GcPictureFramePanel::paint(TCanvas* canvas)
{
    canvas->Brush->Style = bsSolid;
    canvas->Brush->Color = TColor(theConfig.framePanelColor.toColorRef());
    canvas->FillRect(TRect(0, 0, getWidth(), getHeight()));
}

void GcPictureFramePanel::resized()
{
    const GSize size = getSize();
    // Maximised frames follow the panel's size.
    for (TPicFrame* f : frames_)
        if (f->IsMaximized())
            f->SetFormSize(size);
    if (resizeListener_)
        resizeListener_();
}

void GcPictureFramePanel::cascadeFrames()
{
    if (frames_.empty())
        return;
    setAllStates(swsNormal);
    // At most ten positions: with three frames the frames sit at 0, 1 and 2 steps, all of the same
    // size. With twelve frames the eleventh wraps back to 0.
    const int n = std::min(frameCount(), 10);
    const int span = cascadeStep * (n - 1);
    const GSize size = getSize();
    int o = 0;
    for (TPicFrame* f : frames_) {
        f->SetBounds(o, o, size.width - span, size.height - span);
        // Raised in frames_ order, so the last frame ends up on top.
        f->BringToTop();
        f->Invalidate();
        o += cascadeStep;
        if (o > span)
            o = 0;
    }
}

GPoint GcPictureFramePanel::nextCascadePosition() const
{
    if (frames_.empty())
        return GPoint(0, 0);
    // The cascade command's ten steps.
    constexpr int steps = 10;
    const TPicFrame* last = frames_.back();
    const GPoint next(last->GetLeft() + cascadeStep, last->GetTop() + cascadeStep);
    const GSize size = getSize();
    const GSizeConstraints limits = const_cast<TPicFrame*>(last)->GetSizeLimits();
    // Returns the origin when the next step would be negative, go past the tenth cascade position,
    // or leave less than the last frame's minimum size inside the panel.
    if (next.x < 0 || next.y < 0 || next.x > cascadeStep * (steps - 1) || next.y > cascadeStep * (steps - 1) ||
        next.x + limits.minWidth > size.width || next.y + limits.minHeight > size.height)
        return GPoint(0, 0);
    return next;
}

void GcPictureFramePanel::arrangeGrid(int columns, int rows)
{
    setAllStates(swsNormal);
    const GSize size = getSize();
    // Integer division: 1000 pixels in 3 columns gives cells 333 wide, and the leftover pixel
    // stays uncovered.
    const int cw = size.width / columns;
    const int ch = size.height / rows;
    int k = 0;
    for (TPicFrame* f : frames_) {
        f->SetBounds(cw * (k % columns), ch * (k / columns), cw, ch);
        f->Invalidate();
        ++k;
    }
}

void GcPictureFramePanel::tileFramesHorizontal()
{
    if (!frames_.empty())
        arrangeGrid(frameCount(), 1);
}

void GcPictureFramePanel::tileFramesVertical()
{
    if (!frames_.empty())
        arrangeGrid(1, frameCount());
}

void GcPictureFramePanel::tileFramesMatrix()
{
    if (frames_.empty())
        return;
    const int n = frameCount();
    const GSize size = getSize();
    int columns = 0, rows = 0;
    // Tries row counts from n down with columns = ceil(n/r), keeping the fewest rows whose cells
    // are still at least as wide as tall. With 4 frames in 800×600, rows 4, 3 and 2 pass and 1
    // fails, giving 2×2. If the first try fails, or the height is 0, it uses one column.
    for (int r = n; r >= 1; --r) {
        const int c = (n + r - 1) / r;
        // Cells at least as wide as tall.
        const bool wide = size.height > 0 && double(size.width * r) / double(size.height * c) >= 1.0;
        if (!wide) {
            if (!rows) {
                columns = c;
                rows = r;
            }
            break;
        }
        columns = c;
        rows = r;
    }
    arrangeGrid(columns, rows);
}
