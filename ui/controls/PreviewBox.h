// The effect preview box: a picture before and after an operation, side by side or the result
// alone, zoomed from 16:1 magnification to 1:16 and panned by dragging. The result view is
// rendered on a thread of its own, row by row, asking the effect only for what is visible.
#pragma once
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Threads.h"
#include "ui/controls/EffectEnv.h"
#include "ui/controls/PreviewRender.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class PixMapARGB32;
class PixChannel;
class TPreviewBoxEx3;

// The render thread of one box. It renders from a snapshot of the box's geometry into a buffer
// of its own, holding the box's map lock one row at a time and checking the stop flag between
// rows, and hands a finished view to the main thread.
class TPreviewBoxEx3Thread : public TThread {
public:
    explicit TPreviewBoxEx3Thread(TPreviewBoxEx3* box);
    ~TPreviewBoxEx3Thread() override;
    // Signalled whenever the thread is idle.
    TEvent* FReadyEvent;

protected:
    void Execute() override;

private:
    TPreviewBoxEx3* FBox;
};

class TPreviewBoxEx3 : public TCustomPanel {
public:
    explicit TPreviewBoxEx3(TWinControl* owner = nullptr);
    ~TPreviewBoxEx3() override;

    // An effect previewed on source: the box keeps a copy of source as the result and has the
    // provider render into it. rect is the region of interest (right and bottom inclusive).
    void SetupForEffect(const GRect& rect, PixMapARGB32* source, PixChannel* mask, int transparency, int8_t mixMode,
                        EffectCallbackProvider* provider, int width, int height, int left, int top);
    // Two ready maps (borrowed); the result view shows result as it is.
    void SetupForPixMaps(const GRect& rect, PixMapARGB32* source, PixMapARGB32* result, EffectEnv* environment,
                         int width, int height, int left, int top);
    // The host's resize: lays the views out again and renders the source view at once; the
    // result follows 150 ms after the last resize. Never waits for a render.
    void SetViewSize(int width, int height);
    // Has the result view rendered again; any number of requests during a render stop it and
    // give exactly one new render.
    void RequestRender();

    int Zoom() const { return FZoom; }
    void SetZoom(int value);
    static void SetSingleView(bool single);
    static bool IsSingleView();

    // Held while the host writes or replaces a map the render thread reads (the result map of
    // SetupForPixMaps); the thread holds it one row at a time. A render in progress stops at its
    // next row, so that it never goes on with a map the host changed: the host asks for a new
    // one (RequestRender) when it is done.
    std::unique_lock<std::mutex> LockMaps()
    {
        invalidateRenders();
        return std::unique_lock<std::mutex>(FRenderLock);
    }

    TLabel* FAfterLabel;
    TLabel* FBeforeLabel;
    TLabel* FInfoLabel;
    TLabel* FZoomLabel;
    TScrollBar* FZoomBar;
    TSpeedButton* FZoomInButton;
    TSpeedButton* FZoomOutButton;
    TSpeedButton* FOneViewButton;
    TSpeedButton* FTwoViewsButton;
    TImage* FSourceView;
    TImage* FResultView;
    TBevel* FSourceBevel;
    TBevel* FResultBevel;
    TTimer* FResizeTimer;

    int ViewWidth() const { return FViewWidth; }
    int ViewHeight() const { return FViewHeight; }
    int OffsetX() const { return FOffsetX; }
    int OffsetY() const { return FOffsetY; }
    // Finished result views shown so far.
    int ResultsShown() const { return resultsShown_; }
    // The render thread's stop flag: raised by every change that makes a running render stale.
    bool StopRequested() const { return stop_.load(); }
    // A render asked for and not yet taken up by the thread.
    bool RenderPending() const { return FPreviewEvent->IsSet(); }
    // The thread waits for work.
    bool RenderIdle() const { return FThread->FReadyEvent->IsSet(); }

    void UpdateViewVisibility();
    void LayoutViews();
    void UpdateZoomDisplay();
    void RenderSourceView();
    void RenderAndRequest();
    void ZoomInClick(TWinControl* sender);
    void ZoomOutClick(TWinControl* sender);
    void SingleViewClick(TWinControl* sender);
    void DoubleViewClick(TWinControl* sender);
    void ZoomBarScroll(TScrollBar* sender, TScrollCode code, int& scrollPos);
    void ViewMouseMove(TWinControl* sender, TShiftState shift, int x, int y);
    void ViewMouseUp(TWinControl* sender, TMouseButton button, TShiftState shift, int x, int y);
    void ResizeTimer(TTimer* sender);

private:
    friend class TPreviewBoxEx3Thread;

    // What a render needs, copied on the main thread.
    struct RenderJob {
        PreviewViewGeometry geometry;
        PixMapARGB32* source = nullptr;
        PixMapARGB32* result = nullptr;
        PixChannel* mask = nullptr;
        EffectCallbackProvider* provider = nullptr;
        int transparency = 0;
        int mixMode = 0;
        uint8_t gamma[768];
        uint64_t generation = 0;
    };

    void PlaceAndFit(const GRect& rect, int width, int height, int left, int top);
    void fillGamma(uint8_t* gamma) const;
    PreviewViewGeometry geometry() const;
    // Makes whatever the thread renders stale: a finished view of an older generation is
    // dropped and a running render stops at its next row.
    void invalidateRenders();
    // Render thread side.
    bool takeJob(RenderJob& job);
    bool renderJob(const RenderJob& job, TBitmap& buffer);
    // Swaps a finished buffer with the one waiting to be shown (no pixel is copied).
    void handOver(const RenderJob& job, std::unique_ptr<TBitmap>& buffer);
    // Main thread: shows a handed-over view when it is still current.
    void showFinished();

    TEvent* FPreviewEvent;
    int FZoom = 15;
    double FCentreX = 0, FCentreY = 0;
    int FLastMouseX = 0x7FFFFFFF, FLastMouseY = 0x7FFFFFFF;
    int FTransparency = 0;
    int8_t FMixMode = 0;
    PixMapARGB32* FSource = nullptr;
    PixMapARGB32* FResult = nullptr;
    PixChannel* FMask = nullptr;
    EffectEnv* FEnvironment = nullptr;
    TBitmap* FGlyphs[4] = {};
    TPreviewBoxEx3Thread* FThread = nullptr;
    int FOffsetX = 0, FOffsetY = 0;
    int FViewWidth = 0, FViewHeight = 0;
    double FViewRatio = 1;   // device pixels per view pixel, taken when the views are laid out
    EffectCallbackProvider* FProvider = nullptr;
    bool FResultBorrowed = true;

    // Held by the render thread for one row at a time, by the host while it writes maps.
    std::mutex FRenderLock;
    // Guards the job, the generation and the handed-over view; held only briefly.
    std::mutex stateMutex_;
    RenderJob job_;
    uint64_t generation_ = 0;
    std::atomic<bool> stop_{false};
    // The last finished view, swapped into the result view when it is shown.
    std::unique_ptr<TBitmap> finished_;
    uint64_t finishedGeneration_ = 0;
    int resultsShown_ = 0;
};
