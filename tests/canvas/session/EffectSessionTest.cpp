// The effect session: made through the model's effect hook, rendered once, discarded with the
// selection given back, applied as one undo step that swaps exact pixels.
#include "canvas/session/ModalSessions.h"
#include "canvas/session/SessionSrv.h"
#include "model/picture/Effect.h"
#include "model/picture/EffectHooks.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixChannel.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"
#include "model/undo/actions/ActnEffectModalSessionResult.h"
#include "model/undo/UndoStreams.h"
#include "tests/canvas/CanvasTestSupport.h"

#include "libs/GCL/GMemStream.h"
#include "libs/GCL/GTmpFileStream.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GUsageLog.h"

#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    // Each pixel's index is y times dst's width plus x, so src and the mask are read as if they
    // had dst's width with rows packed end to end. dst keeps its own alpha byte, and only the low
    // 24 colour bits are written. For example, a masked-in source 0xFF102030 gives colour 0xEFDFCF
    // under dst's alpha.
    bool apply(const GRect& r, PixMapARGB32& dst, const PixMapARGB32& src, const PixChannel* mask) override
    {
        // Counts every render in the counter that FakeEffects points this effect at. The tests
        // read that count to tell whether the session rendered once, or not at all for an identity
        // effect.
        ++*renders;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const size_t i = size_t(y) * size_t(dst.width()) + size_t(x);
                const uint32_t s = src.data()[i];
                // Where the mask is absent or non-zero the colour bits are inverted; where the
                // mask byte is zero the source colour is copied unchanged.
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

// Adds its own amount to every colour byte (modulo 256) where the mask lets it, so that each of a
// series of effects leaves pixels of its own.
class AddEffect : public InvertEffect {
public:
    // The amount is id times 37 cut to eight bits, so every id from 50 to 59 gets its own amount.
    // For example, id 50 gives 1850 mod 256 = 58, and id 59 gives 2183 mod 256 = 135. This class
    // never sets the inherited render counter, and its apply does not touch it.
    explicit AddEffect(int id) : InvertEffect(id, false), amount_(uint8_t(id * 37)) {}
    // Adds the amount to red, green and blue separately, so a sum that wraps in one byte never
    // carries into its neighbour. For example, a byte of 0xF0 plus 58 is 0x12A, which is stored as
    // 0x2A.
    bool apply(const GRect& r, PixMapARGB32& dst, const PixMapARGB32& src, const PixChannel* mask) override
    {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const size_t i = size_t(y) * size_t(dst.width()) + size_t(x);
                uint32_t s = src.data()[i];
                if (!mask || mask->data()[i])
                    for (int shift = 0; shift < 24; shift += 8)
                        s = (s & ~(0xFFu << shift)) | (uint32_t(uint8_t((s >> shift) + amount_)) << shift);
                // As in InvertEffect, the destination's alpha byte is kept and only the colour
                // bits come from the computed value.
                dst.data()[i] = (dst.data()[i] & 0xFF000000u) | (s & 0x00FFFFFFu);
            }
        return true;
    }

private:
    uint8_t amount_;
};

// Ids from 50 up to 59 make AddEffect instances; the ten-step photo test uses each of them once.
constexpr int kFirstAddEffect = 50;

struct FakeEffects : PM::EffectHooks {
    // Every request is logged in made, the refused id 43 included, before anything else is
    // decided. Id 43 returns nullptr, so that session cannot start. Only id 9 makes an identity
    // effect, and only the InvertEffect branch wires up the shared render counter.
    PM::Effect* createEffect(int id, int preset) override
    {
        made.push_back({id, preset});
        if (id == 43)
            return nullptr;
        if (id >= kFirstAddEffect && id < kFirstAddEffect + 10)
            return new AddEffect(id);
        auto* fx = new InvertEffect(id, id == 9);
        fx->renders = &renders;
        return fx;
    }
    bool hasEffectSession() const override { return true; }
    std::vector<std::pair<int, int>> made;
    int renders = 0;
};

struct UsageRecorder : GUsageLog {
    // Each name is counted once per call; the tests look up keys such as FxApplied006 and check
    // the map's size.
    void count(const GString& name) override { ++counts[name.c_str()]; }
    std::map<std::string, int> counts;
};

struct CaptionWindow : FakeWindow {
    using FakeWindow::FakeWindow;
    // The effect session calls this once when it starts and again when it is discarded, so the
    // tests expect one and then two.
    void updateCaption() override { ++captions; }
    int captions = 0;
};

