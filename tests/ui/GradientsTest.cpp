// The gradient library: its files, the colour of a place, stop editing, hit tests and previews.
#include "ui/Gradients.h"

#include "tests/support/BuildPaths.h"
#include "libs/GCL/GStringTable.h"

#include "platform/vcl/Graphics.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/RecordedBoxes.h"

#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A folder of the test's own, removed afterwards.
struct Folder {
    fs::path path;
    Folder()
    {
        char name[] = "/tmp/pm-gradients-XXXXXX";
        path = mkdtemp(name);
    }
    ~Folder() { fs::remove_all(path); }
    GFileName name() const { return GFileName((path.string() + "/").c_str()); }
    void write(const std::string& file, const std::string& bytes) const
    {
        std::ofstream(path / file, std::ios::binary) << bytes;
    }
    std::string read(const std::string& file) const
    {
        std::ifstream in(path / file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

std::string word(std::uint32_t v)
{
    std::string s;
    for (int k = 0; k < 4; ++k)
        s.push_back(char((v >> (8 * k)) & 0xFF));
    return s;
}

// "PGRD", the count, then each stop as (position, midpoint, colour).
std::string pgr(std::int32_t count, std::initializer_list<std::array<std::uint32_t, 3>> stops)
{
    std::string s = "PGRD" + word(std::uint32_t(count));
    for (const auto& st : stops)
        s += word(st[1] << 16 | st[0]) + word(st[2]) + word(0xABCD);
    return s;
}

// A gradient of stops (position, colour) with midpoints 0x8000.
Gradient* makeGradient(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> stops, const char* name = "g")
{
    auto* g = new Gradient;
    g->name = name;
    GradientStop** tail = &g->first;
    for (auto [position, colour] : stops) {
        *tail = new GradientStop{position, 0x8000, colour, 0, nullptr};
        tail = &(*tail)->next;
    }
    return g;
}

} // namespace

TEST(Gradients, FilesRoundTripAndTheFolderIsReadAsItStands)
{
    Folder folder;
    {
        Gradients empty(folder.name());
        ASSERT_EQ(empty.count(), 1);
        EXPECT_EQ(empty.at(0)->name, "Default");
        EXPECT_TRUE(empty.at(0)->modified);
        EXPECT_EQ(Gradients::stopAt(empty.at(0), 0)->color, 0xFFFFFFFFu);
        EXPECT_EQ(Gradients::stopAt(empty.at(0), 1)->position, 0xFFFFu);
    }
    // written: 8 + 12 N bytes, every field in place, and read back equal
    Gradients lib(folder.name());
    Gradient* g = makeGradient({{0, 0x11223344}, {0x4000, 0x00FF0000}, {0xFFFF, 0x80000000}}, "Sky blue");
    Gradients::stopAt(g, 1)->midpoint = 0x1234;
    Gradients::stopAt(g, 2)->reserved = 0xDEADBEEF;
    g->modified = true;
    lib.append(g);
    ASSERT_TRUE(lib.save(g));
    EXPECT_FALSE(g->modified);
    const std::string bytes = folder.read("Sky blue.pgr");
    ASSERT_EQ(bytes.size(), 8u + 12u * 3u);
    EXPECT_EQ(bytes.substr(0, 8), "PGRD" + word(3));
    EXPECT_EQ(bytes.substr(20, 12), word(0x12344000) + word(0x00FF0000) + word(0));
    EXPECT_EQ(bytes.substr(40, 4), word(0xDEADBEEF));
    std::unique_ptr<Gradient> back(lib.loadFile((folder.path / "Sky blue.pgr").c_str()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "Sky blue");
    EXPECT_EQ(Gradients::serialize(back.get()), bytes);
    EXPECT_FALSE(back->modified);

    // names: cut to 63 characters (characters, not bytes), sorted by their lower case, equal
    // ones in the order their files were read; what is no gradient is skipped
    Folder other;
    const std::string seventy = std::string(66, 'x');   // 70 with ".pgr"
    other.write(seventy + ".pgr", pgr(1, {{0, 0, 0}}));
    other.write("beta.pgr", pgr(1, {{0, 0, 0}}));
    other.write("Alpha.PGR", pgr(1, {{0, 0, 1}}));
    other.write("alpha.pgr", pgr(1, {{0, 0, 2}}));
    other.write("a.pgr", pgr(1, {{0, 0, 3}}));
    other.write(".hidden.pgr", pgr(1, {{0, 0, 0}}));
    other.write("magic.pgr", "PGRX" + word(1) + std::string(12, '\0'));
    other.write("none.pgr", pgr(0, {}));
    other.write("negative.pgr", pgr(-1, {{0, 0, 0}}));
    other.write("short.pgr", pgr(3, {{0, 0, 0}, {5, 0, 0}}));
    other.write("notes.txt", pgr(1, {{0, 0, 0}}));
    std::string accented;
    for (int i = 0; i < 70; ++i)
        accented += "\xC3\xA9";   // é, two bytes each
    other.write(accented + ".pgr", pgr(1, {{0, 0, 0}}));
    Gradients read(other.name());
    std::vector<std::string> names;
    for (int i = 0; i < read.count(); ++i)
        names.push_back(read.at(i)->name);
    const std::string accented63 = accented.substr(0, 126);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "Alpha", "alpha", "beta", std::string(63, 'x'), accented63}));
    EXPECT_EQ(read.at(1)->first->color, 1u) << "Alpha read before alpha (name order of the folder)";
}

