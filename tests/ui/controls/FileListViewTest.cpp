// The file list view over temporary folders, with a small description factory of the test's own:
// columns and sorting by header clicks, type filters, column widths kept while hidden, album
// entries, info tips and thumbnails made one per idle pass.
#include "platform/vcl/Forms.h"
#include "tests/support/TestClock.h"
#include "tests/ui/controls/ControlGrab.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/controls/BrowseFixtures.h"
#include "ui/controls/FileListView.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// A description from stat: pictures are .jpg and .png files; the type is the extension.
class StatDesc : public FileDescBase {
public:
    StatDesc(pmwin32::LPCITEMIDLIST parent, pmwin32::LPCITEMIDLIST child, std::vector<std::string>* thumbs) : thumbs_(thumbs)
    {
        fullPidl.reset(pmwin32::concatPidls(parent, child));
    }
    void readInfo() override
    {
        struct stat st;
        if (::stat(fullPath().c_str(), &st) != 0)
            return;
        isFolder = S_ISDIR(st.st_mode);
        fileSize = static_cast<std::uint64_t>(st.st_size);
        writeTime = st.st_mtime;
        if (!name.empty() && name[0] == '.')
            attributes |= FILE_ATTRIBUTE_HIDDEN;
        const std::string ext = name.substr(name.rfind('.') + 1);
        isPicture = !isFolder && name.find('.') != std::string::npos && (ext == "jpg" || ext == "png");
        type_ = isFolder ? "Folder" : ext;
        iconIndex = pmwin32::shellIconIndex(fullPidl.get(), false);
    }
    std::string typeText() const override { return type_; }
    std::string sizeText() const override { return std::to_string(fileSize); }
    std::string infoText() const override { return name + "\n" + sizeText() + " bytes"; }
    bool makeThumbnail(int w, int h) override
    {
        if (!isPicture || made_)
            return false;
        made_ = true;
        thumbs_->push_back(name + "@" + std::to_string(w) + "x" + std::to_string(h));
        return true;
    }

private:
    std::vector<std::string>* thumbs_;
    std::string type_;
    bool made_ = false;
};

// A picture whose thumbnail is a flat colour of its own, counting how often the view draws it.
class FlatDesc : public FileDescBase {
public:
    FlatDesc(pmwin32::LPCITEMIDLIST parent, pmwin32::LPCITEMIDLIST child, std::map<std::string, int>* draws) : draws_(draws)
    {
        fullPidl.reset(pmwin32::concatPidls(parent, child));
    }
    // 0x00BBGGRR of the entry's thumbnail: its number (the name's digits) spread over the channels.
    static unsigned colourOf(const std::string& name)
    {
        const unsigned n = unsigned(std::stoi(name.substr(1)));
        return (20 + n * 4) | (220 - n * 3) << 8 | (60 + n * 3) << 16;
    }
    void readInfo() override { isPicture = true; }
    bool makeThumbnail(int w, int h) override
    {
        if (preview)
            return false;
        preview = std::make_unique<TBitmap>();
        preview->SetPixelFormat(pf32bit);
        preview->SetSize(w, h);
        preview->Canvas()->Brush->Color = TColor(colourOf(name));
        preview->Canvas()->FillRect(TRect(0, 0, w, h));
        info.width = info.previewWidth = w;
        info.height = info.previewHeight = h;
        info.bitsPerPixel = 24;
        return true;
    }
    bool drawThumbnail(int left, int top, int right, int bottom, bool selected, bool withMedia, TCanvas* c) override
    {
        ++(*draws_)[name];
        return FileDescBase::drawThumbnail(left, top, right, bottom, selected, withMedia, c);
    }

private:
    std::map<std::string, int>* draws_;
};

struct Host {
    TForm form;
    TFileListView view;
    std::vector<std::string> thumbs;
    explicit Host(TViewStyle style = vsReport)
    {
        form.SetBounds(0, 0, 800, 400);
        view.SetParent(&form);
        view.SetBounds(0, 0, 800, 400);
        view.fileDescFactory = [this](TCanvas*, pmwin32::LPCITEMIDLIST parent, pmwin32::LPCITEMIDLIST child) {
            return new StatDesc(parent, child, &thumbs);
        };
        view.SetViewStyle(style);
        view.AttachHeader();
        form.Show();
        QCoreApplication::processEvents();
    }
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (int i = 0; i < view.Count(); ++i)
            out.push_back(view.DescOf(view.Item(i))->name);
        return out;
    }
    std::vector<std::string> captions()
    {
        std::vector<std::string> out;
        for (int i = 0; i < view.ColumnCount(); ++i)
            out.push_back(view.Column(i).Caption);
        return out;
    }
    TPoint headerCentre(int position)
    {
        const TRect r = view.HeaderItemRect(position);
        return TPoint{(r.Left + r.Right) / 2, r.Bottom / 2};
    }
};

} // namespace

