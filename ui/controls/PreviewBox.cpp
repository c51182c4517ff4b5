#include "ui/controls/PreviewBox.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GuiContext.h"
#include "model/pixels/BlendModes.h"
#include "model/pixels/PixChannel.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/Paint.h"
#include "ui/ResourceBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The background of the box, as the program's panels have it.
TColor panelColour()
{
    return TColor(guiContext().panelColor.toColorRef() & 0xFFFFFF);
}

// A glyph bitmap of the program's resources; null when it is missing.
TBitmap* loadGlyph(const char* name)
{
    return loadResourceBitmap(name).release();
}

bool g_singleView = false;

// The names of the mix modes, loaded once on first use.
const std::vector<std::string>& mixModeNames()
{
    static const std::vector<std::string> names = [] {
        static const int ids[19] = {49809, 49191, 50067, 49772, 49386, 49385, 50182, 50181, 49477, 49481,
                                    49973, 49556, 49612, 49697, 49699, 49698, 49960, 49549, 49338};
        std::vector<std::string> n;
        for (int id : ids)
            n.push_back(LoadRStrG(id).c_str());
        return n;
    }();
    return names;
}

std::string text(int id)
{
    return LoadRStrG(id).c_str();
}

} // namespace

// ---- The render thread ------------------------------------------------------------------------

TPreviewBoxEx3Thread::TPreviewBoxEx3Thread(TPreviewBoxEx3* box) : TThread(true), FBox(box)
{
    SetPriority(tpLower);
    FReadyEvent = new TEvent(false, false);
    FReadyEvent->SetEvent();
}

TPreviewBoxEx3Thread::~TPreviewBoxEx3Thread()
{
    Terminate();
    WaitFor();
    delete FReadyEvent;
}

void TPreviewBoxEx3Thread::Execute()
{
    auto buffer = std::make_unique<TBitmap>();
    TPreviewBoxEx3::RenderJob job;
    // Termination is checked before every wait too: taking a job resets the event, which may
    // swallow the wake-up that came with the termination.
    while (!Terminated()) {
        FBox->FPreviewEvent->WaitFor(0xFFFFFFFFu);
        if (Terminated())
            break;
        FReadyEvent->ResetEvent();
        if (FBox->takeJob(job) && FBox->renderJob(job, *buffer))
            FBox->handOver(job, buffer);
        FReadyEvent->SetEvent();
    }
}

// ---- TPreviewBoxEx3 ---------------------------------------------------------------------------

