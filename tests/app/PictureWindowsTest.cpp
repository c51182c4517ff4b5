// Picture windows in the main window: opening by path with its usage events, the window that is
// open already, new pictures, the close question, Exit over several changed pictures, and the
// controls that follow the active window.
#include "imageio/service/LoaderSrv.h"
#include "canvas/frame/PicFrame.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcPanel.h"
#include "libs/GUI/GcStatusBar.h"
#include "libs/GUI/GcTrackBar.h"
#include "model/picture/DVDLayoutPicture.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/Menus.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/NamedEvent.h"
#include "ui/skin/NcButton.h"
#include "tests/app/MainWindowFixture.h"
#include "ui/Config.h"
#include "ui/controls/CtColorChooser.h"
#include "ui/controls/MyColorDialog.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <semaphore.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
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

// A click of the left button on a button of the window's frame, through its top-level window.
void clickFrameButton(TWinControl& top, const NcButton* b)
{
    const QPoint at(b->x + b->width / 2, b->y + b->height / 2);
    QTest::mousePress(pmtest::windowOf(top), Qt::LeftButton, {}, at);
    QTest::mouseRelease(pmtest::windowOf(top), Qt::LeftButton, {}, at);
}

GRect boundsOf(const TPicFrame* f)
{
    return GRect(f->GetLeft(), f->GetTop(), f->GetLeft() + f->Width(), f->GetTop() + f->Height());
}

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

