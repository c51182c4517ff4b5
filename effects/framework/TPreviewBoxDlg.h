// The fast preview window: an effect tried on a working copy, the preview box on the left, the
// copy's own parameter panel on the right with OK and Cancel below it.
#pragma once
#include "ui/skin/SkinFormKinds.h"

#include <memory>

class EffectProvider;
class GcButton;
class TEffectParameterDlg;
class TPreviewBoxEx3;

namespace PM {
class Effect;
class Layer;
}

class TPreviewBoxDlg : public ResizeSkinForm {
public:
    static constexpr int kMinWidth = 700;
    static constexpr int kMinHeight = 500;

    // Takes the copy (owned from now on; its progress is switched off and its panel placed here)
    // and previews it on the layer's pre-effect pixels with the layer's effect mask, blend mode
    // and transparency. Throws when the copy cannot be rendered (no provider can be made); the
    // copy is then deleted.
    TPreviewBoxDlg(TForm* owner, TEffectParameterDlg* requester, PM::Effect* effectCopy, PM::Layer* layer);
    // Deletes the preview box (its render thread ends first), the provider, the copy with its
    // panel and the two buttons.
    ~TPreviewBoxDlg() override;

    // The copy's parameters changed: render again.
    void RequestRender();
    // Box W - w wide, the panel right of it and vertically centred with the buttons below it.
    void FormResize();
    // Hides the window and frees it once the message that ended it has been handled; it no
    // longer calls the requester.
    void Dispose();

    GSizeConstraints GetSizeLimits() override;
    void PaintClient(GCanvas* canvas) override;

    PM::Effect* effect() const { return effect_.get(); }
    PM::Layer* object() const { return object_; }
    TPreviewBoxEx3* previewBox() const { return previewBox_.get(); }
    GcButton* okButton() const { return okButton_.get(); }
    GcButton* cancelButton() const { return cancelButton_.get(); }

protected:
    void Resize() override;

private:
    void FormClose(TCloseAction& action);
    void okClicked(GcButton*);
    void cancelClicked(GcButton*);
    void end(bool accept);

    TEffectParameterDlg* requester_;
    PM::Layer* object_;
    bool disposing_ = false;
    // Declared in the reverse order of their deletion: box first, then provider, copy, buttons.
    std::unique_ptr<GcButton> cancelButton_;
    std::unique_ptr<GcButton> okButton_;
    std::unique_ptr<PM::Effect> effect_;
    std::unique_ptr<EffectProvider> provider_;
    std::unique_ptr<TPreviewBoxEx3> previewBox_;
};
