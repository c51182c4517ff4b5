// The wheel and rectangle panels of the colour dialog.
#include "ui/controls/ColorWheelPanel.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"
#include "libs/GUI/NumberEdit.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/controls/ColorBar.h"
#include "ui/controls/ColorPickerPaint.h"
#include "ui/controls/ColorWheel.h"
#include "ui/controls/HSBRGBPanel.h"

#include <algorithm>

// The panel takes over the picker it is given (the destructor deletes it with the bar, the field
// and the label) and lays all four out at fixed places in a 192 x 140 panel.
TPickerBarPanel::TPickerBarPanel(TColorPickControl* picker, int editMax, int editValue, int unitText)
    : FPicker(picker)
{
    SetBevelOuter(bvNone);
    SetBevelInner(bvNone);
    SetBounds(0, 0, 192, 140);
    picker->SetBounds(5, 5, 129, 129);
    picker->SetParent(this);
    FBar = new TColorBar;
    FBar->SetBounds(140, 3, 32, 108);
    FBar->SetParent(this);
    FEdit = new TIntEdit;
    FEdit->SetBounds(140, 113, 28, 21);
    FEdit->SetParent(this);
    FEdit->SetMax(editMax);
    FEdit->SetPosition(editValue);
    FUnit = new TLabel;
    FUnit->SetBounds(170, 117, 10, 13);
    FUnit->SetCaption(LoadRStrG(unitText).c_str());
    FUnit->SetParent(this);
}

TPickerBarPanel::~TPickerBarPanel()
{
    // The handlers belong to the panel that goes; a field left while it is taken away raises its
    // change event.
    FPicker->OnChange = nullptr;
    FBar->OnChange = nullptr;
    FEdit->OnChange = nullptr;
    // Each child is taken off the panel before it is deleted, the picker included, after every
    // handler that captures the panel has been cleared.
    for (TWinControl* c : {static_cast<TWinControl*>(FPicker), static_cast<TWinControl*>(FBar), static_cast<TWinControl*>(FEdit),
                           static_cast<TWinControl*>(FUnit)}) {
        c->SetParent(nullptr);
        delete c;
    }
}

void TPickerBarPanel::changed()
{
    if (OnChange)
        OnChange(this);
}

// ---- TColorWheelPanel ---------------------------------------------------------------------------

TColorWheelPanel::TColorWheelPanel()
    : TPickerBarPanel(new TColorWheel, 100, 100, StrId::kUnitPercent), FWheel(static_cast<TColorWheel*>(FPicker))
{
    // The wheel is the source here: the triple is read back from it, and the bar's ramp is
    // refilled so that it shows the brightnesses of the newly picked hue and saturation.
    FWheel->OnChange = [this](TWinControl*) {
        FWheel->GetHSB(FHue, FSaturation, FBrightness);
        fillGradient(FHue, FSaturation);
        FBar->RepaintGradient();
        changed();
    };
    FBar->OnChange = [this](TWinControl*) {
        // Bar 0..255 to percent by integer division: position 128 gives 12800 / 255 = 50, and
        // brightness 128 / 255, about 0.502.
        FEdit->SetPosition(FBar->Position() * 100 / 255);
        const float b = float(FBar->Position()) / 255;
        FWheel->SetHSB(FHue, FSaturation, b);
        FBrightness = b;
        changed();
    };
    FEdit->OnChange = [this](TWinControl*) {
        if (!FEdit->Modified())
            return;
        // Half a percent is added and the sum capped at 1: 50 % gives 0.505, and 100 % gives
        // 1.005, which becomes 1. The bar then gets int(50 * 2.55) = 127.
        const float b = std::min(1.0f, float(FEdit->Position()) * 0.01f + 0.005f);
        FWheel->SetHSB(FHue, FSaturation, b);
        FBar->SetPosition(int(float(FEdit->Position()) * 2.55f));
        FBrightness = b;
        changed();
    };
    // Hue 0 at full saturation, mapped through the wheel's tables as they stand at construction
    // (none); SetGammaTables refills the ramp.
    fillGradient(0, 1);
}

// Entry k gets brightness k / 255, since each step adds 1/255 starting from 0.
void TColorWheelPanel::fillGradient(float h, float s)
{
    float b = 0;
    for (TColor& c : FBar->FColors) {
        c = TColor(colorpick::mapBgr(packedHsb(h, s, b), FWheel->FGammaTables));
        b += 0.003921569f;
    }
}

