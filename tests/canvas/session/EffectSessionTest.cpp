// The effect session: made through the model's effect hook, rendered once, discarded with the
// selection given back, applied as one undo step that swaps exact pixels.
#include "canvas/session/ModalSessions.h"
#include "canvas/session/SessionSrv.h"
#include "model/picture/Effect.h"
#include "model/picture/EffectHooks.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"
#include "model/undo/actions/ActnEffectModalSessionResult.h"
#include "model/undo/UndoStreams.h"
#include "tests/canvas/CanvasTestSupport.h"

#include "libs/GCL/GTmpFileStream.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GUsageLog.h"

#include "PMBuildInfo.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using namespace canvastest;

namespace {

// Inverts colour bytes where the mask lets it; identity when told so.
class InvertEffect : public PM::Effect {
public:
    InvertEffect(int id, bool identity) : id_(id), identity_(identity) {}
    void storeParams(GParamSet&) const override {}
    void loadParams(const GParamSet&) override {}
    void resetParams() override {}
    void paramsChanged() override {}
    EffectId effectId() const override { return EffectId(id_); }
    int16_t groupCode() const override { return 1000; }
    GString displayName() const override { return "Invert"; }
    bool isIdentity() const override { return identity_; }
    int selectedPreset() const override { return id_ == 47 ? 7 : -1; }
    bool apply(const GRect& r, PixMapARGB32& dst, const PixMapARGB32& src, const PixChannel* mask) override
    {
        ++*renders;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const size_t i = size_t(y) * size_t(dst.width()) + size_t(x);
                const uint32_t s = src.data()[i];
                dst.data()[i] = (dst.data()[i] & 0xFF000000u) |
                                ((!mask || mask->data()[i]) ? (~s & 0x00FFFFFFu) : (s & 0x00FFFFFFu));
            }
        return true;
    }
    int* renders = nullptr;

private:
    int id_;
    bool identity_;
};

struct FakeEffects : PM::EffectHooks {
    PM::Effect* createEffect(int id, int preset) override
    {
        made.push_back({id, preset});
        if (id == 43)
            return nullptr;
        auto* fx = new InvertEffect(id, id == 9);
        fx->renders = &renders;
        return fx;
    }
    bool hasEffectSession() const override { return true; }
    std::vector<std::pair<int, int>> made;
    int renders = 0;
};

struct UsageRecorder : GUsageLog {
    void count(const GString& name) override { ++counts[name.c_str()]; }
    std::map<std::string, int> counts;
};

struct CaptionWindow : FakeWindow {
    using FakeWindow::FakeWindow;
    void updateCaption() override { ++captions; }
    int captions = 0;
};

class EffectSession : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(loadStringTable(PM_RESOURCES_DIR "/data/strings.txt")); }
    EffectSession() : picture(GSize(10, 6)), window(&picture)
    {
        PM::setEffectHooks(&effects);
        PM::setSessionStack(&srv);
        guard.hooks.activeWindow = [this]() -> PictureWindow* { return &window; };
        guard.hooks.usageLog = [this]() -> GUsageLog* { return &usage; };
        guard.hooks.popToolMode = [this] { ++pops; };
        guard.hooks.setEffectPanelObject = [this](PM::Layer* l) { panelObjects.push_back(l); };
        PixMapARGB32* map = picture.background()->pixMap(false);
        for (int i = 0; i < 60; ++i)
            map->data()[i] = 0xFF000000u | uint32_t(i * 0x030507);
        EXPECT_TRUE(picture.startDefaultSession());
    }
    ~EffectSession() override
    {
        while (picture.modalSessionCount() > 0)
            picture.endModalSession(2);
        PM::setSessionStack(nullptr);
        PM::setEffectHooks(nullptr);
    }
    bool start(int id, int preset = -1, PM::Layer* layer = nullptr)
    {
        return picture.startModalSession(
            new PM::EffectModalSession(layer ? layer : picture.background(), false, id, preset));
    }
    std::vector<uint32_t> shown(PM::Layer* layer = nullptr) const
    {
        const PixMapARGB32* m = (layer ? layer : picture.background())->pixMap(false);
        return std::vector<uint32_t>(m->data(), m->data() + size_t(m->width()) * size_t(m->height()));
    }
    std::vector<uint8_t> selectionBytes() const
    {
        const Selection* s = picture.selection();
        return std::vector<uint8_t>(s->data(), s->data() + size_t(s->width()) * size_t(s->height()));
    }

    FakeEffects effects;
    PM::SessionSrv srv;
    ShellHooksGuard guard;
    PM::Picture picture;
    CaptionWindow window;
    UsageRecorder usage;
    int pops = 0;
    std::vector<PM::Layer*> panelObjects;
};

} // namespace

