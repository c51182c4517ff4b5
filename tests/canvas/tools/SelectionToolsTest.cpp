// The form selection, the selection brush and the magic wand in a real picture window: the status
// text while dragging, the selection after the release, the clipboard of a gift-card editor
// picture, and presses on objects.
#include "canvas/brush/Brush.h"
#include "canvas/brush/BrushSrv.h"
#include "canvas/tools/SelFormToolMode.h"
#include "canvas/tools/SelMagicWandToolMode.h"
#include "canvas/tools/SelPaintToolMode.h"
#include "model/picture/EditorPictures.h"
#include "model/pixels/Selection.h"
#include "platform/win32/CopyData.h"
#include "tests/canvas/frame/FrameTestSupport.h"
#include "tests/canvas/tools/ShippedBrushes.h"
#include "tests/support/TestSupport.h"
#include "libs/GUI/GcEdit.h"
#include "toolpanels/SelToolPanels.h"

#include <QClipboard>
#include <cstring>
#include <functional>
#include <vector>
#include <QGuiApplication>
#include <QTest>

using namespace frametest;

namespace {

class SelectionTools : public ShippedBrushes, public FrameTest {
protected:
    // The fixture is built over a 600 by 400 gradient picture. ShippedBrushes is the first base,
    // so the brush templates are loaded before the frame and tool modes are built and removed
    // after them. Tests that paint with the selection brush check loaded first.
    SelectionTools() : frame(nullptr, gradientPicture(600, 400), nullptr)
    {
        // Each status text the shell shows is kept in status, so drag can take a copy of the text
        // shown while the shape is being sized.
        shell.hooks.showStatus = [this](const GString& t) { status = t.c_str(); };
        // The fixture's recording tool stood in for the form selection.
        delete tools.exchangeMode(new SelFormToolMode);
        tool = nullptr;
        showFrame(frame);
        EXPECT_TRUE(picture()->startDefaultSession());
    }
    PM::Picture* picture() { return frame.GetPicture(); }
    Selection& selection() { return *picture()->selection(); }
    // Reads every mask byte row by row and counts each non-zero byte once, so partly covered edge
    // pixels count as selected. For example, an 11 by 11 rectangle gives 121.
    int selectedCount()
    {
        int n = 0;
        for (int y = 0; y < selection().height(); ++y)
            for (int x = 0; x < selection().width(); ++x)
                n += selection().row(y)[x] != 0;
        return n;
    }
    ClipRect bounds() { return selection().bounds(); }
    // A drag between picture points, with the keyboard modifiers held throughout.
    void drag(TPicFrame& f, GPoint from, GPoint to, Qt::MouseButton b = Qt::LeftButton,
              Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The mouse events are placed in window coordinates, so the picture points are converted
        // to view points first.
        const GPoint a = f.pictureToView(from), z = f.pictureToView(to);
        // Integer halves of the two view points give one intermediate move. For example, a drag
        // from (10,10) to (20,20) at 1:1 passes through (15,15) before reaching the end.
        const GPoint mid((a.x + z.x) / 2, (a.y + z.y) / 2);
        pmtest::mousePress(f, at(f, a.x, a.y), b, mods);
        // Both moves carry no button but keep the same modifiers, so Ctrl stays held while the
        // shape is being sized.
        for (GPoint p : {mid, z})
            QTest::mouseEvent(QTest::MouseMove, pmtest::windowOf(f), Qt::NoButton, mods,
                              pmtest::inWindow(f, at(f, p.x, p.y)));
        // The status is copied before the release, while it still shows the size of the drag in
        // progress. What the release shows afterwards is not checked.
        lastStatus = status;
        pmtest::mouseRelease(f, at(f, z.x, z.y), b, mods);
    }

    TPicFrame frame;
    std::string status, lastStatus;
};

} // namespace

