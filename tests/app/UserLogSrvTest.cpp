// The usage log: counters of the run added to the stored totals, session stamps and counts.
#include "app/log/UserLogSrv.h"

#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GModule.h"
#include "libs/GUI/GuiContext.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The text has the shape of the pattern, where '9' stands for any digit and '+' for one or more.
bool shaped(const GString& text, const std::string& pattern)
{
    // Pattern and text are walked together. For "9+x9+" against "1920x1080", the first '9' takes
    // '1' and the '+' eats "920" while i skips past the '+'. Then 'x' matches, and "1080" is taken
    // the same way. A text that ends early fails, because '\0' is neither a digit nor a pattern
    // character.
    const char* t = text.c_str();
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '9') {
            if (!std::isdigit(static_cast<unsigned char>(*t++)))
                return false;
            if (i + 1 < pattern.size() && pattern[i + 1] == '+') {
                while (std::isdigit(static_cast<unsigned char>(*t)))
                    ++t;
                ++i;
            }
        } else if (*t++ != pattern[i]) {
            return false;
        }
    }
    // The text must end exactly where the pattern ends, so "1920x1080px" is rejected.
    return *t == '\0';
}

class UserLog : public testing::Test {
protected:
    // The members start in the order they are declared, so the scratch folder exists before the
    // ini reader opens crm.ini inside it and before the log is handed that same folder. The folder
    // path is given with a trailing slash.
    UserLog() : crm(GFileName(dir.file("crm.ini").c_str())), log(GFileName((dir.path() + "/").c_str())) {}
    // Clears the settings path that a test may set through the shared GUI context, so that a
    // FirstRunDate from one test cannot reach the tests after it.
    ~UserLog() override { guiContext().userIniPath = GFileName(); }

    GString value(const char* section, const char* key) const { return crm.readString(section, key, "<none>"); }

    pmtest::ScratchDir dir;
    GIniFile crm;
    UserLogSrv log;
};

TEST_F(UserLog, AFreshFolderGetsItsFirstStampsAndCounts)
{
    // On a folder with no crm.ini, the start writes a stamp and a StartCount of 1. EndCount is
    // written only by an end.
    ASSERT_TRUE(log.startSession());
    const GString started = value("SESSIONS", "StartSession");
    EXPECT_TRUE(shaped(started, "99:99:99 99.99.9999")) << started.c_str();
    EXPECT_EQ(value("SESSION", "StartCount"), GString("1"));
    EXPECT_EQ(value("SESSION", "EndCount"), GString("<none>"));

    log.count("OpenedImages");
    log.addCount("NFCSalesReceived", 4);
    ASSERT_TRUE(log.endSession());
    EXPECT_EQ(value("SESSION", "EndCount"), GString("1"));
    // With no earlier first stamp stored, the first start stamp of this run becomes
    // StartSessionFirst.
    EXPECT_EQ(value("SESSIONS", "StartSessionFirst"), started);
    EXPECT_NE(value("SESSIONS", "EndSession"), GString("<none>"));
    EXPECT_EQ(value("Counters", "OpenedImages"), GString("1"));
    EXPECT_EQ(value("Counters", "NFCSalesReceived"), GString("4"));
    EXPECT_EQ(value("VERSION", "Name"), guiContext().productTitle(true, true));
    EXPECT_EQ(value("VERSION", "ProgramFullName"), guiContext().productTitle(true, true));
    EXPECT_EQ(value("VERSION", "Number"), fileVersionText(4));
    EXPECT_EQ(value("SYSTEM", "OS"), GString("Unknown"));
    EXPECT_GE(crm.readInt("SYSTEM", "Monitors", 0), 1);
    EXPECT_GT(crm.readInt("SYSTEM", "RAM", 0), 0);
    EXPECT_TRUE(shaped(value("SYSTEM", "Screen"), "9+x9+")) << value("SYSTEM", "Screen").c_str();

    // An end that runs twice in a run (update hand-over, then close) counts twice.
    ASSERT_TRUE(log.endSession());
    // The second end raises EndCount but leaves OpenedImages at 1, so the counts of the run are
    // not added to the file a second time.
    EXPECT_EQ(value("SESSION", "EndCount"), GString("2"));
    EXPECT_EQ(value("Counters", "OpenedImages"), GString("1"));
}

