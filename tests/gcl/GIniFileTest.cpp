// Ini files: defaults, number parsing, cut values, key lists, layout of written files, refusals,
// things that are no plain files, and many keys at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "libs/GCL/GIniFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

TEST(GIniFile, ReadsTypedValuesAndDefaults) {
    const pmtest::ScratchDir dir;
    const GIniFile ini(dir.write("a.ini", "; settings\n"
                                          "[Dialogs]\r\n"
                                          "Width=12px\r\n"
                                          "  Height = 40  \n"
                                          "Bad=abc\n"
                                          "Empty=\n"
                                          "Neg=-17\n"
                                          "Huge=99999999999\n"
                                          "Flag1=1\nFlag0=0\nFlagTrue=true\nFlag2=2\n"
                                          "Ratio=2.5e1x\n"
                                          ";Hidden=1\n"
                                          "[dialogs]\n"
                                          "Width=999\n"
                                          "[Other]\n"
                                          "Width=5\n")
                           .c_str());
    struct IntCase {
        const char* section;
        const char* key;
        int32_t expected;
    };
    const IntCase ints[] = {
        {"Dialogs", "Width", 12},    {"Dialogs", "Height", 40},   {"Dialogs", "Bad", 0},
        {"Dialogs", "Empty", 0},     {"Dialogs", "Neg", -17},     {"Dialogs", "Missing", 7},
        {"DIALOGS", "WIDTH", 12},    {"Other", "Width", 5},       {"Nowhere", "Width", 7},
        {"Dialogs", "Hidden", 7},    {"Dialogs", "Huge", INT32_MAX},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(ini.readInt(c.section, c.key, 7), c.expected) << c.section << "/" << c.key;

    EXPECT_TRUE(ini.readBool("Dialogs", "Flag1", false));
    EXPECT_FALSE(ini.readBool("Dialogs", "Flag0", true));
    EXPECT_FALSE(ini.readBool("Dialogs", "FlagTrue", true));
    EXPECT_TRUE(ini.readBool("Dialogs", "Flag2", false));
    EXPECT_TRUE(ini.readBool("Dialogs", "Missing", true));
    EXPECT_FALSE(ini.readBool("Dialogs", "Missing", false));

    EXPECT_DOUBLE_EQ(ini.readDouble("Dialogs", "Ratio", 0), 25.0);
    EXPECT_DOUBLE_EQ(ini.readDouble("Dialogs", "Missing", 0.1234567), 0.123457);
    EXPECT_DOUBLE_EQ(ini.readDouble("Dialogs", "Bad", 3.0), 0.0);

    EXPECT_EQ(ini.readString("Dialogs", "Height", "d"), "40");
    EXPECT_EQ(ini.readString("Dialogs", "Empty", "d"), "");
    EXPECT_EQ(ini.readString("Dialogs", "Missing", "d"), "d");

    const GIniFile missing(dir.file("none.ini").c_str());
    EXPECT_EQ(missing.readString("A", "B", "default"), "default");
    EXPECT_EQ(missing.readInt("A", "B", -3), -3);
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.ini")));
}

TEST(GIniFile, LongValuesArriveCut) {
    const pmtest::ScratchDir dir;
    const std::string ascii(5000, 'v');
    std::string wide;
    for (int i = 0; i < 4100; ++i)
        wide += "\xC3\xA9"; // two bytes, one character
    const GIniFile ini(dir.write("long.ini", "[S]\nA=" + ascii + "\nW=" + wide + "\n").c_str());
    EXPECT_EQ(std::string(ini.readString("S", "A", "").c_str()), ascii.substr(0, 4093));
    EXPECT_EQ(std::string(ini.readString("S", "W", "").c_str()), wide.substr(0, 4093 * 2));
}

TEST(GIniFile, KeysInFileOrderAppended) {
    const pmtest::ScratchDir dir;
    const GIniFile ini(dir.write("k.ini", "[Recent]\nb=1\n;c=comment\na=2\nnot a key\nB2 = 3\n[Next]\nz=0\n").c_str());
    GStringVector keys{"kept"};
    ini.readKeys("recent", keys);
    EXPECT_EQ(keys, (GStringVector{"kept", "b", "a", "B2"}));
    ini.readKeys("Missing", keys);
    EXPECT_EQ(keys.size(), 4u);
    GIniFile(dir.file("none.ini").c_str()).readKeys("Recent", keys);
    EXPECT_EQ(keys.size(), 4u);

    // Names that do not fit into the key list are left out: 3000 names of 9 bytes with their
    // terminators fill 16384 bytes after 1638 names (1638 * 10 + 1 <= 16384).
    std::string many = "[Many]\n";
    for (int i = 0; i < 3000; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "key%06d=1\n", i);
        many += line;
    }
    GStringVector big;
    GIniFile(dir.write("many.ini", many).c_str()).readKeys("Many", big);
    ASSERT_EQ(big.size(), 1638u);
    EXPECT_EQ(big.back(), "key001637");
}

