// GcPictureFramePanel: the main window's picture area. It holds the picture windows as child
// windows, knows the order they were added and the order they were last activated, decides which
// one is active, maximises and restores them together and arranges them on command.
#pragma once
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GVector.h"
#include "libs/GUI/GcPanel.h"
#include "ui/skin/SkinForm.h"

#include <functional>

class TPicFrame;

namespace PM {
class Picture;
}

class GcPictureFramePanel : public GcPanel, public SkinFramePanel {
public:
    using FrameVector = GVector<TPicFrame*>;
    using CbFrameActivated = GFunctorBase1_void<TPicFrame*>;

    static constexpr int cascadeStep = 20;

    explicit GcPictureFramePanel(GcComponent* owner);
    // Frees the windows still alive (freeAllFrames), then deletes the activation listener.
    ~GcPictureFramePanel() override;

    // Appends the window, makes it a child window of the panel and the active window.
    void addFrame(TPicFrame* frame);
    // The window that shows the picture, or null.
    TPicFrame* findFrame(const PM::Picture* picture) const;
    TPicFrame* activeFrame() const { return active_; }
    // Switches the previous window inactive and this one active, then tells the listener;
    // nothing when it is active already or not one of the panel's.
    void setActiveFrame(TPicFrame* frame);
    int frameCount() const { return int(frames_.size()); }
    const FrameVector& frames() const { return frames_; }
    // Most recently activated first.
    const FrameVector& activationOrder() const { return order_; }
    // Takes the window out; when it was the active one the window activated before it takes
    // over, and with the last one gone there is no active window.
    void removeFrame(TPicFrame* frame);
    // Closes the windows, most recently activated first; false at the first that refuses (the
    // ones closed before stay closed).
    bool closeAllFrames();
    // Frees every window, each with its picture: first those that closed and wait for their
    // posted deletion (in the order they closed), then the open ones, most recently activated
    // first. The program calls it when the main window goes, so that no window outlives it.
    void freeAllFrames();
    // Told by a window that is being destroyed: it leaves the panel (if it had not) for good.
    void frameDestroyed(TPicFrame* frame);
    // Windows that closed and are not freed yet.
    const FrameVector& closedFrames() const { return closed_; }
    // Maximising or restoring one window does the same to all of them.
    void maximizeAll();
    void restoreAll();
    bool closeActiveFrame();
    void cascadeFrames();
    // Where a new window opens: one cascade step below and right of the window added last, back
    // at the panel's corner after ten steps or when a window of the smallest size would leave the
    // panel there; the corner when the panel is empty.
    GPoint nextCascadePosition() const;
    void tileFramesHorizontal();
    void tileFramesVertical();
    void tileFramesMatrix();

    // Takes ownership (null allowed); the one set before is deleted.
    void setActivationListener(CbFrameActivated* listener);
    // Called after the panel took a new size (and its maximised windows with it); empty: none.
    void setResizeListener(std::function<void()> listener) { resizeListener_ = std::move(listener); }
    // The main window, told when a docked window is maximised (its child buttons); may be null.
    void setMainForm(SkinForm* form) { mainForm_ = form; }

    // ---- GcComponent ----
    void paint(TCanvas* canvas) override;
    void resized() override;
    // Windows are placed only by the user and the arrangement commands.
    void doLayout() override {}

    // ---- SkinFramePanel ----
    GSize getSize() const override { return GcComponent::getSize(); }
    void frameMaximized(SkinForm* frame) override;
    void frameRestored(SkinForm* frame) override;
    void frameClosing(SkinForm* frame) override;

private:
    void setChildMaximized(bool on);
    void setAllStates(SkinWindowState state);
    void arrangeGrid(int columns, int rows);

    TPicFrame* active_ = nullptr;
    FrameVector frames_;
    FrameVector order_;
    FrameVector closed_;
    // Set while the panel changes the state of all its windows, so that the changes this causes
    // do not start the same work again.
    bool maximizing_ = false;
    CbFrameActivated* listener_ = nullptr;
    std::function<void()> resizeListener_;
    SkinForm* mainForm_ = nullptr;
};