TPreviewBoxEx3::TPreviewBoxEx3(TWinControl* owner)
{
    if (owner)
        SetParent(owner);
    ControlStyle |= csOpaque;
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    SetColor(panelColour());

    auto label = [this](const std::string& caption) {
        auto* l = new TLabel;
        l->SetAutoSize(true);
        l->SetParent(this);
        l->SetCaption(caption);
        return l;
    };
    FAfterLabel = label(text(49780));
    FBeforeLabel = label(text(50168));
    FInfoLabel = label("");
    FZoomLabel = label("");

    FSourceBevel = new TBevel;
    FResultBevel = new TBevel;
    for (TBevel* b : {FSourceBevel, FResultBevel}) {
        b->SetParent(this);
        b->SetShape(bsBox);
        b->SetStyle(bsLowered);
    }

    static const char* const glyphNames[4] = {"PREV_ZOOMINBM", "PREV_ZOOMOUTBM", "PREV_SINGLEBM", "PREV_DOUBLEBM"};
    static const char* const glyphCaptions[4] = {"+", "-", "1", "2"};
    for (int i = 0; i < 4; ++i)
        FGlyphs[i] = loadGlyph(glyphNames[i]);
    auto button = [this](int hintId, int index) {
        auto* b = new TSpeedButton;
        b->SetParent(this);
        b->SetBounds(0, 0, 21, 21);
        b->Flat = true;
        b->SetHint(text(hintId));
        b->SetShowHint(true);
        // Should a glyph be missing from the resources, the button names what it does.
        if (FGlyphs[index])
            b->SetGlyph(FGlyphs[index]);
        else
            b->SetText(glyphCaptions[index]);
        return b;
    };
    FZoomInButton = button(49230, 0);
    FZoomOutButton = button(49231, 1);
    FOneViewButton = button(49450, 2);
    FTwoViewsButton = button(50223, 3);
    FOneViewButton->GroupIndex = FTwoViewsButton->GroupIndex = 1;
    FZoomInButton->OnClick = [this](TWinControl* s) { ZoomInClick(s); };
    FZoomOutButton->OnClick = [this](TWinControl* s) { ZoomOutClick(s); };
    FOneViewButton->OnClick = [this](TWinControl* s) { SingleViewClick(s); };
    FTwoViewsButton->OnClick = [this](TWinControl* s) { DoubleViewClick(s); };

    FZoomBar = new TScrollBar;
    FZoomBar->SetParent(this);
    FZoomBar->SetKind(sbVertical);
    FZoomBar->SetMin(0);
    FZoomBar->SetMax(30);
    FZoomBar->LargeChange = 2;
    FZoomBar->SmallChange = 1;
    FZoomBar->TabStop = false;
    FZoomBar->OnScroll = [this](TScrollBar* s, TScrollCode c, int& p) { ZoomBarScroll(s, c, p); };

    FSourceView = new TImage;
    FResultView = new TImage;
    for (TImage* v : {FSourceView, FResultView}) {
        v->SetParent(this);
        v->SetStretch(true);
        v->IncrementalDisplay = true;
        v->Bitmap()->SetPixelFormat(pf32bit);
        v->OnMouseMove = [this](TWinControl* s, TShiftState sh, int x, int y) { ViewMouseMove(s, sh, x, y); };
        v->OnMouseUp = [this](TWinControl* s, TMouseButton b, TShiftState sh, int x, int y) { ViewMouseUp(s, b, sh, x, y); };
    }

    FZoomBar->SetPosition(FZoom);
    if (g_singleView)
        FOneViewButton->SetDown(true);
    else
        FTwoViewsButton->SetDown(true);

    finished_ = std::make_unique<TBitmap>();
    FPreviewEvent = new TEvent(false, false);
    FThread = new TPreviewBoxEx3Thread(this);
    FThread->Start();

    FResizeTimer = new TTimer;
    FResizeTimer->SetEnabled(false);
    FResizeTimer->SetInterval(150);
    FResizeTimer->OnTimer = [this](TTimer* t) { ResizeTimer(t); };
}

TPreviewBoxEx3::~TPreviewBoxEx3()
{
    delete FResizeTimer;
    // The thread stops at its next row: only the row in progress is waited for.
    FThread->Terminate();
    stop_.store(true);
    FPreviewEvent->SetEvent();
    FThread->WaitFor();
    delete FThread;
    delete FPreviewEvent;
    for (TWinControl* c : std::vector<TWinControl*>(Controls()))
        delete c;
    for (TBitmap* g : FGlyphs)
        delete g;
    if (!FResultBorrowed)
        delete FResult;
}

void TPreviewBoxEx3::SetZoom(int value)
{
    FZoom = std::clamp(value, 0, 30);
}

void TPreviewBoxEx3::SetSingleView(bool single)
{
    g_singleView = single;
}

bool TPreviewBoxEx3::IsSingleView()
{
    return g_singleView;
}

void TPreviewBoxEx3::fillGamma(uint8_t* gamma) const
{
    const uint8_t* tables = FEnvironment ? FEnvironment->gammaTables() : nullptr;
    if (tables)
        std::memcpy(gamma, tables, 768);
    else
        for (int i = 0; i < 768; ++i)
            gamma[i] = uint8_t(i & 0xFF);
}

PreviewViewGeometry TPreviewBoxEx3::geometry() const
{
    PreviewViewGeometry g;
    g.step = previewZoomStep(FZoomBar->Position());
    g.offsetX = FOffsetX;
    g.offsetY = FOffsetY;
    g.width = std::max(0, FViewWidth);
    g.height = std::max(0, FViewHeight);
    g.ratio = FViewRatio;
    return g;
}

void TPreviewBoxEx3::invalidateRenders()
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    ++generation_;
    stop_.store(true);
}

