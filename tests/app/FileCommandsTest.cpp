// The File menu's dialogs as the main window runs them: New with its numbering, Open with several
// files, Save as proposing a name and type, and Print without a printer into a PDF file.
#include "canvas/frame/PicFrame.h"
#include "dialogs/files/OpenDialogEx.h"
#include "dialogs/OkCancelDialog.h"
#include "dialogs/picture/TNewDialog.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GUI/GcEdit.h"
#include "manage/browser/ImageBrowser.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/FileDialog.h"
#include "platform/vcl/Printers.h"
#include "tests/app/DialogAnswers.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/dialogs/FileDialogTestSupport.h"
#include "tests/support/RecordedBoxes.h"
#include "ui/Config.h"
#include "ui/controls/CtColorChooser.h"

#include <QFileDialog>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>

using namespace mainwintest;

namespace {

void clickButton(GcButton* b) { pmtest::mouseClick(*b->getHost(), TPoint(b->getWidth() / 2, b->getHeight() / 2)); }

// Selects the field's number and types the digits over it.
void retype(GcNumEdit* field, const std::string& digits)
{
    TWinControl& edit = *field->getEdit();
    pmtest::mouseDoubleClick(edit, TPoint(edit.Width() / 2, edit.Height() / 2));
    for (char c : digits)
        pmtest::keyClick(edit, Qt::Key(Qt::Key_0 + (c - '0')));
}

TFileDialog* fileDialogOf(TForm& form) { return dynamic_cast<TFileDialog*>(&form); }

} // namespace

class FileCommandsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        TNewDialog::ResetRemembered();
    }
    void TearDown() override
    {
        TNewDialog::ResetRemembered();
        MainWindowTest::TearDown();
    }
};

TEST_F(FileCommandsTest, TwoCancelledNewDialogsThenOkGiveUnnamed3)
{
    auto w = makeWindow();
    const auto cancel = [](TForm& f) {
        if (auto* d = dynamic_cast<TNewDialog*>(&f))
            clickButton(d->CancelButton());
    };
    ModalScript script({cancel, cancel, [](TForm& f) {
                            auto* d = dynamic_cast<TNewDialog*>(&f);
                            ASSERT_NE(d, nullptr);
                            retype(d->WidthEdit(), "640");
                            retype(d->HeightEdit(), "480");
                            retype(d->DpiXEdit(), "300");
                            retype(d->DpiYEdit(), "300");
                            d->PaperButton()->setColor(0xFF0000);
                            clickButton(d->OkButton());
                        }});
    w->FileNew1Execute();
    w->FileNew1Execute();
    EXPECT_EQ(w->PictureWindowCount(), 0);
    w->FileNew1Execute();
    EXPECT_EQ(script.ran(), 3);
    PM::Picture* p = w->ActivePicture();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p->fileName().c_str()), "Unnamed3");
    EXPECT_EQ(p->size(), GSize(640, 480));
    EXPECT_DOUBLE_EQ(p->resolutionX(), 300.0);
    std::uint32_t corner;
    std::memcpy(&corner, p->background()->pixMap(false)->data(), 4);
    EXPECT_EQ(corner, 0xFFFF0000u);
    EXPECT_EQ(usage.counts["CreatedImages"], 1);
}

TEST_F(FileCommandsTest, OpenDialogOpensTheChosenFilesInTheirOrder)
{
    auto w = makeWindow();
    for (const char* name : {"a.png", "b.png"}) {
        PM::Picture p(GSize(12, 8));
        ASSERT_EQ(setup->loader.loader.save(dir.file(name).c_str(), p, 10, nullptr), kLoadDone);
    }
    theConfig.loadDir = GFileName((dir.path() + "/").c_str());
    ModalScript script({[](TForm& f) {
        TFileDialog* d = fileDialogOf(f);
        ASSERT_NE(d, nullptr);
        dialogtest::typeFileName(*d, "\"b.png\" \"a.png\"");
        dialogtest::clickStandardButton(*d, QDialogButtonBox::Open);
    }});
    w->FileOpen1Execute();
    EXPECT_EQ(w->PictureWindowCount(), 2);
    // Opened b, then a: a is the active window.
    const std::string a = std::filesystem::canonical(dir.file("a.png")).string();
    ASSERT_NE(w->ActivePicture(), nullptr);
    EXPECT_EQ(std::string(w->ActivePicture()->fileName().c_str()), a);
    EXPECT_EQ(std::string(theConfig.loadDir.c_str()), std::filesystem::canonical(dir.path()).string() + "/");
}