TEST_F(EffectSession, StartsWithThePresetRendersOnceAndNamesTheCaption)
{
    const std::vector<uint32_t> before = shown();
    ASSERT_TRUE(start(6, 0));
    EXPECT_EQ(effects.made, (std::vector<std::pair<int, int>>{{6, 0}}));
    EXPECT_EQ(effects.renders, 1);
    EXPECT_EQ(window.captions, 1);
    EXPECT_TRUE(srv.hasSession(6));
    EXPECT_EQ(shown()[7], 0xFF000000u | (~before[7] & 0x00FFFFFFu));
    ASSERT_NE(picture.background()->effect(), nullptr);
}

TEST_F(EffectSession, AnIdentityEffectIsNotRendered)
{
    ASSERT_TRUE(start(9));
    EXPECT_EQ(effects.renders, 0);
}

TEST_F(EffectSession, NoEffectOrASecondSessionIsRefused)
{
    EXPECT_FALSE(start(43));
    EXPECT_FALSE(srv.hasSession(6));
    EXPECT_EQ(picture.modalSessionCount(), 1);
    ASSERT_TRUE(start(6));
    EXPECT_FALSE(start(0));
    EXPECT_EQ(picture.modalSessionCount(), 2);
    EXPECT_EQ(picture.background()->effect()->effectId(), 6);
    PM::setEffectHooks(nullptr);
    picture.endModalSession(2);
    EXPECT_FALSE(start(6)); // without the effect service nothing starts
}

TEST_F(EffectSession, DiscardingGivesTheSelectionAndPixelsBack)
{
    ASSERT_TRUE(picture.selection()->selectRect(0, GRect(1, 1, 6, 4), 0));
    const std::vector<uint8_t> selection = selectionBytes();
    const std::vector<uint32_t> before = shown();
    ASSERT_TRUE(start(6));
    ASSERT_TRUE(picture.selection()->selectRect(0, GRect(0, 0, 3, 3), 0));
    ASSERT_TRUE(picture.endModalSession(2));
    EXPECT_EQ(selectionBytes(), selection);
    EXPECT_EQ(picture.selection()->bounds(), ClipRect(1, 1, 6, 4));
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(picture.background()->effect(), nullptr);
    EXPECT_FALSE(picture.canUndo());
    EXPECT_EQ(pops, 1);
    EXPECT_EQ(panelObjects, (std::vector<PM::Layer*>{nullptr}));
    EXPECT_EQ(window.captions, 2);
    EXPECT_TRUE(usage.counts.empty());
}

TEST_F(EffectSession, ApplyingTheBackgroundRecordsTheWholeLayerOrTheSelectionBounds)
{
    ASSERT_TRUE(start(6));
    auto* session = static_cast<PM::ModalSession*>(picture.currentModalSession());
    {
        ActnEffectModalSessionResult probe(&picture, 0, session, nullptr);
        EXPECT_EQ(probe.layerRect(), ClipRect(0, 0, 10, 6));
        EXPECT_TRUE(probe.selectionRect().isEmpty()); // the session did not touch the selection
        EXPECT_EQ(probe.name(), GString("Invert(") + LoadRStrG(49420) + ")");
    }
    ASSERT_TRUE(picture.endModalSession(1));
    EXPECT_EQ(picture.undoActionName(), GString("Invert(") + LoadRStrG(49420) + ")");
    EXPECT_EQ(usage.counts["FxApplied006"], 1);

    ASSERT_TRUE(picture.selection()->selectRect(0, GRect(2, 1, 5, 4), 0));
    ASSERT_TRUE(start(6));
    ActnEffectModalSessionResult probe(&picture, 0, picture.currentModalSession(), nullptr);
    EXPECT_EQ(probe.layerRect(), ClipRect(2, 1, 5, 4));
}

TEST_F(EffectSession, ThePaintingEffectAlsoCountsItsPreset)
{
    ASSERT_TRUE(start(47));
    ASSERT_TRUE(picture.endModalSession(1));
    EXPECT_EQ(usage.counts["FxApplied047"], 1);
    EXPECT_EQ(usage.counts["PenvaraApplied007"], 1);
    ASSERT_TRUE(start(6));
    ASSERT_TRUE(picture.endModalSession(1));
    EXPECT_EQ(usage.counts.size(), 3u);
}

TEST_F(EffectSession, AnObjectRecordsItsRectangle)
{
    auto* object = new PM::Object(GPoint(3, 2), GSize(4, 3), &picture);
    ASSERT_TRUE(picture.insertLayer(object, -1));
    ASSERT_TRUE(start(6, -1, object));
    ActnEffectModalSessionResult probe(&picture, object->index(), picture.currentModalSession(), nullptr);
    EXPECT_EQ(probe.layerRect(), ClipRect(3, 2, 7, 5));
}

