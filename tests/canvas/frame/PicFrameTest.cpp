// The picture window's geometry and repainting: zoom, caption, conversions, wheel zoom,
// scrolling, size fitting, changed-area repaints, overlays and the outline animation.
#include "canvas/overlay/OverlayObject.h"
#include "libs/GUI/GCanvas.h"
#include "libs/GUI/SkinFormSkin.h"
#include "model/picture/DVDLayoutPicture.h"
#include "model/picture/Effect.h"
#include "model/picture/Layer.h"
#include "model/pixels/Selection.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Paint.h"
#include "tests/canvas/frame/FrameTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>

using namespace frametest;

namespace {

// The colour of the gradient picture's pixel (x, y) as a screen shows it.
unsigned colourAt(int x, int y)
{
    return unsigned(x & 0xFF) << 16 | unsigned(y & 0xFF) << 8 | 40u;
}

// A picture window that writes down the rectangles its client paints cover.
class PaintRecordingFrame : public TPicFrame {
public:
    using TPicFrame::TPicFrame;
    void PaintClient(GCanvas* canvas) override
    {
        painted.push_back(canvas->getClipRect());
        TPicFrame::PaintClient(canvas);
    }
    std::vector<GRect> painted;
};

// A frame panel of a fixed size.
class FixedPanel : public SkinFramePanel {
public:
    explicit FixedPanel(GSize s) : size(s) {}
    GSize getSize() const override { return size; }
    void frameMaximized(SkinForm*) override {}
    void frameRestored(SkinForm*) override {}
    void frameClosing(SkinForm*) override {}
    GSize size;
};

class PicFrameTest : public FrameTest {};

} // namespace

TEST_F(PicFrameTest, ZoomIsClampedAndShownAsPercent)
{
    TPicFrame f(nullptr, gradientPicture(640, 480), nullptr);
    struct Case {
        double asked, kept;
        const char* text;
    } cases[] = {
        {0.05, 0.1, "10.00%"}, {25, 20, "2000%"}, {1, 1, " 100%"},   {0.5, 0.5, "50.00%"},
        {1.5, 1.5, "150.0%"},  {12.5, 12.5, "1250%"}, {3, 3, " 300%"}, {NAN, 0.1, "10.00%"},
    };
    for (const Case& c : cases) {
        f.SetZoom(c.asked, false);
        EXPECT_EQ(f.GetZoom(), c.kept) << c.asked;
        EXPECT_EQ(std::string(f.ZoomText().c_str()), c.text) << c.asked;
    }
}

TEST_F(PicFrameTest, CaptionAndZoomListeners)
{
    TPicFrame f(nullptr, gradientPicture(640, 480), nullptr);
    EXPECT_EQ(std::string(f.GetCaption().c_str()), "title, [640x480]  100%");
    widgettest::Counter<TPicFrame*> first, second;
    f.AddCallback(first.make());
    f.AddCallback(second.make());
    f.SetZoom(0.25, false);
    EXPECT_EQ(std::string(f.GetCaption().c_str()), "title, [640x480] 25.00%");
    ASSERT_EQ(first.count(), 1);
    EXPECT_EQ(first.calls[0], &f);
    EXPECT_EQ(second.count(), 1);
}

TEST_F(PicFrameTest, TheCaptionNamesAnEffectOnTheCurrentLayer)
{
    struct NamedEffect : PM::Effect {
        void storeParams(GParamSet&) const override {}
        void loadParams(const GParamSet&) override {}
        void resetParams() override {}
        void paramsChanged() override {}
        EffectId effectId() const override { return 0; }
        int16_t groupCode() const override { return 0; }
        GString displayName() const override { return "Glow"; }
    };
    TPicFrame f(nullptr, gradientPicture(64, 48), nullptr);
    ASSERT_TRUE(f.GetPicture()->background()->attachEffect(new NamedEffect, false));
    f.updateCaption();
    EXPECT_EQ(std::string(f.GetCaption().c_str()), "title, [64x48]  100% <Glow>");
    f.GetPicture()->background()->detachEffect(false, false, true);
    f.updateCaption();
    EXPECT_EQ(std::string(f.GetCaption().c_str()), "title, [64x48]  100%");
}

