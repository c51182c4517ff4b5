// The painting panel offscreen, driven through its top-level window: number fields and bars,
// radio buttons, brush files picked in the open dialog, and the preset page's save and delete.
#include <gtest/gtest.h>

#include "effects/painting/FxPenvara.h"
#include "effects/painting/TFxPenvaraDlg.h"
#include "tests/dialogs/FileDialogTestSupport.h"
#include "tests/effects/EffectTestSupport.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowInput.h"

#include "libs/GUI/NumberEdit.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/win32/MessageBox.h"

#include <QCoreApplication>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace fs = std::filesystem;
using namespace fxtest;

namespace {

// Counts the panel's reports of a change.
class CountingPenvara : public FxPenvara {
public:
    using FxPenvara::FxPenvara;
    // Counts each report before passing it on, so the base class still does its work and a test
    // can compare counts before and after an action.
    void paramsChanged() override
    {
        ++changes;
        FxPenvara::paramsChanged();
    }
    int changes = 0;
};

class PaintingPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        loadStrings();
        // The effect works on a copy of fx in the scratch directory, so saving and deleting
        // presets never touches the shipped folder.
        fs::copy("fx", dir.file("fx"), fs::copy_options::recursive);
        fx = std::make_unique<CountingPenvara>(GFileName(dir.path().c_str()));
        panel = static_cast<TFxPenvaraDlg*>(fx->panel());
        panel->SetBorderStyle(bsSingle);
        // An ASSERT in SetUp ends the test before its body runs when the panel cannot be shown as
        // the active window.
        ASSERT_TRUE(pmtest::showActive(*panel));
    }
    void TearDown() override
    {
        if (panel)
            panel->Hide();
    }
    void showPage(int index)
    {
        panel->PageControl()->SetActivePageIndex(index);
        // Processing events lets the page switch take effect before the caller clicks a control on
        // it.
        QCoreApplication::processEvents();
    }
    // Runs input once the next modal loop runs; a form still modal afterwards is ended.
    void whenModal(std::function<void()> input, std::function<TForm*()> form)
    {
        // With a 0 interval the timer fires from the next event loop, which is the modal loop the
        // caller's click starts; the second timer is queued only after input has run, so a dialog
        // that input left open is ended with mrAbort instead of blocking the test; form is a
        // callable so the form is looked up when that check runs.
        QTimer::singleShot(0, qApp, [input = std::move(input), form] {
            input();
            QTimer::singleShot(0, qApp, [form] {
                if (TForm* f = form(); f && f->Modal())
                    f->SetModalResult(mrAbort);
            });
        });
    }
    // Saves through the save dialog under the typed name.
    void saveAs(const std::string& name)
    {
        showPage(6);
        // An ASSERT inside the lambda only leaves the lambda, so ran is what tells the test
        // whether the dialog callback got past finding the dialog.
        bool ran = false;
        whenModal(
            [&] {
                TFxPenvaraSaveDlg* d = panel->SaveDialog();
                ASSERT_NE(d, nullptr);
                ran = true;
                EXPECT_EQ(d->PresetName(), "Unnamed");
                d->PresetNameEdit()->SetFocus();
                QCoreApplication::processEvents();
                // Ctrl+A selects the default text so the committed name replaces "Unnamed" instead
                // of joining it.
                pmtest::keyClick(*d->PresetNameEdit(), Qt::Key_A, Qt::ControlModifier);
                ASSERT_TRUE(pmtest::commitText(QString::fromStdString(name)));
                pmtest::mouseClick(*d->OkButton(), {10, 10});
            },
            [this] { return static_cast<TForm*>(panel->SaveDialog()); });
        // The click opens the modal dialog and returns only after its loop ends, so ran is already
        // final on the next line.
        pmtest::mouseClick(*panel->SaveButton(), {10, 10});
        EXPECT_TRUE(ran);
    }
    // Picks a file in the open dialog of a load button, or cancels it (empty path).
    void pick(TButton* button, int page, const std::string& path)
    {
        showPage(page);
        whenModal(
            [&] {
                TFileDialog& d = *panel->OpenDialog();
                if (path.empty()) {
                    dialogtest::clickStandardButton(d, QDialogButtonBox::Cancel);
                    return;
                }
                dialogtest::typeFileName(d, path);
                dialogtest::clickStandardButton(d, QDialogButtonBox::Open);
            },
            [this] { return static_cast<TForm*>(panel->OpenDialog()); });
        pmtest::mouseClick(*button, {10, 10});
    }
    // Ends in a slash so a preset's name can be appended directly.
    std::string presets() const { return dir.file("fx/pnv_presets/"); }

    pmtest::ScratchDir dir;
    std::unique_ptr<CountingPenvara> fx;
    TFxPenvaraDlg* panel = nullptr;
};