class EffectSession : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str())); }
    // Members are built in declaration order, so picture exists before window is given its
    // address. The hooks are installed before startDefaultSession, which makes the modal session
    // count 1. The loop fills exactly the 60 pixels of the default 10 x 6 picture with opaque,
    // different colours. For example, i = 7 gives 0xFF152331, so inverting it changes every colour
    // byte.
    explicit EffectSession(const GSize& size = GSize(10, 6)) : picture(size), window(&picture)
    {
        PM::setEffectHooks(&effects);
        PM::setSessionStack(&srv);
        guard.hooks.activeWindow = [this]() -> PictureWindow* { return &window; };
        guard.hooks.usageLog = [this]() -> GUsageLog* { return &usage; };
        guard.hooks.popToolMode = [this] { ++pops; };
        guard.hooks.setEffectPanelObject = [this](PM::Layer* l) { panelObjects.push_back(l); };
        // The photo subclass passes a larger size; there this loop fills only the first 60
        // entries, and the subclass overwrites them afterwards.
        PixMapARGB32* map = picture.background()->pixMap(false);
        for (int i = 0; i < 60; ++i)
            map->data()[i] = 0xFF000000u | uint32_t(i * 0x030507);
        EXPECT_TRUE(picture.startDefaultSession());
    }
    // The default session is counted too, so this loop ends every modal session with mode 2, the
    // discarding mode. It does so before the session stack and effect hooks are cleared.
    ~EffectSession() override
    {
        while (picture.modalSessionCount() > 0)
            picture.endModalSession(2);
        PM::setSessionStack(nullptr);
        PM::setEffectHooks(nullptr);
    }
    // Starts an effect session on the given layer, or on the background when none is given. It
    // returns whatever startModalSession reports.
    bool start(int id, int preset = -1, PM::Layer* layer = nullptr)
    {
        return picture.startModalSession(
            new PM::EffectModalSession(layer ? layer : picture.background(), false, id, preset));
    }
    // Copies the layer's pixels as one block of width times height words, row after row.
    std::vector<uint32_t> shown(PM::Layer* layer = nullptr) const
    {
        const PixMapARGB32* m = (layer ? layer : picture.background())->pixMap(false);
        // The copy treats the pixel map as having no padding between rows.
        return std::vector<uint32_t>(m->data(), m->data() + size_t(m->width()) * size_t(m->height()));
    }
    std::vector<uint8_t> selectionBytes() const
    {
        const Selection* s = picture.selection();
        // Copies one byte for each pixel of the selection mask, in the same row-major order as
        // shown.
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
    // Preset 0 is passed through to the hook unchanged, as made shows, and the start renders
    // exactly once.
    ASSERT_TRUE(start(6, 0));
    EXPECT_EQ(effects.made, (std::vector<std::pair<int, int>>{{6, 0}}));
    EXPECT_EQ(effects.renders, 1);
    EXPECT_EQ(window.captions, 1);
    // The running effect session registers kind 6 on the session stack, the kind that
    // SessionSrvTest checks for EffectModalSession.
    EXPECT_TRUE(srv.hasSession(6));
    // Pixel 7 comes out with its colour inverted and its alpha kept, which shows the render wrote
    // into the layer that is displayed.
    EXPECT_EQ(shown()[7], 0xFF000000u | (~before[7] & 0x00FFFFFFu));
    ASSERT_NE(picture.background()->effect(), nullptr);
}

TEST_F(EffectSession, AnIdentityEffectIsNotRendered)
{
    // Id 9 reports isIdentity, so starting it never calls apply and the counter stays 0.
    ASSERT_TRUE(start(9));
    EXPECT_EQ(effects.renders, 0);
}

TEST_F(EffectSession, NoEffectOrASecondSessionIsRefused)
{
    // The hook returns no effect for id 43, so nothing is pushed and only the default session
    // remains.
    EXPECT_FALSE(start(43));
    EXPECT_FALSE(srv.hasSession(6));
    EXPECT_EQ(picture.modalSessionCount(), 1);
    ASSERT_TRUE(start(6));
    // A second effect session is refused while one is running, and the background keeps effect 6.
    EXPECT_FALSE(start(0));
    EXPECT_EQ(picture.modalSessionCount(), 2);
    EXPECT_EQ(picture.background()->effect()->effectId(), 6);
    PM::setEffectHooks(nullptr);
    // The running session is discarded first, so the refusal that follows comes from the cleared
    // hooks alone.
    picture.endModalSession(2);
    EXPECT_FALSE(start(6)); // without the effect service nothing starts
}

