// Picture windows in the main window: opening by path with its usage events, the window that is
// open already, new pictures, the close question, Exit over several changed pictures, and the
// controls that follow the active window.
#include "imageio/service/LoaderSrv.h"
#include "canvas/frame/PicFrame.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcTrackBar.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/Menus.h"
#include "platform/win32/MessageBox.h"
#include "tests/app/MainWindowFixture.h"
#include "ui/Config.h"
#include "ui/controls/CtColorChooser.h"
#include "ui/controls/MyColorDialog.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

using namespace mainwintest;

namespace {

// Answers the system message boxes in turn (the last answer repeats) and keeps them.
struct SystemBoxes {
    explicit SystemBoxes(std::vector<int> a) : answers(std::move(a))
    {
        previous = pmwin32::setMessageBoxHook([this](const pmwin32::MessageBoxRequest& r) {
            shown.push_back(r);
            return answers[std::min(shown.size() - 1, answers.size() - 1)];
        });
    }
    ~SystemBoxes() { pmwin32::setMessageBoxHook(previous); }
    std::vector<int> answers;
    std::vector<pmwin32::MessageBoxRequest> shown;
    pmwin32::MessageBoxHook previous;
};

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// Lets the windows that closed free themselves.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class PictureWindowsTest : public MainWindowTest {
protected:
    // A small PNG file of the size.
    std::string picture(const std::string& name, GSize size = GSize(40, 30))
    {
        PM::Picture p(size);
        const std::string path = dir.file(name);
        EXPECT_EQ(setup->loader.loader.save(path.c_str(), p, 10, nullptr), kLoadDone);
        return path;
    }
    // A changed picture in a new window.
    TPicFrame* changedWindow(TMainForm& w, const char* name)
    {
        auto* p = new PM::Picture(GSize(20, 10));
        p->setFileName(dir.file(name).c_str());
        p->setModified(true);
        TPicFrame* frame = w.AddPictureWindow(p);
        EXPECT_NE(frame, nullptr);
        return frame;
    }
};

