// The picture selector offscreen on temporary folders: the name search with its pattern, folders,
// links and limit, the histories kept between runs, moving pictures between the lists by buttons,
// keys and dragging, and what the caller gets back after OK or Cancel.
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Ole.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/controls/BrowseFixtures.h"
#include "ui/TImageSelector.h"
#include "ui/controls/DirTree.h"
#include "ui/controls/FileListView.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Answers every message box with OK and records its text.
class Messages {
public:
    // Installs the hook for this object's lifetime and keeps the hook it replaces, so the
    // destructor can put it back. Every box is answered with IDOK, so any box that asks something
    // takes its OK path, and its text is kept for comparison.
    Messages()
    {
        previous_ = pmwin32::setMessageBoxHook([this](const pmwin32::MessageBoxRequest& r) {
            texts.push_back(r.text);
            return int(pmwin32::IDOK);
        });
    }
    // Puts back the hook that was set before this one. When several Messages exist at once they
    // must end in the reverse order of their making, which scoped locals do.
    ~Messages() { pmwin32::setMessageBoxHook(previous_); }
    std::vector<std::string> texts;

private:
    // Whatever hook was installed when this object was made; it may be an empty hook.
    pmwin32::MessageBoxHook previous_;
};

// Turns a string-table entry into a std::string so that it compares with captions and recorded
// message texts.
std::string text(int id)
{
    return LoadRStrG(id).c_str();
}

// Gives each case its own user ini file, home folder and XDG data folder inside the temporary
// tree. Histories written by one selector are read by the next one within the same case and do not
// reach other cases.
class ImageSelectorTest : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        // The selector's histories go to this file, so the history case starts with none and can
        // watch them survive from one selector to the next.
        guiContext().userIniPath = GFileName(t.path("user.ini").c_str());
        home = std::make_unique<pmtest::TempHome>(t.folder("home"));
        // The earlier value is saved so that TearDown can set it back.
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            oldData = old;
        ::setenv("XDG_DATA_HOME", t.folder("data").c_str(), 1);
    }
    void TearDown() override
    {
        // An empty name makes sure nothing that runs after this case writes into this case's tree.
        guiContext().userIniPath = GFileName("");
        ::setenv("XDG_DATA_HOME", oldData.c_str(), 1);
    }

    // A small picture; later ones are byte copies of the first.
    void picture(const std::string& path)
    {
        // Only the first call encodes: a 4 x 4 picture filled with 0xFF336699 is saved as PNG
        // through the loader service and its bytes are kept. Every later call writes the same
        // bytes, so all test pictures are equal, readable files.
        if (pictureBytes.empty()) {
            PM::Picture p(GSize(4, 4));
            p.background()->pixMap()->fill(0xFF336699u);
            const std::string first = t.path("first.png");
            ASSERT_EQ(loaderSrv().save(first.c_str(), p, GFormat::PNG, nullptr), kLoadDone);
            std::ifstream in(first, std::ios::binary);
            pictureBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // Creates any missing folders first, so paths such as "sub/.hidden/h_abc.png" can be
        // written directly.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << pictureBytes;
    }

    // Shows the selector without a modal loop and lets pending events run once, so the start
    // folder is listed before the case looks at it or clicks.
    std::unique_ptr<TImageSelector> open(const std::string& start)
    {
        auto s = std::make_unique<TImageSelector>(nullptr, start);
        s->Show();
        QCoreApplication::processEvents();
        return s;
    }

    // Moves to page 1 by clicking the centre of its tab rather than by setting the index, so the
    // page change goes through mouse input.
    void showSearchPage(TImageSelector& s)
    {
        const TRect r = s.Pages()->TabRect(1);
        pmtest::mouseClick(*s.Pages(), TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        ASSERT_EQ(s.Pages()->ActivePageIndex(), 1);
    }

    // Types the pattern and folder, sets the check box and starts the search, all by input.
    void search(TImageSelector& s, const std::string& pattern, const std::string& folder, bool subfolders)
    {
        // Typing an empty pattern types nothing and would leave the previous case's text in the
        // box, so Ctrl+A followed by Delete clears it.
        pmtest::typeAndLeave(*s.NameBox(), pattern.c_str());
        if (pattern.empty()) {
            s.NameBox()->SetFocus();
            pmtest::keyClick(*s.NameBox(), Qt::Key_A, Qt::ControlModifier);
            pmtest::keyClick(*s.NameBox(), Qt::Key_Delete);
        }
        pmtest::typeAndLeave(*s.FolderList(), folder.c_str());
        // A click toggles the box, so it is clicked only when its state differs from the one
        // wanted.
        if (s.SubfolderBox()->Checked() != subfolders)
            click(*s.SubfolderBox());
        // Start is clicked last, so the search uses the pattern, folder and check box set above.
        click(s.ButtonOf(TImageSelector::StartButton));
    }

    // The names are sorted by byte value, so results compare equally whatever order the search or
    // the list sort produced. For example, "XABCx.png" sorts before "a_abc.png" because capitals
    // come first.
    static std::vector<std::string> names(TFileListView& list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list.Count(); ++i)
            out.push_back(list.DescOf(list.Item(i))->name);
        std::sort(out.begin(), out.end());
        return out;
    }
    // Returns the first item with that name, or nullptr when the list has none.
    static TListItem* itemOf(TFileListView& list, const std::string& name)
    {
        for (int i = 0; i < list.Count(); ++i)
            if (list.DescOf(list.Item(i))->name == name)
                return list.Item(i);
        return nullptr;
    }
    // Clicks aim at the centre of the item's label rectangle so that they land on the item itself.
    static TPoint centre(TListItem* item)
    {
        const TRect r = item->DisplayRect(drLabel);
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // Selects the names with clicks through the window, Ctrl held after the first.
    static void select(TFileListView& list, const std::vector<std::string>& names)
    {
        // The first click has no modifier and so replaces any selection; the clicks after it hold
        // Ctrl and add to it.
        bool first = true;
        for (const std::string& name : names) {
            TListItem* item = itemOf(list, name);
            ASSERT_NE(item, nullptr) << name;
            pmtest::mouseClick(list, centre(item), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier);
            first = false;
        }
    }

    // Each case gets its own temporary tree, holding the pictures, the ini file, the home folder
    // and the data folder.
    pmtest::TempTree t;
    std::unique_ptr<pmtest::TempHome> home;
    std::string oldData;
    // The bytes of the first encoded picture; empty until picture() is called.
    std::string pictureBytes;
};

} // namespace