TEST_F(UserLog, StoredTotalsAreAddedToOnceAndAnExistingStartStampStays)
{
    // The stored file holds a total of 5, a value that is not a number, an old start stamp and a
    // StartCount of 9.
    dir.write("crm.ini", "[Counters]\nEditCopy=5\nBroken=abc\n[SESSIONS]\nStartSession=01:02:03 04.05.2006\n"
                         "[SESSION]\nStartCount=9\n");
    // A count made before the start is kept and added to.
    log.count("EditCopy");
    ASSERT_TRUE(log.startSession());
    log.count("EditCopy");
    log.count("Broken");
    // 5 stored, plus one count before the start, plus one after it, gives 7. counter() reports the
    // stored total together with the counts of the run.
    EXPECT_EQ(log.counter("EditCopy"), 7);
    ASSERT_TRUE(log.endSession());
    EXPECT_EQ(value("Counters", "EditCopy"), GString("7"));
    // The stored "abc" counts as nothing, so the single count of this run writes 1.
    EXPECT_EQ(value("Counters", "Broken"), GString("1"));
    EXPECT_EQ(value("SESSIONS", "StartSession"), GString("01:02:03 04.05.2006"));
    EXPECT_EQ(value("SESSIONS", "StartSessionFirst"), GString("01:02:03 04.05.2006"));
    // StartCount goes from the stored 9 to 10. The old stamp above is kept both as StartSession
    // and as StartSessionFirst.
    EXPECT_EQ(value("SESSION", "StartCount"), GString("10"));
}

TEST_F(UserLog, TheFirstRunDateOfTheSettingsComesFirst)
{
    // A FirstRunDate in the settings file's Statistics section is used as StartSessionFirst ahead
    // of this run's own stamp.
    guiContext().userIniPath = GFileName(dir.write("PictoMender.ini", "[Statistics]\nFirstRunDate=12:00:00 01.01.2020\n").c_str());
    ASSERT_TRUE(log.startSession());
    ASSERT_TRUE(log.endSession());
    EXPECT_EQ(value("SESSIONS", "StartSessionFirst"), GString("12:00:00 01.01.2020"));
}

// Thousands of stored counters cost the start and the end no more passes over the file than
// none do, and none of them is lost, also past the bound of the ini reader's key list.
TEST_F(UserLog, ThousandsOfCountersTakeAsFewPassesAsNone)
{
    // Counts of whole-file reads and rewrites, taken from GIniFile's program-wide counters as
    // differences around each call.
    struct Passes {
        std::uint64_t startReads, startRewrites, endReads, endRewrites;
        bool operator==(const Passes&) const = default;
    };
    auto run = [](UserLogSrv& log) {
        Passes p{};
        std::uint64_t reads = GIniFile::fileReads(), rewrites = GIniFile::fileRewrites();
        EXPECT_TRUE(log.startSession());
        p.startReads = GIniFile::fileReads() - reads;
        p.startRewrites = GIniFile::fileRewrites() - rewrites;
        log.count("FxApplied007");
        reads = GIniFile::fileReads();
        rewrites = GIniFile::fileRewrites();
        EXPECT_TRUE(log.endSession());
        p.endReads = GIniFile::fileReads() - reads;
        p.endRewrites = GIniFile::fileRewrites() - rewrites;
        return p;
    };
    std::string stored = "[Counters]\n";
    // Writes 3000 counters valued i+1, so LoadFileFormatEvent2999 holds 3000 and
    // LoadFileFormatEvent0 holds 1.
    for (int i = 0; i < 3000; ++i)
        stored += "LoadFileFormatEvent" + std::to_string(i) + "=" + std::to_string(i + 1) + "\n";
    dir.write("crm.ini", stored);
    const Passes many = run(log);

    pmtest::ScratchDir empty;
    empty.write("crm.ini", "[Counters]\n");
    // The same run on a folder whose Counters section is empty gives the baseline that the
    // 3000-counter run must equal.
    UserLogSrv none(GFileName((empty.path() + "/").c_str()));
    const Passes few = run(none);
    EXPECT_EQ(many, few);
    // Each of the start and the end rewrites the file exactly once.
    EXPECT_EQ(many.startRewrites, 1u);
    EXPECT_EQ(many.endRewrites, 1u);

    EXPECT_EQ(log.counter("LoadFileFormatEvent2999"), 3000) << "past the key list's bound";
    EXPECT_EQ(value("Counters", "LoadFileFormatEvent2999"), GString("3000"));
    EXPECT_EQ(value("Counters", "LoadFileFormatEvent0"), GString("1"));
    EXPECT_EQ(value("Counters", "FxApplied007"), GString("1"));
    std::vector<GIniFile::Entry> written;
    crm.readSection("Counters", written);
    // The 3000 stored counters plus FxApplied007 make 3001 entries, so no counter was dropped.
    EXPECT_EQ(written.size(), 3001u);
}

TEST(UserLogFailures, AFolderThatCannotHoldTheFileReportsFalseAndKeepsTheCounters)
{
    // Covers an empty folder name and a path whose parents do not exist. Both calls fail, yet the
    // count kept in memory survives.
    for (const char* folder : {"", "/nonexistent-pm-folder/sub/"}) {
        UserLogSrv log{GFileName(folder)};
        log.count("EditUndos");
        EXPECT_FALSE(log.startSession()) << folder;
        EXPECT_FALSE(log.endSession()) << folder;
        EXPECT_EQ(log.counter("EditUndos"), 1);
    }
}

} // namespace
