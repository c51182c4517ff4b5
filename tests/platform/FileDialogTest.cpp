// The platform's file dialog: the program's filter text as Qt's name filters, files of any
// letter case listed under their type, the area for the caller's controls below the standard
// ones, and where it opens.
#include "platform/vcl/FileDialog.h"
#include "platform/vcl/NonClient.h"

#include "tests/support/TestSupport.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

namespace {

// The names the list shows, once the folder has been read (in the background).
std::set<std::string> listed(TFileDialog& dialog, std::size_t expected)
{
    // The list view is found by its object name. The loop below polls its model, since the folder
    // is read in the background.
    auto* view = dialog.Chooser()->findChild<QListView*>(QStringLiteral("listView"));
    EXPECT_NE(view, nullptr);
    std::set<std::string> names;
    // The loop makes up to 400 rounds of at most 10 ms of event processing. It returns once at
    // least expected names appear, or returns the last set seen.
    for (int round = 0; view && round < 400; ++round) {
        names.clear();
        QAbstractItemModel* model = view->model();
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < model->rowCount(root); ++r)
            names.insert(model->index(r, 0, root).data().toString().toStdString());
        if (names.size() >= expected)
            break;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return names;
}

TEST(FileDialog, FilterTypesListFilesWhateverTheirLetterCase)
{
    pmtest::ScratchDir dir;
    for (const char* name : {"IMG_0001.JPG", "b.jpeg", "c.png", "readme"})
        dir.write(name, "x");
    TFileDialog dialog(nullptr, TFileDialog::fdOpen);
    // The filter text alternates description and pattern, separated by |. The check below expects
    // *.* to become * and the ; between patterns to become a space in Qt's form.
    dialog.SetFilter("All files (*.*)|*.*|JPEG Image (*.jpg;*.jpe;*.jpeg)|*.jpg;*.jpe;*.jpeg|Portable Network "
                     "Graphics (*.png)|*.png");
    EXPECT_EQ(dialog.Chooser()->nameFilters(),
              (QStringList{"All files (*)", "JPEG Image (*.jpg *.jpe *.jpeg)", "Portable Network Graphics (*.png)"}));
    dialog.SetFolder(dir.path());
    // Filter indices count from 1, so 2 is the JPEG filter. IMG_0001.JPG is listed under it
    // despite its upper-case extension, while c.png and readme are not.
    dialog.SetFilterIndex(2);
    EXPECT_EQ(dialog.FilterIndex(), 2);
    dialog.Show();
    EXPECT_EQ(listed(dialog, 2), (std::set<std::string>{"IMG_0001.JPG", "b.jpeg"}));
    // Index 1, all files, also lists c.png and the extensionless readme.
    dialog.SetFilterIndex(1);
    EXPECT_EQ(listed(dialog, 4), (std::set<std::string>{"IMG_0001.JPG", "b.jpeg", "c.png", "readme"}));
    dialog.Hide();
}

TEST(FileDialog, ExtensionAreaLiesBelowTheStandardControls)
{
    TFileDialog dialog(nullptr, TFileDialog::fdOpen);
    const int before = dialog.Height();
    // The extension height is added to the dialog rather than taken from the standard controls.
    dialog.SetExtensionHeight(150);
    EXPECT_EQ(dialog.Height(), before + 150);
    TWinControl* area = dialog.ExtensionArea();
    // The area's bottom is the client area's bottom, and the area spans the full client width.
    EXPECT_EQ(area->Top() + area->Height(), dialog.ClientRect().Height());
    EXPECT_EQ(area->Height(), 150);
    EXPECT_EQ(area->Width(), dialog.ClientRect().Width());
    const int cancel = dialog.CancelButtonLeft();
    EXPECT_GT(cancel, area->Width() / 2) << "the standard buttons stand at the right";
    EXPECT_LT(cancel, area->Width());
}

// Where Execute shows the dialog: the top-left corner of the window without the frame that the
// window system adds around it. The dialog is cancelled as soon as it runs.
std::pair<int, int> openedAt(TFileDialog& dialog)
{
    // No real position matches this start value, so a timer that never ran shows up as a mismatch.
    std::pair<int, int> at(-99999, -99999);
    // The zero-delay single shot runs once Execute's event loop is going. It reads the geometry
    // and closes the dialog, so Execute returns false.
    QTimer::singleShot(0, qApp, [&] {
        at = {dialog.Widget()->geometry().left(), dialog.Widget()->geometry().top()};
        dialog.CloseDialog();
    });
    EXPECT_FALSE(dialog.Execute());
    return at;
}

TEST(FileDialog, OpensCentredOnItsOwnerWithinTheWorkArea)
{
    const TRect work = GetWorkArea();
    ASSERT_GT(work.Width(), 0);
    {
        TFileDialog alone(nullptr, TFileDialog::fdOpen);
        alone.SetExtensionHeight(100);
        EXPECT_EQ(openedAt(alone), std::pair(work.Left + (work.Width() - alone.Width()) / 2,
                                             work.Top + (work.Height() - alone.Height()) / 2))
            << "without an owner: the work area's centre";
    }
    TForm owner;
    // The owner's bounds are offsets within the work area, and the extension height changes the
    // dialog's size.
    struct Case {
        const char* what;
        TRect ownerBounds;   // relative to the work area
        int extension;
    };
    const Case cases[] = {
        {"centred on the owner", TRect(40, 30, 940, 730), 0},
        {"owner partly off the left", TRect(-500, 20, 300, 620), 150},
        {"owner beyond the right and bottom", TRect(work.Width() - 200, work.Height() - 100, work.Width() + 600,
                                                     work.Height() + 500), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner.SetBounds(work.Left + c.ownerBounds.Left, work.Top + c.ownerBounds.Top, c.ownerBounds.Width(),
                        c.ownerBounds.Height());
        TFileDialog dialog(&owner, TFileDialog::fdSave);
        dialog.SetExtensionHeight(c.extension);
        const int w = dialog.Width(), h = dialog.Height();
        // std::clamp needs its lower bound no greater than its upper, so the dialog must fit
        // inside the work area.
        ASSERT_LE(w, work.Width());
        ASSERT_LE(h, work.Height());
        // The expected position is the owner's centre minus half the dialog, kept inside the work
        // area. An owner at -500 with width 800 has its centre at -100, so the left clamps to
        // work.Left.
        const int left = std::clamp(owner.Left() + (owner.Width() - w) / 2, work.Left, work.Right - w);
        const int top = std::clamp(owner.Top() + (owner.Height() - h) / 2, work.Top, work.Bottom - h);
        EXPECT_EQ(openedAt(dialog), std::pair(left, top));
    }
}

} // namespace