// The desktop's close of the main window (Alt+F4, its window menu) asks about a changed picture
// as File > Exit does: Cancel keeps the window and the picture, No closes without saving.
TEST_F(PictureWindowsTest, TheDesktopsCloseAsksAboutChangedPictures)
{
    auto w = makeWindow();
    ASSERT_TRUE(pmtest::showActive(*w));
    changedWindow(*w, "changed.png");
    {
        SystemBoxes cancel({pmwin32::IDCANCEL});
        pmtest::windowOf(*w)->close();
        settle();
        ASSERT_EQ(cancel.shown.size(), 1u);
        EXPECT_EQ(cancel.shown[0].text, "Save changes in " + dir.file("changed.png") + "?");
    }
    EXPECT_EQ(w->PictureWindowCount(), 1);
    EXPECT_TRUE(w->Widget()->isVisible());
    SystemBoxes no({pmwin32::IDNO});
    pmtest::windowOf(*w)->close();
    settle();
    EXPECT_EQ(no.shown.size(), 1u);
    EXPECT_FALSE(w->Widget()->isVisible());
    EXPECT_FALSE(exists(dir.file("changed.png"))) << "nothing saved";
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

// Closing the main window frees its picture windows and their pictures at once: the message loop
// ends right after, so deletions left to it would never run (or run after the panel is gone).
TEST_F(PictureWindowsTest, ExitFreesEveryPictureWindowAndPictureInOrder)
{
    struct CountedPicture : PM::Picture {
        CountedPicture(std::string n, std::vector<std::string>* l) : PM::Picture(GSize(20, 10)), name(std::move(n)), log(l) {}
        ~CountedPicture() override { log->push_back(name); }
        std::string name;
        std::vector<std::string>* log;
    };
    std::vector<std::string> freed;
    auto w = makeWindow();
    ASSERT_NE(w->AddPictureWindow(new CountedPicture("one", &freed)), nullptr);
    ASSERT_NE(w->AddPictureWindow(new CountedPicture("two", &freed)), nullptr);
    SystemBoxes boxes({pmwin32::IDNO});
    ASSERT_TRUE(w->CloseForm());
    EXPECT_TRUE(boxes.shown.empty()) << "unchanged pictures close without a question";
    EXPECT_EQ(freed, (std::vector<std::string>{"one", "two"})) << "freed with the main window's close, in order";
    EXPECT_EQ(w->PictureWindowCount(), 0);
    w.reset();
    settle();
    EXPECT_EQ(freed.size(), 2u) << "each once";

    // A main window deleted with windows still open frees them as well.
    freed.clear();
    w = makeWindow();
    ASSERT_NE(w->AddPictureWindow(new CountedPicture("three", &freed)), nullptr);
    ASSERT_NE(w->AddPictureWindow(new CountedPicture("four", &freed)), nullptr);
    w.reset();
    EXPECT_EQ(freed, (std::vector<std::string>{"four", "three"})) << "most recently activated first";
    settle();
}

// A disc-layout program waiting for its picture hears of it when the editor exits with the picture
// still open.
TEST_F(PictureWindowsTest, ExitTellsAWaitingLayoutProgramItsPictureIsClosed)
{
    const std::string eventName = "exit-notice-" + std::to_string(::getpid());
    const std::string systemName = pmwin32::namedEventSystemName(eventName);
    ::sem_unlink(systemName.c_str());
    sem_t* event = ::sem_open(systemName.c_str(), O_CREAT | O_EXCL, 0600, 0);
    ASSERT_NE(event, SEM_FAILED);
    {
        auto w = makeWindow();
        PM::Picture source(GSize(20, 10));
        auto* layout = new PM::DVDLayoutAlphaPicture(source);
        layout->setCloseEventName(GString(eventName.c_str()));
        ASSERT_NE(w->AddPictureWindow(layout), nullptr);
        ASSERT_NE(w->AddPictureWindow(new PM::Picture(GSize(20, 10))), nullptr);
        int value = -1;
        ::sem_getvalue(event, &value);
        EXPECT_EQ(value, 0) << "nothing is told while the picture is open";
        SystemBoxes boxes({pmwin32::IDNO});
        ASSERT_TRUE(w->CloseForm());
        ::sem_getvalue(event, &value);
        EXPECT_EQ(value, 1) << "told once, when the editor closes";
    }
    settle();
    ::sem_close(event);
    ::sem_unlink(systemName.c_str());
}

// With the picture windows maximised, the restore and close buttons in the menu bar and Ctrl+F4
// act on the active window, and a new picture joins the maximised ones.
TEST_F(PictureWindowsTest, MaximisedWindowsAnswerTheMenuBarButtonsAndCtrlF4)
{
    auto w = makeWindow();
    w->Show();
    ASSERT_TRUE(pmtest::showActive(*w));
    TPicFrame* a = w->AddPictureWindow(new PM::Picture(GSize(40, 30)));
    TPicFrame* b = w->AddPictureWindow(new PM::Picture(GSize(40, 30)));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const NcGcButton* restore = w->GetChildButton(1);
    const NcGcButton* close = w->GetChildButton(2);
    ASSERT_NE(restore, nullptr);
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(restore->visible);

    b->SetWindowState(swsMaximized);
    ASSERT_TRUE(a->IsMaximized());
    ASSERT_TRUE(restore->visible);
    clickFrameButton(*w, restore);
    EXPECT_FALSE(a->IsMaximized());
    EXPECT_FALSE(b->IsMaximized());
    EXPECT_FALSE(restore->visible);

    b->SetWindowState(swsMaximized);
    TPicFrame* c = w->AddPictureWindow(new PM::Picture(GSize(40, 30)));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsMaximized()) << "a new picture opens maximised among maximised ones";
    EXPECT_EQ(w->ActivePictureFrame(), c);
    EXPECT_EQ(boundsOf(c), GRect(GPoint(0, 0), w->GetFramePanelSize()));

    clickFrameButton(*w, close);
    settle();
    EXPECT_EQ(w->PictureWindowCount(), 2);
    EXPECT_EQ(w->ActivePictureFrame(), b) << "the close button closed the active window";
    EXPECT_TRUE(b->IsMaximized());

    pmtest::keyClick(*w, Qt::Key_F4, Qt::ControlModifier);
    settle();
    EXPECT_EQ(w->PictureWindowCount(), 1);
    EXPECT_EQ(w->ActivePictureFrame(), a);
    pmtest::keyClick(*w, Qt::Key_F4, Qt::ControlModifier);
    settle();
    EXPECT_EQ(w->PictureWindowCount(), 0);
    EXPECT_FALSE(close->visible) << "with no window left the buttons go";
}

