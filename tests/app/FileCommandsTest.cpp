// The File menu's dialogs as the main window runs them: New with its numbering, Open with several
// files, Save as proposing a name and type, and Print without a printer into a PDF file.
#include "canvas/frame/PicFrame.h"
#include "dialogs/files/OpenDialogEx.h"
#include "dialogs/OkCancelDialog.h"
#include "dialogs/picture/TNewDialog.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GUI/GcEdit.h"
#include "app/CopyDataRequest.h"
#include "manage/browser/ImageBrowser.h"
#include "manage/print/TLayoutPrint.h"
#include "ui/controls/FileDesc.h"
#include "ui/controls/FileListView.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/FileDialog.h"
#include "platform/vcl/Printers.h"
#include "tests/app/DialogAnswers.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/dialogs/FileDialogTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecordedBoxes.h"
#include "ui/Config.h"
#include "ui/TImageSelector.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/controls/CtColorChooser.h"

#include <QFileDialog>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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

// The New image dialog's paper colour button shows the colour inside the well of its face: the
// well's frame stays on all four sides, whatever the colour.
TEST_F(FileCommandsTest, TheNewImagePaperSwatchFillsItsWellInsideTheButtonsFrame)
{
    TNewDialog dialog(nullptr);
    pmtest::showActive(dialog);
    CtColorChooser& paper = *dialog.PaperButton();
    const int w = paper.getWidth(), h = paper.getHeight();
    ASSERT_GE(w, 20);
    ASSERT_GE(h, 20);
    QImage before;
    for (std::uint32_t colour : {0xFF0000u, 0x0080FFu}) {
        paper.setColor(colour);
        const QImage shown = paper.getHost()->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.width(), w);
        // The well: from column 6 to the one mirroring it on the right, from row 4 to row 18.
        for (const auto& [x, y] : {std::pair{6, 4}, std::pair{w - 7, 4}, std::pair{6, 18}, std::pair{w - 7, 18},
                                   std::pair{w / 2, h / 2 - 1}})
            EXPECT_EQ(shown.pixel(x, y) & 0xFFFFFFu, colour) << std::hex << colour << " at " << std::dec << x << "," << y;
        // Outside it the button's own face, the same for every colour.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool well = x >= 6 && x <= w - 7 && y >= 4 && y <= 18;
                if (!well) {
                    EXPECT_NE(shown.pixel(x, y) & 0xFFFFFFu, colour) << x << "," << y;
                }
                if (!well && !before.isNull() && before.pixel(x, y) != shown.pixel(x, y))
                    ADD_FAILURE() << "the face changed at " << x << "," << y;
            }
        before = shown;
    }
    dialog.Hide();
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

// Save as with PNG in the type box and "x.bmp" typed writes a BMP file under that name, and
// the picture is a BMP from then on.
TEST_F(FileCommandsTest, SaveAsWritesTheTypeOfATypedExtension)
{
    auto w = makeWindow();
    auto* picture = new PM::Picture(GSize(5, 3));
    picture->background()->pixMap()->fill(0xFF336699u);
    picture->setFileName((dir.path() + "/x.png").c_str());
    picture->setFormat(GFormat::PNG);
    ASSERT_NE(w->AddPictureWindow(picture), nullptr);
    QString shownType;
    ModalScript script({[&](TForm& f) {
        TFileDialog* d = fileDialogOf(f);
        ASSERT_NE(d, nullptr);
        shownType = d->Chooser()->selectedNameFilter();
        dialogtest::typeFileName(*d, "x.bmp");
        dialogtest::clickStandardButton(*d, QDialogButtonBox::Save);
    }});
    w->FileSaveAsItemClick();
    EXPECT_EQ(script.ran(), 1);
    EXPECT_NE(shownType.indexOf("png", 0, Qt::CaseInsensitive), -1) << shownType.toStdString();
    std::ifstream file(dir.file("x.bmp"), std::ios::binary);
    ASSERT_TRUE(file.good());
    char magic[2] = {};
    file.read(magic, 2);
    EXPECT_EQ(std::string(magic, 2), "BM") << "a BMP file, not PNG bytes under a BMP name";
    const QImage written(QString::fromStdString(dir.file("x.bmp")), "BMP");
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.size(), QSize(5, 3));
    EXPECT_EQ(written.pixel(2, 1) & 0xFFFFFFu, 0x336699u);
    EXPECT_EQ(picture->format(), GFormat::BMP);
    EXPECT_EQ(theConfig.defaultSaveFormat, GFormat::BMP);
    EXPECT_TRUE(std::filesystem::equivalent(picture->fileName().c_str(), dir.file("x.bmp")));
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

