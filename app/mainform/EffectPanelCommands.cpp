// The tool option bar's panel switch and the operations the docked effect panel calls: the
// delayed recording of parameter changes, Apply, Close and painting with the effect.
#include "app/mainform/MainForm.h"

#include "canvas/tools/ToolModeSrv.h"
#include "canvas/tools/ToolParamsTb.h"
#include "effects/framework/TEffectParameterDlg.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GParamSet.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/undo/actions/ActnChangeLayerSettings.h"

namespace {
// A parameter change becomes an undo step this long after the last one.
constexpr unsigned kPreviewDelayMs = 350;
} // namespace

void TMainForm::ShowToolOptions(ToolModeID id)
{
    if (toolParamsBar && services.toolModes)
        toolParamsBar->setToolMode(services.toolModes->mode(id));
}

void TMainForm::RelayoutToolParamsBar()
{
    if (toolParamsBar)
        toolParamsBar->relayout();
}

void TMainForm::CreatePreviewTimer()
{
    previewTimer = std::make_unique<GTimer>(new GFunctor1_void<TMainForm, GTimer*>(this, &TMainForm::OnPreviewTimer),
                                            kPreviewDelayMs);
}

void TMainForm::DeletePreviewTimer()
{
    previewTimer.reset();
}

TEffectParameterDlg* TMainForm::EffectPanel()
{
    if (effectPanel || !toolWinPanel)
        return effectPanel;
    effectPanel = new TEffectParameterDlg(nullptr);
    effectPanel->hide();
    // Above the docked tool windows, as if it had been there from the start.
    toolWinPanel->insert(0, effectPanel);
    InstallEffectPanelHooks();
    return effectPanel;
}

void TMainForm::ShowLayerInEffectPanel(PM::Layer* layer, bool panelShown)
{
    // Until a layer with an effect (or a session showing the panel) needs it, there is none.
    if (effectPanel || panelShown || (layer && layer->effect()))
        EffectPanel()->setObject(layer);
}

void TMainForm::InstallEffectPanelHooks()
{
    EffectPanelHooks& h = effectPanel->hooks;
    h.applyEffect = [this] { ApplyEffect(); };
    h.closeEffect = [this] { CloseEffect(); };
    h.setEffectBrushMode = [this](bool on) { SetEffectBrushMode(on); };
    h.restartPreviewTimer = [this] { RestartPreviewTimer(); };
    h.setMainWindowEnabled = [this](bool enabled) {
        if (enabled)
            SetFormEnabled(true);
        else
            DisableForm();
    };
    h.mainWindow = [this]() -> TForm* { return this; };
}

void TMainForm::RestartPreviewTimer()
{
    if (!previewTimer)
        return;
    (void)previewTimer->setRunning(false);
    (void)previewTimer->start();
}

void TMainForm::OnPreviewTimer(GTimer*)
{
    if (previewTimer)
        (void)previewTimer->setRunning(false);
    PM::Picture* picture = ActivePicture();
    PM::Layer* layer = picture ? picture->currentLayer() : nullptr;
    if (!layer || !layer->effect())
        return;
    GParamSet now;
    if (!layer->storeEffectParams(now) || now.equals(layer->effectParams()))
        return;
    (void)picture->addAction(new ActnChangeFxParams(picture, picture->currentLayerIndex(), layer->effectParams(), now));
}

void TMainForm::RunPendingPreview()
{
    if (previewTimer && previewTimer->isRunning())
        OnPreviewTimer(previewTimer.get());
}

void TMainForm::ApplyEffect()
{
    RunPendingPreview();
    if (services.endEffectSession)
        (void)services.endEffectSession(0, false);
}

void TMainForm::CloseEffect()
{
    RunPendingPreview();
    if (services.endEffectSession)
        (void)services.endEffectSession(2, false);
}

void TMainForm::SetEffectBrushMode(bool on)
{
    (void)SetToolMode(tmPaint, false);
    if (PM::Picture* picture = ActivePicture())
        (void)picture->setEffectPaintMode(picture->currentLayerIndex(), on);
}
