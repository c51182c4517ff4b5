// The image browser offscreen on temporary folders: its first start and stored settings, opening
// with Enter, the status bar and context menu, describing, and the file commands (trash, rename,
// move, copy with the replace question, lossless turns) with the descriptions following the files.
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GIniFile.h"
#include "manage/browser/BatchRenameDialog.h"
#include "manage/browser/DescriptionDialog.h"
#include "manage/browser/ImageBrowser.h"
#include "manage/print/TLayoutPrint.h"
#include "platform/vcl/Printers.h"
#include "ui/TImageSelector.h"
#include "platform/vcl/ComCtrls.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/InputEvents.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ShellFolders.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win32/MessageBox.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "libs/GUI/NumberEdit.h"
#include "tests/support/TestClock.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/controls/BrowseFixtures.h"
#include "ui/Config.h"
#include "ui/MainWindowServices.h"
#include "ui/TSlideshowWindow.h"
#include "ui/controls/Descriptions.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using pmwin32::MessageBoxRequest;

// Answers message boxes from a list (IDOK when it runs out) and records their texts.
class Answers {
public:
    explicit Answers(std::deque<int> answers = {}) : answers_(std::move(answers))
    {
        previous_ = pmwin32::setMessageBoxHook([this](const MessageBoxRequest& r) {
            texts.push_back(r.text);
            if (answers_.empty())
                return int(pmwin32::IDOK);
            const int a = answers_.front();
            answers_.pop_front();
            return a;
        });
    }
    ~Answers() { pmwin32::setMessageBoxHook(previous_); }
    std::vector<std::string> texts;

private:
    std::deque<int> answers_;
    pmwin32::MessageBoxHook previous_;
};

// The folder chooser answers a folder of the test's.
class ChosenFolder {
public:
    explicit ChosenFolder(std::string folder)
    {
        previous_ = pmwin32::setFolderChooserHook([folder](const pmwin32::BROWSEINFOA&) { return std::optional<std::string>(folder); });
    }
    ~ChosenFolder() { pmwin32::setFolderChooserHook(previous_); }

private:
    pmwin32::FolderChooserHook previous_;
};

class ImageBrowserTest : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        guiContext().userIniPath = GFileName(t.path("user.ini").c_str());
        home = std::make_unique<pmtest::TempHome>(t.folder("home"));
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            oldData = old;
        ::setenv("XDG_DATA_HOME", t.folder("data").c_str(), 1);
        mainWindowServices().openImageFile = [this](const std::string& path) {
            opened.push_back(path);
            return true;
        };
    }
    void TearDown() override
    {
        mainWindowServices() = MainWindowServices();
        guiContext().userIniPath = GFileName("");
        ::setenv("XDG_DATA_HOME", oldData.c_str(), 1);
    }

    std::unique_ptr<TImageBrowser> open(const std::string& folder = {})
    {
        auto b = std::make_unique<TImageBrowser>(nullptr);
        b->SetViewMode(0);
        b->Show();
        if (!folder.empty())
            b->SetFolder(GFileName(folder.c_str()));
        QCoreApplication::processEvents();
        return b;
    }
    void savePicture(const std::string& path, int w, int h, int format)
    {
        PM::Picture p(GSize(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p.background()->pixMap()->row(y)[x] = 0xFF000000u | std::uint32_t(x * 255 / w) << 16 | std::uint32_t(y * 255 / h) << 8 | 40u;
        ASSERT_EQ(loaderSrv().save(path.c_str(), p, format, nullptr), kLoadDone);
    }
    std::unique_ptr<PM::Picture> load(const std::string& path)
    {
        PM::Picture* p = nullptr;
        if (loaderSrv().load(path.c_str(), p, 3, false, false, nullptr) != kLoadDone)
            return nullptr;
        return std::unique_ptr<PM::Picture>(p);
    }
    // The list's item of a name; null when not listed.
    TListItem* itemOf(TImageBrowser& b, const std::string& name)
    {
        for (int i = 0; i < b.FileViewer()->Count(); ++i)
            if (b.FileViewer()->DescOf(b.FileViewer()->Item(i))->name == name)
                return b.FileViewer()->Item(i);
        return nullptr;
    }
    // Selects the names with clicks through the window, Ctrl held after the first.
    void select(TImageBrowser& b, const std::vector<std::string>& names)
    {
        bool first = true;
        for (const std::string& name : names) {
            TListItem* item = itemOf(b, name);
            ASSERT_NE(item, nullptr) << name;
            const TRect r = item->DisplayRect(drLabel);
            pmtest::mouseClick(*b.FileViewer(), TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), Qt::LeftButton,
                               first ? Qt::NoModifier : Qt::ControlModifier);
            first = false;
        }
    }
    std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // The next batch-renaming dialog is given the template and OK.
    void renameWith(const char* templ)
    {
        whenModal(
            [templ] {
                TBatchrenaming* d = TBatchrenaming::current();
                ASSERT_NE(d, nullptr);
                pmtest::typeAndLeave(*d->TemplateEdit(), templ);
                click(d->OkButton());
            },
            [] { return TBatchrenaming::current() && TBatchrenaming::current()->ModalResult() == mrNone; });
    }
    // The album tree's node of a name in the albums folder; null when none.
    static TTreeNode* albumNode(TImageBrowser& b, const std::string& name)
    {
        TAlbumTree& tree = *b.AlbumTree();
        for (TTreeNode* c = tree.GetFirstNode()->getFirstChild(); c; c = c->getNextSibling())
            if (c->Text == name)
                return c;
        return nullptr;
    }
    static TPoint centreOf(TImageBrowser& b, TTreeNode* node)
    {
        const TRect r = b.AlbumTree()->NodeRect(node, true);
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // A click on the album's row in the tree, as the user chooses it.
    static void chooseAlbum(TImageBrowser& b, const std::string& name)
    {
        TTreeNode* node = albumNode(b, name);
        ASSERT_NE(node, nullptr) << name;
        pmtest::mouseClick(*b.AlbumTree(), centreOf(b, node));
        ASSERT_EQ(b.AlbumTree()->SelectedPath(), albumsFolder() + name);
    }
    static std::string albumLines(const std::string& folder, const std::vector<std::string>& names)
    {
        std::string text;
        for (const std::string& name : names)
            text += "\"" + folder + "/" + name + "\"\r\n";
        return text;
    }

    pmtest::TempTree t;
    std::unique_ptr<pmtest::TempHome> home;
    std::string oldData;
    std::vector<std::string> opened;
};

// The albums folder belongs to the build: a test removes the albums it makes, before and after.
struct TidyAlbums {
    explicit TidyAlbums(std::vector<std::string> n) : names(std::move(n)) { clear(); }
    ~TidyAlbums() { clear(); }
    void clear()
    {
        for (const std::string& name : names) {
            ::chmod((albumsFolder() + name).c_str(), 0600);
            std::filesystem::remove(albumsFolder() + name);
        }
    }
    std::vector<std::string> names;
};

} // namespace