TEST_F(PicFrameTest, ConversionsFollowZoomAndScroll)
{
    TPicFrame f(nullptr, gradientPicture(2000, 1500), nullptr);
    showFrame(f);
    f.SetZoom(0.5, false);
    f.ScrollTo(GPoint(0, 0));
    ASSERT_EQ(f.scrollX(), 0);
    EXPECT_EQ(f.ViewToPicture(GPoint(1, 1)), GPoint(2, 2));
    f.SetZoom(3, false);
    f.ScrollTo(GPoint(0, 0));
    // The renderer's truncated step draws picture pixel 0 four times at zoom 3, so pixel 1 starts
    // at window pixel 4.
    EXPECT_EQ(f.PictureToView(GPoint(1, 1)), GPoint(4, 4));
    EXPECT_EQ(f.PictureToViewRect(GRect(1, 1, 1, 1), true), GRect(0, 0, 0, 0));
    EXPECT_EQ(f.PictureToViewRect(GRect(1, 1, 2, 2), true), GRect(3, 3, 9, 9));
    // What the window shows agrees: at zoom 2 picture pixel (1, 1) covers window pixels 2 and 3.
    f.SetZoom(2, false);
    f.ScrollTo(GPoint(0, 0));
    for (int w : {2, 3})
        EXPECT_EQ(shown(f, w, w), colourAt(1, 1)) << w;
    EXPECT_EQ(shown(f, 4, 4), colourAt(2, 2));
    f.ScrollTo(GPoint(20, 40));
    EXPECT_EQ(f.ViewToPicture(GPoint(0, 0)), GPoint(10, 20));
    EXPECT_EQ(f.ScrollOriginInPicture(), GPoint(10, 20));
    EXPECT_EQ(shown(f, 0, 0), colourAt(10, 20));
}

namespace {

// Writes down which picture column and row the renderer drew at each window column and row, from
// the fixed-point positions of the blocks it was handed.
struct StepRecorder : OverlayObject {
    GRect windowRect() const override { return GRect(-100000, -100000, 100000, 100000); }
    void draw(const BlockContext& b) override
    {
        const GRect& p = b.picturePart;
        for (int c = p.left; c < p.right; ++c)
            columns[b.originX + c] = int((b.fixedX + int64_t(c - p.left) * b.step) >> 16);
        for (int r = p.top; r < p.bottom; ++r)
            rows[b.originY + r] = int((b.fixedY + int64_t(r - p.top) * b.step) >> 16);
    }
    std::map<int, int> columns;
    std::map<int, int> rows;
};

} // namespace

// The pixel under the pointer is the one drawn there, and a picture point converts to the first
// window pixel drawn from it, at zooms whose step the fixed point cannot hold exactly.
TEST_F(PicFrameTest, PointerMapIsTheRenderersOwnMap)
{
    struct Case {
        double zoom;
        GPoint scroll;
    };
    const Case cases[] = {{0.3, {0, 0}}, {0.3, {17, 5}}, {3, {0, 0}}, {3, {301, 122}},
                          {7, {0, 0}},   {7, {139, 47}}, {13, {0, 0}}, {13, {1000, 333}}};
    TPicFrame f(nullptr, gradientPicture(2000, 1500), nullptr);
    showFrame(f);
    StepRecorder recorder;
    f.AddOverlayObject(&recorder);
    recorder.setVisible(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " scroll " << c.scroll.x << "," << c.scroll.y);
        f.SetZoom(c.zoom, false);
        f.ScrollTo(c.scroll);
        ASSERT_EQ(GPoint(f.scrollX(), f.scrollY()), c.scroll);
        recorder.columns.clear();
        recorder.rows.clear();
        const QImage img = f.Widget()->grab().toImage();
        const TRect nc = f.NcInsets();
        ASSERT_GT(recorder.columns.size(), 20u);
        ASSERT_GT(recorder.rows.size(), 20u);
        int wrong = 0;
        for (const auto& [w, column] : recorder.columns) {
            wrong += f.ViewToPicture(GPoint(w, 0)).x != column;
            // Enlarged, the window shows that very pixel (the picture's red is its column).
            if (c.zoom >= 1)
                wrong += int((img.pixel(w + nc.Left, nc.Top + 2) >> 16) & 0xFF) != (column & 0xFF);
        }
        for (const auto& [w, row] : recorder.rows)
            wrong += f.ViewToPicture(GPoint(0, w)).y != row;
        EXPECT_EQ(wrong, 0);
        // Each picture column converts to the first window column drawn from it or beyond, so
        // figures drawn over the picture meet its pixels.
        for (auto it = std::next(recorder.columns.begin()); it != recorder.columns.end(); ++it) {
            const int first = recorder.columns.begin()->second;
            for (int px = std::prev(it)->second + 1; px <= it->second; ++px)
                if (px > first) {
                    EXPECT_EQ(f.PictureToView(GPoint(px, 0)).x, it->first) << "picture column " << px;
                }
        }
    }
    f.RemoveOverlayObject(&recorder);
}