TEST_F(FileCommandsTest, TheOpenDialogsBrowserButtonShowsTheBrowserAtItsFolder)
{
    auto w = makeWindow();
    const std::string folder = std::filesystem::canonical(dir.path()).string();
    {
        PM::Picture p(GSize(12, 8));
        ASSERT_EQ(setup->loader.loader.save(dir.file("shown.png").c_str(), p, 10, nullptr), kLoadDone);
    }
    theConfig.loadDir = GFileName((folder + "/").c_str());
    ModalScript script({[](TForm&) {
        OpenDialogEx* d = OpenDialogEx::shown();
        ASSERT_NE(d, nullptr);
        d->pressBrowser();
    }});
    ASSERT_EQ(theImageBrowser, nullptr);
    w->FileOpen1Execute();
    ASSERT_NE(theImageBrowser, nullptr);
    EXPECT_TRUE(theImageBrowser->IsVisible());
    EXPECT_EQ(theImageBrowser->DirTree()->SelectedPath(), folder + "/");
    EXPECT_EQ(theImageBrowser->FileViewer()->Count(), 1);
    EXPECT_EQ(usage.counts["BrowserOpened"], 1);
    // The menu's command hides it and shows it again; the window stays the same.
    TImageBrowser* browser = theImageBrowser;
    w->BrowserItemClick();
    EXPECT_FALSE(browser->IsVisible());
    w->BrowserItemClick();
    EXPECT_TRUE(browser->IsVisible());
    // Closed by its user, the browser tells the main window, whose next update keeps it hidden.
    browser->CloseForm();
    w->UpdateControlStates(nullptr, false);
    EXPECT_FALSE(browser->IsVisible());
    w->BrowserItemClick();
    EXPECT_TRUE(browser->IsVisible());
    EXPECT_EQ(theImageBrowser, browser);
    w.reset();
    EXPECT_EQ(theImageBrowser, nullptr) << "the main window deletes its browser";
}

TEST_F(FileCommandsTest, SaveOfANewPictureProposesItsNameWithoutExtensionAndJpeg)
{
    auto w = makeWindow();
    theConfig.saveDir = GFileName((dir.path() + "/").c_str());
    auto* picture = new PM::Picture(GSize(16, 12));
    picture->setFileName("Unnamed1");
    picture->setModified(true);
    ASSERT_NE(w->AddPictureWindow(picture), nullptr);
    std::string proposed;
    QString type;
    ModalScript script({[&](TForm& f) {
        TFileDialog* d = fileDialogOf(f);
        ASSERT_NE(d, nullptr);
        auto* edit = d->Chooser()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        proposed = edit->text().toStdString();
        type = d->Chooser()->selectedNameFilter();
        dialogtest::clickStandardButton(*d, QDialogButtonBox::Save);
    }});
    w->FileSaveItemClick();
    EXPECT_EQ(script.ran(), 1);
    EXPECT_EQ(proposed.rfind("Unnamed1", 0), 0u) << proposed;
    EXPECT_NE(type.indexOf("jpg", 0, Qt::CaseInsensitive), -1) << type.toStdString();
    // Saved under the proposed name as JPEG, without the copy question.
    EXPECT_TRUE(std::filesystem::exists(dir.file("Unnamed1.jpg")));
    EXPECT_EQ(picture->format(), 5);
    EXPECT_EQ(theConfig.defaultSaveFormat, 5);
}

// Save as on a picture at a 272-byte path, named with the alias "JPEG" of the JPEG type: the
// dialog shows the whole folder and the name as it is, and the file goes exactly there.
TEST_F(FileCommandsTest, SaveAsKeepsALongFolderAndTheNamesOwnExtension)
{
    auto w = makeWindow();
    // Folders of 40 bytes, the last one filling up to 261 bytes; "/Photo.JPEG" makes 272.
    std::string folder = dir.path();
    while (folder.size() < 261) {
        const std::size_t left = 261 - folder.size();
        folder += "/" + std::string(left > 60 ? 40 : left - 1, char('a' + folder.size() % 26));
    }
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    const std::string path = folder + "/Photo.JPEG";
    ASSERT_EQ(path.size(), 272u);
    auto* picture = new PM::Picture(GSize(8, 8));
    picture->setFileName(path.c_str());
    picture->setFormat(5);
    ASSERT_NE(w->AddPictureWindow(picture), nullptr);
    std::string proposed, shownFolder;
    ModalScript script({[&](TForm& f) {
        TFileDialog* d = fileDialogOf(f);
        ASSERT_NE(d, nullptr);
        proposed = d->FileNameText();
        shownFolder = d->Folder();
        dialogtest::clickStandardButton(*d, QDialogButtonBox::Save);
    }});
    w->FileSaveAsItemClick();
    EXPECT_EQ(script.ran(), 1);
    EXPECT_EQ(proposed, "Photo.JPEG");
    EXPECT_TRUE(std::filesystem::equivalent(shownFolder, folder)) << shownFolder;
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
        << "one file, under the name it had";
    EXPECT_TRUE(std::filesystem::equivalent(picture->fileName().c_str(), path));
}