// A double click on the menu bar's restore button restores like a single click, and the second
// click of the pair lands on nothing once the buttons have gone.
TEST_F(PictureWindowsTest, DoubleClickOnTheMenuBarRestoreButtonRestores)
{
    auto w = makeWindow();
    w->Show();
    ASSERT_TRUE(pmtest::showActive(*w));
    TPicFrame* a = w->AddPictureWindow(new PM::Picture(GSize(40, 30)));
    ASSERT_NE(a, nullptr);
    a->SetWindowState(swsMaximized);
    const NcGcButton* restore = w->GetChildButton(1);
    ASSERT_NE(restore, nullptr);
    ASSERT_TRUE(restore->visible);
    const QPoint at(restore->x + restore->width / 2, restore->y + restore->height / 2);
    QTest::mouseMove(pmtest::windowOf(*w), at);
    QTest::mouseDClick(pmtest::windowOf(*w), Qt::LeftButton, {}, at);
    settle();
    EXPECT_FALSE(a->IsMaximized());
    EXPECT_FALSE(restore->visible);
    EXPECT_EQ(w->PictureWindowCount(), 1);
}

// New windows open one cascade step from the last, not on top of each other.
TEST_F(PictureWindowsTest, NewWindowsOpenCascaded)
{
    auto w = makeWindow();
    w->Show();
    ASSERT_TRUE(pmtest::showActive(*w));
    std::vector<TPicFrame*> f;
    for (int i = 0; i < 3; ++i) {
        f.push_back(w->AddPictureWindow(new PM::Picture(GSize(60, 40))));
        ASSERT_NE(f.back(), nullptr);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(GPoint(f[size_t(i)]->GetLeft(), f[size_t(i)]->GetTop()), GPoint(20 * i, 20 * i)) << i;
        EXPECT_EQ(f[size_t(i)]->GetZoom(), 1.0) << "a small picture keeps zoom 1";
    }
    // A big picture opened further down the cascade is fitted into the room from its place.
    TPicFrame* big = w->AddPictureWindow(new PM::Picture(GSize(3000, 2000)));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(GPoint(big->GetLeft(), big->GetTop()), GPoint(60, 60));
    const GSize panel = w->GetFramePanelSize();
    EXPECT_LE(big->GetLeft() + big->Width(), panel.width);
    EXPECT_LE(big->GetTop() + big->Height(), panel.height);
    EXPECT_LE(int(3000 * big->GetZoom()), big->Width() - big->GetNcWidth(true)) << "the whole picture shows";
    // After ten steps the cascade starts at the corner again.
    for (int i = 4; i < 10; ++i)
        ASSERT_NE(w->AddPictureWindow(new PM::Picture(GSize(60, 40))), nullptr);
    TPicFrame* eleventh = w->AddPictureWindow(new PM::Picture(GSize(60, 40)));
    ASSERT_NE(eleventh, nullptr);
    EXPECT_EQ(GPoint(eleventh->GetLeft(), eleventh->GetTop()), GPoint(0, 0));
}