// "Search..." makes the browser when there is none, shows it and starts its picture search, whose
// chosen pictures open in the editor.
TEST_F(FileCommandsTest, SearchShowsTheBrowserAndOpensWhatTheSearchFinds)
{
    auto w = makeWindow();
    {
        PM::Picture p(GSize(12, 8));
        ASSERT_EQ(setup->loader.loader.save(dir.file("found.png").c_str(), p, 10, nullptr), kLoadDone);
    }
    ModalScript script({[&](TForm& f) {
        auto* s = dynamic_cast<TImageSelector*>(&f);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Pages()->ActivePageIndex(), 1) << "the search page";
        pmtest::typeAndLeave(*s->NameBox(), "found");
        pmtest::typeAndLeave(*s->FolderList(), dir.path().c_str());
        clickButton(s->ButtonOf(TImageSelector::StartButton));
        clickButton(s->ButtonOf(TImageSelector::AddAllButton));
        clickButton(s->ButtonOf(TImageSelector::OkButton));
    }});
    ASSERT_EQ(theImageBrowser, nullptr);
    w->SearchImageItemClick();
    EXPECT_EQ(script.ran(), 1);
    ASSERT_NE(theImageBrowser, nullptr);
    EXPECT_TRUE(theImageBrowser->IsVisible());
    EXPECT_EQ(usage.counts["BrowserSearch"], 1);
    ASSERT_NE(w->ActivePicture(), nullptr);
    EXPECT_EQ(std::filesystem::path(w->ActivePicture()->fileName().c_str()).filename(), "found.png");
}

// Print lays out the active picture alone in the layout window, from which its page prints (here
// into a PDF file, rasterised by pdftoppm); "Print several pictures" lists the open pictures, and
// request 2 the file it names before them. Without a printer the two commands and the request
// open the window all the same, with no message.
TEST_F(FileCommandsTest, ThePrintCommandsOpenTheLayoutWindowWithOrWithoutAPrinter)
{
    auto w = makeWindow();
    auto* picture = new PM::Picture(GSize(30, 20));
    std::fill(picture->background()->pixMap()->data(), picture->background()->pixMap()->data() + 600, 0xFF0000FFu);
    picture->setFileName(dir.file("blue.png").c_str());
    ASSERT_NE(w->AddPictureWindow(picture), nullptr);
    const pmvcl::PrinterProvider before = pmvcl::setPrinterProvider(pmvcl::noPrinterProvider());
    {
        pmtest::RecordedBoxes boxes;
        const auto close = [](TForm& f) {
            EXPECT_NE(dynamic_cast<TLayoutPrint*>(&f), nullptr);
            f.SetModalResult(mrCancel);
        };
        ModalScript script({close, close});
        w->PrintItemClick();
        w->LayoutPrintItemClick();
        EXPECT_EQ(script.ran(), 2) << "the window opened for both";
        EXPECT_TRUE(boxes.boxes.empty());
    }

    const std::string pdf = dir.file("blue.pdf");
    pmvcl::setPrinterProvider(pmvcl::pdfPrinterProvider(pdf));
    std::vector<std::string> listed;
    bool single = false;
    auto listing = [&](TForm& f) {
        auto* print = dynamic_cast<TLayoutPrint*>(&f);
        ASSERT_NE(print, nullptr);
        for (int i = 0; i < print->ThumbView()->Count(); ++i)
            listed.push_back(print->ThumbView()->DescOf(print->ThumbView()->Item(i))->name);
        print->CloseButtonClick();
    };
    ModalScript script({[&](TForm& f) {
                            auto* print = dynamic_cast<TLayoutPrint*>(&f);
                            ASSERT_NE(print, nullptr);
                            single = print->SinglePicture;
                            ASSERT_NE(print->Selected(), nullptr);
                            EXPECT_EQ(print->Selected()->picture, picture);
                            print->PrintButtonClick();
                            print->CloseButtonClick();
                        },
                        listing, listing});
    w->PrintItemClick();
    EXPECT_TRUE(single);
    const std::string command = "pdftoppm -r 20 -png '" + pdf + "' '" + dir.file("page") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    QImage page;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().extension() == ".png" && entry.path().filename().string().rfind("page", 0) == 0)
            page = QImage(QString::fromStdString(entry.path().string()));
    ASSERT_FALSE(page.isNull());
    // 30 x 20 pixels at 72 dpi print 10.6 x 7 mm (about 8 x 5.5 pixels at 20 dpi) near the top
    // left corner, inside the margins.
    int left = page.width(), top = page.height(), right = -1, bottom = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (const QRgb p = page.pixel(x, y); qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "the blue picture is on the page";
    EXPECT_NEAR(right - left + 1, 8.3, 1.5);
    EXPECT_NEAR(bottom - top + 1, 5.5, 1.5);
    // From the layout's 8 mm margin on: the printer's own margins no longer move it.
    EXPECT_GE(left, int(8 / 25.4 * 20));
    EXPECT_LT(left, int(30 / 25.4 * 20));
    EXPECT_GE(top, int(8 / 25.4 * 20));
    EXPECT_LT(top, int(30 / 25.4 * 20));

    w->LayoutPrintItemClick();
    EXPECT_EQ(listed, std::vector<std::string>{"blue.png"}) << "the open picture listed";
    listed.clear();
    {
        PM::Picture p(GSize(12, 8));
        ASSERT_EQ(setup->loader.loader.save(dir.file("asked.png").c_str(), p, 10, nullptr), kLoadDone);
    }
    pmvcl::setPrinterProvider(pmvcl::noPrinterProvider());
    const auto request = CopyDataRequest::path(CopyDataRequest::PrintLayout, GString(dir.file("asked.png").c_str()));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->send(w->Handle()), 1);
    EXPECT_TRUE(pmtest::pumpUntil([&] { return script.ran() == 3; }));
    EXPECT_EQ(listed, (std::vector<std::string>{"asked.png", "blue.png"})) << "the file asked for, then the open picture";
    pmvcl::setPrinterProvider(before);
}

