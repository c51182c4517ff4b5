// The gradient chooser and editor on a library of their own folder: stops added, dragged out and
// back, the status line, names refused, what OK writes and deletes and what Cancel leaves.
#include "dialogs/gradients/TGradientDialog.h"
#include "dialogs/gradients/TGradientEditor.h"
#include "libs/GUI/NumberEdit.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/app/DialogAnswers.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/ui/controls/ControlGrab.h"
#include "ui/Config.h"
#include "ui/GammaTables.h"
#include "ui/Gradients.h"
#include "ui/controls/CtColorChooser.h"
#include "ui/controls/MyColorDialog.h"
#include "ui/skin/EditDlg.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Packs v into four bytes, lowest first, so 0x0102 becomes the bytes 0x02, 0x01, 0, 0.
std::string word(std::uint32_t v)
{
    std::string s;
    for (int k = 0; k < 4; ++k)
        s.push_back(char((v >> (8 * k)) & 0xFF));
    return s;
}

// Builds a gradient file in memory: "PGRD", the stop count as a word, then three words per stop:
// the position with 0x8000 in its upper half, the colour, and a zero word.
std::string pgr(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> stops)
{
    std::string s = "PGRD" + word(std::uint32_t(stops.size()));
    for (auto [position, colour] : stops)
        s += word(0x8000u << 16 | position) + word(colour) + word(0);
    return s;
}

// The editing strip is 512 wide: place p has its marker tip at p * 504 / 0xFFFF + 4, and x maps
// back to (x - 4) * 0xFFFF / 504.
std::uint32_t placeOf(int x) { return std::uint32_t((x - 4) * 0xFFFF / 504); }

// One channel mixed from a to b by the weight w of 0x10000.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) { return (a * (0x10000 - w) + b * w) >> 16; }

// Each test gets a fresh temporary folder holding two gradient files, a library loaded from it as
// the global one, and flat gamma tables; TearDown puts the globals back and removes the folder.
class GradientEditorTest : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X's in place, so the buffer must be a writable array, not a
        // literal.
        char name[] = "/tmp/pm-gradient-editor-XXXXXX";
        folder = mkdtemp(name);
        // Alpha has three stops with its middle one at 0x8000, Beta two; the stop counts,
        // positions and colours checked below all come from these two files.
        write("Alpha.pgr", pgr({{0, 0x00000000}, {0x8000, 0x00404080}, {0xFFFF, 0x00FFFFFF}}));
        write("Beta.pgr", pgr({{0, 0x000000FF}, {0xFFFF, 0x00FF0000}}));
        theConfig.theGradients = new Gradients(GFileName((folder.string() + "/").c_str()));
        // Starts on the library's first gradient, Alpha, which the chooser test shows in its first
        // row.
        theConfig.theCurrentGradient = theConfig.theGradients->at(0);
        // Gamma 1 on every channel, so shown colours equal stored ones unless a test rebuilds the
        // tables, as the colour dialog test does.
        buildGammaTables(displayGammaTables(), false, 1, 1, 1);
    }
    void TearDown() override
    {
        delete theConfig.theGradients;
        theConfig.theGradients = nullptr;
        theConfig.theCurrentGradient = nullptr;
        // Rebuilt flat again because a test may have left gamma 2.2 tables behind.
        buildGammaTables(displayGammaTables(), false, 1, 1, 1);
        fs::remove_all(folder);
    }
    void write(const std::string& file, const std::string& bytes) { std::ofstream(folder / file, std::ios::binary) << bytes; }
    std::string read(const std::string& file)
    {
        std::ifstream in(folder / file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> files()
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        // Sorted so comparisons with expected lists don't depend on the order the directory lists
        // its entries.
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path folder;
};

} // namespace

