// The brush service: reading and writing the brush list file, and its change listeners.
#include "canvas/brush/BrushSrv.h"

#include "canvas/brush/Brush.h"

#include "libs/GCL/GFileLocations.h"
#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path path;
    Folder()
    {
        // mkdtemp replaces the XXXXXX in place, so the template has to be a writable array and not
        // a string literal; the returned name becomes the folder that the destructor removes with
        // everything in it.
        char name[] = "/tmp/pm-brushes-XXXXXX";
        path = mkdtemp(name);
    }
    ~Folder() { fs::remove_all(path); }
    GFileName file() const { return GFileName((path / "brshs.dat").string().c_str()); }
    // The stream is a temporary, so it is closed and flushed at the end of this statement, before
    // any service opens the file. Binary mode keeps every byte as given.
    void write(const std::string& bytes) const { std::ofstream(path / "brshs.dat", std::ios::binary) << bytes; }
    std::string read() const
    {
        std::ifstream in(path / "brshs.dat", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Counts every entry in the folder, so a temporary file left beside brshs.dat by a save raises
    // the count above 1.
    size_t entries() const { return size_t(std::distance(fs::directory_iterator(path), fs::directory_iterator())); }
};

// A record as the file stores it: name, the parameter block with the given tip side and orbit count,
// then side x side tip bytes (fewer when tipBytes says so).
std::string record(const std::string& name, int side, int orbitNum = 1, int tipBytes = -1)
{
    std::string s = name;
    // The name field is 64 bytes padded with NULs. A longer name is cut to 64 bytes.
    s.resize(64, '\0');
    BrushParams p;
    p.tipSize = side;
    // Only tipSize carries an out-of-range side. size and workSize fall back to 1 for a side
    // outside 1..200, so it is the tip side alone that the reader has to reject.
    p.size = p.workSize = side > 0 && side <= 200 ? side : 1;
    p.orbitNum = orbitNum;
    // The parameter block is stored as the raw bytes of BrushParams, so the record layout follows
    // the struct's layout in memory.
    s.append(reinterpret_cast<const char*>(&p), sizeof p);
    // Every tip byte is 200. By default there are side*side of them, for example 961 for side 31.
    // A non-negative tipBytes writes that many instead, to build a short or empty tip.
    s.append(size_t(tipBytes < 0 ? side * side : tipBytes), char(200));
    return s;
}

std::string records(int count, int side = 31)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += record("T" + std::to_string(i), side);
    return s;
}

std::vector<std::string> names(const BrushSrv& srv)
{
    std::vector<std::string> out;
    for (PM::Brush* b : srv.brushes())
        out.push_back(b->name().c_str());
    return out;
}

struct Counter : BrushSrvListener {
    // Counts each change notification the service sends to this listener.
    void operator()(BrushSrv*) override { ++calls; }
    int calls = 0;
};

} // namespace

TEST(BrushSrv, ReadsRecordsUpToTheFirstUnusableOne)
{
    // Each side-31 record is 27960 / 24 = 1165 bytes: 64 name bytes, the parameter block and 961
    // tip bytes. The size checks that record() builds records of the expected length before the
    // cases rely on it.
    ASSERT_EQ(records(24).size(), 27960u);
    struct Case {
        const char* what;
        std::string bytes;
        bool loads;
        size_t count;
    };
    // A load succeeds only with 24 usable records before the first unusable one. Reading stops at
    // a tip side outside 1..200, at a negative side, or at a record whose bytes run out. Records
    // after that point are never read, even when they are valid.
    const std::vector<Case> cases = {
        {"24 records of side 31", records(24), true, 24},
        {"a 100-byte tail is dropped", records(24) + std::string(100, 'x'), true, 24},
        {"a record cut in its tip is dropped", records(24) + record("cut", 31, 1, 500), true, 24},
        {"side 0 ends the reading", records(24) + record("zero", 0) + records(2), true, 24},
        {"side 201 ends the reading", records(24) + record("huge", 201, 1, 0) + records(2), true, 24},
        {"fewer than 24 templates do not load", records(23), false, 0},
        {"a bad record before the 24th", records(10) + record("bad", -5) + records(20), false, 0},
        {"an empty file", std::string(), false, 0},
    };
    for (const Case& c : cases) {
        // Each case gets its own folder and service, so no bytes from an earlier case remain.
        Folder folder;
        folder.write(c.bytes);
        BrushSrv srv(folder.file());
        EXPECT_EQ(srv.load(), c.loads) << c.what;
        EXPECT_EQ(srv.brushes().size(), c.count) << c.what;
    }
    Folder folder;
    // The 25th record's name "last.name" is read back as "last", and its tip side is 5.
    folder.write(records(24) + record("last.name", 5));
    BrushSrv srv(folder.file());
    ASSERT_TRUE(srv.load());
    std::vector<std::string> expected;
    for (int i = 0; i < 24; ++i)
        expected.push_back("T" + std::to_string(i));
    expected.push_back("last");
    EXPECT_EQ(names(srv), expected) << "file order; a name is cut at its dot";
    EXPECT_EQ(srv.brushAt(24)->parameterBlock().tipSize, 5);
    // Valid indices are 0..24 here, and brushAt(25) throws std::out_of_range.
    EXPECT_THROW(srv.brushAt(25), std::out_of_range);
}