std::string messageOf(const pmwin32::MessageBoxRequest& r)
{
    return r.text;
}

} // namespace

TEST_F(PaintingPanel, CreationFillsTheListsFromTheStringsAndThePresetsFolder)
{
    EXPECT_EQ(panel->Caption(), "Painting");
    EXPECT_EQ(panel->PageControl()->PageCount(), 7);
    for (TComboBox* c : {panel->PlaceType(), panel->SizeType(), panel->OrientType(), panel->TranspType()}) {
        ASSERT_EQ(c->Items().Count(), 12);
        EXPECT_EQ(c->Items().Get(0), "Random");
        EXPECT_EQ(c->Items().Get(11), "Gray channel");
    }
    EXPECT_EQ(panel->OrientType()->ItemIndex(), 2);
    // 26 is the number of presets in the copied folder; the save and delete test below adds one
    // and removes it again.
    EXPECT_EQ(panel->PresetList()->Items().Count(), 26);
    EXPECT_EQ(panel->Bar(TFxPenvaraDlg::DensityRow)->Position(), 33);
    EXPECT_EQ(panel->Bar(TFxPenvaraDlg::DensityRow)->WindowStyle() & TTrackBar::kSelRangeStyle, 0u);
    EXPECT_TRUE(panel->PaperColor1()->Checked());
    EXPECT_FALSE(panel->PaperColor2()->Checked());
}

TEST_F(PaintingPanel, TypingIntoANumberFieldSetsTheParameterAndMovesTheBar)
{
    showPage(1);
    auto* edit = static_cast<TIntEdit*>(panel->Edit(TFxPenvaraDlg::SizeMinRow));
    // Typing and then leaving the field commits the value, which sets minSize and moves the
    // matching bar to 42.
    pmtest::typeAndLeave(*edit, "42");
    EXPECT_EQ(int(fx->minSize), 42);
    EXPECT_EQ(panel->Bar(TFxPenvaraDlg::SizeMinRow)->Position(), 42);

    // Text set from code, as the refresh does, changes no parameter.
    const int before = fx->changes;
    edit->SetText("7");
    QCoreApplication::processEvents();
    EXPECT_EQ(int(fx->minSize), 42);
    // UpdateControls copies the parameter into field and bar; the unchanged count at the end shows
    // that neither the code-set text nor this refresh reported a change.
    fx->minSize = 9;
    panel->UpdateControls();
    EXPECT_EQ(int(fx->minSize), 9);
    EXPECT_EQ(panel->Bar(TFxPenvaraDlg::SizeMinRow)->Position(), 9);
    EXPECT_EQ(fx->changes, before);
}

TEST_F(PaintingPanel, RadioButtonsAndCombosSetTheirParameters)
{
    showPage(5);
    pmtest::mouseClick(*panel->PaperColor2(), {6, 8});
    EXPECT_EQ(int(fx->bgType), 1);
    EXPECT_TRUE(panel->PaperColor2()->Checked());
    EXPECT_FALSE(panel->PaperColor1()->Checked());
    showPage(3);
    pmtest::mouseClick(*panel->BrushColor2(), {6, 8});
    EXPECT_EQ(int(fx->brushType), 1);
    EXPECT_FALSE(panel->BrushColor1()->Checked());
    showPage(1);
    panel->SizeType()->SetFocus();
    QCoreApplication::processEvents();
    pmtest::keyClick(*panel->SizeType(), Qt::Key_Down);
    EXPECT_EQ(int(fx->sizeType), 1);
}

