// Effect preview box: zoom positions and fitting, the checkerboard and gamma mapping, panning,
// the info text, which rows the effect is asked for, and the render thread under a held row.
#include "ui/controls/PreviewBox.h"

#include "tests/support/BuildPaths.h"
#include "libs/GCL/GParallel.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GuiContext.h"
#include "model/pixels/BlendModes.h"
#include "model/pixels/PixChannel.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/Forms.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestInChild.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/controls/ControlGrab.h"
#include "ui/controls/PreviewRender.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using pmtest::colourAt;
using pmtest::grabControl;

namespace {

// Gamma tables that tell themselves apart: red v -> 255 - v, green v -> v / 2, blue v -> v.
class TestEnv : public EffectEnv {
public:
    TestEnv()
    {
        for (int v = 0; v < 256; ++v) {
            tables[v] = uint8_t(255 - v);
            tables[256 + v] = uint8_t(v / 2);
            tables[512 + v] = uint8_t(v);
        }
    }
    const uint8_t* gammaTables() override { return tables; }
    uint8_t tables[768];
};

// Paints every asked rectangle in one opaque colour and records the rectangles; optionally holds
// the first row it is asked for until the test lets it go.
class RecordingProvider : public EffectCallbackProvider {
public:
    bool render(const GRect& rect, PixMapARGB32* destination, PixMapARGB32*, PixChannel*) override
    {
        std::unique_lock<std::mutex> lock(m);
        rects.push_back(rect);
        if (holdNext) {
            holdNext = false;
            inside = true;
            changed.notify_all();
            changed.wait(lock, [this] { return released; });
            inside = false;
            released = false;
        }
        lock.unlock();
        destination->fillRect(rect, 0xFF3060C0u);
        return true;
    }
    EffectEnv* environment() override { return &env; }

    void hold()
    {
        std::lock_guard<std::mutex> lock(m);
        holdNext = true;
    }
    // Waits (bounded) until the render thread sits inside the held row.
    bool waitInside()
    {
        std::unique_lock<std::mutex> lock(m);
        return changed.wait_for(lock, std::chrono::seconds(10), [this] { return inside; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m);
        released = true;
        changed.notify_all();
    }
    bool isInside()
    {
        std::lock_guard<std::mutex> lock(m);
        return inside;
    }
    std::vector<GRect> taken()
    {
        std::lock_guard<std::mutex> lock(m);
        return rects;
    }
    size_t rowsAsked(int top)
    {
        size_t n = 0;
        for (const GRect& r : taken())
            n += r.top == top;
        return n;
    }

    TestEnv env;
    std::mutex m;
    std::condition_variable changed;
    std::vector<GRect> rects;
    bool holdNext = false, inside = false, released = false;
};

// Runs the event loop until the condition holds; false after ten seconds (a hang, not a wait).
template <class F>
bool pumpUntil(F done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Waits until the thread is idle with nothing asked, then lets a view it handed over arrive.
bool settle(TPreviewBoxEx3& b)
{
    if (!pumpUntil([&] { return b.RenderIdle() && !b.RenderPending(); }))
        return false;
    QCoreApplication::processEvents();
    return true;
}

std::unique_ptr<PixMapARGB32> picture(int w, int h, uint32_t argb)
{
    auto map = std::make_unique<PixMapARGB32>(GSize(w, h));
    map->fill(argb);
    return map;
}

struct PreviewBox : ::testing::Test {
    TForm form;
    TestEnv env;

    static void SetUpTestSuite() { ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str())); }
    void SetUp() override
    {
        TPreviewBoxEx3::SetSingleView(false);
        form.SetBounds(0, 0, 760, 560);
        form.Show();
    }
    // 700 x 500: two views of 330 x 450
    std::unique_ptr<TPreviewBoxEx3> box()
    {
        return std::make_unique<TPreviewBoxEx3>(&form);
    }
    // A box whose first render is held by the provider inside its first row.
    std::unique_ptr<TPreviewBoxEx3> boxHeldInARow(PixMapARGB32& map, RecordingProvider& provider)
    {
        auto b = box();
        provider.hold();
        b->SetupForEffect(GRect(0, 0, 329, 449), &map, nullptr, 0, 0, &provider, 700, 500, 0, 0);
        EXPECT_TRUE(provider.waitInside());
        return b;
    }
    void setPosition(TPreviewBoxEx3& b, int position)
    {
        int p = position;
        b.ZoomBarScroll(b.FZoomBar, scTrack, p);
    }
};

} // namespace

TEST_F(PreviewBox, ZoomPositionsLabelsStepsAndFitting)
{
    auto map = picture(2000, 2000, 0xFF808080u);
    auto b = box();
    b->SetupForPixMaps(GRect(0, 0, 329, 449), map.get(), map.get(), &env, 700, 500, 0, 0);
    EXPECT_EQ(b->ViewWidth(), 330);
    EXPECT_EQ(b->ViewHeight(), 450);
    EXPECT_EQ(b->Zoom(), 15) << "a region the size of the view fits at 1:1";
    struct Case {
        int position;
        const char* label;
        int step;
    } cases[] = {{0, "1:16", 4096}, {13, "1:3", 21845}, {14, "1:2", 32768}, {15, "1:1", 65536}, {16, "2:1", 131072},
                 {30, "16:1", 1048576}};
    for (const Case& c : cases) {
        setPosition(*b, c.position);
        EXPECT_EQ(b->Zoom(), c.position);
        EXPECT_EQ(b->FZoomLabel->Caption(), c.label);
        EXPECT_EQ(previewZoomStep(c.position), c.step);
    }
    b->SetupForPixMaps(GRect(0, 0, 659, 899), map.get(), map.get(), &env, 700, 500, 0, 0);
    EXPECT_EQ(b->Zoom(), 17) << "twice the view: the next coarser position";
    b->SetupForPixMaps(GRect(0, 0, 164, 224), map.get(), map.get(), &env, 700, 500, 0, 0);
    EXPECT_EQ(b->Zoom(), 14);

    // the buttons, clicked through the window, stop at the ends
    setPosition(*b, 0);
    pmtest::mousePress(*b->FZoomInButton, TPoint(10, 10));
    pmtest::mouseRelease(*b->FZoomInButton, TPoint(10, 10));
    EXPECT_EQ(b->Zoom(), 0);
    pmtest::mousePress(*b->FZoomOutButton, TPoint(10, 10));
    pmtest::mouseRelease(*b->FZoomOutButton, TPoint(10, 10));
    EXPECT_EQ(b->Zoom(), 1);
    setPosition(*b, 30);
    b->ZoomOutClick(b->FZoomOutButton);
    EXPECT_EQ(b->Zoom(), 30);

    // the end-of-scroll notification sets the bar but starts no render
    ASSERT_TRUE(settle(*b));
    const int shown = b->ResultsShown();
    int p = 30;
    b->ZoomBarScroll(b->FZoomBar, scEndScroll, p);
    EXPECT_FALSE(b->RenderPending());
    EXPECT_EQ(b->ResultsShown(), shown);
}

