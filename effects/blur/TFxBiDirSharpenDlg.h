// The panel of the two-way sharpen: one bar from soft focus to sharpen.
#pragma once
#include "effects/framework/InternEffectPanel.h"

class FxBiDirSharpen;

class TFxBiDirSharpenDlg : public InternEffectPanel {
public:
    TFxBiDirSharpenDlg(TForm* owner, FxBiDirSharpen* effect);
};
