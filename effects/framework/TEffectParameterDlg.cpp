// The effect parameter panel.
#include "effects/framework/TEffectParameterDlg.h"

#include "canvas/PictureWindow.h"
#include "canvas/Shell.h"
#include "effects/framework/InternEffect.h"
#include "effects/framework/InternEffectPanel.h"
#include "effects/framework/TPreviewBoxDlg.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GBitmap.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcTrackBar.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinModel.h"
#include "libs/GUI/SkinSrv.h"
#include "model/picture/Effect.h"
#include "model/picture/EffectHooks.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"

#include <memory>
#include <utility>

namespace {

// Ids of strings loaded through LoadRStrG for the combo items, the hints, the button captions and
// the panel caption.
constexpr int kBlendModeItems = 49810;
constexpr int kBlendModeHint = 49719;
constexpr int kTransparencyHint = 50091;
constexpr int kFastPreviewHint = 49988;
constexpr int kResetHint = 50290;
constexpr int kPaintText = 49243;
constexpr int kApplyText = 49232;
constexpr int kCancelText = 49185;
constexpr int kCaptionText = 49429;

using Self = TEffectParameterDlg;
using LayerListener = GFunctor1_void<Self, PM::Layer*>;
using Click = GFunctor1_void<Self, GcButton*>;

// Reads one skin member of the skin service through a pointer-to-member, so both callers share the
// null check. Without a skin service the result is null, and the caller leaves the button
// unskinned.
GSkin* skin(GSkin* SkinSrv::*which)
{
    SkinSrv* skins = guiContext().skinSrv;
    return skins ? skins->*which : nullptr;
}

// Makes a button drawn from the tools tool bar skin's phases, with a hint, and adds it to panel.
// The caller keeps the pointer, and the destructor removes and deletes it.
GcButton* pictureButton(GcContainer* panel, const char* phases, int hintId)
{
    auto* b = new GcButton(nullptr);
    if (GSkin* s = skin(&SkinSrv::toolsToolBarSkin))
        b->setPhases(s->getButtonPhases(phases));
    b->setHint(LoadRStrG(hintId));
    b->setParent(panel);
    return b;
}

// Makes an 89 by 25 captioned button in panel. doLayout reads these widths to centre the Apply and
// Cancel row.
GcButton* textButton(GcContainer* panel, int textId)
{
    auto* b = new GcButton(nullptr);
    b->setCaption(LoadRStrG(textId));
    b->setSize(89, 25);
    b->setParent(panel);
    return b;
}

// The one panel that takes the effects' preview requests.
TEffectParameterDlg*& previewTarget()
{
    // A function-local static, so the constructor's lambda, which captures nothing, reaches
    // whichever panel registered last. The destructor clears it only while it still points at that
    // panel.
    static TEffectParameterDlg* target = nullptr;
    return target;
}

} // namespace