TEST_F(PreviewBox, CheckerboardGammaCentringAndNoPanForASmallPicture)
{
    // 64 x 64: the left half transparent, the right half opaque (R 10, G 100, B 30)
    auto map = picture(64, 64, 0xFF0A641Eu);
    map->fillRect(GRect(0, 0, 32, 64), 0x00FFFFFFu);
    auto b = box();
    b->SetupForPixMaps(GRect(0, 0, 63, 63), map.get(), map.get(), &env, 700, 500, 0, 0);
    setPosition(*b, 15);
    // centred: picture column 0 at view column 133, row 0 at view row 193
    EXPECT_EQ(b->OffsetX(), -133);
    EXPECT_EQ(b->OffsetY(), -193);
    ASSERT_TRUE(pumpUntil([&] { return b->ResultsShown() > 0; }) && settle(*b));
    for (TImage* view : {b->FSourceView, b->FResultView}) {
        QImage img = grabControl(view);
        EXPECT_EQ(colourAt(img, 0, 0), 0xCCCCCCu) << "top-left square is the darker";
        EXPECT_EQ(colourAt(img, 15, 15), 0xCCCCCCu);
        EXPECT_EQ(colourAt(img, 16, 0), 0xFFFFFFu);
        EXPECT_EQ(colourAt(img, 0, 16), 0xFFFFFFu);
        // alpha 0 inside the picture: the checkerboard (view 140, 200: squares 8 + 12, even)
        EXPECT_EQ(colourAt(img, 140, 200), 0xCCCCCCu);
        EXPECT_EQ(colourAt(img, 140, 210), 0xFFFFFFu);
        // alpha 255: red 255 - 10, green 100 / 2, blue 30
        EXPECT_EQ(colourAt(img, 133 + 40, 193 + 10), RGB(245, 50, 30));
    }
    // dragging over the view moves nothing
    pmtest::mousePress(*b->FSourceView, TPoint(100, 100));
    pmtest::mouseMove(*b->FSourceView, TPoint(60, 50));
    pmtest::mouseMove(*b->FSourceView, TPoint(160, 250));
    pmtest::mouseRelease(*b->FSourceView, TPoint(160, 250));
    EXPECT_EQ(b->OffsetX(), -133);
    EXPECT_EQ(b->OffsetY(), -193);
}

TEST_F(PreviewBox, DraggingPansALargePictureWithinItsEdges)
{
    auto map = picture(1000, 1000, 0xFF000000u);
    auto b = box();
    b->SetupForPixMaps(GRect(300, 300, 629, 749), map.get(), map.get(), &env, 700, 500, 0, 0);
    ASSERT_EQ(b->Zoom(), 15);
    const int x = b->OffsetX(), y = b->OffsetY();
    pmtest::mousePress(*b->FResultView, TPoint(100, 100));
    pmtest::mouseMove(*b->FResultView, TPoint(101, 101));   // the first move only stores the position
    pmtest::mouseMove(*b->FResultView, TPoint(91, 81));
    EXPECT_EQ(b->OffsetX(), x + 10);
    EXPECT_EQ(b->OffsetY(), y + 20);
    pmtest::mouseMove(*b->FResultView, TPoint(-2000, -2000));
    EXPECT_EQ(b->OffsetX(), 1000 - 330) << "held at the right edge";
    EXPECT_EQ(b->OffsetY(), 1000 - 450);
    pmtest::mouseRelease(*b->FResultView, TPoint(-2000, -2000));
    // without the button, moving changes nothing
    pmtest::mouseMove(*b->FResultView, TPoint(50, 50));
    pmtest::mouseMove(*b->FResultView, TPoint(250, 250));
    EXPECT_EQ(b->OffsetX(), 1000 - 330);
}

TEST_F(PreviewBox, InfoTextPadsTheTransparency)
{
    auto map = picture(50, 50, 0xFF000000u);
    RecordingProvider provider;
    auto b = box();
    b->SetupForEffect(GRect(0, 0, 49, 49), map.get(), nullptr, 50, 0, &provider, 700, 500, 0, 0);
    EXPECT_EQ(b->FInfoLabel->Caption(), "Transp.: 50%, Normal");
    b->SetupForEffect(GRect(0, 0, 49, 49), map.get(), nullptr, 5, 17, &provider, 700, 500, 0, 0);
    EXPECT_EQ(b->FInfoLabel->Caption(), "Transp.:  5%, Green");
}

