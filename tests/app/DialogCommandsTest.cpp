// The main window's commands that ask in a dialog first: help and the news panel's help page, the
// vignettes around the current object and the selection, growing and shrinking the selection.
#include "dialogs/picture/TInfoDialogs.h"
#include "dialogs/picture/TPageSizeDialog.h"
#include "dialogs/picture/TRotateDialog.h"
#include "dialogs/picture/TShadowDialog.h"
#include "dialogs/picture/TSizeDialog.h"
#include "dialogs/picture/TVignetteDialog.h"
#include "dialogs/settings/TPrefsDialog.h"
#include "platform/vcl/ComCtrls.h"
#include "ui/Config.h"
#include "ui/GammaTables.h"
#include "libs/GUI/NumberEdit.h"
#include "model/undo/ModalSession.h"
#include "platform/vcl/Grids.h"
#include "ui/controls/DirectionControl.h"
#include "libs/GCL/GModule.h"
#include "libs/GUI/GcEdit.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/MemSrv.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/LinkOpener.h"
#include "platform/vcl/Menus.h"
#include "tests/app/DialogAnswers.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/RecordedBoxes.h"
#include "ui/controls/Histogram.h"

#include <string>
#include <vector>

using namespace mainwintest;

namespace {

// Clicks through the button's host window at a point halfway across and down the button's own
// size, so the click goes through the window's mouse input as a user's would.
void clickButton(GcButton* b) { pmtest::mouseClick(*b->getHost(), TPoint(b->getWidth() / 2, b->getHeight() / 2)); }

// Replaces a number field's value with digits. Only '0' to '9' map to the intended keys, each sent
// as Qt::Key_0 plus its offset, so "150" sends the keys 1, 5 and 0.
void retype(GcNumEdit* field, const std::string& digits)
{
    TWinControl& edit = *field->getEdit();
    // The double-click on the inner edit has to select the old value so the digits replace it. The
    // grow case that types 5 over the start value 10 expects a 5-pixel growth, not 105 clamped to
    // 99.
    pmtest::mouseDoubleClick(edit, TPoint(edit.Width() / 2, edit.Height() / 2));
    for (char c : digits)
        pmtest::keyClick(edit, Qt::Key(Qt::Key_0 + (c - '0')));
}

// What the one-number dialog showed when it came up.
struct Asked {
    // The caption is the form's; the question is its group box's text; the value is the number
    // field's text.
    std::string caption, question, value;
    // Stays -1 until a step fills it, so a step that never ran leaves a value no dialog reports.
    int maximum = -1;
};

// A step that notes the dialog's set-up, types the digits (none: keeps the value) and ends with
// OK, or with Cancel when cancel is set.
ModalScript::Step answerNumber(Asked& asked, std::string digits, bool cancel = false)
{
    // asked is captured by reference and must outlive every run of the step; the tests declare it
    // before the ModalScript. digits and cancel are copied.
    return [&asked, digits, cancel](TForm& f) {
        auto* d = dynamic_cast<TVignetteDialog*>(&f);
        // The step returns void, so a failing ASSERT only leaves the step early. The form then
        // stays modal, and ModalScript closes it with mrAbort after more than 50 polls instead of
        // hanging.
        ASSERT_NE(d, nullptr);
        // Read before anything is typed, so these are the values the dialog came up with.
        asked.caption = d->GetCaption().c_str();
        asked.question = d->GroupBox()->Text();
        asked.value = d->NumberEdit()->getText().c_str();
        asked.maximum = d->NumberEdit()->getMax();
        // Empty digits leave the start value in place, e.g. 10 for the mask dialogs.
        if (!digits.empty())
            retype(d->NumberEdit(), digits);
        // The click ends the modal loop, which lets the menu command that opened the dialog return
        // to the test.
        clickButton(cancel ? d->CancelButton() : d->OkButton());
    };
}

std::uint32_t pixelAt(const PM::Layer& layer, int x, int y)
{
    // Reads the 32-bit ARGB word at column x of row y without a range check, so callers pass
    // points inside the layer. The tests read alpha as bits 24 to 31.
    return layer.pixMap(false)->row(y)[x];
}

// Clicks into the field, selects its text and types the digits over it.
void retypeText(TCustomEdit& field, const std::string& digits)
{
    // The click gives the field focus before Ctrl+A selects its whole text, so the digits
    // overwrite it instead of being inserted.
    pmtest::mouseClick(field, TPoint(field.Width() / 2, field.Height() / 2));
    pmtest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    for (char c : digits)
        pmtest::keyClick(field, Qt::Key(Qt::Key_0 + (c - '0')));
}

} // namespace

