// The tool modes and their service: the list, the queries, switching and the helpers.
#include "canvas/tools/SelFormToolMode.h"
#include "canvas/tools/SelLassoToolMode.h"
#include "canvas/tools/TextToolMode.h"
#include "canvas/tools/PaintToolMode.h"
#include "canvas/tools/ToolModeSrv.h"
#include "canvas/brush/Brush.h"
#include "model/picture/Layer.h"
#include "model/undo/ModalSession.h"
#include "tests/canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace canvastest;

TEST(ToolModeSrv, EveryModeWithItsIdGroupNameAndQueries)
{
    // The guard's hooks are set per test; here only their defaults are used while the service
    // builds every mode.
    ShellHooksGuard guard;
    ToolModeSrv srv;
    // Each row gives one mode's expected group, name and query answers; autoScrollLeft is the
    // answer autoScroll(true) must give.
    struct Row {
        ToolModeID id;
        uint8_t group;
        const char* name;
        bool brush, threshold, captures, autoScrollLeft;
    };
    const Row rows[] = {
        {tmMover, 1, "Mover", false, true, true, true},
        {tmHand, 0, "", false, false, true, true},
        {tmZoom, 0, "Zoom", false, false, true, true},
        {tmSelForm, 4, "SelRect", false, false, true, true},
        {tmSelLasso, 4, "SelLasso", false, false, false, false},
        {tmSelPaint, 4, "SelPaint", true, false, true, false},
        {tmMagicWand, 4, "MagicWand", false, false, true, true},
        {tmCrop, 1, "Crop", false, false, true, true},
        {tmText, 0, "Text", false, false, true, true},
        {tmGradient, 2, "Gradient", false, false, true, true},
        {tmPaint, 2, "Paint", true, false, true, false},
        {tmPen, 2, "Pen", true, false, true, false},
        {tmPipette, 0, "Pipette", false, false, true, true},
        {tmHorizon, 1, "Horizon", false, false, true, true},
        {tmFloodFill, 2, "FloodFill", false, false, true, true},
        {tmRedEyes, 3, "RedEyes", true, false, true, false},
        {tmSmooth, 3, "Smooth", true, false, true, false},
        {tmSharpen, 3, "Sharpen", true, false, true, false},
        {tmClone, 3, "Clone", true, false, true, false},
        {tmWhiteBalance, 0, "WhiteBalance", false, false, true, true},
    };
    // The count check and the lookup of every row together tie the table to the service: a mode
    // added to or dropped from the service fails here until the table follows.
    EXPECT_EQ(srv.modes().size(), std::size(rows));
    for (const Row& r : rows) {
        ToolMode* m = srv.mode(r.id);
        ASSERT_NE(m, nullptr) << int(r.id);
        EXPECT_EQ(m->id(), r.id);
        EXPECT_EQ(m->group(), r.group) << r.name;
        EXPECT_EQ(std::string(m->name().c_str()), r.name);
        EXPECT_EQ(m->usesBrush(), r.brush) << r.name;
        EXPECT_EQ(m->usesDragThreshold(), r.threshold) << r.name;
        EXPECT_EQ(m->capturesMouse(), r.captures) << r.name;
        EXPECT_EQ(m->autoScroll(true), r.autoScrollLeft) << r.name;
        // Only rows of group 4 are expected to count as selection modes, so the group number and
        // isSelectionMode must agree.
        EXPECT_EQ(srv.isSelectionMode(r.id), r.group == 4) << r.name;
        // Every mode allows the space-bar hand at start; the text tool turns this off only while
        // it edits, as the last test shows.
        EXPECT_TRUE(m->allowsSpaceHand());
    }
    // The casts rely on the service keeping these concrete types under these ids; each name
    // follows its variant, shape 1 renaming the form tool and the magnetic flag renaming the
    // lasso.
    static_cast<SelFormToolMode*>(srv.mode(tmSelForm))->setShape(1);
    EXPECT_EQ(std::string(srv.mode(tmSelForm)->name().c_str()), "SelEllipse");
    static_cast<SelLassoToolMode*>(srv.mode(tmSelLasso))->setMagnetic(true);
    EXPECT_EQ(std::string(srv.mode(tmSelLasso)->name().c_str()), "SelMagnLasso");

    const std::pair<ToolModeID, int> effects[] = {{tmPaint, 36}, {tmPen, 36}, {tmRedEyes, 38},
                                                  {tmSmooth, 15}, {tmSharpen, 13}, {tmClone, 34}};
    // Each brush-using painting mode reports a fixed effect id; the paint and pen modes share one.
    for (auto [id, fx] : effects)
        EXPECT_EQ(static_cast<PaintToolMode*>(srv.mode(id))->effectId(), fx) << int(id);
}

TEST(ToolModeSrv, CurrentTemporaryAndActivation)
{
    ShellHooksGuard guard;
    ToolModeSrv srv;
    // A new service has no mode set, so neither query finds one.
    EXPECT_EQ(srv.current(false), nullptr);
    EXPECT_EQ(srv.current(true), nullptr);

    srv.setMode(tmZoom);
    EXPECT_EQ(srv.current(false), srv.mode(tmZoom));
    // current(true) prefers the temporary mode while one is set; current(false) keeps giving the
    // mode last set.
    srv.setTemporaryMode(tmHand);
    EXPECT_EQ(srv.current(true), srv.mode(tmHand));
    EXPECT_EQ(srv.current(false), srv.mode(tmZoom));
    // setMode changes only the underlying mode, so the temporary hand stays on top until it is
    // cleared.
    srv.setMode(tmCrop);
    EXPECT_EQ(srv.current(true), srv.mode(tmHand)) << "switching keeps the temporary mode";
    srv.clearTemporaryMode();
    // Once cleared, current(true) falls back to the mode last set, crop, not the zoom that was
    // current when the hand came.
    EXPECT_EQ(srv.current(true), srv.mode(tmCrop));
}