// From the cases: the pattern matches anywhere in the name regardless of case ("abc" finds
// "XABCx.png"), and non-pictures such as abc.txt are never listed. The hidden folder and the
// looping link are passed over even with subfolders on. An empty pattern and "*.png" both list
// every picture in the folder.
TEST_F(ImageSelectorTest, TheSearchListsMatchingPicturesAndNeverFollowsALinkedFolder)
{
    const std::string pics = t.folder("pics");
    for (const char* name : {"a_abc.png", "XABCx.png", "other.png", "sub/deep_abc.png", "sub/.hidden/h_abc.png"})
        picture(pics + "/" + name);
    t.file("pics/abc.txt", "not a picture");
    t.file("pics/sub/abc_notes.txt", "not a picture");
    // A link back up: followed, the search would never end.
    ASSERT_EQ(::symlink(pics.c_str(), (pics + "/sub/loop").c_str()), 0);

    struct Case {
        const char* pattern;
        bool subfolders;
        std::vector<std::string> found;
    } cases[] = {
        {"abc", false, {"XABCx.png", "a_abc.png"}},
        {"abc", true, {"XABCx.png", "a_abc.png", "deep_abc.png"}},
        {"", false, {"XABCx.png", "a_abc.png", "other.png"}},
        {"*.png", false, {"XABCx.png", "a_abc.png", "other.png"}},
        {"a_a", true, {"a_abc.png"}},
        {"zzz", true, {}},
    };
    auto s = open(pics);
    showSearchPage(*s);
    // One selector runs every case in turn, so each search must replace the previous results
    // rather than add to them.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + (c.subfolders ? " with subfolders" : ""));
        search(*s, c.pattern, pics, c.subfolders);
        EXPECT_EQ(names(*s->SourceList()), c.found);
        EXPECT_TRUE(s->ButtonOf(TImageSelector::StartButton)->isEnabled());
        EXPECT_FALSE(s->ButtonOf(TImageSelector::StopButton)->isEnabled());
        // Add all is enabled only when the search found something; "zzz" leaves it disabled.
        EXPECT_EQ(s->ButtonOf(TImageSelector::AddAllButton)->isEnabled(), !c.found.empty());
        char counted[80];
        // The loaded string serves as a printf format for the count, and the caption is expected
        // to be string 49328, then "... -- ", then that counted text.
        std::snprintf(counted, sizeof counted, text(50262).c_str(), int(c.found.size()));
        EXPECT_EQ(std::string(s->GetCaption().c_str()), text(49328) + "... -- " + counted);
    }

    // A folder that is not there: the message, and nothing listed.
    Messages messages;
    search(*s, "abc", pics + "/missing", false);
    EXPECT_EQ(messages.texts, std::vector<std::string>{text(49373)});
    EXPECT_TRUE(names(*s->SourceList()).empty());
}

