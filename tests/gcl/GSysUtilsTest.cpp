// Tests of the system utilities: folders, file tests, folder scans, time, programs, system facts.
#include "libs/GCL/GSysUtils.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "tests/support/TestInChild.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "libs/GCL/GDirScan.h"
#include "libs/GCL/GMemoryStatus.h"
#include "libs/GCL/GTime.h"
#include "libs/GCL/GTmpCurDir.h"
#include "libs/GCL/GTmpWaitCursor.h"
#include "tests/support/TestSupport.h"

namespace {

using pmtest::ScopedEnv;

std::vector<std::string> scan(const GString& pattern, bool skipDots) {
    std::vector<std::string> names;
    for (GDirScan s(pattern, skipDots); s.hasEntry(); s.findNext())
        names.push_back(std::string(s.fileName().c_str()) + (s.isDirectory() ? "/" : ""));
    return names;
}

} // namespace

TEST(GSysUtils, FileAndFolderTests) {
    pmtest::ScratchDir dir;
    const std::string file = dir.write("f.txt", "12345");
    const std::string empty = dir.write("e.txt", "");
    const std::string missing = dir.file("missing");
    const std::string upper = dir.file("F.TXT");

    EXPECT_TRUE(fileExists(file.c_str()));
    EXPECT_FALSE(directoryExists(file.c_str()));
    EXPECT_FALSE(fileExists(dir.path().c_str()));
    EXPECT_TRUE(directoryExists(dir.path().c_str()));
    EXPECT_FALSE(fileExists(missing.c_str()));
    EXPECT_FALSE(directoryExists(missing.c_str()));
    // Existence follows the file system: case matters.
    EXPECT_FALSE(fileExists(upper.c_str()));
    EXPECT_FALSE(fileExists(""));

    EXPECT_EQ(fileSize(file.c_str()), 5);
    EXPECT_EQ(fileSize(empty.c_str()), 0);
    EXPECT_EQ(fileSize(missing.c_str()), -1);
    EXPECT_EQ(fileSize(dir.path().c_str()), -1);

    EXPECT_TRUE(deleteFile(file.c_str()));
    EXPECT_FALSE(fileExists(file.c_str()));
    EXPECT_FALSE(deleteFile(file.c_str()));
    EXPECT_FALSE(deleteFile(dir.path().c_str()));
}

TEST(GSysUtils, FoldersEndWithOneSeparator) {
    pmtest::ScratchDir dir;
    {
        ScopedEnv env("TMPDIR", dir.path() + "/");
        EXPECT_EQ(std::string(tempDirectory().c_str()), dir.path() + "/");
    }
    {
        ScopedEnv env("TMPDIR", dir.path());
        EXPECT_EQ(std::string(tempDirectory().c_str()), dir.path() + "/");
    }
    {
        ScopedEnv env("TMPDIR", "");
        EXPECT_STREQ(tempDirectory().c_str(), "/tmp/");
    }
    const GFileName win = windowsDirectory();
    ASSERT_GT(win.length(), 1);
    EXPECT_EQ(win.at(win.length() - 1), '/');
    EXPECT_NE(win.at(win.length() - 2), '/');
    EXPECT_TRUE(directoryExists(win));
    EXPECT_TRUE(systemDirectory() == win);
}

TEST(GSysUtils, CurrentFolderAndScopedChange) {
    pmtest::ScratchDir dir;
    const GFileName before = currentDirectory();
    ASSERT_GT(before.length(), 0);
    EXPECT_EQ(before.at(before.length() - 1), '/');
    {
        GTmpCurDir scope(dir.path().c_str());
        EXPECT_TRUE(scope.savedFolder() == before);
        char buf[4096];
        ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
        // The scratch folder may be reached through a link; compare by identity.
        struct stat a, b;
        ASSERT_EQ(::stat(buf, &a), 0);
        ASSERT_EQ(::stat(dir.path().c_str(), &b), 0);
        EXPECT_EQ(a.st_ino, b.st_ino);
        EXPECT_EQ(std::string(currentDirectory().c_str()), std::string(buf) + "/");
    }
    EXPECT_TRUE(currentDirectory() == before);
    {
        GTmpCurDir scope("/");
        // The root gets its separator appended like every other folder.
        EXPECT_STREQ(currentDirectory().c_str(), "//");
        GTmpCurDir failing(dir.file("missing").c_str());
        EXPECT_STREQ(currentDirectory().c_str(), "//");
    }
    EXPECT_TRUE(currentDirectory() == before);
    EXPECT_FALSE(setCurrentDirectory(dir.file("missing").c_str()));
}

