// The store of file descriptions over temporary folders, the file descriptions' texts, previews
// and order, and the open pictures listed after the files of a list.
#include "imageio/service/LoaderSrv.h"
#include "libs/GUI/GuiContext.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/Forms.h"
#include "tests/imageio/ImageioTestSupport.h"
#include "tests/ui/controls/BrowseFixtures.h"
#include "ui/GammaTables.h"
#include "ui/MainWindowServices.h"
#include "ui/controls/Descriptions.h"
#include "ui/controls/FileDesc.h"
#include "ui/controls/FileListView.h"
#include "ui/controls/OpenPictures.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Uses stat, which follows symbolic links and succeeds for folders as well as files, so this is
// true for any kind of entry at the path.
bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// A loader service for the toolkit while the test runs.
struct WithLoader {
    LoaderSrv loader;
    // Members are built in the order they are declared, so the loader exists first, then this
    // keeps the previous pointer, and only then does the constructor body swap in the new one.
    LoaderSrv* before = guiContext().loaderSrv;
    WithLoader() { guiContext().loaderSrv = &loader; }
    // Puts the previous loader back so that later tests never see a pointer to this object after
    // it is gone.
    ~WithLoader() { guiContext().loaderSrv = before; }
    // Saves a picture of the size with a colour ramp.
    void save(const std::string& path, int w, int h, int format)
    {
        // Worked example for a 120x80 picture: the pixel at x=119, y=79 gets red 119*255/120=252
        // and blue 79*255/80=251, with green 0 and full alpha.
        PM::Picture p(GSize(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p.background()->pixMap()->row(y)[x] = 0xFF000000u | std::uint32_t(x * 255 / w) << 16 | std::uint32_t(y * 255 / h);
        // ASSERT_EQ returns only from this helper, so a failed save marks the test failed while
        // the calling test goes on.
        ASSERT_EQ(loader.save(path.c_str(), p, format, nullptr), kLoadDone);
    }
};

// How often the file was opened while the work ran, as the kernel's file events tell it.
int opensDuring(const std::string& path, const std::function<void()>& work)
{
    // Non-blocking, so the read loop below ends once the queued events are used up instead of
    // waiting for more.
    const int events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Closes are watched too: the kernel merges an event into an unread one just like it, so
    // only alternating opens and closes count every opening.
    if (events < 0 || ::inotify_add_watch(events, path.c_str(), IN_OPEN | IN_CLOSE) < 0) {
        // Returns -1, which matches no expected count, so the caller's check fails along with this
        // one.
        ADD_FAILURE() << "no file events for " << path;
        if (events >= 0)
            ::close(events);
        return -1;
    }
    // The work runs to completion before anything is read; the kernel keeps its events queued
    // until then.
    work();
    int opens = 0;
    // Aligned for inotify_event so that the cast below reads each record's header from a properly
    // aligned address.
    alignas(inotify_event) char buffer[4096];
    // Reads until read returns 0 or -1; with the non-blocking descriptor an empty queue gives -1,
    // which ends the loop.
    for (ssize_t got; (got = ::read(events, buffer, sizeof buffer)) > 0;)
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            opens += (e->mask & IN_OPEN) ? 1 : 0;
            // Each record is the fixed header plus len bytes of optional name, so the next record
            // starts right after that name.
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    ::close(events);
    return opens;
}

// Builds a description the way a list entry would, from an item holding only the path, with no
// view or owner behind it.
std::unique_ptr<FileDesc> describe(const std::string& path)
{
    pmwin32::ITEMIDLIST item;
    item.path = path;
    auto desc = std::make_unique<FileDesc>(nullptr, nullptr, &item);
    // For example, ".../pics/photo one.jpg" gives "photo one.jpg"; the name is set before
    // readInfo, and infoText later begins with it.
    desc->name = std::filesystem::path(path).filename().string();
    desc->readInfo();
    return desc;
}

} // namespace

// Checks how texts are stored: each line-break character becomes one blank, texts are cut to 3800
// characters, empty texts keep an entry, and lookups ignore case.
TEST(Descriptions, FileFormAndTextRules)
{
    pmtest::TempTree t;
    // Carries a trailing slash so that file names can be appended directly.
    const std::string folder = t.folder("pics") + "/";
    // One store writes and a second store reads, so the checks show what reached the file on disk
    // rather than what one store kept in memory.
    DescriptION store;
    const struct {
        const char* name;
        std::string text;
        std::string stored;
    } cases[] = {
        {"my pic.jpg", "holiday", "holiday"},
        {"plain.jpg", "one\r\ntwo\nthree\rfour", "one  two three four"},
        {"long.jpg", std::string(5000, 'x'), std::string(3800, 'x')},
        {"umlaut.jpg", std::string(3801, 'a'), std::string(3800, 'a')},
        {"empty.jpg", "", ""},
    };
    // "one\r\ntwo" turns into "one  two": the \r and the \n each become a blank of their own.
    for (const auto& c : cases)
        ASSERT_TRUE(store.set(folder + c.name, c.text)) << c.name;
    // A fresh store reads what the file holds.
    DescriptION again;
    // Both the 5000-character and the 3801-character texts come back cut to 3800 characters.
    for (const auto& c : cases)
        EXPECT_EQ(again.get(folder + c.name), c.stored) << c.name;
    // The store keeps its entries in a file named descript.ion inside the described file's folder.
    const std::string file = t.read("pics/descript.ion");
    // The 22 characters are a quoted name of 12 (it holds a blank), one blank, "holiday" and CRLF;
    // the first entry set is also the file's first line.
    EXPECT_EQ(file.substr(0, 22), "\"my pic.jpg\" holiday\r\n");
    EXPECT_NE(file.find("\r\nplain.jpg one  two three four\r\n"), std::string::npos) << "a name without blanks is never quoted";
    EXPECT_NE(file.find("\r\nempty.jpg \r\n"), std::string::npos) << "an empty description keeps its entry";
    // Characters, not bytes, are counted.
    const std::string umlauts = [] { std::string s; for (int i = 0; i < 4000; ++i) s += "\xC3\xA4"; return s; }();
    ASSERT_TRUE(store.set(folder + "umlaut.jpg", umlauts));
    // A path inside a folder that has no entries gives an empty text rather than failing.
    EXPECT_EQ(again.get(folder + "other/x") , "");
    // The cut falls after 3800 characters, which is 7600 bytes; a cut by bytes would have kept
    // 3800. The store `again` was made before this set and still sees the new text.
    EXPECT_EQ(again.get(folder + "umlaut.jpg").size(), 7600u);
    // Lookups ignore case.
    ASSERT_TRUE(store.set(folder + "img_1.jpg", "lower"));
    // Looked up through a new temporary store in another case than the one it was written with.
    EXPECT_EQ(DescriptION().get(folder + "IMG_1.JPG"), "lower");
}

// Names that differ only in case are two files with a description each; a name looked up in
// another case finds an entry only when the entry's own file is not there.
TEST(Descriptions, NamesThatDifferInCaseKeepTheirOwnTexts)
{
    pmtest::TempTree t;
    const std::string folder = t.folder("p") + "/";
    // Both files can exist side by side only on a case-sensitive file system, and the rules below
    // depend on that.
    t.file("p/IMG_1.JPG", "upper file");
    t.file("p/img_1.jpg", "lower file");
    {
        DescriptION store;
        // With img_1.jpg present under its own name, the entry for IMG_1.JPG does not also answer
        // for it.
        ASSERT_TRUE(store.set(folder + "IMG_1.JPG", "upper"));
        EXPECT_EQ(store.get(folder + "img_1.jpg"), "") << "the other file has no description yet";
        ASSERT_TRUE(store.set(folder + "img_1.jpg", "lower"));
    }
    // The first store is gone once its block closes, so this one reads only what was written to
    // disk.
    DescriptION store;
    EXPECT_EQ(store.get(folder + "IMG_1.JPG"), "upper");
    EXPECT_EQ(store.get(folder + "img_1.jpg"), "lower");
    // The first remove finds the entry and the second finds none, so a second call reports false.
    EXPECT_TRUE(store.remove(folder + "img_1.jpg"));
    EXPECT_FALSE(store.remove(folder + "img_1.jpg"));
    // Removing the lower-case entry leaves the upper-case entry that differs only in case in
    // place.
    EXPECT_EQ(DescriptION().get(folder + "IMG_1.JPG"), "upper");
    // Here move renames only the entry inside the same folder's file; the test creates no file
    // named Img_1.jpg.
    EXPECT_TRUE(store.move(folder + "IMG_1.JPG", folder + "Img_1.jpg"));
    // A single line is left: the removed entry is gone and the moved one carries its new name,
    // unquoted because it has no blank.
    EXPECT_EQ(t.read("p/descript.ion"), "Img_1.jpg upper\r\n");

    // An entry written in another case than its file's name still belongs to that file.
    t.file("p/descript.ion", "photo.jpg taken by hand\r\n");
    // Only the upper-case file exists, so the lower-case entry in the file is taken to be its own.
    t.file("p/PHOTO.JPG", "x");
    DescriptION fresh;
    // The entry's text runs on past the first blank: "taken by hand" is read back whole.
    EXPECT_EQ(fresh.get(folder + "PHOTO.JPG"), "taken by hand");
    ASSERT_TRUE(fresh.set(folder + "PHOTO.JPG", "retold"));
    // Setting the text rewrites that same entry under the file's actual name instead of adding a
    // second line.
    EXPECT_EQ(t.read("p/descript.ion"), "PHOTO.JPG retold\r\n");
}

// A name the file form can hold reads back as it was; one it cannot (a line break; a quote with a
// blank or in front) is left out, and the file's other entries stay as they were.
TEST(Descriptions, NamesWithQuotesAndLineBreaksNeverCorruptTheFile)
{
    // A quote is only harmful when it leads the name or sits in a name that needs quoting because
    // of a blank; a line break always makes the name unreadable.
    const struct {
        const char* name;
        bool kept;
    } cases[] = {
        {"mid\"quote.jpg", true},
        {"trailing\".jpg", true},
        {"say \"hi\".jpg", false},
        {"\"lead.jpg", false},
        {"line\nbreak.jpg", false},
        {"carriage\rreturn.jpg", false},
        {"two words.jpg", true},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh tree, so leftovers from one case never show up in another.
        pmtest::TempTree t;
        const std::string folder = t.folder("p") + "/";
        // An entry already in the file lets each case check that a refused name leaves the other
        // lines untouched.
        t.file("p/descript.ion", "keep.jpg kept\r\n");
        DescriptION store;
        EXPECT_EQ(store.set(folder + c.name, "its text"), c.kept) << c.name;
        std::vector<std::string> names, descriptions;
        // Reads the file back through the same parser the store uses.
        DescriptION::parse(t.read("p/descript.ion"), names, descriptions);
        const std::vector<std::string> expected =
            c.kept ? std::vector<std::string>{"keep.jpg", c.name} : std::vector<std::string>{"keep.jpg"};
        EXPECT_EQ(names, expected) << c.name;
        EXPECT_EQ(descriptions.front(), "kept") << c.name;
        // A new store reads the file back, so a name that was refused has no text stored anywhere.
        EXPECT_EQ(DescriptION().get(folder + c.name), c.kept ? "its text" : "") << c.name;
    }
}

TEST(Descriptions, ReadingLines)
{
    // The cases show that blanks between a name and its text are skipped, trailing blanks are
    // kept, empty lines give no entry, and a last line without a break still counts. An unclosed
    // quote gives an empty name with the rest of the line as its text.
    const struct {
        std::string content;
        std::vector<std::string> names, descriptions;
    } cases[] = {
        {"a.jpg    text  \r\n", {"a.jpg"}, {"text  "}},
        {"\"b c.jpg\" quoted\nd.jpg\n", {"b c.jpg", "d.jpg"}, {"quoted", ""}},
        {"e.jpg one\r\rf.jpg two\n\ng.jpg three", {"e.jpg", "f.jpg", "g.jpg"}, {"one", "two", "three"}},
        {"\"open quote\n", {""}, {"open quote"}},
        {"", {}, {}},
    };
    // Each case starts from empty vectors, so any entries found come from that content alone.
    for (const auto& c : cases) {
        std::vector<std::string> names, descriptions;
        DescriptION::parse(c.content, names, descriptions);
        EXPECT_EQ(names, c.names) << c.content;
        EXPECT_EQ(descriptions, c.descriptions) << c.content;
    }
}

TEST(Descriptions, RemovingAndMovingKeepTheFileRight)
{
    pmtest::TempTree t;
    const std::string a = t.folder("a") + "/", b = t.folder("b") + "/";
    DescriptION store;
    ASSERT_TRUE(store.set(a + "one.jpg", "first"));
    ASSERT_TRUE(store.set(a + "two.jpg", "second"));
    // Moving an entry to another folder takes it out of that folder's file and writes it into the
    // other folder's file.
    EXPECT_TRUE(store.move(a + "two.jpg", b + "2.jpg"));
    EXPECT_EQ(store.get(a + "two.jpg"), "");
    EXPECT_EQ(store.get(b + "2.jpg"), "second");
    // Moving or removing an entry that does not exist reports false.
    EXPECT_FALSE(store.move(a + "none.jpg", b + "none.jpg"));
    EXPECT_FALSE(store.remove(a + "none.jpg"));
    EXPECT_TRUE(store.remove(a + "one.jpg"));
    // Once a folder's last entry is gone its descript.ion is deleted, while b's file, which still
    // holds 2.jpg, stays.
    EXPECT_FALSE(exists(a + "descript.ion")) << "the last description gone, the file goes";
    EXPECT_TRUE(exists(b + "descript.ion"));
    // A file the store did not write is read before it is changed: its other entries stay.
    t.file("b/descript.ion", "2.jpg second\r\nmine.jpg written elsewhere\r\n");
    // A fresh store sees the file as written outside the store and appends to it, so the line it
    // never wrote survives.
    DescriptION fresh;
    ASSERT_TRUE(fresh.set(b + "new.jpg", "added"));
    // The lines keep their order, with the new entry last.
    EXPECT_EQ(t.read("b/descript.ion"), "2.jpg second\r\nmine.jpg written elsewhere\r\nnew.jpg added\r\n");
}

TEST(Descriptions, AFileThatCannotBeReadIsNeverRewritten)
{
    // A "descript.ion" that is no file is left alone.
    {
        pmtest::TempTree t;
        const std::string folder = t.folder("p") + "/";
        // Creates a folder named descript.ion with a file inside it, where the store expects a
        // plain file.
        t.file("p/descript.ion/inside", "x");
        DescriptION store;
        // The set fails rather than replacing the folder, and the check below shows the folder's
        // content is left as it was.
        EXPECT_FALSE(store.set(folder + "new.jpg", "x"));
        EXPECT_EQ(t.read("p/descript.ion/inside"), "x");
    }
    pmtest::TempTree t;
    const std::string folder = t.folder("p") + "/";
    const std::string old = "keep.jpg kept\r\n";
    t.file("p/descript.ion", old);
    ::chmod((folder + "descript.ion").c_str(), 0);
    // A user who can read the file despite mode 0 (for example root) cannot exercise this case, so
    // the test skips.
    if (::access((folder + "descript.ion").c_str(), R_OK) == 0)
        GTEST_SKIP() << "this user reads files without permission";
    DescriptION store;
    // An unreadable file yields no texts at all.
    EXPECT_EQ(store.get(folder + "keep.jpg"), "");
    // Both changes fail, because rewriting the file without having read it would lose keep.jpg's
    // line.
    EXPECT_FALSE(store.set(folder + "new.jpg", "x"));
    EXPECT_FALSE(store.remove(folder + "keep.jpg"));
    ::chmod((folder + "descript.ion").c_str(), 0600);
    // Permissions are restored first so the tree can read the file back and remove it afterwards.
    EXPECT_EQ(t.read("p/descript.ion"), old);
}

TEST(Descriptions, AFailedWriteKeepsTheOldFile)
{
    pmtest::TempTree t;
    const std::string folder = t.folder("p") + "/";
    const std::string old = "a.jpg short\r\n";
    t.file("p/descript.ion", old);
    DescriptION store;
    // The read happens before the limit is set, so only the write runs under it.
    EXPECT_EQ(store.get(folder + "a.jpg"), "short");
    // Files may not grow past 64 bytes while the store writes.
    struct rlimit before;
    ::getrlimit(RLIMIT_FSIZE, &before);
    // Exceeding the file-size limit raises SIGXFSZ, which by default ends the process; ignoring it
    // makes the write fail with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    // 64 bytes is enough for the 13-byte old file, but the new line of "a.jpg " plus 200
    // characters plus CRLF comes to 208 bytes.
    small.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The limit applies to the whole process, so it wraps only this one call and is lifted right
    // after.
    const bool written = store.set(folder + "a.jpg", std::string(200, 'y'));
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(t.read("p/descript.ion"), old);
    // The folder holds a single entry, so nothing written along the way is left beside
    // descript.ion.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.path("p")), std::filesystem::directory_iterator()), 1)
        << "no temporary file is left";
}

// A non-empty file shows at least 1 KB, and 2047 bytes still show 1 KB, so sizes round down; 5<<20
// bytes are 5242880 bytes, shown as 5120 KB.
TEST(FileDescriptions, SizesDepthsAndOrder)
{
    pmtest::TempTree t;
    const struct {
        std::size_t bytes;
        std::string text;
    } sizes[] = {{0, "0 KB"}, {1, "1 KB"}, {1023, "1 KB"}, {1024, "1 KB"}, {2047, "1 KB"}, {5 << 20, "5120 KB"}};
    // Each size gets its own file, named after its byte count.
    for (const auto& s : sizes) {
        const std::string path = t.file("s" + std::to_string(s.bytes), std::string(s.bytes, 'z'));
        EXPECT_EQ(describe(path)->sizeText(), s.text) << s.bytes;
    }
    const struct {
        int bits;
        std::string name;
    } depths[] = {{1, "2"}, {2, "4"}, {4, "16"}, {8, "256"}, {12, "?"}, {15, "32k"}, {16, "64k"}, {24, "16M"}, {32, "16M"}};
    // Bit depths map to colour counts (8 bits give 256, 24 give 16M). 12 bits has no name and
    // gives "?", and 32 bits is shown like 24.
    for (const auto& d : depths)
        EXPECT_EQ(FileDescBase::depthName(d.bits), d.name) << d.bits;

    // Files before folders going forward, names without regard to case; backward reverses both.
    t.folder("dir");
    // The folder is described by its path; the two files are created in the tree.
    std::vector<std::unique_ptr<FileDesc>> items;
    for (const char* name : {"dir", "C.jpg", "b.jpg"})
        items.push_back(describe(name == std::string("dir") ? t.path("dir") : t.file(name)));
    auto sorted = [&](bool forward) {
        std::vector<FileDesc*> v;
        for (auto& i : items)
            v.push_back(i.get());
        // The comparison takes the column to sort by and the direction; std::sort needs a strict
        // ordering, so only a result below zero counts as "less".
        std::sort(v.begin(), v.end(), [&](FileDesc* x, FileDesc* y) { return x->compare(*y, scrName, forward) < 0; });
        std::vector<std::string> names;
        for (FileDesc* d : v)
            names.push_back(d->name);
        return names;
    };
    // b.jpg comes before C.jpg because case is ignored, and the folder comes last.
    EXPECT_EQ(sorted(true), (std::vector<std::string>{"b.jpg", "C.jpg", "dir"}));
    EXPECT_EQ(sorted(false), (std::vector<std::string>{"dir", "C.jpg", "b.jpg"}));
    // items[0] is the folder, which was pushed first.
    EXPECT_EQ(items[0]->sizeText(), "") << "folders show no size";
}

// A description's icon and type name are what the shell answers for the item, whatever kind of
// name or item it is.
TEST(FileDescriptions, IconsAndTypeNamesAreTheShellsForEveryKindOfItem)
{
    // A folder whose name ends in .jpg checks that kind of item, and not name, decides a folder.
    pmtest::TempTree t;
    t.folder("dir");
    t.folder("pictures.jpg");
    const std::string linked = t.path("link to dir");
    // A symbolic link to a folder must also count as a folder.
    ASSERT_EQ(::symlink(t.path("dir").c_str(), linked.c_str()), 0);
    // Each expected icon follows from kind and name, not content: readme.jpg holding text and the
    // missing gone.jpg still get the picture icon.
    const struct {
        std::string path;
        int icon;
    } items[] = {
        {t.file("photo.jpg", "not really"), pmwin32::ICON_PICTURE},
        {t.file("SCAN.PNG", ""), pmwin32::ICON_PICTURE},
        {t.file("notes.txt", "text"), pmwin32::ICON_FILE},
        {t.file("README", "text"), pmwin32::ICON_FILE},
        {t.file("readme.jpg", "text"), pmwin32::ICON_PICTURE},
        {t.file("Makefile", "all:"), pmwin32::ICON_FILE},
        {t.file("backup.tar.gz", ""), pmwin32::ICON_FILE},
        {t.file("source.C", ""), pmwin32::ICON_FILE},
        {t.file("no type at all", ""), pmwin32::ICON_FILE},
        {t.path("gone.jpg"), pmwin32::ICON_PICTURE},
        {t.path("dir"), pmwin32::ICON_FOLDER},
        {t.path("pictures.jpg"), pmwin32::ICON_FOLDER},
        {linked, pmwin32::ICON_FOLDER},
    };
    // Collects the distinct type names so the test can show they differ between types.
    std::set<std::string> typeNames;
    for (const auto& i : items) {
        const std::unique_ptr<FileDesc> d = describe(i.path);
        pmwin32::ITEMIDLIST item;
        item.path = i.path;
        EXPECT_EQ(d->iconIndex, i.icon) << i.path;
        // The icon must also equal what the shell helper answers for an item holding the same
        // path.
        EXPECT_EQ(d->iconIndex, pmwin32::shellIconIndex(&item, false)) << i.path;
        // is_directory follows the link, so the linked folder is asked for as a folder too.
        const bool folder = std::filesystem::is_directory(i.path);
        EXPECT_EQ(d->typeText(), pmwin32::shellTypeName(i.path, folder)) << i.path;
        EXPECT_FALSE(d->typeText().empty()) << i.path;
        typeNames.insert(d->typeText());
    }
    // The names are the types' own, not one for all.
    EXPECT_GE(typeNames.size(), 6u);
}

TEST(FileDescriptions, PicturesReadTheirHeaderPreviewAndDescription)
{
    // The loader is needed for saving the pictures and for reading their headers and previews.
    WithLoader loader;
    pmtest::TempTree t;
    const std::string jpeg = t.path("photo one.jpg"), png = t.path("shot.png"), text = t.file("notes.txt", "hello");
    loader.save(jpeg, 120, 80, GFormat::JPG);
    loader.save(png, 30, 60, GFormat::PNG);
    DescriptION store;
    // Descriptions are looked up through this global while describe runs; it is cleared right
    // after so that nothing keeps a pointer to the local store.
    sharedDescriptions = &store;
    ASSERT_TRUE(store.set(jpeg, "at the sea"));
    auto j = describe(jpeg), p = describe(png), n = describe(text);
    sharedDescriptions = nullptr;

    EXPECT_TRUE(j->isPicture && j->isJpeg);
    EXPECT_TRUE(p->isPicture && !p->isJpeg);
    EXPECT_FALSE(n->isPicture);
    EXPECT_EQ(j->description, "at the sea");
    // The media text starts with width x height x colour name, and 24-bit JPEGs show as 16M.
    EXPECT_EQ(j->mediaText().substr(0, 10), "120x80x16M");
    EXPECT_EQ(n->mediaText(), "");
    EXPECT_FALSE(j->pending);
    // The info text opens with the file name on its own line, and the description follows on a
    // later line.
    EXPECT_EQ(j->infoText().substr(0, 14), "photo one.jpg\n");
    EXPECT_NE(j->infoText().find("\nat the sea"), std::string::npos);

    // Returns true only when a preview is made, so a second call, or a file that is no picture,
    // gives false.
    EXPECT_TRUE(j->makeThumbnail(60, 50));
    EXPECT_FALSE(j->makeThumbnail(60, 50)) << "made once";
    EXPECT_FALSE(n->makeThumbnail(60, 50)) << "no picture, no preview";
    ASSERT_TRUE(j->preview);
    // A 120x80 picture in a 60x50 box scales by 60/120: 60x40, which fits the height of 50.
    EXPECT_EQ(j->info.previewWidth, 60);
    EXPECT_EQ(j->info.previewHeight, 40);
    // Drawn centred below the media line, framed.
    TBitmap cell;
    // A 32-bit bitmap, so that each scan line can be read below as an array of 32-bit pixels.
    cell.SetPixelFormat(pf32bit);
    cell.SetSize(90, 74);
    cell.Canvas()->Brush->Color = clBtnFace;
    cell.Canvas()->FillRect(TRect(0, 0, 90, 74));
    // Drawn at the cell's top left into the full 90x74 cell.
    ASSERT_TRUE(j->drawThumbnail(0, 0, 90, 74, false, true, cell.Canvas()));
    // x = (90-60)/2 = 15; the top 12 rows hold the media line, and the 40-row preview is centred
    // in the remaining 62: (62-40)/2 + 12 = 23.
    const int x = 15, y = (74 - 12 - 40) / 2 + 12;
    auto at = [&](int px, int py) { return static_cast<std::uint32_t*>(cell.ScanLine(py))[px] & 0xFFFFFF; };
    // The frame lies one pixel outside the preview, dark at the top left and light at the bottom
    // right.
    EXPECT_EQ(at(x - 1, y - 1), 0u) << "dark frame at the top left";
    EXPECT_EQ(at(x + 60, y + 40), 0xFFFFFFu) << "light frame at the bottom right";
    EXPECT_EQ(at(x + 59, y + 20) & 0xFF0000, 0xFE0000u & at(x + 59, y + 20)) << "the preview's right edge is red";
    // The saved ramp has red near 252 in its last column and near 0 in its first, so the preview's
    // edges show its orientation.
    EXPECT_GT(at(x + 59, y + 20) >> 16, 200u);
    EXPECT_LT(at(x, y + 20) >> 16, 40u);
    // A file whose picture changed reads its header again and drops its preview.
    loader.save(jpeg, 40, 90, GFormat::JPG);
    // Reading the header again must notice the new 40x90 picture and drop the preview made for the
    // old one.
    j->readFileInfo(jpeg);
    EXPECT_FALSE(j->preview);
    EXPECT_EQ(j->info.width, 40);
}

// A camera's JPEG: its Exif block names the maker and model and carries a thumbnail in another
// colour than the picture, so that the preview shows where it came from.
TEST(FileDescriptions, AnExifThumbnailGivesThePreviewAndTheTagsFromOneReading)
{
    // Builds a camera JPEG by putting an Exif block with a green 60x40 thumbnail into a saved
    // 120x80 picture.
    WithLoader loader;
    pmtest::TempTree t;
    loader.save(t.path("picture.jpg"), 120, 80, GFormat::JPG);
    {
        // An even green picture, so that a preview taken from it can be told apart from the ramp.
        PM::Picture green(GSize(60, 40));
        for (int y = 0; y < 40; ++y)
            std::fill_n(green.background()->pixMap()->row(y), 60, 0xFF00FF00u);
        ASSERT_EQ(loader.loader.save(t.path("thumb.jpg").c_str(), green, GFormat::JPG, nullptr), kLoadDone);
    }
    imgtest::TiffBuilder tiff(false);
    // Tags 271 and 272 are the standard TIFF Make and Model tags, and 274 is Orientation, set to 1
    // here.
    tiff.ifds = {{imgtest::TiffBuilder::ascii(271, "Maker"), imgtest::TiffBuilder::ascii(272, "Cam 1"),
                  tiff.shorts(274, {1})}};
    const std::string thumb = t.read("thumb.jpg");
    tiff.thumbnail.assign(thumb.begin(), thumb.end());
    // camera.jpg has the same picture bytes as picture.jpg, with the Exif block added.
    const std::string camera = t.file("camera.jpg", imgtest::withExif(t.read("picture.jpg"), tiff.app1()));
    const std::string plain = t.path("picture.jpg");
    loader.save(t.path("shot.png"), 30, 60, GFormat::PNG);
    const std::string png = t.path("shot.png");

    // Each case says how often the file may be opened and whether the preview must come from the
    // embedded thumbnail.
    struct Case {
        std::string path;
        int opens;            // while the preview and the info tip's tags are made
        std::string exifText;
        bool fromThumbnail;
    } cases[] = {
        {camera, 1, "\nMake: Maker\nModel: Cam 1", true},
        {plain, 1, "", false},
        {png, 2, "", false}, // a file read by another loader is still looked at for an Exif block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto d = describe(c.path);
        bool made = false;
        // The opens are counted only while the preview is made, so a count of 1 means the tags and
        // the thumbnail come from that one reading.
        EXPECT_EQ(opensDuring(c.path, [&] { made = d->makeThumbnail(60, 50); }), c.opens);
        EXPECT_TRUE(made);
        ASSERT_TRUE(d->preview);
        EXPECT_EQ(d->exifText, c.exifText);
        EXPECT_NE(d->infoText().find(c.exifText), std::string::npos);
        // Samples the pixel four columns in on the preview's middle row.
        const std::uint32_t middle = static_cast<std::uint32_t*>(d->preview->ScanLine(d->info.previewHeight / 2))[4];
        // Strong green with little red marks a pixel from the green thumbnail; the ramp picture
        // has no such pixel.
        const bool green = (middle >> 8 & 0xFF) > 200 && (middle >> 16 & 0xFF) < 60;
        EXPECT_EQ(green, c.fromThumbnail) << std::hex << middle;
    }
}

// A browser thumbnail holds exactly the preview the loader reads from the file, through the
// display's gamma, and black where the preview does not reach: every pixel of the bitmap is written,
// whichever way the preview came (an Exif thumbnail or the picture itself) and whatever the box.
TEST(FileDescriptions, ThumbnailsHoldThePreviewReadFromTheFileInEveryPixel)
{
    // Loads each case as both the description and the loader itself would, and compares the
    // preview pixel by pixel.
    WithLoader loader;
    pmtest::TempTree t;
    const int w = 120, h = 80;
    std::vector<std::uint32_t> ramp(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ramp[std::size_t(y) * w + x] = imgtest::bgra(x * 2, y * 3, 255 - x * 2);
    // Baseline JPEG at quality 85 with 4:2:0 chroma subsampling.
    const std::string plain = t.file("plain.jpg", imgtest::turboJpeg(ramp, w, h, 85, TJSAMP_420));
    // Encodes the same ramp as a progressive or a four-channel CMYK JPEG at 4:4:4, quality 80.
    auto encoded = [&](int format, int flags) {
        std::vector<std::uint8_t> cmyk;
        const unsigned char* from = reinterpret_cast<const unsigned char*>(ramp.data());
        // CMYK input takes the three low bytes of each pixel plus a constant 200 as the fourth
        // channel.
        if (format == TJPF_CMYK) {
            for (std::uint32_t p : ramp)
                cmyk.insert(cmyk.end(), {std::uint8_t(p), std::uint8_t(p >> 8), std::uint8_t(p >> 16), 200});
            from = cmyk.data();
        }
        tjhandle c = tjInitCompress();
        unsigned char* buf = nullptr;
        unsigned long size = 0;
        // A pitch of 0 tells TurboJPEG the rows are tightly packed at w pixels each.
        EXPECT_EQ(tjCompress2(c, from, w, 0, h, format, &buf, &size, TJSAMP_444, 80, flags), 0);
        std::string out(reinterpret_cast<char*>(buf), size);
        tjFree(buf);
        tjDestroy(c);
        return out;
    };
    const std::string progressive = t.file("progressive.jpg", encoded(TJPF_BGRX, TJFLAG_PROGRESSIVE));
    const std::string cmyk = t.file("cmyk.jpg", encoded(TJPF_CMYK, 0));

    // Exif blocks around the plain picture: a thumbnail in another colour, the same turned by the
    // orientation tag, one too small for the box, and one whose bytes are no JPEG.
    std::vector<std::uint32_t> greenPixels(64 * 48);
    // The thumbnail varies along both axes, so a wrongly turned or shifted copy would show as
    // wrong pixels.
    for (std::size_t i = 0; i < greenPixels.size(); ++i)
        greenPixels[i] = imgtest::bgra(int(i % 64), 220, int(i / 64) * 4);
    const std::string green = imgtest::turboJpeg(greenPixels, 64, 48, 90);
    // A 16x12 thumbnail is smaller than every box used below.
    const std::string tiny = imgtest::turboJpeg(std::vector<std::uint32_t>(16 * 12, imgtest::bgra(0, 0, 250)), 16, 12);
    // Wraps a picture's bytes in an Exif block holding the thumbnail and an orientation value.
    auto exifWith = [&](const std::string& name, const std::string& base, const std::string& thumb, std::uint32_t orientation) {
        imgtest::TiffBuilder tiff(false);
        tiff.ifds = {{imgtest::TiffBuilder::ascii(271, "Maker"), tiff.shorts(274, {orientation})}};
        tiff.thumbnail.assign(thumb.begin(), thumb.end());
        return t.file(name, imgtest::withExif(base, tiff.app1()));
    };
    const std::string plainBytes = t.read("plain.jpg");
    const std::string camera = exifWith("camera.jpg", plainBytes, green, 1);
    const std::string turned = exifWith("turned.jpg", plainBytes, green, 6);
    const std::string small = exifWith("small thumb.jpg", plainBytes, tiny, 1);
    // 600 bytes that are not a JPEG, in the thumbnail's place.
    const std::string junk = exifWith("junk thumb.jpg", plainBytes, std::string(600, '\x5A'), 1);
    const std::string cmykCamera = exifWith("cmyk camera.jpg", t.read("cmyk.jpg"), green, 8);
    // A good Exif thumbnail before a frame header cut off: the file is no picture.
    std::string cut = imgtest::withExif(plainBytes, [&] {
        // The thumbnail here is valid; only the main picture is broken.
        imgtest::TiffBuilder tiff(false);
        tiff.ifds = {{tiff.shorts(274, {1})}};
        tiff.thumbnail.assign(green.begin(), green.end());
        return tiff.app1();
    }());
    // The search starts after the inserted Exif block, so the marker is found in the main picture
    // rather than inside the thumbnail.
    const std::size_t frame = cut.find("\xFF\xC0", cut.size() - plainBytes.size());
    ASSERT_NE(frame, std::string::npos);
    // Keeps only six bytes from the marker on, which leaves the frame header incomplete.
    const std::string broken = t.file("broken.jpg", cut.substr(0, frame + 6));

    const struct Case {
        std::string path;
        bool picture;
    } cases[] = {{plain, true},  {progressive, true}, {cmyk, true}, {camera, true}, {turned, true},
                 {small, true},  {junk, true},        {cmykCamera, true}, {broken, false}};
    // Boxes smaller, narrower and larger than the 120x80 picture, including 150x100, where the
    // preview is smaller than the box.
    const struct {
        int width, height;
    } boxes[] = {{60, 50}, {90, 74}, {33, 61}, {150, 100}};
    // The display's tables: other than the identity, so that a pixel passed over them shows; the
    // identity (correction off); and the identity in red and blue alone.
    struct Tables {
        // Restores the display's tables when the test ends, even when an ASSERT leaves the loops
        // early.
        GammaTables before = displayGammaTables();
        ~Tables() { displayGammaTables() = before; }
    } restore;
    // The first setting inverts red, halves green and squares blue (i*i/255), so each channel's
    // table shows up in the pixels.
    const struct Setting {
        const char* name;
        int (*red)(int), (*green)(int), (*blue)(int);
    } settings[] = {
        {"other tables", [](int i) { return 255 - i; }, [](int i) { return i / 2; }, [](int i) { return i * i / 255; }},
        {"identity", [](int i) { return i; }, [](int i) { return i; }, [](int i) { return i; }},
        {"green alone", [](int i) { return i; }, [](int i) { return i / 2; }, [](int i) { return i; }},
    };
    // A reference to the live tables, so each expected pixel uses whatever setting is in force at
    // that point.
    const GammaTables& gamma = displayGammaTables();
    for (const Setting& setting : settings)
        for (const Case& c : cases)
            for (const auto& box : boxes) {
                // The tables are set before describe, so that every step of making the preview
                // runs under this setting.
                for (int i = 0; i < 256; ++i) {
                    displayGammaTables().red[i] = std::uint8_t(setting.red(i));
                    displayGammaTables().green[i] = std::uint8_t(setting.green(i));
                    displayGammaTables().blue[i] = std::uint8_t(setting.blue(i));
                }
                SCOPED_TRACE(c.path + " in " + std::to_string(box.width) + "x" + std::to_string(box.height) + " with " +
                             setting.name);
                auto d = describe(c.path);
                EXPECT_EQ(d->isPicture, c.picture);
                // The buffer starts at zero, so anything the loader does not write stays black.
                std::vector<std::uint32_t> read(std::size_t(box.width) * box.height, 0);
                Thumbnail expected;
                // The loader's own reading into a box of the same size is the reference the
                // thumbnail must match.
                const bool readable = loader.loader.readInfo(GString(c.path.c_str()), expected, true,
                                                             GSize(box.width, box.height), read.data());
                EXPECT_EQ(readable, c.picture);
                // The box size alone decides the preview; the reference above did not change the
                // description.
                const bool made = d->makeThumbnail(box.width, box.height);
                EXPECT_EQ(made, c.picture);
                if (!c.picture) {
                    EXPECT_FALSE(d->preview);
                    continue;
                }
                ASSERT_TRUE(d->preview);
                ASSERT_EQ(d->preview->Width(), box.width);
                ASSERT_EQ(d->preview->Height(), box.height);
                EXPECT_EQ(d->info.width, w);
                EXPECT_EQ(d->info.height, h);
                // The preview area is the loader's preview size clipped to the box; pixels outside
                // it must be opaque black.
                const int pw = std::min(expected.previewWidth, box.width), ph = std::min(expected.previewHeight, box.height);
                EXPECT_EQ(d->info.previewWidth, pw);
                EXPECT_EQ(d->info.previewHeight, ph);
                EXPECT_GT(pw, 0);
                int wrong = 0;
                for (int y = 0; y < box.height; ++y) {
                    const auto* row = static_cast<const std::uint32_t*>(d->preview->ScanLine(y));
                    ASSERT_NE(row, nullptr);
                    for (int x = 0; x < box.width; ++x) {
                        const std::uint32_t p = read[std::size_t(y) * box.width + x];
                        // Inside the preview each channel of the reference pixel goes through its
                        // gamma table and alpha is set to full, so a pixel left unwritten or not
                        // passed through the tables fails.
                        const std::uint32_t want =
                            x < pw && y < ph ? 0xFF000000u | std::uint32_t(gamma.red[p >> 16 & 0xFF]) << 16 |
                                                   std::uint32_t(gamma.green[p >> 8 & 0xFF]) << 8 | gamma.blue[p & 0xFF]
                                             : 0xFF000000u;
                        // Every wrong pixel is counted, but only the first three are reported.
                        if (row[x] != want && ++wrong <= 3)
                            ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << row[x] << ", not " << want;
                    }
                }
                EXPECT_EQ(wrong, 0);
            }
}

// The header the listing read is carried to the thumbnail only while the file is the one listed:
// a picture written over it since (another size, its own Exif thumbnail) shows as itself.
TEST(FileDescriptions, AThumbnailOfAFileChangedSinceItsListingShowsTheNewPicture)
{
    WithLoader loader;
    pmtest::TempTree t;
    // Makes a JPEG of one colour with a green Exif thumbnail of the given size.
    auto camera = [&](int w, int h, int thumbW, int thumbH) {
        // Every pixel gets the same colour.
        std::vector<std::uint32_t> pixels(std::size_t(w) * h, imgtest::bgra(40, 90, 200));
        imgtest::TiffBuilder tiff(false);
        tiff.ifds = {{tiff.shorts(274, {1})}};
        const std::string thumb =
            imgtest::turboJpeg(std::vector<std::uint32_t>(std::size_t(thumbW) * thumbH, imgtest::bgra(0, 230, 0)), thumbW, thumbH);
        tiff.thumbnail.assign(thumb.begin(), thumb.end());
        return imgtest::withExif(imgtest::turboJpeg(pixels, w, h), tiff.app1());
    };
    // Written over in place, or replaced by another file moved onto its name.
    for (const bool moved : {false, true}) {
        // Renaming onto the path replaces the file under the same name, while writing over changes
        // the existing file in place; both must be noticed.
        SCOPED_TRACE(moved ? "moved onto the name" : "written over");
        const std::string path = t.file("camera.jpg", camera(160, 120, 80, 60));
        auto d = describe(path);
        ASSERT_EQ(d->info.width, 160);
        // The description was made from the 160x120 file before this change.
        if (moved)
            std::filesystem::rename(t.file("new.jpg", camera(96, 128, 48, 64)), path);
        else
            (void)t.file("camera.jpg", camera(96, 128, 48, 64));
        // Making the preview must read the new 96x128 file rather than reuse the header from the
        // listing.
        ASSERT_TRUE(d->makeThumbnail(60, 50));
        ASSERT_TRUE(d->preview);
        EXPECT_EQ(d->info.width, 96);
        EXPECT_EQ(d->info.height, 128);
        // 96x128 in a 60x50 box scales by 50/128: the width becomes 96*50/128 = 37.5, cut to 37,
        // and the height 50.
        EXPECT_EQ(d->info.previewWidth, 37);
        EXPECT_EQ(d->info.previewHeight, 50);
        EXPECT_EQ(d->mediaText().substr(0, 10), "96x128x16M");
    }
}

TEST(FileDescriptions, OpenPicturesFollowTheFilesOfTheList)
{
    pmtest::TempTree t;
    t.file("list/a.txt", "text");
    TForm form;
    form.SetBounds(0, 0, 400, 300);
    TFileListView view;
    view.SetParent(&form);
    view.SetBounds(0, 0, 400, 300);
    // Lets the view build its own descriptions for the files it lists.
    view.fileDescFactory = createFileDesc;
    view.SetThumbWidth(76);
    view.SetThumbHeight(62);
    // The thumbnail box is 76x62, which decides the open pictures' preview sizes below.
    view.SetTypeFilter(15);
    view.AttachHeader();
    // The listed folder holds only a.txt, so each later entry comes from the open pictures.
    view.SetPath(t.path("list"));
    ASSERT_EQ(view.Count(), 1);

    // tall is filled with 0xFF0000FF so that its preview can be recognised, and wide gets a file
    // name to show.
    PM::Picture wide(GSize(640, 480)), tall(GSize(480, 640));
    wide.setFileName(GFileName("/photos/wide.jpg"));
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 480; ++x)
            tall.background()->pixMap()->row(y)[x] = 0xFF0000FFu;
    MainWindowServices& services = mainWindowServices();
    // Keeps a copy of the services so the stubs below are removed right after the listing.
    const MainWindowServices saved = services;
    services.allPictures = [&] { return std::vector<PM::Picture*>{&wide, &tall}; };
    int rendered = 0;
    // Stands in for rendering: it checks the requested size and fills the preview with the
    // picture's first pixel.
    services.renderThumbnail = [&](PM::Picture& p, int w, int h, std::uint32_t* pixels) {
        ++rendered;
        // 640x480 in 76x62 scales by 76/640 to 76x57; 480x640 scales by 62/640 to 46.5x62, cut to
        // 46x62.
        EXPECT_EQ(&p == &wide ? GSize(76, 57) : GSize(46, 62), GSize(w, h));
        std::fill(pixels, pixels + w * h, p.background()->pixMap()->row(0)[0]);
        return true;
    };
    // Adds one entry for each open picture, after the listed files.
    listOpenPictures(view);
    services = saved;

    // The file keeps its place first, and the two open pictures follow in the order allPictures
    // gave them.
    ASSERT_EQ(view.Count(), 3);
    EXPECT_EQ(view.DescOf(view.Item(0))->name, "a.txt");
    // The entries for open pictures are of the editor's description type, not plain file
    // descriptions.
    auto* first = dynamic_cast<EditorFileDesc*>(view.DescOf(view.Item(1)));
    auto* second = dynamic_cast<EditorFileDesc*>(view.DescOf(view.Item(2)));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->name, "wide.jpg");
    EXPECT_EQ(GSize(first->info.previewWidth, first->info.previewHeight), GSize(76, 57));
    EXPECT_EQ(GSize(second->info.previewWidth, second->info.previewHeight), GSize(46, 62));
    EXPECT_EQ(rendered, 2);
    // The preview holds tall's own colour, so the rendered pixels reached the description's
    // bitmap.
    EXPECT_EQ(static_cast<std::uint32_t*>(second->preview->ScanLine(10))[10] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(first->mediaText(), "640x480x16M");
    EXPECT_NE(first->infoText().find("\n [ Ge"), std::string::npos);

    // Pictures smaller than the box fill its width.
    int w = 0, h = 0;
    // A 10x5 picture fills the box's width: 76 wide, and 5*76/10 = 38 high, which fits 62.
    openPicturePreviewSize(10, 5, 76, 62, w, h);
    EXPECT_EQ(GSize(w, h), GSize(76, 38));
    // 1000 high scales by 62/1000, which would make the width 0; it is kept at 1.
    openPicturePreviewSize(1, 1000, 76, 62, w, h);
    EXPECT_EQ(GSize(w, h), GSize(1, 62)) << "a side never becomes 0";
}