TEST_F(PreviewBox, TheEffectIsAskedOncePerVisiblePictureRowOverTheVisibleColumns)
{
    auto map = picture(3000, 3000, 0xFF102030u);
    RecordingProvider provider;
    auto b = box();
    b->SetupForEffect(GRect(1000, 1000, 1329, 1449), map.get(), nullptr, 0, 0, &provider, 700, 500, 0, 0);
    ASSERT_EQ(b->Zoom(), 15);
    setPosition(*b, 13);   // 1:3, every picture row shown on three view rows
    ASSERT_TRUE(pumpUntil([&] { return b->ResultsShown() > 0; }) && settle(*b));
    provider.rects.clear();
    const int shown = b->ResultsShown();
    b->RequestRender();
    ASSERT_TRUE(pumpUntil([&] { return b->ResultsShown() > shown && b->RenderIdle(); }));

    const std::vector<GRect> rects = provider.taken();
    std::set<int> rows;
    const int x0 = int((int64_t(b->OffsetX()) * 21845) >> 16);
    for (const GRect& r : rects) {
        EXPECT_TRUE(rows.insert(r.top).second) << "row " << r.top << " asked twice";
        EXPECT_EQ(r.bottom, r.top + 1);
        EXPECT_EQ(r.left, x0);
        // view column 329 shows picture column x0 + (329 x 21845 >> 16) = x0 + 109, the last one
        // asked; 330 steps of 21845 alone would end the row before it
        EXPECT_EQ(r.right, x0 + 110);
    }
    const int y0 = int((int64_t(b->OffsetY()) * 21845) >> 16);
    EXPECT_EQ(rects.size(), size_t(((449 * 21845) >> 16) + 1));
    EXPECT_EQ(*rows.begin(), y0);
    // the effect's output, mixed at transparency 0, shows: R 0x30 -> 207, G 0x60 -> 48, B 0xC0
    EXPECT_EQ(colourAt(grabControl(b->FResultView), 100, 100), RGB(255 - 0x30, 0x60 / 2, 0xC0));
    EXPECT_EQ(colourAt(grabControl(b->FSourceView), 100, 100), RGB(255 - 0x10, 0x20 / 2, 0x30));
}

// An effect that inverts the colours of what it is asked for and keeps the alpha; it notes the
// rows it is asked for.
class InvertingProvider : public EffectCallbackProvider {
public:
    bool render(const GRect& rect, PixMapARGB32* destination, PixMapARGB32* source, PixChannel*) override
    {
        {
            std::lock_guard<std::mutex> lock(m);
            rows.push_back(rect.top);
        }
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                destination->row(y)[x] = source->row(y)[x] ^ 0x00FFFFFFu;
        return true;
    }
    EffectEnv* environment() override { return &env; }
    std::vector<int> asked()
    {
        std::lock_guard<std::mutex> lock(m);
        return rows;
    }
    TestEnv env;
    std::mutex m;
    std::vector<int> rows;
};