TEST(GDirScan, MatchesWildcardsSkipsDotsAndEnds) {
    pmtest::ScratchDir dir;
    const GString folder = GFileName::withTrailingSeparator(dir.path().c_str());

    EXPECT_TRUE(scan(folder + "*", true).empty());
    EXPECT_EQ(scan(folder + "*", false), (std::vector<std::string>{"./", "../"}));

    dir.write("b.JPG", "x");
    dir.write("a.jpg", "x");
    dir.write("notes", "x");
    dir.write("[x].png", "x");
    ::mkdir(dir.file("sub").c_str(), 0700);
    EXPECT_EQ(scan(folder + "*", true),
              (std::vector<std::string>{"[x].png", "a.jpg", "b.JPG", "notes", "sub/"}));
    EXPECT_EQ(scan(folder + "*.jpg", true), (std::vector<std::string>{"a.jpg", "b.JPG"}));
    EXPECT_EQ(scan(folder + "?.*", true), (std::vector<std::string>{"a.jpg", "b.JPG"}));
    EXPECT_EQ(scan(folder + "*.*", true),
              (std::vector<std::string>{"[x].png", "a.jpg", "b.JPG", "notes", "sub/"}));
    EXPECT_EQ(scan(folder + "[x]*", true), (std::vector<std::string>{"[x].png"}));
    EXPECT_TRUE(scan(folder + "*.gif", true).empty());
    EXPECT_TRUE(scan(folder + "missing/*", true).empty());

    GDirScan s(folder + "notes", true);
    EXPECT_TRUE(s.hasEntry());
    EXPECT_FALSE(s.isDotEntry());
    EXPECT_FALSE(s.findNext());
    EXPECT_FALSE(s.hasEntry());
    EXPECT_FALSE(s.findNext());
    EXPECT_TRUE(s.findFirst(folder + "sub"));
    EXPECT_TRUE(s.isDirectory());
    EXPECT_FALSE(s.isLink());

    // A link to a folder is a folder that is a link; a dangling link is neither file nor folder.
    ASSERT_EQ(::symlink(dir.path().c_str(), dir.file("up").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("gone").c_str(), dir.file("dangling").c_str()), 0);
    EXPECT_TRUE(s.findFirst(folder + "up"));
    EXPECT_TRUE(s.isDirectory());
    EXPECT_TRUE(s.isLink());
    EXPECT_TRUE(s.findFirst(folder + "dangling"));
    EXPECT_FALSE(s.isDirectory());
    EXPECT_TRUE(s.isLink());
    EXPECT_TRUE(s.findFirst(folder + "a.jpg"));
    EXPECT_FALSE(s.isLink());

    EXPECT_TRUE(GDirScan::nameMatches("*ABC*", "xabcy.png"));
    EXPECT_TRUE(GDirScan::nameMatches("*.jpg*", "a.JPG"));
    EXPECT_FALSE(GDirScan::nameMatches("*.jpg*", "a.png"));
}

TEST(GTime, StoredFormAndArithmetic) {
    GTime t;
    GString text;
    EXPECT_TRUE(t.toString(text));
    EXPECT_STREQ(text.c_str(), "0");
    EXPECT_TRUE(t.fromString("123.9"));
    EXPECT_EQ(t.seconds, 123);
    EXPECT_TRUE(t.fromString("junk"));
    EXPECT_EQ(t.seconds, 0);
    EXPECT_TRUE(t.fromString("1e300"));
    EXPECT_EQ(t.seconds, 0);

    GTime a(1000), b(250);
    EXPECT_DOUBLE_EQ(a.secondsSince(b), 750.0);
    EXPECT_DOUBLE_EQ(b.secondsSince(a), -750.0);
    b = a;
    EXPECT_EQ(b.seconds, 1000);
    EXPECT_TRUE(b.toString(text));
    EXPECT_STREQ(text.c_str(), "1000");

    ScopedEnv tz("TZ", "UTC");
    ::tzset();
    EXPECT_STREQ(GTime(86400 + 3600 + 61).format("%Y-%m-%d %H:%M:%S").c_str(), "1970-01-02 01:01:01");
    EXPECT_GT(GTime::now().seconds, 1700000000);
}

