// The brush window and the tip chooser, driven through their windows: number fields, check boxes,
// templates saved, picked and deleted, and tips read and chosen.
#include "canvas/brush/BrushDialog.h"

#include "canvas/brush/Brush.h"
#include "canvas/brush/BrushSrv.h"
#include "libs/GUI/GcButton.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/app/DialogAnswers.h"
#include "tests/canvas/frame/FrameTestSupport.h"
#include "tests/support/RecordedBoxes.h"
#include "ui/skin/EditDlg.h"

#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// A copy of the shipped brush list in a folder of its own, loaded into the program's service
// before the tools that copy from it.
struct CopiedBrushes {
    // mkdtemp replaces the XXXXXX with a unique name and creates the folder. The shipped list is
    // copied there, so saves and deletes never touch the original.
    CopiedBrushes()
    {
        char name[] = "/tmp/pm-brushdlg-XXXXXX";
        folder = mkdtemp(name);
        fs::copy_file(pmtest::resourcesPath("/data/Brushes/brshs.dat"), folder / "brshs.dat");
        srv = std::make_unique<BrushSrv>(GFileName((folder / "brshs.dat").string().c_str()));
        // The result is kept for tests to assert, since a failed load would leave the template
        // list empty.
        loaded = srv->load();
    }
    ~CopiedBrushes()
    {
        // The service is released before its folder is removed.
        srv.reset();
        fs::remove_all(folder);
    }
    fs::path folder;
    std::unique_ptr<BrushSrv> srv;
    bool loaded = false;
};

// A tip record: "TBS\n", the side, side x side bytes of the value.
std::string tipRecord(int side, std::uint8_t value = 255, long bytes = -1)
{
    // Writes the side as four bytes, lowest first, followed by side × side bytes of the value. For
    // example, tipRecord(20, 200) is "TBS\n", then 20, 0, 0, 0, then 400 bytes of 200. A bytes
    // argument of 0 or above overrides the length, which makes records that are short or that lie
    // about their size.
    std::string s = "TBS\n";
    for (int k = 0; k < 4; ++k)
        s += char((std::uint32_t(side) >> (8 * k)) & 0xFF);
    s.append(std::size_t(bytes < 0 ? long(side) * side : bytes), char(value));
    return s;
}

class BrushDialogTest : public CopiedBrushes, public frametest::FrameTest {
protected:
    BrushDialogTest()
    {
        // Set before the dialog is built, so the dialog picks up the current tool's brush.
        tools.setMode(ToolModeID(11));
        // Three tips with sides 20, 64 and 96. The glyph and chooser tests rely on these sides and
        // on their order.
        std::ofstream(folder / "brshp.dat", std::ios::binary) << tipRecord(20, 200) + tipRecord(64) + tipRecord(96);
        dialog = std::make_unique<TBrushDialog>(nullptr, GFileName((folder / "brshp.dat").string().c_str()));
        dialog->SetBounds(0, 0, 199, 233);
        pmtest::showActive(*dialog);
    }
    ~BrushDialogTest() override { dialog.reset(); }

    PM::Brush* toolBrush() const { return tools.current(false)->brush(); }
    void showPage(int i) { dialog->Pages()->SetActivePageIndex(i); }
    void click(TWinControl& c) { pmtest::mouseClick(c, TPoint(c.Width() / 2, c.Height() / 2)); }
    void click(GcButton* b) { pmtest::mouseClick(*b->getHost(), TPoint(b->getWidth() / 2, b->getHeight() / 2)); }
    // Scrolls the row to the top first, so CellRect lies on screen, then clicks 5 pixels into
    // column 0 at the row's middle.
    void pickTemplate(int index)
    {
        showPage(4);
        TStringGrid* list = dialog->TemplateList();
        list->SetTopRow(index);
        const TRect r = list->CellRect(0, index);
        pmtest::mouseClick(*list, TPoint(r.Left + 5, (r.Top + r.Bottom) / 2));
    }
    // A script step that types the name into the save dialog and confirms it.
    static mainwintest::ModalScript::Step typeName(const char* name)
    {
        // Any other modal form is left alone, so the step does nothing there.
        return [name](TForm& form) {
            auto* d = dynamic_cast<TEditDlg*>(&form);
            if (!d)
                return;
            d->GetEdit()->SetText(name);
            GcButton* ok = d->GetOkButton();
            pmtest::mouseClick(*ok->getHost(), TPoint(ok->getWidth() / 2, ok->getHeight() / 2));
        };
    }
    std::vector<std::string> savedNames() const
    {
        // A fresh service rereads the file, so the names show what was saved rather than what is
        // held in memory. A "*" marks a user-made template.
        BrushSrv again(srv->file());
        EXPECT_TRUE(again.load());
        std::vector<std::string> names;
        for (PM::Brush* b : again.brushes())
            names.push_back(std::string(b->name().c_str()) + (b->isUserMade() ? "*" : ""));
        return names;
    }