// A caption too long for its window gives up the start of the folder, never the file name, and
// takes it back when the window grows.
TEST_F(PicFrameTest, ALongCaptionKeepsItsFileName)
{
    const std::string folder = "/home/someone/Pictures/2026/Summer holidays by the sea/Day three";
    const std::string name = "/Harbour at dusk.png";
    PM::Picture* p = gradientPicture(20, 10);
    p->setFileName(GFileName((folder + name).c_str()));
    TPicFrame f(nullptr, p, nullptr);
    ASSERT_NE(f.GetFormSkin(), nullptr);
    TBitmap scratch;
    scratch.SetSize(1, 1);
    TCanvas* c = scratch.Canvas();
    c->Font->Name = f.GetFormSkin()->captionFontFamily.c_str();
    c->Font->Style = fsBold;
    c->Font->Size = -f.GetFormSkin()->captionFontHeight;
    auto width = [&](const std::string& text) { return c->TextWidth(text); };
    const std::string rest = ", [20x10]  100%";
    const std::string full = folder + name + rest;

    showFrame(f, 300, 200);
    std::string caption = f.GetCaption().c_str();
    ASSERT_LT(f.CaptionRoom(), width(full)) << "the window is narrow enough to cut";
    EXPECT_EQ(caption.rfind("...", 0), 0u) << caption;
    ASSERT_GE(caption.size(), (name + rest).size());
    EXPECT_EQ(caption.substr(caption.size() - (name + rest).size()), name + rest) << caption;
    EXPECT_LE(width(caption), f.CaptionRoom()) << "the cut caption fits";
    // As little is cut as will fit: one more character of the folder would not.
    const std::string kept = caption.substr(3, caption.size() - 3 - (name + rest).size());
    const std::string longer = "..." + folder.substr(folder.size() - kept.size() - 1) + name + rest;
    EXPECT_GT(width(longer), f.CaptionRoom());

    f.SetBounds(0, 0, width(full) + 200, 200);
    ASSERT_GE(f.CaptionRoom(), width(full));
    EXPECT_EQ(std::string(f.GetCaption().c_str()), full) << "a window wide enough shows the whole path";

    // Without room even for the name, the name stays whole behind the ellipsis.
    EXPECT_EQ(std::string(TPicFrame::FitCaption(GString((folder + name).c_str()), GString(rest.c_str()), 10,
                                                [&](const GString& t) { return width(t.c_str()); })
                              .c_str()),
              "..." + name + rest);
}

TEST_F(PicFrameTest, SmallPictureIsCentredOnTheViewBackground)
{
    TPicFrame f(nullptr, gradientPicture(100, 80), nullptr);
    showFrame(f);
    const GSize client = f.GetSkinClientSize();
    EXPECT_EQ(f.scrollX(), (100 - client.width) / 2);
    const GPoint corner = f.PictureToView(GPoint(0, 0));
    EXPECT_EQ(shown(f, corner.x, corner.y), colourAt(0, 0));
    EXPECT_EQ(shown(f, corner.x - 1, corner.y), 0x777777u);
}

