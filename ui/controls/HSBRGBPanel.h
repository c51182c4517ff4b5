// THSBRGBPanel: six colour bars for red, green, blue, hue, saturation and brightness, each
// showing how the colour changes along its axis.
#pragma once
#include "platform/vcl/ExtCtrls.h"
#include "ui/GammaTables.h"
#include "ui/controls/ColorPickerPaint.h"

#include <cstdint>

class TColorBar;
class TGroupBox;

class THSBRGBPanel : public TCustomPanel, public HSBTriple {
public:
    THSBRGBPanel();
    ~THSBRGBPanel() override;

    // Sets the colour and shows it; raises nothing.
    void SetHSB(float h, float s, float b);
    // The tables are the caller's; none shows colours as computed.
    void SetGammaTables(const GammaTables* tables);
    // After each change of a bar by the user.
    TNotifyEvent OnChange;

    TColorBar* FRedBar;
    TColorBar* FGreenBar;
    TColorBar* FBlueBar;
    TColorBar* FHueBar;
    TColorBar* FSatBar;
    TColorBar* FBrightBar;
    std::uint32_t FColor = 0x0000FF;   // 0x00BBGGRR

protected:
    void Paint() override;

private:
    void UpdateBars();
    void RepaintGradients();
    void rgbBarChanged(int shift, TColorBar* bar);
    void hsbBarChanged();
    int huePosition() const { return int(FHue * 255 / 360); }

    TGroupBox* FRGBBox;
    TGroupBox* FHSBBox;
    const GammaTables* FGammaTables = nullptr;
};

// A colour 0x00BBGGRR of an HSB triple, rounded per channel.
std::uint32_t packedHsb(float h, float s, float b);
