// Save for internet through the main window: the objects warning and its flattened copy, the
// wizard's answer, the save dialog on the JPEG type in the picture's folder, and the file written
// with the wizard's settings.
#include "dialogs/files/SaveDialogEx.h"
#include "dialogs/files/TJPEGWizard.h"
#include "dialogs/files/TSaveObjectsDialog.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GParamSet.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/FileDialog.h"
#include "platform/vcl/Menus.h"
#include "tests/app/DialogAnswers.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/dialogs/FileDialogTestSupport.h"

#include <filesystem>
#include <memory>
#include <string>

using namespace mainwintest;

namespace {

// Clicks at the centre of the button, given in its own width and height, through its host.
void clickButton(GcButton* b) { pmtest::mouseClick(*b->getHost(), TPoint(b->getWidth() / 2, b->getHeight() / 2)); }

// The steps of the command's dialogs.
ModalScript::Step warning(bool yes, std::string* text = nullptr)
{
    // Checks the dialog is the objects warning and copies its label text, if asked, before the
    // click closes it.
    return [yes, text](TForm& f) {
        auto* d = dynamic_cast<TSaveObjectsDialog*>(&f);
        ASSERT_NE(d, nullptr) << "the objects warning";
        if (text)
            *text = d->Label1()->Caption();
        clickButton(yes ? d->YesButton() : d->NoButton());
    };
}

ModalScript::Step wizard(bool ok)
{
    return [ok](TForm& f) {
        auto* d = dynamic_cast<TJPEGWizard*>(&f);
        ASSERT_NE(d, nullptr) << "the wizard";
        // Answers the wizard with OK or Cancel; a wrong dialog type fails the assertion instead.
        clickButton(ok ? d->OkButton() : d->CancelButton());
    };
}

// Types the name (empty: cancels) into the save dialog, noting what it proposed.
ModalScript::Step saveAs(const std::string& name, std::string* proposed, std::string* folder)
{
    // Captures by value, so the name and the pointers outlive the call; the proposed name and the
    // canonical folder are noted before the dialog is answered.
    return [=](TForm& f) {
        auto* d = dynamic_cast<TFileDialog*>(&f);
        ASSERT_NE(d, nullptr) << "the save dialog";
        ASSERT_NE(SaveDialogEx::shown(), nullptr);
        *proposed = d->FileNameText();
        *folder = std::filesystem::canonical(d->Folder()).string();
        // An empty name closes the dialog without saving, which the command takes as a cancel.
        if (name.empty()) {
            d->CloseDialog();
            return;
        }
        dialogtest::typeFileName(*d, name);
        dialogtest::clickStandardButton(*d, QDialogButtonBox::Save);
    };
}

} // namespace

TEST_F(MainWindowTest, SaveForInternetWritesAJpegWithTheWizardsSettings)
{
    GParamSet* jpeg = setup->loader.loader.saveOptions(GImageFormat(5));
    ASSERT_NE(jpeg, nullptr);
    // Keeping Exif is turned on for all cases, so the written files check that a picture without
    // Exif gets no Exif segment.
    ASSERT_TRUE(jpeg->setBool("HoldExif", true));
    struct Case {
        const char* what;
        bool withObject;
        std::vector<ModalScript::Step> steps;
        const char* written;   // the file name typed, null for none
        int counted;
    };
    std::string proposed, folder, warningText;
    // The save is counted once the wizard is accepted, even when the save dialog is then
    // cancelled; No on the warning or Cancel in the wizard counts nothing.
    const Case cases[] = {
        {"warning answered No", true, {warning(false, &warningText)}, nullptr, 0},
        {"wizard cancelled", false, {wizard(false)}, nullptr, 0},
        {"save dialog cancelled", false, {wizard(true), saveAs("", &proposed, &folder)}, nullptr, 1},
        {"plain picture", false, {wizard(true), saveAs("web", &proposed, &folder)}, "web.jpg", 1},
        {"flattened copy", true, {warning(true), wizard(true), saveAs("flat", &proposed, &folder)}, "flat.jpg", 1},
    };
    for (const Case& c : cases) {
        // Counts and the proposed name are reset, and each case makes its own window and picture.
        usage.counts.clear();
        proposed.clear();
        auto w = makeWindow();
        auto* picture = new PM::Picture(GSize(40, 30));
        // In ARGB the white background has full green, while the object's fill has no green and
        // full blue; the check of pixel 15,15 inside the object tells them apart.
        picture->background()->pixMap(false)->fill(0xFFFFFFFF);
        picture->setFileName(dir.file("photo.png").c_str());
        if (c.withObject) {
            auto* object = new PM::Object(GPoint(10, 10), GSize(10, 10), picture);
            object->pixMap(false)->fill(0xFF0000FF);
            ASSERT_TRUE(picture->insertLayer(object, 1));
        }
        ASSERT_NE(w->AddPictureWindow(picture), nullptr);
        // MenuOpened updates the File menu before the item's Enabled state is read.
        w->MenuOpened(Mi::FileMI);
        ASSERT_TRUE(w->menuItem(Mi::JPEGWizardItem)->Enabled) << c.what;
        {
            // Every step asserts its dialog type, so a run count equal to the step count means
            // each listed dialog came, in that order.
            ModalScript script(c.steps);
            w->menuItem(Mi::JPEGWizardItem)->Click();
            EXPECT_EQ(script.ran(), int(c.steps.size())) << c.what;
        }
        EXPECT_EQ(usage.counts["SaveForInternet"], c.counted) << c.what;
        // Saving a flattened copy leaves the picture's own object layer in place.
        EXPECT_EQ(picture->layerCount(), c.withObject ? 2 : 1) << c.what << ": the picture keeps its objects";
        if (c.counted) {
            // From photo.png the dialog proposes photo.jpg, in the folder the picture's file name
            // gives.
            EXPECT_EQ(proposed, "photo.jpg") << c.what;
            EXPECT_EQ(folder, std::filesystem::canonical(dir.path()).string()) << c.what;
        }
        if (!c.written)
            continue;
        const std::string path = dir.file(c.written);
        const std::string bytes = pmtest::ScratchDir::read(path);
        ASSERT_GT(bytes.size(), 4u) << c.what;
        // A JPEG file starts with the bytes FF D8.
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8") << c.what;
        // Keeping Exif data of a picture without it writes no Exif segment.
        EXPECT_EQ(bytes.find("Exif"), std::string::npos) << c.what;
        PM::Picture* loaded = nullptr;
        ASSERT_EQ(setup->loader.loader.load(path.c_str(), loaded, 0, false, false, nullptr), kLoadDone) << c.what;
        std::unique_ptr<PM::Picture> owned(loaded);
        EXPECT_EQ(owned->layerCount(), 1);
        // The object is in the flattened copy's pixels.
        const std::uint32_t centre = owned->background()->pixMap(false)->row(15)[15];
        if (c.withObject) {
            // The written pixel has the object's low green and high blue; without an object it
            // keeps the background's high green.
            EXPECT_LT((centre >> 8) & 255, 60u) << c.what;
            EXPECT_GT(centre & 255, 200u) << c.what;
        } else {
            EXPECT_GT((centre >> 8) & 255, 200u) << c.what;
        }
        // Removed so the next case starts without this file in the folder.
        std::filesystem::remove(path);
    }
    // Only the first case records the warning's text.
    EXPECT_EQ(warningText, "Objects and masks are not saved when saving into this format! Do you wish to continue?");
}