TEST_F(EffectSession, DiscardingGivesTheSelectionAndPixelsBack)
{
    // The selection is set before the session starts, so discarding must return to this mask and
    // not to the one changed inside the session.
    ASSERT_TRUE(picture.selection()->selectRect(0, GRect(1, 1, 6, 4), 0));
    const std::vector<uint8_t> selection = selectionBytes();
    const std::vector<uint32_t> before = shown();
    ASSERT_TRUE(start(6));
    ASSERT_TRUE(picture.selection()->selectRect(0, GRect(0, 0, 3, 3), 0));
    // Mode 2 discards the session. The selection and pixels revert, no undo step is filed, the
    // tool mode is popped once, the effect panel is cleared with null, and nothing is counted in
    // usage.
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
    // The current modal session is the effect session just started.
    auto* session = static_cast<PM::ModalSession*>(picture.currentModalSession());
    {
        // The probe is built while the session is live and destroyed at the end of its block,
        // before the session is applied. With no selection it keeps the whole 10 x 6 layer.
        ActnEffectModalSessionResult probe(&picture, 0, session, nullptr);
        EXPECT_EQ(probe.layerRect(), ClipRect(0, 0, 10, 6));
        EXPECT_TRUE(probe.selectionRect().isEmpty()); // the session did not touch the selection
        EXPECT_EQ(probe.name(), GString("Invert(") + LoadRStrG(49420) + ")");
    }
    // Mode 1 applies the session. The filed step takes the probe's name, and usage counts
    // FxApplied followed by the id padded to three digits.
    ASSERT_TRUE(picture.endModalSession(1));
    EXPECT_EQ(picture.undoActionName(), GString("Invert(") + LoadRStrG(49420) + ")");
    EXPECT_EQ(usage.counts["FxApplied006"], 1);

    ASSERT_TRUE(picture.selection()->selectRect(0, GRect(2, 1, 5, 4), 0));
    ASSERT_TRUE(start(6));
    // Once a selection exists, the recorded layer rectangle shrinks to the selection's bounds, (2,
    // 1, 5, 4).
    ActnEffectModalSessionResult probe(&picture, 0, picture.currentModalSession(), nullptr);
    EXPECT_EQ(probe.layerRect(), ClipRect(2, 1, 5, 4));
}

TEST_F(EffectSession, ThePaintingEffectAlsoCountsItsPreset)
{
    // Id 47 reports preset 7, so applying it counts both the effect and its preset.
    ASSERT_TRUE(start(47));
    ASSERT_TRUE(picture.endModalSession(1));
    EXPECT_EQ(usage.counts["FxApplied047"], 1);
    EXPECT_EQ(usage.counts["PenvaraApplied007"], 1);
    ASSERT_TRUE(start(6));
    // Effect 6 reports no preset, so it adds only FxApplied006, which makes three keys in all.
    ASSERT_TRUE(picture.endModalSession(1));
    EXPECT_EQ(usage.counts.size(), 3u);
}

TEST_F(EffectSession, AnObjectRecordsItsRectangle)
{
    // The object's rectangle runs from (3, 2) to (3 + 4, 2 + 3), which is (7, 5).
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
    // Turning on paint mode files its own step, named by string 50359, inside the session.
    ASSERT_TRUE(picture.setEffectPaintMode(0, true));
    EXPECT_EQ(picture.undoActionName(), LoadRStrG(50359));
    // The stroke goes straight into the session's undo list, so the probe sees one stroke-like
    // step there.
    picture.currentModalSession()->undoList().push_back(new StrokeTouch(&picture));
    ActnEffectModalSessionResult probe(&picture, 0, picture.currentModalSession(), nullptr);
    // Only the stroke's rectangle is recorded, not the whole layer, so the paint-mode change does
    // not widen the layer rectangle.
    EXPECT_EQ(probe.layerRect(), ClipRect(3, 2, 6, 4));
}

TEST_F(EffectSession, UndoAndRedoSwapExactPixels)
{
    const std::vector<uint32_t> before = shown();
    ASSERT_TRUE(start(6));
    // The effect has already rendered at start, so this is the image that applying should keep.
    const std::vector<uint32_t> after = shown();
    ASSERT_TRUE(picture.endModalSession(1));
    EXPECT_EQ(shown(), after);
    // Undo must return every pixel exactly, and redo must give back the rendered image.
    ASSERT_TRUE(picture.undo());
    EXPECT_EQ(shown(), before);
    ASSERT_TRUE(picture.redo());
    EXPECT_EQ(shown(), after);
}