// A reduced view mixes the effect's rows at the columns it shows: it must show what mixing every
// rendered row whole shows, for modes that weigh colours against each other and under a mask.
TEST_F(PreviewBox, AReducedViewShowsTheWholeRowMix)
{
    constexpr int W = 1200, H = 1500;
    auto source = std::make_unique<PixMapARGB32>(GSize(W, H));
    PixChannel mask(GSize(W, H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            source->row(y)[x] = uint32_t((x * 7 + y) % 256) << 24 | uint32_t(x % 256) << 16 | uint32_t(y % 256) << 8 |
                                uint32_t((x * 3 + y * 5) % 256);
            mask.row(y)[x] = uint8_t((x + 2 * y) % 256);
        }
    for (const int mode : {3, 8}) {
        SCOPED_TRACE(mode);
        InvertingProvider provider;
        auto b = box();
        b->SetupForEffect(GRect(0, 0, W - 1, H - 1), source.get(), &mask, 30, int8_t(mode), &provider, 700, 500, 0, 0);
        setPosition(*b, 17); // 3:1
        ASSERT_TRUE(pumpUntil([&] { return b->ResultsShown() > 0; }) && settle(*b));
        const int shown = b->ResultsShown();
        b->RequestRender();
        ASSERT_TRUE(pumpUntil([&] { return b->ResultsShown() > shown && b->RenderIdle(); }));

        PixMapARGB32 expected(GSize(W, H));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                expected.row(y)[x] = source->row(y)[x] ^ 0x00FFFFFFu;
        expected.mixMaps(*source, expected, &mask, 30, mode, 0, 0, W, H);
        PreviewViewGeometry g;
        g.step = previewZoomStep(17);
        g.offsetX = b->OffsetX();
        g.offsetY = b->OffsetY();
        g.width = 330;
        g.height = 450;
        ASSERT_GT(g.offsetX, 0) << "a view inside the picture";
        const QImage view = grabControl(b->FResultView);
        std::vector<uint32_t> row(330);
        int wrong = 0;
        for (int i = 0; i < g.height; ++i) {
            renderPreviewRow(g, provider.env.tables, &expected, i, row.data());
            for (int j = 0; j < g.width; ++j)
                wrong += colourAt(view, j, i) != RGB(row[j] >> 16 & 0xFF, row[j] >> 8 & 0xFF, row[j] & 0xFF);
        }
        EXPECT_EQ(wrong, 0);
    }
}

namespace {

// Both views at the screen's device pixel ratio r: a picture pixel shown 1:1 covers r x r device
// pixels, checker squares stay 16 view pixels, and the effect is still asked once per picture row.
void checkViewsAtRatio(TForm& form, double r)
{
    constexpr int W = 100, H = 60;
    PixMapARGB32 map(GSize(W, H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            map.row(y)[x] = 0xFF000000u | uint32_t(y) << 8 | uint32_t(x);
    InvertingProvider provider;
    TPreviewBoxEx3 b(&form);
    b.SetupForEffect(GRect(0, 0, W - 1, H - 1), &map, nullptr, 0, 0, &provider, 700, 500, 0, 0);
    int p = 15;   // 1:1: the picture is centred in the view
    b.ZoomBarScroll(b.FZoomBar, scTrack, p);
    ASSERT_TRUE(pumpUntil([&] { return b.ResultsShown() > 0; }) && settle(b));
    ASSERT_EQ(b.OffsetX(), -115);
    ASSERT_EQ(b.OffsetY(), -195);
    {
        std::lock_guard<std::mutex> lock(provider.m);
        provider.rows.clear();
    }
    const int shown = b.ResultsShown();
    b.RequestRender();
    ASSERT_TRUE(pumpUntil([&] { return b.ResultsShown() > shown && b.RenderIdle(); }));
    std::vector<int> rows = provider.asked();
    std::sort(rows.begin(), rows.end());
    ASSERT_EQ(rows.size(), size_t(H)) << "each picture row once, though it covers " << r << " device rows";
    EXPECT_EQ(std::adjacent_find(rows.begin(), rows.end()), rows.end());

    for (TImage* view : {b.FSourceView, b.FResultView}) {
        TBitmap* bmp = view->Bitmap();
        SCOPED_TRACE(view == b.FSourceView ? "source" : "result");
        ASSERT_EQ(bmp->DevicePixelRatio(), r);
        ASSERT_EQ(bmp->Width(), 330);
        auto at = [&](int dx, int dy) { return static_cast<const uint32_t*>(bmp->ScanLine(dy))[dx] & 0xFFFFFFu; };
        const bool result = view == b.FResultView;
        // picture pixel (x, y) at view pixel (115 + x, 195 + y): blue x (or inverted), green y / 2
        for (const int x : {0, 1, 57, W - 1})
            for (int k = 0; k < int(r); ++k) {
                const int dx = int((115 + x) * r) + k, dy = int((195 + 5) * r) + k;
                EXPECT_EQ(at(dx, dy) & 0xFF, uint32_t(result ? 255 - x : x)) << x << " " << k;
                EXPECT_EQ(at(dx, dy) >> 8 & 0xFF, uint32_t(result ? (255 - 5) / 2 : 5 / 2)) << x << " " << k;
            }
        // view column 114 lies left of the picture: checker square (7, 12), a light one
        EXPECT_EQ(at(int(115 * r) - 1, int(200 * r)), 0xFFFFFFu);
        // checker squares of 16 view pixels: view columns 15 and 16 of view row 0
        EXPECT_EQ(at(int(16 * r) - 1, 0), 0xCCCCCCu);
        EXPECT_EQ(at(int(16 * r), 0), 0xFFFFFFu);
        EXPECT_EQ(at(int(16 * r), int(16 * r)), 0xCCCCCCu);
    }
}

} // namespace

TEST_F(PreviewBox, ViewsAtRatioOneHoldOneDevicePixelPerViewPixel)
{
    checkViewsAtRatio(form, 1.0);
}

// Run by the test below in a child process whose screen is doubled.
TEST_F(PreviewBox, DISABLED_ViewsAtRatioTwo)
{
    checkViewsAtRatio(form, 2.0);
}

TEST_F(PreviewBox, ViewsFollowTheScreensDevicePixelRatio)
{
    // QT_SCALE_FACTOR must be set before the application object is made: a child process.
    const pmtest::ChildRun run =
        pmtest::runTestInChild("PreviewBox.DISABLED_ViewsAtRatioTwo", {"QT_SCALE_FACTOR=2", "QT_QPA_PLATFORM=offscreen"});
    EXPECT_TRUE(run.passed()) << run.output;
}

TEST_F(PreviewBox, ReadyMapsAreShownAsTheyAre)
{
    auto source = picture(400, 400, 0xFF000000u);
    auto result = picture(400, 400, 0xFF4080C0u);
    auto b = box();
    b->SetupForPixMaps(GRect(0, 0, 329, 449), source.get(), result.get(), &env, 700, 500, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return b->ResultsShown() > 0; }) && settle(*b));
    EXPECT_EQ(colourAt(grabControl(b->FResultView), 50, 50), RGB(255 - 0x40, 0x80 / 2, 0xC0));
    EXPECT_EQ(result->row(10)[10], 0xFF4080C0u) << "the host's map is not written";

    // the host rewrites its map under the box's lock, then asks again
    {
        auto lock = b->LockMaps();
        result->fill(0xFFFF0000u);
    }
    const int shown = b->ResultsShown();
    b->RequestRender();
    ASSERT_TRUE(pumpUntil([&] { return b->ResultsShown() > shown; }));
    EXPECT_EQ(colourAt(grabControl(b->FResultView), 50, 50), RGB(0, 0, 0));
}

TEST_F(PreviewBox, ResizingRendersTheSourceAtOnceAndTheResult150msAfterTheLastStep)
{
    pmtest::TestClock clock;
    auto map = picture(1000, 1000, 0xFF102030u);
    auto b = box();
    b->SetupForPixMaps(GRect(0, 0, 329, 449), map.get(), map.get(), &env, 700, 500, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return b->ResultsShown() > 0; }) && settle(*b));
    const int shown = b->ResultsShown();
    for (int width : {690, 680, 670}) {
        b->SetViewSize(width, 480);
        EXPECT_EQ(b->FSourceView->Bitmap()->Width(), b->ViewWidth()) << "the source follows every step";
        clock.advance(100);
        EXPECT_FALSE(b->RenderPending());
    }
    EXPECT_EQ(b->ViewWidth(), 315);
    EXPECT_EQ(b->ViewHeight(), 430);
    clock.advance(49);
    EXPECT_FALSE(b->RenderPending());
    clock.advance(1);
    ASSERT_TRUE(pumpUntil([&] { return b->ResultsShown() > shown; }) && settle(*b));
    EXPECT_EQ(b->ResultsShown(), shown + 1) << "one result render for the whole resize";
    EXPECT_EQ(b->FResultView->Bitmap()->Width(), 315);
    clock.advance(1000);
    EXPECT_FALSE(b->RenderPending()) << "the timer fired once";
}

