// The start-up offers: the recommendation question at every seventh start and a kept Yes that
// turns into a kept No, and the update reminder's date rule.
#include "app/mainform/StartRules.h"
#include "platform/vcl/Menus.h"
#include "tests/app/DialogAnswers.h"
#include "platform/win32/ModuleInfo.h"
#include "tests/app/MainWindowFixture.h"

#include <ctime>
#include <vector>

using namespace mainwintest;

namespace {

// Answers every question with Yes and keeps the texts; mail hand-offs are recorded, never run.
struct Answers {
    // Puts a recording hook in place of the mail hand-off and keeps the hook it replaced. Each
    // address is appended to mails and reported as handed off, so no mail program is started.
    Answers()
    {
        previousMail = pmwin32::setMailAddressHook([this](const std::string& address) {
            mails.push_back(address);
            return true;
        });
    }
    // Putting the previous hook back keeps this recorder from outliving its scope. The second
    // Answers in the kept-Yes test depends on that, since it is made after the first one has
    // ended.
    ~Answers() { pmwin32::setMailAddressHook(previousMail); }
    // This file uses answer code 3 as Yes and code 4 as No. A kept 3 is later rewritten to 4.
    DialogAnswers yes{{3}};
    std::vector<std::string>& questions = yes.texts;
    std::vector<std::string> mails;
    pmwin32::MailAddressHook previousMail;
};

} // namespace

TEST_F(MainWindowTest, RecommendationIsAskedAtEverySeventhStart)
{
    // The body holds a literal backslash-n, which must reach the mail as an encoded line break
    // (%0D%0A), with the blank encoded as %20.
    const std::string body = dir.write("body.txt", "Try it\\nsoon");
    // The literal \\n in DialogText likewise becomes a real newline in the asked text, as the
    // check on the question text shows.
    writeInstall("[RecommendationDlg]\nWebRecommendationLink=https://example.org/r\nDialogText=Tell a friend?\\nPlease\n"
                 "MailSubject=Look\nMailBodyPath=" + body + "\n");
    struct Case {
        int startCount;
        bool asked;
    };
    // Counts 7, 14 and 21 ask. Count 8 does not, and neither does 0, even though zero is a
    // multiple of seven.
    for (const Case c : {Case{7, true}, Case{14, true}, Case{21, true}, Case{8, false}, Case{0, false}}) {
        // Settings are emptied on each pass so that no answer kept by an earlier case skips the
        // question.
        writeSettings("");
        startCount = c.startCount;
        auto w = makeWindow();
        Answers answers;
        // The menu item shows in every case because a link is configured. Only the question
        // depends on the count.
        w->ShowPromotionPanel();
        EXPECT_TRUE(w->menuItem(Mi::RecommendationMI)->Visible);
        ASSERT_EQ(answers.questions.size(), c.asked ? 1u : 0u) << c.startCount;
        if (c.asked) {
            EXPECT_EQ(answers.questions[0], "Tell a friend?\nPlease");
            ASSERT_EQ(answers.mails.size(), 1u);
            EXPECT_NE(answers.mails[0].find("Try%20it%0D%0Asoon"), std::string::npos) << answers.mails[0];
        }
    }
}

TEST_F(MainWindowTest, KeptYesSendsOnceMoreThenBecomesAKeptNo)
{
    const std::string body = dir.write("body.txt", "Hello");
    writeInstall("[RecommendationDlg]\nWebRecommendationLink=https://example.org/r\nDialogText=Tell?\nMailBodyPath=" +
                 body + "\n");
    // The settings keep answer 3 (Yes) under key 3, so no dialog is shown for the question.
    writeSettings("[MessageDlgResult]\n3=3\n");
    startCount = 7;
    auto w = makeWindow();
    {
        Answers answers;
        // With a kept Yes, nothing is asked, yet one mail is still sent.
        w->AskRecommendation();
        EXPECT_TRUE(answers.questions.empty());
        EXPECT_EQ(answers.mails.size(), 1u);
    }
    // After that send, the kept answer becomes 4 (No), so the offer is not repeated.
    EXPECT_EQ(settings().readInt("MessageDlgResult", "3", 0), 4);
    Answers again;
    // With the kept No, this second call neither asks nor sends.
    w->AskRecommendation();
    EXPECT_TRUE(again.questions.empty());
    EXPECT_TRUE(again.mails.empty());
}