// Each test gets a main window fixture whose link opener is redirected into the opened list for
// the test's length.
class DialogCommandsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The previous hook is kept for TearDown. While the test runs, each path given to the link
        // opener is appended to opened, and the hook returns true.
        previousHook = pmvcl::setOpenLinkHook([this](const std::string& path) {
            opened.push_back(path);
            return true;
        });
    }
    void TearDown() override
    {
        // Restored before the base TearDown, the reverse of the order in SetUp.
        pmvcl::setOpenLinkHook(previousHook);
        MainWindowTest::TearDown();
    }
    // A white 100 x 80 picture in a window of w, its selection the rectangle 20,20 - 60,50.
    PM::Picture* pictureWithSelection(TMainForm& w)
    {
        auto* picture = new PM::Picture(GSize(100, 80));
        picture->background()->pixMap(false)->fill(0xFFFFFFFF);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void.
        EXPECT_NE(w.AddPictureWindow(picture), nullptr);
        // The selection is 40 x 30 pixels; the grow and shrink cases count their new bounds from
        // these edges.
        EXPECT_TRUE(picture->selectRectangle(0, ClipRect(20, 20, 60, 50), 0));
        return picture;
    }

    std::vector<std::string> opened;

private:
    pmvcl::OpenLinkHook previousHook;
};

// Only the menu command is counted: after both opens, HelpOpened is 1.
TEST_F(DialogCommandsTest, HelpOpensTheContentsAndTheNewsPanelItsTopic)
{
    auto w = makeWindow();
    const std::string folder = std::string(moduleFolder().c_str()) + "help/";
    // Opening the menu updates which items are enabled before the test checks one.
    w->MenuOpened(Mi::HelpMI);
    ASSERT_TRUE(w->menuItem(Mi::Hilfethemen1)->Enabled);
    w->menuItem(Mi::Hilfethemen1)->Click();
    // Each open appends to opened in call order: the menu gives the contents page, the news panel
    // its topic page.
    w->NewsListener().openHelp();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], folder + "index.htm");
    EXPECT_EQ(opened[1], folder + "8949.htm");
    EXPECT_EQ(usage.counts["HelpOpened"], 1);
}

TEST_F(DialogCommandsTest, GrowAndShrinkAskForAnAmountUpTo99)
{
    struct Case {
        Mi::Id item;
        std::string typed;
        bool cancel;
        const char* question;
        ClipRect bounds;   // the selection's bounds afterwards
        const char* event;
    };
    // Worked bounds: grow by the start value 10 gives 10,10,70,60; by 5 gives 15,15,65,55. Shrink
    // by 10 gives 30,30,50,40. Cancel leaves 20,20,60,50.
    const Case cases[] = {
        {Mi::MaskMaxItem, "", false, "Grow Selection", {10, 10, 70, 60}, "SelGrow"},
        {Mi::MaskMaxItem, "5", false, "Grow Selection", {15, 15, 65, 55}, "SelGrow"},
        // 150 is past the maximum: 99 grows the selection over the whole picture.
        {Mi::MaskMaxItem, "150", false, "Grow Selection", {0, 0, 100, 80}, "SelGrow"},
        {Mi::MaskMinItem, "", false, "Reduce selection", {30, 30, 50, 40}, "SelShrink"},
        {Mi::MaskMinItem, "3", true, "Reduce selection", {20, 20, 60, 50}, nullptr},
    };
    for (const Case& c : cases) {
        // Counts are cleared and a fresh window and picture are made per case, so each case's
        // event is counted alone.
        usage.counts.clear();
        auto w = makeWindow();
        PM::Picture* picture = pictureWithSelection(*w);
        w->MenuOpened(Mi::SelectionMI);
        ASSERT_TRUE(w->menuItem(c.item)->Enabled);
        Asked asked;
        ModalScript script({answerNumber(asked, c.typed, c.cancel)});
        w->menuItem(c.item)->Click();
        // One step ran, so the command opened exactly one modal form. The typed text labels a
        // failure.
        ASSERT_EQ(script.ran(), 1) << c.typed;
        EXPECT_EQ(asked.caption, "Mask");
        EXPECT_EQ(asked.question, c.question);
        // Both mask commands start at 10 and allow at most 99.
        EXPECT_EQ(asked.value, "10");
        EXPECT_EQ(asked.maximum, 99);
        const ClipRect& b = picture->selection()->bounds();
        EXPECT_EQ(b.left, c.bounds.left) << c.question << " " << c.typed;
        EXPECT_EQ(b.top, c.bounds.top) << c.question << " " << c.typed;
        EXPECT_EQ(b.right, c.bounds.right) << c.question << " " << c.typed;
        EXPECT_EQ(b.bottom, c.bounds.bottom) << c.question << " " << c.typed;
        // A cancelled dialog counts neither SelGrow nor SelShrink.
        EXPECT_EQ(usage.counts["SelGrow"] + usage.counts["SelShrink"], c.event ? 1 : 0);
        if (c.event) {
            EXPECT_EQ(usage.counts[c.event], 1);
        }
    }
}