TEST_F(GradientEditorTest, StopsAreAddedSelectedAndDraggedWithTheMouse)
{
    TGradientEditor ed(nullptr);
    ed.CurrentIndex = 0;
    pmtest::showActive(ed);
    Gradient* g = ed.CurrentGradient();
    ASSERT_NE(g, nullptr);
    EXPECT_NE(g, theConfig.theGradients->at(0)) << "the editor works on a copy";
    TImage& strip = *ed.Editor();

    // a click on the middle stop's tip selects it: 0x8000 shows as 50 %
    pmtest::mousePress(strip, TPoint(256, 5));
    // x = 256 is the middle stop's tip: 0x8000 * 504 / 0xFFFF = 252, plus 4.
    pmtest::mouseRelease(strip, TPoint(256, 5));
    EXPECT_EQ(g->selectedStop, Gradients::stopAt(g, 1));
    EXPECT_EQ(Gradients::stopCount(g), 3);
    EXPECT_EQ(ed.Status()->Caption(), "Position color tag: 50 %");
    EXPECT_TRUE(ed.TranspEdit()->Enabled());

    // a click away from every stop inserts one with the colour of its place
    pmtest::mousePress(strip, TPoint(100, 5));
    // x = 100 lies between the first stop's tip at 4 and the middle one's at 256, so the new stop
    // goes in at index 1 and takes the selection.
    pmtest::mouseRelease(strip, TPoint(100, 5));
    ASSERT_EQ(Gradients::stopCount(g), 4);
    GradientStop* added = Gradients::stopAt(g, 1);
    const std::uint32_t p = placeOf(100);
    EXPECT_EQ(added->position, p);
    EXPECT_EQ(g->selectedStop, added);
    // Worked: p = 96 * 65535 / 504 = 12482 and w = 12482 * 65535 / 32768 = 24963, so the low byte
    // is 0x80 * 24963 >> 16 = 48 and the two others 0x40 * 24963 >> 16 = 24.
    const std::uint32_t w = p * 0xFFFF / 0x8000;   // rel below the midpoint 0x8000: w = rel
    EXPECT_EQ(added->color, mix(0, 0x80, w) | mix(0, 0x40, w) << 8 | mix(0, 0x40, w) << 16);

    // dragged above the strip it goes; back on the strip it comes back with its colour
    const std::uint32_t colour = added->color;
    // A press at the new stop's tip grabs it again; y = 5 is on the strip, a negative y above it.
    pmtest::mousePress(strip, TPoint(100, 5));
    pmtest::mouseMove(strip, TPoint(100, -10));
    // The stop leaves the list as soon as the pointer goes above the strip, before any release.
    EXPECT_EQ(Gradients::stopCount(g), 3);
    pmtest::mouseMove(strip, TPoint(150, -12));
    EXPECT_EQ(Gradients::stopCount(g), 3) << "nothing while it stays above";
    // Coming back puts it in at the new place, still at index 1 because x = 150 lies before the
    // middle tip at 256.
    pmtest::mouseMove(strip, TPoint(150, 5));
    ASSERT_EQ(Gradients::stopCount(g), 4);
    EXPECT_EQ(Gradients::stopAt(g, 1)->position, placeOf(150));
    EXPECT_EQ(Gradients::stopAt(g, 1)->color, colour);
    pmtest::mouseRelease(strip, TPoint(150, 5));

    // out for good when released above; never below two stops
    for (int expected : {3, 2, 2}) {
        // Each pass drags stop 1 off above: four stops go to three, then two; the third pass grabs
        // the last stop, at 0xFFFF with its tip at 508, finds only two stops and leaves them.
        const int tip = 4 + int(Gradients::stopAt(g, 1)->position * 504 / 0xFFFF);
        pmtest::mousePress(strip, TPoint(tip, 5));
        pmtest::mouseMove(strip, TPoint(tip, -10));
        pmtest::mouseRelease(strip, TPoint(tip, -10));
        EXPECT_EQ(Gradients::stopCount(g), expected);
    }
    EXPECT_TRUE(g->modified);

    // a transparency typed: 50 % is the byte 127
    pmtest::mousePress(strip, TPoint(4, 5));
    pmtest::mouseRelease(strip, TPoint(4, 5));
    ASSERT_EQ(g->selectedStop, g->first);
    ed.TranspEdit()->SetFocus();
    // Ctrl+A selects the edit's text so the typed digits replace it; Tab then leaves the edit and
    // commits the value.
    pmtest::keyClick(*ed.TranspEdit(), Qt::Key_A, Qt::ControlModifier);
    for (Qt::Key k : {Qt::Key_5, Qt::Key_0})
        pmtest::keyClick(*ed.TranspEdit(), k);
    pmtest::keyClick(*ed.TranspEdit(), Qt::Key_Tab);
    // Both 127 and the 130 below match percent * 255 / 100 rounded down: 127.5 and 130.05.
    EXPECT_EQ(g->first->color >> 24, 127u);
    // The up arrow raises the percentage by one, 50 to 51.
    ed.TranspEditA()->Click(updUp);
    EXPECT_EQ(g->first->color >> 24, 130u) << "51 %";
}

