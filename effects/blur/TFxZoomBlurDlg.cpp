// The panel of the zoom blur.
#include "effects/blur/TFxZoomBlurDlg.h"

#include "effects/blur/FxZoomBlur.h"

TFxZoomBlurDlg::TFxZoomBlurDlg(TForm* owner, FxZoomBlur* fx) : TFxModeBoxDlg(owner, fx, fx->mode)
{
    // Unlike the rotation blur panel, the bar starts at x 8 and is narrower, leaving room for a
    // 33-wide edit, and no caption is set.
    build(210, 92,
          {
              PanelRow::label({16, 8}, 50049),
              PanelRow::label({16, 68}, 49763),
              PanelRow::bar({8, 24, 161, 25}, fx->distance, 1, 100).ticks(5).intEdit({168, 24, 33, 21}, 2),
          });
    addModeBox({80, 64, 105, 21}, 49291);
}