TEST(ToolModeSrv, LassoScrollsOnlyWhileItsSessionRuns)
{
    ShellHooksGuard guard;
    PM::Picture p(GSize(20, 20));
    FakeWindow w(&p);
    // The lasso finds its picture through the active-window hook, so the hook must point at w
    // before autoScroll is asked.
    guard.hooks.activeWindow = [&w]() -> PictureWindow* { return &w; };
    SelLassoToolMode lasso;
    // No modal session runs yet, so autoScroll(false) is false.
    EXPECT_FALSE(lasso.autoScroll(false));
    // A minimal modal session of kind 9 whose start succeeds and whose finish gives no action.
    struct Lasso : PM::ModalSession {
        uint8_t kind() const override { return 9; }
        bool start() override { return true; }
        GString caption() const override { return "lasso"; }
        PictureAction* finish(bool, bool) override { return nullptr; }
    };
    // The default session is started first, then the modal one on top of it.
    ASSERT_TRUE(p.startDefaultSession());
    ASSERT_TRUE(p.startModalSession(new Lasso));
    // While that session runs autoScroll(false) turns true, and autoScroll(true) stays false as in
    // the service table's lasso row.
    EXPECT_TRUE(lasso.autoScroll(false));
    EXPECT_FALSE(lasso.autoScroll(true));
}

TEST(ToolMode, PositionTextAndSnapping)
{
    // The text is the point in parentheses after two leading spaces.
    EXPECT_EQ(std::string(ToolMode::positionText(GPoint(3, 7)).c_str()), "  (3,7)");
    PM::Picture p(GSize(20, 20));
    FakeWindow w(&p, 4.0);
    // Picture x 10 lies at window x 40; 3 pixels right of it is nearer to x 11 at window 44.
    EXPECT_EQ(ToolMode::snapToPixelCorner(w, GPoint(43, 40), GPoint(10, 10)), GPoint(11, 10));
    // At scale 4, window 41 is 1 past picture x 10's corner at 40 and 3 short of 44, so the point
    // stays at (10,10).
    EXPECT_EQ(ToolMode::snapToPixelCorner(w, GPoint(41, 41), GPoint(10, 10)), GPoint(10, 10));
    // Window 79 is nearer corner 20 at 80, but a 20-pixel picture ends at 19, so the result is
    // held at (19,19).
    EXPECT_EQ(ToolMode::snapToPixelCorner(w, GPoint(79, 79), GPoint(19, 19)), GPoint(19, 19)) << "kept inside";
}

TEST(ToolMode, PickObjectMakesTheTopmostObjectCurrent)
{
    PM::Picture p(GSize(100, 100));
    auto* lower = new PM::Object(GPoint(10, 10), GSize(50, 50), &p);
    auto* upper = new PM::Object(GPoint(40, 40), GSize(50, 50), &p);
    // Inserted at -1, the objects become layers 1 and 2, as the rows' current indexes show.
    ASSERT_TRUE(p.insertLayer(lower, -1));
    ASSERT_TRUE(p.insertLayer(upper, -1));
    struct Row {
        GPoint at;
        PM::Object* picked;
        int current;
    } rows[] = {
        {GPoint(45, 45), upper, 2}, {GPoint(15, 15), lower, 1}, {GPoint(59, 59), upper, 2},
        {GPoint(60, 39), nullptr, 0}, {GPoint(90, 90), nullptr, 0},
    };
    // The lower object covers 10 to 59 and the upper 40 to 89 on both axes, so (45,45) and (59,59)
    // pick the upper, (15,15) the lower, and (60,39) lies just outside both; a miss sets the
    // current layer index to 0.
    for (const Row& r : rows) {
        EXPECT_EQ(ToolMode::pickObject(&p, r.at), r.picked) << r.at.x << "," << r.at.y;
        EXPECT_EQ(p.currentLayerIndex(), r.current) << r.at.x << "," << r.at.y;
    }
    // A null picture gives null rather than a pick.
    EXPECT_EQ(ToolMode::pickObject(nullptr, GPoint(1, 1)), nullptr);
}

TEST(ToolMode, BrushesAndEditing)
{
    ShellHooksGuard guard;
    int shown = 0;
    // The hook counts how often the tool shows a brush.
    guard.hooks.showBrush = [&](PM::Brush*) { ++shown; };
    ToolModeSrv srv;
    ToolMode* paint = srv.mode(tmPaint);
    BrushParams params;
    params.size = 3;
    params.tipSize = 1;
    const uint8_t dot = 255;
    // A one-pixel tip whose single byte is 255.
    auto* brush = new PM::Brush(params, &dot, "dot");
    paint->setBrush(brush);
    // Setting the same brush again is ignored, so the hook fires only once.
    paint->setBrush(brush);
    EXPECT_EQ(shown, 1) << "the same brush again changes nothing";
    EXPECT_EQ(paint->brush(), brush);
    ASSERT_EQ(paint->overlays().size(), 2u) << "the brush outline and the line of the line style";

    // The subclass exposes the protected beginEditing so the test can start an edit without a
    // mouse click.
    struct Editor : TextToolMode {
        void open() { beginEditing(); }
    } text;
    EXPECT_TRUE(text.allowsSpaceHand());
    text.open();
    EXPECT_FALSE(text.allowsSpaceHand()) << "the space bar types while a text is edited";
}
