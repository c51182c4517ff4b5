// The progress window: no way to close it, its bar's fill by position, an empty bar for work of
// no size, and the progress of long picture operations as the document model reaches it.
#include "ui/ProgressDialog.h"

#include "model/pixels/EnvProgress.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "tests/ui/skin/ModalDialogSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace skinformtest;

namespace {

struct RecordingDisplay : EnvProgressDisplay {
    void setProgress(int percent, bool visible) override { shown.emplace_back(percent, visible); }
    std::vector<std::pair<int, bool>> shown;
};

struct DisplayScope {
    DisplayScope() { setEnvProgressDisplay(&display); }
    ~DisplayScope() { setEnvProgressDisplay(nullptr); }
    RecordingDisplay display;
};

// The bar as shown, cut out of the grabbed window.
QImage barPixels(TProgressDialog& d)
{
    const TProgressBar* bar = d.ProgressBar();
    return grab(d).copy(d.GetInsets().left + bar->Left(), d.GetInsets().top + bar->Top(), bar->Width(),
                        bar->Height());
}

TEST_F(SkinDialogs, ProgressDialogHasNoCloseButtonAndItsSize)
{
    TProgressDialog d(nullptr);
    EXPECT_EQ(d.GetCloseButton(), nullptr);
    EXPECT_EQ(d.GetSkinClientWidth(), 322);
    EXPECT_EQ(d.GetSkinClientHeight(), 64);
    const TProgressBar* bar = d.ProgressBar();
    EXPECT_EQ(TRect(bar->Left(), bar->Top(), bar->Left() + bar->Width(), bar->Top() + bar->Height()),
              TRect(16, 19, 16 + 281, 19 + 22));
    EXPECT_EQ(d.Position(), 0);
}

TEST_F(SkinDialogs, ProgressDialogFillsItsBarByPosition)
{
    TProgressDialog d(nullptr);
    d.SetCaption("Print...");
    d.Show();
    d.SetMaximum(300);
    const QImage empty = barPixels(d);
    d.SetPosition(150);
    const QImage half = barPixels(d);
    d.StepBy(150);
    const QImage full = barPixels(d);
    d.StepBy(5);
    EXPECT_EQ(d.Position(), 300);
    const QImage beyond = barPixels(d);
    EXPECT_NE(empty, half);
    EXPECT_NE(half, full);
    EXPECT_EQ(beyond, full) << "past the end the bar stays full";

    // Nothing to do (a layout without pictures): an empty bar, not a busy one.
    d.SetMaximum(0);
    d.SetPosition(0);
    EXPECT_EQ(barPixels(d), empty);
    d.SetPosition(3);
    EXPECT_EQ(barPixels(d), empty);
    d.Hide();
}

TEST_F(SkinDialogs, ProgressDialogShowsItsPositionWhileShownAndHidesWhenDeleted)
{
    DisplayScope scope;
    using Shown = std::vector<std::pair<int, bool>>;
    {
        TProgressDialog dialog(nullptr);
        PM::OperationProgress& progress = dialog;
        progress.setMax(200);
        progress.setPosition(50);
        EXPECT_TRUE(scope.display.shown.empty()) << "nothing shows before the dialog is shown";
        progress.show();
        EXPECT_TRUE(dialog.Visible());
        progress.setCaption("Merging pictures");
        progress.setPosition(100);
        progress.setPosition(500); // kept at the maximum
        EXPECT_EQ(dialog.Position(), 200);
        progress.setPosition(-3);
        EXPECT_EQ(dialog.Position(), 0);
        EXPECT_EQ(dialog.GetCaption(), "Merging pictures");
        // The bar stays visible at both ends while the work runs.
        EXPECT_EQ(scope.display.shown, (Shown{{25, true}, {50, true}, {99, true}, {1, true}}));
    }
    EXPECT_EQ(scope.display.shown.back(), std::make_pair(0, false));
}

TEST_F(SkinDialogs, ProgressDialogHookMakesDialogsOfTheOwner)
{
    TForm owner;
    EXPECT_EQ(PM::makeOperationProgress(), nullptr);
    installProgressDialogHook(&owner);
    std::unique_ptr<PM::OperationProgress> made = PM::makeOperationProgress();
    auto* dialog = dynamic_cast<TProgressDialog*>(made.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Owner(), &owner);
    made.reset();
    installProgressDialogHook(nullptr);
    EXPECT_EQ(PM::makeOperationProgress(), nullptr);
}

} // namespace