TEffectParameterDlg::TEffectParameterDlg(GcComponent* parent) : GcContainer(parent, nullptr)
{
    setCaption(LoadRStrG(kCaptionText));
    setBackgroundColor(guiContext().panelColor);
    setParentColor(false);

    blendModeCombo_ = new GcComboBox(nullptr);
    blendModeCombo_->setBounds(5, 5, 110, 21);
    blendModeCombo_->setItemsText(LoadRStrG(kBlendModeItems));
    blendModeCombo_->setHint(LoadRStrG(kBlendModeHint));
    blendModeCombo_->setDropDownCount(19);
    blendModeCombo_->setItemHeight(13);
    blendModeCombo_->setItemIndex(0, false);
    blendModeCombo_->setParent(this);
    blendModeCombo_->attachToHost();
    blendModeCombo_->setOnChange(new GFunctor1_void<Self, GcComboBox*>(this, &Self::onBlendModeChanged));

    transparencyBar_ = new GcTrackBar(nullptr);
    transparencyBar_->setBounds(120, 5, 81, 20);
    transparencyBar_->setGradientThumb(true);
    // 0 to 100 is the scale in which the layer's effect transparency is read into the bar and
    // written back from it.
    transparencyBar_->setMin(0);
    transparencyBar_->setMax(100);
    transparencyBar_->setPosition(0, false);
    transparencyBar_->setHint(LoadRStrG(kTransparencyHint));
    transparencyBar_->setParent(this);
    transparencyBar_->setOnChange(new GFunctor2_void<Self, GcTrackBar*, bool>(this, &Self::onTransparencyChanged));

    // doLayout hides these two picture buttons unless the effect has a panel and reports
    // parameters.
    fastPreviewButton_ = pictureButton(this, "FastPreview", kFastPreviewHint);
    fastPreviewButton_->setOnClick(new Click(this, &Self::onFastPreview));
    resetButton_ = pictureButton(this, "ResetParams", kResetHint);
    resetButton_->setOnClick(new Click(this, &Self::onResetParams));

    paintButton_ = textButton(this, kPaintText);
    // A toggle, so its down state is the brush mode: onPaintBrush passes it on, and
    // onLayerPaintModeChanged mirrors it from the layer.
    paintButton_->setToggle(true);
    if (GSkin* icons = skin(&SkinSrv::iconsSkin))
        paintButton_->setIcon(icons->getSnippet("PaintBrush"));
    paintButton_->setOnClick(new Click(this, &Self::onPaintBrush));
    applyButton_ = textButton(this, kApplyText);
    applyButton_->setOnClick(new Click(this, &Self::onApply));
    cancelButton_ = textButton(this, kCancelText);
    cancelButton_->setOnClick(new Click(this, &Self::onCancel));

    // A newer panel takes over the requests. The lambda looks the target up at each call instead
    // of holding this, so it drops requests once the target is cleared.
    previewTarget() = this;
    (void)setEffectPreviewRequest([](PM::Effect*) {
        if (previewTarget())
            previewTarget()->requestPreview();
    });
    // Sized without an effect panel, since no layer is attached yet.
    updatePreferredSize();
}

TEffectParameterDlg::~TEffectParameterDlg()
{
    // Only the registered panel unregisters, so destroying an older panel leaves a newer one's
    // requests in place.
    if (previewTarget() == this) {
        previewTarget() = nullptr;
        (void)setEffectPreviewRequest(nullptr);
    }
    // An open fast preview holds this panel as its requester, and the layer holds listeners
    // that call into it: both go before the controls.
    if (previewBox_) {
        // previewBox_ is already null when the box is deleted, so the panel's own methods find no
        // box while it goes.
        TPreviewBoxDlg* box = std::exchange(previewBox_, nullptr);
        delete box;
    }
    // Takes the effect's panel out and clears the listeners this panel set on the layer.
    setObject(nullptr);
    blendModeCombo_->setOnChange(nullptr);
    transparencyBar_->setOnChange(nullptr);
    // Out of the container first: each removal lays the rest out, which must all be there.
    const std::initializer_list<GcComponent*> children{blendModeCombo_, transparencyBar_, paintButton_,
                                                       fastPreviewButton_, resetButton_, applyButton_, cancelButton_};
    for (GcComponent* c : children)
        (void)remove(c);
    for (GcComponent* c : children)
        delete c;
}

PM::Effect* TEffectParameterDlg::currentEffect() const
{
    // Null with no layer attached, and also for a layer without an effect, which setObject then
    // shows disabled.
    return object_ ? object_->effect() : nullptr;
}