TEST(BrushSrv, OrbitCountsAreHeldToTheTable)
{
    Folder folder;
    // Orbit counts 500 and -3 are held to 100 and 1. The 22 further records bring the total to the
    // 24 needed to load.
    folder.write(record("many", 9, 500) + record("none", 9, -3) + records(22));
    BrushSrv srv(folder.file());
    ASSERT_TRUE(srv.load());
    EXPECT_EQ(srv.brushAt(0)->orbitNum(), 100);
    EXPECT_EQ(srv.brushAt(1)->orbitNum(), 1);
}

TEST(BrushSrv, AMissingFileDoesNotLoad)
{
    Folder folder;
    // The folder exists but holds no brshs.dat.
    BrushSrv srv(folder.file());
    EXPECT_FALSE(srv.load());
    EXPECT_TRUE(srv.brushes().empty());
}

TEST(BrushSrv, TheShippedFileHasTheTemplatesTheToolsNeed)
{
    BrushSrv srv(GFileName(pmtest::resourcesPath("/data/Brushes/brshs.dat").c_str()));
    ASSERT_TRUE(srv.load());
    ASSERT_GE(srv.brushes().size(), size_t(BrushSrv::minTemplates));
    EXPECT_LE(srv.brushAt(23)->size(), 9) << "the pen's template is a small tip";
    // The soft round: full in the middle, fading toward the edge.
    const PM::Brush& soft = *srv.brushAt(0);
    // The working tip is row-major with side s, so pixel (x, y) is at y*s + x.
    const int s = soft.workSize();
    const uint8_t* tip = soft.workingTip();
    EXPECT_GT(tip[size_t(s / 2) * s + s / 2], 200);
    // On the middle row, a point 2 px from the left edge is weaker than the point a quarter of the
    // way in.
    EXPECT_LT(tip[size_t(s / 2) * s + 2], tip[size_t(s / 2) * s + s / 4]);
    std::set<std::string> distinct;
    // The raw parameter bytes of brushes 3..6 go into a set, which merges equal blocks, so a size
    // of 4 means all four blocks differ.
    for (int i = 3; i <= 6; ++i)
        distinct.insert(std::string(reinterpret_cast<const char*>(&srv.brushAt(i)->parameterBlock()),
                                    sizeof(BrushParams)));
    EXPECT_EQ(distinct.size(), 4u) << "the task assistant's four brushes differ";
}