// A pipe, a link to an endless device or an oversized file under a gradient's name is skipped
// at once (the gradients are read while the main window is made, so a wait there would stop
// every start); the good gradients beside it are read and the planted thing is left alone.
TEST(Gradients, SpecialAndOversizedFilesAreSkippedAtOnce)
{
    for (const pmtest::HostileFile& hostile : pmtest::hostileFiles()) {
        Folder folder;
        folder.write("good.pgr", pgr(1, {{0, 0, 7}}));
        const std::string path = (folder.path / "bad.pgr").string();
        ASSERT_TRUE(pmtest::plantHostileFile(hostile, path, 8 + 12 * std::uint64_t(Gradients::kMaxStops) + 12))
            << hostile.what;
        const pmtest::PlantedState planted = pmtest::plantedState(path);
        pmtest::ChildProcess child([&](int report) {
            Gradients lib(folder.name());
            const bool onlyGood = lib.count() == 1 && lib.at(0)->name == "good" && !lib.loadFile(path.c_str());
            pmtest::ChildProcess::report(report, onlyGood ? "ok" : "no");
            return 0;
        });
        EXPECT_EQ(child.readReport(2, 5000), "ok") << hostile.what;
        EXPECT_EQ(pmtest::plantedState(path), planted) << hostile.what;
    }
}

TEST(Gradients, AFailedSaveLeavesTheOldFileWholeAndTheGradientModified)
{
    Folder folder;
    folder.write("Keep.pgr", pgr(1, {{0, 0, 0x123456}}));
    Gradients lib(folder.name());
    ASSERT_EQ(lib.count(), 1);
    Gradient* g = lib.at(0);
    for (std::uint32_t p = 1000; p < 60000; p += 1000)
        ASSERT_TRUE(Gradients::insertStop(g, Gradients::findSegment(g, p), p));
    // The file system refuses more than 64 bytes a file while the save runs.
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = lib.save(g);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(g->modified);
    EXPECT_EQ(folder.read("Keep.pgr"), pgr(1, {{0, 0, 0x123456}}));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1) << "no leftover";

    // a folder that cannot take the file: the user is told with the path, nothing changes
    ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str()));
    pmtest::RecordedBoxes boxes;
    Gradients nowhere(&lib);
    fs::remove_all(folder.path);
    EXPECT_FALSE(nowhere.save(nowhere.at(0)));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Cannot open the file " + folder.path.string() + "/Keep.pgr!");
}