TEST_F(PictureWindowsTest, OpeningCountsEachNewWindowAndBringsUpAnOpenOne)
{
    auto w = makeWindow();
    const std::string a = picture("a.png"), b = picture("b.png");
    TPicFrame* first = w->OpenImageFile(a.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(w->ActivePictureFrame(), first);
    EXPECT_EQ(usage.counts["OpenedImages"], 1);
    EXPECT_EQ(usage.counts["OpenImageWinCount001"], 1);
    TPicFrame* second = w->OpenImageFile(b.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(usage.counts["OpenImageWinCount002"], 1);
    EXPECT_EQ(w->ActivePictureFrame(), second);
    // The open path comes up again; nothing is loaded or counted.
    EXPECT_EQ(w->OpenImageFile(a.c_str()), first);
    EXPECT_EQ(w->ActivePictureFrame(), first);
    EXPECT_EQ(w->PictureWindowCount(), 2);
    EXPECT_EQ(usage.counts["OpenedImages"], 2);
    EXPECT_EQ(usage.counts["OpenImageWinCount002"], 1);
    EXPECT_EQ(usage.counts.count("OpenImageWinCount003"), 0u);
}

TEST_F(PictureWindowsTest, PathsDifferingInLetterCaseAreDifferentFiles)
{
    auto w = makeWindow();
    const std::string upper = picture("Photo.png", GSize(40, 30)), lower = picture("photo.png", GSize(30, 20));
    TPicFrame* one = w->OpenImageFile(upper.c_str());
    TPicFrame* two = w->OpenImageFile(lower.c_str());
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
    EXPECT_EQ(two->GetPicture()->size(), GSize(30, 20));
    EXPECT_EQ(w->FindPictureFrame(upper.c_str()), one);
}

TEST_F(PictureWindowsTest, NewPictureHasOpaquePaperAndItsResolution)
{
    auto w = makeWindow();
    TMainForm::NewPictureRequest request;
    request.width = 640;
    request.height = 480;
    request.dpiX = request.dpiY = 300;
    request.paperColor = 0xFF0000;
    std::unique_ptr<PM::Picture> p(w->MakeNewPicture(request, "Unnamed1"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->size(), GSize(640, 480));
    EXPECT_DOUBLE_EQ(p->resolutionX(), 300.0);
    EXPECT_DOUBLE_EQ(p->resolutionY(), 300.0);
    EXPECT_EQ(std::string(p->fileName().c_str()), "Unnamed1");
    const PixMapARGB32* map = p->background()->pixMap(false);
    for (GPoint at : {GPoint(0, 0), GPoint(639, 479), GPoint(320, 240)}) {
        std::uint32_t v;
        std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(map->data()) + (std::size_t(at.y) * 640 + at.x) * 4, 4);
        EXPECT_EQ(v, 0xFFFF0000u);
    }
}

TEST_F(PictureWindowsTest, ClosingTheLastChangedPictureWithNoClosesIt)
{
    auto w = makeWindow();
    changedWindow(*w, "changed.png");
    SystemBoxes boxes({pmwin32::IDNO});
    w->FileClose1Execute();
    settle();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Save changes in " + dir.file("changed.png") + "?");
    EXPECT_EQ(boxes.shown[0].flags & 0xF, unsigned(pmwin32::MB_YESNOCANCEL));
    EXPECT_EQ(w->PictureWindowCount(), 0);
    EXPECT_FALSE(exists(dir.file("changed.png")));
    // No window: saving is not offered any more.
    EXPECT_FALSE(w->button(Bt::Save)->isEnabled());
}

TEST_F(PictureWindowsTest, WithoutCancelTheCloseQuestionOffersYesAndNo)
{
    auto w = makeWindow();
    changedWindow(*w, "changed.png");
    w->SetCloseCancellable(false);
    SystemBoxes boxes({pmwin32::IDNO});
    w->FileClose1Execute();
    settle();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].flags & 0xF, unsigned(pmwin32::MB_YESNO));
}

TEST_F(PictureWindowsTest, ExitStopsAtTheFirstCancelledQuestion)
{
    auto* w = makeWindow().release();
    TPicFrame* first = changedWindow(*w, "one.png");
    TPicFrame* second = changedWindow(*w, "two.png");
    TPicFrame* third = changedWindow(*w, "three.png");
    (void)first;
    SystemBoxes boxes({pmwin32::IDNO, pmwin32::IDCANCEL});
    EXPECT_FALSE(w->CloseForm());
    settle();
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(w->PictureWindowCount(), 2);
    EXPECT_NE(w->FindPictureFrame(dir.file("two.png").c_str()), nullptr);
    EXPECT_NE(w->FindPictureFrame(dir.file("three.png").c_str()), nullptr);
    EXPECT_EQ(w->FindPictureFrame(dir.file("one.png").c_str()), nullptr);
    (void)second;
    (void)third;
    delete w;
}

TEST_F(PictureWindowsTest, ControlsFollowTheActiveWindow)
{
    auto w = makeWindow();
    w->Show();
    ASSERT_TRUE(pmtest::showActive(*w));
    TPicFrame* frame = w->OpenImageFile(picture("a.png", GSize(200, 100)).c_str());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(w->button(Bt::Save)->isEnabled());
    EXPECT_TRUE(w->button(Bt::Print)->isEnabled());
    w->MenuOpened(Mi::FileMI);
    EXPECT_TRUE(w->menuItem(Mi::FileSaveItem)->Enabled);
    EXPECT_TRUE(w->menuItem(Mi::FileCloseItem)->Enabled);
    // The zoom controls follow the window's zoom.
    frame->SetZoom(1.5, false);
    EXPECT_EQ(std::string(w->getZoomComboBox()->getText().c_str()), "150%");
    EXPECT_EQ(w->getZoomTrackBar()->getPosition(), 59);
    frame->SetZoom(0.4, false);
    EXPECT_EQ(w->getZoomComboBox()->itemCount(), 21);
    EXPECT_EQ(w->getZoomTrackBar()->getPosition(), 30);
    // The Window menu lists the window, checked.
    w->MenuOpened(Mi::WindowsMI);
    ASSERT_EQ(w->menuItem(Mi::PicWinsMI)->Count(), 1);
    EXPECT_TRUE(w->menuItem(Mi::PicWinsMI)->Items(0)->Checked);
}

