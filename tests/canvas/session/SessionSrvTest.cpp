// The session stack: combining the sessions' control rules, push and pop, pictures' modal sessions.
#include "canvas/session/ModalSessions.h"
#include "canvas/session/SessionSrv.h"
#include "canvas/session/Sessions.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/Selection.h"
#include "tests/canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace canvastest;

namespace {

// A stack with the default session, and an optional active picture window.
struct StackFixture {
    // Counts control refreshes, and reports the window (or none) and a window count of 0 or 1. The
    // default session is pushed first, so the stack starts with one entry.
    StackFixture()
    {
        guard.hooks.refreshControls = [this] { ++refreshes; };
        guard.hooks.activeWindow = [this]() -> PictureWindow* { return window.get(); };
        guard.hooks.pictureWindowCount = [this] { return window ? 1 : 0; };
        EXPECT_TRUE(srv.push(new PM::DefaultSession));
    }
    void openWindow(GSize size = GSize(40, 30))
    {
        // The picture is made before the window that is built over it; until this runs,
        // activeWindow reports null.
        picture = std::make_unique<PM::Picture>(size);
        window = std::make_unique<FakeWindow>(picture.get());
    }
    void addObjects(int n)
    {
        // Each 4 x 4 object is inserted at position -1, placed above the layers already there.
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(picture->insertLayer(new PM::Object(GPoint(0, 0), GSize(4, 4), picture.get()), -1));
    }

    ShellHooksGuard guard;
    std::unique_ptr<PM::Picture> picture;
    std::unique_ptr<FakeWindow> window;
    PM::SessionSrv srv;
    int refreshes = 0;
};

} // namespace

TEST(SessionSrv, DefaultSessionWithoutWindow)
{
    StackFixture f;
    struct Row {
        PM::ControlID id;
        bool enabled;
        bool visible;
    };
    // Each row gives a control id and its expected enabled and visible states on the default
    // session with no picture window open.
    const Row rows[] = {
        {3, false, true},  {61, false, true}, {98, false, true}, {0, true, true},   {1, true, true},
        {36, true, false}, {40, true, false}, {37, true, false}, {63, false, true},  {125, true, true},
        {121, true, true}, {123, true, true}, {124, true, true}, {39, true, true},   {80, false, true},
    };
    for (const Row& r : rows) {
        // The id is streamed as an int so that a failure prints a number.
        EXPECT_EQ(f.srv.isControlEnabled(r.id), r.enabled) << "id " << int(r.id);
        EXPECT_EQ(f.srv.isControlVisible(r.id), r.visible) << "id " << int(r.id);
    }
}

TEST(SessionSrv, IdsFrom121AreNeverDisabledByTheDefaultSession)
{
    StackFixture f;
    PM::DefaultSession d;
    // Every id from 121 to 255 is checked one by one against the default session alone, not the
    // stack.
    for (int id = 121; id <= 255; ++id)
        EXPECT_FALSE(d.disablesControl(PM::ControlID(id))) << id;
}

TEST(SessionSrv, RulesFollowTheActivePicture)
{
    StackFixture f;
    f.openWindow();
    EXPECT_TRUE(f.srv.isControlEnabled(3));
    EXPECT_TRUE(f.srv.isControlEnabled(98));
    EXPECT_FALSE(f.srv.isControlEnabled(65)) << "no selection";
    EXPECT_FALSE(f.srv.isControlEnabled(80)) << "one layer";
    EXPECT_TRUE(f.srv.isControlVisible(37)) << "the effect browser shows once a window is open";

    ASSERT_TRUE(f.picture->selection()->selectRect(0, GRect(2, 2, 10, 10), 0));
    EXPECT_TRUE(f.srv.isControlEnabled(65));

    f.addObjects(1);
    EXPECT_TRUE(f.srv.isControlEnabled(80)) << "merge all needs two layers, no current object";
    EXPECT_FALSE(f.srv.isControlEnabled(78)) << "arrange needs a current object";
    // With only the background and one object, making the object current still leaves control 78
    // off; the second object below turns it on.
    ASSERT_TRUE(f.picture->setCurrentLayer(1));
    EXPECT_FALSE(f.srv.isControlEnabled(78)) << "arrange needs three layers";
    EXPECT_TRUE(f.srv.isControlEnabled(77));
    f.addObjects(1);
    ASSERT_TRUE(f.picture->setCurrentLayer(1));
    EXPECT_TRUE(f.srv.isControlEnabled(78));

    // Hooks replaced after construction change the result of the next query, so the rules read
    // them at each call.
    f.guard.hooks.isDVDLayoutPictureActive = [] { return true; };
    EXPECT_FALSE(f.srv.isControlEnabled(49));
    f.guard.hooks.layerClipboardEmpty = [] { return false; };
    EXPECT_TRUE(f.srv.isControlEnabled(63));
}