TEST_F(GradientEditorTest, ACancelledColourDialogLeavesTheStopsOwnColour)
{
    // Gamma 2.2 on all three channels makes the swatch differ from the stored colour.
    buildGammaTables(displayGammaTables(), true, 2.2, 2.2, 2.2);
    TGradientEditor ed(nullptr);
    ed.CurrentIndex = 0;
    pmtest::showActive(ed);
    Gradient* g = ed.CurrentGradient();
    pmtest::mousePress(*ed.Editor(), TPoint(256, 5));
    pmtest::mouseRelease(*ed.Editor(), TPoint(256, 5));
    ASSERT_EQ(g->selectedStop, Gradients::stopAt(g, 1));
    EXPECT_NE(ed.ColorChooser()->getColor(), 0x804040u) << "the swatch shows the gamma-mapped colour";
    // The zero timer fires once the colour dialog's modal loop runs and closes it with the answer;
    // with Cancel and with OK on an unchanged colour the stop keeps 0x00404080, so the
    // gamma-mapped swatch colour is never written back.
    for (TModalResult answer : {mrCancel, mrOk}) {
        QTimer::singleShot(0, qApp, [answer] {
            if (TMyColorDialog* d = TMyColorDialog::current())
                d->SetModalResult(answer);
        });
        ed.ColorChooser()->onClick();
        EXPECT_EQ(g->selectedStop->color, 0x00404080u) << answer;
    }
    // Cleared so the check at the end sees only the change made by the chosen colour.
    g->modified = false;
    QTimer::singleShot(0, qApp, [] {
        if (TMyColorDialog* d = TMyColorDialog::current()) {
            d->Color = 0x00FF00;
            d->SetModalResult(mrOk);
        }
    });
    ed.ColorChooser()->onClick();
    EXPECT_EQ(g->selectedStop->color, 0x0000FF00u) << "a colour chosen is taken as it is";
    EXPECT_TRUE(g->modified);
}

TEST_F(GradientEditorTest, NamesAreCheckedAndOkWritesWhatCancelLeaves)
{
    const std::string alpha = read("Alpha.pgr"), beta = read("Beta.pgr");
    // Records message boxes instead of showing them, so their count and texts can be checked.
    pmtest::RecordedBoxes boxes;
    {
        TGradientEditor ed(nullptr);
        ed.Show();
        // Each of these characters must give exactly one refusal and one box.
        for (const char* bad : {"a\\b", "a|b", "a.b", "a:b", "a*b", "a?b", "a\"b"}) {
            boxes.boxes.clear();
            EXPECT_FALSE(ed.IsValidName(bad)) << bad;
            ASSERT_EQ(boxes.boxes.size(), 1u) << bad;
            EXPECT_EQ(boxes.boxes[0].text, "The name contained an inadmissible character.");
        }
        boxes.boxes.clear();
        // Refused although only the letter case differs from Alpha.
        EXPECT_FALSE(ed.IsValidName("ALPHA"));
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, "A gradient with this name already exists.");
        EXPECT_TRUE(ed.IsValidName("Sea 2-b"));
        // Non-ASCII letters, underscores and brackets pass.
        EXPECT_TRUE(ed.IsValidName("\xC3\x9C" "ber_[x]"));
        // An empty name is refused; the boxes it shows are not counted here.
        EXPECT_FALSE(ed.IsValidName(""));

        // Cancel after a delete, a rename and a new gradient: nothing written, nothing deleted
        std::vector<GString> answers = {"beta", "Gamma", "Delta"};
        // Stands in for the name prompt: hands out the answers in order and returns false once
        // they run out.
        ed.AskName = [&](const GString&, GString& name) {
            if (answers.empty())
                return false;
            name = answers.front();
            answers.erase(answers.begin());
            return true;
        };
        ed.Hide();
        Gradients* before = theConfig.theGradients;
        // The lambda runs once ShowModal below has entered its loop, so the clicks act on the open
        // dialog.
        dialogtest::DialogTest::whenModal([&] {
            // The delete takes Alpha, leaving Beta current for the rename that follows.
            ed.DeleteClick();
            ed.RenameClick();   // Beta: "beta" refused, then "Gamma"
            ed.NewClick();
            // Two: Gamma from the rename and Delta from the new gradient.
            EXPECT_EQ(ed.WorkingCopy()->count(), 2);
            EXPECT_EQ(ed.CurrentGradient()->name, "Delta");
            ed.CancelClick();
        });
        EXPECT_EQ(ed.ShowModal(), mrCancel);
        // The global library is still the same object, so Cancel didn't replace it.
        EXPECT_EQ(theConfig.theGradients, before);
        EXPECT_EQ(files(), (std::vector<std::string>{"Alpha.pgr", "Beta.pgr"}));
        EXPECT_EQ(read("Alpha.pgr"), alpha);
    }
    // delete Alpha and make a new Alpha, then OK: the new one's file is there
    TGradientEditor ed(nullptr);
    ed.CurrentIndex = 0;
    // Always "Alpha": accepted because Alpha has just left the working copy.
    ed.AskName = [](const GString&, GString& name) {
        name = "Alpha";
        return true;
    };
    dialogtest::DialogTest::whenModal([&] {
        ed.DeleteClick();
        EXPECT_EQ(ed.WorkingCopy()->count(), 1);
        ed.NewClick();
        ed.OkClick();
    });
    EXPECT_EQ(ed.ShowModal(), mrOk);
    EXPECT_EQ(files(), (std::vector<std::string>{"Alpha.pgr", "Beta.pgr"}));
    // The new gradient's default stops as written: 0xFFFFFFFF at 0 and 0 at 0xFFFF.
    EXPECT_EQ(read("Alpha.pgr"), pgr({{0, 0xFFFFFFFF}, {0xFFFF, 0x00000000}}));
    EXPECT_EQ(read("Beta.pgr"), beta);
    ASSERT_EQ(theConfig.theGradients->count(), 2);
    // The current gradient points into the library as rebuilt after OK, at its first entry.
    EXPECT_EQ(theConfig.theCurrentGradient, theConfig.theGradients->at(0));
    // Writing the file cleared the modified flag.
    EXPECT_FALSE(theConfig.theGradients->at(0)->modified);

    // with one gradient left, Delete asks nothing
    TGradientEditor last(nullptr);
    last.Show();
    // The first delete takes the working copy from two gradients to one; any box it showed is
    // cleared before the second.
    last.DeleteClick();
    boxes.boxes.clear();
    last.DeleteClick();
    EXPECT_EQ(last.WorkingCopy()->count(), 1);
    EXPECT_TRUE(boxes.boxes.empty());
}

