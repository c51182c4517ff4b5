// The help pages: which file reaches the desktop's browser for a topic, and every way help
// declines to open (no page, a name leaving the help folder, no browser).
#include "libs/GUI/GHtmlHelp.h"

#include "libs/GCL/GModule.h"
#include "platform/vcl/LinkOpener.h"
#include "platform/win32/ModuleInfo.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class GHtmlHelpTest : public ::testing::Test {
protected:
    // Saves the executable path and installs a hook that records each path handed to the browser
    // and answers hookAnswer, so no real browser starts; TearDown puts both back.
    void SetUp() override
    {
        savedExe = pmwin32::executablePath();
        previousHook = pmvcl::setOpenLinkHook([this](const std::string& path) {
            opened.push_back(path);
            return hookAnswer;
        });
    }
    void TearDown() override
    {
        pmvcl::setOpenLinkHook(previousHook);
        pmwin32::setExecutablePath(savedExe);
    }
    // A program folder of its own under the scratch folder, with help pages as named.
    std::string makeProgramFolder(const std::vector<std::string>& pages)
    {
        // The folder lives under the scratch folder, and the help and help/sub folders are made
        // even when no pages are named.
        const std::string bin = scratch.file("bin");
        std::filesystem::create_directories(bin + "/help/sub");
        for (const std::string& page : pages)
            scratch.write("bin/help/" + page, "<html></html>");
        // Pointing the executable path into bin makes bin/help the help folder that GHtmlHelp
        // searches.
        pmwin32::setExecutablePath(bin + "/PictoMender");
        return bin;
    }

    pmtest::ScratchDir scratch;
    std::vector<std::string> opened;
    bool hookAnswer = true;

private:
    std::string savedExe;
    pmvcl::OpenLinkHook previousHook;
};

TEST_F(GHtmlHelpTest, ShippedContentsAndNewsTopicOpenFromTheProgramFolder)
{
    // No program folder of its own is made here, so help comes from the real module folder, whose
    // name ends in a separator.
    const std::string folder = moduleFolder().c_str();
    GHtmlHelp help;
    ASSERT_TRUE(help.showTopic("8949.htm"));
    // An empty topic opens the contents page, index.htm.
    ASSERT_TRUE(help.showTopic(""));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], folder + "help/8949.htm");
    EXPECT_EQ(opened[1], folder + "help/index.htm");
    EXPECT_EQ(opened[0].front(), '/');
}

TEST_F(GHtmlHelpTest, OpensOnlyPagesInsideTheHelpFolder)
{
    const std::string bin = makeProgramFolder({"index.htm", "8949.htm", "sub/page.htm"});
    scratch.write("bin/secret.htm", "x");
    struct Case {
        const char* topic;
        const char* opens; // null: refused
    };
    // Only a plain relative name of a page that exists inside the help folder opens. A folder, a
    // missing page, a name leaving the folder, an absolute path, a "./" or "//" form and a
    // trailing newline are refused, even where the page exists (8949.htm does).
    const Case cases[] = {
        {"sub/page.htm", "sub/page.htm"},
        {"missing.htm", nullptr},
        {"sub", nullptr},                // a folder, not a page
        {"../secret.htm", nullptr},
        {"sub/../../secret.htm", nullptr},
        {"/etc/hostname", nullptr},
        {"./8949.htm", nullptr},
        {"sub//page.htm", nullptr},
        {"8949.htm\n", nullptr},
    };
    GHtmlHelp help;
    for (const Case& c : cases) {
        opened.clear();
        const bool shown = help.showTopic(c.topic);
        EXPECT_EQ(shown, c.opens != nullptr) << c.topic;
        if (c.opens) {
            ASSERT_EQ(opened.size(), 1u) << c.topic;
            EXPECT_EQ(opened[0], bin + "/help/" + c.opens);
        } else {
            EXPECT_TRUE(opened.empty()) << c.topic;
        }
    }
}

TEST_F(GHtmlHelpTest, ContentsPageFollowsTheNamedHelpFile)
{
    const std::string bin = makeProgramFolder({"index.htm", "sub/page.htm"});
    GHtmlHelp help;
    // setHelpFile picks the page that an empty topic opens.
    help.setHelpFile("sub/page.htm");
    EXPECT_TRUE(help.showTopic(""));
    help.setHelpFile("gone.htm");
    // A named contents page that does not exist is refused without calling the hook, so only the
    // first page was opened.
    EXPECT_FALSE(help.showTopic(""));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], bin + "/help/sub/page.htm");
}

TEST_F(GHtmlHelpTest, NoHelpFolderUnderTheProgramFolderOpensNothingEvenWithPagesInTheCurrentFolder)
{
    // The program folder "bare" has no help folder, while the current folder holds pages under
    // every name tried.
    pmwin32::setExecutablePath(scratch.file("bare/PictoMender"));
    std::filesystem::create_directories(scratch.file("bare"));
    std::filesystem::create_directories(scratch.file("help"));
    scratch.write("help/8949.htm", "x");
    scratch.write("help/index.htm", "x");
    scratch.write("index.htm", "x");
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(scratch.path());
    GHtmlHelp help;
    const bool topic = help.showTopic("8949.htm");
    const bool contents = help.showTopic("");
    // The current folder is restored right after the two calls and before any check, so a failed
    // check cannot leave it changed.
    std::filesystem::current_path(cwd);
    EXPECT_FALSE(topic);
    EXPECT_FALSE(contents);
    EXPECT_TRUE(opened.empty());
}

TEST_F(GHtmlHelpTest, ABrowserThatCannotStartAnswersFalse)
{
    makeProgramFolder({"8949.htm"});
    GHtmlHelp help;
    // The hook is still called once, but its false answer makes showTopic answer false.
    hookAnswer = false;
    EXPECT_FALSE(help.showTopic("8949.htm"));
    EXPECT_EQ(opened.size(), 1u);

    // Without the hook the real hand-off runs; with no xdg-open on the search path it cannot start.
    pmvcl::setOpenLinkHook({});
    // PATH names only the scratch bin folder, where no opener program exists, so the real hand-off
    // cannot start.
    pmtest::ScopedEnv path("PATH", scratch.file("bin"));
    EXPECT_FALSE(help.showTopic("8949.htm"));
}

} // namespace