    std::unique_ptr<TBrushDialog> dialog;
};

TEST_F(BrushDialogTest, ShowsThePaintToolsBrushAndAHintWithoutOne)
{
    ASSERT_TRUE(loaded);
    EXPECT_EQ(dialog->Brush(), toolBrush());
    EXPECT_EQ(dialog->Edit(TBrushDialog::Size)->Text(), std::to_string(toolBrush()->size()));
    // With no brush, the option pages hide and a hint shows in their place.
    dialog->SetBrush(nullptr);
    EXPECT_TRUE(dialog->NoOptions()->Visible());
    EXPECT_FALSE(dialog->Pages()->Visible());
}

TEST_F(BrushDialogTest, TypedValuesAreHeldToTheFieldsRanges)
{
    struct Case {
        TBrushDialog::Param param;
        int page;
        const char* typed;
        const char* shown;
        int value;   // -1: the value before
    };
    // Typed text is clamped to the field's range: "250" becomes 200, "0" becomes 1, and a lone "-"
    // in Dots becomes 1. Text that is not a number, such as "abc", brings back the value from
    // before.
    const Case cases[] = {
        {TBrushDialog::Size, 0, "250", "200", 200},
        {TBrushDialog::Size, 0, "abc", nullptr, -1},
        {TBrushDialog::Size, 0, "0", "1", 1},
        {TBrushDialog::Step, 0, "9999", "5000", 5000},
        {TBrushDialog::Rotate, 0, "45", "45", 45},
        {TBrushDialog::Fader, 1, "101", "100", 100},
        {TBrushDialog::Dots, 2, "-", "1", 1},
    };
    for (const Case& c : cases) {
        showPage(c.page);
        int min = 0, max = 0;
        TBrushDialog::Range(c.param, min, max);
        // Only Size rows use the earlier value, because only those rows leave shown or value
        // empty.
        const int before = c.param == TBrushDialog::Size ? toolBrush()->size() : -1;
        pmtest::typeAndLeave(*dialog->Edit(c.param), c.typed);
        const int expected = c.value < 0 ? before : c.value;
        EXPECT_EQ(dialog->Edit(c.param)->Text(), c.shown ? c.shown : std::to_string(before)) << c.typed;
        if (c.param == TBrushDialog::Size) {
            EXPECT_EQ(toolBrush()->size(), expected) << c.typed;
        }
        if (c.param == TBrushDialog::Step) {
            EXPECT_EQ(toolBrush()->step(), expected);
        }
        if (c.param == TBrushDialog::Rotate) {
            EXPECT_EQ(toolBrush()->rotate(), expected);
        }
        if (c.param == TBrushDialog::Fader) {
            EXPECT_EQ(toolBrush()->fader(), expected);
        }
        if (c.param == TBrushDialog::Dots) {
            EXPECT_EQ(toolBrush()->dots(), expected);
        }
    }
}

TEST_F(BrushDialogTest, TheArrowsStepWithinTheRange)
{
    // 100 is the top of the pressure range, so Up leaves it at 100 and Down lowers it to 99.
    toolBrush()->setPressure(100);
    // A clone goes to both the tool and the dialog, so the arrows change a brush owned by this
    // test.
    PM::Brush* other = toolBrush()->clone();
    tools.current(false)->setBrush(other);
    dialog->SetBrush(other);
    TUpDown* arrows = dialog->Arrows(TBrushDialog::Pressure);
    arrows->Click(updUp);
    EXPECT_EQ(other->pressure(), 100);
    arrows->Click(updDown);
    EXPECT_EQ(other->pressure(), 99);
    EXPECT_EQ(dialog->Edit(TBrushDialog::Pressure)->Text(), "99");
}

