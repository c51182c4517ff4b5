// The save dialog: the proposed name takes the chosen type's extension, the dialog starts in
// the name's folder, and a name confirmed without an extension gets the type's.
#include "dialogs/files/SaveDialogEx.h"
#include "dialogs/format/FormatDialogs.h"
#include "dialogs/format/TLoaderJPGEncOptsDlg.h"
#include "imageio/service/FileDlgFilter.h"
#include "libs/GCL/GParamSet.h"
#include "libs/GUI/GcButton.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "imageio/service/LoaderSrv.h"
#include "platform/vcl/FileDialog.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/FileDialogTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QMessageBox>

#include <filesystem>
#include <fstream>

namespace {

class SaveDialogExTest : public dialogtest::DialogTest {
protected:
    pmtest::ScratchDir dir;
};

// Picks the file type at the 0-based index in the dialog's type list, as a user does: the list
// opens and the arrow keys walk to the entry.
void chooseType(TFileDialog& d, int index)
{
    auto* types = d.Chooser()->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    const int from = types->currentIndex();
    dialogtest::clickWidget(types);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    for (int i = from; i != index; i += index > from ? 1 : -1)
        QTest::sendKeyEvent(QTest::Click, dialogtest::topWindowOf(popup), index > from ? Qt::Key_Down : Qt::Key_Up,
                            QString(), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, dialogtest::topWindowOf(popup), Qt::Key_Return, QString(), Qt::NoModifier);
    ASSERT_EQ(d.FilterIndex() - 1, index);
}

TEST_F(SaveDialogExTest, TypeIndexGivesTheNameItsExtension)
{
    SaveFileDlgFilter filter(loaderSrv());
    SaveDialogEx dialog(filter);
    dialog.setFileName((dir.path() + "/beach.jpg").c_str());
    const struct {
        int format;
        const char* name;
    } cases[] = {{10, "beach.png"}, {18, "beach.tif"}, {1, "beach.bmp"}, {5, "beach.jpg"}};
    for (const auto& c : cases) {
        dialog.setFilterIndex(filter.indexOf(GImageFormat(c.format)));
        EXPECT_EQ(dialog.getFilterIndex(), filter.indexOf(GImageFormat(c.format)));
        EXPECT_EQ(std::string(dialog.getFileName().c_str()), dir.path() + "/" + c.name);
    }
    // A name without an extension gets one; an empty name stays empty.
    dialog.setFileName("Unnamed1");
    dialog.setFilterIndex(filter.indexOf(GImageFormat(5)));
    EXPECT_EQ(std::string(dialog.getFileName().c_str()), "Unnamed1.jpg");
    SaveDialogEx blank(filter);
    blank.setFilterIndex(filter.indexOf(GImageFormat(10)));
    EXPECT_EQ(std::string(blank.getFileName().c_str()), "");
}

// A name that already has one of the type's extensions, in any letter case, keeps it; any other
// extension gives way to the type's first.
TEST_F(SaveDialogExTest, ANameKeepsAnExtensionOfItsType)
{
    SaveFileDlgFilter filter(loaderSrv());
    const struct {
        const char* name;
        int format;
        const char* kept;
    } cases[] = {{"Photo.JPEG", 5, "Photo.JPEG"}, {"photo.Jpe", 5, "photo.Jpe"}, {"photo.jfif", 5, "photo.jfif"},
                 {"photo.png", 5, "photo.jpg"},   {"Photo.JPEG", 10, "Photo.png"}, {"photo.PNG", 10, "photo.PNG"},
                 {"jpeg", 5, "jpeg.jpg"}};
    for (const auto& c : cases) {
        SaveDialogEx dialog(filter);
        dialog.setFileName((dir.path() + "/" + c.name).c_str());
        dialog.setFilterIndex(filter.indexOf(GImageFormat(c.format)));
        EXPECT_EQ(std::string(dialog.getFileName().c_str()), dir.path() + "/" + c.kept) << c.name;
    }
}

TEST_F(SaveDialogExTest, ChosenTypeCompletesATypedNameWithoutExtension)
{
    SaveFileDlgFilter filter(loaderSrv());
    SaveDialogEx dialog(filter);
    dialog.setFileName((dir.path() + "/beach.jpg").c_str());
    dialog.setFilterIndex(filter.indexOf(GImageFormat(5)));
    whenModal([&] {
        EXPECT_EQ(SaveDialogEx::shown(), &dialog);
        TFileDialog* d = dialog.dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->FileNameText(), "beach.jpg");
        EXPECT_EQ(std::filesystem::canonical(d->Folder()), std::filesystem::canonical(dir.path()));
        // The user picks the third type after JPEG (TVB, PVI, PCX).
        auto* types = d->Chooser()->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        dialogtest::clickWidget(types);
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        for (int i = 0; i < 3; ++i)
            QTest::sendKeyEvent(QTest::Click, dialogtest::topWindowOf(popup), Qt::Key_Down, QString(), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Click, dialogtest::topWindowOf(popup), Qt::Key_Return, QString(), Qt::NoModifier);
        EXPECT_EQ(d->FilterIndex() - 1, filter.indexOf(GImageFormat(9)));
        EXPECT_EQ(d->FileNameText(), "beach.pcx") << "the new type's extension replaces the old one";
        dialogtest::typeFileName(*d, "sunset");
        dialogtest::clickStandardButton(*d, QDialogButtonBox::Save);
    }, dialogtest::closer(dialog));
    ASSERT_TRUE(dialog.execute());
    EXPECT_EQ(SaveDialogEx::shown(), nullptr);
    EXPECT_EQ(dialog.getFilterIndex(), filter.indexOf(GImageFormat(9)));
    EXPECT_EQ(std::string(dialog.getFileName().c_str()), std::filesystem::canonical(dir.path()).string() + "/sunset.pcx");
}

