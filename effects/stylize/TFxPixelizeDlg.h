// The panel of Mosaic: the cell width and height in two number edits.
#pragma once
#include "effects/framework/InternEffectPanel.h"

#include <memory>

class FxPixelize;
class TIntEdit;

class TFxPixelizeDlg : public InternEffectPanel {
public:
    TFxPixelizeDlg(TForm* owner, FxPixelize* effect);
    ~TFxPixelizeDlg() override;

    void UpdateControls() override;
    TIntEdit* XEdit() const { return xEdit_.get(); }
    TIntEdit* YEdit() const { return yEdit_.get(); }

private:
    FxPixelize* fx_;
    std::unique_ptr<TIntEdit> xEdit_;
    std::unique_ptr<TIntEdit> yEdit_;
    bool updating_ = false;
};