TEST_F(DialogCommandsTest, VignettesFadeTheCurrentObjectOrTheSelection)
{
    // Around the selection: its edge is feathered, its middle stays whole; OK counts the event.
    {
        auto w = makeWindow();
        PM::Picture* picture = pictureWithSelection(*w);
        // Reads the selection's mask value at x, y from its data, row by row with the selection's
        // width as stride; 255 means fully selected.
        const auto selected = [picture](int x, int y) {
            const Selection* s = picture->selection();
            return int(s->data()[std::size_t(y) * std::size_t(s->width()) + std::size_t(x)]);
        };
        // The edge starts fully selected, so a later lower value comes from the vignette.
        ASSERT_EQ(selected(20, 20), 255);
        Asked asked;
        ModalScript script({answerNumber(asked, "")});
        w->MaskVignetteItemClick();
        ASSERT_EQ(script.ran(), 1);
        EXPECT_EQ(asked.caption, "Vignette");
        EXPECT_EQ(asked.question, "Around mask");
        EXPECT_EQ(asked.value, "10");
        // The vignette allows at most 63, unlike the 99 of grow and shrink.
        EXPECT_EQ(asked.maximum, 63);
        EXPECT_LT(selected(20, 20), 200);
        // 40, 35 is the middle of the 20,20 to 60,50 rectangle.
        EXPECT_EQ(selected(40, 35), 255);
        EXPECT_EQ(usage.counts["SelVignette"], 1);
    }
    // Around an object made of the selection: its edge turns transparent, its middle stays.
    {
        usage.counts.clear();
        auto w = makeWindow();
        PM::Picture* picture = pictureWithSelection(*w);
        // The object is made from the selection and becomes current. Its layer index is noted so
        // the layer is looked up again after the command.
        ASSERT_TRUE(picture->createObjectFromSelection());
        ASSERT_NE(picture->currentObject(), nullptr);
        const int index = picture->currentLayerIndex();
        Asked asked;
        ModalScript script({answerNumber(asked, "8")});
        w->ObjVignetteItemClick();
        ASSERT_EQ(script.ran(), 1);
        EXPECT_EQ(asked.question, "Around object");
        PM::Layer* object = picture->layer(index);
        ASSERT_NE(object, nullptr);
        // The corner's alpha is below half; the middle's is almost opaque.
        EXPECT_LT(pixelAt(*object, 0, 0) >> 24, 0x80u);
        const PixMapARGB32* map = object->pixMap(false);
        EXPECT_GT(pixelAt(*object, map->width() / 2, map->height() / 2) >> 24, 0xF0u);
        EXPECT_EQ(usage.counts["ObjVignette"], 1);
    }
    // Without an object or a selection neither command asks.
    {
        usage.counts.clear();
        auto w = makeWindow();
        auto* picture = new PM::Picture(GSize(40, 30));
        ASSERT_NE(w->AddPictureWindow(picture), nullptr);
        // A form that did open would be cancelled at once, so a wrongly shown dialog cannot hang
        // the test. ran() staying 0 proves none was shown.
        ModalScript script({[](TForm& f) { f.SetModalResult(mrCancel); }});
        w->ObjVignetteItemClick();
        w->MaskVignetteItemClick();
        w->MaskMaxItemClick();
        EXPECT_EQ(script.ran(), 0);
        // count() is used instead of operator[], which would insert the key with 0 and so hide
        // whether the command counted anything.
        for (const char* event : {"ObjVignette", "SelVignette", "SelGrow"})
            EXPECT_EQ(usage.counts.count(event), 0u) << event;
    }
}

