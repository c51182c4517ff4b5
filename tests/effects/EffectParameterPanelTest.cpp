// The effect parameter panel on its own, over layers with and without effects: what it shows when
// it attaches, how it lets go of layers and of its fast preview, and the preview copy's
// parameters written while the preview box's thread applies them.
#include "effects/framework/TEffectParameterDlg.h"

#include "effects/EffectSrv.h"
#include "effects/framework/InternEffectPanel.h"
#include "effects/framework/TPreviewBoxDlg.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcTrackBar.h"
#include "model/picture/Effect.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "tests/effects/EffectTestSupport.h"
#include "tests/gui/WidgetTestSupport.h"
#include "tests/support/EventLoop.h"
#include "ui/controls/PreviewBox.h"

#include <QCoreApplication>

#include <memory>

namespace {

constexpr int kBrightContrast = 6;

class EffectParameterPanelTest : public widgettest::WidgetTest {
protected:
    static void SetUpTestSuite()
    {
        WidgetTest::SetUpTestSuite();
        fxtest::loadStrings();
    }
    EffectParameterPanelTest() : picture(GSize(40, 30))
    {
        form.SetBounds(0, 0, 300, 400);
        picture.background()->pixMap(false)->fill(0xFF406080u);
    }
    ~EffectParameterPanelTest() override { settle(); }

    // The panel on the form, sized as the main window's side column would have it.
    std::unique_ptr<TEffectParameterDlg> makePanel()
    {
        auto panel = std::make_unique<TEffectParameterDlg>(nullptr);
        place(*panel, 0, 0, TEffectParameterDlg::kWidth, 300);
        return panel;
    }
    // An object of the picture with the effect attached.
    PM::Layer* layerWithEffect(int effectId)
    {
        auto* object = new PM::Object(GPoint(2, 3), GSize(20, 10), &picture);
        object->pixMap(false)->fill(0xFF204060u);
        EXPECT_TRUE(picture.insertLayer(object, picture.layerCount()));
        EXPECT_TRUE(object->attachEffect(effects.createEffect(effectId, -1), false));
        return object;
    }
    // Lets windows that closed free themselves.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    EffectSrv effects;
    PM::Picture picture;
};

} // namespace

TEST_F(EffectParameterPanelTest, AttachingShowsTheLayersOwnBlendModeAndTransparency)
{
    auto panel = makePanel();
    PM::Layer* layer = layerWithEffect(kBrightContrast);
    ASSERT_TRUE(layer->setFxMixOp(7));
    ASSERT_TRUE(layer->setFxMixTransparency(30));
    panel->setObject(layer);
    EXPECT_EQ(panel->blendModeCombo()->getItemIndex(), 7);
    EXPECT_EQ(panel->transparencyBar()->getPosition(), 30);
    EXPECT_EQ(panel->getCaption(), layer->effect()->displayName());
    EXPECT_TRUE(panel->isEnabled());
    ASSERT_NE(layer->effect()->panel(), nullptr);
    EXPECT_TRUE(layer->effect()->panel()->Visible());
    EXPECT_TRUE(panel->getControls().contains(layer->effect()->panel()));
    // The height holds the combo, the effect's panel and two rows of buttons.
    EXPECT_EQ(panel->getPreferredSize(), GSize(212, 21 + 25 + 45 + 138 + 5));

    // Afterwards the controls follow the layer.
    ASSERT_TRUE(layer->setFxMixTransparency(55));
    EXPECT_EQ(panel->transparencyBar()->getPosition(), 55);
    ASSERT_TRUE(layer->setFxMixOp(2));
    EXPECT_EQ(panel->blendModeCombo()->getItemIndex(), 2);
    panel->setObject(nullptr);
}

TEST_F(EffectParameterPanelTest, ButtonsFollowWhetherTheEffectHasParameters)
{
    auto panel = makePanel();
    struct Row {
        int effectId;
        bool previewAndReset;
    };
    for (const Row& row : {Row{kBrightContrast, true}, Row{0, false}}) {
        PM::Layer* layer = layerWithEffect(row.effectId);
        panel->setObject(layer);
        EXPECT_EQ(panel->fastPreviewButton()->isVisible(), row.previewAndReset) << row.effectId;
        EXPECT_EQ(panel->resetButton()->isVisible(), row.previewAndReset) << row.effectId;
        for (GcButton* b : {panel->paintButton(), panel->applyButton(), panel->cancelButton()}) {
            EXPECT_TRUE(b->isVisible()) << row.effectId;
            EXPECT_TRUE(b->isEnabled()) << row.effectId;
        }
        // Apply and Cancel side by side, centred, below the paint row.
        EXPECT_EQ(panel->applyButton()->getLeft(), (212 - (89 + 5 + 89)) / 2);
        EXPECT_EQ(panel->cancelButton()->getLeft(), panel->applyButton()->getLeft() + 89 + 5);
        EXPECT_EQ(panel->applyButton()->getTop(), panel->paintButton()->getTop() + 25 + 5);
    }
    panel->setObject(nullptr);
}

TEST_F(EffectParameterPanelTest, ALayerWithoutEffectLeavesEveryControlDisabled)
{
    auto panel = makePanel();
    panel->setObject(picture.background());
    EXPECT_FALSE(panel->isEnabled());
    for (GcComponent* c : panel->getChildren())
        EXPECT_FALSE(c->isEnabled());
    panel->setObject(nullptr);
}

