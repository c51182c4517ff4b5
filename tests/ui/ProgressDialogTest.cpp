// Tests of the progress of long picture operations as the document model reaches it.
#include "ui/ProgressDialog.h"

#include "model/pixels/EnvProgress.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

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

} // namespace

TEST(ProgressDialog, ShowsItsPositionWhileShownAndHidesWhenDeleted)
{
    DisplayScope scope;
    using Shown = std::vector<std::pair<int, bool>>;
    {
        TProgressDialog dialog(nullptr);
        dialog.setMax(200);
        dialog.setPosition(50);
        EXPECT_TRUE(scope.display.shown.empty()) << "nothing shows before the dialog is shown";
        dialog.show();
        dialog.setCaption("Merging pictures");
        dialog.setPosition(100);
        dialog.setPosition(500); // kept at the maximum
        EXPECT_EQ(dialog.position(), 200);
        dialog.setPosition(-3);
        EXPECT_EQ(dialog.position(), 0);
        EXPECT_EQ(dialog.caption(), "Merging pictures");
        // The bar stays visible at both ends while the work runs.
        EXPECT_EQ(scope.display.shown, (Shown{{25, true}, {50, true}, {99, true}, {1, true}}));
    }
    EXPECT_EQ(scope.display.shown.back(), std::make_pair(0, false));
}

TEST(ProgressDialog, HookMakesDialogsOfTheOwner)
{
    TForm owner;
    EXPECT_EQ(PM::makeOperationProgress(), nullptr);
    installProgressDialogHook(&owner);
    std::unique_ptr<PM::OperationProgress> made = PM::makeOperationProgress();
    auto* dialog = dynamic_cast<TProgressDialog*>(made.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->owner(), &owner);
    installProgressDialogHook(nullptr);
    EXPECT_EQ(PM::makeOperationProgress(), nullptr);
}