TEST_F(PicFrameTest, WheelZoomKeepsThePointUnderThePointer)
{
    TPicFrame f(nullptr, gradientPicture(2000, 1500), nullptr);
    showFrame(f);
    f.ScrollTo(GPoint(500, 400));
    const GPoint pointer(100, 80);
    const GPoint under = f.ViewToPicture(pointer);
    pmtest::wheel(f, at(f, pointer.x, pointer.y), 120);
    EXPECT_DOUBLE_EQ(f.GetZoom(), 1.3);
    EXPECT_EQ(f.ViewToPicture(pointer), under);
    pmtest::wheel(f, at(f, pointer.x, pointer.y), -120);
    EXPECT_NEAR(f.GetZoom(), 1.0, 1e-12);
    EXPECT_EQ(f.ViewToPicture(pointer), under);
    f.SetZoom(0.1, false);
    pmtest::wheel(f, at(f, pointer.x, pointer.y), -120);
    EXPECT_EQ(f.GetZoom(), 0.1);
}

TEST_F(PicFrameTest, ScrollRepaintsOnlyTheUncoveredStrip)
{
    PaintRecordingFrame f(nullptr, gradientPicture(2000, 1500), nullptr);
    showFrame(f);
    f.ScrollTo(GPoint(100, 100));
    f.Update();
    (void)shown(f, 0, 0);
    f.painted.clear();
    const GSize client = f.GetSkinClientSize();
    f.ScrollBy(50, 0);
    f.Update();
    ASSERT_EQ(f.painted.size(), 1u);
    EXPECT_EQ(f.painted[0], GRect(client.width - 50, 0, client.width, client.height));
    // Moved and new pixels both show the picture where it now stands.
    for (int x : {0, client.width - 60, client.width - 1})
        EXPECT_EQ(shown(f, x, 10), colourAt(150 + x, 110)) << x;
    EXPECT_EQ(f.GetCentrePoint(), f.ViewToPicture(GPoint(client.width / 2, client.height / 2)));
}

TEST_F(PicFrameTest, ScrollsRoundTheBackBufferKeepThePicture)
{
    // Scrolls that add up past the window's size both ways on both axes: each repaints only its
    // strip, and the window, painted anew from the back buffer, still shows the picture where it
    // stands.
    PaintRecordingFrame f(nullptr, gradientPicture(2000, 1500), nullptr);
    showFrame(f);
    f.ScrollTo(GPoint(300, 300));
    f.Update();
    const GSize client = f.GetSkinClientSize();
    const GPoint steps[] = {{170, 0}, {170, 0}, {170, 0}, {-230, 0}, {-230, 0}, {0, 150},
                            {0, 150}, {0, 150}, {0, -110}, {0, -110}, {90, -60}, {-45, 35}};
    for (const GPoint& d : steps) {
        f.painted.clear();
        const GPoint before(f.scrollX(), f.scrollY());
        f.ScrollBy(d.x, d.y);
        f.Update();
        const int dx = f.scrollX() - before.x, dy = f.scrollY() - before.y;
        ASSERT_EQ(GPoint(dx, dy), d) << "the scroll stays inside its range";
        // (A diagonal scroll's two strips may reach the paint as one rectangle round them.)
        for (const GRect& r : f.painted)
            if (dx == 0 || dy == 0) {
                EXPECT_TRUE(r.right - r.left <= std::abs(dx) || r.bottom - r.top <= std::abs(dy)) << "only the strip repaints";
            }
        f.InvalidateAll();
        f.FlushToScreen();
        for (int y : {0, client.height / 2, client.height - 1})
            for (int x : {0, client.width / 3, client.width - 1})
                ASSERT_EQ(shown(f, x, y), colourAt(f.scrollX() + x, f.scrollY() + y))
                    << x << "," << y << " after " << d.x << "," << d.y;
    }
}