void TEffectParameterDlg::setObject(PM::Layer* layer)
{
    // The panel shown is the one taken out, whatever effect the layer holds by now.
    if (shownPanel_) {
        shownPanel_->SetVisible(false);
        (void)removeControl(std::exchange(shownPanel_, nullptr));
    }
    // The old layer's three effect listeners are cleared even when the same layer is attached
    // again; they are set anew below.
    if (object_) {
        object_->setFxMixOpListener(nullptr);
        object_->setFxTransparencyListener(nullptr);
        object_->setFxPaintModeListener(nullptr);
    }
    // Taken before object_ is overwritten. setObject(object()) keeps the destruction listener and
    // only refreshes the values, listeners and panel.
    const bool changed = layer != object_;
    // One destruction listener on the attached layer, none on a layer left.
    if (changed && object_)
        object_->removeDestroyListener(LayerListener(this, &Self::onLayerDestroyed));
    // A drag begun on the old layer is dropped, so its start value is never recorded against the
    // new one.
    dragging_ = false;
    object_ = layer;
    // Detaching leaves the caption and the enabled state as they were.
    if (!layer)
        return;
    if (changed)
        layer->addDestroyListener(new LayerListener(this, &Self::onLayerDestroyed));
    // The controls show the layer's own values, so that the first change starts from them.
    showLayerValues();
    PM::Effect* effect = layer->effect();
    // A layer without an effect still shows its values but disabled. With no panel, doLayout hides
    // fast preview and reset.
    if (!effect) {
        setEnabled(false);
        doLayout();
        return;
    }
    setEnabled(true);
    layer->setFxMixOpListener(new LayerListener(this, &Self::onLayerBlendModeChanged));
    layer->setFxTransparencyListener(new LayerListener(this, &Self::onLayerTransparencyChanged));
    layer->setFxPaintModeListener(new LayerListener(this, &Self::onLayerPaintModeChanged));
    // Paint mode shows as the button's down state; any non-zero mode counts as on.
    paintButton_->setDown(layer->fxPaintMode() != 0);
    setCaption(effect->displayName());
    // doLayout runs before the panel is added. It takes the panel from the effect, not from
    // shownPanel_, so the panel's bounds are set before it becomes a control.
    doLayout();
    if (InternEffectPanel* panel = effect->panel()) {
        (void)addControl(panel);
        panel->SetEnabled(true);
        panel->SetVisible(true);
        shownPanel_ = panel;
    }
    updatePreferredSize();
    // Re-enables the five buttons, which openPreviewBox disables.
    setButtonsEnabled(true);
    repaint();
}

void TEffectParameterDlg::showLayerValues()
{
    if (!object_)
        return;
    blendModeCombo_->setItemIndex(object_->fxMixOp(), false);
    transparencyBar_->setPosition(object_->fxMixTransparency(), false);
}

void TEffectParameterDlg::requestPreview()
{
    // Set by onResetParams around restoreDefaults, so the requests of a reset come to the single
    // one made after it.
    if (suppressPreview_)
        return;
    // An open fast preview renders its own copy; the main window's timer restarts only when none
    // is open.
    if (previewBox_)
        previewBox_->RequestRender();
    else if (hooks.restartPreviewTimer)
        hooks.restartPreviewTimer();
}

// Works on a copy of the effect made through the effect hooks with the same id. Changes in the
// preview window leave the layer's effect alone until endPreviewBox(true) copies them back.
void TEffectParameterDlg::openPreviewBox()
{
    PM::Effect* effect = currentEffect();
    if (!effect || previewBox_)
        return;
    PM::EffectHooks* effects = PM::effectHooks();
    std::unique_ptr<PM::Effect> copy(effects ? effects->createEffect(effect->effectId(), -1) : nullptr);
    // With no effect hooks, or a failed create, the panel stays untouched.
    if (!copy)
        return;
    (void)copy->copyParamsFrom(*effect);
    copy->refreshPanel();
    try {
        // The window owns the copy from here, also when its construction throws.
        auto* box = new TPreviewBoxDlg(hooks.mainWindow ? hooks.mainWindow() : nullptr, this, copy.release(), object_);
        // Set before Show, so a throw from Show or PlaceOnMainWindow is undone by closePreviewBox,
        // which re-enables the main window and the buttons. A throw from the constructor leaves
        // previewBox_ null and nothing to undo.
        previewBox_ = box;
        setButtonsEnabled(false);
        if (hooks.setMainWindowEnabled)
            hooks.setMainWindowEnabled(false);
        box->Show();
        // Centred again at the size it has on the screen, which its frame may have changed.
        box->PlaceOnMainWindow();
    } catch (...) {
        // The panel stays as it was.
        if (previewBox_)
            closePreviewBox();
    }
}