TEST_F(EffectParameterPanelTest, DetachingRemovesTheEffectsPanelAndLeavesTheRestAsItIs)
{
    auto panel = makePanel();
    PM::Layer* layer = layerWithEffect(kBrightContrast);
    panel->setObject(layer);
    // The same layer again changes nothing the user set.
    panel->blendModeCombo()->setItemIndex(4, false);
    panel->setObject(layer);
    EXPECT_EQ(panel->blendModeCombo()->getItemIndex(), 0) << "shows the layer's value";
    InternEffectPanel* effectPanel = layer->effect()->panel();
    panel->setObject(nullptr);
    EXPECT_EQ(panel->object(), nullptr);
    EXPECT_FALSE(panel->getControls().contains(effectPanel));
    EXPECT_FALSE(effectPanel->Visible());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->isEnabled());
}

TEST_F(EffectParameterPanelTest, LayersGoingAndPanelsGoingLeaveNothingBehind)
{
    // Destroying the attached layer detaches the panel; destroying one attached earlier does not.
    auto panel = makePanel();
    PM::Layer* first = layerWithEffect(kBrightContrast);
    PM::Layer* second = layerWithEffect(kBrightContrast);
    panel->setObject(first);
    panel->setObject(second);
    panel->setObject(first);
    panel->setObject(second);
    ASSERT_TRUE(picture.removeLayer(first, true));
    EXPECT_EQ(panel->object(), second);
    ASSERT_TRUE(picture.removeLayer(second, true));
    EXPECT_EQ(panel->object(), nullptr);

    // A panel that goes before its layer leaves the layer no call into it.
    PM::Layer* third = layerWithEffect(kBrightContrast);
    panel->setObject(third);
    panel.reset();
    ASSERT_TRUE(picture.removeLayer(third, true));
}

TEST_F(EffectParameterPanelTest, APanelThatGoesClosesItsFastPreview)
{
    auto panel = makePanel();
    PM::Layer* layer = layerWithEffect(kBrightContrast);
    panel->setObject(layer);
    panel->openPreviewBox();
    ASSERT_NE(panel->previewBox(), nullptr);
    const HWND box = panel->previewBox()->Handle();
    panel.reset();
    EXPECT_EQ(FindControl(box), nullptr);
    // The layer outlives both and goes without calling either.
    ASSERT_TRUE(picture.removeLayer(layer, true));
}

TEST_F(EffectParameterPanelTest, APreviewRequestGoesToTheOpenBoxAndResetAsksOnce)
{
    auto panel = makePanel();
    int restarts = 0;
    panel->hooks.restartPreviewTimer = [&] { ++restarts; };
    PM::Layer* layer = layerWithEffect(kBrightContrast);
    panel->setObject(layer);

    // Reset asks for exactly one preview, after the defaults are all back.
    layer->effect()->panel()->Bar(3)->SetPosition(40);
    ASSERT_EQ(restarts, 1);
    pmtest::mouseClick(*panel->resetButton()->getHost(), TPoint(3, 3));
    EXPECT_EQ(restarts, 2);

    panel->openPreviewBox();
    ASSERT_NE(panel->previewBox(), nullptr);
    for (GcButton* b : {panel->paintButton(), panel->fastPreviewButton(), panel->resetButton(), panel->applyButton(),
                        panel->cancelButton()})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(panel->transparencyBar()->isEnabled());
    // The copy's panel asks the box, not the timer: the box shows a new result.
    TPreviewBoxEx3* shownBox = panel->previewBox()->previewBox();
    ASSERT_TRUE(pmtest::pumpUntil([&] { return shownBox->RenderIdle() && !shownBox->RenderPending(); }));
    QCoreApplication::processEvents();
    const int shown = shownBox->ResultsShown();
    panel->previewBox()->effect()->panel()->Bar(3)->SetPosition(-20);
    EXPECT_EQ(restarts, 2);
    EXPECT_TRUE(pmtest::pumpUntil([&] { return shownBox->ResultsShown() > shown; }));
    panel->endPreviewBox(false);
    EXPECT_EQ(panel->previewBox(), nullptr);
    EXPECT_TRUE(panel->resetButton()->isEnabled());
    EXPECT_EQ(restarts, 2);
    panel->setObject(nullptr);
}

// The copy's parameters are written on the main thread while the box's render thread applies the
// copy row by row; the writes hold the box's map lock (ThreadSanitizer checks the run).
TEST_F(EffectParameterPanelTest, Threads_CopyParametersChangeWhileTheBoxRenders)
{
    auto panel = makePanel();
    auto* big = new PM::Object(GPoint(0, 0), GSize(400, 300), &picture);
    big->pixMap(false)->fill(0xFF806040u);
    ASSERT_TRUE(picture.insertLayer(big, picture.layerCount()));
    ASSERT_TRUE(big->attachEffect(effects.createEffect(kBrightContrast, -1), false));
    panel->setObject(big);
    panel->openPreviewBox();
    ASSERT_NE(panel->previewBox(), nullptr);
    TPreviewBoxDlg* box = panel->previewBox();
    InternEffectPanel* copyPanel = box->effect()->panel();
    for (int i = 1; i <= 40; ++i) {
        const int shown = box->previewBox()->ResultsShown();
        copyPanel->Bar(3)->SetPosition(i * 5 - 100);
        if (i % 10 == 0) {
            EXPECT_TRUE(pmtest::pumpUntil([&] { return box->previewBox()->ResultsShown() > shown; }));
        }
    }
    panel->endPreviewBox(true);
    int32_t brightness = 0;
    ASSERT_TRUE(big->effect()->currentSet().getInt("Brightness", brightness));
    EXPECT_EQ(brightness, 100);
    panel->setObject(nullptr);
}