TEST_F(ImageBrowserTest, FirstStartAndStoredSettings)
{
    {
        auto b = open();
        EXPECT_EQ(b->ViewMode(), 0);
    }
    {
        // Nothing stored: thumbnails, all columns, folders, pictures and hidden files, no sorting,
        // the forward order checked, which runs from the smallest up and is labelled so.
        std::remove(t.path("user.ini").c_str());
        TImageBrowser b(nullptr);
        EXPECT_EQ(b.ViewMode(), 4);
        EXPECT_EQ(b.FileViewer()->TypeFilter(), 7);
        EXPECT_EQ(b.FileViewer()->SortCat(), scrNone);
        EXPECT_TRUE(b.FileViewer()->SortForward());
        EXPECT_TRUE(b.FileViewer()->CVisible_Size() && b.FileViewer()->CVisible_Type() && b.FileViewer()->CVisible_Date() &&
                    b.FileViewer()->CVisible_Media() && b.FileViewer()->CVisible_Desc());
        EXPECT_TRUE(b.MenuItem("SortDesItem")->Checked);
        EXPECT_EQ(b.MenuItem("SortDesItem")->Caption, "Ascending");
        EXPECT_EQ(b.MenuItem("SortAscItem")->Caption, "Descending");
        EXPECT_TRUE(b.MenuItem("FilterPicsItem")->Checked && b.MenuItem("FilterDirsItem")->Checked &&
                    b.MenuItem("FilterHiddenItem")->Checked);
        EXPECT_FALSE(b.MenuItem("FilterOtherItem")->Checked);
        EXPECT_TRUE(b.MenuItem("SortNoneItem")->Checked);
    }
    // What the browser wrote at its end.
    GIniFile ini(GFileName(t.path("user.ini").c_str()));
    EXPECT_EQ(ini.readInt("ImageBrowser", "ViewStyle", -1), 4);
    EXPECT_EQ(ini.readInt("ImageBrowser", "Columns", -1), 31);
    EXPECT_EQ(ini.readInt("ImageBrowser", "Filter", -1), 7);

    const struct {
        int stored;
        GFileSortCriterion criterion;
    } sorts[] = {{12, scrDesc}, {-3, scrNone}, {266, scrDesc}, {4, scrDate}};
    for (const auto& s : sorts) {
        ini.writeInt("ImageBrowser", "SortBy", s.stored);
        ini.writeInt("ImageBrowser", "Columns", 5);
        ini.writeInt("ImageBrowser", "ViewStyle", 9);
        TImageBrowser b(nullptr);
        EXPECT_EQ(b.FileViewer()->SortCat(), s.criterion) << s.stored;
        EXPECT_TRUE(b.MenuItem(s.criterion == scrDesc ? "SortDescItem" : s.criterion == scrDate ? "SortDateItem" : "SortNoneItem")->Checked);
        EXPECT_TRUE(b.FileViewer()->CVisible_Size() && b.FileViewer()->CVisible_Date());
        EXPECT_FALSE(b.FileViewer()->CVisible_Type() || b.FileViewer()->CVisible_Media() || b.FileViewer()->CVisible_Desc());
        EXPECT_EQ(b.ViewMode(), 3) << "an unknown code leaves the view as made";
    }
}

TEST_F(ImageBrowserTest, EnterOpensPicturesInListOrderAndThenEntersAFolder)
{
    const std::string folder = t.folder("pics");
    savePicture(folder + "/a.jpg", 8, 8, GFormat::JPG);
    savePicture(folder + "/b.png", 8, 8, GFormat::PNG);
    t.folder("pics/c");
    t.file("pics/c/inside.txt", "x");
    t.folder("pics/d");
    auto b = open(folder);
    ASSERT_EQ(b->DirTree()->SelectedPath(), folder + "/");
    b->FileViewer()->SetSortCat(scrName);
    b->FileViewer()->SetSortForward(false);   // folders first, then b.png, a.jpg
    EXPECT_EQ(b->FileViewer()->DescOf(b->FileViewer()->Item(0))->name, "d");

    // Pictures first in list order: both open, then the folder is entered.
    b->FileViewer()->SetSortForward(true);
    select(*b, {"b.png", "a.jpg", "c"});
    EXPECT_EQ(b->FileViewer()->SelCount(), 3);
    EXPECT_TRUE(b->ToolButton(TImageBrowser::OpenButton)->isEnabled() == false) << "a mixed selection of several opens nothing by button";
    pmtest::keyClick(*b->FileViewer(), Qt::Key_Return);
    EXPECT_EQ(opened, (std::vector<std::string>{folder + "/a.jpg", folder + "/b.png"}));
    EXPECT_EQ(b->DirTree()->SelectedPath(), folder + "/c/");
    EXPECT_EQ(b->GetCaption(), GString(("Browser -- Folder: " + folder + "/c").c_str()));

    // A folder first in list order: only the folder is entered.
    opened.clear();
    b->SetFolder(GFileName(folder.c_str()));
    b->FileViewer()->SetSortForward(false);
    select(*b, {"d", "a.jpg"});
    pmtest::keyClick(*b->FileViewer(), Qt::Key_Return);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(b->DirTree()->SelectedPath(), folder + "/d/");
    EXPECT_EQ(b->StatusBar()->Panels[0].Text, "0 object(s)");
}

TEST_F(ImageBrowserTest, StatusBarButtonsAndContextMenu)
{
    const std::string folder = t.folder("pics");
    for (int i = 0; i < 10; ++i)
        savePicture(folder + "/p" + std::to_string(i) + ".png", 4, 4, GFormat::PNG);
    savePicture(folder + "/j.jpg", 16, 16, GFormat::JPG);
    t.folder("pics/sub");
    t.folder("pics/sub2");
    t.file("pics/notes.txt", "not listed by default");
    auto b = open(folder);
    EXPECT_EQ(b->FileViewer()->Count(), 13);
    // A click below the items (above the sideways scroll bar, when it shows) clears the selection.
    const TScrollBar* sideways = b->FileViewer()->HorzScrollBar();
    pmtest::mouseClick(*b->FileViewer(),
                       TPoint(90, b->FileViewer()->Height() - (sideways->Visible() ? sideways->Height() : 0) - 5));
    EXPECT_EQ(b->StatusBar()->Panels[0].Text, "13 object(s)");
    select(*b, {"p1.png", "p2.png", "p3.png"});
    EXPECT_EQ(b->StatusBar()->Panels[0].Text, "3 object(s) selected");
    EXPECT_EQ(b->StatusBar()->Panels[3].Width, 0) << "no details for several";

    // Nothing selected: the menu shows what works on the folder.
    b->FileViewer()->ClearSelection();
    b->ThumbMenuPopup();
    std::vector<std::string> shown;
    for (int i = 0; i < b->ThumbMenu().Items()->Count(); ++i) {
        TMenuItem* item = b->ThumbMenu().Items()->Items(i);
        if (item->Visible && !item->IsLine())
            shown.push_back(item->Caption);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Slideshow", "Paste", "Copy", "Update", "View", "Sorting", "Filter", "Columns"}));
    EXPECT_FALSE(b->MenuItem("ClipboardCopyItem")->Enabled);

    // One folder opens, two do not; a PNG among JPEGs stops the lossless turns.
    select(*b, {"sub"});
    EXPECT_TRUE(b->ToolButton(TImageBrowser::OpenButton)->isEnabled());
    b->ThumbMenuPopup();
    EXPECT_TRUE(b->MenuItem("OpenItem")->Enabled);
    select(*b, {"sub", "sub2"});
    EXPECT_FALSE(b->ToolButton(TImageBrowser::OpenButton)->isEnabled());
    b->ThumbMenuPopup();
    EXPECT_FALSE(b->MenuItem("OpenItem")->Enabled);
    select(*b, {"j.jpg"});
    b->ThumbMenuPopup();
    EXPECT_TRUE(b->MenuItem("JPEGTrafoItem")->Enabled);
    EXPECT_NE(b->StatusBar()->Panels[3].Text.find("16x16x16M"), std::string::npos);
    select(*b, {"j.jpg", "p0.png"});
    b->ThumbMenuPopup();
    EXPECT_FALSE(b->MenuItem("JPEGTrafoItem")->Enabled);

    // A click on a column header moves the sort menu's marks.
    b->FileViewer()->SetSortCat(scrFileSize);
    EXPECT_TRUE(b->MenuItem("SortFilesizeItem")->Checked);
    EXPECT_FALSE(b->MenuItem("SortNoneItem")->Checked);
}

TEST_F(ImageBrowserTest, DescribingAFileKeepsItsText)
{
    const std::string folder = t.folder("pics");
    savePicture(folder + "/my pic.png", 4, 4, GFormat::PNG);
    auto b = open(folder);
    select(*b, {"my pic.png"});
    TDescriptionDialog* seen = nullptr;
    whenModal([&] {
        seen = TDescriptionDialog::current();
        ASSERT_NE(seen, nullptr);
        seen->Memo()->SetText("line one\nline two");
        click(seen->OkButton());
    });
    b->DescribeItemClick();
    EXPECT_EQ(read(folder + "/descript.ion"), "\"my pic.png\" line one line two\r\n");
    EXPECT_EQ(b->FileViewer()->DescOf(itemOf(*b, "my pic.png"))->descriptionText(), "line one line two");
}

TEST_F(ImageBrowserTest, TheDescriptionDialogOpensWithTheTextSelectedInItsMemo)
{
    // Describe... from the list's context menu: what the user types at once replaces the old text,
    // through the dialog's window, and OK stores it.
    const std::string folder = t.folder("pics");
    savePicture(folder + "/a.png", 4, 4, GFormat::PNG);
    {
        std::ofstream out(folder + "/descript.ion", std::ios::binary);
        out << "a.png old text\r\n";
    }
    auto b = open(folder);
    select(*b, {"a.png"});
    ASSERT_EQ(b->FileViewer()->DescOf(itemOf(*b, "a.png"))->descriptionText(), "old text");
    auto previousHook = pmvcl::setPopupMenuHook([&b](TMenuItem&, TPoint) { return b->MenuItem("DescribeItem"); });
    std::string shown;
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, &shown] {
        TDescriptionDialog* d = TDescriptionDialog::current();
        if (!d || !d->Widget()->isActiveWindow())
            return;
        poll->stop();
        poll->deleteLater();
        shown = d->GetText().c_str();
        type(*d, "new");
        click(d->OkButton());
        if (d->ModalResult() == mrNone) {
            ADD_FAILURE() << "the dialog stayed open";
            d->CancelClick();
        }
    });
    poll->start(1);
    const TRect r = itemOf(*b, "a.png")->DisplayRect(drLabel);
    pmtest::mouseClick(*b->FileViewer(), TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), Qt::RightButton);
    pmvcl::setPopupMenuHook(previousHook);
    EXPECT_EQ(shown, "old text");
    EXPECT_EQ(read(folder + "/descript.ion"), "a.png new\r\n");
    EXPECT_EQ(b->FileViewer()->DescOf(itemOf(*b, "a.png"))->descriptionText(), "new");
}