TEST(SessionSrv, RecordedVisibilityAndFullScreen)
{
    StackFixture f;
    // Visibility set on the default session is recorded, and the stack reports it while nothing
    // above overrides it.
    f.srv.defaultSession()->setControlVisible(36, true);
    EXPECT_TRUE(f.srv.isControlVisible(36));
    f.srv.defaultSession()->setControlVisible(39, true);

    int fullScreenCalls = 0;
    bool fullScreen = false;
    f.guard.hooks.mainWindowState = [] { return uint8_t(2); };
    // Full screen is asked for on push and left on pop. Both calls pass the main window state
    // given by mainWindowState, 2 here.
    f.guard.hooks.setFullScreen = [&](bool on, uint8_t restore) {
        ++fullScreenCalls;
        fullScreen = on;
        EXPECT_EQ(restore, 2);
    };
    auto* full = new PM::FullScreenSession;
    ASSERT_TRUE(f.srv.push(full));
    EXPECT_TRUE(fullScreen);
    // While the full-screen session is on the stack it hides control 39, and popping it shows the
    // recorded visibility again.
    EXPECT_FALSE(f.srv.isControlVisible(39));
    EXPECT_TRUE(f.srv.hasSession(2));
    ASSERT_TRUE(f.srv.pop(full));
    EXPECT_FALSE(fullScreen);
    EXPECT_EQ(fullScreenCalls, 2);
    EXPECT_TRUE(f.srv.isControlVisible(39));
    EXPECT_EQ(f.srv.findSession(2), nullptr);
}

TEST(SessionSrv, PushRefusalsAndRefreshes)
{
    StackFixture f;
    struct Refusing : PM::Session {
        PM::SessionKind kind() const override { return 3; }
        bool start() override { return false; }
        void end() override {}
        bool disablesControl(PM::ControlID) const override { return true; }
    };
    const int before = f.refreshes;
    Refusing refusing;
    // A session whose start fails is not added, and no refresh is triggered. Since it would
    // disable every control, control 0 staying enabled shows it never joined the stack.
    EXPECT_FALSE(f.srv.push(&refusing));
    EXPECT_FALSE(f.srv.push(nullptr));
    EXPECT_EQ(f.srv.count(), 1);
    EXPECT_EQ(f.refreshes, before);
    EXPECT_TRUE(f.srv.isControlEnabled(0));
    EXPECT_FALSE(f.srv.pop(nullptr));

    // A successful push refreshes the controls once.
    auto* menu = new PM::TutorMenuSession;
    ASSERT_TRUE(f.srv.push(menu));
    EXPECT_EQ(f.refreshes, before + 1);
    EXPECT_FALSE(f.srv.isControlEnabled(28));
    EXPECT_TRUE(f.srv.isControlVisible(40)) << "the task assistant shows its panel";
    EXPECT_FALSE(f.srv.isControlVisible(29));
    ASSERT_TRUE(f.srv.pop(menu));
    EXPECT_FALSE(f.srv.isControlVisible(40));
}