// With no printer installed, File > Print opens the layout window, whose Print offers the PDF file
// printer in the print dialog, proposing a file beside the picture; the page written holds the
// picture (rasterised by pdftoppm), with no message. A cancelled dialog writes nothing; a print
// that fails still says that no printer is installed.
TEST_F(FileCommandsTest, PrintWithoutPrinterWritesAPdfFile)
{
    auto w = makeWindow();
    auto* picture = new PM::Picture(GSize(30, 20));
    std::fill(picture->background()->pixMap()->data(), picture->background()->pixMap()->data() + 600, 0xFF0000FFu);
    picture->setFileName(dir.file("blue.png").c_str());
    ASSERT_NE(w->AddPictureWindow(picture), nullptr);
    const pmvcl::PrinterProvider beforeProvider = pmvcl::setPrinterProvider(pmvcl::noPrinterProvider());
    std::vector<std::string> proposed;
    bool accept = false;
    const pmvcl::PrintDialogHook before = pmvcl::setPrintDialogHook([&](TPrinter& printer) {
        proposed.push_back(printer.OutputFile());
        return accept;   // the user accepts (or cancels) the file printer as offered
    });
    const auto printAndClose = [](TForm& f) {
        auto* print = dynamic_cast<TLayoutPrint*>(&f);
        ASSERT_NE(print, nullptr);
        print->PrintButtonClick();
        print->CloseButtonClick();
    };
    pmtest::RecordedBoxes boxes;
    {
        ModalScript script({printAndClose});
        w->PrintItemClick();
        EXPECT_EQ(script.ran(), 1);
    }
    EXPECT_EQ(proposed, std::vector<std::string>{dir.file("blue.pdf")});
    EXPECT_FALSE(std::filesystem::exists(dir.file("blue.pdf"))) << "cancelled";
    EXPECT_EQ(usage.counts.count("PrintedSinglePicPages"), 0u);

    accept = true;
    {
        ModalScript script({printAndClose});
        w->PrintItemClick();
        EXPECT_EQ(script.ran(), 1);
    }
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(proposed.back(), dir.file("blue.pdf"));
    const std::string command = "pdftoppm -r 20 -png '" + dir.file("blue.pdf") + "' '" + dir.file("page") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    QImage page;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().extension() == ".png" && entry.path().filename().string().rfind("page", 0) == 0)
            page = QImage(QString::fromStdString(entry.path().string()));
    ASSERT_FALSE(page.isNull());
    int blue = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (const QRgb p = page.pixel(x, y); qBlue(p) > 215 && qRed(p) < 40 && qGreen(p) < 40)
                ++blue;
    EXPECT_GT(blue, 20) << "the blue picture is on the page";

    // A file that cannot be written fails the print, and the message says why.
    pmvcl::setPrintDialogHook([&](TPrinter& printer) {
        printer.SetOutputFile(dir.file("no-such-folder/blue.pdf"));
        return true;
    });
    {
        ModalScript script({printAndClose});
        w->PrintItemClick();
    }
    pmvcl::setPrintDialogHook(before);
    pmvcl::setPrinterProvider(beforeProvider);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "No default printer installed!");
}
