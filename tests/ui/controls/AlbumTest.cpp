// Album files: reading entries, which entries stay, writing, and failures that keep the old file.
#include "tests/ui/controls/BrowseFixtures.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HostileFiles.h"
#include "ui/controls/Album.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

std::vector<std::string> paths(const Album& a)
{
    return a.files.Paths();
}

// A folder that no test machine has, standing for a volume that is not mounted.
const std::string kOffline = "/pm-offline-volume-7f3a/holiday/a.jpg";

} // namespace

TEST(Album, EntriesAreTheTextBetweenTheFirstTwoQuotes)
{
    struct Case {
        std::string text;
        std::vector<std::string> entries;
    } cases[] = {
        {"x\"/p/a.jpg\"y\r\n", {"/p/a.jpg"}},
        {"\"/a\"\r\n\"/b\"\n\"/c\"\r\"/d\"", {"/a", "/b", "/c", "/d"}},
        {"\"/only one quote\r\n\r\n\"\"\r\n\n", {}},
        {"\"/a b/ü.jpg\" \"/second\"\r\n", {"/a b/ü.jpg"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Album::parseEntries(c.text.data(), c.text.size()), c.entries) << c.text;
}

TEST(Album, LoadKeepsOfflineEntriesAndDropsFilesThatAreGone)
{
    pmtest::TempTree t;
    const std::string here = t.file("pics/here.jpg");
    const std::string folder = t.folder("pics/a folder");
    const std::string gone = t.path("pics/gone.jpg");
    t.file("albums/a.plb", "x\"" + kOffline + "\"y\r\n\"" + here + "\"\r\n\"" + gone + "\"\r\n\"" + folder +
                               "\"\r\n\"" + here + "\"\r\n");
    Album album;
    album.fileName = t.path("albums/a.plb");
    ASSERT_TRUE(album.load());
    EXPECT_EQ(paths(album), (std::vector<std::string>{kOffline, here}));
    // Writing keeps the offline entry as well.
    ASSERT_TRUE(album.save());
    EXPECT_EQ(t.read("albums/a.plb"), "\"" + kOffline + "\"\r\n\"" + here + "\"\r\n");
    // An album whose entries are all gone loads empty and is written back empty.
    t.file("albums/b.plb", "\"" + gone + "\"\r\n");
    album.fileName = t.path("albums/b.plb");
    ASSERT_TRUE(album.load());
    EXPECT_EQ(album.files.Count(), 0);
    ASSERT_TRUE(album.save());
    EXPECT_EQ(t.read("albums/b.plb"), "");
    // A file that cannot be read leaves the list as it was.
    album.files.Add(here);
    album.fileName = t.path("albums/missing.plb");
    EXPECT_FALSE(album.load());
    EXPECT_EQ(paths(album), std::vector<std::string>{here});
}

// Only a missing file is an empty album that may be written; a file that is there but cannot be
// read as an album is damaged, keeps the list as it was and is never written over.
TEST(Album, AFileThatCannotBeReadIsDamagedAndNeverWritten)
{
    pmtest::TempTree t;
    const std::string here = t.file("pics/here.jpg");
    struct Case {
        const char* what;
        std::function<std::string(const std::string&)> make; // makes the album file, answers a reason to skip
        Album::LoadResult result;
    } cases[] = {
        {"no file", [](const std::string&) { return std::string(); }, Album::LoadResult::NoFile},
        {"a zero byte", [&](const std::string& p) {
             std::ofstream(p, std::ios::binary) << "\"" << here << "\"\r\n" << std::string("\0\x01\x02", 3);
             return std::string();
         }, Album::LoadResult::Damaged},
        {"larger than an album can be", [](const std::string& p) {
             std::ofstream(p, std::ios::binary) << "";
             return ::truncate(p.c_str(), off_t(Album::kMaxFileSize) + 1) == 0 ? std::string() : "no sparse file";
         }, Album::LoadResult::Damaged},
        {"a FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0 ? std::string() : "no FIFO"; },
         Album::LoadResult::Damaged},
        {"a folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0 ? std::string() : "no folder"; },
         Album::LoadResult::Damaged},
        {"no permission to read", [&](const std::string& p) {
             std::ofstream(p, std::ios::binary) << "\"" << here << "\"\r\n";
             ::chmod(p.c_str(), 0);
             return ::access(p.c_str(), R_OK) == 0 ? "this user reads files without permission" : std::string();
         }, Album::LoadResult::Damaged},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = t.path("albums/" + std::to_string(n++) + ".plb");
        t.folder("albums");
        const std::string skip = c.make(path);
        if (!skip.empty()) {
            std::cout << "[ skipped row ] " << c.what << ": " << skip << "\n";
            continue;
        }
        struct stat before {};
        const bool there = ::lstat(path.c_str(), &before) == 0;
        Album album;
        album.files.Add(kOffline);
        album.setFileName(path);
        EXPECT_EQ(album.loadFile(), c.result);
        EXPECT_EQ(album.damaged(), c.result == Album::LoadResult::Damaged);
        EXPECT_EQ(paths(album), std::vector<std::string>{kOffline}) << "the list stays as it was";
        EXPECT_EQ(album.save(), c.result != Album::LoadResult::Damaged);
        album.setFileName("");
        struct stat after {};
        EXPECT_EQ(::lstat(path.c_str(), &after) == 0, there || c.result == Album::LoadResult::NoFile);
        if (there) {
            EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_size, before.st_size);
            EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        }
        ::chmod(path.c_str(), 0600);
    }
}

TEST(Album, PathsDifferingInCaseAreTwoEntriesInCaseInsensitiveOrder)
{
    pmtest::TempTree t;
    const std::string upper = t.file("p/A.JPG"), lower = t.file("p/a.jpg"), b = t.file("p/B.jpg");
    Album album;
    EXPECT_EQ(album.files.Add(b), 0);
    EXPECT_GE(album.files.Add(lower), 0);
    EXPECT_GE(album.files.Add(upper), 0);
    EXPECT_EQ(album.files.Add(lower), -1);
    EXPECT_EQ(album.files.IndexOf(t.path("p/a.JPG")), -1);
    album.fileName = t.path("a.plb");
    ASSERT_TRUE(album.save());
    EXPECT_EQ(t.read("a.plb"), "\"" + upper + "\"\r\n\"" + lower + "\"\r\n\"" + b + "\"\r\n");
    Album back;
    back.fileName = t.path("a.plb");
    ASSERT_TRUE(back.load());
    EXPECT_EQ(paths(back), (std::vector<std::string>{upper, lower, b}));
}

TEST(Album, OnlyPlbNamesAreWritten)
{
    pmtest::TempTree t;
    const std::string pic = t.file("p.jpg");
    t.folder("folder.plb");
    struct Case {
        const char* name;
        bool written;
    } cases[] = {{"a.plb", true}, {"b.PLB", true}, {"c.Plb", true}, {"d.txt", false}, {"plb", false}, {"folder.plb", false}};
    for (const Case& c : cases) {
        Album album;
        album.files.Add(pic);
        album.fileName = t.path(c.name);
        EXPECT_TRUE(album.save()) << c.name;
        EXPECT_EQ(std::filesystem::is_regular_file(t.path(c.name)), c.written) << c.name;
    }
    // Attaching a name writes the album to its old file first and keeps the list.
    Album album;
    album.fileName = t.path("a.plb");
    album.files.Add(t.file("q.jpg"));
    album.setFileName(t.path("a.plb"));
    EXPECT_EQ(t.read("a.plb"), "\"" + t.path("q.jpg") + "\"\r\n");
    EXPECT_EQ(album.files.Count(), 1);
}

TEST(Album, AWriteThatFailsLeavesTheOldAlbum)
{
    pmtest::TempTree t;
    const std::string old = "\"" + t.file("old.jpg") + "\"\r\n";
    t.file("a.plb", old);
    Album album;
    album.fileName = t.path("a.plb");
    for (int i = 0; i < 50; ++i)
        album.files.Add(t.file("pic" + std::to_string(i) + ".jpg"));
    // A file-size limit makes the write fail part way, as a full disk would (even for root).
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved_ok = album.save();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(t.read("a.plb"), old);
    // No temporary file is left beside it.
    std::vector<std::string> others;
    for (const auto& e : std::filesystem::directory_iterator(t.root()))
        if (e.path().extension() != ".jpg")
            others.push_back(e.path().filename().string());
    EXPECT_EQ(others, std::vector<std::string>{"a.plb"});
}

TEST(Album, OversizedFilesAreNotRead)
{
    pmtest::TempTree t;
    const std::string pic = t.file("p.jpg");
    t.file("big.plb");
    std::filesystem::resize_file(t.path("big.plb"), Album::kMaxFileSize + 1);
    Album album;
    album.files.Add(pic);
    album.fileName = t.path("big.plb");
    EXPECT_FALSE(album.load());
    EXPECT_EQ(album.files.Count(), 1);
}

// A pipe, a link to an endless device or an oversized file under an album's name reads at once as
// an album that cannot be read (the list stays as it was), and a save never writes over it.
TEST(Album, SpecialAndOversizedFilesAreRefusedAtOnceAndKept)
{
    for (const pmtest::HostileFile& hostile : pmtest::hostileFiles()) {
        pmtest::TempTree t;
        const std::string pic = t.file("p.jpg");
        const std::string path = t.path("bad.plb");
        ASSERT_TRUE(pmtest::plantHostileFile(hostile, path, Album::kMaxFileSize + 1)) << hostile.what;
        const pmtest::PlantedState planted = pmtest::plantedState(path);
        pmtest::ChildProcess child([&](int report) {
            Album album;
            album.files.Add(pic);
            album.fileName = path;
            const bool refused = !album.load() && album.files.Count() == 1;
            const bool kept = hostile.kind == pmtest::HostileFile::Oversized || !album.save();
            pmtest::ChildProcess::report(report, refused ? (kept ? "ok" : "wr") : "rd");
            return 0;
        });
        EXPECT_EQ(child.readReport(2, 5000), "ok") << hostile.what << " (rd: read as an album, wr: written over)";
        EXPECT_EQ(pmtest::plantedState(path), planted) << hostile.what;
    }
}
