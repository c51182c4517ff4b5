// Requests from outside through the main window's real channel, and files dropped on its window:
// the refusals while a dialog or a mode runs, the drop's order past an unreadable file, and the
// template editor's host told of a picture that does not load.
#include "app/CopyDataRequest.h"
#include "canvas/frame/PicFrame.h"
#include "model/picture/EditorPictures.h"
#include "model/picture/Picture.h"
#include "model/pixels/Selection.h"
#include "model/undo/ModalSession.h"
#include "platform/vcl/ProcessWindows.h"
#include "platform/win32/CopyData.h"
#include "platform/win32/MessageBox.h"
#include "tests/app/DialogAnswers.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/WindowInput.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <string>
#include <vector>

using namespace mainwintest;

namespace {

// A mode on the picture, as an effect session is one.
class ModeSession : public PM::ModalSession {
public:
    // The session starts at once and finishing yields no action; the caption is the name the
    // refusal message quotes.
    std::uint8_t kind() const override { return 6; }
    bool start() override { return true; }
    GString caption() const override { return "Brightness/Contrast"; }
    PictureAction* finish(bool, bool) override { return nullptr; }
};

// The texts of the message boxes shown while it lives; each is answered OK.
class BoxRecorder {
public:
    // The hook is swapped in as the recorder is built; each box is answered IDOK at once, so no
    // box waits, and texts keeps them in the order shown.
    BoxRecorder()
        : previous_(pmwin32::setMessageBoxHook([this](const pmwin32::MessageBoxRequest& r) {
              texts.push_back(r.text);
              return pmwin32::IDOK;
          }))
    {
    }
    // Puts back the earlier hook when the recorder goes out of scope.
    ~BoxRecorder() { pmwin32::setMessageBoxHook(previous_); }
    std::vector<std::string> texts;

private:
    pmwin32::MessageBoxHook previous_;
};

class RequestsTest : public MainWindowTest {
protected:
    // Writes a 5x4 picture under the given name in the scratch folder; a failed save only fails
    // the EXPECT, and the path is returned all the same.
    std::string savedPicture(const std::string& name)
    {
        PM::Picture source(GSize(5, 4));
        const std::string path = dir.file(name);
        EXPECT_EQ(setup->loader.loader.save(path.c_str(), source, 10, nullptr), kLoadDone);
        return path;
    }
    static LRESULT sendOpen(TMainForm& w, const std::string& path)
    {
        // Sends one OpenFiles request with one path to the window's handle and returns its answer;
        // the tests expect 0 for a refusal and 1 for a request served.
        return CopyDataRequest::path(CopyDataRequest::OpenFiles, path.c_str())->send(w.Handle());
    }
    // Drags the files over the middle of the window and drops them, through its top-level window.
    static void drop(TMainForm& w, const std::vector<std::string>& paths)
    {
        pmtest::dropFiles(w, TPoint(w.Width() / 2, w.Height() / 2), paths);
    }
    static void settle()
    {
        // Five rounds of processEvents let posted work run; the count is fixed and waits on no
        // condition.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(RequestsTest, ARequestWhileADialogIsOpenIsRefusedAndOpensNothing)
{
    auto w = makeWindow();
    pmtest::showActive(*w);
    const std::string path = savedPicture("a.png");
    BoxRecorder boxes;
    LRESULT answer = -1;
    // This step runs inside the new-picture dialog: the request arrives while the dialog is modal,
    // then the cancel lets FileNew1Execute return.
    ModalScript script({[&](TForm& dialog) {
        answer = sendOpen(*w, path);
        dialog.SetModalResult(mrCancel);
    }});
    w->FileNew1Execute();
    settle();
    EXPECT_EQ(script.ran(), 1);
    // Zero means refused; the refusal also shows exactly one box with the dialog text.
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{
                               "Please close the dialog box that is still open and then repeat the procedure you "
                               "wanted to perform!"});
    // A second settle gives any deferred open the time to happen before the check that nothing
    // opened.
    settle();
    EXPECT_EQ(w->FindPictureFrame(path.c_str()), nullptr);
}

TEST_F(RequestsTest, RequestsAndDropsWhileAModeRunsAreRefusedWithItsName)
{
    auto w = makeWindow();
    pmtest::showActive(*w);
    auto* picture = new PM::Picture(GSize(8, 8));
    ASSERT_NE(w->AddPictureWindow(picture), nullptr);
    // The picture takes the session and deletes it when it ends.
    ASSERT_TRUE(picture->startModalSession(new ModeSession));
    const std::string path = savedPicture("b.png");
    BoxRecorder boxes;
    // The sent request and the drop are both refused with the same box naming the mode, hence two
    // equal texts.
    EXPECT_EQ(sendOpen(*w, path), 0);
    settle();
    drop(*w, {path});
    settle();
    const std::string refusal = "To open more pictures the mode 'Brightness/Contrast' must be finished!";
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{refusal, refusal}));
    EXPECT_EQ(w->FindPictureFrame(path.c_str()), nullptr);
    (void)picture->endModalSession(2);
    // Once the mode ended the same request is served.
    EXPECT_EQ(sendOpen(*w, path), 1);
    EXPECT_TRUE(pmtest::pumpUntil([&] { return w->FindPictureFrame(path.c_str()) != nullptr; }));
}

