// Handing an existing file to the desktop: only an absolute path of a regular file is handed on,
// and a handler that cannot start is reported.
#include "platform/vcl/LinkOpener.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(LinkOpenerTest, OpenExistingFileHandsOnOnlyAbsoluteRegularFiles)
{
    pmtest::ScratchDir dir;
    const std::string page = dir.write("page.htm", "<html></html>");
    std::filesystem::create_directories(dir.file("folder"));
    std::vector<std::string> opened;
    auto previous = pmvcl::setOpenLinkHook([&](const std::string& p) {
        opened.push_back(p);
        return true;
    });
    struct Case {
        std::string path;
        bool handedOn;
    };
    const Case cases[] = {
        {page, true},
        {dir.file("missing.htm"), false},
        {dir.file("folder"), false},
        {"page.htm", false},            // relative: would depend on the current folder
        {"-h", false},
        {"", false},
        {page + "\n", false},
        {"https://example.org", false}, // addresses go through openLink
    };
    for (const Case& c : cases) {
        opened.clear();
        EXPECT_EQ(pmvcl::openExistingFile(c.path), c.handedOn) << c.path;
        EXPECT_EQ(opened.size(), c.handedOn ? 1u : 0u) << c.path;
        if (c.handedOn && !opened.empty()) {
            EXPECT_EQ(opened[0], c.path);
        }
    }
    pmvcl::setOpenLinkHook(previous);
}

TEST(LinkOpenerTest, OpenExistingFileAnswersFalseWhenNoHandlerStarts)
{
    pmtest::ScratchDir dir;
    const std::string page = dir.write("page.htm", "x");
    auto previous = pmvcl::setOpenLinkHook([](const std::string&) { return false; });
    EXPECT_FALSE(pmvcl::openExistingFile(page));
    pmvcl::setOpenLinkHook({});
    {
        pmtest::ScopedEnv path("PATH", dir.path());
        EXPECT_FALSE(pmvcl::openExistingFile(page));
    }
    pmvcl::setOpenLinkHook(previous);
}

} // namespace