TEST_F(MainWindowTest, WithoutLinkOrBodyNothingIsOfferedOrSent)
{
    // With neither a link nor a body configured, the menu item stays hidden and a seventh start
    // asks nothing.
    writeInstall("[RecommendationDlg]\nDialogText=Tell?\n");
    startCount = 7;
    auto w = makeWindow();
    Answers answers;
    w->ShowPromotionPanel();
    EXPECT_FALSE(w->menuItem(Mi::RecommendationMI)->Visible);
    EXPECT_TRUE(answers.questions.empty());
    // A configured link whose body file is missing sends nothing and opens nothing.
    writeInstall("[RecommendationDlg]\nWebRecommendationLink=https://example.org/r\nMailBodyPath=" + dir.file("none.txt") +
                 "\n");
    // Because the body file is absent, a direct send hands nothing to the mail hook.
    w->SendRecommendation();
    EXPECT_TRUE(answers.mails.empty());
}

// Help > Recommend, shown when "Install.cfg" names the recommendation page, sends the mail
// whenever it is chosen, without the question.
TEST_F(MainWindowTest, TheRecommendationItemSendsTheMail)
{
    const std::string body = dir.write("body.txt", "Hello there");
    writeInstall("[RecommendationDlg]\nWebRecommendationLink=https://example.org/r\nDialogText=Tell?\n"
                 "MailSubject=Look\nMailBodyPath=" + body + "\n");
    // Start 8 is not a seventh start, so nothing is asked by ShowPromotionPanel and any question
    // recorded would have to come from the clicks.
    startCount = 8;
    auto w = makeWindow();
    Answers answers;
    w->ShowPromotionPanel();
    ASSERT_TRUE(w->menuItem(Mi::RecommendationMI)->Visible);
    // The Enabled state is checked only after UpdateAllMenus has run.
    w->UpdateAllMenus();
    EXPECT_TRUE(w->menuItem(Mi::RecommendationMI)->Enabled);
    // Two clicks give two mails and no question, because the menu path never asks.
    w->menuItem(Mi::RecommendationMI)->Click();
    w->menuItem(Mi::RecommendationMI)->Click();
    EXPECT_TRUE(answers.questions.empty());
    ASSERT_EQ(answers.mails.size(), 2u);
    EXPECT_NE(answers.mails[0].find("Hello%20there"), std::string::npos) << answers.mails[0];
}

TEST(StartRules, UpdateReminderDate)
{
    // A fixed now keeps the cases independent of the clock.
    const std::int64_t now = 1'800'000'000;
    struct Case {
        const char* stored;
        bool due;
    };
    // old lies 1000 seconds beyond the interval and is due. exact lies on the boundary and is not
    // due, so the interval must be strictly exceeded.
    const std::string old = std::to_string(now - startrules::kReminderInterval - 1000);
    const std::string exact = std::to_string(now - startrules::kReminderInterval);
    const std::string today = std::to_string(now);
    // An empty stored date is not due, but an unreadable one is.
    const Case cases[] = {{"", false}, {old.c_str(), true}, {exact.c_str(), false}, {"not a date", true},
                          {today.c_str(), false}};
    for (const Case& c : cases)
        EXPECT_EQ(startrules::updateReminderDue(now, c.stored), c.due) << c.stored;
}

TEST_F(MainWindowTest, DueReminderRewritesTheDateAndAnEmptyOneIsLeftAlone)
{
    // This test uses the real clock, because the date written by the start is compared with this
    // value.
    const std::int64_t now = std::int64_t(std::time(nullptr));
    // A date 1000 seconds beyond the interval makes the reminder due.
    writeSettings("[Statistics]\nLastUpdateDate=" + std::to_string(now - startrules::kReminderInterval - 1000) + "\n");
    auto w = makeWindow();
    {
        // Answered No: the date is written all the same, and no update starts.
        DialogAnswers no{{4}};
        // Answered with 4 (No), the single reminder question is recorded.
        w->ShowPromotionPanel();
        ASSERT_EQ(no.texts.size(), 1u);
        EXPECT_EQ(no.texts[0], "You are using the program for 30 days. Do you want to look for an update?");
    }
    EXPECT_FALSE(w->IsUpdateRunning());
    // The date read back in seconds must be no older than the now taken before the start.
    const std::int64_t written = std::stoll(settings().readString("Statistics", "LastUpdateDate", "").c_str());
    EXPECT_GE(written, now);
    // Once the settings are emptied there is no date, so no reminder is shown and no date is
    // written.
    writeSettings("");
    DialogAnswers none{{4}};
    w->ShowPromotionPanel();
    EXPECT_TRUE(none.texts.empty());
    EXPECT_TRUE(settings().readString("Statistics", "LastUpdateDate", "").isEmpty());
}