TEST_F(ImageBrowserTest, TrashRenameMoveAndCopy)
{
    const std::string folder = t.folder("pics"), other = t.folder("other");
    savePicture(folder + "/a.png", 4, 4, GFormat::PNG);
    savePicture(folder + "/b.png", 4, 4, GFormat::PNG);
    savePicture(folder + "/c.png", 4, 4, GFormat::PNG);
    savePicture(folder + "/gone.png", 4, 4, GFormat::PNG);
    auto b = open(folder);
    ASSERT_TRUE(sharedDescriptions);
    ASSERT_TRUE(sharedDescriptions->set(folder + "/a.png", "first"));
    ASSERT_TRUE(sharedDescriptions->set(folder + "/gone.png", "goes"));

    // The Delete key: one question, then the trash; the description goes with the file.
    {
        Answers answers({pmwin32::IDYES});
        select(*b, {"gone.png"});
        pmtest::keyClick(*b->FileViewer(), Qt::Key_Delete);
        EXPECT_EQ(answers.texts, (std::vector<std::string>{"Move 1 item to the trash?"}));
    }
    EXPECT_FALSE(itemOf(*b, "gone.png"));
    EXPECT_EQ(read(t.path("data/Trash/files/gone.png")).substr(1, 3), "PNG");
    EXPECT_NE(read(t.path("data/Trash/info/gone.png.trashinfo")).find("Path=" + folder + "/gone.png\n"), std::string::npos);
    EXPECT_EQ(read(folder + "/descript.ion"), "a.png first\r\n");

    // Renaming onto an existing name fails; both files stay.
    {
        Answers answers;
        EXPECT_FALSE(b->RenameListItem(itemOf(*b, "a.png"), "b.png"));
        EXPECT_FALSE(b->RenameListItem(itemOf(*b, "a.png"), "x/y.png"));
        EXPECT_EQ(answers.texts.size(), 2u);
    }
    EXPECT_EQ(read(folder + "/a.png").substr(1, 3), "PNG");
    EXPECT_TRUE(itemOf(*b, "a.png") && itemOf(*b, "b.png"));
    // Renamed in place, the description follows.
    select(*b, {"a.png"});
    b->RenameItemClick();
    ASSERT_TRUE(b->FileViewer()->IsEditing());
    for (Qt::Key k : {Qt::Key_Z, Qt::Key_Period, Qt::Key_P, Qt::Key_N, Qt::Key_G})
        pmtest::keyClick(*b->FileViewer(), k);
    pmtest::keyClick(*b->FileViewer(), Qt::Key_Return);
    struct stat st;
    EXPECT_EQ(::stat((folder + "/z.png").c_str(), &st), 0);
    EXPECT_TRUE(itemOf(*b, "z.png"));
    EXPECT_EQ(read(folder + "/descript.ion"), "z.png first\r\n");

    // Moved to another folder, the description goes along.
    {
        ChosenFolder chosen(other);
        select(*b, {"z.png"});
        b->MoveToItemClick();
    }
    EXPECT_EQ(::stat((other + "/z.png").c_str(), &st), 0);
    EXPECT_NE(::stat((folder + "/z.png").c_str(), &st), 0);
    EXPECT_EQ(read(other + "/descript.ion"), "z.png first\r\n");
    EXPECT_NE(::stat((folder + "/descript.ion").c_str(), &st), 0) << "its last description gone, the folder's file goes";

    // A copy onto an existing file answered No keeps the target's bytes.
    {
        b->SetFolder(GFileName(folder.c_str()));
        std::ofstream(other + "/b.png", std::ios::binary) << "target bytes";
        ChosenFolder chosen(other);
        Answers answers({pmwin32::IDNO});
        select(*b, {"b.png"});
        b->CopyToItemClick();
        EXPECT_EQ(answers.texts.size(), 1u);
    }
    EXPECT_EQ(read(other + "/b.png"), "target bytes");
    EXPECT_EQ(read(folder + "/b.png").substr(1, 3), "PNG");
}

TEST_F(ImageBrowserTest, ALosslessTurnEqualsTheTurnedDecode)
{
    const std::string folder = t.folder("pics");
    savePicture(folder + "/turn.jpg", 32, 16, GFormat::JPG);
    auto before = load(folder + "/turn.jpg");
    ASSERT_TRUE(before);
    auto b = open(folder);
    select(*b, {"turn.jpg"});
    b->JpegTransformClick(5);
    auto after = load(folder + "/turn.jpg");
    ASSERT_TRUE(after);
    ASSERT_EQ(after->size(), GSize(16, 32));
    int worst = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x) {
            // Turned clockwise: the new (x, y) is the old (y, 15 - x).
            const std::uint32_t p = after->background()->pixMap()->row(y)[x];
            const std::uint32_t q = before->background()->pixMap()->row(15 - x)[y];
            for (int shift : {0, 8, 16})
                worst = std::max(worst, std::abs(int(p >> shift & 0xFF) - int(q >> shift & 0xFF)));
        }
    EXPECT_LE(worst, 3);
    FileDescBase* desc = b->FileViewer()->DescOf(itemOf(*b, "turn.jpg"));
    EXPECT_EQ(desc->mediaText().substr(0, 5), "16x32");
}