// The hue and saturation are compared with the stored ones before storeHSB replaces them, so
// storeHSB must stay last. Brightness 0.5 puts the bar at 127 and the field at 50; OnChange is not
// raised.
void TColorWheelPanel::SetHSB(float h, float s, float b)
{
    FWheel->SetHSB(h, s, b);
    if (h != FHue || s != FSaturation) {
        fillGradient(h, s);
        FBar->RepaintGradient();
    }
    FBar->SetPosition(int(b * 255));
    FEdit->SetPosition(int(b * 100));
    storeHSB(h, s, b);
}

// Both the ramp and the wheel pass through the tables, so both are redrawn.
void TColorWheelPanel::SetGammaTables(const GammaTables* tables)
{
    FWheel->FGammaTables = tables;
    fillGradient(FHue, FSaturation);
    FBar->RepaintGradient();
    FWheel->Invalidate();
}

// The bar is moved back onto the stored brightness: after the field sets 50 %, 0.505 * 255 =
// 128.775 differs from the bar's 127, so the bar goes to 128.
void TColorWheelPanel::Paint()
{
    TCustomPanel::Paint();
    if (FBrightness * 255 != float(FBar->Position()))
        FBar->SetPosition(int(FBrightness * 255));
}

// ---- TColorRectPanel ----------------------------------------------------------------------------

TColorRectPanel::TColorRectPanel()
    : TPickerBarPanel(new TColorRect, 359, 0, StrId::kUnitDegree), FRect(static_cast<TColorRect*>(FPicker))
{
    // The ramp is refilled with every hue at the newly picked saturation and brightness.
    FRect->OnChange = [this](TWinControl*) {
        FRect->GetHSB(FHue, FSaturation, FBrightness);
        fillGradient(FSaturation, FBrightness);
        FBar->RepaintGradient();
        changed();
    };
    FBar->OnChange = [this](TWinControl*) {
        // Bar 0..255 to degrees 0..359: position 128 gives 45952 / 255, so the field shows 180 and
        // the hue is about 180.2.
        FEdit->SetPosition(FBar->Position() * 359 / 255);
        const float h = float(FBar->Position() * 359) / 255;
        FRect->SetHSB(h, FSaturation, FBrightness);
        FHue = h;
        changed();
    };
    FEdit->OnChange = [this](TWinControl*) {
        if (!FEdit->Modified())
            return;
        const float h = float(FEdit->Position());
        FRect->SetHSB(h, FSaturation, FBrightness);
        // Degrees to bar position by integer division: 180 gives 127, and 359 gives 254.
        FBar->SetPosition(FEdit->Position() * 255 / 360);
        FHue = h;
        changed();
    };
    // Filled once before the host gives the tables; the last of the 360/255 steps adds up to a
    // little over 360, where the conversion defines no colour, so the hue stops at 360.
    float h = 0;
    for (TColor& c : FBar->FColors) {
        c = TColor(packedHsb(std::min(h, 360.0f), 1, 1));
        h += 1.4117647f;
    }
}

// Each step adds about 359/255, so entry 255 lands near 359 and the cap at 360 is never reached;
// colours pass through the rectangle's tables.
void TColorRectPanel::fillGradient(float s, float b)
{
    float h = 0;
    for (TColor& c : FBar->FColors) {
        c = TColor(colorpick::mapBgr(packedHsb(std::min(h, 360.0f), s, b), FRect->FGammaTables));
        h += 1.4078431f;
    }
}

// As in the wheel panel, the comparison needs the stored values from before storeHSB. Hue 180 puts
// the bar at int(180 * 255 / 360) = 127 and the field at 180.
void TColorRectPanel::SetHSB(float h, float s, float b)
{
    FRect->SetHSB(h, s, b);
    if (b != FBrightness || s != FSaturation) {
        fillGradient(s, b);
        FBar->RepaintGradient();
    }
    FBar->SetPosition(int(h * 255 / 360));
    storeHSB(h, s, b);
    FEdit->SetPosition(int(h));
}

void TColorRectPanel::SetGammaTables(const GammaTables* tables)
{
    FRect->FGammaTables = tables;
    fillGradient(FSaturation, FBrightness);
    FBar->RepaintGradient();
    FRect->Invalidate();
}

void TColorRectPanel::Paint()
{
    TCustomPanel::Paint();
    // Puts the bar back at the position for the stored hue whenever it holds a different one.
    if (FHue * 255 / 360 != float(FBar->Position()))
        FBar->SetPosition(int(FHue * 255 / 360));
}