// A name longer than the file system holds is refused with a message (not only a Save button
// that does nothing), and the dialog stays open with it to be shortened; nothing is written.
TEST_F(FileCommandsTest, SaveAsRefusesANameTheFileSystemCannotHold)
{
    auto w = makeWindow();
    auto* picture = new PM::Picture(GSize(8, 8));
    picture->setFileName((dir.path() + "/short.jpg").c_str());
    picture->setFormat(5);
    ASSERT_NE(w->AddPictureWindow(picture), nullptr);
    const std::string tooLong = std::string(300, 'n') + ".jpg";
    pmtest::RecordedBoxes boxes;
    ModalScript script({[&](TForm& f) {
        TFileDialog* d = fileDialogOf(f);
        ASSERT_NE(d, nullptr);
        dialogtest::typeFileName(*d, tooLong);
        // The Save button is off for such a name; Return asks for the save all the same.
        pmtest::keyClick(*d, Qt::Key_Return);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, "The file name is too long for the file system. Please choose a shorter name.");
        EXPECT_EQ(d->ModalResult(), mrNone) << "the dialog stays open";
        EXPECT_EQ(d->FileNameText(), tooLong);
        d->CloseDialog();
    }});
    w->FileSaveAsItemClick();
    EXPECT_EQ(script.ran(), 1);
    EXPECT_EQ(boxes.boxes.size(), 1u) << "a cancelled save as says nothing more";
    // Nothing beside the settings file the window keeps its first-run date in.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename(), "PictoMender.ini");
    EXPECT_EQ(std::string(picture->fileName().c_str()), dir.path() + "/short.jpg");
}

// With no printer installed, Print offers the PDF file printer, proposing a file beside the
// picture; the page written holds the picture (rasterised by pdftoppm), and no message is shown.
// A print that fails still says that no printer is installed.
TEST_F(FileCommandsTest, PrintWithoutPrinterWritesAPdfFile)
{
    if (!TPrinter::Printers().empty())
        GTEST_SKIP() << "this system has printers";
    auto w = makeWindow();
    auto* picture = new PM::Picture(GSize(30, 20));
    std::fill(picture->background()->pixMap()->data(), picture->background()->pixMap()->data() + 600, 0xFF0000FFu);
    picture->setFileName(dir.file("blue.png").c_str());
    ASSERT_NE(w->AddPictureWindow(picture), nullptr);
    std::string proposed;
    const pmvcl::PrintDialogHook before = pmvcl::setPrintDialogHook([&](TPrinter& printer) {
        proposed = printer.OutputFile();
        return true;   // the user accepts the file printer as offered
    });
    pmtest::RecordedBoxes boxes;
    w->PrintItemClick();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(proposed, dir.file("blue.pdf"));
    const std::string command = "pdftoppm -r 20 -png '" + dir.file("blue.pdf") + "' '" + dir.file("page") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    QImage page;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().extension() == ".png" && entry.path().filename().string().rfind("page", 0) == 0)
            page = QImage(QString::fromStdString(entry.path().string()));
    ASSERT_FALSE(page.isNull());
    const QRgb centre = page.pixel(page.width() / 2, page.height() / 2);
    EXPECT_LT(qRed(centre), 40);
    EXPECT_LT(qGreen(centre), 40);
    EXPECT_GT(qBlue(centre), 215) << "the blue picture in the page's middle";

    // A file that cannot be written fails the print, and the message says why.
    pmvcl::setPrintDialogHook([&](TPrinter& printer) {
        printer.SetOutputFile(dir.file("no-such-folder/blue.pdf"));
        return true;
    });
    w->PrintItemClick();
    pmvcl::setPrintDialogHook(before);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "No default printer installed!");
}