TEST_F(ImageSelectorTest, TheSearchGivesUpAtItsLimitKeepingWhatItFound)
{
    // One picture more than the limit. The 10000 + i names keep every name the same length.
    const std::string many = t.folder("many");
    for (int i = 0; i <= TImageSelector::kMaxFound; ++i)
        picture(many + "/p" + std::to_string(10000 + i) + ".png");
    auto s = open(many);
    showSearchPage(*s);
    Messages messages;
    search(*s, "", many, false);
    // Exactly one message is shown; the list keeps kMaxFound entries and Start is enabled again
    // afterwards.
    EXPECT_EQ(messages.texts, std::vector<std::string>{text(49469)});
    EXPECT_EQ(s->SourceList()->Count(), TImageSelector::kMaxFound);
    EXPECT_TRUE(s->ButtonOf(TImageSelector::StartButton)->isEnabled());
}

TEST_F(ImageSelectorTest, TheHistoriesKeepSixteenNewestFirstAndLastBetweenRuns)
{
    const std::string pics = t.folder("pics");
    const std::string spaced = t.folder("my pictures");
    picture(pics + "/a.png");
    {
        auto s = open(pics);
        showSearchPage(*s);
        // Seventeen searches, n0 to n16, alternating folders: even i use pics and odd i use the
        // folder with a space. One more than the history holds, so n0 must be dropped.
        for (int i = 0; i < 17; ++i)
            search(*s, "n" + std::to_string(i), i % 2 ? spaced : pics, true);
        // Searched again, a known name does not come twice.
        search(*s, "n16", pics, true);
        // n16 was searched twice yet appears once, at the top; index 15 is the last of the
        // kHistory entries.
        TStrings& namesKept = s->NameBox()->Items();
        ASSERT_EQ(namesKept.Count(), TImageSelector::kHistory);
        EXPECT_EQ(namesKept[0], "n16");
        EXPECT_EQ(namesKept[15], "n1") << "the oldest, n0, went";
        EXPECT_EQ(s->FolderList()->Items().Count(), 2);
    }
    // The next selector starts with both lists and the check box as they were.
    auto s = open(pics);
    EXPECT_EQ(s->NameBox()->Items().Count(), TImageSelector::kHistory);
    EXPECT_EQ(s->NameBox()->Items()[0], "n16");
    // Only two distinct folders were searched. Their stored order is not checked, so both sides
    // are sorted before comparing.
    std::vector<std::string> folders = {s->FolderList()->Items()[0], s->FolderList()->Items()[1]};
    std::sort(folders.begin(), folders.end());
    std::vector<std::string> expected = {pics, spaced};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folders, expected);
    EXPECT_TRUE(s->SubfolderBox()->Checked());
}

