// TColorWheelPanel and TColorRectPanel: a picker beside a colour bar and a number field, the
// bar and field for the one axis the picker does not show (brightness for the wheel, hue for the
// rectangle).
#pragma once
#include "platform/vcl/ExtCtrls.h"
#include "ui/GammaTables.h"
#include "ui/controls/ColorPickerPaint.h"

class TColorBar;
class TColorRect;
class TColorWheel;
class TIntEdit;
class TLabel;

// The bar, the field and its unit label that both panels place alike.
class TPickerBarPanel : public TCustomPanel, public HSBTriple {
public:
    ~TPickerBarPanel() override;
    // Sets the colour without raising OnChange.
    virtual void SetHSB(float h, float s, float b) = 0;
    // After every change made by the user in the picker, the bar or the field.
    TNotifyEvent OnChange;

    TColorBar* FBar;
    TIntEdit* FEdit;
    TLabel* FUnit;

protected:
    // The picker is placed at 5, 5, 129 x 129; the field takes the range and value.
    TPickerBarPanel(TColorPickControl* picker, int editMax, int editValue, int unitText);
    void changed();

    TColorPickControl* FPicker;
};

class TColorWheelPanel : public TPickerBarPanel {
public:
    TColorWheelPanel();
    void SetHSB(float h, float s, float b) override;
    void SetGammaTables(const GammaTables* tables);
    TColorWheel* FWheel;

protected:
    void Paint() override;

private:
    // The brightness ramp for the hue and saturation.
    void fillGradient(float h, float s);
};

class TColorRectPanel : public TPickerBarPanel {
public:
    TColorRectPanel();
    void SetHSB(float h, float s, float b) override;
    void SetGammaTables(const GammaTables* tables);
    TColorRect* FRect;

protected:
    void Paint() override;

private:
    // The hue ramp for the saturation and brightness.
    void fillGradient(float s, float b);
};
