// Where the main window puts screen captures: the next numbered "Screenshot" file of a folder, or
// a new window named by the unnamed counter; and the capture service it owns.
#include "manage/capture/CaptureClass.h"
#include "model/picture/Picture.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/RecordedBoxes.h"
#include "ui/MainWindowServices.h"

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
