// The panel of the rotation blur.
#include "effects/blur/TFxRotationBlurDlg.h"

#include "effects/blur/FxRotationBlur.h"

#include "libs/GCL/GStringTable.h"

// fx->mode goes to the base class, which backs the drop-down list that addModeBox adds after
// build.
TFxRotationBlurDlg::TFxRotationBlurDlg(TForm* owner, FxRotationBlur* fx) : TFxModeBoxDlg(owner, fx, fx->mode)
{
    build(210, 96,
          {
              PanelRow::label({16, 8}, 49288),
              PanelRow::label({16, 68}, 49763),
              PanelRow::bar({0, 24, 177, 25}, fx->distance, 1, 100).ticks(5).intEdit({176, 24, 25, 21}, 2),
          });
    // Placed after build, on the row of the second label (y 64 against the label's 68).
    addModeBox({80, 64, 105, 21}, 49290);
    SetCaption(LoadRStrG(49398).c_str());
}