TEST(FileListView, ClickingTypeSortsByTypeAndASecondClickTurnsTheOrder)
{
    pmtest::TempTree t;
    t.file("files/b.png");
    t.file("files/a.txt");
    t.file("files/c.jpg");
    Host host;
    host.view.SetCVisible_Size(false);
    EXPECT_EQ(host.captions(), (std::vector<std::string>{"File name", "Type", "Modified", "Properties", "Description"}));
    host.view.SetPath(t.path("files"));
    EXPECT_EQ(host.view.Path(), t.path("files"));
    int sortChanges = 0;
    host.view.OnSortChange = [&](TWinControl*) { ++sortChanges; };

    pmtest::mouseClick(host.view, host.headerCentre(1));
    EXPECT_EQ(host.view.SortCat(), scrType);
    EXPECT_TRUE(host.view.SortForward());
    EXPECT_EQ(host.names(), (std::vector<std::string>{"c.jpg", "b.png", "a.txt"}));
    // The arrow stands on "Type" only.
    for (int i = 0; i < host.view.ColumnCount(); ++i)
        EXPECT_EQ(host.view.Column(i).Bitmap != nullptr, i == 1) << i;
    TBitmap* forwardArrow = host.view.Column(1).Bitmap;

    pmtest::mouseClick(host.view, host.headerCentre(1));
    EXPECT_EQ(host.view.SortCat(), scrType);
    EXPECT_FALSE(host.view.SortForward());
    EXPECT_EQ(host.names(), (std::vector<std::string>{"a.txt", "b.png", "c.jpg"}));
    EXPECT_NE(host.view.Column(1).Bitmap, forwardArrow);
    // Another column keeps the direction and takes the criterion.
    pmtest::mouseClick(host.view, host.headerCentre(0));
    EXPECT_EQ(host.view.SortCat(), scrName);
    EXPECT_FALSE(host.view.SortForward());
    EXPECT_EQ(host.names(), (std::vector<std::string>{"c.jpg", "b.png", "a.txt"}));
    EXPECT_EQ(sortChanges, 3);

    // The tip of the row under the pointer is its description's.
    const TRect row = host.view.Item(1)->DisplayRect(drLabel);
    pmtest::mouseMove(host.view, TPoint{row.Left + 5, (row.Top + row.Bottom) / 2});
    EXPECT_EQ(host.view.Hint(), "b.png\n1 bytes");
}

TEST(FileListView, TypeFiltersLetThroughTheirKinds)
{
    pmtest::TempTree t;
    t.folder("f/sub");
    t.folder("f/.hid");
    t.file("f/p.jpg");
    t.file("f/.h.png");
    t.file("f/t.txt");
    t.file("f/.ht");
    Host host;
    host.view.SetPath(t.path("f"));
    struct Case {
        int filter;
        std::set<std::string> names;
    } cases[] = {
        {2, {"p.jpg"}},
        {3, {"sub", "p.jpg"}},
        {6, {"p.jpg", ".h.png"}},
        {9, {"sub", "t.txt"}},
        {15, {"sub", ".hid", "p.jpg", ".h.png", "t.txt", ".ht"}},
    };
    for (const Case& c : cases) {
        host.view.SetTypeFilter(c.filter);
        const std::vector<std::string> names = host.names();
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), c.names) << c.filter;
    }
}

TEST(FileListView, AHiddenColumnKeepsTheWidthTheUserGaveIt)
{
    Host host;
    ASSERT_EQ(host.view.ColumnCount(), 6);
    const TRect date = host.view.HeaderItemRect(3);
    ASSERT_EQ(date.Width(), 90);
    // Drag the date column's divider 60 pixels to the right.
    pmtest::mousePress(host.view, TPoint{date.Right - 1, 10});
    pmtest::mouseMove(host.view, TPoint{date.Right + 29, 10});
    pmtest::mouseMove(host.view, TPoint{date.Right + 59, 10});
    pmtest::mouseRelease(host.view, TPoint{date.Right + 59, 10});
    EXPECT_EQ(host.view.Column(3).Width, 150);
    host.view.SetCVisible_Date(false);
    EXPECT_EQ(host.view.CW_Date, 150);
    EXPECT_EQ(host.captions(), (std::vector<std::string>{"File name", "Size", "Type", "Properties", "Description"}));
    host.view.SetCVisible_Size(false);
    host.view.SetCVisible_Date(true);
    EXPECT_EQ(host.captions(), (std::vector<std::string>{"File name", "Type", "Modified", "Properties", "Description"}));
    EXPECT_EQ(host.view.Column(2).Width, 150);
    EXPECT_EQ(host.view.ColumnIndexOf(TFileListView::colDate), 2);
}