void TPreviewBoxEx3::SetupForEffect(const GRect& rect, PixMapARGB32* source, PixChannel* mask, int transparency,
                                    int8_t mixMode, EffectCallbackProvider* provider, int width, int height,
                                    int left, int top)
{
    invalidateRenders();
    PixMapARGB32* copy = PixMapARGB32::clone(source);
    {
        // The thread may be inside a row on the old maps: wait for that row, then swap.
        std::lock_guard<std::mutex> maps(FRenderLock);
        if (!FResultBorrowed)
            delete FResult;
        FResultBorrowed = false;
        FEnvironment = provider ? provider->environment() : nullptr;
        FTransparency = transparency;
        FMixMode = mixMode;
        FMask = mask;
        FProvider = provider;
        FSource = source;
        FResult = copy;
    }
    char percent[16];
    std::snprintf(percent, sizeof percent, "%2u", unsigned(transparency));
    const int mode = mixMode;
    const std::string name = mode >= 0 && mode < 19 ? mixModeNames()[size_t(mode)] : std::string();
    FInfoLabel->SetCaption(text(50087) + ": " + percent + "%, " + name);
    PlaceAndFit(rect, width, height, left, top);
}

void TPreviewBoxEx3::SetupForPixMaps(const GRect& rect, PixMapARGB32* source, PixMapARGB32* result,
                                     EffectEnv* environment, int width, int height, int left, int top)
{
    invalidateRenders();
    {
        std::lock_guard<std::mutex> maps(FRenderLock);
        if (!FResultBorrowed)
            delete FResult;
        FResultBorrowed = true;
        FEnvironment = environment;
        FSource = source;
        FResult = result;
        FProvider = nullptr;
        FMask = nullptr;
    }
    PlaceAndFit(rect, width, height, left, top);
}

void TPreviewBoxEx3::PlaceAndFit(const GRect& rect, int width, int height, int left, int top)
{
    FOffsetX = FOffsetY = 0;
    SetBounds(left, top, width, height);
    const int64_t rw = int64_t(rect.right) - rect.left + 1;
    const int64_t rh = int64_t(rect.bottom) - rect.top + 1;
    FCentreX = double(rect.left + rw / 2);
    FCentreY = double(rect.top + rh / 2);
    UpdateViewVisibility();
    LayoutViews();
    int position = 15;
    if (FViewWidth > 0 && FViewHeight > 0 && rw > 0 && rh > 0) {
        const double q = std::max(double(rw) / FViewWidth, double(rh) / FViewHeight);
        position = q > 1 ? int(std::min(std::trunc(q + 15), 30.0)) : int(std::max(16 - std::trunc(std::min(1 / q, 1e6)), 0.0));
    }
    FZoom = position;
    FZoomBar->SetPosition(position);
    UpdateZoomDisplay();
    RenderAndRequest();
}

void TPreviewBoxEx3::SetViewSize(int width, int height)
{
    SetBounds(Left(), Top(), width, height);
    LayoutViews();
    UpdateZoomDisplay();
    RenderSourceView();
    invalidateRenders();
    FResizeTimer->SetEnabled(false);
    FResizeTimer->SetEnabled(true);
}

void TPreviewBoxEx3::ResizeTimer(TTimer*)
{
    FResizeTimer->SetEnabled(false);
    RequestRender();
}

void TPreviewBoxEx3::RequestRender()
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    RenderJob& j = job_;
    j.geometry = geometry();
    j.source = FSource;
    j.result = FResult;
    j.mask = FMask;
    j.provider = FProvider;
    j.transparency = FTransparency;
    j.mixMode = FMixMode;
    fillGamma(j.gamma);
    j.generation = ++generation_;
    stop_.store(true);
    FPreviewEvent->SetEvent();
}

bool TPreviewBoxEx3::takeJob(RenderJob& job)
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (job_.generation == 0 || job_.generation != generation_)
        return false;   // nothing asked yet, or the box changed since: a new request follows
    job = job_;
    stop_.store(false);
    // Requests made before this point are all answered by this render.
    FPreviewEvent->ResetEvent();
    return true;
}