void TEffectParameterDlg::closePreviewBox()
{
    if (!previewBox_)
        return;
    // The pointer is cleared before Dispose, so requestPreview or a second closePreviewBox reached
    // meanwhile finds no box.
    std::exchange(previewBox_, nullptr)->Dispose();
    if (hooks.setMainWindowEnabled)
        hooks.setMainWindowEnabled(true);
    setButtonsEnabled(true);
}

void TEffectParameterDlg::endPreviewBox(bool accept)
{
    if (!previewBox_)
        return;
    if (accept) {
        if (PM::Effect* effect = currentEffect()) {
            // The panel is refreshed only when copyParamsFrom reports success.
            if (effect->copyParamsFrom(*previewBox_->effect()))
                effect->refreshPanel();
        }
        // Accepted parameters restart the main window's preview timer, as requestPreview does with
        // no box open.
        if (hooks.restartPreviewTimer)
            hooks.restartPreviewTimer();
    }
    closePreviewBox();
}

void TEffectParameterDlg::setButtonsEnabled(bool enabled)
{
    // Only the five buttons, so the combo and the bar stay usable while a fast preview is open.
    for (GcButton* b : {paintButton_, fastPreviewButton_, resetButton_, applyButton_, cancelButton_})
        b->setEnabled(enabled);
}

void TEffectParameterDlg::updatePreferredSize()
{
    // The combo row, one button row and 45 for the gaps and the Apply row. For example, a 21-high
    // combo, 25-high buttons and a 100-high panel give 21 + 25 + 45 + 100 + 5 = 196.
    int height = blendModeCombo_->getHeight() + paintButton_->getHeight() + 45;
    PM::Effect* effect = currentEffect();
    if (InternEffectPanel* panel = effect ? effect->panel() : nullptr)
        height += panel->Height() + 5;
    setPreferredSize(GSize(kWidth, height));
}

void TEffectParameterDlg::doLayout()
{
    const int w = getWidth();
    // Centres the Apply and Cancel pair, 5 apart. At width 212 with 89-wide buttons, (212 - 183) /
    // 2 = 14, and the paint row starts at the same x.
    const int x0 = (w - (applyButton_->getWidth() + 5 + cancelButton_->getWidth())) / 2;
    int y = blendModeCombo_->getHeight() + 10;
    PM::Effect* effect = currentEffect();
    InternEffectPanel* panel = effect ? effect->panel() : nullptr;
    if (panel) {
        panel->SetBounds((w - panel->Width()) / 2, y, panel->Width(), panel->Height());
        y += panel->Height() + 5;
    }
    // effect is not null here whenever panel is, since the panel came from it.
    const bool params = panel && effect->hasParams();
    fastPreviewButton_->setVisible(params);
    resetButton_->setVisible(params);
    paintButton_->setPosition(x0, y);
    fastPreviewButton_->setPosition(x0 + paintButton_->getWidth() + 5, y);
    resetButton_->setPosition(fastPreviewButton_->getLeft() + fastPreviewButton_->getWidth() + 5, y);
    applyButton_->setPosition(x0, y + paintButton_->getHeight() + 5);
    cancelButton_->setPosition(x0 + applyButton_->getWidth() + 5, y + paintButton_->getHeight() + 5);
    paintButton_->show();
    applyButton_->show();
    cancelButton_->show();
}

void TEffectParameterDlg::onBlendModeChanged(GcComboBox* combo)
{
    PM::Picture* picture = object_ ? object_->picture() : nullptr;
    const int mode = combo->getItemIndex();
    // -1, nothing selected, is ignored. Otherwise the index goes to the picture as the mix op, and
    // usage is counted only when the picture reports a change.
    if (!picture || mode < 0)
        return;
    if (picture->setEffectMixOp(object_->index(), uint8_t(mode)))
        count("FxPaintModeChanged");
}