TEST_F(RequestsTest, DroppedFilesOpenInTheirOrderPastAnUnreadableOne)
{
    auto w = makeWindow();
    pmtest::showActive(*w);
    const std::string first = savedPicture("first.png");
    // The broken file holds text only; the last name has a space and an ampersand, so the path has
    // to reach the frame unaltered.
    const std::string broken = dir.write("broken.png", "not a picture at all");
    const std::string last = savedPicture("last & final.png");
    BoxRecorder boxes;
    drop(*w, {first, broken, last});
    // Waiting for the last file to open is enough for the first as well, since they open in the
    // order dropped.
    ASSERT_TRUE(pmtest::pumpUntil([&] { return w->FindPictureFrame(last.c_str()) != nullptr; }));
    EXPECT_NE(w->FindPictureFrame(first.c_str()), nullptr);
    EXPECT_EQ(w->FindPictureFrame(broken.c_str()), nullptr);
    EXPECT_EQ(boxes.texts.size(), 1u) << "the unreadable file says so";
    // The active picture being the last file shows the frames were opened in drop order.
    EXPECT_EQ(std::string(w->ActivePicture()->fileName().c_str()), last) << "the last one dropped opened last";

    // Text and web addresses are not files: nothing is taken.
    QMimeData web;
    // Data with only a web URL is offered to the window; a drag enter that is not accepted means
    // no drop can follow.
    web.setUrls({QUrl("https://example.org/x.png")});
    QWindow* window = pmtest::windowOf(*w);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(RequestsTest, ATemplatePictureThatDoesNotLoadIsAnsweredToItsHostOnce)
{
    pmtest::ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path()};
    auto w = makeWindow();
    std::vector<std::uint32_t> codes;
    std::vector<std::string> payloads;
    // Listens under the given id and records each message's code and payload bytes; it answers 1
    // to every message.
    pmwin32::CopyDataReceiver host(0x3C3C, [&](const pmwin32::CopyDataMessage& m) {
        codes.push_back(m.code);
        payloads.emplace_back(static_cast<const char*>(m.data), m.size);
        return 1u;
    });
    ASSERT_TRUE(host.isListening());
    const std::string missing = dir.file("template.jpg");
    // The request names a file that does not exist; the send itself is still answered 1, and the
    // failure reaches the host afterwards.
    auto request = CopyDataRequest::templateEditor(missing.c_str(), 0x3C3C, TRect(1, 2, 30, 40));
    ASSERT_TRUE(request);
    BoxRecorder boxes;
    EXPECT_EQ(request->send(w->Handle()), 1);
    // After the first message a settle gives time for any second one, so the check below proves
    // exactly one message came.
    ASSERT_TRUE(pmtest::pumpUntil([&] { return !codes.empty(); }));
    settle();
    ASSERT_EQ(codes, std::vector<std::uint32_t>{5u});
    // The payload has a fixed size of 260 bytes with the path at its start, ended by a zero, which
    // STREQ stops at.
    ASSERT_EQ(payloads[0].size(), 260u);
    EXPECT_STREQ(payloads[0].data(), missing.c_str());
    EXPECT_EQ(w->PictureWindowCount(), 0);
}

TEST_F(RequestsTest, ATemplatePictureOpensOnceMovesItsSelectionAndItsHostLearnsOfTheClose)
{
    pmtest::ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path()};
    auto w = makeWindow();
    std::vector<std::uint32_t> codes;
    std::vector<std::size_t> sizes;
    pmwin32::CopyDataReceiver host(0x3D3D, [&](const pmwin32::CopyDataMessage& m) {
        codes.push_back(m.code);
        sizes.push_back(m.size);
        return 1u;
    });
    ASSERT_TRUE(host.isListening());
    const std::string path = savedPicture("template.png");
    // The second request names the same file with another rectangle; the frame already exists
    // then, so pumpUntil returns at once and the settle lets the selection move.
    for (const TRect& rect : {TRect(1, 1, 3, 3), TRect(0, 1, 4, 4)}) {
        auto request = CopyDataRequest::templateEditor(path.c_str(), 0x3D3D, rect);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->send(w->Handle()), 1);
        ASSERT_TRUE(pmtest::pumpUntil([&] { return w->FindPictureFrame(path.c_str()) != nullptr; }));
        settle();
    }
    EXPECT_EQ(w->PictureWindowCount(), 1) << "the second request moved the selection only";
    PM::Picture* picture = w->ActivePicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->kind(), 4);
    // The selection holds the bounds of the second rectangle, not the first.
    EXPECT_EQ(picture->selection()->bounds(), ClipRect(0, 1, 4, 4));

    // Cleared so only the messages caused by closing are checked.
    codes.clear();
    sizes.clear();
    TCloseAction action = caNone;
    // Closing the window sends the host one message with the expected code and an empty payload.
    w->FormClose(action);
    ASSERT_TRUE(pmtest::pumpUntil([&] { return !codes.empty(); }));
    EXPECT_EQ(codes, std::vector<std::uint32_t>{3u});
    EXPECT_EQ(sizes, std::vector<std::size_t>{0u});
}