TEST_F(SelectionTools, RectanglesAsDragged)
{
    tools.setMode(tmSelForm);
    struct Case {
        const char* what;
        GPoint from, to;
        bool ctrl;
        ClipRect selected;
        const char* status;
    };
    // Right and bottom are exclusive. Down-right from (10,10) to (20,20) includes pixel 20, so the
    // rectangle ends at 21 and the size is 21-10=11. Up-left leaves out the anchor's pixel and
    // ends at 20, with a size of 10. With Ctrl, (10,10) to (40,20) uses the longer side, 31, for
    // both, giving (41,41). With no height, (40,40) to (70,40) squares upward to top 10, shown as
    // 31 wide and 30 tall.
    const Case cases[] = {
        {"down right includes the end pixel", {10, 10}, {20, 20}, false, {10, 10, 21, 21},
         "(10,10)->(21,21)  [11,11] CTRL for square shape"},
        {"up left stops before the anchor's pixel", {20, 20}, {10, 10}, false, {10, 10, 20, 20},
         "(20,20)->(10,10)  [10,10] CTRL for square shape"},
        {"Ctrl squares to the longer side", {10, 10}, {40, 20}, true, {10, 10, 41, 41},
         "(10,10)->(41,41)  [31,31] CTRL for square shape"},
        {"Ctrl with no height squares upward", {40, 40}, {70, 40}, true, {40, 10, 71, 40},
         "(40,40)->(71,10)  [31,30] CTRL for square shape"},
    };
    for (const Case& c : cases) {
        drag(frame, c.from, c.to, Qt::LeftButton, c.ctrl ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_EQ(lastStatus, c.status) << c.what;
        const ClipRect b = bounds();
        EXPECT_EQ(std::vector<int>({b.left, b.top, b.right, b.bottom}),
                  std::vector<int>({c.selected.left, c.selected.top, c.selected.right, c.selected.bottom}))
            << c.what;
        // The count equals the area only if the previous case's pixels were dropped. For example,
        // it is 11*11=121 after the first case, so each drag replaces the selection rather than
        // adding to it.
        EXPECT_EQ(selectedCount(), c.selected.width() * c.selected.height()) << c.what << ": a new selection each time";
    }
}

TEST_F(SelectionTools, EllipsesLinesAndModes)
{
    // The form mode is fetched from the tool set so its shape and panel can be changed. The cast
    // expects the mode registered for tmSelForm to be a SelFormToolMode.
    auto& form = *dynamic_cast<SelFormToolMode*>(tools.mode(tmSelForm));
    tools.setMode(tmSelForm);
    // Shape 1 draws ellipses, and the status hint then offers a circle where rectangles offer a
    // square.
    form.setShape(1);
    drag(frame, {50, 50}, {60, 55});
    EXPECT_NE(lastStatus.find("CTRL for circular shape"), std::string::npos);
    // Centred on the anchor, reaching to the other corner: inside (39, 44)-(61, 56).
    const ClipRect e = bounds();
    EXPECT_GE(e.left, 39);
    EXPECT_GE(e.top, 44);
    EXPECT_LE(e.right, 61);
    EXPECT_LE(e.bottom, 56);
    // These two checks also rule out a much smaller ellipse: the left edge must be at most 41 and
    // the right edge at least 59. That keeps the horizontal radius near the 10 pixels dragged.
    EXPECT_LE(e.left, 41);
    EXPECT_GE(e.right, 59);
    // The anchor is the ellipse's centre, so pixel (50,50) is fully selected.
    EXPECT_EQ(selection().row(50)[50], 255);

    form.setShape(0);
    // Style 2, pressed and released at one point, selects a band across the whole width. Selection
    // mode 1 adds that band to the ellipse instead of replacing it.
    form.panel().setStyle(0, 2);
    form.panel().setSelectionMode(1);
    drag(frame, {300, 100}, {300, 100});
    EXPECT_EQ(selection().row(50)[50], 255) << "added to the ellipse";
    // The band runs from row 100 to row 180 inclusive, 81 rows. Rows 99 and 181 stay clear at the
    // last column, 599.
    for (int y : {99, 100, 180, 181})
        EXPECT_EQ(selection().row(y)[599], y >= 100 && y <= 180 ? 255 : 0) << "row " << y;
    EXPECT_EQ(selection().row(140)[0], 255) << "the whole width";

    form.panel().setStyle(0, 0);
    // Mode 2 subtracts. The rectangle (0,120) to (599,129) includes its end pixel, so it covers
    // rows 120 to 129. Row 125 is cleared and row 130 keeps the band.
    form.panel().setSelectionMode(2);
    drag(frame, {0, 120}, {599, 129});
    EXPECT_EQ(selection().row(125)[300], 0) << "subtracted";
    EXPECT_EQ(selection().row(130)[300], 255);
}

TEST_F(SelectionTools, AGiftCardEditorCopiesTheFrame)
{
    // A second frame holds a 300 by 200 gift-card editor picture. The fixture's tool set drives it
    // like the main frame.
    TPicFrame editor(nullptr, new PM::GcEditorPicture(GSize(300, 200)), nullptr);
    showFrame(editor);
    tools.setMode(tmSelForm);
    drag(editor, {10, 10}, {20, 20});
    // The clipboard holds the selected rectangle as left,top,right,bottom, with the same exclusive
    // right and bottom as in RectanglesAsDragged.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "10,10,21,21");
}

TEST_F(SelectionTools, ATemplateEditorHearsTheDrawnRectangleOnThePicture)
{
    pmtest::ScratchDir scratch;
    // For this test only, XDG_RUNTIME_DIR points at the scratch directory, so the receiver runs
    // against it.
    pmtest::ScopedEnv runtime{"XDG_RUNTIME_DIR", scratch.path()};
    std::vector<std::vector<std::int32_t>> heard;
    // Only messages with the selection-rectangle code and at least 16 bytes, four 32-bit values,
    // are recorded. Every message is still answered with 1.
    pmwin32::CopyDataReceiver host(0x4D21, [&heard](const pmwin32::CopyDataMessage& m) {
        if (m.code == PM::TemplateEditorPicture::kSelectionRect && m.size >= 16) {
            std::vector<std::int32_t> r(4);
            std::memcpy(r.data(), m.data, 16);
            heard.push_back(r);
        }
        return 1u;
    });
    // With no listening receiver no rectangle could arrive, so the test stops here.
    ASSERT_TRUE(host.isListening());
    auto* form = new PM::TemplateEditorPicture(GSize(300, 200));
    // The picture is given the same window id, 0x4D21, that the receiver listens on.
    form->setHostWindow(0x4D21);
    TPicFrame editor(nullptr, form, nullptr);
    showFrame(editor);
    ASSERT_TRUE(form->startDefaultSession());
    tools.setMode(tmSelForm);
    struct Case {
        GPoint from, to;
        std::vector<std::int32_t> rect;
    };
    // The reported rectangle matches the selection bounds. For example, (250,150) to (299,199)
    // includes the corner pixel, so it ends at 300,200, exactly the picture's size, and nothing is
    // cut.
    const Case cases[] = {
        {{10, 10}, {20, 20}, {10, 10, 21, 21}},
        {{20, 20}, {10, 10}, {10, 10, 20, 20}},   // up and left: corner to corner, as selected
        {{250, 150}, {299, 199}, {250, 150, 300, 200}},
    };
    for (const Case& c : cases) {
        heard.clear();
        drag(editor, c.from, c.to);
        // Exactly one message arrives per drag, not one per move.
        ASSERT_EQ(heard.size(), 1u) << c.from.x << "," << c.from.y;
        EXPECT_EQ(heard[0], c.rect) << c.from.x << "," << c.from.y;
    }
    // Dragged past the picture's edge, the rectangle is cut at it.
    heard.clear();
    tools.setMode(tmSelForm);
    auto& shape = *dynamic_cast<SelFormToolMode*>(tools.mode(tmSelForm));
    shape.panel().setStyle(0, 2);   // "Line(s)": the whole width and more
    drag(editor, {40, 190}, {40, 190});
    ASSERT_EQ(heard.size(), 1u);
    // A band at row 190 would run past the 200-row picture, so the rectangle heard is cut to
    // (0,190,300,200).
    EXPECT_EQ(heard[0], (std::vector<std::int32_t>{0, 190, 300, 200}));
}

TEST_F(SelectionTools, TheBrushClearsAddsAndSubtracts)
{
    // The brush tests need the shipped templates to be loaded, and stop here if they are not.
    ASSERT_TRUE(loaded);
    auto& brush = *dynamic_cast<SelPaintToolMode*>(tools.mode(tmSelPaint));
    tools.setMode(tmSelPaint);
    // A 50 by 50 selection at the origin, with its bounds updated, is in place before the stroke,
    // so the test can see it go.
    ASSERT_TRUE(selection().selectRect(0, GRect(0, 0, 50, 50), 0));
    selection().updateBounds();
    // New mode, left button: the old selection goes at the press.
    drag(frame, {200, 200}, {260, 200});
    EXPECT_EQ(selection().row(10)[10], 0);
    EXPECT_EQ(selection().row(200)[230], 255);
    EXPECT_FALSE(picture()->selection(true)) << "the kept copy is dropped at the release";
    // The right button keeps the selection and subtracts the stroke.
    drag(frame, {230, 170}, {230, 230}, Qt::RightButton);
    EXPECT_EQ(selection().row(200)[230], 0);
    // Pixel (205,200) lies 25 pixels left of the subtracting stroke and keeps the first stroke's
    // selection.
    EXPECT_EQ(selection().row(200)[205], 255);
    // The right button subtracts without changing the panel's selection mode, which stays 0.
    EXPECT_EQ(brush.panel().selectionMode(), 0);
    // The stroke's points are gone after the release.
    EXPECT_EQ(picture()->stroke().size(), 0u);
}

TEST_F(SelectionTools, ABrushLineStartedOnAnObjectSelectsUnderThePointer)
{
    ASSERT_TRUE(loaded);
    // The object covers x 300 to 359 and y 50 to 109, so the line from (320,80) to (400,80) leaves
    // it at x 360.
    auto* object = new PM::Object(GPoint(300, 50), GSize(60, 60), picture());
    object->fill(GColor(0, 255, 0, 255));
    ASSERT_TRUE(picture()->insertLayer(object, 0));
    frame.InvalidateAll();
    auto& brush = *dynamic_cast<SelPaintToolMode*>(tools.mode(tmSelPaint));
    tools.setMode(tmSelPaint);
    // Line style 1 is not free-hand: the cursor test below shows it starts no repeated dabs.
    brush.panel().setLineStyle(1);
    // A copy of the object's 60*60 pixels, four bytes each, taken to show that the stroke changes
    // only the selection mask.
    const std::vector<uint8_t> objectBefore(object->pixMap(false)->bytes(),
                                            object->pixMap(false)->bytes() + 60 * 60 * 4);
    // From inside the object out across its right edge onto the background.
    drag(frame, {320, 80}, {400, 80});
    EXPECT_EQ(picture()->undoActionName(), GString("Mask with brush"));
    // Columns 359 and 360 are the object's last column and the first background column, so the
    // line is selected on both sides of the edge.
    for (int x : {320, 340, 359, 360, 380, 400})
        EXPECT_EQ(selection().row(80)[x], 255) << x << ": selected where the line ran";
    EXPECT_EQ(selection().row(30)[20], 0) << "nothing where the line lies in the object's own pixels";
    const ClipRect b = bounds();
    // The bounds may reach past the line's endpoints only by the brush's work size.
    EXPECT_GE(b.left, 320 - brush.brush()->workSize());
    EXPECT_LE(b.right, 400 + brush.brush()->workSize());
    EXPECT_EQ(std::vector<uint8_t>(object->pixMap(false)->bytes(), object->pixMap(false)->bytes() + 60 * 60 * 4),
              objectBefore)
        << "the object's pixels stay";
    // One undo must clear the whole line, so the line is filed as a single step.
    ASSERT_TRUE(picture()->undo());
    EXPECT_EQ(selectedCount(), 0) << "undo takes the whole line back";
}

TEST_F(SelectionTools, TheWandSelectsLikeColoursOrPicksAnObject)
{
    // A uniform square in the gradient picture.
    for (int y = 100; y < 150; ++y)
        for (int x = 100; x < 150; ++x)
            picture()->background()->pixMap(false)->row(y)[x] = 0xFF0000FFu;
    auto* object = new PM::Object(GPoint(300, 50), GSize(60, 60), picture());
    object->fill(GColor(0, 255, 0, 255));
    ASSERT_TRUE(picture()->insertLayer(object, 0));
    frame.InvalidateAll();
    tools.setMode(tmMagicWand);
    auto& wand = *dynamic_cast<SelMagicWandToolMode*>(tools.mode(tmMagicWand));
    // Each tolerance edit is set to 0, so only the square's exact colour is taken and the
    // surrounding gradient does not join the selection.
    for (GcNumEdit* edit : wand.panel().valueEdit)
        (void)edit->setValue(0);
    press(frame, 120, 120);
    release(frame, 120, 120);
    const ClipRect b = bounds();
    // Right and bottom are exclusive: the square 100 to 149 gives bounds (100,100,150,150) and
    // 50*50=2500 pixels.
    EXPECT_EQ(std::vector<int>({b.left, b.top, b.right, b.bottom}), std::vector<int>({100, 100, 150, 150}));
    EXPECT_EQ(selectedCount(), 2500);

    // (320,70) lies inside the object at (300,50) of size 60, so the wand picks the object instead
    // of changing the selection.
    press(frame, 320, 70);
    release(frame, 320, 70);
    EXPECT_EQ(picture()->currentObject(), object);
    EXPECT_EQ(selectedCount(), 2500) << "the selection stays as it was";
}

TEST_F(SelectionTools, EachGestureIsOneNamedStepThatUndoesAndRedoes)
{
    ASSERT_TRUE(loaded);
    auto& form = *dynamic_cast<SelFormToolMode*>(tools.mode(tmSelForm));
    // Copies the mask whole, one byte per pixel, row after row, so two copies compare equal only
    // if every pixel matches.
    auto mask = [this] {
        std::vector<uint8_t> bytes;
        for (int y = 0; y < selection().height(); ++y)
            bytes.insert(bytes.end(), selection().row(y), selection().row(y) + selection().width());
        return bytes;
    };
    struct Case {
        const char* step;
        std::function<void()> gesture;
    };
    // Each case pairs a gesture with the undo name it must be filed under: brush stroke,
    // rectangle, ellipse and wand click.
    const Case cases[] = {
        {"Mask with brush", [&] { tools.setMode(tmSelPaint); drag(frame, {250, 150}, {300, 150}); }},
        {"Rectangle mask", [&] { tools.setMode(tmSelForm); form.setShape(0); drag(frame, {10, 10}, {30, 30}); }},
        {"Round mask", [&] { tools.setMode(tmSelForm); form.setShape(1); drag(frame, {200, 200}, {220, 215}); }},
        {"Magic wand", [&] { tools.setMode(tmMagicWand); press(frame, 120, 120); release(frame, 120, 120); }},
    };
    // Every gesture replaces a selection standing elsewhere, which undo must bring back whole.
    const std::vector<uint8_t> empty = mask();
    // The rectangle 500 to 579 by 20 to 89 is the selection each gesture must replace. Pixel
    // (540,50) lies inside it and must be cleared.
    ASSERT_TRUE(picture()->selectRectangle(0, ClipRect(500, 20, 580, 90), 0));
    const std::vector<uint8_t> before = mask();
    for (const Case& c : cases) {
        c.gesture();
        EXPECT_EQ(picture()->undoActionName(), GString(c.step)) << c.step;
        const std::vector<uint8_t> after = mask();
        EXPECT_NE(after, before) << c.step;
        EXPECT_EQ(selection().row(50)[540], 0) << c.step << ": the old selection went";
        // Undo, redo, then undo again, so every case starts from the same rectangle selection.
        ASSERT_TRUE(picture()->undo()) << c.step;
        EXPECT_EQ(mask(), before) << c.step << ": one step takes the whole gesture back";
        ASSERT_TRUE(picture()->redo()) << c.step;
        EXPECT_EQ(mask(), after) << c.step;
        ASSERT_TRUE(picture()->undo()) << c.step;
    }
    // The one undo left takes back the rectangle itself, leaving the empty mask and nothing more
    // to undo.
    ASSERT_TRUE(picture()->undo());
    EXPECT_EQ(mask(), empty);
    EXPECT_FALSE(picture()->canUndo());
}

TEST_F(SelectionTools, CursorsShowWhereTheToolsActAndTheBrushRefreshesWhileHeld)
{
    ASSERT_TRUE(loaded);
    auto* object = new PM::Object(GPoint(300, 50), GSize(60, 60), picture());
    object->fill(GColor(0, 255, 0, 255));
    ASSERT_TRUE(picture()->insertLayer(object, 0));
    frame.InvalidateAll();
    // For each selection tool, the pointer over the object at (320,70) must show the no-entry
    // cursor and over the background the cross.
    for (ToolModeID id : {tmSelForm, tmMagicWand, tmSelLasso, tmSelPaint}) {
        tools.setMode(id);
        move(frame, 320, 70);
        EXPECT_EQ(CursorId(GetCursor()), unsigned(IDC_NO)) << "over the object, tool " << int(id);
        move(frame, 100, 200);
        EXPECT_EQ(CursorId(GetCursor()), unsigned(IDC_CROSS)) << "over the background, tool " << int(id);
    }

    // The selection brush dabs again at the resting pointer while a button is held, free-hand only.
    auto& brush = *dynamic_cast<SelPaintToolMode*>(tools.mode(tmSelPaint));
    tools.setMode(tmSelPaint);
    // A free-hand press starts repeated dabs at the resting pointer, and the release stops them.
    press(frame, 100, 200);
    EXPECT_TRUE(frame.IsBrushRepeating());
    release(frame, 100, 200);
    EXPECT_FALSE(frame.IsBrushRepeating());
    brush.panel().setLineStyle(1);
    // With line style 1 the press starts no repeat. The release at (120,200) ends the line.
    press(frame, 100, 200);
    EXPECT_FALSE(frame.IsBrushRepeating());
    release(frame, 120, 200);
}
