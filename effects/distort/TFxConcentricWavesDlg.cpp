// The panel of Concentric waves.
#include "effects/distort/TFxConcentricWavesDlg.h"

#include "effects/distort/FxConcentricWaves.h"
#include "platform/vcl/ChoiceCtrls.h"

// Builds a 210 by 128 panel: the wavelength and amplitude rows, each a bar from 1 to 100 with an
// integer edit beside it, and the quality check box below them.
TFxConcentricWavesDlg::TFxConcentricWavesDlg(TForm* owner, FxConcentricWaves* fx) : InternEffectPanel(owner, fx)
{
    build(210, 128,
          {
              PanelRow::label({16, 2}, 50179),
              PanelRow::bar({4, 16, 157, 33}, fx->wave, 1, 100).page(10).ticks(5).intEdit({164, 24, 33, 21}, 3),
              PanelRow::label({16, 48}, 49224),
              PanelRow::bar({4, 64, 157, 33}, fx->amplitude, 1, 100).ticks(5).intEdit({164, 72, 33, 21}, 4),
              PanelRow::checkBox({16, 104, 97, 17}, fx->hq, 49578),
          });
    // Both bars show their ticks above.
    Bar(1)->SetTickMarks(tmTopLeft);
    // Indexes 1 and 3 are the positions of the two bar rows in the list given to build, where the
    // labels count too.
    Bar(3)->SetTickMarks(tmTopLeft);
}
