// The picture kinds other programs ask for: kinds and titles, what the disc-layout kinds take from
// their sources, the event they set when they go, and the template editor's notifications.
#include "model/picture/DVDLayoutPicture.h"
#include "model/picture/EditorPictures.h"
#include "model/picture/Layer.h"
#include "model/pixels/PixMapARGB32.h"

#include "libs/GCL/GStringTable.h"
#include "platform/win32/CopyData.h"
#include "platform/win32/NamedEvent.h"
#include "tests/support/TestSupport.h"

#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <semaphore.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Builds a source picture whose background is one colour and which carries one extra 1x1 object.
// The object gives the source a second layer, so a derived picture that reports one layer has left
// it behind. The file name and format 10 are set so they can be checked after the source is
// deleted.
std::unique_ptr<PM::Picture> filled(GSize size, std::uint32_t colour, const char* file)
{
    auto p = std::make_unique<PM::Picture>(size);
    p->background()->pixMap()->fill(colour);
    p->setFileName(file);
    p->setFormat(10);
    p->insertLayer(new PM::Object(GPoint(0, 0), GSize(1, 1), p.get()), -1);
    return p;
}

class PictureKinds : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs without the string
    // table.
    void SetUp() override { ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str())); }
};

TEST_F(PictureKinds, KindsAndTitles)
{
    auto source = filled(GSize(4, 3), 0xFF102030u, "/pics/menu.png");
    const PM::DVDLayoutPicture plain(GSize(2, 2));
    const PM::DVDLayoutAlphaPicture alpha(*source);
    const PM::DVDLayoutBackgroundPicture background(*source, *source);
    PM::GcEditorPicture skin(GSize(2, 2));
    PM::TemplateEditorPicture form(GSize(2, 2));
    skin.setFileName("/skins/a.jpg");
    form.setFileName("/templates/b.jpg");
    // Rows hold references, so they are only valid while the five pictures above exist. The three
    // disc-layout kinds share one title, and the two editor kinds show their file name.
    struct Row {
        const PM::Picture& picture;
        int kind;
        std::string title;
    };
    const Row rows[] = {
        {plain, 0, "DVD layout"}, {alpha, 1, "DVD layout"},      {background, 2, "DVD layout"},
        {skin, 3, "/skins/a.jpg"}, {form, 4, "/templates/b.jpg"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.picture.kind(), r.kind);
        // Streaming the kind tags a failing row, since the titles repeat.
        EXPECT_EQ(std::string(r.picture.title().c_str()), r.title) << r.kind;
    }
}

TEST_F(PictureKinds, DiscLayoutPicturesTakeTheBackgroundAndOutliveTheirSources)
{
    auto source = filled(GSize(4, 3), 0xFF102030u, "/pics/menu.png");
    auto alphaSource = filled(GSize(4, 3), 0x80FFFFFFu, "/pics/alpha.png");
    // One distinct pixel in the alpha source lets the extra layer be checked as a copy of this map
    // rather than of the main source.
    alphaSource->background()->pixMap()->row(1)[2] = 0x40000000u;
    PM::DVDLayoutBackgroundPicture picture(*source, *alphaSource);
    // Both sources are deleted before any check, so everything read below must come from data the
    // picture holds itself.
    source.reset();
    alphaSource.reset();

    EXPECT_STREQ(picture.fileName().c_str(), "/pics/menu.png");
    EXPECT_EQ(picture.format(), 10);
    EXPECT_EQ(picture.layerCount(), 1) << "the source's objects are not taken";
    // Row 2, column 3 is the last pixel of the 4x3 map, so the whole background was taken, not
    // only its start.
    EXPECT_EQ(picture.background()->pixMap()->row(2)[3], 0xFF102030u);
    ASSERT_NE(picture.extraLayer(), nullptr);
    EXPECT_EQ(picture.extraLayer()->pixMap()->row(1)[2], 0x40000000u);
    EXPECT_EQ(picture.extraLayer()->picture(), &picture) << "no pointer into the deleted source";
    // Both calls go through the extra layer's picture pointer; with the sources deleted, only a
    // pointer to the kept picture leaves them valid.
    picture.extraLayer()->pixMap()->fill(0);
    picture.extraLayer()->index();   // reaches its picture: the kept one
}

// What a disc-layout program does: makes its event and waits for it.
class WaitingProgram {
public:
    // Any leftover semaphore of the same name is unlinked first so the exclusive create can
    // succeed. It starts at count 0, and a failed create leaves SEM_FAILED, which `made()`
    // reports.
    explicit WaitingProgram(const std::string& name) : name_(pmwin32::namedEventSystemName(name))
    {
        ::sem_unlink(name_.c_str());
        event_ = ::sem_open(name_.c_str(), O_CREAT | O_EXCL, 0600, 0);
    }
    // The name is unlinked even when the open failed, so a later run's exclusive create does not
    // collide with it.
    ~WaitingProgram()
    {
        if (event_ != SEM_FAILED)
            ::sem_close(event_);
        ::sem_unlink(name_.c_str());
    }
    bool made() const { return event_ != SEM_FAILED; }
    // -1 stays if `sem_getvalue` fails. Nothing waits here, so the count equals the number of
    // times the event was set since creation.
    int count()
    {
        int value = -1;
        ::sem_getvalue(event_, &value);
        return value;
    }

private:
    std::string name_;
    sem_t* event_;
};

