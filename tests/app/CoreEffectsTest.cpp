// Core's effect sessions on the active picture: starting through the effect service, and the
// asking end that asks only when ending would lose something, in the apply-effect question.
#include "app/Core.h"
#include "canvas/session/SessionSrv.h"
#include "canvas/tools/ToolModeSrv.h"
#include "effects/EffectSrv.h"
#include "model/picture/Effect.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "tests/canvas/CanvasTestSupport.h"

#include "dialogs/picture/TNotFixedDialog.h"
#include "libs/GCL/GStringTable.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/app/DialogAnswers.h"
#include "tests/gui/SkinTestSupport.h"
#include "ui/Config.h"

#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A fake picture window that counts its caption updates, so a test can see that starting an effect
// renamed it.
struct CaptionWindow : canvastest::FakeWindow {
    using FakeWindow::FakeWindow;
    void updateCaption() override { ++captions; }
    int captions = 0;
};

// Each test gets an 8 x 6 picture with a known background fill and its default session started.
// The core has tool-mode, effect and session services set by hand, and this window is the shell's
// active window.
class CoreEffects : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The dialog's question text comes from this string table, loaded once for the suite with
        // the skins.
        ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str()));
        skins = new skintest::SkinsInContext();
    }
    static void TearDownTestSuite()
    {
        delete skins;
        skins = nullptr;
    }
    CoreEffects() : picture(GSize(8, 6)), window(&picture)
    {
        core.toolModeSrv = new ToolModeSrv;
        core.effectSrv = new EffectSrv;
        core.sessionSrv = new PM::SessionSrv;
        // Set before startDefaultSession, so the picture's sessions stand on this core's stack.
        PM::setSessionStack(core.sessionSrv);
        shell.hooks.activeWindow = [this]() -> PictureWindow* { return &window; };
        // A known fill lets pixel() tell whether an effect rendered anything.
        picture.background()->pixMap(false)->fill(0xFF406080u);
        EXPECT_TRUE(picture.startDefaultSession());
    }
    ~CoreEffects() override
    {
        // Ends any session a failed assertion left open before the stack is cleared, so no session
        // outlives it.
        while (picture.modalSessionCount() > 0)
            picture.endModalSession(2);
        PM::setSessionStack(nullptr);
    }
    // The background's first pixel, read without changing the pixel map.
    uint32_t pixel() const { return picture.background()->pixMap(false)->data()[0]; }

    // Answers each apply-effect question by a click on the button of the answer, noting its
    // text and whether its box showed.
    mainwintest::ModalScript answering()
    {
        return mainwintest::ModalScript({[this](TForm& f) {
            // Any form other than the apply-effect dialog fails the step.
            auto* d = dynamic_cast<TNotFixedDialog*>(&f);
            ASSERT_NE(d, nullptr);
            questions.push_back(d->QuestionLabel()->Caption());
            keepBoxShown.push_back(d->KeepBox()->Visible());
            // Only mrYes and mrNo pick their own button; any other answer clicks Cancel.
            GcButton* b = answer == mrYes ? d->YesButton() : answer == mrNo ? d->NoButton() : d->CancelButton();
            pmtest::mouseClick(*b->getHost(), TPoint(b->getWidth() / 2, b->getHeight() / 2));
        }});
    }

    canvastest::ShellHooksGuard shell;
    PM::Picture picture;
    CaptionWindow window;
    Core core;
    std::vector<std::string> questions;
    std::vector<bool> keepBoxShown;
    // Starts at cancel; tests set the wanted answer before each asking end.
    int answer = mrCancel;
    static inline skintest::SkinsInContext* skins = nullptr;
};

} // namespace

TEST_F(CoreEffects, StartingRendersOnceAndNamesTheEffect)
{
    ASSERT_TRUE(core.startEffect(tmSelForm, 6, 0));
    EXPECT_TRUE(core.hasEffectSession());
    EXPECT_EQ(core.lastEffectId, 6);
    ASSERT_NE(picture.background()->effect(), nullptr);
    EXPECT_EQ(picture.background()->effect()->effectId(), 6);
    // Starting renders once, so the fill has already changed before any end.
    EXPECT_NE(pixel(), 0xFF406080u);
    EXPECT_GE(window.captions, 1);
    // The same effect again without a preset keeps the running session.
    PM::ModalSession* running = picture.currentModalSession();
    // Preset -1 with the running effect's id reuses the session instead of starting a new one.
    EXPECT_TRUE(core.startEffect(tmSelForm, 6, -1));
    EXPECT_EQ(picture.currentModalSession(), running);
}

TEST_F(CoreEffects, TheAskingEndOfAnIdentityEffectAsksNothing)
{
    auto script = answering();
    ASSERT_TRUE(core.startEffect(tmSelForm, 6, -1));
    // Without a preset nothing changed, so the end asks no question and leaves no undo step.
    ASSERT_TRUE(core.endEffectSession(2, false));
    EXPECT_TRUE(questions.empty());
    EXPECT_FALSE(core.hasEffectSession());
    EXPECT_FALSE(picture.canUndo());
}

TEST_F(CoreEffects, TheAskingEndFollowsTheAnswer)
{
    // The question names the effect by its text from the string table.
    const std::string question = "Do you want to apply the effect '" + std::string(LoadRStrG(49558).c_str()) + "'?";
    auto script = answering();
    ASSERT_TRUE(core.startEffect(tmSelForm, 6, 0));
    // Kept so the yes answer can be checked against the rendered result.
    const uint32_t applied = pixel();
    answer = mrCancel;
    // Cancel refuses the end, and the session keeps running.
    EXPECT_FALSE(core.endEffectSession(2, false));
    EXPECT_TRUE(core.hasEffectSession());
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], question);
    EXPECT_FALSE(keepBoxShown[0]) << "nothing painted to take over";

    answer = mrNo;
    // No ends the session and throws the render away, restoring the fill.
    ASSERT_TRUE(core.endEffectSession(2, false));
    EXPECT_FALSE(core.hasEffectSession());
    EXPECT_EQ(pixel(), 0xFF406080u);

    ASSERT_TRUE(core.startEffect(tmSelForm, 6, 0));
    answer = mrYes;
    // Yes keeps the rendered pixels and leaves one undo step.
    ASSERT_TRUE(core.endEffectSession(2, false));
    EXPECT_EQ(pixel(), applied);
    EXPECT_TRUE(picture.canUndo());
}