TEST_F(ImageBrowserTest, DraggingOntoAFolderMovesAndPastingCopiesIntoTheSelectedFolder)
{
    const std::string folder = t.folder("pics");
    savePicture(folder + "/a.png", 4, 4, GFormat::PNG);
    savePicture(folder + "/b.png", 4, 4, GFormat::PNG);
    t.folder("pics/sub");
    auto b = open(folder);
    ASSERT_TRUE(sharedDescriptions->set(folder + "/a.png", "dragged"));
    b->FileViewer()->SetSortCat(scrName);

    // A press on a.png, a move with the button held, a release over the folder.
    select(*b, {"a.png"});
    auto centre = [&](const char* name) {
        const TRect r = itemOf(*b, name)->DisplayRect(drLabel);
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    };
    const TPoint from = centre("a.png"), to = centre("sub");
    pmtest::mousePress(*b->FileViewer(), from);
    pmtest::mouseMove(*b->FileViewer(), TPoint(from.X + 10, from.Y));
    pmtest::mouseMove(*b->FileViewer(), to);
    pmtest::mouseRelease(*b->FileViewer(), to);
    struct stat st;
    EXPECT_EQ(::stat((folder + "/sub/a.png").c_str(), &st), 0) << "the same file system: moved";
    EXPECT_NE(::stat((folder + "/a.png").c_str(), &st), 0);
    EXPECT_FALSE(itemOf(*b, "a.png"));
    EXPECT_EQ(DescriptION().get(folder + "/sub/a.png"), "dragged");

    // Copied through the clipboard, pasted with the folder selected: into that folder.
    select(*b, {"b.png"});
    b->ClipboardCopyItemClick();
    select(*b, {"sub"});
    b->ThumbMenuPopup();
    EXPECT_TRUE(b->MenuItem("ClipboardInsertItem")->Enabled);
    b->ClipboardInsertItemClick();
    EXPECT_EQ(read(folder + "/sub/b.png"), read(folder + "/b.png"));
    EXPECT_TRUE(itemOf(*b, "b.png")) << "a paste copies";
}

TEST(BatchRenameNames, TemplateRunsNumberAndExtension)
{
    struct Case {
        const char *old, *templ;
        int number;
        const char* expected;
    } cases[] = {
        {"a.jpg", "Holiday ###", 7, "Holiday 007.jpg"},
        {"a.jpg", "IMG_##_#", 12, "IMG_12_12.jpg"},
        {"a.png", "Photo", 3, "Photo3.png"},
        {"a.png", "############", 5, "000000000005.png"},
        {"a.png", "##", 1234, "1234.png"},
        {"a.png", "", 0, "0.png"},
        {"noext", "x#", 2, "x2"},
        {"two.dots.tif", "#", 9, "9.tif"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TBatchrenaming::MakeName(c.old, c.templ, c.number), c.expected) << c.templ << " " << c.number;
}

// The browser's sequence renaming: the selection in list order numbered from the start, each file
// keeping its extension and its description; a refused name skips its number; Cancel renames nothing.
TEST_F(ImageBrowserTest, BatchRenamingRenamesTheSelectionInOrder)
{
    struct Case {
        const char* templ;
        const char* start;
        std::vector<std::string> expected; // the new names of a.png, b.png, c.png
    } cases[] = {
        {"Holiday ###", "7", {"Holiday 007.png", "Holiday 008.png", "Holiday 009.png"}},
        {"IMG_##_#", "12", {"IMG_12_12.png", "IMG_13_13.png", "IMG_14_14.png"}},
        {"", "0", {"0.png", "1.png", "2.png"}},
        {"####", "9999", {"9999.png", "10000.png", "10001.png"}},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        const std::string folder = t.folder("run" + std::to_string(k++));
        for (const char* name : {"a.png", "b.png", "c.png"})
            savePicture(folder + "/" + name, 4, 4, GFormat::PNG);
        auto b = open(folder);
        ASSERT_TRUE(sharedDescriptions);
        ASSERT_TRUE(sharedDescriptions->set(folder + "/b.png", "second"));
        select(*b, {"a.png", "b.png", "c.png"});
        std::vector<std::string> order;
        for (int i = 0; i < b->FileViewer()->Count(); ++i)
            order.push_back(b->FileViewer()->DescOf(b->FileViewer()->Item(i))->name);
        std::vector<std::string> preview;
        whenModal(
            [&] {
                TBatchrenaming* d = TBatchrenaming::current();
                ASSERT_NE(d, nullptr);
                EXPECT_EQ(d->Template(), "Name#");
                pmtest::typeAndLeave(*d->TemplateEdit(), c.templ);
                if (!*c.templ) {
                    // Typing nothing leaves the selected text: clear it with a key.
                    d->TemplateEdit()->SetFocus();
                    pmtest::keyClick(*d->TemplateEdit(), Qt::Key_A, Qt::ControlModifier);
                    pmtest::keyClick(*d->TemplateEdit(), Qt::Key_Delete);
                }
                pmtest::typeAndLeave(*d->StartEdit(), c.start);
                for (int i = 0; i < d->NamePreview()->Count(); ++i)
                    preview.push_back(d->NamePreview()->Item(i)->SubItems.at(0));
                click(d->OkButton());
            },
            [] { return TBatchrenaming::current() && TBatchrenaming::current()->ModalResult() == mrNone; });
        click(b->ToolButton(TImageBrowser::RenameButton));
        EXPECT_EQ(preview, c.expected);
        for (const std::string& name : c.expected)
            EXPECT_TRUE(itemOf(*b, name)) << name;
        for (const char* old : {"a.png", "b.png", "c.png"})
            EXPECT_FALSE(std::filesystem::exists(folder + "/" + old)) << old;
        // The numbers follow the list's order; b.png's description went with b.png.
        const std::size_t bAt = std::find(order.begin(), order.end(), "b.png") - order.begin();
        ASSERT_LT(bAt, c.expected.size());
        const std::string described = read(folder + "/descript.ion");
        EXPECT_NE(described.find(c.expected[bAt]), std::string::npos) << described;
        EXPECT_NE(described.find("second"), std::string::npos) << described;
        EXPECT_EQ(described.find("b.png"), std::string::npos) << described;
    }

    // A name already taken is refused: that file keeps its name and its number is skipped.
    {
        const std::string folder = t.folder("refused");
        for (const char* name : {"a.png", "b.png", "c.png", "N1.png"})
            savePicture(folder + "/" + name, 4, 4, GFormat::PNG);
        auto b = open(folder);
        select(*b, {"a.png", "b.png", "c.png"});
        Answers answers;
        renameWith("N#");
        std::vector<std::string> order;
        for (int i = 0; i < b->FileViewer()->Count(); ++i)
            if (b->FileViewer()->Item(i)->Selected())
                order.push_back(b->FileViewer()->DescOf(b->FileViewer()->Item(i))->name);
        ASSERT_EQ(order.size(), 3u);
        b->MenuItem("BatchrenameItem")->Click();
        // The second in list order would take the existing N1.png: it keeps its name.
        for (const std::string& name : {std::string("N0.png"), order[1], std::string("N1.png"), std::string("N2.png")})
            EXPECT_TRUE(std::filesystem::exists(folder + "/" + name)) << name;
        EXPECT_FALSE(std::filesystem::exists(folder + "/" + order[0]));
        EXPECT_FALSE(std::filesystem::exists(folder + "/" + order[2]));
        EXPECT_EQ(answers.texts.size(), 1u);
    }

    // Several clashes give one warning that names every refused name, not one box per file.
    {
        const std::string folder = t.folder("clashes");
        for (const char* name : {"a.png", "b.png", "c.png", "M0.png", "M2.png"})
            savePicture(folder + "/" + name, 4, 4, GFormat::PNG);
        auto b = open(folder);
        select(*b, {"a.png", "b.png", "c.png"});
        Answers answers;
        renameWith("M#");
        b->MenuItem("BatchrenameItem")->Click();
        ASSERT_EQ(answers.texts.size(), 1u);
        EXPECT_NE(answers.texts[0].find("M0.png"), std::string::npos) << answers.texts[0];
        EXPECT_NE(answers.texts[0].find("M2.png"), std::string::npos) << answers.texts[0];
        EXPECT_EQ(answers.texts[0].find("M1.png"), std::string::npos) << "M1.png was renamed";
        EXPECT_TRUE(std::filesystem::exists(folder + "/M1.png"));
    }

    // Cancel renames nothing.
    {
        const std::string folder = t.folder("cancelled");
        for (const char* name : {"a.png", "b.png"})
            savePicture(folder + "/" + name, 4, 4, GFormat::PNG);
        auto b = open(folder);
        select(*b, {"a.png", "b.png"});
        whenModal(
            [&] {
                TBatchrenaming* d = TBatchrenaming::current();
                ASSERT_NE(d, nullptr);
                pmtest::typeAndLeave(*d->TemplateEdit(), "Z#");
                // Two steps up on the arrows renumber the preview from 2.
                for (int i = 0; i < 2; ++i)
                    d->StartArrows()->Click(updUp);
                EXPECT_EQ(d->StartNumber(), 2);
                ASSERT_EQ(d->NamePreview()->Count(), 2);
                EXPECT_EQ(d->NamePreview()->Item(0)->SubItems.at(0), "Z2.png");
                click(d->CancelButton());
            },
            [] { return TBatchrenaming::current() && TBatchrenaming::current()->ModalResult() == mrNone; });
        click(b->ToolButton(TImageBrowser::RenameButton));
        for (const char* name : {"a.png", "b.png"})
            EXPECT_TRUE(std::filesystem::exists(folder + "/" + name)) << name;
        EXPECT_FALSE(std::filesystem::exists(folder + "/Z0.png"));
    }
}

// Characters a file name cannot hold become "_" as they are typed, the cursor staying in place;
// "*", "?" and "|" stay.
TEST_F(ImageBrowserTest, BatchRenamingCleansTheTemplateAsTyped)
{
    TBatchrenaming d(nullptr);
    d.Show();
    QCoreApplication::processEvents();
    TEdit& edit = *d.TemplateEdit();
    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"\xC3\xBC:", "__"},
        {"a<b>c\"d/e\\f", "a_b_c_d_e_f"},
        {"x*?|", "x*?|"},
    };
    for (const Case& c : cases) {
        edit.SetFocus();
        pmtest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        pmtest::keyClick(edit, Qt::Key_Delete);
        for (QChar ch : QString::fromUtf8(c.typed))
            QTest::sendKeyEvent(QTest::Click, pmtest::windowOf(edit), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        EXPECT_EQ(d.Template(), c.shown) << c.typed;
        EXPECT_EQ(edit.LineEdit()->cursorPosition(), int(std::string(c.shown).size())) << c.typed;
    }
    // A character typed in the middle keeps the cursor just after it.
    pmtest::keyClick(edit, Qt::Key_Home);
    pmtest::keyClick(edit, Qt::Key_Right);
    QTest::sendKeyEvent(QTest::Click, pmtest::windowOf(edit), Qt::Key_unknown, QString(":"), Qt::NoModifier);
    EXPECT_EQ(d.Template(), "x_*?|");
    EXPECT_EQ(edit.LineEdit()->cursorPosition(), 2);
}