// While tracking, the layer's value is set live with no undo step and only the effect's area is
// repainted. The release then records one step from the start value.
void TEffectParameterDlg::onTransparencyChanged(GcTrackBar* bar, bool tracking)
{
    if (!object_)
        return;
    const int position = bar->getPosition();
    if (tracking) {
        if (!dragging_) {
            dragging_ = true;
            // Taken on the first tracking call of a drag; later calls keep it.
            dragStartTransparency_ = object_->fxMixTransparency();
        }
        (void)object_->setFxMixTransparency(position);
        if (PictureWindow* window = Shell::activeWindow()) {
            const ClipRect r = object_->effectRect();
            const GPoint at = object_->position();
            // The effect rectangle is in layer coordinates. It is shifted by the layer's position
            // into picture coordinates before the window converts it to view coordinates.
            const GRect inPicture(r.left + at.x, r.top + at.y, r.right + at.x, r.bottom + at.y);
            window->invalidateRect(window->pictureToViewRect(inPicture, true));
        }
        return;
    }
    // The undo step runs from the layer's value before the drag (or before a key or wheel
    // step) to the bar's; a release where it started records nothing.
    const int old = dragging_ ? dragStartTransparency_ : object_->fxMixTransparency();
    dragging_ = false;
    PM::Picture* picture = object_->picture();
    if (!picture || old == position)
        return;
    if (picture->setEffectTransparency(object_->index(), old, position))
        count("FxPaintModeTranspChanged");
}

void TEffectParameterDlg::onFastPreview(GcButton*)
{
    openPreviewBox();
}

void TEffectParameterDlg::onResetParams(GcButton*)
{
    PM::Effect* effect = currentEffect();
    if (!effect)
        return;
    suppressPreview_ = true;
    effect->restoreDefaults();
    suppressPreview_ = false;
    // The one preview request the suppression held back.
    requestPreview();
}

void TEffectParameterDlg::onPaintBrush(GcButton* button)
{
    // Passes the toggle's new down state to the main window's brush mode.
    if (hooks.setEffectBrushMode)
        hooks.setEffectBrushMode(button->isDown());
}

void TEffectParameterDlg::onApply(GcButton*)
{
    if (hooks.applyEffect)
        hooks.applyEffect();
}

void TEffectParameterDlg::onCancel(GcButton*)
{
    if (hooks.closeEffect)
        hooks.closeEffect();
}

void TEffectParameterDlg::onLayerBlendModeChanged(PM::Layer* layer)
{
    // The same call as showLayerValues, so the combo follows the layer without running
    // onBlendModeChanged.
    blendModeCombo_->setItemIndex(layer->fxMixOp(), false);
}

void TEffectParameterDlg::onLayerTransparencyChanged(PM::Layer* layer)
{
    transparencyBar_->setPosition(layer->fxMixTransparency(), false);
}

void TEffectParameterDlg::onLayerPaintModeChanged(PM::Layer* layer)
{
    paintButton_->setDown(layer->fxPaintMode() != 0);
}

void TEffectParameterDlg::onLayerDestroyed(PM::Layer* layer)
{
    if (layer != object_)
        return;
    // The layer removes its destruction listeners itself as it goes.
    if (previewBox_ && previewBox_->object() == layer)
        closePreviewBox();
    if (shownPanel_) {
        shownPanel_->SetVisible(false);
        (void)removeControl(std::exchange(shownPanel_, nullptr));
    }
    // Cleared directly rather than through setObject, so nothing calls into the layer as it goes;
    // the controls keep their last values.
    object_ = nullptr;
    dragging_ = false;
}

void TEffectParameterDlg::count(const char* event)
{
    Shell::countUsage(GString(event));
}