TEST_F(PreviewBox, TwoBoxesKeepTheirRequestsApart)
{
    auto map = picture(400, 400, 0xFF102030u);
    RecordingProvider first, second;
    auto a = box();
    auto b = box();
    a->SetupForEffect(GRect(0, 0, 329, 449), map.get(), nullptr, 0, 0, &first, 700, 500, 0, 0);
    b->SetupForEffect(GRect(0, 0, 329, 449), map.get(), nullptr, 0, 0, &second, 700, 500, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return a->ResultsShown() > 0 && b->ResultsShown() > 0; }) && settle(*a) && settle(*b));
    const size_t asked = second.taken().size();
    const int shown = a->ResultsShown();
    a->RequestRender();
    ASSERT_TRUE(pumpUntil([&] { return a->ResultsShown() > shown; }) && settle(*b));
    EXPECT_EQ(second.taken().size(), asked) << "the other box's thread was not woken";
    EXPECT_EQ(b->ResultsShown(), 1);
}

TEST_F(PreviewBox, BeforeSetUpOnlyTheBackgroundShows)
{
    auto b = box();
    b->SetViewSize(700, 500);
    b->RequestRender();
    ASSERT_TRUE(pumpUntil([&] { return b->ResultsShown() > 0; }));
    QImage img = grabControl(b->FResultView);
    EXPECT_EQ(colourAt(img, 0, 0), 0xCCCCCCu);
    EXPECT_EQ(colourAt(img, 16, 0), 0xFFFFFFu);
    EXPECT_EQ(colourAt(grabControl(b->FSourceView), 0, 0), 0xCCCCCCu);
}

TEST_F(PreviewBox, TakesThePanelColourAndTheResourceGlyphs)
{
    const GColor saved = guiContext().panelColor;
    guiContext().panelColor = GColor(10, 20, 30, 0);
    auto b = box();
    guiContext().panelColor = saved;
    EXPECT_EQ(b->Color(), TColor(RGB(10, 20, 30)));
    for (TSpeedButton* button : {b->FZoomInButton, b->FZoomOutButton, b->FOneViewButton, b->FTwoViewsButton}) {
        EXPECT_FALSE(button->Glyph()->Empty());
        EXPECT_TRUE(button->Flat);
    }
    EXPECT_EQ(b->FZoomInButton->Hint(), "Zoom in");
    EXPECT_EQ(b->FTwoViewsButton->Hint(), "Two views");
    EXPECT_EQ(b->FBeforeLabel->Caption(), "Before");
}

TEST_F(PreviewBox, OneViewModeShowsTheResultAloneAndIsShared)
{
    auto map = picture(100, 100, 0xFF000000u);
    auto b = box();
    b->SetupForPixMaps(GRect(0, 0, 99, 99), map.get(), map.get(), &env, 700, 500, 0, 0);
    pmtest::mousePress(*b->FOneViewButton, TPoint(10, 10));
    pmtest::mouseRelease(*b->FOneViewButton, TPoint(10, 10));
    EXPECT_TRUE(TPreviewBoxEx3::IsSingleView());
    EXPECT_TRUE(b->FOneViewButton->Down());
    EXPECT_FALSE(b->FTwoViewsButton->Down());
    EXPECT_FALSE(b->FSourceView->Visible());
    EXPECT_EQ(b->ViewWidth(), 660);
    auto later = box();
    EXPECT_TRUE(later->FOneViewButton->Down()) << "a later box starts in the mode";
    b->DoubleViewClick(b->FTwoViewsButton);
    EXPECT_TRUE(TPreviewBoxEx3::IsSingleView()) << "the two-views button is not down yet";
    TPreviewBoxEx3::SetSingleView(false);
}

// The render thread, with an effect the test holds inside a row. Run under ThreadSanitizer.
TEST_F(PreviewBox, Threads_RequestsDuringARenderGiveExactlyOneMore)
{
    auto map = picture(800, 800, 0xFF102030u);
    RecordingProvider provider;
    auto b = boxHeldInARow(*map, provider);
    ASSERT_TRUE(provider.isInside());
    for (int i = 0; i < 10; ++i)
        b->RequestRender();
    EXPECT_TRUE(provider.isInside()) << "requests do not wait for the render";
    provider.release();
    ASSERT_TRUE(pumpUntil([&] { return b->ResultsShown() == 1; }) && settle(*b));
    const int top = int((int64_t(b->OffsetY()) * 65536) >> 16);
    EXPECT_EQ(provider.rowsAsked(top), 2u) << "the held render and exactly one more";
    EXPECT_EQ(provider.taken().size(), 1u + 450u) << "the held render stopped after its row";
    EXPECT_EQ(b->ResultsShown(), 1);
}