TEST_F(BrushDialogTest, SwitchesEnableTheirFields)
{
    PM::Brush* b = toolBrush()->clone();
    b->setDotLinear(false);
    b->setOrbits(false);
    b->setOrbitNum(0);
    tools.current(false)->setBrush(b);
    dialog->SetBrush(b);
    // SetBrush raises an orbit count of 0 to 1 in the brush itself, not only in the field.
    EXPECT_EQ(b->orbitNum(), 1) << "an orbit count of 0 is shown and kept as 1";
    EXPECT_EQ(dialog->Edit(TBrushDialog::OrbitNum)->Text(), "1");

    showPage(2);
    // The dot colour fields and their arrows stay disabled until Linear is checked.
    for (TBrushDialog::Param p : {TBrushDialog::DotHue, TBrushDialog::DotSat, TBrushDialog::DotBright}) {
        EXPECT_FALSE(dialog->Edit(p)->Enabled());
        EXPECT_FALSE(dialog->Arrows(p)->Enabled());
    }
    click(*dialog->LinearBox());
    EXPECT_TRUE(b->dotLinear());
    for (TBrushDialog::Param p : {TBrushDialog::DotHue, TBrushDialog::DotSat, TBrushDialog::DotBright})
        EXPECT_TRUE(dialog->Edit(p)->Enabled());

    showPage(3);
    EXPECT_FALSE(dialog->OrbitsMiddleBox()->Enabled());
    EXPECT_FALSE(dialog->Edit(TBrushDialog::OrbitRadius)->Enabled());
    click(*dialog->OrbitsBox());
    EXPECT_TRUE(b->orbits());
    EXPECT_TRUE(dialog->OrbitsMiddleBox()->Enabled());
    EXPECT_TRUE(dialog->Edit(TBrushDialog::OrbitRadius)->Enabled());
}

TEST_F(BrushDialogTest, APickedTemplateReachesTheToolAsACopy)
{
    const int before = int(srv->brushes().size());
    pickTemplate(3);
    EXPECT_EQ(dialog->ChosenTemplate(), 3);
    EXPECT_EQ(toolBrush(), dialog->Brush());
    // The tool gets a separate object that carries the template's name, so edits cannot reach the
    // stored template.
    EXPECT_NE(toolBrush(), srv->brushAt(3));
    EXPECT_EQ(toolBrush()->name(), srv->brushAt(3)->name());
    EXPECT_FALSE(dialog->DeleteButton()->isEnabled()) << "built-in templates cannot be deleted";
    // Deleting anyway leaves the list alone.
    dialog->DeleteTemplate();
    EXPECT_EQ(int(srv->brushes().size()), before);
}

TEST_F(BrushDialogTest, SavingAsksAgainForATakenNameThenAppendsAUserTemplate)
{
    const std::vector<std::string> shipped = savedNames();
    const std::string taken = srv->brushAt(3)->name().c_str();
    // The second name is taken once the brush cuts it at its dot.
    const std::string takenWithDot = taken + ".copy";
    pmtest::RecordedBoxes boxes;
    {
        // The first two names are refused, one after the other, each with a message box. "Mine" is
        // accepted, so the name dialog runs three times.
        mainwintest::ModalScript script({typeName(taken.c_str()), typeName(takenWithDot.c_str()), typeName("Mine")});
        showPage(4);
        click(dialog->SaveButton());
        EXPECT_EQ(script.ran(), 3);
    }
    ASSERT_EQ(boxes.boxes.size(), 2u);
    // The first box shows resource string 49448.
    EXPECT_EQ(boxes.boxes[0].text, LoadRStrG(49448).c_str());
    std::vector<std::string> expected = shipped;
    expected.push_back("Mine*");
    EXPECT_EQ(savedNames(), expected) << "the file holds the new template, last and user-made";
    ASSERT_EQ(int(srv->brushes().size()), int(shipped.size()) + 1);

    // The new template was appended last, so its index equals the shipped count.
    pickTemplate(int(shipped.size()));
    EXPECT_TRUE(dialog->DeleteButton()->isEnabled());
    PM::Brush* first = srv->brushAt(0);
    const int firstSize = first->size();
    // Deleting rewrites the file back to the shipped list and shows a copy of template 0.
    click(dialog->DeleteButton());
    EXPECT_EQ(savedNames(), shipped);
    EXPECT_FALSE(dialog->DeleteButton()->isEnabled());
    EXPECT_NE(dialog->Brush(), first) << "a copy of template 0 shows";
    EXPECT_EQ(toolBrush(), dialog->Brush());
    showPage(0);
    // Types whichever of 5 and 6 differs from the template's size, so the edit is a real change.
    pmtest::typeAndLeave(*dialog->Edit(TBrushDialog::Size), std::to_string(firstSize == 5 ? 6 : 5).c_str());
    EXPECT_EQ(srv->brushAt(0)->size(), firstSize) << "edits never reach the template";
}