TEST_F(EffectSession, WithUndoOffTheEffectIsAppliedAndCountedButNothingFiled)
{
    UndoOptions off;
    off.enabled = false;
    // With undo turned off, applying still keeps the rendered pixels, counts usage and pops the
    // tool mode, but files no step.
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
    // The action is recorded before the selection changes, so the result holds both the empty
    // selection and the new one.
    picture.currentModalSession()->undoList().push_back(new SelectionTouch(&picture));
    ASSERT_TRUE(picture.selection()->selectRect(0, GRect(0, 0, 4, 3), 0));
    const std::vector<uint8_t> selected = selectionBytes();
    ASSERT_TRUE(picture.endModalSession(1));
    // Undo brings back the empty selection, and redo brings back the rectangle selected inside the
    // session.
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
    // The step is built with no session, so its state comes only from the stream read below.
    ActnEffectModalSessionResult action(&picture, 0, nullptr, nullptr);
    // Whole pixels of the layer rectangle, then a selection part cut short.
    std::unique_ptr<GTmpFileStream> stream = newTmpStream();
    ASSERT_NE(stream, nullptr);
    GStream& complete = *stream;
    // The stream holds two rectangles, then 24 pixels (6 x 4, the whole layer), then a selection
    // rectangle, then a mask part with too few bytes.
    ASSERT_TRUE(writeClipRect(complete, ClipRect(0, 0, 6, 4)));
    ASSERT_TRUE(writeClipRect(complete, ClipRect(0, 0, 2, 2)));
    for (int i = 0; i < 24; ++i) {
        const uint32_t p = 0xFFABCDEFu;
        ASSERT_EQ(complete.write(&p, 4), 4);
    }
    ASSERT_TRUE(writeClipRect(complete, ClipRect(0, 0, 2, 2)));
    const uint8_t twoBytes[2] = {255, 255};
    ASSERT_EQ(complete.write(twoBytes, 2), 2); // two of the four mask bytes
    // The stream is rewound to its start so that restoreState reads from the first rectangle.
    ASSERT_TRUE(complete.seek(0, 0));
    // The restore fails, and neither the filled pixels nor the empty selection change. The pixel
    // part was complete and still was not written, so the restore is all or nothing.
    EXPECT_FALSE(action.restoreState(complete));
    EXPECT_EQ(picture.background()->pixMap(false)->data()[5], 0xFF102030u);
    EXPECT_TRUE(picture.selection()->isEmpty());
}

namespace {

// A 320 x 240 background with gradients, a hard-edged block and a few levels of noise on each
// channel, as a camera gives.
class EffectSessionOnAPhoto : public EffectSession {
protected:
    // The base fixture fills only 60 pixels; every pixel of the 320 x 240 map is rewritten here. A
    // linear congruential step makes new noise for each pixel.
    EffectSessionOnAPhoto() : EffectSession(GSize(kWidth, kHeight))
    {
        PixMapARGB32* map = picture.background()->pixMap(false);
        uint32_t state = 99;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                state = state * 1664525u + 1013904223u;
                // Red rises from 30 to about 209 across the width, green falls from 220 to about
                // 71 down the height, and blue is 120 plus a small ripple from x times y mod 9.
                int c[3] = {30 + 180 * x / kWidth, 220 - 150 * y / kHeight, 120 + (x * y) % 9};
                // The block covers x from 101 to 159 and y from 61 down: red is pushed to 240 and
                // blue to 20, giving hard edges.
                if (x > 100 && x < 160 && y > 60)
                    c[0] = 240, c[2] = 20;
                uint32_t argb = 0xFF000000u;
                for (int i = 0; i < 3; ++i)
                    argb |= uint32_t(std::clamp(c[i] + int((state >> (26 - 3 * i)) & 7) - 4, 0, 255)) << (16 - 8 * i);
                map->row(y)[x] = argb;
            }
    }
    static constexpr int kWidth = 320, kHeight = 240;
};

} // namespace