TEST_F(ImageBrowserTest, SearchOpensTheChosenPicturesInTheOrderTheyWereChosen)
{
    const std::string folder = t.folder("found");
    for (const char* name : {"beach_a.png", "beach_b.png", "city.png"})
        savePicture(folder + "/" + name, 4, 4, GFormat::PNG);
    auto b = open(t.folder("elsewhere"));
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        whenModal(
            [&] {
                TImageSelector* s = TImageSelector::current();
                ASSERT_NE(s, nullptr);
                EXPECT_EQ(s->Pages()->ActivePageIndex(), 1) << "the search page comes first";
                pmtest::typeAndLeave(*s->NameBox(), "beach");
                pmtest::typeAndLeave(*s->FolderList(), folder.c_str());
                click(s->ButtonOf(TImageSelector::StartButton));
                ASSERT_EQ(s->SourceList()->Count(), 2);
                // b first, then a: the editor gets them in that order.
                for (const char* name : {"beach_b.png", "beach_a.png"})
                    for (int i = 0; i < s->SourceList()->Count(); ++i)
                        if (TListItem* item = s->SourceList()->Item(i); s->SourceList()->DescOf(item)->name == name) {
                            const TRect r = item->DisplayRect(drLabel);
                            pmtest::mouseClick(*s->SourceList(), TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
                            click(s->ButtonOf(TImageSelector::AddButton));
                        }
                click(s->ButtonOf(ok ? TImageSelector::OkButton : TImageSelector::CancelButton));
            },
            [] { return TImageSelector::current() && TImageSelector::current()->ModalResult() == mrNone; });
        click(b->ToolButton(TImageBrowser::SearchButton));
        EXPECT_EQ(opened, ok ? (std::vector<std::string>{folder + "/beach_b.png", folder + "/beach_a.png"})
                             : std::vector<std::string>{});
    }
}