TEST_F(BrushDialogTest, TipFilesAreReadUpToTheFirstUnusableRecord)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t tips;
    };
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += tipRecord(4);
    // Reading stops at the first record that cannot be used and keeps every tip read before it. At
    // most 256 tips are read. A side of 0, a side over 200, a negative side, a side needing more
    // bytes than remain, or a wrong magic each ends the reading.
    const Case cases[] = {
        {"300 records give the first 256", many, 256},
        {"side 0 ends the file", tipRecord(8) + tipRecord(0) + tipRecord(8), 1},
        {"side 201 ends the file", tipRecord(8) + tipRecord(201, 1, 0) + tipRecord(8), 1},
        {"a negative side ends the file", tipRecord(8) + tipRecord(-3, 1, 0), 1},
        {"a side larger than the bytes left", tipRecord(8) + tipRecord(100, 1, 500), 1},
        {"a wrong magic", tipRecord(8) + "TBX\n" + tipRecord(8).substr(4), 1},
        {"an empty file", std::string(), 0},
    };
    for (const Case& c : cases) {
        const auto tips = TBitmapChooser::readTips(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(tips.size(), c.tips) << c.what;
    }
    std::ofstream(folder / "many.dat", std::ios::binary) << many;
    TBitmapChooser chooser(nullptr, GFileName((folder / "many.dat").string().c_str()));
    // Four 36-pixel cells per row: 256 tips fill 64 rows, and tip 255 sits in column 3 of row 63.
    ASSERT_EQ(chooser.TipCount(), 256);
    EXPECT_EQ(chooser.ContentHeight(), 64 * 36);
    EXPECT_EQ(chooser.Button(255)->Left(), 3 * 36);
    EXPECT_EQ(chooser.Button(255)->Top(), 63 * 36);
}

TEST_F(BrushDialogTest, GlyphsShowSmallTipsCentredAndLargeOnesScaled)
{
    TBitmapChooser* chooser = dialog->Chooser();
    ASSERT_EQ(chooser->TipCount(), 3);
    // The low byte of the canvas pixel, read as grey.
    auto grey = [](TBitmap& b, int x, int y) { return int(b.Canvas()->Pixel(x, y) & 0xFF); };
    std::unique_ptr<TBitmap> small = TBitmapChooser::MakeGlyph(chooser->TipAt(0));
    // The 20-pixel tip of value 200 sits at pixels 6 to 25 of the glyph and is drawn as 255 − 200
    // = 55. The margin around it stays white.
    EXPECT_EQ(grey(*small, 5, 5), 255) << "six white pixels around a 20-pixel tip";
    EXPECT_EQ(grey(*small, 6, 6), 55);
    EXPECT_EQ(grey(*small, 25, 25), 55);
    EXPECT_EQ(grey(*small, 26, 26), 255);
    std::unique_ptr<TBitmap> large = TBitmapChooser::MakeGlyph(chooser->TipAt(1));
    // The 64-pixel tip of value 255 is scaled down to the glyph and drawn as 0.
    EXPECT_EQ(grey(*large, 31, 0), 0) << "the full tip, scaled";
    int red = 0;
    // Rows 18 to 31 are searched for pixels whose low three bytes are 0x0000FF, the red in which
    // the side is written.
    for (int y = 18; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            red += (large->Canvas()->Pixel(x, y) & 0xFFFFFF) == 0x0000FF;
    EXPECT_GT(red, 0) << "the side written in red";
}

TEST_F(BrushDialogTest, TheTipsAreReadWhenTheShapeButtonIsFirstClicked)
{
    EXPECT_FALSE(dialog->ChooserMade()) << "the window is made without its tip chooser";
    // The tip file as it stands at the first click counts.
    std::ofstream(folder / "brshp.dat", std::ios::binary | std::ios::trunc) << tipRecord(50, 9);
    // The first click builds the chooser and reads the tip file as it stands then, which here is
    // one tip of side 50.
    click(*dialog->ShapeButton());
    ASSERT_TRUE(dialog->ChooserMade());
    TBitmapChooser* chooser = dialog->Chooser();
    EXPECT_TRUE(chooser->Visible());
    ASSERT_EQ(chooser->TipCount(), 1);
    EXPECT_EQ(chooser->TipAt(0).side, 50);
    // Later clicks show the same chooser.
    chooser->Hide();
    click(*dialog->ShapeButton());
    // A later click shows the same chooser object again instead of building a new one.
    EXPECT_EQ(dialog->Chooser(), chooser);
    EXPECT_TRUE(chooser->Visible());
}

TEST_F(BrushDialogTest, AChosenTipSetsTheBrushSizeToItsSide)
{
    // Size 30 and softness 40 beforehand. Choosing tip 2, of side 96, must change only the size,
    // and the chooser then hides.
    toolBrush()->setSize(30);
    toolBrush()->setSoft(40);
    click(*dialog->ShapeButton());
    TBitmapChooser* chooser = dialog->Chooser();
    EXPECT_TRUE(chooser->Visible());
    click(*chooser->Button(2));
    EXPECT_EQ(toolBrush()->size(), 96);
    EXPECT_EQ(toolBrush()->soft(), 40);
    EXPECT_FALSE(chooser->Visible());
    EXPECT_EQ(dialog->Edit(TBrushDialog::Size)->Text(), "96");
}

} // namespace