namespace {

// A reduced view (more than one picture column per view column) shows only some columns of each
// row the effect renders. The mix is a per-pixel operation, so mixing only those columns shows
// exactly what mixing the whole row would, at a fraction of the work (at 16:1, one column in
// sixteen); the columns in between keep the effect's output, and every later render asks the
// effect for its rows again before it mixes them.
class SampledMix {
public:
    // Mixes row r.top of the result over the source at the view's sample columns inside r.
    void mix(const PreviewViewGeometry& g, const PixMapARGB32& source, PixMapARGB32& result, const PixChannel* mask,
             int transparency, int mode, const GRect& r)
    {
        if (source.size() != result.size() || (mask && mask->size() != result.size()))
            return;   // as mixMaps: maps of different sizes are not mixed
        if (!mask && (mode < 1 || mode > 18) && transparency <= 0)
            return;   // Normal at transparency 0 without a mask leaves the effect's output as it is
        if (r.left != left_ || r.right != right_) {
            // the same for every row of a render
            left_ = r.left;
            right_ = r.right;
            columns_.clear();
            int64_t fixedX = 0;
            const int64_t x0 = g.baseX();
            const int step = g.deviceStep();
            for (int j = 0, n = g.deviceWidth(); j < n; ++j, fixedX += step) {
                const int64_t x = (fixedX >> 16) + x0;
                if (x >= r.left && x < r.right)
                    columns_.push_back(int(x));
            }
        }
        const size_t n = columns_.size();
        if (n == 0)
            return;
        base_.resize(n);
        overlay_.resize(n);
        out_.resize(n);
        mask_.resize(mask ? n : 0);
        const uint32_t* baseRow = source.row(r.top);
        uint32_t* resultRow = result.row(r.top);
        const uint8_t* maskRow = mask ? mask->row(r.top) : nullptr;
        for (size_t k = 0; k < n; ++k) {
            base_[k] = baseRow[columns_[k]];
            overlay_[k] = resultRow[columns_[k]];
            if (maskRow)
                mask_[k] = maskRow[columns_[k]];
        }
        mixRows(out_.data(), int(n), base_.data(), int(n), overlay_.data(), int(n), maskRow ? mask_.data() : nullptr,
                int(n), int(n), 1, transparency, mode);
        for (size_t k = 0; k < n; ++k)
            resultRow[columns_[k]] = out_[k];
    }

private:
    int left_ = 0, right_ = 0;
    std::vector<int> columns_;
    std::vector<uint32_t> base_, overlay_, out_;
    std::vector<uint8_t> mask_;
};

} // namespace

bool TPreviewBoxEx3::renderJob(const RenderJob& job, TBitmap& buffer)
{
    SampledMix sampled;
    const PreviewViewGeometry& g = job.geometry;
    const int height = g.deviceHeight();
    // The buffer takes the view's size and ratio; it is the view's bitmap of an earlier hand-over,
    // so it mostly has them already.
    buffer.SetPixelFormat(pf32bit);
    buffer.SetDevicePixelRatio(g.ratio);
    buffer.SetSize(g.width, g.height);
    // A view whose bitmap cannot be had stays empty.
    if (g.deviceHeight() > 0 && g.deviceWidth() > 0 && !buffer.ScanLine(0))
        return false;
    // The effect's rows, one picture row at a time in order, each mixed right after it is made.
    if (job.provider && job.source && job.result) {
        const GRect bounds(job.source->size());
        int64_t previousY = INT64_MIN;
        for (int i = 0; i < height; ++i) {
            const int64_t y = g.pictureRow(i);
            if (y == previousY)
                continue;
            previousY = y;
            const GRect wanted(int32_t(std::clamp<int64_t>(g.baseX(), INT32_MIN, INT32_MAX)),
                               int32_t(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)),
                               int32_t(std::clamp<int64_t>(g.pictureRight(), INT32_MIN, INT32_MAX)),
                               int32_t(std::clamp<int64_t>(y + 1, INT32_MIN, INT32_MAX)));
            const GRect r = wanted.intersect(bounds);
            if (r.isEmpty() || r.right <= r.left || r.bottom <= r.top)
                continue;
            std::lock_guard<std::mutex> maps(FRenderLock);
            if (stop_.load() || FThread->Terminated())
                return false;
            job.provider->render(r, job.result, job.source, job.mask);
            if (g.deviceStep() > 65536)
                sampled.mix(g, *job.source, *job.result, job.mask, job.transparency, job.mixMode, r);
            else
                job.result->mixMaps(*job.source, *job.result, job.mask, job.transparency, job.mixMode, r.left, r.top,
                                    r.right, r.bottom);
        }
    }
    // Then the view, whose rows only read the finished map: on the worker pool, under the lock
    // for that short while, so that no host rewrites the map under it.
    std::lock_guard<std::mutex> maps(FRenderLock);
    if (stop_.load() || FThread->Terminated())
        return false;
    if (height > 0 && g.deviceWidth() > 0)
        renderPreviewView(g, job.gamma, job.result, static_cast<uint32_t*>(buffer.ScanLine(0)),
                          buffer.BytesPerLine() / 4, &stop_);
    return !stop_.load();
}