TEST_F(PicFrameTest, ZoomWithResizeFitsThePictureInsideThePanel)
{
    FixedPanel panel(GSize(700, 500));
    TPicFrame f(nullptr, gradientPicture(200, 100), &panel);
    f.SetBounds(0, 0, 300, 300);
    const int fw = f.GetNcWidth(false), fh = f.GetNcHeight(false);
    f.SetZoom(1.5, true);
    EXPECT_EQ(f.Width(), 300 + fw);
    EXPECT_EQ(f.Height(), 150 + fh);
    f.SetZoom(4, true);
    EXPECT_EQ(f.Width(), 700) << "stops at the panel's right edge";
    EXPECT_EQ(f.Height(), 400 + fh);
    f.SetZoom(2, false);
    EXPECT_EQ(f.Width(), 700) << "without resize the size stays";
    f.SetWindowState(swsMaximized);
    f.SetZoom(0.5, true);
    EXPECT_EQ(f.GetSize(), GSize(700, 500)) << "a maximised window keeps its size";
}

TEST_F(PicFrameTest, UpdateViewRepaintsTheChangedArea)
{
    PaintRecordingFrame f(nullptr, gradientPicture(300, 200), nullptr);
    showFrame(f);
    f.ScrollTo(GPoint(0, 0));
    (void)shown(f, 0, 0);
    PM::Picture* p = f.GetPicture();
    p->layer(0)->pixMap(false)->row(20)[10] = 0xFF123456u;
    p->invalidate(ClipRect(10, 20, 11, 21));
    const GPoint w = f.PictureToView(GPoint(10, 20));
    f.painted.clear();
    f.UpdateView();
    EXPECT_TRUE(p->dirtyRect().isEmpty());
    EXPECT_TRUE(f.PendingRect().isEmpty());
    EXPECT_TRUE(f.painted.empty()) << "drawn straight from the back buffer, no window repaint";
    EXPECT_EQ(shown(f, w.x, w.y), 0x123456u);
    EXPECT_EQ(shown(f, w.x + 1, w.y), colourAt(11, 20));

    // Nothing changed: only the pending area is drawn.
    f.UpdateView();
    EXPECT_TRUE(f.PendingRect().isEmpty());
    f.invalidateRect(GRect(-50, -50, 5, 5));
    EXPECT_EQ(f.PendingRect(), GRect(0, 0, 5, 5)) << "kept inside the window";
    f.ClearInvalidRect();
    EXPECT_TRUE(f.PendingRect().isEmpty());
}

TEST_F(PicFrameTest, ToolOverlaysShowOnlyInTheActiveWindow)
{
    TPicFrame f(nullptr, gradientPicture(300, 200), nullptr);
    // A tool's figures belong to the main window's active picture window.
    shell.hooks.activeWindow = [&]() -> PictureWindow* { return &f; };
    showFrame(f);
    f.ScrollTo(GPoint(0, 0));
    (void)shown(f, 0, 0);
    RectOvOb toolFigure, ownFigure;
    toolFigure.setRect(GRect(10, 10, 11, 11));
    toolFigure.setVisible(true);
    ownFigure.setRect(GRect(40, 10, 41, 11));
    ownFigure.setVisible(true);
    tool->figures().push_back(&toolFigure);
    f.AddOverlayObject(&ownFigure);
    const GPoint t = f.PictureToView(GPoint(10, 10)), o = f.PictureToView(GPoint(40, 10));
    auto flushAll = [&] {
        f.InvalidateAll();
        f.FlushToScreen();
    };
    f.SetActive(false);
    flushAll();
    EXPECT_EQ(shown(f, t.x - 1, t.y - 1), colourAt(9, 9)) << "another window is active";
    EXPECT_NE(shown(f, o.x - 1, o.y - 1), colourAt(39, 9)) << "the window's own overlay is drawn";
    f.SetActive(true);
    flushAll();
    EXPECT_NE(shown(f, t.x - 1, t.y - 1), colourAt(9, 9));
    f.RemoveOverlayObject(&ownFigure);
    tool->figures().clear();
    f.FlushToScreen();
    EXPECT_EQ(shown(f, o.x - 1, o.y - 1), colourAt(39, 9)) << "removing repaints where it stood";
}