TEST(GSysUtils, WindowsVersionTable) {
    struct Row {
        int platform, major, minor, build, id;
        const char* name;
    };
    const Row rows[] = {
        {1, 4, 0, 950, 10, "Win95"},          {1, 4, 10, 1998, 20, "Win98"},
        {1, 4, 10, (0x04000000 | 2222), 30, "Win98SE"},
        {1, 4, 90, 3000, 40, "WinME"},        {2, 3, 51, 1057, 50, "WinNT351"},
        {2, 4, 0, 1381, 60, "WinNT4"},        {2, 5, 0, 2195, 70, "Win2000"},
        {2, 5, 1, 2600, 80, "WinXP"},         {2, 5, 1, 2505, 90, "Win.NetServer"},
        {2, 5, 2, 3790, 0, "Unknown"},        {2, 6, 1, 7601, 0, "Unknown"},
        {1, 4, 10, 1999, 0, "Unknown"},
    };
    for (const Row& r : rows) {
        const int id = windowsVersionFor(r.platform, r.major, r.minor, r.build);
        EXPECT_EQ(id, r.id) << r.major << "." << r.minor << " " << r.build;
        EXPECT_STREQ(windowsVersionName(id).c_str(), r.name);
    }
    EXPECT_STREQ(windowsVersionName(55).c_str(), "Unknown");
    EXPECT_EQ(windowsVersion(), 0);
}

TEST(GSysUtils, RunProgramPassesArgumentsWithoutAShell) {
    pmtest::ScratchDir dir;
    const std::string out = dir.file("out.txt");
    int code = -5;
    // The parameters reach the program as separate arguments; quotes group, ";" is plain text.
    const GString params = GString("-c \"printf '%s|' \\\"$@\\\" > ") + out.c_str() +
                           "; exit 3\" arg0 one \"two words\" \"a;b\" \"\"\"q\"\"\"";
    ASSERT_TRUE(runProgram("/bin/sh", params, true, &code));
    EXPECT_EQ(code, 3);
    EXPECT_EQ(pmtest::ScratchDir::read(out), "one|two words|a;b|\"q\"|");

    EXPECT_FALSE(runProgram(dir.file("missing-program").c_str(), "", true, &code));
    EXPECT_FALSE(runProgram("", "", true, &code));
}