TEST(SessionSrv, PicturesReportTheirModalSessions)
{
    StackFixture f;
    f.openWindow();
    PM::setSessionStack(&f.srv);
    // Clears the global session stack when the test leaves, even if an assertion returns early.
    struct Reset {
        ~Reset() { PM::setSessionStack(nullptr); }
    } reset;

    // The picture's default session reaches the stack as kind 4, which makes a count of 2.
    ASSERT_TRUE(f.picture->startDefaultSession());
    EXPECT_EQ(f.srv.count(), 2);
    EXPECT_TRUE(f.srv.hasSession(4));
    EXPECT_FALSE(f.picture->startDefaultSession()) << "a duplicate modal kind is refused";
    EXPECT_EQ(f.srv.count(), 2);

    // Sessions whose tools are not there yet refuse to start and never reach a stack.
    EXPECT_FALSE(f.picture->startModalSession(new PM::TextToolModalSession));
    // No effect hooks are set in this test, so the effect session refuses to start as well.
    EXPECT_FALSE(f.picture->startModalSession(new PM::EffectModalSession(f.picture->background(), false, 6, -1)));
    EXPECT_EQ(f.srv.count(), 2);
    EXPECT_EQ(f.picture->modalSessionCount(), 1);

    // A picture's session is its own: the stack neither pops nor deletes it.
    EXPECT_FALSE(f.srv.pop(f.srv.findSession(4)));
    // Destroying the picture takes its session off the stack, which goes back to the one pushed
    // default session.
    f.picture.reset();
    EXPECT_EQ(f.srv.count(), 1);
}

TEST(SessionSrv, ModalSessionRules)
{
    StackFixture f;
    f.openWindow();
    f.addObjects(1);
    // A session on the stack as its picture would add it.
    auto rulesWith = [&](PM::Session& s, PM::ControlID id) {
        f.srv.add(&s);
        const bool enabled = f.srv.isControlEnabled(id);
        f.srv.remove(&s);
        return enabled;
    };
    PM::TextToolModalSession text;
    // For every id from 0 to 125, the text session keeps a control enabled only when it is in the
    // kept list and the stack already enables it without the session.
    for (int id = 0; id <= 125; ++id) {
        // The tool buttons and their bar stay: another tool is the way out of a text edit.
        const bool kept = (id >= 9 && id <= 26) || id == 29 || id == 32 || id == 33 || id == 57 ||
                          (id >= 98 && id <= 103);
        EXPECT_EQ(rulesWith(text, PM::ControlID(id)), kept && f.srv.isControlEnabled(PM::ControlID(id))) << id;
    }
    // Text sessions report implicit end mode 1, while crop sessions report 2.
    EXPECT_EQ(text.implicitEndMode(), 1);

    PM::CropModalSession crop(nullptr, nullptr);
    EXPECT_TRUE(crop.disablesControl(3));
    EXPECT_FALSE(crop.disablesControl(125));
    EXPECT_EQ(crop.implicitEndMode(), 2);

    // The same effect session disables control 12 on an object layer but not on the background.
    PM::EffectModalSession onBackground(f.picture->layer(0), false, 6, -1);
    PM::EffectModalSession onObject(f.picture->layer(1), false, 6, -1);
    EXPECT_FALSE(onBackground.disablesControl(12));
    EXPECT_TRUE(onObject.disablesControl(12)) << "selection tools are off while the effect works on an object";
    EXPECT_TRUE(onBackground.disablesControl(9));
    f.srv.add(&onBackground);
    EXPECT_TRUE(f.srv.isControlVisible(36)) << "the effect session shows its panel";
    EXPECT_FALSE(f.srv.isControlVisible(41));
    f.srv.remove(&onBackground);

    // The paint session disables controls 124 and 125 but leaves control 0 enabled.
    PM::PaintModalSession paint(f.picture->layer(0), 36, nullptr, "Paint", 0, 0);
    EXPECT_TRUE(paint.disablesControl(124));
    EXPECT_TRUE(paint.disablesControl(125));
    EXPECT_FALSE(paint.disablesControl(0));

    // The page session shows control 40, hides 33 and disables 1, while 98 stays enabled.
    PM::TutorPageModalSession page(f.picture.get(), 3);
    f.srv.add(&page);
    EXPECT_TRUE(f.srv.isControlVisible(40));
    EXPECT_FALSE(f.srv.isControlVisible(33));
    EXPECT_FALSE(f.srv.isControlEnabled(1));
    EXPECT_TRUE(f.srv.isControlEnabled(98));
    f.srv.remove(&page);

    const std::pair<PM::ModalSession*, uint8_t> kinds[] = {{&text, 8}, {&crop, 11}, {&onBackground, 6}, {&paint, 7},
                                                           {&page, 5}};
    // Each modal session class reports a fixed kind, for example 6 for the effect session.
    for (auto [s, kind] : kinds)
        EXPECT_EQ(s->kind(), kind);
}
