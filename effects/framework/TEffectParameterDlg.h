// The effect parameter panel: docked in the main window while an effect session runs, it shows
// the effect's own panel with the controls every effect shares (blend mode and transparency of the
// effect result, fast preview, reset, paint with the brush, Apply and Cancel).
#pragma once
#include "libs/GUI/GcContainer.h"

#include <functional>

class GcButton;
class GcComboBox;
class GcTrackBar;
class InternEffectPanel;
class TForm;
class TPreviewBoxDlg;

namespace PM {
class Effect;
class Layer;
}

// What the panel asks of the main window; the main window fills them when it makes the panel.
// Unset, nothing is asked.
struct EffectPanelHooks {
    std::function<void()> applyEffect;
    std::function<void()> closeEffect;
    std::function<void(bool on)> setEffectBrushMode;
    std::function<void()> restartPreviewTimer;
    // Disables the main window while the fast preview is open, and enables it again.
    std::function<void(bool enabled)> setMainWindowEnabled;
    // The owner of the fast preview window.
    std::function<TForm*()> mainWindow;
    // Counts a usage event.
    std::function<void(const char* event)> countUsage;
};

class TEffectParameterDlg : public GcContainer {
public:
    static constexpr int kWidth = 212;

    // Builds the controls and becomes the one panel that effects ask for previews.
    explicit TEffectParameterDlg(GcComponent* parent);
    // Closes an open fast preview, detaches from its layer and stops taking preview requests.
    ~TEffectParameterDlg() override;

    // Attaches the panel to the layer (null detaches): shows its effect's panel, follows its
    // blend mode, transparency and paint mode, and detaches when the layer goes.
    void setObject(PM::Layer* layer);
    PM::Layer* object() const { return object_; }
    PM::Effect* currentEffect() const;

    // A parameter changed: the fast preview renders again, else the main window's preview timer
    // restarts. Nothing while a reset runs.
    void requestPreview();
    void openPreviewBox();
    void closePreviewBox();
    // With accept the layer's effect takes the copy's parameters; the window closes either way.
    void endPreviewBox(bool accept);
    // Paint, fast preview, reset, Apply and Cancel.
    void setButtonsEnabled(bool enabled);
    void updatePreferredSize();
    void doLayout() override;

    EffectPanelHooks hooks;

    TPreviewBoxDlg* previewBox() const { return previewBox_; }
    GcComboBox* blendModeCombo() const { return blendModeCombo_; }
    GcTrackBar* transparencyBar() const { return transparencyBar_; }
    GcButton* paintButton() const { return paintButton_; }
    GcButton* fastPreviewButton() const { return fastPreviewButton_; }
    GcButton* resetButton() const { return resetButton_; }
    GcButton* applyButton() const { return applyButton_; }
    GcButton* cancelButton() const { return cancelButton_; }

private:
    void onBlendModeChanged(GcComboBox*);
    void onTransparencyChanged(GcTrackBar* bar, bool tracking);
    void onFastPreview(GcButton*);
    void onResetParams(GcButton*);
    void onPaintBrush(GcButton*);
    void onApply(GcButton*);
    void onCancel(GcButton*);
    void onLayerBlendModeChanged(PM::Layer*);
    void onLayerTransparencyChanged(PM::Layer*);
    void onLayerPaintModeChanged(PM::Layer*);
    void onLayerDestroyed(PM::Layer*);
    // Shows the layer's effect blend mode and transparency without running the handlers.
    void showLayerValues();
    void setChildrenEnabled(bool enabled);
    void count(const char* event);

    PM::Layer* object_ = nullptr;
    // The effect's own panel while it is a control of this one.
    InternEffectPanel* shownPanel_ = nullptr;
    TPreviewBoxDlg* previewBox_ = nullptr;
    bool suppressPreview_ = false;
    // The layer's transparency when a drag of the bar began, while it runs.
    bool dragging_ = false;
    int dragStartTransparency_ = 0;
    GcComboBox* blendModeCombo_ = nullptr;
    GcTrackBar* transparencyBar_ = nullptr;
    GcButton* paintButton_ = nullptr;
    GcButton* fastPreviewButton_ = nullptr;
    GcButton* resetButton_ = nullptr;
    GcButton* applyButton_ = nullptr;
    GcButton* cancelButton_ = nullptr;
};