TEST(Gradients, ColourAtAPlaceOfARange)
{
    std::unique_ptr<Gradient> g(makeGradient({{0, 0x00000000}, {0xFFFF, 0xFF0000FF}}));
    // colorAt(0, 255, 255) maps to rel 255 * 0xFFFF / 256 = 65279, not 0xFFFF
    const std::uint32_t w = 0x8000 + (65279 - 0x8000) * 0x8000 / (0xFFFF - 0x8000);
    const std::uint32_t red = (0xFF * w) >> 16;
    EXPECT_EQ(Gradients::colorAt(g.get(), 0, 255, 255), red << 24 | red);
    EXPECT_EQ(Gradients::colorAt(g.get(), 256, 255, 0), 0u) << "to < from";
    EXPECT_EQ(Gradients::colorAt(g.get(), 10, 20, 3), Gradients::colorAt(g.get(), 10, 20, 10)) << "below from";
    EXPECT_EQ(Gradients::colorAt(g.get(), 10, 20, 0x80000000u), Gradients::colorAt(g.get(), 10, 20, 10));
    EXPECT_EQ(Gradients::colorAt(g.get(), 0, 0xFFFFFFFFu, 5), 0u) << "the widest range divides by no zero";

    // midpoints bend the mix: half and half at the midpoint, linear on both sides
    Gradients::stopAt(g.get(), 0)->midpoint = 0x4000;
    struct Case {
        std::uint32_t position, weight;
    } cases[] = {{0x2000, 0x4000}, {0x4000, 0x8000}, {0xA000, 0x8000 + 0x6000 * 0x8000 / 0xBFFF}, {0, 0}};
    for (const Case& c : cases) {
        const std::uint32_t rel = c.position;
        EXPECT_EQ(Gradients::interpolate(g->first, rel) & 0xFF, (0xFF * c.weight) >> 16) << c.position;
    }
    Gradients::stopAt(g.get(), 0)->midpoint = 0;
    EXPECT_EQ(Gradients::interpolate(g->first, 1) & 0xFF, 0x7Fu) << "midpoint 0 jumps to the half mix";
    Gradients::stopAt(g.get(), 0)->midpoint = 0xFFFF;
    EXPECT_EQ(Gradients::interpolate(g->first, 0xFFFE) & 0xFF, 0x7Fu) << "midpoint 0xFFFF reaches half at the end";

    // two stops at one place: the later one's colour there; before the first and after the last
    // the end colours
    std::unique_ptr<Gradient> twin(makeGradient({{0x1000, 0x01}, {0x8000, 0x02}, {0x8000, 0x03}, {0xF000, 0x04}}));
    EXPECT_EQ(Gradients::colorAt(twin.get(), 0, 0xFFFF, 32769) & 0xFF, 0x03u) << "rel 32769 * 0xFFFF / 0x10000 = 0x8000";
    EXPECT_EQ(Gradients::interpolate(Gradients::findSegment(twin.get(), 0x8000), 0x8000), 0x03u);
    EXPECT_EQ(Gradients::interpolate(Gradients::findSegment(twin.get(), 0x0500), 0x0500), 0x01u);
    EXPECT_EQ(Gradients::interpolate(Gradients::findSegment(twin.get(), 0xFFFF), 0xFFFF), 0x04u);
}

TEST(Gradients, InsertingDeletingMovingAndSortingStops)
{
    std::unique_ptr<Gradient> g(makeGradient({{0x1000, 0x000000FF}, {0x9000, 0x0000FF00}}));
    EXPECT_FALSE(Gradients::insertStop(g.get(), g->first, 0x1000)) << "at a stop's own place";
    EXPECT_FALSE(Gradients::insertStop(g.get(), g->first->next, 0x0800)) << "before a stop other than the first";
    ASSERT_TRUE(Gradients::insertStop(g.get(), g->first, 0x5000));
    EXPECT_EQ(g->selectedStop, Gradients::stopAt(g.get(), 1));
    EXPECT_EQ(g->selectedStop->color, 0x00007F7Fu) << "weight 32767 of 0x10000 toward green";
    EXPECT_EQ(g->first->midpoint, 0x7FFFu);
    ASSERT_TRUE(Gradients::insertStop(g.get(), g->first, 0x0200));
    EXPECT_EQ(g->first->position, 0x0200u);
    EXPECT_EQ(g->first->color, 0x000000FFu);
    EXPECT_EQ(Gradients::stopAt(g.get(), 1)->position, 0x1000u);
    EXPECT_EQ(Gradients::stopAt(g.get(), 1)->color, 0x000000FFu) << "both places keep the first colour";
    EXPECT_EQ(g->selectedStop, g->first);
    EXPECT_EQ(Gradients::stopCount(g.get()), 4);

    // deleting: the predecessor's midpoint resets; the only stop stays
    Gradients::stopAt(g.get(), 2)->midpoint = 0x1111;
    EXPECT_TRUE(Gradients::removeStop(g.get(), Gradients::stopAt(g.get(), 3)));
    EXPECT_EQ(Gradients::stopAt(g.get(), 2)->midpoint, 0x7FFFu);
    std::unique_ptr<Gradient> stranger(makeGradient({{0, 0}, {5, 0}}));
    EXPECT_FALSE(Gradients::removeStop(g.get(), stranger->first->next)) << "a stop of another gradient";
    while (Gradients::stopCount(g.get()) > 1)
        ASSERT_TRUE(Gradients::removeStop(g.get(), g->first));
    EXPECT_FALSE(Gradients::removeStop(g.get(), g->first));
    EXPECT_FALSE(Gradients::deleteStop(g.get(), nullptr, g->first));
    EXPECT_EQ(Gradients::stopCount(g.get()), 1);

    // a moved stop finds its place and keeps its own midpoint and colour
    Gradients lib(static_cast<const Gradients*>(nullptr));
    lib.append(makeGradient({{0, 1}, {0x4000, 2}, {0x8000, 3}}));
    Gradient* h = lib.at(0);
    Gradients::stopAt(h, 0)->midpoint = 0x2222;
    h->selectedStop = h->first;
    h->modified = false;
    lib.moveSelectedStop(0, 0x6000);
    EXPECT_EQ(Gradients::stopAt(h, 1)->color, 1u);
    EXPECT_EQ(Gradients::stopAt(h, 1)->midpoint, 0x2222u);
    EXPECT_EQ(h->first->color, 2u);
    EXPECT_TRUE(h->modified);
    h->selectedMidpoint = h->first;
    lib.moveSelectedMidpoint(0, 0x5000);
    EXPECT_EQ(h->first->midpoint, (0x5000u - 0x4000) * 0xFFFF / 0x2000);
    lib.moveSelectedMidpoint(0, 0x1000);
    EXPECT_EQ(h->first->midpoint, 0u);
}