TEST_F(EffectSessionOnAPhoto, TenEffectsUndoAndRedoToTheExactBytesFromCompressedBackups)
{
    std::vector<std::vector<uint32_t>> states{shown()};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // The selection covers 210 x 170 pixels, so the last four steps keep only that rectangle.
        if (i == 6) { // the last four work inside a selection: their steps keep its bounds only
            ASSERT_TRUE(picture.selection()->selectRect(0, GRect(40, 30, 250, 200), 0));
        }
        ASSERT_TRUE(start(kFirstAddEffect + i));
        ASSERT_TRUE(picture.endModalSession(1));
        states.push_back(shown());
        // Each step must change the image, so no undo check can pass just because the pixels
        // stayed the same.
        ASSERT_NE(states.back(), states[states.size() - 2]);
    }
    // After every effect session has ended, the current modal session is the default one, and its
    // list holds the ten steps.
    ASSERT_EQ(picture.currentModalSession()->undoList().size(), 10);
    // Each step's backup on disk: at most 2.5 bytes a pixel of the rectangle it keeps.
    const double whole = double(kWidth) * kHeight, selected = 210.0 * 170.0;
    // The bound is 2.5 x (6 x 76800 + 4 x 35700) = 1,509,000 bytes for all ten backups on disk.
    EXPECT_LE(double(picture.undoBytes()), 2.5 * (6 * whole + 4 * selected));
    // Undo walks back from step 10 and must match each earlier state exactly; redo then walks
    // forward to the last state.
    for (int i = 10; i > 0; --i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(picture.undo());
        ASSERT_EQ(shown(), states[size_t(i) - 1]);
    }
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(picture.redo());
        ASSERT_EQ(shown(), states[size_t(i)]);
    }
}

TEST_F(EffectSession, AStepBackupDamagedInItsSelectionPartChangesNeitherPixelsNorSelection)
{
    // A step's backup as an applied effect writes it: the rectangles, the layer's rows, then the
    // selection's bounds and rows. Only the selection part is damaged, after rows that are whole.
    PixMapARGB32 stored(GSize(10, 6));
    stored.fill(0xFF203040u);
    // The stored mask selects row 3 from x 2 to 6, matching the selection bounds (2, 3, 7, 4)
    // written below.
    PixChannel storedMask(GSize(10, 6), true);
    for (int x = 2; x < 7; ++x)
        storedMask.row(3)[x] = 255;
    GTmpFileStream whole;
    const ClipRect rect(0, 0, 10, 6);
    // The backup is written in the order restoreState reads it: two rectangles, the layer's rows,
    // the selection bounds, then the mask rows.
    ASSERT_TRUE(writeClipRect(whole, rect) && writeClipRect(whole, rect) && writeMapRect(whole, stored, rect) &&
                writeClipRect(whole, ClipRect(2, 3, 7, 4)) && writeMaskRect(whole, storedMask, rect));
    // The stream's position after writing gives the size, and the bytes are read into memory so
    // they can be cut.
    std::vector<uint8_t> bytes(size_t(whole.tell()));
    ASSERT_TRUE(whole.seek(0, 0));
    ASSERT_EQ(whole.read(bytes.data(), int32_t(bytes.size())), int32_t(bytes.size()));

    const std::vector<uint32_t> pixels = shown();
    const std::vector<uint8_t> selection = selectionBytes();
    ActnEffectModalSessionResult step(&picture, 0, nullptr, nullptr);
    // Cutting one or six bytes from the end leaves every layer row whole and damages only the mask
    // part. Each cut is tried on the same step.
    for (size_t cut : {size_t(1), size_t(6)}) {
        SCOPED_TRACE(cut);
        // Only the tail of the stream is dropped, so every part before the damage still reads.
        std::vector<uint8_t> damaged(bytes.begin(), bytes.end() - long(cut));
        GMemStream stream(damaged.data(), int32_t(damaged.size()), 0);
        EXPECT_FALSE(step.restoreState(stream));
        // A failed restore must leave both the pixels and the selection as they were before it.
        EXPECT_EQ(shown(), pixels);
        EXPECT_EQ(selectionBytes(), selection);
    }
    GMemStream stream(bytes.data(), int32_t(bytes.size()), 0);
    // The full backup restores all 60 pixels to the stored colour and the selection to the stored
    // bounds.
    ASSERT_TRUE(step.restoreState(stream));
    EXPECT_EQ(shown(), std::vector<uint32_t>(60, 0xFF203040u));
    EXPECT_EQ(picture.selection()->bounds(), ClipRect(2, 3, 7, 4));
}
