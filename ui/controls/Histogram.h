// The red, green, blue and grey histograms of a picture, as outlines or solid bars.
#pragma once
#include "platform/vcl/ExtCtrls.h"

class THistogram : public TGraphicControl {
public:
    THistogram();

    bool Red() const { return FRed; }
    bool Green() const { return FGreen; }
    bool Blue() const { return FBlue; }
    bool Gray() const { return FGray; }
    // Store and repaint at once, even when the value stays.
    void SetRed(bool v);
    void SetGreen(bool v);
    void SetBlue(bool v);
    void SetGray(bool v);

    bool SolidRed() const { return FSolidRed; }
    bool SolidGreen() const { return FSolidGreen; }
    bool SolidBlue() const { return FSolidBlue; }
    bool SolidGray() const { return FSolidGray; }
    // Repaint at once only when the value changes.
    void SetSolidRed(bool v);
    void SetSolidGreen(bool v);
    void SetSolidBlue(bool v);
    void SetSolidGray(bool v);

    // Counts per level: red 0..255, green 256..511, blue 512..767; written by the host.
    int FHistogram[3 * 256] = {};
    // Largest red, green and blue count, recomputed by every paint.
    int FMaxCounts[3] = {};

protected:
    void Paint() override;

private:
    void setSolid(bool& field, bool v);
    void drawCurve(int channel, TColor colour, bool solid, int scale);

    bool FRed = true, FGreen = true, FBlue = true, FGray = true;
    bool FSolidRed = false, FSolidGreen = false, FSolidBlue = false, FSolidGray = false;
};