TEST_F(DialogCommandsTest, ScaleAndCanvasSizeChangeTheActivePictureAfterOk)
{
    // Clears what the dialogs keep from earlier openings, so they start from the picture's values
    // the steps check.
    TSizeDialog::ResetRemembered();
    TPageSizeDialog::ResetRemembered();
    struct Case {
        Mi::Id item;
        ModalScript::Step step;
        GSize size;
        double dpiX, dpiY;
        const char* event;
    };
    const auto scale = [](const char* width, const char* dpiX, bool ok) {
        return [=](TForm& f) {
            auto* d = dynamic_cast<TSizeDialog*>(&f);
            ASSERT_NE(d, nullptr);
            // The width and resolution shown come from the 640 x 480, 96 dpi picture each case
            // makes.
            EXPECT_EQ(d->PixelX()->Text(), "640");
            EXPECT_EQ(d->DpiXEdit()->Text(), "96") << "the picture's resolution";
            retypeText(*d->PixelX(), width);
            retypeText(*d->DpiXEdit(), dpiX);
            clickButton(ok ? d->OkButton() : d->CancelButton());
        };
    };
    // Builds a step that picks the aspect preset with the Down key, may switch to cropping, sets a
    // paper colour and ends with OK or Cancel.
    const auto canvas = [](int preset, bool crop, bool ok) {
        return [=](TForm& f) {
            auto* d = dynamic_cast<TPageSizeDialog*>(&f);
            ASSERT_NE(d, nullptr);
            d->AspectList()->SetFocus();
            // At most 10 presses, so a list that never reaches the preset cannot loop forever.
            for (int i = 0; i < 10 && d->AspectList()->ItemIndex() != preset; ++i)
                pmtest::keyClick(*d->AspectList(), Qt::Key_Down);
            if (crop)
                pmtest::mouseClick(*d->RadioCrop(), TPoint(6, d->RadioCrop()->Height() / 2));
            // Set straight on the dialog, not through a control; the 2:3 case reads this colour
            // back from the added canvas.
            d->PaperColorRGB = 0x0000FF;
            clickButton(ok ? d->OkButton() : d->CancelButton());
        };
    };
    // Scaling 640 x 480 to a width of 320 keeps the aspect, 320 x 240, and sets only the X
    // resolution. Preset 4 with crop gives 640 x 360, 16:9. Preset 5 without crop grows to 640 x
    // 960, 2:3.
    const Case cases[] = {
        {Mi::PicResizeItem, scale("320", "300", true), GSize(320, 240), 300, 96, "PicScale"},
        // A resolution below 10 is raised to 10.
        {Mi::PicResizeItem, scale("100", "5", true), GSize(100, 75), 10, 96, "PicScale"},
        {Mi::PicResizeItem, scale("100", "5", false), GSize(640, 480), 96, 96, nullptr},
        {Mi::PageSizeItem, canvas(4, true, true), GSize(640, 360), 96, 96, "PicPageSize"},
        {Mi::PageSizeItem, canvas(5, false, true), GSize(640, 960), 96, 96, "PicPageSize"},
        {Mi::PageSizeItem, canvas(4, false, false), GSize(640, 480), 96, 96, nullptr},
    };
    for (const Case& c : cases) {
        usage.counts.clear();
        // Reset per case so each canvas case starts from the first preset again.
        TPageSizeDialog::ResetRemembered();
        auto w = makeWindow();
        auto* picture = new PM::Picture(GSize(640, 480));
        picture->setResolution(96, 96);
        ASSERT_NE(w->AddPictureWindow(picture), nullptr);
        w->MenuOpened(Mi::PictureMI);
        ASSERT_TRUE(w->menuItem(c.item)->Enabled);
        ModalScript script({c.step});
        w->menuItem(c.item)->Click();
        ASSERT_EQ(script.ran(), 1);
        EXPECT_EQ(picture->size(), c.size) << c.size.width << "x" << c.size.height;
        EXPECT_DOUBLE_EQ(picture->resolutionX(), c.dpiX);
        EXPECT_DOUBLE_EQ(picture->resolutionY(), c.dpiY);
        EXPECT_EQ(usage.counts["PicScale"] + usage.counts["PicPageSize"], c.event ? 1 : 0);
        if (c.event) {
            EXPECT_EQ(usage.counts[c.event], 1);
        }
        // The canvas added below a picture cut to 16:9 or grown to 2:3 has the paper colour.
        if (c.item == Mi::PageSizeItem && c.size.height == 960) {
            // Row 950 lies in the canvas added below the old 480 rows; the paper colour is stored
            // opaque.
            EXPECT_EQ(pixelAt(*picture->background(), 10, 950), 0xFF0000FFu);
        }
    }
}

TEST_F(DialogCommandsTest, ASizeWhosePictureCannotBeMadeIsRefusedWithAMessage)
{
    TSizeDialog::ResetRemembered();
    TPageSizeDialog::ResetRemembered();
    // The text of the one message box both commands must show.
    const std::string noMemory = "Insufficient memory for selected operation.";
    // 30000 x 30000 is past what a picture may hold.
    for (Mi::Id item : {Mi::PicResizeItem, Mi::PageSizeItem}) {
        // Labels failures with the command under test.
        SCOPED_TRACE(item == Mi::PicResizeItem ? "scale" : "canvas size");
        usage.counts.clear();
        auto w = makeWindow();
        auto* picture = new PM::Picture(GSize(640, 480));
        picture->setResolution(96, 96);
        ASSERT_NE(w->AddPictureWindow(picture), nullptr);
        UndoOptions undoOff;
        undoOff.enabled = false;
        ASSERT_TRUE(picture->setUndoOptions(undoOff));
        ASSERT_TRUE(picture->selectRectangle(0, ClipRect(10, 10, 50, 40), 0));
        PixMapARGB32* map = picture->background()->pixMap(false);
        // Every pixel gets its own value: x in the low 12 bits (x below 4096) and y shifted by 12,
        // so a moved or changed pixel shows. E.g. 3, 2 gives 0xFF002003.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                map->row(y)[x] = 0xFF000000u | std::uint32_t(y) << 12 | std::uint32_t(x);
        // Copies the background as width times height words, so the maps before and after can be
        // compared whole.
        auto pixelsNow = [picture] {
            const PixMapARGB32* m = picture->background()->pixMap(false);
            return std::vector<std::uint32_t>(m->data(), m->data() + size_t(m->width()) * size_t(m->height()));
        };
        const std::vector<std::uint32_t> pixels = pixelsNow();
        pmtest::RecordedBoxes boxes;
        bool stayedOpen = false;
        // One step serves both dialogs; only where their width, height and button fields are
        // differs.
        ModalScript script({[&](TForm& f) {
            TCustomEdit *width = nullptr, *height = nullptr;
            GcButton *ok = nullptr, *cancel = nullptr;
            if (auto* d = dynamic_cast<TSizeDialog*>(&f)) {
                width = d->PixelX();
                height = d->PixelY();
                ok = d->OkButton();
                cancel = d->CancelButton();
            } else if (auto* d = dynamic_cast<TPageSizeDialog*>(&f)) {
                width = d->WidthEdit();
                height = d->HeightEdit();
                ok = d->OkButton();
                cancel = d->CancelButton();
            }
            ASSERT_NE(width, nullptr);
            retypeText(*width, "30000");
            retypeText(*height, "30000");
            clickButton(ok);
            // After OK with the refused size, the dialog's modal result is still mrNone, so it
            // stayed up.
            stayedOpen = f.ModalResult() == mrNone;
            // Cancel then ends the dialog so the command returns.
            clickButton(cancel);
        }});
        w->MenuOpened(Mi::PictureMI);
        w->menuItem(item)->Click();
        ASSERT_EQ(script.ran(), 1);
        // Exactly one message box, with the memory text; the picture, its pixels and its selection
        // are unchanged.
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, noMemory);
        EXPECT_TRUE(stayedOpen) << "the dialog waits for another size";
        EXPECT_EQ(picture->size(), GSize(640, 480));
        EXPECT_EQ(pixelsNow(), pixels);
        EXPECT_EQ(picture->selection()->bounds(), ClipRect(10, 10, 50, 40));
        EXPECT_EQ(usage.counts["PicScale"] + usage.counts["PicPageSize"], 0);
    }
}