// The editor's own name box for a new gradient: Enter in its field confirms the name as OK does.
TEST_F(GradientEditorTest, EnterConfirmsTheNewGradientsName)
{
    TGradientEditor ed(nullptr);
    ed.Show();
    const int before = ed.WorkingCopy()->count();
    int boxes = 0;
    // ModalScript hands each modal form to the callback; forms other than the name box are passed
    // over.
    mainwintest::ModalScript script({[&](TForm& form) {
        auto* box = dynamic_cast<TEditDlg*>(&form);
        if (!box)
            return;
        ++boxes;
        box->SetText("Sea");
        // Return in the edit closes the name box as OK, with no click on its button.
        pmtest::keyClick(*box->GetEdit(), Qt::Key_Return);
    }});
    ed.NewClick();
    EXPECT_EQ(boxes, 1);
    ASSERT_EQ(ed.WorkingCopy()->count(), before + 1);
    EXPECT_EQ(ed.CurrentGradient()->name, "Sea");
}

TEST_F(GradientEditorTest, TheChooserListsTheLibraryAndAnswersTheRowChosen)
{
    TGradientDialog d(nullptr);
    // Set before showing so the grid opens on Beta's row.
    theConfig.theCurrentGradient = theConfig.theGradients->at(1);
    pmtest::showActive(d);
    TStringGrid& grid = *d.GradientGrid();
    // A header row plus one row per gradient.
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.Cell(1, 1), "Alpha");
    EXPECT_EQ(grid.Cell(1, 0), "Name");
    EXPECT_EQ(d.GetSelectedGradient(), theConfig.theGradients->at(1));
    // the preview cell: a black frame and Beta's red at its left
    const QImage img = pmtest::grabControl(&grid);
    // Column 0 holds the previews; row 2 is Beta's.
    const TRect cell = grid.CellRect(0, 2);
    // The alpha byte is masked off.
    auto at = [&](int x, int y) { return img.pixel(x, y) & 0xFFFFFFu; };
    EXPECT_EQ(at(cell.Left + 2, cell.Top + 5), 0u);
    // Beta's first stop is stored as 0x000000FF; the grab's QRgb keeps red in bits 16 to 23, so
    // the stored colour's low byte is its red.
    EXPECT_EQ(at(cell.Left + 3, cell.Top + 5), 0xFF0000u);
    // Ten pixels above Beta's row falls in Alpha's row 1.
    pmtest::mouseClick(grid, TPoint(200, cell.Top - 10));
    EXPECT_EQ(d.GetSelectedGradient(), theConfig.theGradients->at(0));
}
