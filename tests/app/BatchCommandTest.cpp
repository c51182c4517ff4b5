// The File menu's batch item: it opens the batch converter, whose action tree holds the effects of
// the main window's own Effects menu.
#include "effects/EffectSrv.h"
#include "libs/GUI/GcButton.h"
#include "manage/batch/BatchDialog.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/TreeView.h"
#include "tests/app/DialogAnswers.h"
#include "tests/app/MainWindowFixture.h"

#include <string>
#include <vector>

using namespace mainwintest;

namespace {

class BatchCommandTest : public MainWindowTest {
protected:
    // The effect service handed to the window through its services table; the converter's action
    // tree lists what it holds.
    EffectSrv effects;
};

TEST_F(BatchCommandTest, TheFileMenuItemOpensTheConverterWithTheEffectsMenusActions)
{
    MainServices s = services();
    // Set before the window is made, because TMainForm takes the services when it is constructed.
    s.effects = &effects;
    auto w = std::make_unique<TMainForm>(nullptr, s);
    ASSERT_TRUE(w->StartDefaultSession());
    // Opening the File menu refreshes its items' enabled states before the batch item is checked.
    w->MenuOpened(Mi::FileMI);
    ASSERT_TRUE(w->menuItem(Mi::BatchItem)->Enabled);

    std::vector<std::string> groups;
    int actions = 0;
    // Answers the converter's modal dialog: it records each top group's caption and adds up their
    // child counts, then clicks Cancel at its middle so that the modal loop returns to Click.
    ModalScript script({[&](TForm& f) {
        auto* d = dynamic_cast<TBatchDialog*>(&f);
        ASSERT_NE(d, nullptr);
        for (int i = 0; i < d->ActionTree()->TopCount(); ++i) {
            groups.push_back(d->ActionTree()->TopItem(i)->Text);
            actions += d->ActionTree()->TopItem(i)->Count();
        }
        GcButton* cancel = d->CancelButton();
        pmtest::mouseClick(*cancel->getHost(), TPoint(cancel->getWidth() / 2, cancel->getHeight() / 2));
    }});
    w->menuItem(Mi::BatchItem)->Click();
    // One run shows that the converter opened exactly once as a modal form.
    ASSERT_EQ(script.ran(), 1);
    ASSERT_GT(groups.size(), 1u) << "effect groups follow the built-in actions";
    EXPECT_EQ(groups.front(), "Image");
    EXPECT_GT(actions, 5 + 10) << "the built-in five and the effects with parameter blocks";
}

} // namespace