TEST(BrushSrv, AddSaveAndReloadKeepTheOrder)
{
    Folder folder;
    folder.write(records(24));
    BrushSrv srv(folder.file());
    ASSERT_TRUE(srv.load());
    Counter counter;
    srv.addChangeListener(&counter);
    // The clone of template 3 gets its own name, step and userMade flag. The template itself is
    // checked below to stay not user-made.
    PM::Brush* mine = srv.brushAt(3)->clone();
    mine->setName("Mine");
    mine->setStep(77);
    mine->setUserMade(true);
    // add notifies each listener once.
    srv.add(mine);
    EXPECT_EQ(counter.calls, 1);
    ASSERT_TRUE(srv.save());
    // The save must leave only brshs.dat in the folder, with no temporary file beside it.
    EXPECT_EQ(folder.entries(), 1u) << "no temporary file left";

    // A second service reads the saved file from disk, so the checks below see what save wrote,
    // not the first service's memory.
    BrushSrv again(folder.file());
    ASSERT_TRUE(again.load());
    EXPECT_EQ(names(again), names(srv));
    const PM::Brush& last = *again.brushAt(24);
    EXPECT_TRUE(last.isUserMade());
    EXPECT_EQ(last.step(), 77);
    EXPECT_FALSE(again.brushAt(3)->isUserMade());
    // The clone kept template 3's source tip, the 961 bytes of 200 that record() wrote.
    EXPECT_EQ(std::vector<uint8_t>(last.sourceTip(), last.sourceTip() + 31 * 31),
              std::vector<uint8_t>(size_t(31 * 31), 200));

    // After removing the added brush, save must write back exactly the bytes record() built, so
    // save uses the same layout as the reader.
    srv.remove("Mine");
    EXPECT_EQ(counter.calls, 2);
    ASSERT_TRUE(srv.save());
    EXPECT_EQ(folder.read(), records(24)) << "the file as it was";
}

TEST(BrushSrv, AFailedWriteKeepsTheOldFile)
{
    Folder folder;
    folder.write(records(24));
    BrushSrv srv(folder.file());
    ASSERT_TRUE(srv.load());
    PM::Brush* extra = srv.brushAt(0)->clone();
    extra->setName("Extra");
    srv.add(extra);
    // The file system refuses more than 1000 bytes a file while the save runs.
    rlimit old {};
    // Writes past RLIMIT_FSIZE fail, and they raise SIGXFSZ, whose default action ends the
    // process. Ignoring the signal turns the overflow into a write error that save can report.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = srv.save();
    // The limit and the signal handler are restored before any check, so a failing expectation
    // cannot leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(folder.read(), records(24));
    // A failed save leaves the old bytes in place and removes its temporary file.
    EXPECT_EQ(folder.entries(), 1u) << "the temporary file is gone";

    // A folder that is gone: nothing to write into.
    fs::remove_all(folder.path);
    EXPECT_FALSE(srv.save());
}

TEST(BrushSrv, ListenersAndNames)
{
    // This service is never loaded. add, findByName and remove work on its in-memory list alone.
    BrushSrv srv(GFileName("/nonexistent/brshs.dat"));
    Counter first, second;
    srv.addChangeListener(&first);
    srv.addChangeListener(&second);
    std::vector<uint8_t> tip(4, 9);
    BrushParams p;
    p.tipSize = p.size = 2;
    // Two brushes share the name "Twin" and the same 2x2 tip of 9s, so each listener is called
    // twice.
    srv.add(new PM::Brush(p, tip.data(), "Twin"));
    srv.add(new PM::Brush(p, tip.data(), "Twin"));
    // findByName returns the first match in list order and compares names case-sensitively.
    EXPECT_EQ(srv.findByName("Twin"), srv.brushAt(0)) << "the first of two";
    EXPECT_EQ(srv.findByName("twin"), nullptr) << "names compare exactly";
    // Removing an unknown name changes nothing and sends no notification, so first stays at 2.
    srv.remove("nobody");
    EXPECT_EQ(first.calls, 2) << "removing an unknown name tells nobody";
    srv.removeChangeListener(&first);
    // Only one of the two "Twin" brushes goes, leaving a list of 1. Only second, still registered,
    // hears it.
    srv.remove("Twin");
    EXPECT_EQ(first.calls, 2);
    EXPECT_EQ(second.calls, 3);
    EXPECT_EQ(srv.brushes().size(), 1u);
}