// A typed name that ends in an extension of a writable type is saved in that type, which the
// type box then shows; any other name gets the chosen type's extension appended.
TEST_F(SaveDialogExTest, ATypedExtensionChoosesItsTypeElseTheChosenTypesIsAppended)
{
    SaveFileDlgFilter filter(loaderSrv());
    const int png = filter.indexOf(GFormat::PNG), bmp = filter.indexOf(GFormat::BMP);
    const int jpeg = filter.indexOf(GFormat::JPG), tiff = filter.indexOf(GImageFormat(18));
    ASSERT_GE(png, 0);
    ASSERT_GE(bmp, 0);
    ASSERT_GE(jpeg, 0);
    ASSERT_GE(tiff, 0);
    const struct {
        const char* typed;
        int shownType;
        const char* saved;
        int savedType;
    } cases[] = {
        {"x.bmp", png, "x.bmp", bmp},
        {"Photo.JPEG", png, "Photo.JPEG", jpeg},
        {"scan.Tif", jpeg, "scan.Tif", tiff},
        {"x.png", png, "x.png", png},
        {"x", png, "x.png", png},
        {"holiday.2024", png, "holiday.2024.png", png},
        {"notes.txt", bmp, "notes.txt.bmp", bmp},
        {"photo.", jpeg, "photo.jpg", jpeg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        SaveDialogEx dialog(filter, &loaderSrv());
        dialog.setFolder(dir.path().c_str());
        dialog.setFileName("Unnamed1");
        dialog.setFilterIndex(c.shownType);
        int shownAfter = -1;
        whenModal([&] {
            TFileDialog* d = dialog.dialog();
            ASSERT_NE(d, nullptr);
            dialogtest::typeFileName(*d, c.typed);
            ASSERT_EQ(d->FilterIndex() - 1, c.shownType);
            dialogtest::clickStandardButton(*d, QDialogButtonBox::Save);
            shownAfter = d->FilterIndex() - 1;
        }, dialogtest::closer(dialog));
        ASSERT_TRUE(dialog.execute());
        EXPECT_EQ(shownAfter, c.savedType) << "the type box shows the type saved";
        EXPECT_EQ(dialog.getFilterIndex(), c.savedType);
        EXPECT_EQ(std::string(dialog.getFileName().c_str()),
                  std::filesystem::canonical(dir.path()).string() + "/" + c.saved);
    }
}

// The type list opens at the same place whichever type is chosen, beside its box and showing
// every type, so that a click at one spot always picks the same type.
TEST_F(SaveDialogExTest, TheTypeListOpensAtASteadyPlace)
{
    SaveFileDlgFilter filter(loaderSrv());
    SaveDialogEx dialog(filter, &loaderSrv());
    dialog.setFolder(dir.path().c_str());
    dialog.setFileName("Unnamed1");
    dialog.setFilterIndex(0);
    whenModal([&] {
        TFileDialog* d = dialog.dialog();
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(pmtest::showActive(*d));
        auto* types = d->Chooser()->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        ASSERT_GT(types->count(), 12);
        QRect first;
        for (int index : {0, types->count() - 1, types->count() / 2}) {
            SCOPED_TRACE(index);
            chooseType(*d, index);
            dialogtest::clickWidget(types);
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_NE(popup, nullptr);
            const QRect shown(popup->mapToGlobal(QPoint(0, 0)), popup->size());
            auto* list = popup->findChild<QAbstractItemView*>();
            ASSERT_NE(list, nullptr);
            // Every entry in view: nothing scrolled by the current one.
            EXPECT_EQ(list->indexAt(QPoint(4, 4)).row(), 0);
            EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(list->model()->index(types->count() - 1, 0))));
            // Beside the box, never over it: below, or above where the screen ends below.
            const int boxTop = types->mapToGlobal(QPoint(0, 0)).y(), boxBottom = boxTop + types->height();
            EXPECT_TRUE(shown.top() >= boxBottom - 1 || shown.bottom() <= boxTop + 1)
                << shown.top() << ".." << shown.bottom() << " over the box at " << boxTop << ".." << boxBottom;
            if (first.isNull())
                first = shown;
            EXPECT_EQ(shown, first);
            QTest::sendKeyEvent(QTest::Click, dialogtest::topWindowOf(popup), Qt::Key_Escape, QString(), Qt::NoModifier);
        }
        d->CloseDialog();
    }, dialogtest::closer(dialog));
    EXPECT_FALSE(dialog.execute());
}

