// Tests of filing, undoing and redoing actions, the undo limits and the modal sessions of a picture.
#include "model/picture/Picture.h"

#include "model/undo/actions/ActnBackupDeformationBase.h"
#include "model/undo/actions/ActnModalSessionResult.h"
#include "model/picture/Layer.h"
#include "model/undo/ModalSession.h"
#include "model/undo/ops/PicOpFlipPicture.h"
#include "model/undo/ops/PicOpRotatePicture90.h"
#include "model/pixels/Selection.h"

#include "libs/GCL/GTmpFileStream.h"

#include "platform/win32/MessageBox.h"

#include "tests/model/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace pmtest;

namespace {

// Gathers the names of the actions on the current session's undo list in list order, oldest first:
// after five fills under a limit of three this gives f2, f3, f4. Each name becomes a std::string
// so gtest can compare whole vectors.
std::vector<std::string> undoNames(PM::Picture& p)
{
    std::vector<std::string> names;
    for (PictureAction* a : p.currentModalSession()->undoList())
        names.push_back(a->name().c_str());
    return names;
}

// An 8 by 8 picture whose default session is started before the undo options are set. Its
// background is painted with coordinates so that any fill or undo shows up as changed pixels.
struct UndoPicture {
    PM::Picture picture{GSize(8, 8)};
    UndoPicture(UndoOptions options = UndoOptions())
    {
        EXPECT_TRUE(picture.startDefaultSession());
        picture.setUndoOptions(options);
        paintCoordinates(*picture.background());
    }
    // Fills the one pixel (n % 8, 0) of layer 0 with colour 0xFF000000 | n and files the fill
    // under the name f(n % 8). For example, fill(11) paints (3, 0) with 0xFF00000B as "f3". The
    // name table is static so the strings outlive the call. The result is whatever addAction
    // returns.
    bool fill(int n)
    {
        static const char* names[] = {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7"};
        return picture.addAction(fillAction(picture, 0, ClipRect(n % 8, 0, n % 8 + 1, 1), 0xFF000000u | n, names[n % 8]));
    }
};

// Options with the step limit switched on and everything else left at its defaults.
UndoOptions stepLimit(int maxSteps)
{
    UndoOptions o;
    o.limitSteps = true;
    o.maxSteps = maxSteps;
    return o;
}

} // namespace

TEST(PictureUndo, AddUndoRedoRestoreThePixels)
{
    UndoPicture u;
    // Records every action event of the picture. The add, the undo and the redo each raise one
    // event, which makes the three checked at the end.
    PictureEvents events;
    events.listenTo(u.picture);
    const auto before = pixelsOf(*u.picture.background());
    ASSERT_TRUE(u.picture.addAction(fillAction(u.picture, 0, ClipRect(1, 1, 4, 3), 0xFF112233u, "fill")));
    EXPECT_TRUE(u.picture.isModified());
    EXPECT_EQ(pixelAt(*u.picture.background(), 2, 2), 0xFF112233u);
    EXPECT_EQ(u.picture.undoActionName(), "fill");
    EXPECT_EQ(u.picture.redoActionName(), "");
    // Clears the flag here so the check after the undo can show that undo does not set it again.
    u.picture.setModified(false);

    ASSERT_TRUE(u.picture.undo());
    EXPECT_EQ(pixelsOf(*u.picture.background()), before);
    EXPECT_EQ(u.picture.undoActionName(), "");
    EXPECT_EQ(u.picture.redoActionName(), "fill");
    EXPECT_FALSE(u.picture.isModified()); // undo leaves the flag alone
    ASSERT_TRUE(u.picture.redo());
    EXPECT_EQ(pixelAt(*u.picture.background(), 2, 2), 0xFF112233u);
    EXPECT_EQ(events.actions.size(), 3u);
}

TEST(PictureUndo, StepLimitKeepsTheNewestActions)
{
    // With a limit of three, each fill past the third trims the oldest step, so five fills keep
    // only the last three.
    UndoPicture three(stepLimit(3));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(three.fill(i));
    EXPECT_EQ(undoNames(three.picture), (std::vector<std::string>{"f2", "f3", "f4"}));
    EXPECT_EQ(three.picture.undoSteps(), 3);

    // A limit of zero files nothing at all, yet the fill still runs: fill(1) paints (1, 0) with
    // 0xFF000001.
    UndoPicture none(stepLimit(0));
    ASSERT_TRUE(none.fill(1));
    EXPECT_FALSE(none.picture.canUndo());
    EXPECT_EQ(pixelAt(*none.picture.background(), 1, 0), 0xFF000001u); // the change itself stays
}

TEST(PictureUndo, CountersFollowTheListsThroughUndoAndNewActions)
{
    // Actions that leave the lists by other roads than trimming must not count against the limit.
    UndoPicture u(stepLimit(50));
    // Each round undoes the newest step and files a new one, which drops the undone step from the
    // redo list. After 60 rounds only one step is left. If the dropped steps still counted, the
    // counter would stand far past 50, and trimming would start before the list really held 50.
    ASSERT_TRUE(u.fill(0));
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(u.picture.undo());
        ASSERT_TRUE(u.fill(i + 1)); // clears the redo list
    }
    EXPECT_EQ(u.picture.undoSteps(), 1);
    // 1 + 49 steps reach the limit exactly. The fill after that must trim one step so that the
    // size stays at 50.
    for (int i = 0; i < 49; ++i)
        ASSERT_TRUE(u.fill(i));
    EXPECT_EQ(u.picture.currentModalSession()->undoList().size(), 50);
    EXPECT_EQ(u.picture.undoSteps(), 50);
    ASSERT_TRUE(u.fill(3));
    EXPECT_EQ(u.picture.currentModalSession()->undoList().size(), 50);
}

