// The main window's hand-overs to the companion programs: the upgrade offer's start rule and its
// block's hold, and the online update with the launcher's answers, run against the built
// upgrade-offer program and a stand-in launcher in a program folder of their own.
#include "app/CopyDataRequest.h"
#include "tests/support/BuildPaths.h"
#include "app/mainform/Companions.h"
#include "app/mainform/StartRules.h"
#include "app/promo/GcPromotionDlg.h"
#include "libs/GCL/GModule.h"
#include "libs/GUI/GcButton.h"
#include "platform/vcl/ProcessWindows.h"
#include "platform/win32/CopyData.h"
#include "tests/app/DialogAnswers.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/companions/CompanionFolder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestClock.h"
#include "updater/AutoUpdateSharedData.h"
#include "upnotice/UpNoticeSharedData.h"

#include <csignal>
#include <ctime>
#include <unistd.h>

using namespace mainwintest;
using companiontest::CompanionFolder;

namespace {

// The block exists exactly when a filesystem entry is present under the system name that
// GSharedMemory derives from the block's name.
bool blockExists(const char* name)
{
    return ::access(GSharedMemory::systemName(name).c_str(), F_OK) == 0;
}

class CompanionsTest : public MainWindowTest {
protected:
    // A shown, published main window whose companions are the folder's.
    std::unique_ptr<TMainForm> makeEditor()
    {
        // The services are pointed at the test folder, so each companion the window starts comes
        // from it. Every ended usage session is counted in usageEnds.
        MainServices s = services();
        s.programFolder = GFileName(folder.path().c_str());
        s.endUsageSession = [this] { ++usageEnds; };
        auto w = std::make_unique<TMainForm>(nullptr, s);
        EXPECT_TRUE(w->StartDefaultSession());
        w->Show();
        // The published handle is what the companions receive, and it appears as the last field of
        // the recorded offer events.
        handle = pmvcl::publishWindow(w.get());
        EXPECT_NE(handle, 0u);
        return w;
    }

    CompanionFolder folder;
    HWND handle = 0;
    int usageEnds = 0;
};

} // namespace