TEST_F(SaveDialogExTest, CancelChoosesNothing)
{
    SaveFileDlgFilter filter(loaderSrv());
    SaveDialogEx dialog(filter);
    dialog.setFolder(dir.path().c_str());
    dialog.setFileName("Unnamed3");
    dialog.setFilterIndex(filter.indexOf(GImageFormat(5)));
    whenModal([&] {
        EXPECT_EQ(dialog.dialog()->FileNameText(), "Unnamed3.jpg");
        EXPECT_EQ(std::filesystem::canonical(dialog.dialog()->Folder()), std::filesystem::canonical(dir.path()));
        ASSERT_TRUE(pmtest::showActive(*dialog.dialog()));
        pmtest::keyClick(*dialog.dialog(), Qt::Key_Escape);
    }, dialogtest::closer(dialog));
    EXPECT_FALSE(dialog.execute());
    EXPECT_EQ(std::string(dialog.getFileName().c_str()), "Unnamed3.jpg");
}

// The "Options" button follows the type on display: enabled for a type with encoder settings,
// disabled for one without (BMP); the name takes every chosen type's extension.
TEST_F(SaveDialogExTest, OptionsFollowTheTypeAndTheNameItsExtension)
{
    SaveFileDlgFilter filter(loaderSrv());
    SaveDialogEx dialog(filter, &loaderSrv());
    dialog.setFileName((dir.path() + "/a.jpg").c_str());
    dialog.setFilterIndex(filter.indexOf(GImageFormat(5)));
    const struct {
        int format;
        bool options;
        const char* name;
    } cases[] = {{10, loaderSrv().hasSaveOptions(GImageFormat(10)), "a.png"},
                 {1, false, "a.bmp"},
                 {5, true, "a.jpg"},
                 {18, loaderSrv().hasSaveOptions(GImageFormat(18)), "a.tif"}};
    whenModal([&] {
        TFileDialog* d = dialog.dialog();
        ASSERT_NE(d, nullptr);
        GcButton* options = dialog.optionsButton();
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(std::string(options->getText().c_str()), "Options");
        EXPECT_TRUE(options->isEnabled()) << "JPEG has encoder settings";
        // Under the standard controls' Cancel button.
        EXPECT_EQ(options->getHost()->Parent(), d->ExtensionArea());
        for (const auto& c : cases) {
            chooseType(*d, filter.indexOf(GImageFormat(c.format)));
            EXPECT_EQ(options->isEnabled(), c.options) << c.name;
            EXPECT_EQ(d->FileNameText(), c.name);
        }
        d->CloseDialog();
    }, dialogtest::closer(dialog));
    EXPECT_FALSE(dialog.execute());
}