// A picture opened before the main window shows (the command line's) is fitted again once the
// window's frame panel has taken its final size.
TEST_F(PictureWindowsTest, APictureOpenedBeforeTheWindowShowsFitsTheFinalPanel)
{
    auto w = makeWindow();
    TPicFrame* frame = w->AddPictureWindow(new PM::Picture(GSize(3000, 2000)));
    ASSERT_NE(frame, nullptr);
    const double early = frame->GetZoom();
    w->Show();
    ASSERT_TRUE(pmtest::showActive(*w));
    // The panels take their final places: without the status bar the frame panel grows.
    w->getStatusBar()->setVisible(false);
    w->getRootPanel()->doLayout();
    const GSize panel = w->GetFramePanelSize();
    const double fit = std::min(double(panel.width - frame->GetNcWidth(true)) / 3000,
                                double(panel.height - frame->GetNcHeight(true)) / 2000);
    ASSERT_GT(fit, early) << "the final panel is larger";
    EXPECT_DOUBLE_EQ(frame->GetZoom(), fit);

    // Once the user chose a zoom, a later size of the panel leaves it.
    frame->SetZoom(0.1, true);
    w->getStatusBar()->setVisible(true);
    w->getRootPanel()->doLayout();
    EXPECT_EQ(frame->GetZoom(), 0.1);
    // A window opened after the main window showed is fitted once, when it opens.
    TPicFrame* later = w->AddPictureWindow(new PM::Picture(GSize(3000, 2000)));
    ASSERT_NE(later, nullptr);
    const double opened = later->GetZoom();
    w->getStatusBar()->setVisible(false);
    w->getRootPanel()->doLayout();
    EXPECT_EQ(later->GetZoom(), opened);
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

// An open text edit is finished as Ctrl+Enter finishes it by what leaves it: Exit, which then
// asks the usual save question; a click on another tool's button; and Escape or Ctrl+Enter with
// the focus outside the picture window.
TEST_F(PictureWindowsTest, AnOpenTextEditEndsByExitAnotherToolOrItsKeysFromAnywhere)
{
    auto w = makeWindow();
    ASSERT_TRUE(pmtest::showActive(*w));
    const std::string path = picture("text.png", GSize(240, 160));
    TPicFrame* frame = w->OpenImageFile(path.c_str());
    ASSERT_NE(frame, nullptr);
    PM::Picture* p = frame->GetPicture();
    ASSERT_FALSE(p->isModified());
    auto editing = [&] { return p->findModalSession(8) != nullptr; };
    auto startEdit = [&](const char* text) {
        ASSERT_TRUE(w->SetToolMode(tmText, false));
        const TRect nc = frame->NcInsets();
        pmtest::mouseClick(*frame, TPoint(nc.Left + 40, nc.Top + 40));
        ASSERT_TRUE(editing());
        for (const char* c = text; *c; ++c)
            QTest::sendKeyEvent(QTest::Click, pmtest::windowOf(*w), Qt::Key_unknown, QString(QChar(*c)), Qt::NoModifier);
    };

    startEdit("Hello");
    {
        SystemBoxes cancel({pmwin32::IDCANCEL});
        EXPECT_FALSE(w->CloseForm());
        settle();
        ASSERT_EQ(cancel.shown.size(), 1u) << "Exit ended the editor without asking";
        EXPECT_EQ(cancel.shown[0].text, "Save changes in " + path + "?");
    }
    EXPECT_FALSE(editing());
    EXPECT_EQ(w->PictureWindowCount(), 1);
    ASSERT_EQ(p->layerCount(), 2) << "the typed text is kept";
    EXPECT_EQ(p->undoActionName(), GString("new text object"));

    // The tool buttons stay usable; a click on one finishes the edit.
    startEdit("A");
    GcButton* mover = w->button(Bt::Mover);
    ASSERT_TRUE(mover->isEnabled());
    const TPoint middle(mover->getWidth() / 2, mover->getHeight() / 2);
    pmtest::mousePress(*mover->getHost(), middle);
    pmtest::mouseRelease(*mover->getHost(), middle);
    EXPECT_FALSE(editing());
    EXPECT_EQ(toolModes.current(false)->id(), tmMover);
    EXPECT_EQ(p->layerCount(), 3);

    // Escape and Ctrl+Enter with the focus in the zoom box.
    TWinControl* zoomBox = w->getZoomComboBox()->getBox();
    startEdit("B");
    zoomBox->SetFocus();
    pmtest::keyClick(*zoomBox, Qt::Key_Escape);
    EXPECT_FALSE(editing());
    EXPECT_EQ(p->layerCount(), 3) << "Escape discards the edit";
    startEdit("C");
    zoomBox->SetFocus();
    pmtest::keyClick(*zoomBox, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(editing());
    EXPECT_EQ(p->layerCount(), 4) << "Ctrl+Enter finishes the edit";

    SystemBoxes no({pmwin32::IDNO});
    EXPECT_TRUE(w->CloseForm());
    settle();
    EXPECT_EQ(no.shown.size(), 1u);
}
