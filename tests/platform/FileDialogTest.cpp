// The platform's file dialog: the program's filter text as Qt's name filters, files of any
// letter case listed under their type, and the area for the caller's controls below the
// standard ones.
#include "platform/vcl/FileDialog.h"

#include "tests/support/TestSupport.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

// The names the list shows, once the folder has been read (in the background).
std::set<std::string> listed(TFileDialog& dialog, std::size_t expected)
{
    auto* view = dialog.Chooser()->findChild<QListView*>(QStringLiteral("listView"));
    EXPECT_NE(view, nullptr);
    std::set<std::string> names;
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
    dialog.SetFilter("All files (*.*)|*.*|JPEG Image (*.jpg;*.jpe;*.jpeg)|*.jpg;*.jpe;*.jpeg|Portable Network "
                     "Graphics (*.png)|*.png");
    EXPECT_EQ(dialog.Chooser()->nameFilters(),
              (QStringList{"All files (*)", "JPEG Image (*.jpg *.jpe *.jpeg)", "Portable Network Graphics (*.png)"}));
    dialog.SetFolder(dir.path());
    dialog.SetFilterIndex(2);
    EXPECT_EQ(dialog.FilterIndex(), 2);
    dialog.Show();
    EXPECT_EQ(listed(dialog, 2), (std::set<std::string>{"IMG_0001.JPG", "b.jpeg"}));
    dialog.SetFilterIndex(1);
    EXPECT_EQ(listed(dialog, 4), (std::set<std::string>{"IMG_0001.JPG", "b.jpeg", "c.png", "readme"}));
    dialog.Hide();
}

TEST(FileDialog, ExtensionAreaLiesBelowTheStandardControls)
{
    TFileDialog dialog(nullptr, TFileDialog::fdOpen);
    const int before = dialog.Height();
    dialog.SetExtensionHeight(150);
    EXPECT_EQ(dialog.Height(), before + 150);
    TWinControl* area = dialog.ExtensionArea();
    EXPECT_EQ(area->Top() + area->Height(), dialog.ClientRect().Height());
    EXPECT_EQ(area->Height(), 150);
    EXPECT_EQ(area->Width(), dialog.ClientRect().Width());
    const int cancel = dialog.CancelButtonLeft();
    EXPECT_GT(cancel, area->Width() / 2) << "the standard buttons stand at the right";
    EXPECT_LT(cancel, area->Width());
}

} // namespace