TEST_F(PreviewBox, Threads_ResizeReturnsAtOnceAndDestructionWaitsOnlyForTheRow)
{
    auto map = picture(800, 800, 0xFF102030u);
    RecordingProvider provider;
    auto b = boxHeldInARow(*map, provider);
    ASSERT_TRUE(provider.isInside());

    // A watchdog lets the row go should the main thread block on it, so that a fault fails the
    // test instead of hanging it.
    std::atomic<bool> watchdogFired{false}, done{false};
    std::thread watchdog([&] {
        QElapsedTimer t;
        t.start();
        while (!done.load() && t.elapsed() < 5000)
            std::this_thread::yield();
        if (!done.load()) {
            watchdogFired = true;
            provider.release();
        }
    });
    b->SetViewSize(600, 400);
    const bool stillInside = provider.isInside();
    done = true;
    watchdog.join();
    EXPECT_FALSE(watchdogFired.load()) << "the resize waited for the render";
    EXPECT_TRUE(stillInside);
    EXPECT_EQ(b->ViewWidth(), 280);

    provider.release();
    ASSERT_TRUE(pumpUntil([&] { return b->RenderIdle(); }));

    // destruction while a row is held returns once that row is let go, rendering no other
    provider.hold();
    b->RequestRender();
    ASSERT_TRUE(provider.waitInside());
    const size_t before = provider.taken().size();
    TPreviewBoxEx3* raw = b.get();
    std::thread opener([&] {
        while (!raw->StopRequested())   // raised by the destruction
            std::this_thread::yield();
        provider.release();
    });
    b.reset();
    opener.join();
    EXPECT_EQ(provider.taken().size(), before) << "no row after the held one";
}

TEST_F(PreviewBox, Threads_LockingTheMapsStopsARenderInProgress)
{
    auto map = picture(800, 800, 0xFF102030u);
    RecordingProvider provider;
    auto b = boxHeldInARow(*map, provider);
    ASSERT_TRUE(provider.isInside());
    // The held row is let go once the host's lock has asked the render to stop (or, should it
    // never ask, after a bound, so that the fault fails the test instead of hanging it).
    TPreviewBoxEx3* raw = b.get();
    std::atomic<bool> askedToStop{false};
    std::thread letGo([&] {
        QElapsedTimer t;
        t.start();
        while (!raw->StopRequested() && t.elapsed() < 5000)
            std::this_thread::yield();
        askedToStop = raw->StopRequested();
        provider.release();
    });
    size_t rowsBeforeTheHost = 0;
    {
        auto lock = b->LockMaps();
        rowsBeforeTheHost = provider.taken().size();
        // The host replaces the map's contents while it holds the lock.
        map->fill(0xFFFFFFFFu);
    }
    letGo.join();
    EXPECT_TRUE(askedToStop.load());
    ASSERT_TRUE(settle(*b));
    EXPECT_EQ(provider.taken().size(), rowsBeforeTheHost) << "no row rendered after the host took the maps";
    EXPECT_EQ(b->ResultsShown(), 0) << "the stopped render is not shown";
    b->RequestRender();
    ASSERT_TRUE(pumpUntil([&] { return b->ResultsShown() == 1; }));
}

// A view whose bitmap cannot be had (more pixels than memory) stays empty; the render thread must
// not write through the missing bitmap. Run in a child whose allocator answers a failed request
// with null, as the system's does, instead of stopping the program.
TEST_F(PreviewBox, DISABLED_AViewWithoutItsBitmapStaysEmpty)
{
    auto map = picture(64, 64, 0xFF102030u);
    RecordingProvider provider;
    auto b = box();
    b->SetupForEffect(GRect(0, 0, 63, 63), map.get(), nullptr, 0, 0, &provider, 700, 500, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return b->ResultsShown() > 0; }) && settle(*b));
    const int shown = b->ResultsShown();
    // The widest box a window may have: its views need some terabytes.
    b->SetViewSize(16777215, 60000);
    b->RequestRender();
    ASSERT_TRUE(settle(*b));
    EXPECT_EQ(b->ResultsShown(), shown);
    EXPECT_EQ(b->FResultView->Bitmap()->Width(), 0) << "an empty view";
}

TEST_F(PreviewBox, AViewWhoseBitmapCannotBeHadStaysEmpty)
{
    const pmtest::ChildRun run = pmtest::runTestInChild(
        "PreviewBox.DISABLED_AViewWithoutItsBitmapStaysEmpty",
        {"QT_QPA_PLATFORM=offscreen", "ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=0"});
    EXPECT_TRUE(run.passed()) << run.output;
}

TEST_F(PreviewBox, Threads_StressOfRequestsResizesSetUpsAndDestruction)
{
    auto map = picture(300, 200, 0xFF102030u);
    auto other = picture(120, 90, 0x80FFFFFFu);
    RecordingProvider provider;
    for (int round = 0; round < 100; ++round) {
        TPreviewBoxEx3 b(&form);
        b.SetupForEffect(GRect(0, 0, 99, 99), map.get(), nullptr, round % 101, int8_t(round % 19), &provider, 200, 150, 0, 0);
        b.RequestRender();
        b.SetViewSize(180 + round % 7, 140);
        b.SetupForPixMaps(GRect(0, 0, 50, 50), map.get(), other.get(), &env, 190, 130, 0, 0);
        b.RequestRender();
        if (round % 50 == 0)
            QCoreApplication::processEvents();
    }
    EXPECT_FALSE(provider.taken().empty()) << "renders ran between the changes";
}