TEST(PictureUndo, RedoSwitchedOffDropsUndoneActions)
{
    UndoOptions options;
    options.redo = false;
    // With redo off, an undone action is thrown away instead of being parked, so afterwards
    // neither list holds it.
    UndoPicture u(options);
    ASSERT_TRUE(u.fill(1));
    ASSERT_TRUE(u.picture.undo());
    EXPECT_FALSE(u.picture.canRedo());
    EXPECT_FALSE(u.picture.redo());
    EXPECT_FALSE(u.picture.canUndo());
}

TEST(PictureUndo, NewActionAfterUndoClearsRedo)
{
    UndoPicture u;
    ASSERT_TRUE(u.fill(1));
    ASSERT_TRUE(u.picture.undo());
    EXPECT_TRUE(u.picture.canRedo());
    ASSERT_TRUE(u.fill(2));
    EXPECT_FALSE(u.picture.canRedo());
}

TEST(PictureUndo, UndoSwitchedOffRunsOnceAndFilesNothing)
{
    UndoOptions options;
    options.enabled = false;
    UndoPicture u(options);
    // A 2 by 1 object at (0, 0). Turning the square picture left maps its columns 0..1 to rows
    // 6..7, which puts it at (0, 6).
    PM::Object* o = addObject(u.picture, 0, 0, 2, 1);
    // With undo off, the action is run once and never filed, so afterwards there is nothing to
    // undo.
    ASSERT_TRUE(u.picture.addAction(new OneOpAction(&u.picture, new PicOpRotatePicture90(&u.picture, true), "turn")));
    EXPECT_EQ(u.picture.size(), GSize(8, 8));
    EXPECT_EQ(o->position(), GPoint(0, 6)); // turned left once
    EXPECT_FALSE(u.picture.canUndo());
    EXPECT_FALSE(u.picture.undo());
}

TEST(PictureUndo, SizeLimitCountsTheBackupBytes)
{
    UndoOptions options;
    options.limitSize = true;
    options.maxMiB = 4;
    // 1000 by 1000 pixels is a million. At three colour bytes each, one backup is at least
    // 3,000,000 bytes, and the test allows it under 3,100,000 for overhead. 4 MiB is 4,194,304
    // bytes, so one backup fits and two cannot.
    PM::Picture p(GSize(1000, 1000));
    ASSERT_TRUE(p.startDefaultSession());
    ASSERT_TRUE(p.setUndoOptions(options));
    // Opaque pixels of random colours: no coder makes their backup smaller than their three colour
    // bytes (the alpha bytes are left out).
    const auto paintNoise = [&p](uint32_t seed) {
        std::mt19937 random(seed);
        PixMapARGB32* map = p.background()->pixMap(false);
        for (int i = 0; i < 1000 * 1000; ++i)
            map->data()[i] = 0xFF000000u | (random() >> 8);
    };
    paintNoise(1);
    ASSERT_TRUE(p.addAction(fillAction(p, 0, ClipRect(0, 0, 1000, 1000), 0xFF000000u, "first")));
    const int64_t first = p.currentModalSession()->undoList().back()->backupSize();
    EXPECT_GE(first, 3000000);
    EXPECT_LT(first, 3100000);
    EXPECT_EQ(p.undoBytes(), first);
    paintNoise(2);
    ASSERT_TRUE(p.addAction(fillAction(p, 0, ClipRect(0, 0, 1000, 1000), 0xFFFFFFFFu, "second")));
    // Two such backups pass 5 MiB, more than the 4 allowed: the oldest goes.
    EXPECT_EQ(p.currentModalSession()->undoList().size(), 1);
    EXPECT_EQ(p.undoActionName(), "second");
    // After the trim, the byte counter holds exactly the backup size of the one step that is left.
    EXPECT_EQ(p.undoBytes(), p.currentModalSession()->undoList().back()->backupSize());
}