TEST(Gradients, HitTestsWithinEightHundredPlaces)
{
    Gradients lib(static_cast<const Gradients*>(nullptr));
    lib.append(makeGradient({{0x1000, 0}, {0x3000, 0}}));
    Gradient* g = lib.at(0);
    struct Case {
        std::uint32_t position;
        int stop;   // -1: none
    } cases[] = {{0x1000 + 799, 0}, {0x1000 + 800, -1}, {0x1000 - 799, 0}, {0x1000 - 800, -1},
                 {0x2000, -1},      {0x3000 - 799, 1},  {0x3000 + 799, 1}, {0x3000 + 800, -1}};
    for (const Case& c : cases) {
        EXPECT_TRUE(lib.selectStopAt(0, c.position));
        EXPECT_EQ(g->selectedStop, c.stop < 0 ? nullptr : Gradients::stopAt(g, c.stop)) << c.position;
    }
    // halfway between two close stops the later one wins
    lib.append(makeGradient({{0x1000, 0}, {0x1400, 0}}, "h"));
    EXPECT_TRUE(lib.selectStopAt(1, 0x1200));
    EXPECT_EQ(lib.at(1)->selectedStop, Gradients::stopAt(lib.at(1), 1));
    EXPECT_FALSE(lib.selectStopAt(5, 0x1200));

    // midpoints: 800 places whatever the segment's width
    g->first->midpoint = 0x8000;
    EXPECT_TRUE(lib.selectMidpointAt(0, 0x2000 + 799));   // 6391 of the tolerance 6400
    EXPECT_EQ(g->selectedMidpoint, g->first);
    EXPECT_TRUE(lib.selectMidpointAt(0, 0x2000 + 801));   // 6407
    EXPECT_EQ(g->selectedMidpoint, nullptr);
    EXPECT_FALSE(lib.selectMidpointAt(0, 0x3500)) << "past the last stop there is no segment";
}

TEST(Gradients, PreviewsShowColourOverACheckerboardWhereTransparent)
{
    Gradients lib(static_cast<const Gradients*>(nullptr));
    lib.append(makeGradient({{0, 0xFF000000}, {0x7FFF, 0xFF000000}, {0x8000, 0x00204080}, {0xFFFF, 0x00204080}}));
    GammaTables gamma;
    for (int i = 0; i < 256; ++i) {
        gamma.red[i] = std::uint8_t(255 - i);
        gamma.green[i] = std::uint8_t(i / 2);
        gamma.blue[i] = std::uint8_t(i);
    }
    TBitmap bitmap;
    bitmap.SetSize(40, 20);
    bitmap.Canvas()->Brush->Color = clBlack;
    bitmap.Canvas()->FillRect(TRect(0, 0, 40, 20));
    lib.draw(0, bitmap.Canvas()->Handle(), 2, 3, 34, 19, &gamma);   // 32 x 16
    const QImage& img = *bitmap.Image();
    auto rgb = [&](int x, int y) { return img.pixel(x, y) & 0xFFFFFFu; };
    // the transparent half: squares of 8 counted from the bottom row of the rectangle
    EXPECT_EQ(rgb(2, 18), 0x888888u) << "column 0, bottom row 0: 136";
    EXPECT_EQ(rgb(2 + 8, 18), 0xFFFFFFu);
    EXPECT_EQ(rgb(2, 18 - 8), 0xFFFFFFu);
    EXPECT_EQ(rgb(2 + 8, 18 - 8), 0x888888u);
    // the opaque half: red 0x80, green 0x40, blue 0x20 through the tables
    EXPECT_EQ(rgb(2 + 20, 10), (255u - 0x80) << 16 | (0x40u / 2) << 8 | 0x20u);
    EXPECT_EQ(rgb(1, 10), 0u) << "nothing outside the rectangle";
    EXPECT_EQ(rgb(34, 10), 0u);
}