TEST(UpgradeStartRule, FirstOfferAfterTheDelayThenEveryFrequencyth)
{
    struct Case {
        int delay;
        int frequency;
        // Per the cases: delay 2 with frequency 3 gives 3, 6 and 9. Frequency 0 or 1 offers at
        // every count after the delay. A negative delay or frequency never offers. Count 0 never
        // offers in any case.
        std::vector<int> due;   // start counts 0..10 at which the offer comes
    };
    const Case cases[] = {
        {2, 3, {3, 6, 9}},
        {0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {0, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {-1, 1, {}},
        {0, -2, {}},
        {4, 0, {5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        std::vector<int> due;
        for (int n = 0; n <= 10; ++n)
            if (startrules::upgradeOfferDue(n, c.delay, c.frequency))
                due.push_back(n);
        EXPECT_EQ(due, c.due) << c.delay << " " << c.frequency;
    }
}

TEST_F(CompanionsTest, StartAndExitFollowTheirOwnFrequencyAndTheMenuAlwaysOffers)
{
    struct Case {
        const char* install;
        int startCount;
        bool atStart, atExit;
    };
    // With delay 2 and start frequency 3, count 6 is due at start and count 5 is not, while end
    // frequency 1 makes the exit offer due either way. An empty install file offers at count 1 but
    // not at 0, and negative values offer at neither. The menu offer comes in every case.
    const Case cases[] = {
        {"[UpdateCheck]\nUpgradeDelay=2\nStartFrequency=3\nEndFrequency=1\n", 6, true, true},
        {"[UpdateCheck]\nUpgradeDelay=2\nStartFrequency=3\nEndFrequency=1\n", 5, false, true},
        {"", 1, true, true},
        {"", 0, false, false},
        {"[UpdateCheck]\nUpgradeDelay=-1\n", 4, false, false},
        {"[UpdateCheck]\nStartFrequency=-2\nEndFrequency=-2\n", 4, false, false},
    };
    folder.install(pmtest::binPath("/UpNotice"), "UpNotice");
    // The recording dialog is installed under the name that UpNotice loads, so every offer it
    // shows is logged as an event.
    folder.install(pmtest::companionsPath("/RecordingUpgradeDlg.so"), "tavixUpgradeDlg.so");
    // Returns "" when the launch declines. Otherwise it waits until the block is free and the
    // offer event has arrived, then returns the last event.
    const auto offered = [this](std::function<bool()> launch, const std::string& mode) -> std::string {
        folder.events.clear();
        if (!launch())
            return "";
        // One offer at a time: the next waits until this one's block is free.
        EXPECT_TRUE(pmtest::pumpUntil([] { return pendingUpNoticeCount() == 0; }, 20000));
        EXPECT_TRUE(folder.waitFor("offer")) << mode;
        return folder.events.empty() ? "" : folder.events.back();
    };
    for (const Case& c : cases) {
        writeInstall(c.install);
        startCount = c.startCount;
        auto w = makeEditor();
        const std::string prefix = "offer|" + folder.file("tavix.ini") + "|";
        // The event reads "offer|<ini>|<mode>|<folder>||<handle>", with an empty field before the
        // handle.
        const std::string tail = "|" + folder.path() + "||" + std::to_string(handle);
        // LaunchUpNoticeIfDue(1) applies the start rule and LaunchUpNoticeIfDue(2) applies the
        // exit rule.
        EXPECT_EQ(offered([&] { return w->LaunchUpNoticeIfDue(1); }, "start"),
                  c.atStart ? prefix + "GraphicUpdateStart" + tail : "") << c.install << c.startCount;
        EXPECT_EQ(offered([&] { return w->LaunchUpNoticeIfDue(2); }, "exit"),
                  c.atExit ? prefix + "GraphicUpdateExit" + tail : "") << c.install << c.startCount;
        EXPECT_EQ(offered([&] { w->UpNoticeMIClick(); return true; }, "menu"), prefix + "GraphicUpdate" + tail)
            << c.install << c.startCount;
    }
}

TEST_F(CompanionsTest, ThePromotionPanelsUpgradeButtonMakesTheMenusOffer)
{
    folder.install(pmtest::binPath("/UpNotice"), "UpNotice");
    folder.install(pmtest::companionsPath("/RecordingUpgradeDlg.so"), "tavixUpgradeDlg.so");
    writeSettings("");
    auto w = makeEditor();
    w->SetBounds(0, 0, 1280, 900);
    pmtest::showActive(*w);
    w->ShowPromotionPanel();
    GcPromotionDlg* panel = w->getPromotionPanel();
    ASSERT_NE(panel, nullptr);
    GcButton* upgrade = panel->UpgradeButton();
    ASSERT_TRUE(upgrade->isVisible());
    folder.events.clear();
    // The click lands at the button's centre in its host's coordinates, so it goes through the
    // real mouse path.
    pmtest::mouseClick(*upgrade->getHost(), TPoint(upgrade->getWidth() / 2, upgrade->getHeight() / 2));
    EXPECT_TRUE(pmtest::pumpUntil([] { return pendingUpNoticeCount() == 0; }, 20000));
    ASSERT_TRUE(folder.waitFor("offer"));
    EXPECT_EQ(folder.events.back(), "offer|" + folder.file("tavix.ini") + "|GraphicUpdate|" + folder.path() + "||" +
                                        std::to_string(handle))
        << "the upgrade offer of the menu, mode 0";
}

TEST_F(CompanionsTest, TheBlockIsFreedWhenTheProgramHasReadItOrGivenUpAfterFiveSeconds)
{
    folder.install(pmtest::binPath("/UpNotice"), "UpNotice");
    folder.install(pmtest::companionsPath("/RecordingUpgradeDlg.so"), "tavixUpgradeDlg.so");
    pmtest::TestClock clock;
    auto w = makeEditor();
    // The program closes its pipe once it has read and cleared the block: freed at once, with the
    // clock standing still.
    ASSERT_TRUE(w->LaunchUpNotice(0));
    // The block is counted as pending right after the launch and stays so until the program frees
    // it.
    EXPECT_EQ(pendingUpNoticeCount(), 1);
    EXPECT_TRUE(pmtest::pumpUntil([] { return pendingUpNoticeCount() == 0; }));
    EXPECT_FALSE(blockExists(UpNoticeSharedData::kName));

    // One that never says so holds the block until the clock passes 5 s.
    folder.script("UpNotice", "exec tail -f /dev/null");
    ASSERT_TRUE(w->LaunchUpNotice(1));
    const pid_t child = lastUpNoticeProcess();
    // At one millisecond short of kUpNoticeWaitMs the block is still held. The very next
    // millisecond frees it, without any pumping.
    clock.advance(kUpNoticeWaitMs - 1);
    EXPECT_EQ(pendingUpNoticeCount(), 1);
    EXPECT_TRUE(blockExists(UpNoticeSharedData::kName));
    clock.advance(1);
    EXPECT_EQ(pendingUpNoticeCount(), 0);
    EXPECT_FALSE(blockExists(UpNoticeSharedData::kName));
    ::kill(child, SIGKILL);

    // A program that cannot be started holds nothing.
    ::unlink(folder.file("UpNotice").c_str());
    EXPECT_FALSE(w->LaunchUpNotice(0));
    EXPECT_EQ(pendingUpNoticeCount(), 0);
}

TEST(UpdateAddress, TheConfiguredAddressElseThePathWithoutHost)
{
    pmtest::ScratchDir dir;
    GIniFile with(dir.write("with.cfg", "[Web]\nUpdateUrl=https://updates.example/check\n").c_str());
    GIniFile without(dir.write("without.cfg", "[Web]\nProgName=PM\n").c_str());
    // The UpdateUrl from [Web] is used when it is present. Otherwise, or with no ini at all, the
    // built-in path is used.
    EXPECT_STREQ(AutoUpdate(&with).c_str(), "https://updates.example/check");
    EXPECT_STREQ(AutoUpdate(&without).c_str(), "/ap/misc_scripts/crm/vcheck.php");
    EXPECT_STREQ(AutoUpdate(nullptr).c_str(), "/ap/misc_scripts/crm/vcheck.php");
}

TEST_F(CompanionsTest, Answer101EnablesTheWindowAndLeavesNoBlock)
{
    folder.install(pmtest::companionsPath("/FakeUpdater"), "Updater");
    folder.write("answer", "101");
    writeInstall("[Web]\nProgName=PMKey\nUpdateUrl=https://updates.example/check\n");
    folder.write("crm.ini", "[Counters]\nRuns=2\n");
    auto w = makeEditor();
    w->OnAutoUpdateClick();
    // During the hand-over the window is disabled and the usage session has already ended once.
    EXPECT_TRUE(w->IsUpdateRunning());
    EXPECT_FALSE(w->TWinControl::Enabled());
    EXPECT_EQ(usageEnds, 1);
    ASSERT_TRUE(folder.waitFor("block|")) << folder.all();
    // The counters went along packed.
    EXPECT_EQ(companiontest::readFile(folder.file("crm.dat")).rfind("PK", 0), 0u);
    ASSERT_TRUE(pmtest::pumpUntil([&] { return !w->IsUpdateRunning(); }, 20000));
    ASSERT_TRUE(folder.waitFor("sent 101")) << folder.all();
    EXPECT_EQ(folder.events.back(), "sent 101 1");
    const std::string path = moduleFileName().c_str();
    // The block fields are the address, the ProgName, the product title, the editor's own path,
    // the folder, the window handle and the process id.
    EXPECT_EQ(folder.events.front(), "block|https://updates.example/check|PMKey|" +
                                         std::string(guiContext().productTitle(true, true).c_str()) + "|" + path +
                                         "|" + folder.path() + "|" + std::to_string(handle) + "|" +
                                         std::to_string(::getpid()));
    // Answer 101 leaves the editor open, enabled and visible.
    EXPECT_TRUE(w->TWinControl::Enabled());
    EXPECT_TRUE(w->TWinControl::Visible());
    EXPECT_FALSE(blockExists(AutoUpdateSharedData::kName));
}

TEST_F(CompanionsTest, Answer100ClosesTheEditorAfterTheLogWasWritten)
{
    folder.install(pmtest::companionsPath("/FakeUpdater"), "Updater");
    folder.write("answer", "100");
    auto w = makeEditor();
    w->OnAutoUpdateClick();
    ASSERT_TRUE(pmtest::pumpUntil([&] { return !w->IsUpdateRunning(); }, 20000));
    ASSERT_TRUE(folder.waitFor("sent 100")) << folder.all();
    // Without an address configured the launcher gets the built-in one.
    EXPECT_EQ(folder.events.front().rfind("block|/ap/misc_scripts/crm/vcheck.php|", 0), 0u) << folder.all();
    EXPECT_EQ(folder.events.back(), "sent 100 1");
    // Answer 100 ends a second usage session when it closes the window.
    EXPECT_EQ(usageEnds, 2);   // the hand-over's and the close's
    EXPECT_FALSE(w->TWinControl::Visible());
    EXPECT_FALSE(blockExists(AutoUpdateSharedData::kName));
}

TEST_F(CompanionsTest, OnlyTheStartedLauncherIsHeardAndItsEndWithoutAnswerFreesTheEditor)
{
    // A launcher that says who it is and then never answers.
    folder.script("Updater", "echo launcher $$ > " + folder.file(companiontest::kEventsName) + "\nexec tail -f /dev/null");
    auto w = makeEditor();
    w->OnAutoUpdateClick();
    ASSERT_TRUE(w->IsUpdateRunning());
    ASSERT_TRUE(folder.waitFor("launcher ")) << folder.all();
    // substr(9) skips the "launcher " prefix to leave the pid.
    const pid_t launcher = std::stoi(folder.events.back().substr(9));

    // Request 100 from another process of the user is refused and changes nothing.
    const HWND target = handle;
    pmtest::ChildProcess other([target](int reportFd) {
        // A return value of 0 means the window did not handle the request, which the child reports
        // as "0".
        const std::uint32_t result = pmwin32::sendCopyData(target, CopyDataRequest::UpdateReady, nullptr, 0);
        pmtest::ChildProcess::report(reportFd, result == 0 ? "0" : "1");
        return 0;
    });
    ASSERT_TRUE(pmtest::pumpUntil([&] { return other.hasEnded(); }, 20000));
    EXPECT_EQ(other.readReport(1), "0");
    // The refused request must leave the update running and the window disabled.
    EXPECT_TRUE(w->IsUpdateRunning());
    EXPECT_FALSE(w->TWinControl::Enabled());
    EXPECT_TRUE(w->TWinControl::Visible());

    // The launcher ends without an answer: the editor is usable again.
    ::kill(launcher, SIGKILL);
    // The launcher's end alone must re-enable the window and free the block.
    ASSERT_TRUE(pmtest::pumpUntil([&] { return !w->IsUpdateRunning(); }, 20000));
    EXPECT_TRUE(w->TWinControl::Enabled());
    EXPECT_TRUE(w->TWinControl::Visible());
    EXPECT_FALSE(blockExists(AutoUpdateSharedData::kName));
}

TEST_F(CompanionsTest, TheDueReminderAsksAndItsYesHandsTheUpdateOver)
{
    folder.install(pmtest::companionsPath("/FakeUpdater"), "Updater");
    folder.write("answer", "101");
    const std::int64_t now = std::int64_t(std::time(nullptr));
    // Setting the last update 1000 s beyond the reminder interval makes the reminder due at this
    // start.
    writeSettings("[Statistics]\nLastUpdateDate=" + std::to_string(now - startrules::kReminderInterval - 1000) + "\n");
    auto w = makeEditor();
    {
        // While it lives, DialogAnswers answers the dialogs shown with 3. The scope ends after
        // exactly one dialog text has been recorded.
        DialogAnswers yes{{3}};
        w->ShowPromotionPanel();
        ASSERT_EQ(yes.texts.size(), 1u);
    }
    EXPECT_TRUE(w->IsUpdateRunning());
    ASSERT_TRUE(folder.waitFor("block|")) << folder.all();
    ASSERT_TRUE(pmtest::pumpUntil([&] { return !w->IsUpdateRunning(); }, 20000));
    EXPECT_TRUE(w->TWinControl::Enabled());
}
