// The File menu's dialogs as the main window runs them: New with its numbering, Open with several
// files, Save as proposing a name and type, and Print without a printer.
#include "canvas/frame/PicFrame.h"
#include "dialogs/files/OpenDialogEx.h"
#include "dialogs/OkCancelDialog.h"
#include "dialogs/picture/TNewDialog.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GUI/GcEdit.h"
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

#include <cstring>
#include <filesystem>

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

TEST_F(FileCommandsTest, PrintWithoutPrinterSaysSo)
{
    if (!TPrinter::Printers().empty())
        GTEST_SKIP() << "this system has printers";
    auto w = makeWindow();
    ASSERT_NE(w->AddPictureWindow(new PM::Picture(GSize(8, 8))), nullptr);
    pmtest::RecordedBoxes boxes;
    w->PrintItemClick();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "No default printer installed!");
}
