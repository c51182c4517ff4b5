// The news panel: the item states it hands the host and reads back, and its answers to the host's
// calls, with a recording host library loaded from the program folder.
#include "app/bridge/GcNFC.h"

#include "app/Core.h"
#include "app/log/UserLogSrv.h"
#include "libs/GCL/GStringTable.h"
#include "platform/vcl/LinkOpener.h"
#include "tests/app/AppTestSupport.h"
#include "tests/outside/RecordingHosts.h"
#include "tests/support/RecordedBoxes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// parseItemStates splits the text at semicolons and needs every piece to give an item and a state
// separated by a comma. "3,1;7,0" yields two pairs. "3,1;x" yields none even though its first
// piece is good. "3" and the empty text also yield none.
TEST(GcNFCItemStates, OnlyATextWhosePiecesAllGiveTwoNumbersGivesPairs)
{
    struct Case {
        const char* text;
        std::vector<std::pair<unsigned, unsigned>> pairs;
    } cases[] = {
        {"3,1;7,0", {{3, 1}, {7, 0}}},
        {"42,5", {{42, 5}}},
        {"3,1;x", {}},
        {"3", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // The vector starts with a stale {9,9} entry. Each case therefore also checks that the
        // parser replaces earlier contents and leaves the vector empty whenever the text fails.
        std::vector<NFCItemState> pairs{{9, 9}};
        // The return value must be true exactly when the case expects pairs, so the empty text
        // counts as a failure, not as an empty success.
        EXPECT_EQ(GcNFC::parseItemStates(c.text, pairs), !c.pairs.empty()) << c.text;
        ASSERT_EQ(pairs.size(), c.pairs.size()) << c.text;
        for (size_t i = 0; i < pairs.size(); ++i) {
            EXPECT_EQ(pairs[i].item, c.pairs[i].first);
            EXPECT_EQ(pairs[i].state, c.pairs[i].second);
        }
    }
    // formatItemStates is the reverse step. The two states {3,1} and {7,0} become "3,1;7,0", the
    // same text the first case parses.
    const NFCItemState back[] = {{3, 1}, {7, 0}};
    EXPECT_EQ(GcNFC::formatItemStates(back, 2), GString("3,1;7,0"));
}

// Stands in for the application side that the panel calls back. Each call appends a tag to calls,
// so a test can check both which callbacks ran and in what order.
class RecordingListener : public GcNFCListener {
public:
    void openHelp() override { calls += "help;"; }
    void runAutoUpdate() override { calls += "update;"; }
    std::string calls;
};

// A panel connected to the recording host, inside a program folder that holds it, with a core
// whose usage log the panel counts into.
class NewsPanel : public testing::Test {
protected:
    // The recording host library is linked into the scratch folder under the name the panel loads.
    // The same file is then opened here to reach its record, which is reset so earlier tests leave
    // nothing in it.
    NewsPanel()
    {
        program.link("TVNFCHost.so", pmtest::hostLibrary("RecordingNFCHost.so"));
        // RTLD_NOW resolves every symbol at load time, so a library lacking one fails here rather
        // than at a later call.
        handle = dlopen(program.file("TVNFCHost.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        auto recordOf = reinterpret_cast<RecordingNFCHostRecordFn>(dlsym(handle, kRecordingNFCHostRecordName));
        // recordOf hands back the host's record, where the host logs its calls and keeps the
        // answers it will give.
        host = recordOf();
        *host = NFCHostRecord{};
        // The core's usage log is placed in the program folder, and counted() reads its counters,
        // so the panel's click and receive counts are visible to the tests.
        core.userLogSrv = new UserLogSrv(GFileName((program.path() + "/").c_str()));
        // Opening a link is diverted into opened instead of reaching the desktop. The earlier hook
        // is kept so the destructor can put it back.
        previousOpen = pmvcl::setOpenLinkHook([this](const std::string& address) {
            opened.push_back(address);
            return true;
        });
    }
    // Teardown order matters. The panel goes first, so its detach, close and delete calls still
    // reach a loaded library and the hook. Only then is the hook restored and the library closed.
    ~NewsPanel() override
    {
        panel.reset();
        pmvcl::setOpenLinkHook(previousOpen);
        dlclose(handle);
    }
    // Builds a panel without a parent window, handing it a feed address, a text, a folder and the
    // recording listener. connect's answer, whether the host started, is kept in connected.
    void makePanel(const char* itemStates)
    {
        panel = std::make_unique<GcNFC>(nullptr, "https://feed.example/news", "2026-01-02", "/foto/pm/std", &listener);
        connected = panel->connect(itemStates);
    }
    // The record is zero-initialised. strncpy copies at most one byte less than the field, so the
    // last byte stays zero and the text ends inside the field even when the given text is too
    // long.
    NFCItemRecord item(int kind, int action, const char* text)
    {
        NFCItemRecord r{};
        r.kind = kind;
        r.action = action;
        std::strncpy(r.text, text, sizeof r.text - 1);
        return r;
    }
    // Reads a named counter from the core's usage log, where the panel's clicks and received items
    // are counted.
    int counted(const char* name) const { return core.userLogSrv->counter(name); }

    pmtest::ScratchProgram program;
    void* handle = nullptr;
    NFCHostRecord* host = nullptr;
    Core core;
    RecordingListener listener;
    std::unique_ptr<GcNFC> panel;
    bool connected = false;
    std::vector<std::string> opened;
    pmvcl::OpenLinkHook previousOpen;
    pmtest::RecordedBoxes boxes;
};

// A successful connect calls the host in a fixed order: instantiate, then setItemStates (because
// the states parsed), then attach, then initialise. The host's listener is the panel itself.
TEST_F(NewsPanel, ConnectHandsOverTheStatesAttachesAndStartsTheHost)
{
    makePanel("3,1;7,0");
    EXPECT_TRUE(connected);
    EXPECT_EQ(host->log, "instantiate;setItemStates;attach;initialise;");
    ASSERT_EQ(host->given.size(), 2u);
    EXPECT_EQ(host->given[1].item, 7u);
    EXPECT_EQ(host->listener, static_cast<INFCHostListener*>(panel.get()));
    EXPECT_NE(host->start.panelWindow, 0u);
    // The six start texts are compared by position, so their order is part of what the host
    // expects. They are the feed address, a bitmap folder, two ini names, and the two texts given
    // to the panel's constructor.
    const std::string texts[6] = {"https://feed.example/news", "Bitmaps/tvgui.4.0/", "NFCHostDlg_DLL.ini",
                                  "NewsFeedControlDlg.ini", "2026-01-02", "/foto/pm/std"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(host->startTexts[i], texts[i]);

    // itemStates asks the live host for the states it stores and formats them. So {5,2},{6,0}
    // reads back as "5,2;6,0", not as the states handed over at connect.
    host->stored = {{5, 2}, {6, 0}};
    EXPECT_EQ(panel->itemStates(), GString("5,2;6,0"));
    // Destroying a started panel detaches, closes and deletes the host, in that order.
    panel.reset();
    EXPECT_EQ(host->log, "instantiate;setItemStates;attach;initialise;detach;close;delete;");
}

// A text that does not parse as a whole, "3,1;x" or empty, skips setItemStates. The host is still
// attached and started, and connect still succeeds.
TEST_F(NewsPanel, StatesThatDoNotAllParseAreNotHandedOver)
{
    for (const char* states : {"3,1;x", ""}) {
        // The old panel is destroyed before the record is cleared. Otherwise its teardown calls
        // would land in the fresh log.
        panel.reset();
        *host = NFCHostRecord{};
        makePanel(states);
        EXPECT_TRUE(connected);
        EXPECT_EQ(host->log, "instantiate;attach;initialise;") << states;
    }
}

// A nonzero initialise answer, or an instantiate answer of 1, makes connect fail. Afterwards
// itemStates gives empty text and no message box is shown to the user.
TEST_F(NewsPanel, AHostThatFailsLeavesAnEmptyPanel)
{
    host->initialiseAnswer = 5;
    makePanel("");
    EXPECT_FALSE(connected);
    host->instantiateAnswer = 1;
    makePanel("");
    EXPECT_FALSE(connected);
    EXPECT_EQ(panel->itemStates(), GString());
    EXPECT_TRUE(boxes.boxes.empty());
}

// A host that did not start is let go at once: detached only when it was attached, never closed,
// never asked anything later, and nothing more at the panel's end.
TEST_F(NewsPanel, AHostThatDidNotStartIsForgotten)
{
    struct Case {
        bool attachAnswer;
        int initialiseAnswer;
        const char* log;
    } cases[] = {
        {false, 0, "instantiate;setItemStates;attach;delete;"},
        {true, 5, "instantiate;setItemStates;attach;initialise;detach;delete;"},
    };
    // Each case gives the host stored states. Had the empty itemStates result come from the host,
    // it would read "5,2", so the empty result shows the host was not asked.
    for (const Case& c : cases) {
        panel.reset();
        *host = NFCHostRecord{};
        host->attachAnswer = c.attachAnswer;
        host->initialiseAnswer = c.initialiseAnswer;
        host->stored = {{5, 2}};
        // In the first case attach fails, so the host is deleted without detach or initialise. In
        // the second, initialise fails after a successful attach, so detach precedes delete.
        // Neither case closes the host.
        makePanel("3,1");
        EXPECT_FALSE(connected);
        EXPECT_EQ(host->log, c.log);
        EXPECT_EQ(panel->itemStates(), GString()) << "no host is asked";
        // A host request, if it reached the host, would add a request entry to the log. The
        // unchanged log shows the panel keeps it from a host that did not start.
        const NFCItemRecord request = item(NFCItemRecord::Workshop, NFCItemRecord::HostRequest, "");
        panel->itemAction(&request);
        panel.reset();
        EXPECT_EQ(host->log, c.log) << "nothing more at the end";
    }
}

// The host may read the item states it was handed for as long as it lives, not only during the
// call that handed them over.
TEST_F(NewsPanel, ItemStatesStayReadableForTheHost)
{
    // givenAt is where the host keeps the pointer it was handed, and givenCount is how many states
    // that pointer covers. Both are read after connect has returned.
    makePanel("3,1;7,0;12,4");
    ASSERT_TRUE(connected);
    ASSERT_NE(host->givenAt, nullptr);
    ASSERT_EQ(host->givenCount, 3);
    // Other calls in between, as the host's own work would be.
    EXPECT_EQ(panel->itemStates(), GString());
    // The array is read only now. A buffer that lived only during connect would show here as wrong
    // pairs.
    const NFCItemState* late = *host->givenAt;
    std::vector<std::pair<unsigned, unsigned>> read;
    for (int i = 0; i < host->givenCount; ++i)
        read.emplace_back(late[i].item, late[i].state);
    EXPECT_EQ(read, (std::vector<std::pair<unsigned, unsigned>>{{3, 1}, {7, 0}, {12, 4}}));
}

TEST(NewsPanelWithoutHost, StaysEmpty)
{
    // No host library is linked into this scratch folder, so connect has nothing to start and
    // fails. itemStates then has no host to ask and gives empty text.
    pmtest::ScratchProgram program;
    RecordingListener listener;
    GcNFC panel(nullptr, "", "", "/foto/pm/std", &listener);
    EXPECT_FALSE(panel.connect("3,1"));
    EXPECT_EQ(panel.itemStates(), GString());
}

// Item records carry a kind and an action. Kind 2 counts update clicks, kind 1 workshop clicks and
// kind 3 sales clicks. The action then decides what follows: the listener's update or help, or a
// request passed to the host.
TEST_F(NewsPanel, ItemActionsCountTheClickThenAct)
{
    makePanel("");
    NFCItemRecord update = item(2, 2, "CMD_OTHER");
    // The call goes through host->listener, the way the host library reaches the panel, not
    // through the panel object directly.
    host->listener->itemAction(&update);
    EXPECT_EQ(listener.calls, "");
    // The update click is counted whatever its text. Only the exact "CMD_AUTOUPDATE" text runs the
    // listener's update.
    EXPECT_EQ(counted("NFCUpdateClicks"), 1);
    update = item(2, 2, "CMD_AUTOUPDATE");
    host->listener->itemAction(&update);
    EXPECT_EQ(listener.calls, "update;");

    NFCItemRecord help = item(1, 3, "");
    host->listener->itemAction(&help);
    EXPECT_EQ(listener.calls, "update;help;");
    EXPECT_EQ(counted("NFCHelp"), 1);
    // The help item is kind 1, so besides NFCHelp it also adds one workshop click.
    EXPECT_EQ(counted("NFCWorkshopClicks"), 1);

    NFCItemRecord request = item(3, 4, "");
    host->listener->itemAction(&request);
    EXPECT_EQ(counted("NFCSalesClicks"), 1);
    // The sales request is passed on to the host, whose log then holds a request entry.
    EXPECT_NE(host->log.find("request1;"), std::string::npos);
    // A null record is ignored: the sales count stays at 1.
    host->listener->itemAction(nullptr);
    EXPECT_EQ(counted("NFCSalesClicks"), 1);
}

// A news item opens web addresses only: handing any other text to the desktop would run
// programs or open local files for whoever writes the feed.
TEST_F(NewsPanel, AnItemOpensOnlyWebAddresses)
{
    // Only web addresses open, and the scheme is matched without regard to case. Any other scheme,
    // a text holding a line break, and the empty text are refused. An address that opens is handed
    // over unchanged.
    makePanel("");
    struct Case {
        const char* text;
        bool opens;
    } cases[] = {
        {"https://www.example.com/workshop?id=3", true},
        {"HTTP://example.com", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"mailto:someone@example.com", false},
        {"javascript:alert(1)", false},
        {"https://example.com/\nsecond line", false},
        {"", false},
    };
    for (const Case& c : cases) {
        opened.clear();
        NFCItemRecord r = item(1, 1, c.text);
        host->listener->itemAction(&r);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.text;
        if (c.opens && !opened.empty()) {
            EXPECT_EQ(opened[0], c.text);
        }
    }
    // A text that does not end inside its field is not read past it.
    NFCItemRecord unterminated = item(1, 1, "");
    // The whole field is filled with letters and has no terminating zero, though it begins like a
    // web address. The panel must not read past the field, and it refuses the text.
    std::memset(unterminated.text, 'h', sizeof unterminated.text);
    std::memcpy(unterminated.text, "https://x/", 10);
    opened.clear();
    host->listener->itemAction(&unterminated);
    EXPECT_TRUE(opened.empty());
    // Nine is the eight cases plus the unterminated record. Each click on a kind 1 item is
    // counted, whether its text opens or not.
    EXPECT_EQ(counted("NFCWorkshopClicks"), 9);
}

// newItems is indexed by item kind: kind 1 (workshop) has 2 new items, kind 2 (update) has 3 and
// kind 3 (sales) has 4. The counters below add these numbers.
TEST_F(NewsPanel, DataReceivedTellsTheUserAndAddsTheNewItems)
{
    makePanel("");
    host->newItems[1] = 2;
    host->newItems[2] = 3;
    host->newItems[3] = 4;
    // Flags with bit 4 clear: no message box and nothing counted, even though bit 2 is set.
    const uint8_t quiet = 1 | 2;
    host->listener->dataReceived(&quiet);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(counted("NFCSalesReceived"), 0);

    // Bit 4 without bit 2 tells the user there is nothing new and counts nothing.
    const uint8_t nothingNew = 4 | 1;
    host->listener->dataReceived(&nothingNew);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, std::string(LoadRStrG(50396).c_str()));
    EXPECT_EQ(counted("NFCSalesReceived"), 0);

    // Bits 4 and 2 together show the news text and add each kind's new-item count: sales 4, update
    // 3, workshop 2.
    const uint8_t news = 4 | 2 | 1;
    host->listener->dataReceived(&news);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text, std::string(LoadRStrG(50395).c_str()));
    EXPECT_EQ(counted("NFCSalesReceived"), 4);
    EXPECT_EQ(counted("NFCUpdateReceivwed"), 3);
    EXPECT_EQ(counted("NFCWorkshopReceivwed"), 2);

    NFCTextRecord texts;
    // The record is filled with 'z' beforehand, so a text that fillTexts leaves unwritten would
    // fail the check. Each text must start with a terminating zero.
    std::memset(&texts, 'z', sizeof texts);
    host->listener->fillTexts(&texts);
    for (const auto& t : texts.texts)
        EXPECT_EQ(t[0], '\0');
}

} // namespace