TEST(PreviewRender, RowsSampleBlendOverTheCheckerboardAndStayOutsideTheMap)
{
    TestEnv env;
    PixMapARGB32 map(GSize(8, 4));
    map.fill(0xFF000000u);
    for (int x = 0; x < 8; ++x)
        map.row(3)[x] = 0xFF000000u | uint32_t(x * 10);   // opaque, blue = 10 x
    map.row(0)[0] = 0x80000000u;                           // half transparent black
    PreviewViewGeometry g;
    g.step = 3 * 65536;   // three picture pixels per view pixel
    g.width = 4;
    g.height = 1;
    uint32_t out[4];
    renderPreviewRow(g, env.tables, &map, 0, out);
    // alpha 128 over checker 204: 204 + ((0 - 204) x 128 >> 8) = 102 in blue and green; red's
    // table turns black into 255
    EXPECT_EQ(out[0] & 0xFFFFFF, 0xE56666u);
    g.offsetY = 1;   // view row 0 shows picture row 3
    renderPreviewRow(g, env.tables, &map, 0, out);
    EXPECT_EQ(out[1] & 0xFF, 30u) << "view column 1 shows picture column 3";
    EXPECT_EQ(out[2] & 0xFF, 60u);
    EXPECT_EQ(out[3] & 0xFFFFFF, 0xCCCCCCu) << "picture column 9 lies outside: the checker";
    g.offsetX = -1;   // one view pixel left of the picture: picture column -3
    renderPreviewRow(g, env.tables, &map, 0, out);
    EXPECT_EQ(out[0] & 0xFFFFFF, 0xCCCCCCu);
    EXPECT_EQ(out[1] & 0xFF, 0u);
    renderPreviewRow(g, env.tables, nullptr, 0, out);
    EXPECT_EQ(out[1] & 0xFFFFFF, 0xCCCCCCu) << "no map: the checkerboard alone";

    // A wide row at 1:1 across the map and past both its edges: the checker changes every 16
    // columns on both sides of the picture, and the fourth byte of every view pixel stays.
    g.step = 65536;
    g.offsetX = -20;   // view column 20 shows picture column 0
    g.offsetY = -13;   // view row 16, of the second checker row, shows picture row 3
    g.width = 40;
    std::vector<uint32_t> wide(40, 0x7F000000u);
    renderPreviewRow(g, env.tables, &map, 16, wide.data());
    EXPECT_EQ(wide[15] & 0xFFFFFF, 0xFFFFFFu) << "columns 0-15 of checker row 1 are light";
    EXPECT_EQ(wide[16] & 0xFFFFFF, 0xCCCCCCu);
    EXPECT_EQ(wide[19] & 0xFFFFFF, 0xCCCCCCu) << "picture column -1";
    EXPECT_EQ(wide[20] & 0xFFFFFF, 0xFF0000u) << "picture column 0: blue 0, red's table makes 0 255";
    EXPECT_EQ(wide[27] & 0xFF, 70u) << "picture column 7";
    EXPECT_EQ(wide[28] & 0xFFFFFF, 0xCCCCCCu) << "picture column 8 lies outside";
    EXPECT_EQ(wide[32] & 0xFFFFFF, 0xFFFFFFu);
    for (uint32_t p : wide)
        EXPECT_EQ(p >> 24, 0x7Fu);
}

namespace {

// One view pixel as the plain rule makes it: the picture pixel at the stepped position, its colour
// through the gamma tables, laid over the checker grey with a = A x 256 / 255.
uint32_t plainViewPixel(const PreviewViewGeometry& g, const uint8_t* gamma, const PixMapARGB32* map, int i, int j)
{
    const int c = (g.checkerIndex(j) + g.checkerIndex(i)) & 1 ? 255 : 204;
    const int64_t y = g.pictureRow(i);
    const int64_t x = ((int64_t(j) * g.deviceStep()) >> 16) + g.baseX();
    if (!map || x < 0 || y < 0 || x >= map->width() || y >= map->height())
        return uint32_t(c) * 0x010101u;
    const uint32_t p = map->row(int(y))[x];
    const int a = int(p >> 24) * 256 / 255;
    auto channel = [&](const uint8_t* table, int shift) {
        return uint32_t(uint8_t(c + (((int(table[(p >> shift) & 0xFF]) - c) * a) >> 8))) << shift;
    };
    return channel(gamma + 512, 0) | channel(gamma + 256, 8) | channel(gamma, 16);
}

// A picture whose columns hold runs wider than a pixel chunk of alpha 255, of alpha 0 and of
// alphas 0, 1, 128, 254 and 255 taking turns, with colours that change from pixel to pixel.
PixMapARGB32 awkwardPicture(int w, int h)
{
    static const uint32_t alphas[5] = {0, 1, 128, 254, 255};
    PixMapARGB32 map(GSize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int band = (x / 150 + y / 90) % 3;
            const uint32_t a = band == 0 ? 255u : band == 1 ? 0u : alphas[(x + y) % 5];
            map.row(y)[x] = a << 24 | uint32_t((x * 5 + y) & 0xFF) << 16 | uint32_t((x + 3 * y) & 0xFF) << 8 |
                            uint32_t((x ^ y) & 0xFF);
        }
    return map;
}

struct IdentityEnv : EffectEnv {
    IdentityEnv()
    {
        for (int i = 0; i < 768; ++i)
            tables[i] = uint8_t(i & 0xFF);
    }
    const uint8_t* gammaTables() override { return tables; }
    uint8_t tables[768];
};

} // namespace