TEST_F(ImageSelectorTest, PicturesMoveBetweenTheListsAndTheCallerGetsThemInOrder)
{
    const std::string pics = t.folder("pics");
    for (const char* name : {"a.png", "b.png", "c.png"})
        picture(pics + "/" + name);
    t.file("pics/notes.txt", "x");
    t.folder("pics/sub");

    struct Case {
        bool ok;
        std::vector<std::string> chosen;   // what the caller gets
    } cases[] = {{true, {pics + "/a.png", pics + "/b.png", pics + "/c.png"}}, {false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ok ? "OK" : "Cancel");
        TImageSelector s(nullptr, pics);
        std::vector<std::string> listed;
        whenModal(
            [&] {
                // The folder page lists the start folder's pictures, and nothing else.
                listed = names(*s.SourceList());
                EXPECT_EQ(s.GetFolder(), pics + "/");
                EXPECT_FALSE(s.ButtonOf(TImageSelector::RemoveButton)->isEnabled());
                EXPECT_FALSE(s.ButtonOf(TImageSelector::RemoveAllButton)->isEnabled());
                // The list selects its first entry; Add follows the selection.
                EXPECT_EQ(s.ButtonOf(TImageSelector::AddButton)->isEnabled(), s.SourceList()->SelCount() > 0);
                // Sorting by name makes the list order a, b, c. The chosen list then follows this
                // order rather than the order of the clicks.
                s.SourceList()->SetSortCat(scrName);
                // Picked c then a: they come in list order.
                select(*s.SourceList(), {"c.png", "a.png"});
                EXPECT_EQ(std::string(s.GetCaption().c_str()).find(text(49328) + "... -- " + pics + "/"), 0u) << std::string(s.GetCaption().c_str());
                click(s.ButtonOf(TImageSelector::AddButton));
                // Add clears the source list's selection.
                EXPECT_EQ(s.SourceList()->SelCount(), 0);
                // Add all lists b once and a and c not again.
                click(s.ButtonOf(TImageSelector::AddAllButton));
                ASSERT_EQ(s.ChosenList()->Count(), 3);
                // Delete on a selected chosen picture takes it out; added again it goes last.
                select(*s.ChosenList(), {"b.png"});
                EXPECT_TRUE(s.ButtonOf(TImageSelector::RemoveButton)->isEnabled());
                // Delete removes only the list entry; the check after it shows the file stays on
                // disk.
                pmtest::keyClick(*s.ChosenList(), Qt::Key_Delete);
                EXPECT_EQ(s.ChosenFiles(), (std::vector<std::string>{pics + "/a.png", pics + "/c.png"}));
                EXPECT_TRUE(std::filesystem::exists(pics + "/b.png"));
                select(*s.SourceList(), {"b.png"});
                click(s.ButtonOf(TImageSelector::AddButton));
                std::vector<std::string> order = s.ChosenFiles();
                // After a, c, and b added again, b is last.
                EXPECT_EQ(order.back(), pics + "/b.png");
                // Remove all, then a, b, c again for the caller.
                click(s.ButtonOf(TImageSelector::RemoveAllButton));
                EXPECT_EQ(s.ChosenList()->Count(), 0);
                EXPECT_FALSE(s.ButtonOf(TImageSelector::RemoveAllButton)->isEnabled());
                // Add all after Remove all gives a, b, c in source order, which is what OK must
                // hand to the caller.
                click(s.ButtonOf(TImageSelector::AddAllButton));
                click(s.ButtonOf(c.ok ? TImageSelector::OkButton : TImageSelector::CancelButton));
            },
            [&] { return s.ModalResult() == mrNone; });
        const int result = s.ShowModal();
        EXPECT_EQ(listed, (std::vector<std::string>{"a.png", "b.png", "c.png"}));
        EXPECT_EQ(result, c.ok ? mrOk : mrCancel);
        if (result == mrOk) {
            EXPECT_EQ(s.ChosenFiles(), c.chosen);
        }
    }
}