TEST(GSysUtils, SpawnedChildKeepsOnlyTheDescriptorsItIsGiven) {
    // Two pipes the child is given, which it finds as 3 and 4 whatever their numbers here, and
    // one it is not given although it is not closed on exec here.
    int given[2], second[2], leaked[2];
    ASSERT_EQ(::pipe2(given, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(second, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe(leaked), 0);
    ASSERT_GT(leaked[1], 4);
    const std::string script = "echo three >&3; echo four >&4; if [ -e /proc/self/fd/" + std::to_string(leaked[1]) +
                               " ]; then echo leaked >&3; fi";
    // Given in the order second, given: the child's 3 is this side's second pipe.
    const pid_t pid = spawn({"/bin/sh", "-c", script}, false, nullptr, {second[1], given[1]});
    ASSERT_GT(pid, 0);
    for (int fd : {given[1], second[1], leaked[1], leaked[0]})
        ::close(fd);
    EXPECT_EQ(waitForExit(pid), 0);
    const auto readAll = [](int fd) {
        std::string text;
        char buffer[64];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            text.append(buffer, std::size_t(n));
        ::close(fd);
        return text;
    };
    EXPECT_EQ(readAll(second[0]), "three\n");
    EXPECT_EQ(readAll(given[0]), "four\n");

    // Another file than the first argument can be started; a missing one is a failure with its
    // reason.
    int error = 0;
    EXPECT_EQ(spawn({"/no/such/program"}, false, &error), -1);
    EXPECT_EQ(error, ENOENT);
    const pid_t other = spawn({"anything", "-c", "exit 4"}, false, &error, {}, "/bin/sh");
    ASSERT_GT(other, 0);
    EXPECT_EQ(waitForExit(other), 4);
}

TEST(GSysUtils, DocumentsAndAddressesGoToTheDesktopHandlerAsOneArgument) {
    pmtest::ScratchDir dir;
    const std::string log = dir.file("opened.txt");
    // An address is opened without waiting; the handler then says so through a pipe, so the
    // test waits for that and not for a guessed time.
    const std::string done = dir.file("done.fifo");
    ASSERT_EQ(::mkfifo(done.c_str(), 0600), 0);
    dir.write("xdg-open", "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> \"" + log +
                              "\"\ncase \"$1\" in http*) echo x > \"" + done + "\";; esac\n");
    ::chmod(dir.file("xdg-open").c_str(), 0700);
    const std::string doc = dir.write("my picture;rm.jpg", "x");
    ScopedEnv path("PATH", dir.path() + ":/usr/bin:/bin");

    int code = -5;
    ASSERT_TRUE(runProgram(doc.c_str(), "ignored", true, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(pmtest::ScratchDir::read(log), "1|" + doc + "\n");

    // Every file on a FAT memory card carries execute bits; a picture there is still a document.
    const std::string card = dir.write("card.jpg", "\xFF\xD8\xFF\xE0 not a program");
    ::chmod(card.c_str(), 0755);
    ASSERT_TRUE(runProgram(card.c_str(), "", true, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(pmtest::ScratchDir::read(log), "1|" + doc + "\n1|" + card + "\n");

    const int pipe = ::open(done.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(pipe, 0);
    shellOpen("https://example.org/?a=1&b=$(x)");
    pollfd ready{pipe, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 20000), 1) << "the handler never ran";
    ::close(pipe);
    EXPECT_EQ(pmtest::ScratchDir::read(log), "1|" + doc + "\n1|" + card + "\n1|https://example.org/?a=1&b=$(x)\n");
}

TEST(GSysUtils, MemoryStatusIsConsistent) {
    GMemoryStatus status;
    EXPECT_GT(status.totalPhysical, 0u);
    EXPECT_LE(status.availablePhysical, status.totalPhysical);
    EXPECT_LE(status.memoryLoad, 100u);
    EXPECT_GE(status.totalPageFile, status.totalPhysical);
    EXPECT_LE(status.availablePageFile, status.totalPageFile);

    // Available memory is what can be had without swapping, the page cache included, as the
    // kernel estimates it; free pages alone understate it by the whole cache.
    std::ifstream meminfo("/proc/meminfo");
    std::string label;
    uint64_t kib = 0;
    while (meminfo >> label >> kib && label != "MemAvailable:")
        meminfo.ignore(256, '\n');
    if (label == "MemAvailable:") {
        const double kernel = double(kib) * 1024;
        // Both figures move while the machine works: allow 5 % of the whole memory.
        EXPECT_NEAR(double(status.availablePhysical), kernel, 0.05 * double(status.totalPhysical));
    }
}

// Run by the test below in a child process that makes no application object.
TEST(GSysUtils, DISABLED_ScreenFactsWithoutAnApplication) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(screenSize().width, 0);
    EXPECT_EQ(workAreaSize().height, 0);
    EXPECT_EQ(cursorPosition().x, 0);
    GTmpWaitCursor wait;
}

TEST(GSysUtils, ScreenFactsWithoutAnApplicationAreZero) {
    // A tool that never makes the application object gets zeros instead of failures.
    const pmtest::ChildRun run = pmtest::runTestInChild("GSysUtils.DISABLED_ScreenFactsWithoutAnApplication",
                                                        {std::string(pmtest::kWithoutApplication) + "=1"});
    EXPECT_TRUE(run.passed()) << run.output;
}