void TPreviewBoxEx3::handOver(const RenderJob& job, std::unique_ptr<TBitmap>& buffer)
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (job.generation != generation_)
        return;   // stale: the box changed while it was rendered
    finished_.swap(buffer);
    finishedGeneration_ = job.generation;
    // Queued under the lock that showFinished takes, so that everything the queuing made is seen
    // as made before the main thread handles and frees it.
    FThread->Queue([this] { showFinished(); });
}

void TPreviewBoxEx3::showFinished()
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (finishedGeneration_ == 0)
        return;
    const bool current = finishedGeneration_ == generation_;
    finishedGeneration_ = 0;
    TBitmap* bmp = FResultView->Bitmap();
    const PreviewViewGeometry g = geometry();
    if (!current || bmp->DevicePixelRatio() != g.ratio || finished_->DevicePixelRatio() != g.ratio ||
        finished_->Width() != g.width || finished_->Height() != g.height || bmp->Width() != g.width ||
        bmp->Height() != g.height)
        return;
    // The view takes the finished pixels; its old ones go back to the thread for a later render.
    bmp->Swap(*finished_);
    ++resultsShown_;
    FResultView->Invalidate();
}

void TPreviewBoxEx3::UpdateViewVisibility()
{
    const bool two = !g_singleView;
    FSourceBevel->SetVisible(two);
    FSourceView->SetVisible(two);
    FAfterLabel->SetVisible(two);
    FBeforeLabel->SetVisible(two);
}

void TPreviewBoxEx3::LayoutViews()
{
    const bool one = g_singleView;
    FViewWidth = one ? Width() - 40 : (Width() - 40) / 2;
    FViewHeight = Height() - 50;
    const int w = FViewWidth, h = FViewHeight;
    const int vw = std::max(0, w), vh = std::max(0, h);
    // The views are drawn in the screen's device pixels.
    FViewRatio = std::max(1.0, GetWindowDevicePixelRatio(Handle()));
    FResultBevel->SetBounds(one ? 3 : w + 34, 22, vw + 5, vh + 5);
    FZoomBar->SetBounds(one ? w + 18 : w + 12, 24, 16, vh);
    FZoomInButton->SetBounds(one ? w - 7 : w + 1, 0, 21, 21);
    FZoomOutButton->SetBounds(one ? w + 14 : w + 22, 0, 21, 21);
    FOneViewButton->SetBounds(9, h + 28, 21, 21);
    FTwoViewsButton->SetBounds(30, h + 28, 21, 21);
    FInfoLabel->SetBounds(one ? 60 : w + 37, h + 31, FInfoLabel->Width(), FInfoLabel->Height());
    // In one-view mode the view stands 2 pixels inside its frame, as it does in two-views mode.
    FResultView->SetBounds(one ? 5 : w + 36, 24, vw, vh);
    FZoomLabel->SetBounds(w + 12, h + 31, FZoomLabel->Width(), FZoomLabel->Height());
    if (!one) {
        FSourceBevel->SetBounds(3, 22, vw + 5, vh + 5);
        FSourceView->SetBounds(5, 24, vw, vh);
        FAfterLabel->SetBounds(Width() * 3 / 4 - FAfterLabel->Width() / 2, 6, FAfterLabel->Width(), FAfterLabel->Height());
        FBeforeLabel->SetBounds(Width() / 4 - FBeforeLabel->Width() / 2, 6, FBeforeLabel->Width(), FBeforeLabel->Height());
        FSourceView->Bitmap()->SetDevicePixelRatio(FViewRatio);
        FSourceView->Bitmap()->SetSize(vw, vh);
    }
    TBitmap* result = FResultView->Bitmap();
    result->SetDevicePixelRatio(FViewRatio);
    result->SetSize(vw, vh);
    result->Canvas()->Brush->Color = panelColour();
    result->Canvas()->FillRect(TRect(0, 0, vw, vh));
    FResultView->Invalidate();
}

void TPreviewBoxEx3::UpdateZoomDisplay()
{
    const int p = FZoomBar->Position();
    SetZoom(p);
    const double f = previewZoomFactor(p);
    const int W = FSource ? FSource->width() : 0, H = FSource ? FSource->height() : 0;
    auto place = [f](double centre, int view, int size) {
        const double wanted = std::trunc((2 * centre / f - view) * 0.5);
        int offset = int(std::clamp(wanted, -1e9, 1e9));
        const int free = int(std::clamp(std::trunc(view - size / f), -1e9, 1e9));
        if (offset < 0)
            offset = free < 0 ? 0 : -int(std::trunc(free * 0.5));
        else if (offset > -free)
            offset = free < 0 ? -free : -int(std::trunc(free * 0.5));
        return offset;
    };
    FOffsetX = place(FCentreX, FViewWidth, W);
    FOffsetY = place(FCentreY, FViewHeight, H);
    FZoomLabel->SetCaption(p >= 15 ? std::to_string(p - 14) + ":1" : "1:" + std::to_string(16 - p));
}

