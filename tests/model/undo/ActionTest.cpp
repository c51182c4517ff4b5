// Tests of the undo actions: compound rollback, reports of children, backup swapping.
#include "model/undo/Action.h"
#include "model/undo/PicOp.h"

#include "libs/GCL/GStream.h"
#include "libs/GCL/GString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A child action that logs its toggles and can be told to fail on a given toggle.
class LoggingAction : public PictureAction {
public:
    LoggingAction(std::string tag, std::vector<std::string>& log, int failOnToggle = -1)
        : PictureAction(nullptr), tag_(std::move(tag)), log_(log), failOnToggle_(failOnToggle) {}
    GString name() const override { return GString(tag_.c_str()); }
    bool prepare() override { return true; }
    // Toggles are counted from 0, and the failing one still counts. The default -1 never matches,
    // because the count starts at 0 and only rises.
    bool toggle() override
    {
        const int n = toggles_++;
        if (n == failOnToggle_) {
            log_.push_back(tag_ + "!");
            // A failing toggle leaves the done flag as it was.
            return false;
        }
        // Logs "+" when the child becomes done and "-" when it is undone, so each test reads the
        // order of calls from the log.
        log_.push_back(tag_ + (done_ ? "-" : "+"));
        done_ = !done_;
        return true;
    }
    bool run(bool) override { return true; }
    // These three return the public fields below, which each test sets before the compound gathers
    // its children's reports.
    OperationTargetRects operationTargetRects() const override { return rects; }
    LayersChanges layersChanges() const override { return changes; }
    bool changesPictureSize() const override { return sizeChanges; }
    bool changesPaintMask() const override { return false; }

    OperationTargetRects rects;
    LayersChanges changes;
    bool sizeChanges = false;

private:
    std::string tag_;
    std::vector<std::string>& log_;
    int failOnToggle_;
    int toggles_ = 0;
};

class ListAction : public CompoundPictureAction {
public:
    explicit ListAction(std::vector<PictureAction*> children) : CompoundPictureAction(nullptr), pending_(std::move(children)) {}
    GString name() const override { return GString("list"); }
    // Adds the children only when the compound builds its operations, and clears the pending list
    // afterwards so a second build adds nothing again.
    bool buildOps() override
    {
        for (PictureAction* a : pending_)
            addAction(a);
        pending_.clear();
        return true;
    }

private:
    std::vector<PictureAction*> pending_;
};

} // namespace

TEST(CompoundPictureAction, EmptyListPreparesAndToggles)
{
    ListAction a({});
    // Before prepare the compound has no children, so it reports no size change.
    EXPECT_FALSE(a.changesPictureSize()); // not prepared yet
    ASSERT_TRUE(a.prepare());
    EXPECT_TRUE(a.toggle());
    EXPECT_TRUE(a.isDone());
    EXPECT_TRUE(a.toggle());
    EXPECT_FALSE(a.isDone());
}