namespace {

// Sets the soft limit of open files for the life of the object.
class OpenFileLimit {
public:
    // Saves the current limits, then lowers only the soft one. The value is capped at the hard
    // limit because setrlimit refuses a soft limit above it.
    explicit OpenFileLimit(rlim_t soft)
    {
        EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &saved_), 0);
        rlimit low = saved_;
        low.rlim_cur = std::min(soft, saved_.rlim_max);
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    }
    // Puts the saved limits back, so later tests run under the limit they started with.
    ~OpenFileLimit() { EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &saved_), 0); }
    // Reads the soft limit in force now, so a test can see whether something raised it.
    static rlim_t soft()
    {
        rlimit now{};
        EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
        return now.rlim_cur;
    }

private:
    rlimit saved_{};
};

} // namespace

TEST(PictureUndo, TwoThousandStepsFitInALimitOf256OpenFiles)
{
    // dup returns the lowest free descriptor. It is closed at once; it is taken only to learn how
    // many descriptors the program already holds. Below 128 leaves at least 128 free under the
    // limit of 256.
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    ASSERT_LT(lowestFree, 128) << "the test program itself holds too many files";
    UndoPicture u;
    const auto start = pixelsOf(*u.picture.background());
    std::vector<uint32_t> halfway;
    {
        // The limit lives only in this block, so it is undone before the picture and its temporary
        // files are destroyed.
        OpenFileLimit limit(256);
        // 2000 steps, each with its own backup stream, far more than 256 descriptors. The backups
        // must share the open-file budget that GTmpFileStream keeps below kMaxOpenFiles.
        for (int i = 0; i < 2000; ++i) {
            ASSERT_TRUE(u.fill(i)) << "step " << i;
            // After i == 999, 1000 fills have been filed. Undoing the last 1000 must return
            // exactly to this picture.
            if (i == 999)
                halfway = pixelsOf(*u.picture.background());
        }
        EXPECT_EQ(u.picture.currentModalSession()->undoList().size(), 2000u);
        EXPECT_LE(GTmpFileStream::openFileCount(), GTmpFileStream::kMaxOpenFiles);
        // The limit is the one the test set: nothing raised it to make room.
        EXPECT_EQ(OpenFileLimit::soft(), rlim_t(256));
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(u.picture.undo()) << "undo " << i;
        EXPECT_EQ(pixelsOf(*u.picture.background()), halfway);
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(u.picture.undo()) << "undo " << (1000 + i);
        EXPECT_FALSE(u.picture.canUndo());
        EXPECT_EQ(pixelsOf(*u.picture.background()), start);
        // Redo works from the same parked backups.
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(u.picture.redo()) << "redo " << i;
        EXPECT_EQ(pixelsOf(*u.picture.background()), halfway);
    }
}

namespace {

// An action whose undo can be made to fail; it counts how often it was done.
class FlakyAction : public PictureAction {
public:
    // The counter and the failure switch are held by reference, so a test can watch the effect and
    // turn failure on or off while the action is filed.
    FlakyAction(PM::Picture* p, int& state, bool& failUndo, LayersChanges changes = LayersChanges())
        : PictureAction(p), state_(state), failUndo_(failUndo), changes_(std::move(changes)) {}
    GString name() const override { return GString("flaky"); }
    bool prepare() override { return true; }
    // A refused undo returns before touching the counter, so a failed toggle leaves the state as
    // it was.
    bool toggle() override
    {
        if (done_ && failUndo_)
            return false;
        state_ += done_ ? -1 : 1;
        done_ = !done_;
        return true;
    }
    bool run(bool reverse) override
    {
        state_ += reverse ? -1 : 1;
        return true;
    }
    OperationTargetRects operationTargetRects() const override { return OperationTargetRects(); }
    LayersChanges layersChanges() const override { return changes_; }
    bool changesPictureSize() const override { return false; }
    bool changesPaintMask() const override { return false; }

private:
    int& state_;
    bool& failUndo_;
    LayersChanges changes_;
};

} // namespace