TEST_F(ImageBrowserTest, AlbumsAreMadeFilledRenamedAndEmptiedOnTheAlbumTab)
{
    const std::string pics = t.folder("pics");
    for (const char* name : {"a.png", "b.png", "c.png"})
        savePicture(pics + "/" + name, 4, 4, GFormat::PNG);
    const std::string root = albumsFolder();
    ASSERT_FALSE(root.empty());
    // The albums folder belongs to the build: the test leaves it as it found it.
    struct Tidy {
        explicit Tidy(std::string r) : root(std::move(r)) { clear(); }
        ~Tidy() { clear(); }
        void clear()
        {
            for (const char* name : {"New album.plb", "New album (2).plb", "New album (3).plb", "Holiday.plb", "Mixed.plb"})
                std::filesystem::remove(root + name);
        }
        std::string root;
    } tidy(root);
    auto b = open(pics);
    TAlbumTree& tree = *b->AlbumTree();
    auto showTab = [&](int index) {
        const TRect r = b->TreePage()->TabRect(index);
        pmtest::mouseClick(*b->TreePage(), TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        ASSERT_EQ(b->AlbumMode(), index == 1);
    };
    auto albumFile = [&](const std::string& name) { return read(root + name); };
    // A click on the album's row in the tree, as the user chooses it.
    auto choose = [&](const std::string& name) {
        TTreeNode* node = nullptr;
        for (TTreeNode* c = tree.GetFirstNode()->getFirstChild(); c; c = c->getNextSibling())
            if (c->Text == name)
                node = c;
        ASSERT_NE(node, nullptr) << name;
        const TRect r = tree.NodeRect(node, true);
        pmtest::mouseClick(tree, TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        ASSERT_EQ(tree.SelectedPath(), root + name);
    };
    auto endEdit = [&] {
        if (tree.IsEditing())
            pmtest::keyClick(*tree.Editor().Edit(), Qt::Key_Escape);
    };

    showTab(1);
    EXPECT_EQ(std::string(b->GetCaption().c_str()), "Albums");
    EXPECT_FALSE(b->AlbumButtonOf(TImageBrowser::AddImgButton)->isEnabled()) << "no album open";
    // The root can be neither renamed nor deleted.
    b->AlbumTreePopupPopup();
    EXPECT_FALSE(b->MenuItem("ATDeleteItem")->Enabled);
    EXPECT_FALSE(b->MenuItem("ATRenameItem")->Enabled);

    // Two new albums in the root; the second, made with the first selected, lands beside it.
    click(b->AlbumButtonOf(TImageBrowser::NewAlbumButton));
    EXPECT_TRUE(tree.IsEditing()) << "the new name is ready to be typed over";
    endEdit();
    EXPECT_EQ(tree.SelectedPath(), root + "New album.plb");
    click(b->AlbumButtonOf(TImageBrowser::NewAlbumButton));
    endEdit();
    EXPECT_TRUE(std::filesystem::exists(root + "New album (2).plb"));
    EXPECT_EQ(std::string(b->GetCaption().c_str()), "Albums -- Album: New album (2).plb");

    // Filled from the folder tab with the album chosen...
    choose("New album.plb");
    showTab(0);
    select(*b, {"a.png", "b.png"});
    b->ThumbMenuPopup();
    ASSERT_TRUE(b->MenuItem("InsertInAlbumItem")->Visible);
    ASSERT_TRUE(b->MenuItem("InsertInAlbumItem")->Enabled);
    b->MenuItem("InsertInAlbumItem")->Click();
    EXPECT_TRUE(b->AlbumMode());
    EXPECT_EQ(b->FileViewer()->Count(), 2);
    // ... and through the selector.
    whenModal(
        [&] {
            TImageSelector* s = TImageSelector::current();
            ASSERT_NE(s, nullptr);
            s->ShowSearchPage();
            pmtest::typeAndLeave(*s->NameBox(), "c");
            pmtest::typeAndLeave(*s->FolderList(), pics.c_str());
            click(s->ButtonOf(TImageSelector::StartButton));
            click(s->ButtonOf(TImageSelector::AddAllButton));
            click(s->ButtonOf(TImageSelector::OkButton));
        },
        [] { return TImageSelector::current() && TImageSelector::current()->ModalResult() == mrNone; });
    ASSERT_TRUE(b->AlbumButtonOf(TImageBrowser::AddImgButton)->isEnabled());
    click(b->AlbumButtonOf(TImageBrowser::AddImgButton));
    EXPECT_EQ(b->FileViewer()->Count(), 3);

    // Renamed while open, then left for another node: its pictures are under the new name.
    b->ATRenameItemClick();
    ASSERT_TRUE(tree.IsEditing());
    tree.Editor().Edit()->SetText("Holiday.plb");
    pmtest::keyClick(*tree.Editor().Edit(), Qt::Key_Return);
    EXPECT_EQ(tree.SelectedPath(), root + "Holiday.plb");
    choose("New album (2).plb");
    const std::string holiday = albumFile("Holiday.plb");
    for (const char* name : {"a.png", "b.png", "c.png"})
        EXPECT_NE(holiday.find(pics + "/" + name), std::string::npos) << holiday;
    EXPECT_FALSE(std::filesystem::exists(root + "New album.plb"));

    // Delete on a picture takes it out of the album, and the file stays.
    choose("Holiday.plb");
    ASSERT_EQ(b->FileViewer()->Count(), 3);
    select(*b, {"a.png"});
    pmtest::keyClick(*b->FileViewer(), Qt::Key_Delete);
    EXPECT_EQ(b->FileViewer()->Count(), 2);
    EXPECT_TRUE(std::filesystem::exists(pics + "/a.png"));
    choose("New album (2).plb");
    EXPECT_EQ(albumFile("Holiday.plb").find(pics + "/a.png"), std::string::npos);

    // An entry whose file vanished from a folder that is there drops out; one on a volume that is
    // not there now is kept.
    const std::string away = "/pm-unmounted-volume/trip/d.png";
    std::ofstream(root + "Mixed.plb", std::ios::binary)
        << "\"" << pics << "/b.png\"\r\n\"" << pics << "/gone.png\"\r\n\"" << away << "\"\r\n";
    tree.RefreshChildren(tree.GetFirstNode());
    choose("Mixed.plb");
    EXPECT_EQ(b->FileViewer()->Count(), 1);
    choose("Holiday.plb");
    const std::string mixed = albumFile("Mixed.plb");
    EXPECT_NE(mixed.find(away), std::string::npos) << mixed;
    EXPECT_EQ(mixed.find("gone.png"), std::string::npos) << mixed;
    EXPECT_NE(mixed.find(pics + "/b.png"), std::string::npos) << mixed;
}

// Pictures dragged from the list onto another album's node go into that album's file; on the open
// album's own node nothing is doubled. An album node deleted goes to the trash with its
// description; a deletion the user declines keeps it.
TEST_F(ImageBrowserTest, DroppingOnAnAlbumNodeFillsItAndDeletingANodeTrashesIt)
{
    const std::string pics = t.folder("pics");
    for (const char* name : {"a.png", "b.png"})
        savePicture(pics + "/" + name, 4, 4, GFormat::PNG);
    const std::string root = albumsFolder();
    ASSERT_FALSE(root.empty());
    struct Tidy {
        explicit Tidy(std::string r) : root(std::move(r)) { clear(); }
        ~Tidy() { clear(); }
        void clear()
        {
            for (const char* name : {"Trip.plb", "Home.plb"})
                std::filesystem::remove(root + name);
        }
        std::string root;
    } tidy(root);
    std::ofstream(root + "Trip.plb", std::ios::binary) << "\"" << pics << "/a.png\"\r\n\"" << pics << "/b.png\"\r\n";
    std::ofstream(root + "Home.plb", std::ios::binary) << "";
    auto b = open(pics);
    TAlbumTree& tree = *b->AlbumTree();
    tree.RefreshChildren(tree.GetFirstNode());
    b->ShowTreePage(1);
    auto node = [&](const std::string& name) -> TTreeNode* {
        for (TTreeNode* c = tree.GetFirstNode()->getFirstChild(); c; c = c->getNextSibling())
            if (c->Text == name)
                return c;
        return nullptr;
    };
    auto centreOf = [&](TTreeNode* n) {
        const TRect r = tree.NodeRect(n, true);
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    };
    auto choose = [&](const std::string& name) {
        ASSERT_NE(node(name), nullptr) << name;
        pmtest::mouseClick(tree, centreOf(node(name)));
        ASSERT_EQ(tree.SelectedPath(), root + name);
    };
    auto dragOnto = [&](const std::string& picture, const std::string& album) {
        select(*b, {picture});
        const TRect r = itemOf(*b, picture)->DisplayRect(drLabel);
        const TPoint from((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        pmtest::mousePress(*b->FileViewer(), from);
        pmtest::mouseMove(*b->FileViewer(), TPoint(from.X + 10, from.Y));
        pmtest::mouseMove(tree, centreOf(node(album)));
        pmtest::mouseRelease(tree, centreOf(node(album)));
    };

    choose("Trip.plb");
    ASSERT_EQ(b->FileViewer()->Count(), 2);
    dragOnto("b.png", "Home.plb");
    EXPECT_EQ(read(root + "Home.plb"), "\"" + pics + "/b.png\"\r\n");
    EXPECT_EQ(tree.SelectedPath(), root + "Trip.plb") << "the open album stays open";
    EXPECT_EQ(b->FileViewer()->Count(), 2) << "the pictures stay in the album they came from";
    dragOnto("a.png", "Trip.plb");
    EXPECT_EQ(b->FileViewer()->Count(), 2) << "nothing doubled in the open album";

    // Deleting: declined, then confirmed.
    ASSERT_TRUE(sharedDescriptions->set(root + "Trip.plb", "summer"));
    {
        Answers no({pmwin32::IDNO});
        b->ATDeleteItemClick();
        EXPECT_EQ(no.texts.size(), 1u);
    }
    EXPECT_TRUE(std::filesystem::exists(root + "Trip.plb"));
    EXPECT_NE(node("Trip.plb"), nullptr);
    choose("Trip.plb");
    {
        Answers yes({pmwin32::IDYES});
        b->ATDeleteItemClick();
    }
    EXPECT_FALSE(std::filesystem::exists(root + "Trip.plb"));
    EXPECT_NE(read(t.path("data/Trash/files/Trip.plb")).find(pics + "/a.png"), std::string::npos)
        << "the album was written before it went";
    EXPECT_EQ(node("Trip.plb"), nullptr);
    EXPECT_EQ(tree.Selected(), tree.GetFirstNode());
    EXPECT_EQ(b->FileViewer()->Count(), 0);
    EXPECT_EQ(DescriptION().get(root + "Trip.plb"), "");
    EXPECT_TRUE(std::filesystem::exists(pics + "/a.png")) << "its pictures stay";
}

// An album file that is there but cannot be read is shown empty with a message, takes no pictures,
// and is left byte for byte as it was when another album is chosen and the browser closes.
TEST_F(ImageBrowserTest, AnAlbumThatCannotBeReadIsShownEmptyAndNeverWritten)
{
    const std::string pics = t.folder("pics");
    savePicture(pics + "/a.png", 4, 4, GFormat::PNG);
    const std::string root = albumsFolder();
    ASSERT_FALSE(root.empty());
    TidyAlbums tidy({"Damaged.plb", "Other.plb"});
    const std::string damaged = root + "Damaged.plb";
    struct Case {
        const char* what;
        // Makes the file; answers why the row cannot run here ("" when it can).
        std::function<std::string()> make;
    } cases[] = {
        {"a zero byte", [&] {
             std::ofstream(damaged, std::ios::binary) << albumLines(pics, {"a.png"}) << std::string("\0\x01garbage", 9);
             return std::string();
         }},
        {"larger than an album can be", [&] {
             std::ofstream(damaged, std::ios::binary) << albumLines(pics, {"a.png"});
             return ::truncate(damaged.c_str(), off_t(Album::kMaxFileSize) + 1) == 0 ? std::string() : "no sparse file";
         }},
        {"a FIFO", [&] { return ::mkfifo(damaged.c_str(), 0600) == 0 ? std::string() : "no FIFO"; }},
        {"no permission to read", [&] {
             std::ofstream(damaged, std::ios::binary) << albumLines(pics, {"a.png"});
             ::chmod(damaged.c_str(), 0);
             return ::access(damaged.c_str(), R_OK) == 0 ? "this user reads files without permission" : std::string();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tidy.clear();
        std::ofstream(root + "Other.plb", std::ios::binary) << "";
        const std::string skip = c.make();
        if (!skip.empty()) {
            std::cout << "[ skipped row ] " << c.what << ": " << skip << "\n";
            continue;
        }
        // A writer holds the FIFO open, so that a reader that opens it blocking cannot hang.
        const int writer = ::open(damaged.c_str(), O_RDWR | O_NONBLOCK);
        struct stat before {};
        ASSERT_EQ(::lstat(damaged.c_str(), &before), 0);
        ::chmod(damaged.c_str(), before.st_mode | 0400);
        // The large file is compared by its stat alone.
        const bool small = S_ISREG(before.st_mode) && before.st_size < (1 << 20);
        const std::string bytes = small ? read(damaged) : std::string();
        ::chmod(damaged.c_str(), before.st_mode);
        {
            auto b = open(pics);
            b->AlbumTree()->RefreshChildren(b->AlbumTree()->GetFirstNode());
            b->ShowTreePage(1);
            Answers answers;
            chooseAlbum(*b, "Damaged.plb");
            EXPECT_EQ(answers.texts, std::vector<std::string>{"The album " + damaged +
                                                              " cannot be read. It is shown empty and left as it is."});
            EXPECT_EQ(b->FileViewer()->Count(), 0);
            EXPECT_FALSE(b->AlbumButtonOf(TImageBrowser::AddImgButton)->isEnabled()) << "it takes no pictures";
            chooseAlbum(*b, "Other.plb");
            chooseAlbum(*b, "Damaged.plb");
        }
        if (writer >= 0)
            ::close(writer);
        struct stat after {};
        ASSERT_EQ(::lstat(damaged.c_str(), &after), 0) << "the file is gone";
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        if (small) {
            ::chmod(damaged.c_str(), after.st_mode | 0400);
            EXPECT_EQ(read(damaged), bytes);
        }
    }
}

// A picture renamed on the album tab, alone or in a batch, stays in the album under its new name.
TEST_F(ImageBrowserTest, RenamingOnTheAlbumTabKeepsThePictureInTheAlbum)
{
    const std::string pics = t.folder("pics");
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"})
        savePicture(pics + "/" + name, 4, 4, GFormat::PNG);
    const std::string root = albumsFolder();
    ASSERT_FALSE(root.empty());
    TidyAlbums tidy({"Trip.plb", "Other.plb"});
    std::ofstream(root + "Trip.plb", std::ios::binary) << albumLines(pics, {"a.png", "b.png", "c.png", "d.png"});
    std::ofstream(root + "Other.plb", std::ios::binary) << "";
    auto b = open(pics);
    b->AlbumTree()->RefreshChildren(b->AlbumTree()->GetFirstNode());
    b->ShowTreePage(1);
    chooseAlbum(*b, "Trip.plb");
    ASSERT_EQ(b->FileViewer()->Count(), 4);

    EXPECT_TRUE(b->RenameListItem(itemOf(*b, "a.png"), "z.png"));
    select(*b, {"b.png", "c.png"});
    renameWith("N#");
    b->BatchrenameItemClick();
    for (const char* name : {"z.png", "N0.png", "N1.png", "d.png"})
        EXPECT_TRUE(itemOf(*b, name)) << name;

    chooseAlbum(*b, "Other.plb");
    EXPECT_EQ(read(root + "Trip.plb"), albumLines(pics, {"d.png", "N0.png", "N1.png", "z.png"}));
}

// Pictures dropped from the desktop's file manager go into the album whose node they are dropped
// on, or, dropped on the list, into the open album; other files are refused with one message.
TEST_F(ImageBrowserTest, FilesDroppedFromTheDesktopGoIntoAnAlbum)
{
    const std::string pics = t.folder("pics");
    for (const char* name : {"a.png", "b.png", "c.png"})
        savePicture(pics + "/" + name, 4, 4, GFormat::PNG);
    const std::string notes = t.file("pics/notes.txt", "no picture");
    const std::string root = albumsFolder();
    ASSERT_FALSE(root.empty());
    TidyAlbums tidy({"Trip.plb", "Home.plb"});
    std::ofstream(root + "Trip.plb", std::ios::binary) << albumLines(pics, {"c.png"});
    std::ofstream(root + "Home.plb", std::ios::binary) << "";
    auto b = open(pics);
    b->AlbumTree()->RefreshChildren(b->AlbumTree()->GetFirstNode());
    b->ShowTreePage(1);
    chooseAlbum(*b, "Trip.plb");
    ASSERT_EQ(b->FileViewer()->Count(), 1);

    // Two pictures onto another album's node.
    {
        Answers answers;
        pmtest::dropFiles(*b->AlbumTree(), centreOf(*b, albumNode(*b, "Home.plb")), {pics + "/b.png", pics + "/a.png"});
        QCoreApplication::processEvents();
        EXPECT_TRUE(answers.texts.empty());
    }
    EXPECT_EQ(read(root + "Home.plb"), albumLines(pics, {"a.png", "b.png"}));
    EXPECT_EQ(b->AlbumTree()->SelectedPath(), root + "Trip.plb") << "the open album stays open";

    // A picture and a text file onto the list: the open album takes the picture.
    {
        Answers answers;
        pmtest::dropFiles(*b->FileViewer(), TPoint(b->FileViewer()->Width() / 2, b->FileViewer()->Height() - 10),
                          {pics + "/a.png", notes});
        QCoreApplication::processEvents();
        EXPECT_EQ(answers.texts, std::vector<std::string>{"only pic-files selectable"});
    }
    EXPECT_EQ(b->FileViewer()->Count(), 2);
    EXPECT_TRUE(itemOf(*b, "a.png"));
    chooseAlbum(*b, "Home.plb");
    EXPECT_EQ(read(root + "Trip.plb"), albumLines(pics, {"a.png", "c.png"}));
}

// Print hands the selected pictures to the layout window, without the pictures open in the
// editor; a folder among them is left out. Without a system printer the window opens all the same
// (it prints into a PDF file), with no message.
// The preferences button opens the main window's preferences on the slideshow page, and only when
// there is a main window to open them.
TEST_F(ImageBrowserTest, ThePreferencesButtonOpensTheMainWindowsPreferencesOnTheSlideshowPage)
{
    const std::string folder = t.folder("pics");
    {
        auto b = open(folder);
        EXPECT_FALSE(b->ToolButton(TImageBrowser::PrefsButton)->isEnabled());
    }
    std::vector<bool> asked;
    mainWindowServices().showPreferences = [&](bool slideshowPage) { asked.push_back(slideshowPage); };
    auto b = open(folder);
    ASSERT_TRUE(b->ToolButton(TImageBrowser::PrefsButton)->isEnabled());
    click(b->ToolButton(TImageBrowser::PrefsButton));
    EXPECT_EQ(asked, std::vector<bool>{true});
}

TEST_F(ImageBrowserTest, PrintListsTheSelectedPicturesWithoutTheOpenOnes)
{
    const std::string folder = t.folder("pics");
    for (const char* name : {"a.png", "b.png", "c.png"})
        savePicture(folder + "/" + name, 4, 4, GFormat::PNG);
    t.folder("pics/sub");
    PM::Picture editorPicture(GSize(4, 4));
    mainWindowServices().allPictures = [&] { return std::vector<PM::Picture*>{&editorPicture}; };
    const pmvcl::PrinterProvider before = pmvcl::setPrinterProvider(pmvcl::pdfPrinterProvider(t.path("x.pdf")));
    auto b = open(folder);
    select(*b, {"a.png", "b.png", "c.png"});
    EXPECT_TRUE(b->ToolButton(TImageBrowser::PrintButton)->isEnabled());
    select(*b, {"a.png", "b.png", "c.png", "sub"});
    EXPECT_FALSE(b->ToolButton(TImageBrowser::PrintButton)->isEnabled()) << "not all pictures";
    for (const bool systemPrinter : {true, false}) {
        SCOPED_TRACE(systemPrinter ? "a printer" : "no printer");
        if (!systemPrinter)
            pmvcl::setPrinterProvider(pmvcl::noPrinterProvider());
        std::vector<std::string> listed;
        whenModal(
            [&] {
                TLayoutPrint* w = TLayoutPrint::current();
                ASSERT_NE(w, nullptr);
                for (int i = 0; i < w->ThumbView()->Count(); ++i)
                    listed.push_back(w->ThumbView()->DescOf(w->ThumbView()->Item(i))->fullPath());
                click(w->ButtonOf(TLayoutPrint::CloseButton));
            },
            [] { return TLayoutPrint::current() && TLayoutPrint::current()->ModalResult() == mrNone; });
        Answers answers;
        b->PrintItemClick();
        EXPECT_TRUE(answers.texts.empty());
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, (std::vector<std::string>{folder + "/a.png", folder + "/b.png", folder + "/c.png"}));
    }
    pmvcl::setPrinterProvider(before);
}

// The slideshow shows the selected pictures, or without a selection every picture of the list, in
// list order with the slideshow settings; a list without pictures is told and shows no window.
TEST_F(ImageBrowserTest, SlideshowShowsTheSelectionOrTheWholeListWithItsSettings)
{
    const std::string folder = t.folder("pics");
    for (const char* name : {"a.png", "b.png", "c.png"})
        savePicture(folder + "/" + name, 8, 6, GFormat::PNG);
    t.folder("pics/sub");
    const std::string empty = t.folder("empty");
    t.folder("empty/inner");
    const Config saved = theConfig;
    struct Restore {
        const Config& saved;
        ~Restore() { theConfig = saved; }
    } restore{saved};
    theConfig.slideshowDisplay = 3;
    theConfig.slideshowLoop = 0;
    theConfig.slideshowInterval = 7;

    struct Shown {
        std::vector<std::string> files;
        int displayMode = -1, interval = -1;
        bool loop = true;
        int windows = 0;
    };
    // Notes what the slideshow window got and ends it with Escape, as a user would.
    const auto watch = [this](Shown& shown) {
        whenModal([&shown] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* show = modal ? dynamic_cast<TSlideshowWindow*>(pmvcl::controlOfWidget(modal)) : nullptr;
            if (!show)
                return;
            ++shown.windows;
            for (const GFileName& f : show->files)
                shown.files.push_back(std::filesystem::path(f.c_str()).filename().string());
            shown.displayMode = show->displayMode;
            shown.interval = show->interval;
            shown.loop = show->loop;
            pmtest::keyClick(*show, Qt::Key_Escape);
        });
    };

    auto b = open(folder);
    b->FileViewer()->ClearSelection();
    b->ThumbMenuPopup();
    EXPECT_TRUE(b->MenuItem("SlideshowItem")->Enabled);
    EXPECT_TRUE(b->ToolButton(TImageBrowser::SlideshowButton)->isEnabled());
    // The list's pictures in its own order, the folder left out.
    std::vector<std::string> listed;
    {
        Shown shown;
        watch(shown);
        click(b->ToolButton(TImageBrowser::SlideshowButton));
        EXPECT_EQ(shown.windows, 1);
        for (int i = 0; i < b->FileViewer()->Count(); ++i)
            if (b->FileViewer()->DescOf(b->FileViewer()->Item(i))->isPicture)
                listed.push_back(b->FileViewer()->DescOf(b->FileViewer()->Item(i))->name);
        ASSERT_EQ(listed.size(), 3u);
        EXPECT_EQ(shown.files, listed);
        EXPECT_EQ(shown.displayMode, 3);
        EXPECT_EQ(shown.interval, 7000);
        EXPECT_FALSE(shown.loop);
    }
    {
        // Selected last first, shown in list order.
        select(*b, {listed[2], listed[0]});
        Shown shown;
        watch(shown);
        b->MenuItem("SlideshowItem")->Click();
        EXPECT_EQ(shown.files, (std::vector<std::string>{listed[0], listed[2]}));
    }
    // A folder among the selection: not all pictures, no slideshow of it.
    select(*b, {"sub", "a.png"});
    EXPECT_FALSE(b->ToolButton(TImageBrowser::SlideshowButton)->isEnabled());

    b->SetFolder(GFileName(empty.c_str()));
    QCoreApplication::processEvents();
    b->FileViewer()->ClearSelection();
    Answers answers;
    Shown shown;
    watch(shown);
    click(b->ToolButton(TImageBrowser::SlideshowButton));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.windows, 0);
    EXPECT_EQ(answers.texts, (std::vector<std::string>{"Folder/album does not contain pictures"}));
}

// While a file's name is edited in place its keys stay in the edit: Ctrl+A selects the name, not
// every file, and the Delete after it deletes that text instead of asking to trash the files;
// the arrows leave the selection alone. The renamed file keeps the thumbnail it had.
TEST_F(ImageBrowserTest, TheRenameBoxKeepsItsKeysAndTheFileItsThumbnail)
{
    const std::string folder = t.folder("keys");
    for (const char* name : {"a.png", "b.png", "c.png"})
        savePicture(folder + "/" + name, 40, 30, GFormat::PNG);
    auto b = open(folder);
    TFileListView& list = *b->FileViewer();
    ASSERT_EQ(list.Count(), 3);
    FileDescBase* desc = list.DescOf(itemOf(*b, "a.png"));
    // The list may have made the thumbnail in an idle pass already.
    if (!desc->preview) {
        ASSERT_TRUE(desc->makeThumbnail(90, 74));
    }
    ASSERT_TRUE(desc->preview);
    ASSERT_EQ(desc->info.previewWidth, 40);

    Answers answers;
    select(*b, {"a.png"});
    pmtest::keyClick(list, Qt::Key_F2);
    ASSERT_TRUE(list.IsEditing());
    TCustomEdit& edit = *list.Editor().Edit();
    pmtest::keyClick(edit, Qt::Key_End);
    pmtest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit.SelLength(), 5) << "Ctrl+A selects the name";
    EXPECT_EQ(list.SelCount(), 1) << "Ctrl+A in the rename box selected the files";
    pmtest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit.Text(), "");
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Up})
        pmtest::keyClick(edit, k);
    ASSERT_TRUE(list.IsEditing()) << "a key of the edit ended it";
    EXPECT_EQ(list.SelCount(), 1);
    for (Qt::Key k : {Qt::Key_D, Qt::Key_Period, Qt::Key_P, Qt::Key_N, Qt::Key_G})
        pmtest::keyClick(edit, k);
    pmtest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(answers.texts.empty()) << "asked: " << (answers.texts.empty() ? "" : answers.texts.front());
    for (const char* name : {"d.png", "b.png", "c.png"})
        EXPECT_EQ(read(folder + "/" + name).substr(1, 3), "PNG") << name;
    TListItem* renamed = itemOf(*b, "d.png");
    ASSERT_NE(renamed, nullptr);
    desc = list.DescOf(renamed);
    ASSERT_TRUE(desc->preview) << "the renamed file lost its thumbnail";
    EXPECT_EQ(desc->info.previewWidth, 40);
    EXPECT_EQ(desc->info.previewHeight, 30);
    TBitmap cell;
    cell.SetPixelFormat(pf32bit);
    cell.SetSize(94, 90);
    EXPECT_TRUE(desc->drawThumbnail(0, 0, 94, 90, false, true, cell.Canvas()));
}