namespace {

// A memory service that refuses blocks of one size while it is told to.
class RefusingMemSrv : public MemSrv {
public:
    void* allocate(uint32_t size, bool zeroed) override
    {
        // Fails only requests of exactly the refused size; all others go to the base service.
        return size == refused ? nullptr : MemSrv::allocate(size, zeroed);
    }
    uint32_t refused = 0;
};

} // namespace

TEST_F(DialogCommandsTest, AScaleWhoseMemoryIsRefusedLeavesThePictureWholeAndSaysSo)
{
    TSizeDialog::ResetRemembered();
    RefusingMemSrv memory;
    setCoreMemSrv(&memory);
    // The destructor removes the service even when an ASSERT leaves the test early, so later tests
    // allocate normally.
    struct Uninstall {
        ~Uninstall() { setCoreMemSrv(nullptr); }
    } uninstall;
    auto w = makeWindow();
    auto* picture = new PM::Picture(GSize(640, 480));
    picture->setResolution(96, 96);
    ASSERT_NE(w->AddPictureWindow(picture), nullptr);
    UndoOptions undoOff;
    undoOff.enabled = false;
    ASSERT_TRUE(picture->setUndoOptions(undoOff));
    ASSERT_TRUE(picture->selectRectangle(0, ClipRect(10, 10, 50, 40), 0));
    usage.counts.clear();
    pmtest::RecordedBoxes boxes;
    ModalScript script({[](TForm& f) {
        auto* d = dynamic_cast<TSizeDialog*>(&f);
        ASSERT_NE(d, nullptr);
        retypeText(*d->PixelX(), "320");
        retypeText(*d->DpiXEdit(), "300");
        clickButton(d->OkButton());
    }});
    // The selection's new map can be had, the background's cannot.
    memory.refused = 320 * 240 * 4;
    w->MenuOpened(Mi::PictureMI);
    w->menuItem(Mi::PicResizeItem)->Click();
    // Reset right after the command. While set, only 307200-byte requests (320 x 240 x 4, a 320 x
    // 240 ARGB32 map) fail.
    memory.refused = 0;
    ASSERT_EQ(script.ran(), 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Insufficient memory for selected operation.");
    EXPECT_EQ(picture->size(), GSize(640, 480));
    // The selection keeps its old size and bounds: it was not scaled without the picture.
    EXPECT_EQ(picture->selection()->size(), GSize(640, 480)) << "the selection did not change alone";
    EXPECT_EQ(picture->selection()->bounds(), ClipRect(10, 10, 50, 40));
    EXPECT_DOUBLE_EQ(picture->resolutionX(), 96) << "nor the resolution";
    EXPECT_EQ(usage.counts["PicScale"], 0);
}

TEST_F(DialogCommandsTest, FreeRotationTurnsThePictureByTheAngleAfterOk)
{
    TRotateDialog::ResetRemembered();
    struct Case {
        const char* angle;
        bool crop, ok;
        int steps;   // undo steps the command files
    };
    // An angle of 0 with OK and a cancelled dialog both file no undo step and leave the size.
    const Case cases[] = {
        {"90", false, true, 1}, {"30", false, true, 1}, {"30", true, true, 1}, {"30", true, false, 0}, {"0", false, true, 0},
    };
    for (const Case& c : cases) {
        usage.counts.clear();
        TRotateDialog::ResetRemembered();
        auto w = makeWindow();
        auto* picture = new PM::Picture(GSize(60, 40));
        ASSERT_NE(w->AddPictureWindow(picture), nullptr);
        w->MenuOpened(Mi::PictureMI);
        ASSERT_TRUE(w->menuItem(Mi::PicRotateItem)->Enabled);
        ModalScript script({[&c](TForm& f) {
            auto* d = dynamic_cast<TRotateDialog*>(&f);
            ASSERT_NE(d, nullptr);
            // The angle field is a number field, retyped by double-click like the mask amount.
            retype(d->AngleEdit(), c.angle);
            if (c.crop)
                pmtest::mouseClick(*d->CropBox(), TPoint(7, 8));
            clickButton(c.ok ? d->OkButton() : d->CancelButton());
        }});
        w->menuItem(Mi::PicRotateItem)->Click();
        ASSERT_EQ(script.ran(), 1);
        const GSize size = picture->size();
        const std::string at = std::string(c.angle) + (c.crop ? " cut" : "") + (c.ok ? "" : " cancelled");
        EXPECT_EQ(usage.counts["PicRotateFree"], c.steps) << at;
        if (!c.steps) {
            EXPECT_EQ(size, GSize(60, 40)) << at;
            // With no step filed, nothing can be undone.
            EXPECT_FALSE(picture->canUndo()) << at;
        } else if (std::string(c.angle) == "90") {
            // A quarter turn swaps the sides: 60 x 40 becomes 40 x 60.
            EXPECT_EQ(size, GSize(40, 60)) << at;
        } else if (c.crop) {
            // Cropping cuts the turned picture inside the old sides.
            EXPECT_LT(size.width, 60) << at;
            EXPECT_LT(size.height, 40) << at;
        } else {
            // Worked number: at 30 degrees the box is about 60 cos 30 + 40 sin 30 = 72 wide and 60
            // sin 30 + 40 cos 30 = 65 high.
            EXPECT_GT(size.width, 60) << at << ": the turned picture's bounding box";
            EXPECT_GT(size.height, 40) << at;
        }
    }
}

namespace {

// A white 100 x 80 picture with a red 20 x 20 object at (40, 30), current, in a window of w.
PM::Picture* pictureWithObject(TMainForm& w)
{
    auto* picture = new PM::Picture(GSize(100, 80));
    picture->background()->pixMap(false)->fill(0xFFFFFFFF);
    EXPECT_NE(w.AddPictureWindow(picture), nullptr);
    // A 20 x 20 object, placed at 40, 30 by addLayer below.
    auto* object = new PM::Object(GPoint(0, 0), GSize(20, 20), picture);
    object->pixMap(false)->fill(0xFFFF0000);
    EXPECT_TRUE(picture->addLayer(object, false, 40, 30, -1));
    // Adding the layer makes the object current, which the shadow command needs.
    EXPECT_EQ(picture->currentObject(), object);
    return picture;
}

// What a picture holds: its layers in order with their places and pixels.
struct LayerState {
    // The layer pointer is part of the state, so the defaulted == also demands the same layer
    // objects in the same order, not only equal pixels.
    const PM::Layer* layer;
    GPoint position;
    GSize size;
    int transparency;
    std::vector<std::uint32_t> pixels;
    bool operator==(const LayerState&) const = default;
};

std::vector<LayerState> layersOf(const PM::Picture& picture)
{
    std::vector<LayerState> all;
    for (int i = 0; i < picture.layerCount(); ++i) {
        const PM::Layer* l = picture.layer(i);
        const PixMapARGB32& map = *l->pixMap(false);
        // Pixels are copied as width times height words from the start of the map.
        all.push_back({l, l->position(), l->size(), l->transparency(),
                       std::vector<std::uint32_t>(map.data(), map.data() + map.width() * map.height())});
    }
    return all;
}

void typeDigitsAndLeave(TCustomEdit& field, const std::string& digits)
{
    retypeText(field, digits);
    // Tab leaves the field so its value is applied at once; the distance arrows show 60 right
    // after.
    pmtest::keyClick(field, Qt::Key_Tab);
}

} // namespace

TEST_F(DialogCommandsTest, DropShadowGoesUnderTheObjectAsOneStepAfterOk)
{
    auto w = makeWindow();
    PM::Picture* picture = pictureWithObject(*w);
    PM::Object* object = picture->currentObject();
    const std::vector<LayerState> before = layersOf(*picture);
    // Undo steps before any shadow; a cancelled dialog must leave this count.
    const size_t stepsBefore = picture->currentModalSession()->undoList().size();

    // The shadow the Part's start values make: black, 15 pixels at 135 degrees, 25 %, blur 12.
    std::unique_ptr<PM::Object> expected(picture->createShadowObject(object, 15, 135, 25, 0, 12));
    ASSERT_NE(expected, nullptr);
    const std::vector<std::uint32_t> expectedPixels(expected->pixMap(false)->data(),
                                                    expected->pixMap(false)->data() + expected->width() * expected->height());

    struct Case {
        const char* what;
        ModalScript::Step step;
        bool added;
    };
    std::vector<LayerState> duringPreview;
    // Uses EXPECT because the lambda returns a pointer; the callers then ASSERT on it.
    const auto dialogOf = [](TForm& f) {
        auto* d = dynamic_cast<TShadowDialog*>(&f);
        EXPECT_NE(d, nullptr);
        return d;
    };
    // All cases share one window and picture: an added shadow is undone at the end of its case, so
    // the next starts from before.
    const Case cases[] = {
        {"Preview twice, then Cancel",
         [&](TForm& f) {
             TShadowDialog* d = dialogOf(f);
             ASSERT_NE(d, nullptr);
             clickButton(d->PreviewButton());
             clickButton(d->PreviewButton());
             duringPreview = layersOf(*picture);
             clickButton(d->CancelButton());
         },
         false},
        {"Preview, Escape",
         [&](TForm& f) {
             TShadowDialog* d = dialogOf(f);
             ASSERT_NE(d, nullptr);
             clickButton(d->PreviewButton());
             pmtest::keyClick(*d, Qt::Key_Escape);
         },
         false},
        {"OK at once", [&](TForm& f) { clickButton(dialogOf(f)->OkButton()); }, true},
        {"Preview, another distance, OK",
         [&](TForm& f) {
             TShadowDialog* d = dialogOf(f);
             ASSERT_NE(d, nullptr);
             clickButton(d->PreviewButton());
             typeDigitsAndLeave(*d->DistanceEdit(), "60");
             EXPECT_EQ(d->DistanceArrows()->Position(), 60);
             clickButton(d->OkButton());
         },
         true},
    };
    for (const Case& c : cases) {
        usage.counts.clear();
        w->MenuOpened(Mi::LayerMI);
        ASSERT_TRUE(w->menuItem(Mi::ObjShadowItem)->Enabled) << c.what;
        ModalScript script({c.step});
        w->menuItem(Mi::ObjShadowItem)->Click();
        ASSERT_EQ(script.ran(), 1) << c.what;
        // ObjShadow is counted once however the dialog ends, even when cancelled.
        EXPECT_EQ(usage.counts["ObjShadow"], 1) << c.what << ": counted whatever the end";
        if (!c.added) {
            EXPECT_EQ(layersOf(*picture), before) << c.what;
            EXPECT_EQ(picture->currentModalSession()->undoList().size(), stepsBefore) << c.what;
            continue;
        }
        // Background, shadow, object: the shadow is filed as one step above the earlier count.
        ASSERT_EQ(picture->layerCount(), 3) << c.what;
        EXPECT_EQ(picture->layer(2), object) << c.what << ": the shadow lies directly below the object";
        const PM::Layer* shadow = picture->layer(1);
        EXPECT_EQ(shadow->position(), expected->position()) << c.what;
        EXPECT_EQ(shadow->size(), expected->size()) << c.what;
        EXPECT_EQ(shadow->transparency(), 25) << c.what;
        const PixMapARGB32& map = *shadow->pixMap(false);
        EXPECT_EQ(std::vector<std::uint32_t>(map.data(), map.data() + map.width() * map.height()), expectedPixels) << c.what;
        EXPECT_EQ(picture->currentModalSession()->undoList().size(), stepsBefore + 1) << c.what;
        // One undo takes it away again.
        w->UndoItemClick();
        // The single undo restores the exact layers, pixels and places of before.
        EXPECT_EQ(layersOf(*picture), before) << c.what;
    }
    // While previewed, the trial shadow lay below the object (once, however often previewed).
    ASSERT_EQ(duringPreview.size(), 3u);
    // Two previews still give three layers, with the trial shadow below the object.
    EXPECT_EQ(duringPreview[2].layer, object);
    EXPECT_EQ(duringPreview[1].position, expected->position());

    // Without a current object the command opens nothing.
    ASSERT_TRUE(picture->setCurrentLayer(0));
    usage.counts.clear();
    ModalScript none({[](TForm& f) { f.SetModalResult(mrCancel); }});
    w->ObjShadowItemClick();
    EXPECT_EQ(none.ran(), 0);
    EXPECT_EQ(usage.counts["ObjShadow"], 0);
}

TEST_F(DialogCommandsTest, TheShadowDirectionFollowsTheDialAndTheTypedDegrees)
{
    auto w = makeWindow();
    PM::Picture* picture = pictureWithObject(*w);
    PM::Object* object = picture->currentObject();
    int typedDial = -1, clickedEdit = -1;
    ModalScript script({[&](TForm& f) {
        auto* d = dynamic_cast<TShadowDialog*>(&f);
        ASSERT_NE(d, nullptr);
        // The dial holds hundredths of a degree: 135 degrees is 13500, 45 is 4500.
        EXPECT_EQ(d->Picker()->Direction(), 13500);
        typeDigitsAndLeave(*d->DirectionEdit(), "45");
        typedDial = d->Picker()->Direction();
        // A click on the dial sets the degrees field, read back as 270.
        pmtest::mouseClick(*d->Picker(), TPoint(1, 19));
        clickedEdit = d->DirectionEdit()->Position();
        // Typed without leaving the field, the degrees still count at OK.
        retypeText(*d->DirectionEdit(), "90");
        clickButton(d->OkButton());
    }});
    w->ObjShadowItemClick();
    ASSERT_EQ(script.ran(), 1);
    EXPECT_EQ(typedDial, 4500);
    EXPECT_EQ(clickedEdit, 270);
    ASSERT_EQ(picture->layerCount(), 3);
    // The shadow expected at 90 degrees, the value typed last.
    std::unique_ptr<PM::Object> expected(picture->createShadowObject(object, 15, 90, 25, 0, 12));
    EXPECT_EQ(picture->layer(1)->position(), expected->position());
}

TEST_F(DialogCommandsTest, SettingsAfterOkReachTheOpenPicturesAndTheDisplayGamma)
{
    // The whole configuration is saved so it can be restored at the end.
    const Config saved = theConfig;
    auto w = makeWindow();
    auto* picture = new PM::Picture(GSize(20, 10));
    ASSERT_NE(w->AddPictureWindow(picture), nullptr);
    ASSERT_TRUE(picture->undoOptions().enabled);
    w->MenuOpened(Mi::FileMI);
    ASSERT_TRUE(w->menuItem(Mi::PrefsItem)->Enabled);

    int page = -1;
    // Builds a step that notes the page the dialog opened on, switches to the undo page by
    // clicking its tab's centre, toggles the undo box and ends with OK or Cancel.
    const auto answer = [&page](bool ok) {
        return [&page, ok](TForm& f) {
            auto* d = dynamic_cast<TPrefsDialog*>(&f);
            ASSERT_NE(d, nullptr);
            page = d->PageControl1()->ActivePageIndex();
            TPageControl& pages = *d->PageControl1();
            const TRect tab = pages.TabRect(TPrefsDialog::UndoRedoPage);
            pmtest::mouseClick(pages, TPoint((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2));
            TCheckBox& undo = *d->UndoActiveBox();
            pmtest::mouseClick(undo, TPoint(6, undo.Height() / 2));
            clickButton(ok ? d->OkButton() : d->CancelButton());
        };
    };
    {
        // Opened from the menu, the dialog shows OtherPage; Cancel leaves undo on.
        ModalScript script({answer(false)});
        w->menuItem(Mi::PrefsItem)->Click();
        ASSERT_EQ(script.ran(), 1);
        EXPECT_EQ(page, TPrefsDialog::OtherPage);
        EXPECT_TRUE(picture->undoOptions().enabled) << "cancelled";
    }
    {
        // Gamma 2.0 switched on before OK, so the rebuilt display tables can be checked.
        theConfig.monitorGammaEnabled = 1;
        theConfig.gammaRed = theConfig.gammaGreen = theConfig.gammaBlue = 2.0;
        ModalScript script({answer(true)});
        // Asked for with true, the dialog opens on MiscPage.
        w->ShowPreferences(true);
        ASSERT_EQ(script.ran(), 1);
        EXPECT_EQ(page, TPrefsDialog::MiscPage) << "asked for the slideshow page";
        EXPECT_FALSE(picture->undoOptions().enabled);
        // OK turned undo off in the configuration and in the open picture.
        EXPECT_EQ(theConfig.allowUndo, 0);
        // The display tables follow the settings: 255 x (64 / 255) ^ 0.5 = 127.
        EXPECT_EQ(displayGammaTables().red[64], 127);
    }
    EXPECT_EQ(usage.counts["PrefsDlgOpened"], 2);
    // The window frees the gradient library the settings point to.
    w.reset();
    // Restored and the tables rebuilt, so later tests see the old gamma.
    theConfig = saved;
    buildGammaTables();
}

TEST_F(DialogCommandsTest, HistogramAndInformationShowTheActivePicture)
{
    auto w = makeWindow();
    std::string shown;
    ModalScript script({[&shown](TForm& f) {
        if (auto* d = dynamic_cast<THistogrammDialog*>(&f)) {
            // Bin 255 of the histogram: a white 40 x 30 picture puts all 1200 pixels there.
            shown = "histogram " + std::to_string(d->Histogram()->FHistogram[0xFF]);
            d->CloseClick();
        } else if (auto* i = dynamic_cast<TPicInfoDialog*>(&f)) {
            // The info dialog's size line, e.g. "40 x 30".
            shown = "info " + i->Text(TPicInfoDialog::Size);
            i->OkClick();
        }
    }});
    // Without a picture the histogram is empty and the information is not asked for.
    w->HistogramItemClick();
    // Without a picture the histogram still opens, empty.
    EXPECT_EQ(shown, "histogram 0");
    shown.clear();
    w->PicInfoItemClick();
    EXPECT_EQ(shown, "");
    EXPECT_EQ(usage.counts["PicInfo"], 0);

    auto* picture = new PM::Picture(GSize(40, 30));
    picture->background()->pixMap(false)->fill(0xFFFFFFFF);
    ASSERT_NE(w->AddPictureWindow(picture), nullptr);
    w->MenuOpened(Mi::PictureMI);
    ASSERT_TRUE(w->menuItem(Mi::HistogramItem)->Enabled);
    ASSERT_TRUE(w->menuItem(Mi::PicInfoItem)->Enabled);
    w->menuItem(Mi::HistogramItem)->Click();
    EXPECT_EQ(shown, "histogram 1200");
    w->menuItem(Mi::PicInfoItem)->Click();
    EXPECT_EQ(shown, "info 40 x 30");
    // Counts were not cleared, so PicHistogram holds both openings, the earlier one without a
    // picture too.
    EXPECT_EQ(usage.counts["PicHistogram"], 2);
    EXPECT_EQ(usage.counts["PicInfo"], 1);
}
