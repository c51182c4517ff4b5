// Where the main window puts screen captures: the next numbered "Screenshot" file of a folder, or
// a new window named by the unnamed counter; and its scan commands over SANE's "test" device.
#include "manage/capture/CaptureClass.h"
#include "model/picture/Picture.h"
#include "platform/twain/Twain.h"
#include "platform/vcl/Menus.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/SaneTestDevice.h"
#include "tests/support/TestInChild.h"
#include "ui/MainWindowServices.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <vector>

using namespace mainwintest;

TEST_F(MainWindowTest, CapturesAreSavedUnderTheFolderNextNumber)
{
    struct Case {
        std::vector<const char*> present;
        const char* written;
    };
    const Case cases[] = {
        {{}, "Screenshot002.jpg"},
        {{"Screenshot041.jpg", "Screenshot007.png"}, "Screenshot042.jpg"},
        {{"Screenshot001.jpg"}, "Screenshot002.jpg"},
        {{"Screenshotabc.jpg", "Screenshot5x.jpg", "Other099.jpg"}, "Screenshot006.jpg"},
        {{"Screenshot1234.jpg"}, "Screenshot124.jpg"},
    };
    auto w = makeWindow();
    int n = 0;
    for (const Case& c : cases) {
        const std::string folder = dir.file("shots" + std::to_string(n++));
        std::filesystem::create_directories(folder);
        for (const char* name : c.present)
            std::ofstream(folder + "/" + name) << "x";
        PM::Picture picture(GSize(5, 4));
        w->SaveCapturedPicture(&picture, 5, (folder + "/").c_str());
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + c.written)) << c.written;
        EXPECT_EQ(std::string(picture.fileName().c_str()), folder + "/" + c.written);
    }
}

TEST_F(MainWindowTest, ACaptureForAMissingFolderIsNotWritten)
{
    pmtest::RecordedBoxes boxes;
    auto w = makeWindow();
    PM::Picture picture(GSize(5, 4));
    w->SaveCapturedPicture(&picture, 5, dir.file("gone/").c_str());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Target directory invalid!");
    EXPECT_FALSE(std::filesystem::exists(dir.file("gone")));
}

TEST_F(MainWindowTest, AShownCaptureIsAModifiedUnnamedWindow)
{
    auto w = makeWindow();
    ASSERT_TRUE(w->Capture());
    // The capture service reaches the window through the services table.
    ASSERT_TRUE(mainWindowServices().showCapturedPicture);
    const int before = w->PictureWindowCount();
    const int number = w->NextUnnamedNumber() + 1;
    mainWindowServices().showCapturedPicture(new PM::Picture(GSize(6, 3)), false);
    ASSERT_EQ(w->PictureWindowCount(), before + 1);
    PM::Picture* shown = w->ActivePicture();
    ASSERT_TRUE(shown);
    EXPECT_EQ(std::string(shown->fileName().c_str()), "Screenshot" + std::to_string(number));
    EXPECT_TRUE(shown->isModified());
    EXPECT_EQ(usage.counts["CapturedImages"], 1);
}

// SANE reads where its configuration lives once per process: the scan tests run in a child of
// their own, whose first start of SANE sees the test device.
TEST(ScanCommands, ScanItemsAreOffWhileAScanRunsAndComeBackAfter)
{
    const pmtest::ChildRun run = pmtest::runTestInChild("MainWindowTest.DISABLED_ScanItemsAreOffWhileAScanRunsAndComeBackAfter", {});
    EXPECT_TRUE(run.passed()) << run.output;
}

TEST(ScanCommands, TheChosenScannerLastsAcrossRuns)
{
    const pmtest::ChildRun run = pmtest::runTestInChild("MainWindowTest.DISABLED_TheChosenScannerLastsAcrossRuns", {});
    EXPECT_TRUE(run.passed()) << run.output;
}

namespace {

// SANE's "test" device as the only scanner; set before the window first starts SANE.
void useTestScanner(const pmtest::ScratchDir& dir)
{
    std::ofstream(dir.file("dll.conf")) << "test\n";
    std::ofstream(dir.file("test.conf")) << "number_of_devices 2\nmode Gray\nresolution 25\n";
    ::setenv("SANE_CONFIG_DIR", dir.path().c_str(), 1);
    pmtest::keepSaneTestModuleLoaded();
}

QWidget* sourceDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "ScanSourceDialog" && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

TEST_F(MainWindowTest, DISABLED_ScanItemsAreOffWhileAScanRunsAndComeBackAfter)
{
    useTestScanner(dir);
    auto w = makeWindow();
    ASSERT_TRUE(w->menuItem(Mi::ScanItem)->Enabled);
    ASSERT_TRUE(w->menuItem(Mi::SelectSourceItem)->Enabled);
    w->menuItem(Mi::ScanItem)->Click();
    EXPECT_FALSE(w->menuItem(Mi::ScanItem)->Enabled);
    EXPECT_FALSE(w->menuItem(Mi::SelectSourceItem)->Enabled);
    // Opening the menu meanwhile does not bring them back.
    w->menuItem(Mi::FileMI)->Click();
    w->menuItem(Mi::TWAINItem)->Click();
    EXPECT_FALSE(w->menuItem(Mi::ScanItem)->Enabled);
    QWidget* dialog = nullptr;
    ASSERT_TRUE(pmtest::pumpUntil([&] { return (dialog = sourceDialog()) != nullptr; }));
    // Scan: the sheet opens as a new window named by the unnamed counter.
    const int before = w->PictureWindowCount();
    auto* scan = dialog->findChild<QPushButton*>("scan");
    ASSERT_TRUE(scan);
    QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {}, scan->mapTo(dialog, scan->rect().center()));
    ASSERT_TRUE(pmtest::pumpUntil([&] { return w->menuItem(Mi::ScanItem)->Enabled; }, 20000));
    EXPECT_TRUE(w->menuItem(Mi::SelectSourceItem)->Enabled);
    EXPECT_EQ(w->PictureWindowCount(), before + 1);
    ASSERT_TRUE(w->ActivePicture());
    EXPECT_EQ(std::string(w->ActivePicture()->fileName().c_str()).rfind("Unnamed", 0), 0u);
    EXPECT_EQ(usage.counts["ScannedImages"], 1);
}

TEST_F(MainWindowTest, DISABLED_TheChosenScannerLastsAcrossRuns)
{
    useTestScanner(dir);
    {
        auto w = makeWindow();
        const auto previous = pmtwain::setSourceChooser([](const std::vector<std::string>&, int) { return 1; });
        w->menuItem(Mi::SelectSourceItem)->Click();
        pmtwain::setSourceChooser(previous);
    }
    EXPECT_EQ(std::string(settings().readString("Twain", "Source", "").c_str()), "test:1");
    pmtwain::setDefaultSource("");
    auto w = makeWindow();
    EXPECT_EQ(pmtwain::defaultSource(), "test:1");
}