TEST(PictureUndo, FailedUndoKeepsTheActionOnTheUndoList)
{
    UndoPicture u;
    int state = 0;
    bool failUndo = true;
    ASSERT_TRUE(u.picture.addAction(new FlakyAction(&u.picture, state, failUndo)));
    // The refused undo leaves state at 1 and the action still on the undo list. Nothing moves to
    // the redo list.
    EXPECT_FALSE(u.picture.undo());
    EXPECT_EQ(state, 1);
    EXPECT_TRUE(u.picture.canUndo());
    EXPECT_FALSE(u.picture.canRedo());
    EXPECT_FALSE(u.picture.redo());
    failUndo = false;
    // Once failure is switched off, the same filed action undoes normally.
    ASSERT_TRUE(u.picture.undo());
    EXPECT_EQ(state, 0);
}

TEST(PictureUndo, ActionThatCannotBeWrappedIsTakenBack)
{
    // The action reports changed pixels of a layer that does not exist, so its deformation bases
    // cannot be kept: it must not stay in the picture unrecorded.
    UndoPicture u;
    PictureEvents events;
    events.listenTo(u.picture);
    int state = 0;
    bool failUndo = false;
    LayersChanges changes;
    // Layer 5 does not exist in the 8 by 8 picture, which only has the layers the helpers add.
    changes[5] = LayerChanges{ClipRect(0, 0, 1, 1), true};
    EXPECT_FALSE(u.picture.addAction(new FlakyAction(&u.picture, state, failUndo, changes)));
    // State is 0 rather than 1 because the action was done and then reversed when filing failed.
    // The next test, where reversing is refused, ends at 1.
    EXPECT_EQ(state, 0);
    EXPECT_FALSE(u.picture.canUndo());
}

TEST(PictureUndo, ActionThatCannotBeWrappedNorTakenBackIsShown)
{
    UndoPicture u;
    PictureEvents events;
    events.listenTo(u.picture);
    int state = 0;
    bool failUndo = true;
    LayersChanges changes;
    changes[5] = LayerChanges{ClipRect(0, 0, 1, 1), true};
    // Here the action can neither be filed nor reversed. Its change stays, so the picture is
    // marked modified and one action event is raised, while the undo list stays empty.
    EXPECT_FALSE(u.picture.addAction(new FlakyAction(&u.picture, state, failUndo, changes)));
    EXPECT_EQ(state, 1);
    EXPECT_TRUE(u.picture.isModified());
    EXPECT_EQ(events.actions.size(), 1u);
    EXPECT_FALSE(u.picture.canUndo());
}

TEST(PictureUndo, UndoOfAnActionOnADeformedObjectBringsTheBaseBack)
{
    UndoPicture u;
    PM::Object* o = addObject(u.picture, 1, 1, 4, 4, 0xFF808080u);
    // Moving corners 1 and 2 to x = 7 stretches the 4-wide object to 6 wide. Passing true to
    // applyDeformation keeps a base, which the next check confirms.
    LayerDeformation wide = o->deformation();
    wide.setCorner(1, P2D(7, 1));
    wide.setCorner(2, P2D(7, 5));
    ASSERT_TRUE(o->applyDeformation(wide, true));
    ASSERT_NE(o->deformationBase(), nullptr);
    // Filling the object's layer drops its base. Undo must bring back the 4-wide base together
    // with the wide deformation.
    ASSERT_TRUE(u.picture.addAction(fillAction(u.picture, 1, ClipRect(0, 0, 2, 2), 0xFF00FF00u)));
    EXPECT_EQ(o->deformationBase(), nullptr);
    ASSERT_TRUE(u.picture.undo());
    ASSERT_NE(o->deformationBase(), nullptr);
    EXPECT_EQ(o->deformationBase()->width(), 4);
    EXPECT_FALSE(o->deformation().differs(wide));
    ASSERT_TRUE(u.picture.redo());
    EXPECT_EQ(o->deformationBase(), nullptr);

    // An object without a base stays without one.
    PM::Object* plain = addObject(u.picture, 0, 0, 2, 2);
    ASSERT_TRUE(u.picture.addAction(fillAction(u.picture, 2, ClipRect(0, 0, 1, 1), 0xFF0000FFu)));
    ASSERT_TRUE(u.picture.undo());
    EXPECT_EQ(plain->deformationBase(), nullptr);
}