TEST(FileListView, EachIdlePassMakesOneThumbnailInListOrder)
{
    pmtest::TempTree t;
    t.file("pics/2.jpg");
    t.file("pics/1.jpg");
    t.file("pics/n.txt");
    t.file("pics/3.png");
    t.folder("pics/zz");
    pmtest::TestClock clock;
    Host host(vsIcon);
    host.view.SetSortCat(scrName);
    host.view.SetThumbnailView(true);
    host.view.SetPath(t.path("pics"));
    ASSERT_EQ(host.names(), (std::vector<std::string>{"1.jpg", "2.jpg", "3.png", "n.txt", "zz"}));
    EXPECT_TRUE(host.thumbs.empty());
    const std::vector<std::string> expected{"1.jpg@84x68", "2.jpg@84x68", "3.png@84x68"};
    for (std::size_t pass = 1; pass <= expected.size(); ++pass) {
        clock.idle();
        EXPECT_EQ(host.thumbs, std::vector<std::string>(expected.begin(), expected.begin() + pass)) << pass;
    }
    // The last picture made, the rest holds none: the ticks stop.
    clock.idle();
    clock.idle();
    EXPECT_EQ(host.thumbs, expected);
    EXPECT_FALSE(host.view.ThumbnailLoading());
    // Time alone makes none either.
    clock.advance(1000);
    EXPECT_EQ(host.thumbs.size(), 3u);
    // The thumbnail cells follow the thumbnail size; switching the view off leaves the icon style.
    EXPECT_EQ(host.view.IconSpacing().cx, 84 + 8 + 22);
    EXPECT_EQ(host.view.IconSpacing().cy, 68 + 8 + 12 + 36);
    host.view.SetThumbnailView(false);
    EXPECT_EQ(host.view.ViewStyle(), vsIcon);
    EXPECT_NE(host.view.IconSpacing().cx, 84 + 8 + 22);
}

// A thumbnail made shows in its cell at once, and only its cell is drawn again: a folder of
// pictures is not drawn whole once per picture, and a picture scrolled out of view draws nothing.
TEST(FileListView, AThumbnailMadeDrawsItsOwnCellAlone)
{
    pmtest::TempTree t;
    constexpr int kPictures = 40;
    for (int i = 0; i < kPictures; ++i)
        t.file("many/p" + std::to_string(10 + i) + ".jpg");
    pmtest::TestClock clock;
    Host host(vsIcon);
    std::map<std::string, int> draws;
    host.view.fileDescFactory = [&draws](TCanvas*, pmwin32::LPCITEMIDLIST parent, pmwin32::LPCITEMIDLIST child) {
        return new FlatDesc(parent, child, &draws);
    };
    host.view.SetSortCat(scrName);
    host.view.SetThumbnailView(true);
    host.view.SetPath(t.path("many"));
    ASSERT_EQ(host.view.Count(), kPictures);
    QCoreApplication::processEvents();
    const TRect client = host.view.ClientRect();
    int inView = 0, outOfView = 0;
    for (int i = 0; i < kPictures; ++i) {
        TListItem* item = host.view.Item(i);
        const std::string name = host.view.DescOf(item)->name;
        const TRect cell = item->DisplayRect(drIcon);
        const bool seen = cell.Bottom > 0 && cell.Top < client.Bottom && cell.Right > 0 && cell.Left < client.Right;
        draws.clear();
        clock.idle();
        ASSERT_TRUE(host.view.DescOf(item)->preview) << name;
        const std::map<std::string, int> expected = seen ? std::map<std::string, int>{{name, 1}} : std::map<std::string, int>{};
        EXPECT_EQ(draws, expected) << name;
        if (!seen) {
            ++outOfView;
            continue;
        }
        // The cell's middle below the media line holds the thumbnail's colour on the screen.
        const int x = (cell.Left + cell.Right) / 2, y = (cell.Top + 12 + cell.Bottom) / 2;
        if (y >= client.Bottom)
            continue;
        ++inView;
        const QImage shown = pmtest::grabControl(&host.view);
        EXPECT_EQ(pmtest::colourAt(shown, x, y), FlatDesc::colourOf(name)) << name;
    }
    // Pictures in view and out of it were met.
    EXPECT_GT(inView, 4);
    EXPECT_GT(outOfView, 4);
    EXPECT_FALSE(host.view.ThumbnailLoading());
}

TEST(FileListView, AlbumEntriesKeepTheirCase)
{
    pmtest::TempTree t;
    const std::string upper = t.file("p/A.JPG"), lower = t.file("p/a.jpg"), text = t.file("p/t.txt");
    Host host;
    host.view.SetUseAlbum(true);
    TListItem* first = host.view.AddFile(upper);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(host.view.AddFile(lower), nullptr);
    EXPECT_EQ(host.view.AddFile(lower), nullptr);
    EXPECT_EQ(host.view.album.files.Paths(), (std::vector<std::string>{upper, lower}));
    EXPECT_FALSE(host.view.AddPicture(text));
    EXPECT_TRUE(host.view.AddPicture(t.path("p/missing.jpg")));
    EXPECT_EQ(host.view.Count(), 2);
    // Deleting an entry takes exactly its own path out of the album.
    host.view.DeleteItem(first);
    EXPECT_EQ(host.view.album.files.Paths(), std::vector<std::string>{lower});
    EXPECT_EQ(host.names(), std::vector<std::string>{"a.jpg"});
    // Listed again from the album, after a folder path was set in album mode.
    host.view.SetPath(t.path("p"));
    host.view.SetUseAlbum(true);
    EXPECT_EQ(host.names(), std::vector<std::string>{"a.jpg"});
    host.view.Clear();
    EXPECT_EQ(host.view.album.files.Count(), 0);
}