TEST_F(PictureWindowsTest, ChoosingAPercentageInTheZoomBoxZoomsTheWindow)
{
    auto w = makeWindow();
    w->Show();
    ASSERT_TRUE(pmtest::showActive(*w));
    TPicFrame* frame = w->OpenImageFile(picture("a.png", GSize(200, 100)).c_str());
    ASSERT_NE(frame, nullptr);
    GcComboBox* box = w->getZoomComboBox();
    ASSERT_EQ(box->getBox()->Parent(), box->getHost()) << "the list sits in the zoom bar";
    ASSERT_EQ(std::string(box->getText().c_str()), "100%");
    box->getBox()->SetFocus();
    // 100% -> 75% -> 66% -> 50% -> 33%, each step taken at once.
    for (int i = 0; i < 4; ++i)
        pmtest::keyClick(*box->getBox(), Qt::Key_Up);
    EXPECT_EQ(std::string(box->getText().c_str()), "33%");
    EXPECT_NEAR(frame->GetZoom(), 0.33, 1e-9);
}

TEST_F(PictureWindowsTest, ToolButtonSwitchesTheToolAtMouseDown)
{
    auto w = makeWindow();
    w->Show();
    ASSERT_TRUE(pmtest::showActive(*w));
    ASSERT_NE(w->OpenImageFile(picture("a.png").c_str()), nullptr);
    GcButton* mover = w->button(Bt::Mover);
    ASSERT_TRUE(mover->isEnabled());
    const TPoint middle(mover->getWidth() / 2, mover->getHeight() / 2);
    pmtest::mousePress(*mover->getHost(), middle);
    EXPECT_EQ(toolModes.current(false)->id(), tmMover);
    EXPECT_TRUE(mover->isDown());
    EXPECT_FALSE(w->button(Bt::Zoom)->isDown());
    pmtest::mouseRelease(*mover->getHost(), middle);
    EXPECT_EQ(toolModes.current(false)->id(), tmMover);
}

TEST_F(PictureWindowsTest, TheColourButtonSetsThePaintingColourThroughTheColourDialog)
{
    auto w = makeWindow();
    w->Show();
    ASSERT_TRUE(pmtest::showActive(*w));
    ASSERT_NE(w->OpenImageFile(picture("a.png", GSize(20, 10)).c_str()), nullptr);
    CtColorChooser* button = w->getColorChooser();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    const std::uint32_t before = theConfig.paintColor.toARGB() & 0xFFFFFFu;
    std::uint32_t opened = 0xFFFFFFFF;
    for (TModalResult answer : {mrCancel, mrOk}) {
        QTimer::singleShot(0, [&opened, answer] {
            TMyColorDialog* d = TMyColorDialog::current();
            if (!d)
                return;
            opened = swapRedBlue(d->Color);
            d->Color = 0x3366CC;   // 0x00BBGGRR
            d->SetModalResult(answer);
        });
        pmtest::mouseClick(*button->getHost(), TPoint(button->getWidth() / 2, button->getHeight() / 2));
        EXPECT_EQ(opened, before) << "the dialog opens on the painting colour";
        if (answer == mrCancel) {
            EXPECT_EQ(theConfig.paintColor.toARGB() & 0xFFFFFFu, before);
        }
    }
    EXPECT_EQ(theConfig.paintColor.toARGB() & 0xFFFFFFu, 0xCC6633u);
    EXPECT_EQ(button->getColor(), 0xCC6633u);
}