TEST(PictureUndo, BasesThatCannotAllComeBackChangeNoLayer)
{
    UndoPicture u;
    PM::Object* a = addObject(u.picture, 1, 1, 2, 2);
    PM::Object* b = addObject(u.picture, 4, 4, 2, 2);
    // Both objects get a base under their unchanged deformation, so each one has something the
    // wrapped action can take away.
    ASSERT_TRUE(a->applyDeformation(a->deformation(), true));
    ASSERT_TRUE(b->applyDeformation(b->deformation(), true));
    int state = 0;
    bool failUndo = false;
    LayersChanges changes;
    changes[1] = LayerChanges{ClipRect(1, 1, 3, 3), true};
    changes[2] = LayerChanges{ClipRect(4, 4, 6, 6), true};
    // The action reports pixel changes on both object layers. The wrapper backs up both bases
    // before its first toggle, which drops them.
    FlakyAction changed(&u.picture, state, failUndo, changes);
    ActnBackupDeformationBase bases(&u.picture, &changed);
    ASSERT_TRUE(bases.prepare());
    ASSERT_TRUE(bases.toggle());
    ASSERT_EQ(a->deformationBase(), nullptr);

    // The second layer is gone when the bases are to come back: the first must not get its own alone.
    ASSERT_TRUE(u.picture.removeLayerAt(2, true));
    // Bringing the bases back fails as a whole: a's base stays away and the wrapper still reports
    // itself as done.
    EXPECT_FALSE(bases.toggle());
    EXPECT_EQ(a->deformationBase(), nullptr);
    EXPECT_TRUE(bases.isDone());
}

namespace {

// A session of a chosen kind; with a stream it hands back the picture from before its work.
class TestSession : public PM::ModalSession {
public:
    // The destroyed flag, when given, is set by the destructor, so a test can see that a refused
    // session was deleted.
    TestSession(PM::Picture* p, uint8_t kind, bool* destroyed = nullptr, GString question = GString())
        : picture_(p), kind_(kind), destroyed_(destroyed), question_(question) {}
    ~TestSession() override
    {
        if (destroyed_)
            *destroyed_ = true;
        delete before_;
    }
    uint8_t kind() const override { return kind_; }
    GString caption() const override { return "page"; }
    // Writes the whole picture into a temporary stream, which becomes the state that undoing the
    // session's result goes back to.
    bool start() override
    {
        before_ = new GTmpFileStream();
        return picture_->writeToStream(*before_);
    }
    // Only an applied and recorded end yields an action. The stream is handed to the result and
    // before_ is cleared so the destructor does not delete it too. If prepare fails, deleting the
    // result disposes of the stream along with it.
    PictureAction* finish(bool apply, bool recordUndo) override
    {
        if (!apply || !recordUndo)
            return nullptr;
        auto* result = new ActnModalSessionResult(picture_, before_, "page");
        before_ = nullptr;
        if (!result->prepare()) {
            delete result;
            return nullptr;
        }
        return result;
    }
    // An empty question lets the session end without asking, as the test for that case shows.
    GString endQuestion() override { return question_; }

private:
    PM::Picture* picture_;
    uint8_t kind_;
    bool* destroyed_;
    GString question_;
    GTmpFileStream* before_ = nullptr;
};

// Stands in for the application's list of sessions, recording each one the picture adds and
// removes.
struct RecordingStack : PM::SessionStack {
    std::vector<PM::ModalSession*> sessions;
    void add(PM::ModalSession* s) override { sessions.push_back(s); }
    void remove(PM::ModalSession* s) override { std::erase(sessions, s); }
};

} // namespace

TEST(PictureSessions, DuplicateKindIsRefusedAndDeleted)
{
    RecordingStack stack;
    PM::setSessionStack(&stack);
    {
        PM::Picture p(GSize(4, 4));
        ASSERT_TRUE(p.startDefaultSession());
        // The default session plus one of kind 6 makes two. A second session of kind 6 is refused
        // and deleted at once, and the default session cannot start a second time.
        ASSERT_TRUE(p.startModalSession(new TestSession(&p, 6)));
        bool destroyed = false;
        EXPECT_FALSE(p.startModalSession(new TestSession(&p, 6, &destroyed)));
        EXPECT_TRUE(destroyed);
        EXPECT_FALSE(p.startDefaultSession());
        EXPECT_EQ(p.modalSessionCount(), 2);
        EXPECT_EQ(stack.sessions.size(), 2u);
        EXPECT_EQ(p.findModalSession(6), p.currentModalSession());
        EXPECT_EQ(p.findModalSession(9), nullptr);
    }
    // Destroying the picture removes both of its sessions from the stack. Unsetting the stack
    // afterwards keeps later tests from reaching this local object.
    EXPECT_TRUE(stack.sessions.empty());
    PM::setSessionStack(nullptr);
}

