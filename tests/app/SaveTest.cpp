// Saving through the main window: the copy question and its kept answer, the copy's name, and the
// layout pictures written flattened without losing their objects.
#include "app/mainform/SaveNames.h"
#include "imageio/service/LoaderSrv.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "tests/app/DialogAnswers.h"
#include "tests/app/MainWindowFixture.h"

#include <filesystem>
#include <vector>

using namespace mainwintest;

namespace {

// The copy question's answers.
constexpr int kMakeCopy = 4, kCancel = 2;

// A picture of the kind with a background and one object.
class KindPicture : public PM::Picture {
public:
    // Lets the test set the kind the picture reports; the layout test uses kinds 1 and 2.
    KindPicture(std::uint8_t k, GSize size) : PM::Picture(size), kind_(k) {}
    std::uint8_t kind() const override { return kind_; }

private:
    std::uint8_t kind_;
};

bool exists(const std::string& path) { return std::filesystem::exists(path); }

} // namespace

TEST(SaveNames, CopyNamesKeepFolderAndExtension)
{
    struct Case {
        const char* path;
        const char* copy;
        bool isCopy;
    };
    const Case cases[] = {
        {"/photos/beach.jpg", "/photos/beach_pm.jpg", false},
        {"/photos/Beach.JPG", "/photos/Beach_pm.JPG", false},
        {"/a.b/name", "/a.b/name_pm", false},
        {"/photos/beach_pm.jpg", "/photos/beach_pm_pm.jpg", true},
        {"/x_pm/beach.jpg", "/x_pm/beach_pm.jpg", false},
        {"/photos/beach_PM.jpg", "/photos/beach_PM_pm.jpg", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(savenames::copyName(c.path).c_str()), c.copy) << c.path;
        EXPECT_EQ(savenames::isCopyName(c.path), c.isCopy) << c.path;
    }
}

TEST_F(MainWindowTest, MakeCopyWritesThePmFileAndTheNextSaveAsksNothing)
{
    auto w = makeWindow();
    PM::Picture picture(GSize(8, 6));
    const std::string beach = dir.file("beach.jpg");
    picture.setFileName(beach.c_str());
    picture.setFormat(5);
    picture.setModified(true);
    {
        // The copy answer is queued for the question; SavePicture returns 0 and exactly one
        // question is shown.
        DialogAnswers boxes({kMakeCopy});
        EXPECT_EQ(w->SavePicture(picture, true), 0);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], "Do you want to overwrite the original or create a copy of the image?");
    }
    // The copy is written and the original never created; the picture now carries the copy's name,
    // is unmodified and counted once.
    EXPECT_TRUE(exists(dir.file("beach_pm.jpg")));
    EXPECT_FALSE(exists(beach));
    EXPECT_EQ(std::string(picture.fileName().c_str()), dir.file("beach_pm.jpg"));
    EXPECT_FALSE(picture.isModified());
    EXPECT_EQ(usage.counts["SavedImages"], 1);
    // The picture's name is now a copy name, so the second save asks nothing; the queued cancel
    // stays unused and the save still counts.
    DialogAnswers none({kCancel});
    EXPECT_EQ(w->SavePicture(picture, true), 0);
    EXPECT_TRUE(none.texts.empty());
    EXPECT_EQ(usage.counts["SavedImages"], 2);
}

TEST_F(MainWindowTest, KeptOverwriteAsksNothingAndCancelWritesNothing)
{
    auto w = makeWindow();
    PM::Picture picture(GSize(8, 6));
    const std::string photo = dir.file("photo.jpg");
    picture.setFileName(photo.c_str());
    picture.setFormat(5);
    // With a kept answer in the settings the question is skipped and the original path is written,
    // with no copy made.
    writeSettings("[MessageDlgResult]\n1=3\n");
    {
        DialogAnswers boxes({kCancel});
        EXPECT_EQ(w->SavePicture(picture, true), 0);
        EXPECT_TRUE(boxes.texts.empty());
    }
    EXPECT_TRUE(exists(photo));
    EXPECT_FALSE(exists(dir.file("photo_pm.jpg")));

    // Settings cleared and the file removed, a cancelled question returns 3, writes nothing and
    // leaves the file name as it was.
    writeSettings("");
    std::filesystem::remove(photo);
    DialogAnswers cancel({kCancel});
    EXPECT_EQ(w->SavePicture(picture, true), 3);
    EXPECT_EQ(cancel.texts.size(), 1u);
    EXPECT_FALSE(exists(photo));
    EXPECT_EQ(std::string(picture.fileName().c_str()), photo);
}

TEST_F(MainWindowTest, LayoutPicturesAreWrittenFlatAndKeepTheirObjects)
{
    auto w = makeWindow();
    for (std::uint8_t kind : {std::uint8_t(1), std::uint8_t(2)}) {
        KindPicture picture(kind, GSize(8, 6));
        ASSERT_TRUE(picture.insertLayer(new PM::Object(GPoint(1, 1), GSize(3, 2), &picture), 1));
        picture.setModified(true);
        // A write that fails leaves the picture as it was, objects and all.
        const std::string missing = dir.file("no-folder/layout.png");
        EXPECT_EQ(w->SavePictureToFile(picture, missing.c_str(), 10, true, true), 2) << int(kind);
        EXPECT_EQ(picture.layerCount(), 2) << int(kind);
        EXPECT_TRUE(picture.isModified());
        // One that succeeds writes one flat picture and still keeps them; no copy question.
        DialogAnswers boxes({kMakeCopy});
        const std::string target = dir.file("layout" + std::to_string(kind) + ".png");
        EXPECT_EQ(w->SavePictureToFile(picture, target.c_str(), 10, true, true), 0) << int(kind);
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_TRUE(exists(target));
        EXPECT_EQ(picture.layerCount(), 2);
        EXPECT_FALSE(picture.isModified());
        PM::Picture* loaded = nullptr;
        // Loaded back, the file holds one layer, while the picture in memory keeps two.
        ASSERT_EQ(setup->loader.loader.load(target.c_str(), loaded, 0, false, false, nullptr), kLoadDone);
        EXPECT_EQ(loaded->layerCount(), 1);
        // load hands back a plain pointer, so it is deleted by hand.
        delete loaded;
    }
}
