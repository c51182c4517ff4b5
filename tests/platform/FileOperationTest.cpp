// The shell's file operation on temporary folders: the trash, the replace question, kept times,
// renaming without replacing, progress by the test clock and one error box per failed item. Moves
// to another file system run against a stand-in rename that answers EXDEV, and against a real
// second file system where the machine lets the test mount one.
#include "platform/win32/FileOperation.h"
#include "platform/win32/MessageBox.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TestClock.h"
#include "tests/ui/controls/BrowseFixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace pmwin32;

namespace {

// Answers the boxes from a list (IDOK when it runs out) and records them.
class Answers {
public:
    // The hook is installed for the object's lifetime. The hook it replaces is put back by the
    // destructor, so nested instances must end in the reverse of the order they were made.
    explicit Answers(std::deque<int> answers) : answers_(std::move(answers))
    {
        previous_ = setMessageBoxHook([this](const MessageBoxRequest& r) {
            boxes.push_back(r.text);
            flags.push_back(r.flags);
            // Once the answers run out, every box gets IDOK. A case can therefore list only its
            // questions and still have later error boxes recorded.
            if (answers_.empty())
                return int(IDOK);
            const int a = answers_.front();
            answers_.pop_front();
            return a;
        });
    }
    ~Answers() { setMessageBoxHook(previous_); }
    std::vector<std::string> boxes;
    std::vector<unsigned> flags;

private:
    std::deque<int> answers_;
    MessageBoxHook previous_;
};

// XDG_DATA_HOME inside the test's tree while it lives.
class DataHome {
public:
    // Any existing XDG_DATA_HOME is saved, then the variable is pointed at the given folder, so
    // the home trash lands below the test's tree.
    explicit DataHome(const std::string& path)
    {
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            old_ = old;
        ::setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~DataHome() { ::setenv("XDG_DATA_HOME", old_.c_str(), 1); }

private:
    std::string old_;
};

int run(unsigned function, const std::vector<std::string>& sources, const std::string& target, bool* aborted = nullptr)
{
    const std::string from = multiPath(sources), to = multiPath({target});
    SHFILEOPSTRUCTA op;
    op.wFunc = function;
    op.pFrom = from.c_str();
    op.pTo = to.c_str();
    // Deletes ask for the trash through FOF_ALLOWUNDO, while other functions pass no flags.
    op.fFlags = function == FO_DELETE ? FOF_ALLOWUNDO : 0;
    const int result = SHFileOperationA(&op);
    // When aborted is given, it receives whether any item was aborted.
    if (aborted)
        *aborted = op.fAnyOperationsAborted;
    return result;
}

bool exists(const std::string& path)
{
    struct stat st;
    // lstat never follows a link, so a link counts as existing even when its target is gone.
    return ::lstat(path.c_str(), &st) == 0;
}

ino_t inode(const std::string& path)
{
    struct stat st;
    // 0 stands for a missing file. A move within one file system keeps the inode, which the move
    // test compares.
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Everything below a folder, sorted: "name/" for a folder, "name|" for a pipe, "name=content"
// for a file.
std::vector<std::string> listing(const std::string& folder)
{
    std::vector<std::string> out;
    std::error_code ec;
    // Any error ends the walk quietly, so a missing folder lists as empty.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec); !ec && it != std::filesystem::end(it);
         it.increment(ec)) {
        const std::string name = it->path().lexically_relative(folder).string();
        // Links are checked first, so a link to a folder is listed as "name@" rather than as a
        // folder.
        if (it->is_symlink())
            out.push_back(name + "@");
        else if (it->is_directory())
            out.push_back(name + "/");
        else if (it->is_fifo())
            out.push_back(name + "|");
        else
            out.push_back(name + "=" + contentOf(it->path().string()));
    }
    // Sorting makes the comparison independent of the order in which the file system returns
    // entries.
    std::sort(out.begin(), out.end());
    return out;
}

// Renames across the two named folders answer EXDEV while it lives, as between two file systems.
class TwoFileSystems {
public:
    TwoFileSystems(std::string a, std::string b)
    {
        // The rename hook captures nothing, so it reads the two folders from these statics. A
        // later instance overwrites them.
        static std::string first, second;
        first = std::move(a), second = std::move(b);
        previous_ = setRenameCall([](const std::string& from, const std::string& to, unsigned flags) {
            // side gives 2 under the second folder, 1 under the first and 0 elsewhere. For
            // example, src/m/a.jpg to dst/m/a.jpg gives 1 and 2, so the rename fails with EXDEV.
            auto side = [](const std::string& p) { return p.rfind(second + "/", 0) == 0 ? 2 : p.rfind(first + "/", 0) == 0 ? 1 : 0; };
            if (side(from) != side(to)) {
                errno = EXDEV;
                return -1;
            }
            // Renames within one side go through the real call with the given flags.
            return systemRename(from, to, flags);
        });
    }
    ~TwoFileSystems() { setRenameCall(previous_); }

private:
    RenameCall previous_;
};

// A tmpfs mounted on a fresh folder while it lives, where the machine allows it.
class TmpfsMount {
public:
    TmpfsMount()
    {
        std::string folder = (std::filesystem::temp_directory_path() / "pm-tmpfs-XXXXXX").string();
        // mkdtemp fills in the X's in place, hence the writable data() of the string.
        if (!::mkdtemp(folder.data()))
            return;
        path_ = folder;
        // When the mount fails, mounted_ stays false and the test skips, but the empty folder is
        // still removed.
        mounted_ = ::mount("pm-test", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m,mode=0700") == 0;
    }
    ~TmpfsMount()
    {
        if (mounted_)
            ::umount2(path_.c_str(), MNT_DETACH);
        if (!path_.empty())
            ::rmdir(path_.c_str());
    }
    bool mounted() const { return mounted_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool mounted_ = false;
};

// Moves onto existing names from one file system to another: whatever was declined, skipped or
// failed stays in the source, and only what was copied whole leaves it.
void moveAcrossFileSystems(const std::string& src, const std::string& dst)
{
    const struct {
        const char* name;
        // A content of "|" makes a named pipe rather than a file. The "a failure midway" case
        // relies on this to fail partway through.
        std::vector<std::pair<std::string, std::string>> sources, targets;   // path, content ("|": a pipe)
        std::string item;                                                      // what is moved
        // There is one answer per replace question, in the order the questions come.
        std::deque<int> answers;
        int result;
        std::vector<std::string> srcAfter, dstAfter;
    } cases[] = {
        {"a file answered No", {{"a.jpg", "new"}}, {{"a.jpg", "old"}}, "a.jpg", {IDNO}, 0, {"a.jpg=new"}, {"a.jpg=old"}},
        {"a file answered Yes", {{"a.jpg", "new"}}, {{"a.jpg", "old"}}, "a.jpg", {IDYES}, 0, {}, {"a.jpg=new"}},
        {"a folder answered No",
         {{"album/1.jpg", "new1"}, {"album/2.jpg", "new2"}},
         {{"album/1.jpg", "old1"}},
         "album",
         {IDNO},
         0,
         {"album/", "album/1.jpg=new1", "album/2.jpg=new2"},
         {"album/", "album/1.jpg=old1"}},
        {"a folder answered Yes with one clash answered No",
         {{"album/1.jpg", "new1"}, {"album/2.jpg", "new2"}, {"album/sub/3.jpg", "new3"}},
         {{"album/1.jpg", "old1"}},
         "album",
         {IDYES, IDNO},
         0,
         {"album/", "album/1.jpg=new1"},
         {"album/", "album/1.jpg=old1", "album/2.jpg=new2", "album/sub/", "album/sub/3.jpg=new3"}},
        {"a failure midway",
         {{"album/1.jpg", "new1"}, {"album/pipe", "|"}, {"album/sub/2.jpg", "new2"}},
         {},
         "album",
         {},
         DE_ERROR,
         {"album/", "album/pipe|"},
         {"album/", "album/1.jpg=new1", "album/sub/", "album/sub/2.jpg=new2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are cleared for each case, so earlier cases leave nothing behind.
        std::filesystem::remove_all(src + "/m");
        std::filesystem::remove_all(dst + "/m");
        // The sources are created under src/m and the existing targets under dst/m, together with
        // their parent folders.
        for (const auto& [from, to] : {std::pair{src, &c.sources}, std::pair{dst, &c.targets}})
            for (const auto& [path, content] : *to) {
                const std::string full = from + "/m/" + path;
                std::filesystem::create_directories(std::filesystem::path(full).parent_path());
                if (content == "|")
                    ASSERT_EQ(::mkfifo(full.c_str(), 0600), 0);
                else
                    std::ofstream(full, std::ios::binary) << content;
            }
        // dst/m is created even for cases with no targets, because the move goes into it.
        std::filesystem::create_directories(dst + "/m");
        Answers answers(c.answers);
        EXPECT_EQ(run(FO_MOVE, {src + "/m/" + c.item}, dst + "/m"), c.result);
        // There is one box per answer, plus one error box when the case fails. In "a failure
        // midway" that makes 0 + 1 = 1 box.
        EXPECT_EQ(answers.boxes.size(), c.answers.size() + (c.result == DE_ERROR ? 1 : 0));
        // In "Yes with one clash answered No", the declined 1.jpg stays in the source with its
        // folder. 2.jpg and sub were moved whole, so they have left it.
        EXPECT_EQ(listing(src + "/m"), c.srcAfter);
        EXPECT_EQ(listing(dst + "/m"), c.dstAfter);
    }
    std::filesystem::remove_all(src + "/m");
    std::filesystem::remove_all(dst + "/m");
}

// In a forked child: a mount namespace of its own, as root, or inside a user namespace of its own
// where the machine lets a user have one; nothing mounted in it reaches the rest of the machine.
// False where both are refused.
bool ownMountNamespace()
{
    // A private mount namespace alone needs privilege. When it is refused, the function tries a
    // user namespace together with a mount namespace.
    if (::unshare(CLONE_NEWNS) != 0) {
        const std::string uid = std::to_string(::getuid()), gid = std::to_string(::getgid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        // An unprivileged process must deny setgroups before it may write its gid_map. Each map
        // then maps the caller's one id to itself.
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << uid << " " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << gid << " " << gid << " 1";
    }
    // Remounting the whole tree as recursively private stops mounts made in the child from
    // propagating to the rest of the machine.
    return ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// The child's reported line, without its end; "" when none came within timeoutMs.
std::string reportedLine(pmtest::ChildProcess& child, int timeoutMs)
{
    std::string line;
    // The child's report is read one character at a time until the newline. An empty read means
    // the timeout passed, and the partial line is dropped.
    for (std::string c; (c = child.readReport(1, timeoutMs)) != "\n"; line += c)
        if (c.empty())
            return {};
    return line;
}

} // namespace

TEST(FileOperation, DeletingMovesIntoTheTrashAfterOneQuestion)
{
    pmtest::TempTree t;
    // The home trash goes under the test's data folder.
    DataHome home(t.folder("data"));
    const std::string a = t.file("pics/a.jpg", "AAA"), b = t.file("pics/b b.jpg", "BB");
    {
        Answers answers({IDNO});
        bool aborted = false;
        // Both items get a single question. No cancels the whole operation and reports it as
        // aborted.
        EXPECT_EQ(run(FO_DELETE, {a, b}, "", &aborted), DE_CANCELLED);
        EXPECT_TRUE(aborted);
        EXPECT_EQ(answers.boxes, (std::vector<std::string>{"Move 2 items to the trash?"}));
        EXPECT_TRUE(exists(a) && exists(b)) << "No keeps everything";
    }
    {
        Answers answers({IDNO});
        EXPECT_EQ(run(FO_DELETE, {a}, ""), DE_CANCELLED);
        EXPECT_EQ(answers.boxes, (std::vector<std::string>{"Move 1 item to the trash?"})) << "one item, singular";
    }
    Answers answers({IDYES});
    EXPECT_EQ(run(FO_DELETE, {a, b}, ""), 0);
    EXPECT_EQ(answers.boxes.size(), 1u);
    EXPECT_FALSE(exists(a) || exists(b));
    EXPECT_EQ(t.read("data/Trash/files/a.jpg"), "AAA");
    EXPECT_EQ(t.read("data/Trash/files/b b.jpg"), "BB");
    // The trashinfo records the original path, with its space escaped as %20, followed by a
    // deletion date.
    const std::string info = t.read("data/Trash/info/b b.jpg.trashinfo");
    EXPECT_EQ(info.substr(0, 19), "[Trash Info]\nPath=/");
    EXPECT_NE(info.find("/pics/b%20b.jpg\nDeletionDate="), std::string::npos) << info;
    // A second file of the same name takes a free name; the first stays as it was.
    t.file("pics/a.jpg", "NEW");
    // A second a.jpg cannot reuse the name, so it becomes a.jpg.2 with its own info file.
    EXPECT_TRUE(moveToTrash(a, nullptr));
    EXPECT_EQ(t.read("data/Trash/files/a.jpg"), "AAA");
    EXPECT_EQ(t.read("data/Trash/files/a.jpg.2"), "NEW");
    EXPECT_TRUE(exists(t.path("data/Trash/info/a.jpg.2.trashinfo")));
    // What cannot be trashed stays and is reported, item by item.
    Answers failing({IDYES});
    // The source is missing. Box 0 is the trash question, answered Yes, and box 1 is the error
    // naming the item.
    EXPECT_EQ(run(FO_DELETE, {t.path("pics/gone.jpg")}, ""), DE_ERROR);
    ASSERT_EQ(failing.boxes.size(), 2u);
    EXPECT_NE(failing.boxes[1].find("gone.jpg"), std::string::npos);
}

// A trash folder that another user owns is never used; the box says so, naming the folder, and
// the item stays. Volume trashes lie on a tmpfs mounted in a child's own mount namespace.
TEST(FileOperation, ATrashFolderOfAnotherUserIsRefusedSayingWhy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    const std::string uid = std::to_string(::getuid());
    struct Folder {
        std::string path;   // below the top of the item's volume
        mode_t mode;
        bool foreign;
    };
    const struct {
        const char* what;
        bool volume;   // on a volume of its own, else beside the home trash
        std::vector<Folder> folders;
        std::string refused;   // the folder the box names; "" when the item goes to the trash
    } cases[] = {
        {"the home trash's files", false, {{"data/Trash/files", 0700, true}}, "data/Trash/files"},
        {"the volume's .Trash-uid", true, {{".Trash-" + uid, 0700, true}}, ".Trash-" + uid},
        {"both of the volume's trashes",
         true,
         {{".Trash", 01777, false}, {".Trash/" + uid, 0700, true}, {".Trash-" + uid, 0700, true}},
         ".Trash-" + uid},
        {"the volume's .Trash/uid alone", true, {{".Trash", 01777, false}, {".Trash/" + uid, 0700, true}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pmtest::TempTree t;
        // Volume cases put the item in a folder that the child mounts a tmpfs over. The other
        // cases use the tree's root, beside the home trash.
        const std::string top = c.volume ? t.folder("volume") : t.root(), item = top + "/a.jpg";
        // Every mount and ownership change happens in a forked child, which reports one line back
        // to the parent.
        pmtest::ChildProcess child([&](int report) {
            // When a namespace or a mount is refused, the child reports "skip" with the reason,
            // and the parent skips the case.
            if (c.volume && (!ownMountNamespace() || ::mount("pm-test", top.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0)) {
                pmtest::ChildProcess::report(report, std::string("skip ") + std::strerror(errno) + "\n");
                return 0;
            }
            ::setenv("XDG_DATA_HOME", t.path("data").c_str(), 1);
            for (const Folder& f : c.folders) {
                const std::string path = top + "/" + f.path;
                std::filesystem::create_directories(path);
                // The folders are made and given their modes, and the foreign ones are handed to
                // the other user, all before the item exists.
                if (::chmod(path.c_str(), f.mode) != 0 ||
                    (f.foreign && ::chown(path.c_str(), pmtest::kOtherUser, pmtest::kOtherUser) != 0)) {
                    pmtest::ChildProcess::report(report, std::string("skip ") + std::strerror(errno) + "\n");
                    return 0;
                }
            }
            std::ofstream(item) << "A";
            // Something earlier leaves an error number behind that must not stand for the reason.
            errno = ENOENT;
            Answers answers({IDYES});
            const int result = run(FO_DELETE, {item}, "");
            std::string line = "result " + std::to_string(result) + ", kept " + (exists(item) ? "yes" : "no");
            // Box 0 is the trash question, so only the boxes after it, the errors, go into the
            // reported line.
            for (std::size_t i = 1; i < answers.boxes.size(); ++i)
                line += ", box " + answers.boxes[i];
            pmtest::ChildProcess::report(report, line + "\n");
            return 0;
        });
        const std::string line = reportedLine(child, 20000);
        if (line.rfind("skip", 0) == 0)
            GTEST_SKIP() << "no volume of the test's own: " << line;
        // In the last case, the sticky .Trash is usable and only its uid subfolder is foreign. The
        // item is still expected to leave.
        if (c.refused.empty())
            EXPECT_EQ(line, "result 0, kept no");
        else
            EXPECT_EQ(line, "result " + std::to_string(DE_ERROR) + ", kept yes, box \"" + item +
                                "\" could not be moved to the trash: The trash folder \"" + top + "/" + c.refused +
                                "\" belongs to another user");
    }
}

TEST(FileOperation, TheReplaceQuestion)
{
    const struct {
        std::deque<int> answers;
        std::vector<std::string> expected;   // the targets' contents afterwards
        int result;
        std::size_t questions;
    } cases[] = {
        {{IDNO, IDNO}, {"old1", "old2"}, 0, 2},
        {{IDYES, IDNO}, {"new1", "old2"}, 0, 2},
        {{IDYESTOALL}, {"new1", "new2"}, 0, 1},
        {{IDCANCEL}, {"old1", "old2"}, DE_CANCELLED, 1},
    };
    for (const auto& c : cases) {
        pmtest::TempTree t;
        const std::string s1 = t.file("src/1.jpg", "new1"), s2 = t.file("src/2.jpg", "new2");
        t.file("dst/1.jpg", "old1");
        t.file("dst/2.jpg", "old2");
        Answers answers(c.answers);
        bool aborted = false;
        EXPECT_EQ(run(FO_COPY, {s1, s2}, t.path("dst"), &aborted), c.result);
        EXPECT_EQ(aborted, c.result == DE_CANCELLED);
        EXPECT_EQ((std::vector<std::string>{t.read("dst/1.jpg"), t.read("dst/2.jpg")}), c.expected);
        EXPECT_EQ(answers.boxes.size(), c.questions);
        // The first question's low four bits hold the button set, which offers Yes, Yes to all, No
        // and Cancel.
        EXPECT_EQ(answers.flags.front() & 0xF, unsigned(MB_YESALLNOCANCEL));
        EXPECT_EQ(t.read("src/1.jpg"), "new1") << "a copy leaves the source";
    }
}

TEST(FileOperation, CopiesKeepTheirTimesAndMovesRename)
{
    pmtest::TempTree t;
    const std::string file = t.file("src/photo.jpg", "pixels"), folder = t.folder("src/album");
    t.file("src/album/inner.jpg", "inner");
    // The time is set to a fixed second count, so the copy's modification time can be checked
    // against it.
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
    Answers none({});
    EXPECT_EQ(run(FO_COPY, {file, folder}, t.folder("copy")), 0);
    struct stat st;
    ASSERT_EQ(::stat(t.path("copy/photo.jpg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1000000000);
    EXPECT_EQ(t.read("copy/album/inner.jpg"), "inner");

    // An equal inode after the move means the file was renamed rather than copied.
    const ino_t before = inode(file);
    EXPECT_EQ(run(FO_MOVE, {file, folder}, t.folder("moved")), 0);
    EXPECT_EQ(inode(t.path("moved/photo.jpg")), before) << "within one file system a move renames";
    EXPECT_FALSE(exists(file) || exists(folder));
    EXPECT_EQ(t.read("moved/album/inner.jpg"), "inner");
    EXPECT_TRUE(none.boxes.empty());

    // A folder never goes into itself.
    EXPECT_EQ(run(FO_MOVE, {t.path("moved/album")}, t.folder("moved/album/sub")), DE_ERROR);
    // The refused move leaves the folder's content in place, and its error box is the first box of
    // the test.
    EXPECT_TRUE(exists(t.path("moved/album/inner.jpg")));
    EXPECT_EQ(none.boxes.size(), 1u);
}

TEST(FileOperation, AFolderNeverGoesIntoItselfThroughALink)
{
    const struct {
        unsigned function;
        const char* link;   // where the link in the tree's top points, below the folder "album"
    } cases[] = {
        {FO_COPY, "album/sub"},
        {FO_COPY, "album"},
        {FO_MOVE, "album/sub/deeper"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        pmtest::TempTree t;
        t.file("album/a.jpg", "A");
        t.folder("album/sub/deeper");
        // The shortcut at the tree's top leads to album or below it. Copying or moving album into
        // it would put album inside itself.
        ASSERT_EQ(::symlink(t.path(c.link).c_str(), t.path("shortcut").c_str()), 0);
        const std::vector<std::string> before = listing(t.root());
        Answers answers({});
        // The operation is refused before anything is written: the listing stays equal, and a
        // single box gives the reason.
        EXPECT_EQ(run(c.function, {t.path("album")}, t.path("shortcut")), DE_ERROR);
        EXPECT_EQ(listing(t.root()), before) << "nothing is written";
        ASSERT_EQ(answers.boxes.size(), 1u);
        EXPECT_NE(answers.boxes[0].find("A folder cannot go into itself"), std::string::npos) << answers.boxes[0];
    }
    // A link that leads elsewhere takes the folder.
    pmtest::TempTree t;
    t.file("album/a.jpg", "A");
    t.folder("elsewhere");
    // A link to a folder outside album is followed, and the copy lands in that folder.
    ASSERT_EQ(::symlink(t.path("elsewhere").c_str(), t.path("shortcut").c_str()), 0);
    Answers none({});
    EXPECT_EQ(run(FO_COPY, {t.path("album")}, t.path("shortcut")), 0);
    EXPECT_EQ(t.read("elsewhere/album/a.jpg"), "A");
}

// A bind mount shows a folder of the item at another place, on the same device: the target's own
// folders never lead back to the item, yet the target is the item's subfolder. Each run is in a
// child with a mount namespace of its own.
TEST(FileOperation, AFolderNeverGoesIntoItselfThroughABindMount)
{
    const struct {
        unsigned function;
        const char* mounted;   // what is mounted on "mnt"
        const char* target;    // the target folder, below the tree's top
        bool refused;
    } cases[] = {
        {FO_COPY, "album/sub", "mnt", true},
        {FO_MOVE, "album/sub", "mnt", true},
        {FO_COPY, "album/sub", "mnt/deeper", true},
        {FO_COPY, "elsewhere", "mnt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.function == FO_COPY ? "copy into " : "move into ") + c.target + " of " + c.mounted);
        pmtest::TempTree t;
        t.file("album/a.jpg", "A");
        t.folder("album/sub/deeper");
        t.folder("elsewhere");
        t.folder("mnt");
        const std::vector<std::string> before = listing(t.root());
        pmtest::ChildProcess child([&](int report) {
            // In the child's own namespace, the bind mount makes mnt the same folder as album/sub
            // without any link. The elsewhere case is the control that must succeed.
            if (!ownMountNamespace() || ::mount(t.path(c.mounted).c_str(), t.path("mnt").c_str(), nullptr, MS_BIND, nullptr) != 0) {
                pmtest::ChildProcess::report(report, std::string("skip ") + std::strerror(errno) + "\n");
                return 0;
            }
            Answers answers({});
            const int result = run(c.function, {t.path("album")}, t.path(c.target));
            ::umount2(t.path("mnt").c_str(), MNT_DETACH);
            std::string line = "result " + std::to_string(result) + ", unchanged " + (listing(t.root()) == before ? "yes" : "no");
            for (const std::string& box : answers.boxes)
                line += ", box " + box;
            pmtest::ChildProcess::report(report, line + "\n");
            return 0;
        });
        const std::string line = reportedLine(child, 20000);
        if (line.rfind("skip", 0) == 0)
            GTEST_SKIP() << "no mount namespace of the test's own: " << line;
        if (c.refused)
            EXPECT_EQ(line, "result " + std::to_string(DE_ERROR) + ", unchanged yes, box \"" + t.path("album") +
                                "\" could not be " + (c.function == FO_COPY ? "copied" : "moved") +
                                ": A folder cannot go into itself");
        else
            EXPECT_TRUE(line == "result 0, unchanged no" && t.read("elsewhere/album/a.jpg") == "A") << line;
    }
}

TEST(FileOperation, AMoveToAnotherFileSystemKeepsWhatWasNotMovedWhole)
{
    pmtest::TempTree t;
    const std::string src = t.folder("src"), dst = t.folder("dst");
    // While split lives, renames between src and dst fail with EXDEV, so the move must copy and
    // then remove.
    TwoFileSystems split(src, dst);
    moveAcrossFileSystems(src, dst);
}

TEST(FileOperation, AMoveToARealSecondFileSystemKeepsWhatWasNotMovedWhole)
{
    TmpfsMount tmpfs;
    if (!tmpfs.mounted())
        GTEST_SKIP() << "the machine does not let this test mount a tmpfs";
    pmtest::TempTree t;
    moveAcrossFileSystems(t.folder("src"), tmpfs.path());
}

TEST(FileOperation, AcrossFileSystemsAMoveCopiesThenRemoves)
{
    pmtest::TempTree t;
    struct stat a, b;
    // The test needs the tree and /dev/shm on different devices, with /dev/shm writable.
    if (::stat(t.root().c_str(), &a) != 0 || ::stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second writable file system";
    std::string other = "/dev/shm/pm-move-XXXXXX";
    ASSERT_TRUE(::mkdtemp(other.data()));
    const std::string file = t.file("photo.jpg", "pixels");
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, file.c_str(), old, 0);
    Answers none({});
    EXPECT_EQ(run(FO_MOVE, {file}, other), 0);
    EXPECT_FALSE(exists(file));
    struct stat st;
    ASSERT_EQ(::stat((other + "/photo.jpg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1000000000);
    ::unlink((other + "/photo.jpg").c_str());
    ::rmdir(other.c_str());
}

TEST(FileOperation, RenamingNeverReplaces)
{
    pmtest::TempTree t;
    const std::string a = t.file("a.jpg", "A"), b = t.file("b.jpg", "B");
    // renameNoReplace refuses an existing target and leaves both files untouched.
    EXPECT_FALSE(renameNoReplace(a, b));
    EXPECT_EQ(t.read("a.jpg"), "A");
    EXPECT_EQ(t.read("b.jpg"), "B");
    EXPECT_TRUE(renameNoReplace(a, t.path("c.jpg")));
    EXPECT_EQ(t.read("c.jpg"), "A");
    const struct {
        const char* name;
        bool valid;
    } names[] = {{"", false}, {".", false}, {"..", false}, {"a/b", false}, {"..a", true}, {"x y.jpg", true}};
    // Empty names, . and .., and names with a slash are invalid. A name that only starts with dots
    // or holds spaces is valid.
    for (const auto& n : names)
        EXPECT_EQ(isValidFileName(n.name), n.valid) << n.name;
}

TEST(FileOperation, ProgressShowsAfterOneSecondAndCancels)
{
    pmtest::TempTree t;
    std::vector<std::string> sources;
    for (int i = 0; i < 5; ++i)
        sources.push_back(t.file("src/" + std::to_string(i) + ".jpg", "x"));
    pmtest::TestClock clock;
    std::vector<bool> shown;
    // Each call moves the clock 400 ms and cancels once index reaches 3. The calls come at 0, 400,
    // 800 and 1200 ms, so only the fourth, past one second, is shown.
    auto previous = setFileOperationProgressHook([&](const FileOperationProgress& p) {
        shown.push_back(p.shown);
        EXPECT_EQ(p.total, 5u);
        clock.advance(400);
        return p.index < 3;
    });
    Answers none({});
    bool aborted = false;
    EXPECT_EQ(run(FO_COPY, sources, t.folder("dst"), &aborted), DE_CANCELLED);
    // The previous hook is restored before the assertions below.
    setFileOperationProgressHook(previous);
    EXPECT_TRUE(aborted);
    EXPECT_EQ(shown, (std::vector<bool>{false, false, false, true}));
    // Items 0 to 2 were copied before the cancel.
    EXPECT_TRUE(exists(t.path("dst/2.jpg")));
    EXPECT_FALSE(exists(t.path("dst/3.jpg"))) << "the item whose step was cancelled is not done";
}