TEST_F(PicFrameTest, OutlineAnimatesOnlyWithSelectionOrObject)
{
    TPicFrame f(nullptr, gradientPicture(300, 200), nullptr);
    showFrame(f);
    f.OutlineTick();
    EXPECT_EQ(f.OutlinePhase(), 0) << "nothing to outline";
    ASSERT_TRUE(f.GetPicture()->selection()->selectRect(SelNew, GRect(10, 10, 50, 40), 0));
    // The outline runs along the selection's edge in black and white; switched off, the picture shows.
    const GPoint edge = f.PictureToView(GPoint(20, 10));
    f.InvalidateAll();
    f.FlushToScreen();
    const unsigned ant = shown(f, edge.x, edge.y);
    EXPECT_TRUE(ant == 0u || ant == 0xFFFFFFu) << ant;
    f.SetShowOutline(false);
    f.InvalidateAll();
    f.FlushToScreen();
    EXPECT_EQ(shown(f, edge.x, edge.y), colourAt(20, 10));
    f.SetShowOutline(true);
    f.OutlineTick();
    f.OutlineTick();
    EXPECT_EQ(f.OutlinePhase(), 2);

    pmtest::TestClock clock;
    f.SetActive(false);
    clock.advance(600);
    EXPECT_EQ(f.OutlinePhase(), 2) << "stopped while inactive";
    f.SetActive(true);
    clock.advance(450);
    EXPECT_EQ(f.OutlinePhase(), 5) << "every 150 ms while active";
}

// A disc-layout background shows the layout's element over the picture while the window's
// foreground button is down; a click on the button (not the tool) switches it.
TEST_F(PicFrameTest, ForegroundButtonShowsTheDiscLayoutElement)
{
    std::unique_ptr<PM::Picture> source(gradientPicture(200, 150));
    // The element: a red square, the rest transparent.
    PM::Picture element(GSize(200, 150));
    element.layer(0)->pixMap(false)->fill(uint32_t(0));
    element.layer(0)->pixMap(false)->fillRect(GRect(40, 40, 80, 80), 0xFFFF0000u);
    TPicFrame f(nullptr, new PM::DVDLayoutBackgroundPicture(*source, element), nullptr);
    showFrame(f);
    auto check = [&](bool shownElement, const char* when) {
        const GPoint in = f.PictureToView(GPoint(60, 60));
        const GPoint beside = f.PictureToView(GPoint(100, 100));
        EXPECT_EQ(shown(f, in.x, in.y), shownElement ? 0xFF0000u : colourAt(60, 60)) << when;
        EXPECT_EQ(shown(f, beside.x, beside.y), colourAt(100, 100)) << when;
    };
    check(true, "starts shown");
    press(f, 14, 14);
    release(f, 14, 14);
    check(false, "first click");
    press(f, 14, 14);
    release(f, 14, 14);
    check(true, "second click");
    EXPECT_EQ(tool->count("down"), 0) << "the button takes the clicks";
    // Composited into the back buffer too, and at zooms that average.
    f.SetZoom(0.5, false);
    f.RenderPicture(GRect(f.GetSkinClientSize()));
    f.InvalidateAll();
    f.FlushToScreen();
    const GPoint in = f.PictureToView(GPoint(60, 60));
    EXPECT_EQ(shown(f, in.x, in.y), 0xFF0000u);
}

TEST_F(PicFrameTest, OtherPicturesHaveNoForegroundButton)
{
    std::unique_ptr<PM::Picture> source(gradientPicture(200, 150));
    PM::Picture* pictures[] = {gradientPicture(200, 150), new PM::DVDLayoutAlphaPicture(*source)};
    for (PM::Picture* p : pictures) {
        TPicFrame f(nullptr, p, nullptr);
        showFrame(f);
        tool->log.clear();
        press(f, 14, 14);
        release(f, 14, 14);
        EXPECT_EQ(tool->count("down"), 1) << int(p->kind());
    }
}