TEST_F(ImageSelectorTest, DraggingFromTheSourceAddsAndOtherDragsAreRefused)
{
    const std::string pics = t.folder("pics");
    for (const char* name : {"a.png", "b.png"})
        picture(pics + "/" + name);
    auto s = open(pics);
    ASSERT_EQ(s->SourceList()->Count(), 2);
    select(*s->SourceList(), {"b.png"});
    // Pressing, then moving 10 pixels within the source before moving over the target and
    // releasing, gives the drag a start inside the list it comes from.
    auto drag = [](TFileListView& from, TListItem* item, TWinControl& to, TPoint at) {
        const TPoint start = centre(item);
        pmtest::mousePress(from, start);
        pmtest::mouseMove(from, TPoint(start.X + 10, start.Y));
        pmtest::mouseMove(to, at);
        pmtest::mouseRelease(to, at);
    };
    TFileListView& chosen = *s->ChosenList();
    drag(*s->SourceList(), itemOf(*s->SourceList(), "b.png"), chosen, TPoint(chosen.Width() / 2, chosen.Height() / 2));
    EXPECT_EQ(s->ChosenFiles(), std::vector<std::string>{pics + "/b.png"});

    // The chosen list's own picture dropped on itself adds nothing.
    drag(chosen, chosen.Item(0), chosen, TPoint(chosen.Width() - 20, chosen.Height() - 20));
    EXPECT_EQ(s->ChosenFiles(), std::vector<std::string>{pics + "/b.png"});
}

TEST_F(ImageSelectorTest, TheSortItemsSayWhichWayTheyOrderAndCopyPutsFilesOnTheClipboard)
{
    const std::string pics = t.folder("pics");
    for (const char* name : {"a.png", "b b.png"})
        picture(pics + "/" + name);
    auto s = open(pics);
    // The list's forward order runs from the smallest value up.
    TMenuItem* forward = s->MenuItem("SortDesItem");
    TMenuItem* backward = s->MenuItem("SortAscItem");
    EXPECT_EQ(forward->Caption, text(49244));
    EXPECT_EQ(backward->Caption, text(49188));
    // With file name order and the backward item, "b b.png" comes first; clicking the forward item
    // then puts "a.png" first.
    s->MenuItem("SortFilenameItem")->Click();
    backward->Click();
    EXPECT_FALSE(s->SourceList()->SortForward());
    EXPECT_EQ(s->SourceList()->DescOf(s->SourceList()->Item(0))->name, "b b.png");
    EXPECT_TRUE(backward->Checked);
    EXPECT_FALSE(forward->Checked);
    forward->Click();
    EXPECT_EQ(s->SourceList()->DescOf(s->SourceList()->Item(0))->name, "a.png");
    EXPECT_TRUE(s->MenuItem("SortFilenameItem")->Checked);
    EXPECT_FALSE(s->MenuItem("SortNoneItem")->Checked);

    // The list selected its first entry; Ctrl and a click take it out of the selection.
    while (TListItem* selected = s->SourceList()->Selected())
        pmtest::mouseClick(*s->SourceList(), centre(selected), Qt::LeftButton, Qt::ControlModifier);
    // Runs the popup's opening handler directly; that handler decides from the current selection
    // whether the copy item is visible.
    s->DirPopupPopup();
    EXPECT_FALSE(s->MenuItem("ClipboardCopyItem")->Visible) << "nothing selected";
    select(*s->SourceList(), {"b b.png"});
    s->DirPopupPopup();
    ASSERT_TRUE(s->MenuItem("ClipboardCopyItem")->Visible);
    s->MenuItem("ClipboardCopyItem")->Click();
    // The CF_HDROP block is read as raw bytes. Its file entries carry URIs, which is why the space
    // shows as %20, and only the selected file may appear.
    HGLOBAL block = getClipboardBlock(CF_HDROP);
    ASSERT_NE(block, nullptr);
    const std::string uris(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    EXPECT_NE(uris.find("b%20b.png"), std::string::npos) << uris;
    EXPECT_EQ(uris.find("a.png"), std::string::npos) << uris;
}