// "Options" edits the encoder settings of the type on display: for JPEG, the JPEG option dialog
// on the loader's JPEG save options.
TEST_F(SaveDialogExTest, OptionsOpensTheEncoderSettingsOfTheType)
{
    FormatDialogs formatDialogs;
    loaderSrv().setOptionsDialogs(&formatDialogs);
    GParamSet* jpeg = loaderSrv().saveOptions(GImageFormat(5));
    ASSERT_NE(jpeg, nullptr);
    ASSERT_TRUE(jpeg->setInt("Quality", 42));
    SaveFileDlgFilter filter(loaderSrv());
    SaveDialogEx dialog(filter, &loaderSrv());
    dialog.setFileName((dir.path() + "/a.jpg").c_str());
    dialog.setFilterIndex(filter.indexOf(GImageFormat(5)));
    bool shownJpeg = false;
    int shownQuality = 0;
    whenModal([&] {
        ASSERT_NE(dialog.optionsButton(), nullptr);
        QTimer::singleShot(0, qApp, [&] {
            auto* options = dynamic_cast<TLoaderJPGEncOptsDlg*>(FormatDialogs::shown());
            shownJpeg = options != nullptr;
            if (options) {
                shownQuality = options->QualityBar()->Position();
                options->CancelClick();
            }
        });
        click(dialog.optionsButton());
        dialog.dialog()->CloseDialog();
    }, dialogtest::closer(dialog));
    EXPECT_FALSE(dialog.execute());
    loaderSrv().setOptionsDialogs(nullptr);
    EXPECT_TRUE(shownJpeg);
    EXPECT_EQ(shownQuality, 42);
}

// A typed name without an extension is completed with the type's before the dialog asks whether
// to replace the file of that name.
TEST_F(SaveDialogExTest, ACompletedNameIsAskedAboutWhenItsFileExists)
{
    std::ofstream(dir.path() + "/photo.jpg") << "old";
    SaveFileDlgFilter filter(loaderSrv());
    SaveDialogEx dialog(filter, &loaderSrv());
    dialog.setFolder(dir.path().c_str());
    dialog.setFileName("Unnamed1");
    dialog.setFilterIndex(filter.indexOf(GImageFormat(5)));
    std::string question;
    whenModal([&] {
        TFileDialog* d = dialog.dialog();
        ASSERT_NE(d, nullptr);
        dialogtest::typeFileName(*d, "photo");
        QTimer::singleShot(0, qApp, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            question = box->text().toStdString();
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            if (yes)
                dialogtest::clickWidget(yes);
        });
        dialogtest::clickStandardButton(*d, QDialogButtonBox::Save);
    }, dialogtest::closer(dialog));
    ASSERT_TRUE(dialog.execute());
    EXPECT_NE(question.find("photo.jpg"), std::string::npos) << question;
    EXPECT_EQ(std::string(dialog.getFileName().c_str()),
              std::filesystem::canonical(dir.path()).string() + "/photo.jpg");
}

} // namespace