TEST_F(PictureKinds, DestroyingADiscLayoutPictureSetsItsEventOnce)
{
    // The process id keeps concurrent runs from sharing one system-wide event.
    const std::string name = "LayoutDone-" + std::to_string(::getpid());
    WaitingProgram program(name);
    ASSERT_TRUE(program.made());
    auto source = filled(GSize(2, 2), 0xFF000000u, "/pics/a.png");
    {
        PM::DVDLayoutAlphaPicture picture(*source);
        picture.setCloseEventName(name.c_str());
        EXPECT_EQ(program.count(), 0) << "set only when the picture goes";
    }
    EXPECT_EQ(program.count(), 1);
    {
        PM::DVDLayoutBackgroundPicture picture(*source, *source);
        picture.setCloseEventName(name.c_str());
    }
    // The count rises by exactly one per destroyed picture, for both disc-layout kinds.
    EXPECT_EQ(program.count(), 2);

    // A missing event is not made, and the picture goes as usual.
    const std::string missing = name + "-none";
    {
        PM::DVDLayoutAlphaPicture picture(*source);
        picture.setCloseEventName(missing.c_str());
    }
    // Opening without O_CREAT fails for a name that does not exist, so SEM_FAILED shows the
    // picture did not create the missing event.
    sem_t* made = ::sem_open(pmwin32::namedEventSystemName(missing).c_str(), 0);
    EXPECT_EQ(made, SEM_FAILED) << "opened, never created";
    if (made != SEM_FAILED)
        ::sem_close(made);
}

// Records each message's code, sender and payload bytes, and answers 77, which the notify calls
// return to the test.
class Host {
public:
    explicit Host(std::uint32_t window)
        : receiver(window, [this](const pmwin32::CopyDataMessage& m) {
              codes.push_back(m.code);
              senders.push_back(m.wParam);
              payloads.emplace_back(static_cast<const char*>(m.data), m.size);
              return 77u;
          })
    {
    }
    // Declared before `receiver`, so the vectors are constructed before the callback can run and
    // destroyed after the receiver.
    std::vector<std::uint32_t> codes, senders;
    std::vector<std::string> payloads;
    pmwin32::CopyDataReceiver receiver;
};

TEST_F(PictureKinds, TemplateEditorPictureTellsItsHostTheRectangleFirstThenTheName)
{
    pmtest::ScratchDir scratch;
    pmtest::ScopedEnv runtime{"XDG_RUNTIME_DIR", scratch.path()};
    Host host(0x1A2B);
    ASSERT_TRUE(host.receiver.isListening());
    PM::TemplateEditorPicture picture(GSize(20, 20));
    picture.setFileName("/templates/dialog.jpg");
    picture.setHostWindow(0x1A2B);
    // The sender window is static, shared by every editor picture, and is reset to 0 at the end so
    // later tests do not see it.
    PM::TemplateEditorPicture::setSenderWindow(0x80001234u);

    EXPECT_EQ(picture.notifySelectionRect(TRect(-1, 2, 300, 4)), 77);
    EXPECT_EQ(picture.notifyActivated(), 77);
    ASSERT_EQ(host.payloads.size(), 2u);
    EXPECT_EQ(host.codes[0], 1u);
    EXPECT_EQ(host.senders[0], 0x80001234u) << "the main window sends";
    ASSERT_EQ(host.payloads[0].size(), 276u);
    // Four little-endian 32-bit ints: -1 is FF FF FF FF, 2, 300 is 0x12C (2C 01), and 4. The name
    // follows at offset 16, and 16 + 260 gives 276.
    const unsigned char rect[16] = {0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0x2C, 1, 0, 0, 4, 0, 0, 0};
    EXPECT_EQ(std::memcmp(host.payloads[0].data(), rect, 16), 0);
    EXPECT_STREQ(host.payloads[0].data() + 16, "/templates/dialog.jpg");
    EXPECT_EQ(host.codes[1], 4u);
    ASSERT_EQ(host.payloads[1].size(), 260u);
    EXPECT_STREQ(host.payloads[1].data(), "/templates/dialog.jpg");

    // A long name is cut inside its field, never through a character.
    picture.setFileName(("/" + std::string(257, 'a') + "\xC3\xA9" + "z.jpg").c_str());
    picture.notifyActivated();
    ASSERT_EQ(host.payloads.size(), 3u);
    // The name field is 260 bytes including its terminator, leaving 259. "/" plus 257 'a' fills
    // 258, and the two-byte é would need 260, so it and everything after it are dropped.
    EXPECT_EQ(std::strlen(host.payloads[2].data()), 258u) << "the two-byte character does not fit whole";
    PM::TemplateEditorPicture::setSenderWindow(0);
}

TEST_F(PictureKinds, AHungHostDoesNotFreezeTheEditor)
{
    pmtest::ScratchDir scratch;
    pmtest::ScopedEnv runtime{"XDG_RUNTIME_DIR", scratch.path()};
    // A host that listens and never takes the message.
    const int hung = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The value-initialised address keeps the last byte of `sun_path` zero, so the copied path
    // stays terminated.
    pmwin32::copyDataSocketPath(0x2222).copy(address.sun_path, sizeof address.sun_path - 1);
    // The socket listens but never accepts, so a sent message is never taken.
    ASSERT_EQ(::bind(hung, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(hung, 4), 0);
    PM::TemplateEditorPicture picture(GSize(2, 2));
    picture.setHostWindow(0x2222);
    const auto start = std::chrono::steady_clock::now();
    // 0 is the answer when the host does not reply within the timeout.
    EXPECT_EQ(picture.notifySelectionRect(TRect(0, 0, 1, 1)), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(PM::TemplateEditorPicture::kHostTimeoutMs + 1000));
    ::close(hung);

    // No socket exists for 0x3333, and the call still returns 0.
    picture.setHostWindow(0x3333);   // gone: no socket at all
    EXPECT_EQ(picture.notifyActivated(), 0);
}

} // namespace