TEST_F(EffectSession, APaintedSessionRecordsTheStrokesButNotItsPaintModeChanges)
{
    // Stands for a brush stroke recorded inside the session: it changed only its own rectangle.
    struct StrokeTouch : BackupPictureAction {
        explicit StrokeTouch(PM::Picture* p) : BackupPictureAction(p) {}
        GString name() const override { return "stroke"; }
        GStream* sessionBackupStream() override { return nullptr; }
        bool saveInitialState(GStream&) override { return true; }
        bool saveCurrentState(GStream&) override { return true; }
        bool restoreState(GStream&) override { return true; }
        OperationTargetRects operationTargetRects() const override { return {{TargetLayer, ClipRect(3, 2, 6, 4)}}; }
        LayersChanges layersChanges() const override { return {}; }
        bool changesPictureSize() const override { return false; }
        bool changesPaintMask() const override { return true; }
    };
    ASSERT_TRUE(start(6));
    ASSERT_TRUE(picture.setEffectPaintMode(0, true));
    EXPECT_EQ(picture.undoActionName(), LoadRStrG(50359));
    picture.currentModalSession()->undoList().push_back(new StrokeTouch(&picture));
    ActnEffectModalSessionResult probe(&picture, 0, picture.currentModalSession(), nullptr);
    EXPECT_EQ(probe.layerRect(), ClipRect(3, 2, 6, 4));
}

TEST_F(EffectSession, UndoAndRedoSwapExactPixels)
{
    const std::vector<uint32_t> before = shown();
    ASSERT_TRUE(start(6));
    const std::vector<uint32_t> after = shown();
    ASSERT_TRUE(picture.endModalSession(1));
    EXPECT_EQ(shown(), after);
    ASSERT_TRUE(picture.undo());
    EXPECT_EQ(shown(), before);
    ASSERT_TRUE(picture.redo());
    EXPECT_EQ(shown(), after);
}

TEST_F(EffectSession, WithUndoOffTheEffectIsAppliedAndCountedButNothingFiled)
{
    UndoOptions off;
    off.enabled = false;
    ASSERT_TRUE(picture.setUndoOptions(off));
    ASSERT_TRUE(start(6));
    const std::vector<uint32_t> after = shown();
    ASSERT_TRUE(picture.endModalSession(1));
    EXPECT_EQ(shown(), after);
    EXPECT_FALSE(picture.canUndo());
    EXPECT_EQ(usage.counts["FxApplied006"], 1);
    EXPECT_EQ(pops, 1);
}

TEST_F(EffectSession, SelectionChangesInsideTheSessionAreUndoneWithIt)
{
    // A selection action recorded inside the session makes the result carry a selection part.
    struct SelectionTouch : BackupPictureAction {
        explicit SelectionTouch(PM::Picture* p) : BackupPictureAction(p) {}
        GString name() const override { return "touch"; }
        GStream* sessionBackupStream() override { return nullptr; }
        bool saveInitialState(GStream&) override { return true; }
        bool saveCurrentState(GStream&) override { return true; }
        bool restoreState(GStream&) override { return true; }
        OperationTargetRects operationTargetRects() const override { return {{TargetSelection, ClipRect(0, 0, 4, 3)}}; }
        LayersChanges layersChanges() const override { return {}; }
        bool changesPictureSize() const override { return false; }
        bool changesPaintMask() const override { return false; }
    };
    const std::vector<uint8_t> emptySelection = selectionBytes();
    ASSERT_TRUE(start(6));
    picture.currentModalSession()->undoList().push_back(new SelectionTouch(&picture));
    ASSERT_TRUE(picture.selection()->selectRect(0, GRect(0, 0, 4, 3), 0));
    const std::vector<uint8_t> selected = selectionBytes();
    ASSERT_TRUE(picture.endModalSession(1));
    ASSERT_TRUE(picture.undo());
    EXPECT_EQ(selectionBytes(), emptySelection);
    EXPECT_TRUE(picture.selection()->isEmpty());
    ASSERT_TRUE(picture.redo());
    EXPECT_EQ(selectionBytes(), selected);
}

TEST(EffectSessionResult, AShortBackupChangesNothing)
{
    PM::Picture picture(GSize(6, 4));
    picture.background()->pixMap(false)->fill(0xFF102030u);
    ActnEffectModalSessionResult action(&picture, 0, nullptr, nullptr);
    // Whole pixels of the layer rectangle, then a selection part cut short.
    std::unique_ptr<GTmpFileStream> stream = newTmpStream();
    ASSERT_NE(stream, nullptr);
    GStream& complete = *stream;
    ASSERT_TRUE(writeClipRect(complete, ClipRect(0, 0, 6, 4)));
    ASSERT_TRUE(writeClipRect(complete, ClipRect(0, 0, 2, 2)));
    for (int i = 0; i < 24; ++i) {
        const uint32_t p = 0xFFABCDEFu;
        ASSERT_EQ(complete.write(&p, 4), 4);
    }
    ASSERT_TRUE(writeClipRect(complete, ClipRect(0, 0, 2, 2)));
    const uint8_t twoBytes[2] = {255, 255};
    ASSERT_EQ(complete.write(twoBytes, 2), 2); // two of the four mask bytes
    ASSERT_TRUE(complete.seek(0, 0));
    EXPECT_FALSE(action.restoreState(complete));
    EXPECT_EQ(picture.background()->pixMap(false)->data()[5], 0xFF102030u);
    EXPECT_TRUE(picture.selection()->isEmpty());
}