TEST(CompoundPictureAction, FailingChildRollsBackTheOthers)
{
    struct Row {
        const char* what;
        bool undoFirst;       // bring the action to done before the failing toggle
        int failingChild;     // index of the child that fails
        int failOnToggle;     // which of its toggles fails
        std::vector<std::string> expectedTail;
    };
    const Row rows[] = {
        {"second of three fails while doing", false, 1, 0, {"a+", "b!", "a-"}},
        {"second of three fails while undoing", true, 1, 1, {"c-", "b!", "c+"}},
        {"first fails while doing", false, 0, 0, {"a!"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<std::string> log;
        std::vector<PictureAction*> children;
        const char* tags[] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i)
            children.push_back(new LoggingAction(tags[i], log, i == r.failingChild ? r.failOnToggle : -1));
        ListAction action(children);
        ASSERT_TRUE(action.prepare());
        if (r.undoFirst) {
            // The first toggle does all three children, and 'b' uses up its toggle 0 here. The log
            // is then cleared so only the undo's entries are compared.
            ASSERT_TRUE(action.toggle());
            log.clear();
        }
        const bool wasDone = action.isDone();
        EXPECT_FALSE(action.toggle());
        EXPECT_EQ(action.isDone(), wasDone);
        EXPECT_EQ(log, r.expectedTail);
        // After the rollback, each child is back to the compound's earlier state.
        for (PictureAction* child : action.children())
            EXPECT_EQ(child->isDone(), wasDone);
    }
}

TEST(CompoundPictureAction, ReportsUniteTheChildren)
{
    std::vector<std::string> log;
    auto* first = new LoggingAction("a", log);
    auto* second = new LoggingAction("b", log);
    // An action that adds a layer reports the layer's rectangle as target 0 and the picture's as 3.
    first->rects[TargetPicture] = ClipRect(10, 10, 20, 20);
    first->rects[TargetOverlay] = ClipRect(0, 0, 100, 80);
    second->rects[TargetPicture] = ClipRect(15, 5, 30, 12);
    first->changes[2] = LayerChanges{ClipRect(0, 0, 5, 5), false};
    second->changes[2] = LayerChanges{ClipRect(4, 4, 8, 9), true};
    second->changes[0] = LayerChanges{ClipRect(1, 1, 2, 2), false};
    second->sizeChanges = true;
    ListAction action({first, second});
    // The children are added during prepare, so before it nothing reports a size change.
    EXPECT_FALSE(action.changesPictureSize());
    ASSERT_TRUE(action.prepare());
    const OperationTargetRects rects = action.operationTargetRects();
    ASSERT_EQ(rects.size(), 2u);
    // The picture rectangles (10,10,20,20) and (15,5,30,12) unite to (10,5,30,20), taking the
    // smallest left and top and the largest right and bottom.
    EXPECT_EQ(rects.at(TargetPicture), ClipRect(10, 5, 30, 20));
    EXPECT_EQ(rects.at(TargetOverlay), ClipRect(0, 0, 100, 80));
    const LayersChanges changes = action.layersChanges();
    ASSERT_EQ(changes.size(), 2u);
    // Layer 2's rectangles unite to (0,0,8,9). Its pixelsChanged flag is true because one of the
    // two children sets it.
    EXPECT_EQ(changes.at(2).rect, ClipRect(0, 0, 8, 9));
    EXPECT_TRUE(changes.at(2).pixelsChanged);
    EXPECT_FALSE(changes.at(0).pixelsChanged);
    // One child changing the picture size is enough for the compound to report it.
    EXPECT_TRUE(action.changesPictureSize());
}

namespace {

// A backup operation over one integer "state": it saves and restores the value and counts runs.
// With failMidway it changes the state and then reports failure, as work that stops half-way.
class CounterOp : public BackupPicOp {
public:
    CounterOp(int& state, int& runs, bool failMidway = false)
        : BackupPicOp(nullptr), state_(state), runs_(runs), failMidway_(failMidway) {}
    OperationTarget targetKind() const override { return TargetPicture; }
    ClipRect affectedRect() const override { return ClipRect(); }
    bool execute() override
    {
        ++runs_;
        // The state changes before any failure is reported, so a failure leaves work half done.
        state_ += 10;
        return !failMidway_;
    }
    // The backup is the raw int, exactly sizeof(int) bytes.
    bool saveBackup(GStream& stream) override { return stream.write(&state_, sizeof state_) == sizeof state_; }
    bool restoreBackup(GStream& stream) override
    {
        int v = 0;
        // A short read fails the restore and leaves the state untouched.
        if (stream.read(&v, sizeof v) != sizeof v)
            return false;
        state_ = v;
        return true;
    }

private:
    int& state_;
    int& runs_;
    bool failMidway_;
};

} // namespace

TEST(PicOpAction, BackupOperationRunsOnceAndSwapsStates)
{
    int state = 1, runs = 0;
    PicOpAction action(new CounterOp(state, runs));
    ASSERT_TRUE(action.prepare());
    // The first do runs execute, 1 + 10 = 11. The undo brings back 1, and the redo brings back 11
    // without running execute again, since runs stays 1.
    ASSERT_TRUE(action.toggle());
    EXPECT_EQ(state, 11);
    ASSERT_TRUE(action.toggle());
    EXPECT_EQ(state, 1);
    ASSERT_TRUE(action.toggle());
    EXPECT_EQ(state, 11);
    EXPECT_TRUE(action.isDone());
    EXPECT_EQ(runs, 1);
    // The backup holds one int, and its size is reported for the undo size limit.
    EXPECT_EQ(action.backupSize(), static_cast<int64_t>(sizeof(int)));
}

TEST(PicOpAction, WorkFailingHalfWayLeavesTheStateAsItWas)
{
    int state = 1, runs = 0;
    PicOpAction action(new CounterOp(state, runs, true));
    ASSERT_TRUE(action.prepare());
    // execute raised the state to 11 and then failed. The state is back at 1, the action is not
    // done, and no backup size is counted.
    EXPECT_FALSE(action.toggle());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(state, 1);
    EXPECT_FALSE(action.isDone());
    EXPECT_EQ(action.backupSize(), 0);
}