TEST(PictureSessions, SessionWorkComesBackAsOneUndoStep)
{
    UndoPicture u;
    ASSERT_TRUE(u.fill(0));
    const auto before = pixelsOf(*u.picture.background());
    ASSERT_TRUE(u.picture.startModalSession(new TestSession(&u.picture, 6)));
    EXPECT_FALSE(u.picture.canUndo()); // the new session has lists of its own
    ASSERT_TRUE(u.fill(3));
    ASSERT_TRUE(u.picture.addAction(new OneOpAction(&u.picture, new PicOpFlipPicture(&u.picture, true), "mirror")));
    const auto after = pixelsOf(*u.picture.background());
    // Ending with 1 applies the session and files its whole work, the fill and the mirror, as the
    // single step "page" on the outer list.
    ASSERT_TRUE(u.picture.endModalSession(1));
    EXPECT_EQ(u.picture.modalSessionCount(), 1);
    EXPECT_EQ(undoNames(u.picture), (std::vector<std::string>{"f0", "page"}));

    // Undoing that one step restores the picture as it was when the session started, after f0 but
    // before f3 and the mirror.
    ASSERT_TRUE(u.picture.undo());
    EXPECT_EQ(pixelsOf(*u.picture.background()), before);
    ASSERT_TRUE(u.picture.redo());
    EXPECT_EQ(pixelsOf(*u.picture.background()), after);
}

TEST(PictureSessions, DiscardedSessionLeavesNoStep)
{
    UndoPicture u;
    PictureEvents events;
    events.listenTo(u.picture);
    ASSERT_TRUE(u.picture.startModalSession(new TestSession(&u.picture, 6)));
    // Ending with 2 discards the work: no step is filed, and exactly one size-change event
    // carrying false is seen.
    ASSERT_TRUE(u.picture.endModalSession(2));
    EXPECT_FALSE(u.picture.canUndo());
    ASSERT_EQ(events.sizeChanges.size(), 1u);
    EXPECT_FALSE(events.sizeChanges[0]);
}

TEST(PictureSessions, EmptyEndQuestionAppliesWithoutAsking)
{
    UndoPicture u;
    ASSERT_TRUE(u.picture.startModalSession(new TestSession(&u.picture, 6)));
    u.picture.setModified(false);
    // Ending with 0 would ask the session's question, but the question is empty, so the work is
    // applied at once: the picture is marked modified and a step is filed.
    ASSERT_TRUE(u.picture.endModalSession(0));
    EXPECT_TRUE(u.picture.isModified());
    EXPECT_TRUE(u.picture.canUndo());
}

TEST(PictureSessions, EndQuestionAnswersDecide)
{
    struct Row {
        int answer;
        bool ended;
        bool undoStep;
    };
    // Cancel keeps the session open, so two sessions remain and there is no step. No ends it
    // without a step, and Yes ends it with one.
    const Row rows[] = {
        {pmwin32::IDCANCEL, false, false},
        {pmwin32::IDNO, true, false},
        {pmwin32::IDYES, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.answer);
        std::string asked;
        // The hook replaces the message box, records the text it was asked and answers with this
        // row's button. The previous hook is put back before the checks.
        auto previous = pmwin32::setMessageBoxHook([&](const pmwin32::MessageBoxRequest& request) {
            asked = request.text;
            return r.answer;
        });
        UndoPicture u;
        ASSERT_TRUE(u.picture.startModalSession(new TestSession(&u.picture, 6, nullptr, "Keep the changes?")));
        EXPECT_EQ(u.picture.endModalSession(0), r.ended);
        pmwin32::setMessageBoxHook(previous);
        EXPECT_EQ(asked, "Keep the changes?");
        EXPECT_EQ(u.picture.modalSessionCount(), r.ended ? 1 : 2);
        EXPECT_EQ(u.picture.canUndo(), r.undoStep);
    }
}