TEST_F(PaintingPanel, APickedBrushIsABareNameInItsFolderAndAPathElsewhere)
{
    // A file inside the copied brushes folder is stored as the bare name pencil.bmp, while the
    // copy under else keeps its full path; the map widths 48 and 32 show each file was actually
    // loaded.
    pick(panel->LoadButton(), 0, dir.file("fx/pnv_brushes/pencil.bmp"));
    EXPECT_STREQ(fx->brushName.c_str(), "pencil.bmp");
    EXPECT_EQ(fx->brushMap()->width(), 48);

    fs::create_directory(dir.file("else"));
    fs::copy_file(dir.file("fx/pnv_brushes/dots.bmp"), dir.file("else/mine.bmp"));
    pick(panel->LoadButton(), 0, dir.file("else/mine.bmp"));
    EXPECT_STREQ(fx->brushName.c_str(), dir.file("else/mine.bmp").c_str());
    EXPECT_EQ(fx->brushMap()->width(), 32);

    // Cancelling keeps the brush and still reports a change.
    const int before = fx->changes;
    pick(panel->LoadButton(), 0, "");
    EXPECT_STREQ(fx->brushName.c_str(), dir.file("else/mine.bmp").c_str());
    EXPECT_EQ(fx->changes, before + 1);

    // The paper button sits on page 5 and follows the same rule, storing plain.bmp by name.
    pick(panel->LoadPButton(), 5, dir.file("fx/pnv_paper/plain.bmp"));
    EXPECT_STREQ(fx->paperName.c_str(), "plain.bmp");
    EXPECT_EQ(fx->paperMap()->width(), 16);
}

TEST_F(PaintingPanel, SavingAndDeletingPresets)
{
    // The size of boxes.boxes counts the message boxes raised so far: each refused save adds one,
    // and the successful save adds none.
    pmtest::RecordedBoxes boxes;
    // A name that would leave the presets folder.
    saveAs("../x");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(messageOf(boxes.boxes[0]), "Setting could not be saved!");
    // fx/x is where "../x" would land from the presets folder, so its absence shows nothing was
    // written outside.
    EXPECT_FALSE(fs::exists(dir.file("fx/x")));

    // An existing name is left as it was.
    const std::string existing = panel->PresetList()->Items().Get(0);
    const std::string before = pmtest::ScratchDir::read(presets() + existing);
    // minSize is changed first, so a write under the existing name would show up as different file
    // content.
    fx->minSize = 3;
    saveAs(existing);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(messageOf(boxes.boxes[1]), "Setting with this name already exists!");
    EXPECT_EQ(pmtest::ScratchDir::read(presets() + existing), before);

    // No brush name: nothing written.
    fx->brushName = "";
    saveAs("No brush");
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(messageOf(boxes.boxes[2]), "Setting could not be saved!");
    EXPECT_FALSE(fs::exists(presets() + "No brush"));
    fx->brushName = "t_brush2.bmp";

    // A new name sorted first is selected.
    saveAs("00 first");
    EXPECT_EQ(boxes.boxes.size(), 3u);
    // 632 bytes is the size of a written preset; the Broken test below builds a file of the same
    // size.
    EXPECT_EQ(fs::file_size(presets() + "00 first"), 632u);
    EXPECT_EQ(panel->PresetList()->Items().Count(), 27);
    // The new name sorts before the 26 existing ones, so it lands at index 0 and both the list and
    // the effect select it.
    EXPECT_EQ(panel->PresetList()->ItemIndex(), 0);
    EXPECT_EQ(fx->selectedPreset(), 0);

    // Deleting asks first; Yes deletes and leaves no entry selected.
    auto previous = pmwin32::setMessageBoxHook([](const pmwin32::MessageBoxRequest&) { return pmwin32::IDYES; });
    showPage(6);
    pmtest::mouseClick(*panel->DelButton(), {10, 10});
    pmwin32::setMessageBoxHook(previous);
    EXPECT_FALSE(fs::exists(presets() + "00 first"));
    EXPECT_EQ(panel->PresetList()->Items().Count(), 26);
    EXPECT_EQ(panel->PresetList()->ItemIndex(), -1);
    EXPECT_EQ(fx->selectedPreset(), -1);
}

TEST_F(PaintingPanel, AChosenFileWithoutTheMagicStillRebuildsTheMaps)
{
    // 632 filler bytes give a file of a preset's size without the expected content; fillPresetList
    // re-reads the folder so the list includes it.
    std::ofstream(presets() + "Broken", std::ios::binary) << std::string(632, 'x');
    panel->fillPresetList();
    GParamSet set;
    set.setString("Brush", "pencil.bmp");
    fx->loadParams(set);
    // The map is 64 wide here with pencil.bmp; after choosing Broken the name is still pencil.bmp
    // but the width is 48, so the maps were rebuilt although the file was not a usable preset.
    EXPECT_EQ(fx->brushMap()->width(), 64);
    const int broken = panel->PresetList()->Items().IndexOf("Broken");
    ASSERT_GE(broken, 0);
    panel->choosePreset(broken);
    EXPECT_EQ(fx->selectedPreset(), broken);
    EXPECT_EQ(fx->brushMap()->width(), 48);
    EXPECT_STREQ(fx->brushName.c_str(), "pencil.bmp");
}