// Views rendered by runs, chunks and 16-bit lanes, whole or on the worker pool, against the plain
// rule pixel by pixel, with each kind of vector instructions the processor has and with none; the
// fourth byte of each view pixel is never written.
TEST(PreviewRender, ViewsMatchThePlainRulePixelForPixel)
{
    const PixMapARGB32 big = awkwardPicture(1000, 700);
    const PixMapARGB32 small = awkwardPicture(37, 23);
    TestEnv curved;
    IdentityEnv identity;
    struct Case {
        const char* name;
        const PixMapARGB32* map;
        int position, offsetX, offsetY, width, height;
        double ratio;
    } cases[] = {
        {"1:1 inside", &big, 15, 300, 200, 331, 149, 1},
        {"1:1 over the right and bottom edges", &big, 15, 870, 650, 333, 97, 1},
        {"1:1 small picture centred", &small, 15, -147, -213, 331, 449, 1},
        {"16:1 whole picture", &big, 30, 0, 0, 330, 450, 1},
        {"16:1 small picture", &small, 30, -160, -224, 329, 451, 1},
        {"3:1", &big, 17, 17, 5, 301, 211, 1},
        {"1:3 magnified, odd offsets", &big, 13, 1201, 777, 333, 121, 1},
        {"1:16 past the top-left corner", &small, 0, -5, -3, 95, 77, 1},
        {"1:1 at device ratio 1.5", &big, 15, 40, 30, 131, 67, 1.5},
        {"2:1 at device ratio 2", &small, 16, -60, -40, 97, 61, 2},
        {"no picture", nullptr, 15, 0, 0, 45, 20, 1},
    };
    GParallel::setOneThreadThreshold(0);   // even small views go to the pool
    const int widest = previewVectorLevel();
    for (int level = widest; level >= 0; --level)
    for (const uint8_t* gamma : {curved.tables, identity.tables})
        for (const Case& c : cases) {
            setPreviewVectorLevel(level);
            SCOPED_TRACE(std::string(c.name) + (gamma == identity.tables ? ", identity gamma" : ", curved gamma") +
                         ", vector level " + std::to_string(level));
            PreviewViewGeometry g;
            g.step = previewZoomStep(c.position);
            g.offsetX = c.offsetX;
            g.offsetY = c.offsetY;
            g.width = c.width;
            g.height = c.height;
            g.ratio = c.ratio;
            const int w = g.deviceWidth(), h = g.deviceHeight();
            const ptrdiff_t stride = w + 3;
            std::vector<uint32_t> whole(size_t(stride) * size_t(h), 0x5A000000u), row(size_t(w), 0xA5000000u);
            renderPreviewView(g, gamma, c.map, whole.data(), stride);
            int wrong = 0, wrongRow = 0, touched = 0;
            for (int i = 0; i < h; ++i) {
                std::fill(row.begin(), row.end(), 0xA5000000u);
                renderPreviewRow(g, gamma, c.map, i, row.data());
                for (int j = 0; j < w; ++j) {
                    const uint32_t want = plainViewPixel(g, gamma, c.map, i, j);
                    const uint32_t got = whole[size_t(i) * size_t(stride) + size_t(j)];
                    if (got != (0x5A000000u | want) && wrong++ < 3)
                        ADD_FAILURE() << "view (" << j << ", " << i << "): " << std::hex << got << " not " << want;
                    wrongRow += row[size_t(j)] != (0xA5000000u | want);
                }
                for (int j = w; j < stride; ++j)
                    touched += whole[size_t(i) * size_t(stride) + size_t(j)] != 0x5A000000u;
            }
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(wrongRow, 0);
            EXPECT_EQ(touched, 0) << "nothing is written past the view's width";
        }
    setPreviewVectorLevel(widest);
    GParallel::setOneThreadThreshold(65536);
}

// Whole views of the box, one view and two, fitted and at 1:1, against the plain rule: the source
// view drawn on the main thread, the result view handed over by the render thread, for ready maps
// and for an effect mixed at a transparency.
TEST_F(PreviewBox, WholeViewsMatchThePlainRule)
{
    const PixMapARGB32 picture = awkwardPicture(1000, 700);
    PixMapARGB32 ready(picture);
    for (int y = 0; y < ready.height(); ++y)
        for (int x = 0; x < ready.width(); ++x)
            ready.row(y)[x] ^= 0x00A0B0C0u;
    // what the inverting effect shows once mixed over the picture at transparency 30
    PixMapARGB32 mixed(picture);
    for (int y = 0; y < mixed.height(); ++y)
        for (int x = 0; x < mixed.width(); ++x)
            mixed.row(y)[x] ^= 0x00FFFFFFu;
    mixed.mixMaps(picture, mixed, nullptr, 30, BlendNormal, 0, 0, mixed.width(), mixed.height());

    auto check = [&](TPreviewBoxEx3& b, TImage* view, const PixMapARGB32& expected, const uint8_t* gamma) {
        PreviewViewGeometry g;
        g.step = previewZoomStep(b.Zoom());
        g.offsetX = b.OffsetX();
        g.offsetY = b.OffsetY();
        g.width = b.ViewWidth();
        g.height = b.ViewHeight();
        TBitmap* bmp = view->Bitmap();
        ASSERT_EQ(bmp->Width(), g.width);
        ASSERT_EQ(bmp->Height(), g.height);
        int wrong = 0;
        for (int i = 0; i < g.height; ++i)
            for (int j = 0; j < g.width; ++j) {
                const uint32_t got = static_cast<const uint32_t*>(bmp->ScanLine(i))[j];
                const uint32_t want = plainViewPixel(g, gamma, &expected, i, j);
                if (got != (0xFF000000u | want) && wrong++ < 3)
                    ADD_FAILURE() << "(" << j << ", " << i << "): " << std::hex << got << " not " << want;
            }
        EXPECT_EQ(wrong, 0);
    };
    InvertingProvider provider;
    for (const bool single : {false, true})
        for (const int position : {-1, 15, 13}) {   // -1: where the whole picture fits
            SCOPED_TRACE(::testing::Message() << (single ? "one view" : "two views") << ", position " << position);
            TPreviewBoxEx3::SetSingleView(single);
            for (const bool effect : {false, true}) {
                auto b = box();
                if (effect)
                    b->SetupForEffect(GRect(0, 0, 999, 699), const_cast<PixMapARGB32*>(&picture), nullptr, 30, 0,
                                      &provider, 700, 500, 0, 0);
                else
                    b->SetupForPixMaps(GRect(0, 0, 999, 699), const_cast<PixMapARGB32*>(&picture), &ready, &env, 700,
                                       500, 0, 0);
                if (position >= 0)
                    setPosition(*b, position);
                ASSERT_TRUE(pumpUntil([&] { return b->ResultsShown() > 0; }) && settle(*b));
                const uint8_t* gamma = effect ? provider.env.tables : env.tables;
                check(*b, b->FResultView, effect ? mixed : ready, gamma);
                if (!single)
                    check(*b, b->FSourceView, picture, gamma);
            }
        }
    TPreviewBoxEx3::SetSingleView(false);
}