TEST(BrushSrv, AListIsReadWithinTheCostOfItsBytes)
{
    struct Case {
        const char* what;
        std::string file;
        size_t templates;
    };
    // The slow list: two small templates, then one whose single tip byte states a large, fully
    // softened and turned tip.
    const Case cases[] = {
        {"the slow list", pmtest::testDataPath("/brushes/slow-3-records.dat"), 3},
        {"the shipped list", pmtest::resourcesPath("/data/Brushes/brshs.dat"), 24},
    };
    for (const Case& c : cases) {
        std::ifstream in(c.file, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        ASSERT_FALSE(bytes.empty()) << c.what;
        // tipWork is a running total kept by Brush, so the difference taken around readRecords is
        // the tip work of this read alone.
        const std::uint64_t before = PM::Brush::tipWork();
        std::vector<PM::Brush*> read;
        // readRecords parses a buffer in memory into raw Brush pointers. The loop below deletes
        // each one.
        BrushSrv::readRecords(bytes.data(), bytes.size(), read);
        const std::uint64_t work = PM::Brush::tipWork() - before;
        EXPECT_EQ(read.size(), c.templates) << c.what;
        // The tip work while reading may not exceed the file's byte count.
        EXPECT_LE(work, bytes.size()) << c.what << ": tip work while reading " << bytes.size() << " bytes";
        // A template used gives the very tip a brush made at once from its record gives (the
        // large one of the slow list is left alone: making it is what takes the time).
        for (PM::Brush* brush : read) {
            // Brushes above size 100 are skipped: building the large one of the slow list at once
            // is the costly step.
            if (brush->size() <= 100) {
                const BrushParams p = brush->parameterBlock();
                // A brush built directly from the same parameters, source tip and name is the
                // reference for the working tip.
                const PM::Brush direct(p, brush->sourceTip(), brush->name());
                ASSERT_EQ(brush->workSize(), direct.workSize()) << c.what << " " << brush->name().c_str();
                const size_t n = size_t(direct.workSize()) * size_t(direct.workSize());
                EXPECT_EQ(std::vector<uint8_t>(brush->workingTip(), brush->workingTip() + n),
                          std::vector<uint8_t>(direct.workingTip(), direct.workingTip() + n))
                    << c.what << " " << brush->name().c_str();
                // A clone must reach the same working size as the direct build.
                std::unique_ptr<PM::Brush> copy(brush->clone());
                EXPECT_EQ(copy->workSize(), direct.workSize()) << c.what << " " << brush->name().c_str();
            }
            delete brush;
        }
    }
}

namespace {

// A program folder with its brush list, and the per-user data folder the program would use when
// the program folder is not the user's alone.
struct ProgramFolder {
    fs::path root;
    fs::path program;
    fs::path userData; // $XDG_DATA_HOME for the test
    std::string oldDataHome;
    bool hadDataHome = false;

    // The program folder is made owner-only (owner_all replaces all bits). XDG_DATA_HOME is
    // redirected into the temporary root, and any earlier value is kept so the destructor can
    // restore it.
    ProgramFolder()
    {
        char name[] = "/tmp/pm-brush-ahead-XXXXXX";
        root = mkdtemp(name);
        program = root / "bin";
        userData = root / "share";
        fs::create_directories(program);
        fs::create_directories(userData);
        // Owner-only rights make the program folder the user's alone, so the list is looked for in
        // it.
        fs::permissions(program, fs::perms::owner_all, fs::perm_options::replace);
        if (const char* v = std::getenv("XDG_DATA_HOME")) {
            hadDataHome = true;
            oldDataHome = v;
        }
        setenv("XDG_DATA_HOME", userData.c_str(), 1);
    }
    ~ProgramFolder()
    {
        // The environment is restored before the folder is removed, so later tests see the earlier
        // XDG_DATA_HOME or none.
        if (hadDataHome)
            setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        fs::remove_all(root);
    }
    // The program folder is passed with a trailing slash.
    GFileName programFolder() const { return GFileName((program.string() + "/").c_str()); }
    // Where the editor's core finds the list for this program folder.
    GFileName coreFile() const { return filePathFor(GFileKind::Data, "Brushes/brshs.dat", programFolder()); }
    fs::path listIn(const fs::path& folder) const { return folder / "Brushes" / "brshs.dat"; }
    fs::path list() const { return listIn(program); }
    void writeAt(const fs::path& file, const std::string& bytes) const
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    void write(const std::string& bytes) const { writeAt(list(), bytes); }
};

// Every template as the file would store it: name, parameters and tip, in list order.
std::vector<std::vector<uint8_t>> stored(const BrushSrv& srv)
{
    // recordOf gives each template's stored bytes, so two lists can be compared record by record
    // without writing a file.
    std::vector<std::vector<uint8_t>> out;
    for (PM::Brush* b : srv.brushes())
        out.push_back(BrushSrv::recordOf(*b));
    return out;
}

// Varied records: sides, orbit counts, names cut at a dot, a tail that is not a record.
std::string variedRecords(const std::string& prefix)
{
    std::string s;
    // Sides are 1 + (i*13) % 60, for example i = 5 gives 6 and i = 10 gives 11. Orbit counts run
    // 1..9. Names for i = 0, 7, 14, 21 and 28 carry ".x", which the reader cuts off, so brush 7 is
    // "V7".
    for (int i = 0; i < 30; ++i)
        s += record(prefix + std::to_string(i) + (i % 7 == 0 ? ".x" : ""), 1 + (i * 13) % 60, 1 + i % 9);
    // The 77-byte tail is shorter than a record, so it is dropped and the list stays at 30
    // templates.
    return s + std::string(77, 'z');
}

void setModified(const fs::path& file, std::time_t sec)
{
    // Both the access time and the modification time are set to sec seconds.
    const timespec times[2] = {{sec, 0}, {sec, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

} // namespace

TEST(BrushReadAhead, TheLoadTakesTheSameTemplatesAsItsOwnRead)
{
    // Where the program folder is the user's alone the list is in it; else in the user's data
    // folder, seeded from the program folder's copy.
    for (const bool userAlone : {true, false}) {
        SCOPED_TRACE(userAlone ? "program folder" : "user data folder");
        ProgramFolder folder;
        // Adding group rights means the program folder is no longer the user's alone. The list
        // then lives in the user data folder under PictoMender.
        if (!userAlone)
            fs::permissions(folder.program, fs::perms::owner_all | fs::perms::group_all,
                            fs::perm_options::replace);
        const fs::path list = userAlone ? folder.list() : folder.listIn(folder.userData / "PictoMender");
        folder.writeAt(list, variedRecords("V"));

        BrushSrv own(folder.coreFile());
        // This confirms the core resolves coreFile() to the list written above in both settings.
        ASSERT_EQ(own.file().c_str(), list.string());
        ASSERT_TRUE(own.load());
        const auto expected = stored(own);
        ASSERT_EQ(expected.size(), 30u);

        BrushReadAhead ahead(folder.programFolder());
        // running() names the one read ahead in progress, here this one.
        ASSERT_EQ(BrushReadAhead::running(), &ahead);
        BrushSrv srv(folder.coreFile());
        ASSERT_TRUE(srv.load());
        // This load takes the templates read ahead, and they must equal what the service's own
        // read produced.
        EXPECT_TRUE(ahead.taken());
        EXPECT_EQ(stored(srv), expected);
        EXPECT_EQ(srv.brushAt(7)->name().c_str(), std::string("V7"));

        // Taken once: a later load of the same file reads it itself, to templates of its own.
        BrushSrv later(folder.coreFile());
        ASSERT_TRUE(later.load());
        EXPECT_EQ(stored(later), expected);
        // After the take, a later load builds its own Brush objects, so its pointers differ from
        // srv's.
        EXPECT_NE(later.brushAt(0), srv.brushAt(0));
    }
    // Once each BrushReadAhead has gone out of scope, none is running.
    EXPECT_EQ(BrushReadAhead::running(), nullptr);
}

TEST(BrushReadAhead, AFileChangedAfterTheReadIsReadAgain)
{
    // Before the change the list is 25 templates, the last named "old" with side 40.
    const std::string before = records(24) + record("old", 40);
    struct Case {
        const char* what;
        std::function<void(const ProgramFolder&)> change;
        bool loads;
        std::vector<std::string> first; // the first names after loading
        size_t count;
    };
    auto renamedOver = [](const ProgramFolder& f, const std::string& bytes) {
        // Writing a sibling and renaming it over the list gives the path a new file of the same
        // size.
        const fs::path temp = f.list().string() + ".new";
        f.writeAt(temp, bytes);
        fs::rename(temp, f.list());
    };
    const std::vector<Case> cases = {
        {"removed", [](const ProgramFolder& f) { fs::remove(f.list()); }, false, {}, 0},
        {"replaced by a file of the same size",
         [&](const ProgramFolder& f) { renamedOver(f, records(24) + record("new", 40)); }, true, {"T0"}, 25},
        {"rewritten in place, same size, another time",
         [&](const ProgramFolder& f) {
             f.write(record("first", 40) + records(24));
             // The rewrite keeps the size and then sets the modification time to 2000000 seconds,
             // so only the content and the time tell the files apart.
             setModified(f.list(), 2000000);
         },
         true, {"first", "T0"}, 25},
        {"cut to fewer templates", [](const ProgramFolder& f) { f.write(records(23)); }, false, {}, 0},
        {"replaced by a folder",
         [](const ProgramFolder& f) {
             fs::remove(f.list());
             fs::create_directory(f.list());
         },
         false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder folder;
        folder.write(before);
        BrushReadAhead ahead(folder.programFolder());
        // Waiting until the read ahead is done puts each change after its read.
        ahead.waitUntilRead();
        c.change(folder);
        BrushSrv srv(folder.coreFile());
        EXPECT_EQ(srv.load(), c.loads);
        // In no case is the read-ahead result taken. Where the load succeeds, the missing "old"
        // shows the templates came from the changed file.
        EXPECT_FALSE(ahead.taken());
        ASSERT_EQ(srv.brushes().size(), c.count);
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(srv.brushAt(int(i))->name().c_str(), c.first[i]);
        if (c.loads) {
            EXPECT_EQ(srv.findByName("old"), nullptr);
        }
    }
}

TEST(BrushReadAhead, OnlyTheFileReadIsTaken)
{
    // The list appears only after the read ahead looked for it.
    {
        ProgramFolder folder;
        BrushReadAhead ahead(folder.programFolder());
        // The read ahead finds no list. The 26 records are written only after it looked.
        ahead.waitUntilRead();
        folder.write(records(26));
        BrushSrv srv(folder.coreFile());
        ASSERT_TRUE(srv.load());
        EXPECT_EQ(srv.brushes().size(), 26u);
        EXPECT_FALSE(ahead.taken());
    }
    // Another list than the one read ahead is read itself and leaves nothing of the other.
    {
        ProgramFolder folder;
        folder.write(records(24) + record("ahead", 8));
        const fs::path other = folder.root / "other" / "brshs.dat";
        folder.writeAt(other, records(24) + record("other", 8));
        BrushReadAhead ahead(folder.programFolder());
        // The service is given a file other than the one read ahead, so it reads that file itself.
        BrushSrv srv(GFileName(other.c_str()));
        ASSERT_TRUE(srv.load());
        EXPECT_FALSE(ahead.taken());
        EXPECT_NE(srv.findByName("other"), nullptr);
        EXPECT_EQ(srv.findByName("ahead"), nullptr);
        // And the program's list, asked for after that, is read as it is.
        BrushSrv program(folder.coreFile());
        ASSERT_TRUE(program.load());
        EXPECT_NE(program.findByName("ahead"), nullptr);
    }
    // A read ahead whose folder's owner rules changed meanwhile: the list is looked for where
    // the program keeps its data by then, and the one read ahead is not taken for it.
    {
        ProgramFolder folder;
        folder.write(records(24) + record("program", 8));
        folder.writeAt(folder.listIn(folder.userData / "PictoMender"), records(24) + record("user", 8));
        BrushReadAhead ahead(folder.programFolder());
        ahead.waitUntilRead();
        // Rights for others make the program folder shared, so coreFile() now names the list in
        // the user data folder, not the one read ahead.
        fs::permissions(folder.program, fs::perms::others_write, fs::perm_options::add);
        BrushSrv srv(folder.coreFile());
        ASSERT_TRUE(srv.load());
        EXPECT_FALSE(ahead.taken());
        EXPECT_NE(srv.findByName("user"), nullptr);
        EXPECT_EQ(srv.findByName("program"), nullptr);
    }
}
