// Drawing shared by the effect-dialog controls.
#pragma once
#include "platform/vcl/Graphics.h"

// The sunken one-pixel frame of the level controls: from the bottom-left corner up and along the
// top in the button-shadow colour, then down the right and back along the bottom in the
// button-highlight colour.
inline void drawSunkenFrame(TCanvas* c, int width, int height)
{
    c->Pen->Style = psSolid;
    c->Pen->Width = 1;
    c->Pen->Color = clBtnShadow;
    c->MoveTo(0, height - 1);
    c->LineTo(0, 0);
    c->LineTo(width - 1, 0);
    c->Pen->Color = clBtnHighlight;
    c->LineTo(width - 1, height - 1);
    c->LineTo(0, height - 1);
}

// A level read from a column of a control clamped to 0..255, so that a control wider than its
// 256 levels reads no level outside the counts.
inline int clampLevel(int level)
{
    return level < 0 ? 0 : level > 255 ? 255 : level;
}
