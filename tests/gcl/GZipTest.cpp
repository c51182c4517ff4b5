// The zip writer: entry names under a root folder, refused names, levels, times, replacing an
// archive safely, and archives that an independent unpacker accepts.
#include "libs/GCL/GZip.h"

#include "libs/GCL/GTmpCurDir.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <utime.h>

namespace {

// One archive entry: its unpacked bytes and minizip's record of it (sizes, date and so on).
struct Entry {
    std::string content;
    unz_file_info64 info;
};

// Every entry of an archive by name, read back through minizip's reader.
std::map<std::string, Entry> readArchive(const std::string& path)
{
    std::map<std::string, Entry> entries;
    // unzOpen64 returns null for a missing file or one that is not a zip. The empty map then makes
    // the size checks in the tests fail.
    unzFile zip = unzOpen64(path.c_str());
    if (!zip)
        return entries;
    // The walk ends when unzGoToNextFile stops returning UNZ_OK, which it does after the last
    // entry.
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        Entry entry;
        char name[512];
        // If an entry's info cannot be read or the entry cannot be opened, the walk stops and
        // returns the entries gathered so far.
        if (unzGetCurrentFileInfo64(zip, &entry.info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile(zip) != UNZ_OK)
            break;
        char buffer[4096];
        // unzReadCurrentFile returns the count of bytes read, 0 at the end of the entry and a
        // negative value on error. The loop stops on either of the last two.
        for (int got; (got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0;)
            entry.content.append(buffer, std::size_t(got));
        unzCloseCurrentFile(zip);
        // A name that occurs twice keeps only the later entry, so duplicates do not show in the
        // map.
        entries[name] = entry;
    }
    unzClose(zip);
    return entries;
}

// The unpacker most users have, testing every entry's data.
bool unzipAccepts(const std::string& path)
{
    // "unzip -t" decompresses every entry and checks its CRC, and -qq silences it. The exit status
    // is 0 only when all entries pass. The path is wrapped in single quotes for the shell.
    return std::system(("unzip -tqq '" + path + "' >/dev/null 2>&1").c_str()) == 0;
}

class Zip : public ::testing::Test {
protected:
    pmtest::ScratchDir scratch;
    std::string make(const std::string& name, const std::string& bytes)
    {
        // Parent folders are created first, so nested names such as "root/sub/a.txt" can be
        // written. The full path is returned.
        std::filesystem::create_directories(std::filesystem::path(scratch.file(name)).parent_path());
        return scratch.write(name, bytes);
    }
};

TEST_F(Zip, RelativeArchiveTakesItsFilesFromItsOwnFolder)
{
    make("crm.ini", "in the current folder");
    make("data/crm.ini", "[Counters]\nStartCount=3\n");
    // The current folder is the scratch folder until the end of the test.
    GTmpCurDir here(scratch.path().c_str());
    {
        GZip zip;
        // The relative archive path is resolved against the current folder. The root becomes the
        // archive's own folder, so "crm.ini" below means data/crm.ini, not the copy in the scratch
        // folder.
        ASSERT_TRUE(zip.open("data/crm.dat"));
        EXPECT_EQ(std::string(zip.rootFolder().c_str()), scratch.path() + "/data/");
        EXPECT_TRUE(zip.addFile("crm.ini"));
        EXPECT_TRUE(zip.close());
    }
    const auto entries = readArchive(scratch.file("data/crm.dat"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.at("crm.ini").content, "[Counters]\nStartCount=3\n");
    EXPECT_TRUE(unzipAccepts(scratch.file("data/crm.dat")));
}

TEST_F(Zip, NamesStayInsideTheFolderTheyAreUnpackedInto)
{
    make("x.txt", "outside the root");
    make("root/sub/a.txt", "a");
    make("root/b.txt", "b");
    const std::string root = scratch.file("root");
    struct Case {
        std::string path;
        bool flatten;
        const char* stored;   // null: refused
    };
    // stored is the entry name expected after adding path with the given flatten flag.
    const Case cases[] = {
        {"../x.txt", false, nullptr},
        {"../x.txt", true, "x.txt"},
        {"./sub/a.txt", false, "sub/a.txt"},
        {"sub/./a.txt", false, "sub/a.txt"},
        {"sub/../../x.txt", false, nullptr},   // a ".." further on climbs out just the same
        {root + "/sub/a.txt", false, "sub/a.txt"},
        {root + "/sub/../../x.txt", false, nullptr},
        {scratch.file("x.txt"), false, nullptr},   // not under the root
        {root + "/b.txt", true, "b.txt"},
        {"missing.txt", false, nullptr},
        {"sub", false, nullptr},   // a folder is not a file
        {"sub/", true, nullptr},   // no file name to flatten to
    };
    GZip zip;
    ASSERT_TRUE(zip.open(scratch.file("names.zip").c_str(), root.c_str()));
    EXPECT_EQ(std::string(zip.rootFolder().c_str()), root + "/");
    std::map<std::string, std::string> expected;
    for (const Case& c : cases) {
        // addFile succeeds exactly for the cases that name a stored entry.
        EXPECT_EQ(zip.addFile(c.path.c_str(), c.flatten), c.stored != nullptr) << c.path << " flatten " << c.flatten;
        if (c.stored)
            expected[c.stored] = "";
    }
    EXPECT_TRUE(zip.close());
    const auto entries = readArchive(scratch.file("names.zip"));
    std::map<std::string, std::string> stored;
    for (const auto& [name, entry] : entries)
        stored[name] = "";
    EXPECT_EQ(stored, expected);
    // This entry came from flattening "../x.txt", which keeps just the file name.
    EXPECT_EQ(entries.at("x.txt").content, "outside the root");
    EXPECT_EQ(entries.at("sub/a.txt").content, "a");
    EXPECT_TRUE(unzipAccepts(scratch.file("names.zip")));

    // With an empty root an absolute path would become an absolute name.
    ASSERT_TRUE(zip.open(scratch.file("empty-root.zip").c_str(), ""));
    EXPECT_TRUE(zip.rootFolder().isEmpty());
    // Without flattening, the absolute path is refused here. With flattening it is stored as
    // "x.txt".
    EXPECT_FALSE(zip.addFile(scratch.file("x.txt").c_str()));
    EXPECT_TRUE(zip.addFile(scratch.file("x.txt").c_str(), true));
    EXPECT_TRUE(zip.close());
}

TEST_F(Zip, LevelsAreKeptAndUsed)
{
    GZip zip;
    EXPECT_EQ(zip.compressionLevel(), -1) << "the library's default to begin with";
    EXPECT_TRUE(zip.setCompressionLevel(9));
    EXPECT_FALSE(zip.setCompressionLevel(10));
    EXPECT_EQ(zip.compressionLevel(), 9) << "a refused level changes nothing";
    EXPECT_TRUE(zip.setCompressionLevel(255));
    EXPECT_EQ(zip.compressionLevel(), -1);

    // Level 0 stores, level 9 packs: the level reaches the compressor.
    const std::string text(100000, 'z');
    make("plain.txt", text);
    for (std::uint8_t level : {0, 9}) {
        const std::string archive = scratch.file("level" + std::to_string(level) + ".zip");
        // The level is set on the same GZip before each open, so it applies to the archive opened
        // afterwards.
        ASSERT_TRUE(zip.setCompressionLevel(level));
        ASSERT_TRUE(zip.open(archive.c_str()));
        ASSERT_TRUE(zip.addFile("plain.txt"));
        ASSERT_TRUE(zip.close());
        const auto entries = readArchive(archive);
        ASSERT_EQ(entries.count("plain.txt"), 1u);
        EXPECT_EQ(entries.at("plain.txt").content, text);
        if (level == 0)
            EXPECT_GE(entries.at("plain.txt").info.compressed_size, text.size());
        else
            EXPECT_LT(entries.at("plain.txt").info.compressed_size, text.size() / 100);
        EXPECT_TRUE(unzipAccepts(archive));
    }
}

TEST_F(Zip, EntriesCarryTheFilesLocalLastWriteTime)
{
    const std::string file = make("dated.txt", "dated");
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so this is 4 March 2021, 05:06:08 local time.
    local.tm_year = 2021 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 4;
    local.tm_hour = 5;
    local.tm_min = 6;
    local.tm_sec = 8;   // zip times count in steps of two seconds
    // -1 lets mktime work out whether daylight saving applies on that date.
    local.tm_isdst = -1;
    // Access and modification times are both set to the same local moment.
    const utimbuf times{std::mktime(&local), std::mktime(&local)};
    ASSERT_EQ(::utime(file.c_str(), &times), 0);

    GZip zip(scratch.file("dated.zip").c_str());
    ASSERT_TRUE(zip.addFile("dated.txt"));
    ASSERT_TRUE(zip.close());
    // minizip's tm_unz holds the full year, here 2021, while its month counts from 0, like struct
    // tm.
    const tm_unz date = readArchive(scratch.file("dated.zip")).at("dated.txt").info.tmu_date;
    EXPECT_EQ(date.tm_year, 2021u);
    EXPECT_EQ(date.tm_mon, 2u) << "months count from 0";
    EXPECT_EQ(date.tm_mday, 4u);
    EXPECT_EQ(date.tm_hour, 5u);
    EXPECT_EQ(date.tm_min, 6u);
    EXPECT_EQ(date.tm_sec, 8u);
}

TEST_F(Zip, GetFileTimeOfAMissingFileIsFalseAndZero)
{
    SYSTEMTIME time;
    time.wYear = 1999;
    time.wSecond = 7;
    // The preset 1999 and 7 show that a failed call still zeroes the fields it fills.
    EXPECT_FALSE(getFileTime(scratch.file("missing").c_str(), time, true));
    EXPECT_EQ(time.wYear, 0);
    EXPECT_EQ(time.wSecond, 0);

    const std::string file = make("utc.txt", "");
    const utimbuf times{1600000000, 1600000000};   // 2020-09-13 12:26:40 UTC, a Sunday
    ASSERT_EQ(::utime(file.c_str(), &times), 0);
    // Called with false, the fields come out as the UTC time of 1600000000.
    ASSERT_TRUE(getFileTime(file.c_str(), time, false));
    EXPECT_EQ(time.wYear, 2020);
    EXPECT_EQ(time.wMonth, 9);
    EXPECT_EQ(time.wDay, 13);
    // Day of week 0 is Sunday.
    EXPECT_EQ(time.wDayOfWeek, 0);
    EXPECT_EQ(time.wHour, 12);
    EXPECT_EQ(time.wMinute, 26);
    EXPECT_EQ(time.wSecond, 40);
}

TEST_F(Zip, ClosingAndRefusingLeaveNothingBroken)
{
    GZip zip;
    EXPECT_TRUE(zip.close()) << "nothing open";
    EXPECT_FALSE(zip.addFile("x.txt")) << "no archive";
    EXPECT_FALSE(zip.open(nullptr));
    EXPECT_FALSE(zip.open(""));
    // A folder, an empty name, a null name or a path into a missing folder are all refused.
    EXPECT_FALSE(zip.open(scratch.path().c_str())) << "a folder is no archive";
    EXPECT_FALSE(zip.open(scratch.file("no/such/folder/a.zip").c_str()));

    // A pipe under a file's name neither hangs nor goes in.
    const std::string fifo = scratch.file("pipe");
    // Opening a FIFO for reading can block until a writer appears. addFile must refuse it without
    // waiting.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(zip.open(scratch.file("closing.zip").c_str()));
    EXPECT_FALSE(zip.addFile("pipe"));
    make("kept.txt", "kept");
    EXPECT_TRUE(zip.addFile("kept.txt")) << "a failed add leaves the archive open";
    EXPECT_TRUE(zip.close());
    EXPECT_TRUE(zip.close()) << "twice";
    EXPECT_FALSE(zip.addFile("kept.txt")) << "after closing";
    // Only kept.txt went in. The refused pipe left no entry.
    EXPECT_EQ(readArchive(scratch.file("closing.zip")).size(), 1u);
}

TEST_F(Zip, AnArchiveIsReplacedOnlyWhenComplete)
{
    // The existing file is not a zip. It stands for the previous archive, and its mode 0640 must
    // survive the replacement.
    const std::string archive = make("crm.dat", "the previous archive");
    ::chmod(archive.c_str(), 0640);
    make("crm.ini", "counters");
    GZip zip(archive.c_str());
    ASSERT_TRUE(zip.addFile("crm.ini"));
    EXPECT_EQ(pmtest::ScratchDir::read(archive), "the previous archive") << "untouched while being written";
    ASSERT_TRUE(zip.close());
    EXPECT_EQ(readArchive(archive).at("crm.ini").content, "counters");
    struct stat st;
    ASSERT_EQ(::stat(archive.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file's mode is kept";
    std::size_t files = 0;
    for (const auto& item : std::filesystem::directory_iterator(scratch.path()))
        files += item.is_regular_file() ? 1 : 0;
    // Only crm.dat and crm.ini remain, so whatever the writer used while writing is gone.
    EXPECT_EQ(files, 2u) << "no scratch file left beside the archive";

    // Appending keeps what was there.
    make("more.txt", "more");
    // The third argument opens for appending, so crm.ini stays and more.txt joins it, giving two
    // entries.
    ASSERT_TRUE(zip.open(archive.c_str(), nullptr, true));
    ASSERT_TRUE(zip.addFile("more.txt"));
    ASSERT_TRUE(zip.close());
    const auto entries = readArchive(archive);
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_TRUE(unzipAccepts(archive));
}

} // namespace