TEST(GIniFile, WritesKeepTheFileInShape) {
    const pmtest::ScratchDir dir;
    const std::string path = dir.file("w.ini");
    GIniFile ini(path.c_str());
    EXPECT_TRUE(ini.writeString("Misc", "ReadExif", "1"));
    ini.writeInt("Undo", "Limit", -20);
    ini.writeBool("Misc", "JPX", false);
    ini.writeDouble("Print", "Scale", 0.0000001);
    ini.writeDouble("Print", "Gamma", 2.2);
    EXPECT_TRUE(ini.writeString("misc", "readexif", "0")); // replaces, whatever the case
    EXPECT_EQ(pmtest::ScratchDir::read(path), "[Misc]\n"
                                              "readexif=0\n"
                                              "JPX=0\n"
                                              "[Undo]\n"
                                              "Limit=-20\n"
                                              "[Print]\n"
                                              "Scale=0.000000\n"
                                              "Gamma=2.200000\n");
    EXPECT_EQ(ini.readInt("Undo", "Limit", 0), -20);

    // A key joins its section before the blank lines that part it from the next one.
    const std::string spaced = dir.write("s.ini", "[A]\nx=1\n\n[B]\ny=2\n");
    GIniFile s(spaced.c_str());
    EXPECT_TRUE(s.writeString("A", "z", "3"));
    EXPECT_EQ(pmtest::ScratchDir::read(spaced), "[A]\nx=1\nz=3\n\n[B]\ny=2\n");

    EXPECT_TRUE(s.deleteKey("a", "X"));
    EXPECT_EQ(s.readString("A", "x", "gone"), "gone");
    EXPECT_TRUE(s.deleteKey("A", "never"));
    EXPECT_TRUE(s.deleteKey("Nowhere", "x"));
    EXPECT_EQ(pmtest::ScratchDir::read(spaced), "[A]\nz=3\n\n[B]\ny=2\n");
    EXPECT_TRUE(GIniFile(dir.file("none.ini").c_str()).deleteKey("A", "x"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.ini")));

    // Every call sees the file as it is now.
    dir.write("s.ini", "[A]\nz=changed outside\n");
    EXPECT_EQ(s.readString("A", "z", ""), "changed outside");

    // No temporary files stay behind.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2);
}

TEST(GIniFile, RefusesWhatWouldBreakTheFile) {
    const pmtest::ScratchDir dir;
    const std::string path = dir.write("r.ini", "[Folders]\nLast=/home/a\n");
    GIniFile ini(path.c_str());
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    const Case refused[] = {
        {"Folders", "Last", "/tmp/x\n[Undo]\nLimit=0"},
        {"Folders", "Last", "a\rb"},
        {"Fol]ders", "Last", "v"},
        {"Folders", "La=st", "v"},
        {"Folders", "[Last", "v"},
        {"Folders", ";Last", "v"},
        {"", "Last", "v"},
        {"Folders", " ", "v"},
        {"Fold\ners", "Last", "v"},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(ini.writeString(c.section, c.key, c.value)) << c.section << "/" << c.key;
    EXPECT_EQ(pmtest::ScratchDir::read(path), "[Folders]\nLast=/home/a\n");

    // A file kept as a link stays a link; the file it points at gets the value.
    std::filesystem::create_directories(dir.file("real"));
    const std::string target = dir.write("real/settings.ini", "[A]\nx=1\n");
    std::filesystem::create_symlink(target, dir.file("link.ini"));
    GIniFile linked(dir.file("link.ini").c_str());
    EXPECT_TRUE(linked.writeString("A", "x", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.ini")));
    EXPECT_EQ(pmtest::ScratchDir::read(target), "[A]\nx=2\n");

    // A folder that does not exist: the write fails and reports it.
    GIniFile nowhere(dir.file("no/such/folder/x.ini").c_str());
    EXPECT_FALSE(nowhere.writeString("A", "b", "c"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("no")));
}

TEST(GIniFile, NamesAreMatchedWithoutTheirSurroundingBlanks) {
    // The file's own names lose their blanks when read, so names handed in must too: otherwise a
    // key written with a blank never reads back and every further write adds another line.
    const pmtest::ScratchDir dir;
    const std::string path = dir.file("b.ini");
    GIniFile ini(path.c_str());
    EXPECT_TRUE(ini.writeString(" Recent ", "File 1 ", "/a.jpg"));
    EXPECT_TRUE(ini.writeString(" Recent ", "File 1 ", "/b.jpg"));
    EXPECT_EQ(pmtest::ScratchDir::read(path), "[Recent]\nFile 1=/b.jpg\n");
    EXPECT_EQ(ini.readString(" Recent ", "File 1 ", "d"), "/b.jpg");
    EXPECT_EQ(ini.readString("recent", "\tfile 1", "d"), "/b.jpg");
    GStringVector keys;
    ini.readKeys("Recent ", keys);
    EXPECT_EQ(keys, (GStringVector{"File 1"}));

    // A key that starts with ";" or "[" once its blanks are gone would read back as something else.
    EXPECT_FALSE(ini.writeString("Recent", " ;File", "x"));
    EXPECT_FALSE(ini.writeString("Recent", "  [File", "x"));

    EXPECT_TRUE(ini.deleteKey(" Recent", " File 1"));
    EXPECT_EQ(pmtest::ScratchDir::read(path), "[Recent]\n");
}

// Only a plain file is a settings file: under any other thing of that name (a pipe nobody writes
// to, a folder, a link to an endless device) every read gives the defaults at once and nothing
// is written. Each case runs in a child process, so that a read that hangs fails the test
// instead of stopping it.
TEST(GIniFile, AnythingButAPlainFileReadsAsMissingAndIsNotWritten) {
    const pmtest::ScratchDir dir;
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> make;
    };
    const Case cases[] = {
        {"a pipe", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
        {"a folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0; }},
        {"a link to an endless device", [](const std::string& p) { return ::symlink("/dev/zero", p.c_str()) == 0; }},
        // Larger than any settings file: a bounded read, never a rewrite of what was not read.
        {"a file of 64 MiB",
         [](const std::string& p) {
             const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
             const bool made = fd >= 0 && ::ftruncate(fd, off_t(64) << 20) == 0;
             return ::close(fd) == 0 && made;
         }},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(std::string(c.what) + ".ini");
        ASSERT_TRUE(c.make(path)) << c.what;
        struct stat before {};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        pmtest::ChildProcess child([&](int report) {
            GIniFile ini(path.c_str());
            GStringVector keys;
            ini.readKeys("Statistics", keys);
            std::vector<GIniFile::Entry> entries;
            ini.readSection("Statistics", entries);
            const bool defaults = ini.readString("Statistics", "StartCount", "none") == GString("none") &&
                                  ini.readInt("Statistics", "StartCount", 7) == 7 && keys.empty() && entries.empty();
            const bool refused = !ini.writeString("Statistics", "StartCount", "1") &&
                                 !ini.writeStrings({{"Statistics", "StartCount", "1"}}) &&
                                 !ini.deleteKey("Statistics", "StartCount");
            pmtest::ChildProcess::report(report, defaults ? (refused ? "ok" : "wr") : "rd");
            return 0;
        });
        EXPECT_EQ(child.readReport(2, 5000), "ok") << c.what << " (rd: read something, wr: wrote)";
        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0) << c.what;
        EXPECT_EQ(after.st_ino, before.st_ino) << c.what << " was replaced";
        EXPECT_EQ(after.st_mode, before.st_mode) << c.what;
    }
}

// The usage log's way with many keys: one section read whole in one pass, without the key
// list's bound, and many keys written in one rewrite that keeps the file's shape.
TEST(GIniFile, ManyKeysAreReadAndWrittenInOnePass) {
    const pmtest::ScratchDir dir;
    std::string text = "[SESSION]\nStartCount=4\n\n[Counters]\n";
    for (int i = 0; i < 3000; ++i)
        text += "LongEnoughEventName" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    text += "longenougheventname0=99\n\n[Tail]\nx=1\n";
    const std::string path = dir.write("crm.ini", text);
    GIniFile ini(path.c_str());

    const std::uint64_t reads = GIniFile::fileReads();
    std::vector<GIniFile::Entry> entries;
    ini.readSection("counters", entries);
    EXPECT_EQ(GIniFile::fileReads() - reads, 1u);
    ASSERT_EQ(entries.size(), 3000u) << "every key, the repeated one once";
    EXPECT_EQ(entries[0].value, GString("0")) << "the first of a repeated key counts";
    EXPECT_EQ(entries[2999].key, GString("LongEnoughEventName2999"));
    GStringVector keys;
    ini.readKeys("Counters", keys);
    EXPECT_LT(keys.size(), 3000u) << "the key list alone stops at its bound";

    const std::uint64_t rewrites = GIniFile::fileRewrites();
    std::vector<GIniFile::Entry> writes = {
        {"Counters", "LongEnoughEventName5", "500"}, {"Counters", "NewEvent", "1"}, {"New", "a", "b"},
        {"session", "StartCount", "5"},          {"Counters", "NewEvent", "2"}, {"Tail", "y", "2"},
    };
    ASSERT_TRUE(ini.writeStrings(writes));
    EXPECT_EQ(GIniFile::fileRewrites() - rewrites, 1u);
    std::string expected = "[SESSION]\nStartCount=5\n\n[Counters]\n";
    for (int i = 0; i < 3000; ++i)
        expected += "LongEnoughEventName" + std::to_string(i) + "=" + (i == 5 ? std::string("500") : std::to_string(i)) + "\n";
    expected += "longenougheventname0=99\nNewEvent=2\n\n[Tail]\nx=1\ny=2\n[New]\na=b\n";
    EXPECT_EQ(pmtest::ScratchDir::read(path), expected);

    // An entry that would break the file is left out and reported; the others are written.
    EXPECT_FALSE(ini.writeStrings({{"Tail", "x", "3"}, {"Tail", "bad=key", "1"}}));
    EXPECT_EQ(ini.readInt("Tail", "x", 0), 3);
}

// A settings file is parsed once while it stays as it is on disk: every read after the first is a
// look-up, for every object of that path, and a write keeps what is kept up to date. A change from
// outside is seen even when it keeps the size and the modification time.
TEST(GIniFile, ReadsOfAnUnchangedFileAreLookUps) {
    const pmtest::ScratchDir dir;
    std::string text;
    for (int i = 0; i < 200000; ++i) {
        char line[48];
        std::snprintf(line, sizeof line, "[S%06d]\nKey=%d\n", i, i);
        text += line;
    }
    const std::string path = dir.write("big.ini", text);
    GIniFile ini(path.c_str());
    auto section = [](int i) {
        char name[16];
        std::snprintf(name, sizeof name, "s%06d", i);
        return GString(name);
    };

    const std::uint64_t reads = GIniFile::fileReads();
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(ini.readInt(section(i * 3999), "key", -1), i * 3999) << i;
    EXPECT_EQ(GIniFile::fileReads() - reads, 1u) << "50 reads, one parse";
    EXPECT_EQ(GIniFile(path.c_str()).readInt(section(199999), "Key", -1), 199999);
    EXPECT_EQ(GIniFile::fileReads() - reads, 1u) << "another object of the same file";

    // Writes keep what is kept: the reads after them see them without parsing the file again.
    GIniFile smaller(dir.write("smaller.ini", text.substr(0, text.find("[S002000]"))).c_str());
    EXPECT_EQ(smaller.readInt("S000007", "Key", -1), 7);
    const std::uint64_t readsBefore = GIniFile::fileReads();
    ASSERT_TRUE(smaller.writeString("S000007", "Key", "seven"));
    ASSERT_TRUE(smaller.writeStrings({{"S000008", "Added", "eight"}, {"Fresh", "x", "1"}}));
    EXPECT_EQ(smaller.readString("S000007", "Key", ""), "seven");
    EXPECT_EQ(smaller.readString("S000008", "Added", ""), "eight");
    EXPECT_EQ(smaller.readString("Fresh", "x", ""), "1");
    EXPECT_EQ(smaller.readInt("S000009", "Key", -1), 9);
    ASSERT_TRUE(smaller.deleteKey("S000009", "Key"));
    EXPECT_EQ(smaller.readInt("S000009", "Key", -1), -1);
    EXPECT_EQ(GIniFile::fileReads() - readsBefore, 0u) << "our own writes are known without parsing";

    // Rewritten in place to the same size, with the modification time put back: only the change
    // time and the content tell.
    const std::string small = dir.write("same.ini", "[A]\nx=1\n");
    GIniFile same(small.c_str());
    EXPECT_EQ(same.readInt("A", "x", 0), 1);
    struct stat before {};
    ASSERT_EQ(::stat(small.c_str(), &before), 0);
    dir.write("same.ini", "[A]\nx=2\n");
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, small.c_str(), times, 0), 0);
    EXPECT_EQ(same.readInt("A", "x", 0), 2);
}