void TPreviewBoxEx3::RenderSourceView()
{
    if (g_singleView)
        return;
    const PreviewViewGeometry g = geometry();
    TBitmap* bmp = FSourceView->Bitmap();
    if (bmp->Width() != g.width || bmp->Height() != g.height || bmp->DevicePixelRatio() != g.ratio)
        return;
    uint8_t gamma[768];
    fillGamma(gamma);
    if (g.deviceHeight() > 0 && g.deviceWidth() > 0)
        renderPreviewView(g, gamma, FSource, static_cast<uint32_t*>(bmp->ScanLine(0)), bmp->BytesPerLine() / 4);
    FSourceView->Repaint();
}

void TPreviewBoxEx3::RenderAndRequest()
{
    // The result is asked for first, so that the render thread works on it while this thread
    // draws the source view; neither view reads what the other writes.
    RequestRender();
    RenderSourceView();
}

void TPreviewBoxEx3::ZoomInClick(TWinControl*)
{
    if (FZoomBar->Position() == 0)
        return;
    FZoomBar->SetPosition(FZoomBar->Position() - 1);
    UpdateZoomDisplay();
    RenderAndRequest();
}

void TPreviewBoxEx3::ZoomOutClick(TWinControl*)
{
    if (FZoomBar->Position() == 30)
        return;
    FZoomBar->SetPosition(FZoomBar->Position() + 1);
    UpdateZoomDisplay();
    RenderAndRequest();
}

void TPreviewBoxEx3::SingleViewClick(TWinControl*)
{
    if (g_singleView || !FOneViewButton->Down())
        return;
    g_singleView = true;
    UpdateViewVisibility();
    LayoutViews();
    FZoomBar->SetPosition(FZoom);
    UpdateZoomDisplay();
    RenderAndRequest();
}

void TPreviewBoxEx3::DoubleViewClick(TWinControl*)
{
    if (!g_singleView || !FTwoViewsButton->Down())
        return;
    g_singleView = false;
    UpdateViewVisibility();
    LayoutViews();
    FZoomBar->SetPosition(FZoom);
    UpdateZoomDisplay();
    RenderAndRequest();
}

void TPreviewBoxEx3::ZoomBarScroll(TScrollBar*, TScrollCode code, int& scrollPos)
{
    FZoomBar->SetPosition(scrollPos);
    if (code == scEndScroll)
        return;
    UpdateZoomDisplay();
    RenderAndRequest();
}

void TPreviewBoxEx3::ViewMouseMove(TWinControl*, TShiftState shift, int x, int y)
{
    SetCursor(LoadCursor(nullptr, IDC_HAND));
    if (!(shift & ssLeft))
        return;
    if (FLastMouseX != 0x7FFFFFFF) {
        const int dx = FLastMouseX - x, dy = FLastMouseY - y;
        const double f = previewZoomFactor(FZoomBar->Position());
        const int W = FSource ? FSource->width() : 0, H = FSource ? FSource->height() : 0;
        bool changed = false;
        auto pan = [&](int& offset, double& centre, int delta, int view, int size) {
            const int largest = int(std::trunc((size - view * f) / f));
            const int n = offset + delta;
            if (n < 0) {
                if (offset > 0) {
                    offset = 0;
                    changed = true;
                }
            } else if (n > largest) {
                if (offset < largest) {
                    offset = largest;
                    changed = true;
                }
            } else if (n != offset) {
                offset = n;
                centre += delta * f;
                changed = true;
            }
        };
        pan(FOffsetX, FCentreX, dx, FViewWidth, W);
        pan(FOffsetY, FCentreY, dy, FViewHeight, H);
        if (changed)
            RenderAndRequest();
    }
    FLastMouseX = x;
    FLastMouseY = y;
}

void TPreviewBoxEx3::ViewMouseUp(TWinControl*, TMouseButton, TShiftState, int, int)
{
    FLastMouseX = FLastMouseY = 0x7FFFFFFF;
}
