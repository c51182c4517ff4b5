// The update launcher run by the editor's stand-in, with a recording update library.
#include "tests/support/HostileFiles.h"
#include "tests/support/BuildPaths.h"
#include "tests/updater/UpdaterFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

using updatetest::UpdaterFolder;

TEST(Updater, NothingToInstallAnswers101OnceAndTheCountersGo)
{
    UpdaterFolder folder;
    folder.handOver("https://updates.example/check");
    EXPECT_EQ(folder.count("answer"), 1) << folder.all();
    EXPECT_EQ(folder.count("answer 101 1"), 1) << folder.all();
    EXPECT_EQ(folder.count("launcher-exit 0"), 1);
    // The host's texts come from the request, its paths from the launcher's own installation.
    const std::string f = folder.path();
    ASSERT_EQ(folder.count("update|"), 1) << folder.all();
    EXPECT_EQ(folder.events[0], "update|https://updates.example/check|TestProg|" + f + "PictoMender|" + f +
                                    "crm.ini|" + f + "crm.dat|" + f + "Install.cfg|" + f + "Installation.ini|0");
    EXPECT_FALSE(folder.exists("crm.ini"));
    EXPECT_FALSE(folder.exists("crm.dat"));
    EXPECT_EQ(folder.count("editor-start"), 0);
}

TEST(Updater, TwoInstallersRunOneAfterTheOtherAfterTheEditorEndedThenItStartsAgain)
{
    UpdaterFolder folder;
    std::string manifest;
    const std::string first = folder.placeInstaller("one", &manifest);
    const std::string second = folder.placeInstaller("two", &manifest);
    folder.signManifest(manifest);
    folder.write("plan", "1\n" + first + "\n" + second + "\n");
    folder.handOver("https://updates.example/check");
    const std::vector<std::string> expected{"update|", "answer 100 1", "editor-end", "one-begin", "one-end",
                                            "two-begin", "two-end", "editor-start"};
    ASSERT_EQ(folder.events.size(), expected.size()) << folder.all();
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(folder.events[i].rfind(expected[i], 0), 0u) << folder.all();
    EXPECT_NE(::access(first.c_str(), F_OK), 0);
    EXPECT_NE(::access(second.c_str(), F_OK), 0);
    EXPECT_TRUE(folder.errors().empty()) << folder.errors();
}

TEST(Updater, AMissingLibraryIsReportedAnswers101AndKeepsTheCounters)
{
    // A library of that name on the search path is not the installation's and is not loaded.
    companiontest::CompanionFolder rogue;
    rogue.install(pmtest::companionsPath("/RecordingAutoUpdate.so"), "TvAutoUpdate.so");
    rogue.write("rogue-marker", "rogue");
    UpdaterFolder folder("");
    pmtest::ScopedEnv path("LD_LIBRARY_PATH", rogue.path());
    folder.handOver("https://updates.example/check");
    EXPECT_EQ(folder.count("answer 101 1"), 1) << folder.all();
    EXPECT_NE(folder.errors().find("Could not locate TvAutoUpdate.so"), std::string::npos) << folder.errors();
    EXPECT_TRUE(folder.exists("crm.ini"));
    EXPECT_TRUE(folder.exists("crm.dat"));
    rogue.drain();
    EXPECT_EQ(rogue.count("rogue"), 0);
}

TEST(Updater, ARequestForAnotherProgramIsNeitherAnsweredNorRun)
{
    UpdaterFolder folder;
    folder.write("plan", "1\n");
    // The block names this test's process: alive and the user's, but not the installation's editor.
    folder.handOver("https://updates.example/check", {"--pid", std::to_string(::getpid())});
    EXPECT_EQ(folder.count("launcher-exit 0"), 1) << folder.all();
    EXPECT_EQ(folder.count("answer"), 0) << folder.all();
    EXPECT_EQ(folder.count("update|"), 0) << folder.all();
    EXPECT_TRUE(folder.exists("crm.ini"));
}

TEST(Updater, QueuedFilesThatAreNotTheUpdatesAreReportedKeptAndNotRun)
{
    struct Case {
        const char* name;
        bool inDownloads;
        bool listed;
        bool executable;
        const char* why;
    };
    for (const Case c : {Case{"outside", false, true, true, "not in the download folder"},
                         Case{"unlisted", true, false, true, "not those the update lists"},
                         Case{"unstartable", true, true, false, "Permission denied"}}) {
        UpdaterFolder folder;
        std::string manifest;
        std::string path = folder.placeInstaller(c.name, &manifest, c.listed);
        folder.signManifest(manifest);
        if (!c.inDownloads) {
            const std::string moved = folder.file(c.name);
            std::filesystem::rename(path, moved);
            path = moved;
        }
        if (!c.executable)
            ::chmod(path.c_str(), 0600);
        folder.write("plan", "1\n" + path + "\n");
        folder.handOver("https://updates.example/check");
        EXPECT_EQ(folder.count("answer 100 1"), 1) << c.name << "\n" << folder.all();
        EXPECT_EQ(folder.count(std::string(c.name) + "-begin"), 0) << c.name;
        EXPECT_EQ(::access(path.c_str(), F_OK), 0) << c.name;
        EXPECT_NE(folder.errors().find(c.why), std::string::npos) << c.name << "\n" << folder.errors();
        // The editor starts again all the same.
        EXPECT_EQ(folder.count("editor-start"), 1) << c.name;
    }
}

// A pipe, a link to an endless device or a huge file queued as an installer is refused at once
// (neither opened waiting nor read through), kept as it is, and the editor starts again.
TEST(Updater, SpecialAndHugeQueuedInstallersAreRefusedAtOnce)
{
    for (const pmtest::HostileFile& hostile : pmtest::hostileFiles()) {
        UpdaterFolder folder;
        std::string manifest;
        (void)folder.placeInstaller("good", &manifest);
        folder.signManifest(manifest);
        const std::string path = folder.downloads() + "queued";
        // Far more than any installer the list may name (4 GiB), and more than is read in the
        // time the test waits.
        ASSERT_TRUE(pmtest::plantHostileFile(hostile, path, std::uint64_t(64) << 30)) << hostile.what;
        const pmtest::PlantedState planted = pmtest::plantedState(path);
        folder.write("plan", "1\n" + path + "\n");
        folder.handOver("https://updates.example/check");
        EXPECT_EQ(folder.count("answer 100 1"), 1) << hostile.what << "\n" << folder.all();
        EXPECT_NE(folder.errors().find("it was not started"), std::string::npos) << hostile.what << "\n"
                                                                                 << folder.errors();
        EXPECT_EQ(pmtest::plantedState(path), planted) << hostile.what;
        EXPECT_EQ(folder.count("editor-start"), 1) << hostile.what;
        ::unlink(path.c_str());
    }
}

TEST(Updater, StartedByHandEndsAtOnceWithoutSending)
{
    UpdaterFolder folder;
    const pid_t pid = folder.start({folder.file("Updater")});
    EXPECT_EQ(folder.finish(pid), 0);
    folder.drain();
    EXPECT_TRUE(folder.events.empty()) << folder.all();
    EXPECT_TRUE(folder.exists("crm.ini"));
}
