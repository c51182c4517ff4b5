// Brightness/Contrast (effect 6): every colour byte through one table made from the contrast
// stretch, the brightness and a gamma exponent.
#pragma once
#include "effects/colour/ColourEffect.h"

#include <array>
#include <mutex>

class FxBrightContrast : public ColourEffect {
public:
    FxBrightContrast();

    EffectId effectId() const override { return 6; }
    GString displayName() const override;
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;
    bool isIdentity() const override;
    // 0: brightness 7, contrast 12, gamma 1.83; 1: 0, 0, 1.5.
    void setPreset(int n) override;

    // The contrast table with the brightness added and held to 0..255.
    static std::array<int32_t, 256> contrastTable(int contrast, int brightness);
    // trunc(pow(i / 255, 1 / gamma) x 255), computed in double precision from the float gamma.
    static std::array<int32_t, 256> gammaTable(float gamma);

    // One range each, the wider of panel and block; all three are held in it when they come from
    // outside, since the table arithmetic overflows and a gamma of 0 or below divides by zero.
    IntParam brightness{*this, "Brightness", -255, 255, 0, true};
    IntParam contrast{*this, "Contrast", -128, 128, 0, true};
    FloatParam gamma{*this, "Gamma", 0.25f, 2.5f, 1.0f, true};

private:
    // The byte table of the last parameters applied; made again only when they change, so that a
    // preview applying row by row does not rebuild it for every row.
    struct Lut {
        int brightness = 0;
        int contrast = 0;
        float gamma = 0;
        bool valid = false;
        std::array<uint8_t, 256> bytes{};
    };
    const std::array<uint8_t, 256>& lut();
    Lut lut_;
    std::mutex lutLock_;
};
