// The five channel exchanges (effects 1 to 5): each pixel's red, green and blue bytes rearranged.
#pragma once
#include "effects/framework/InternEffect.h"

// Where each destination byte comes from: the source byte index (0 blue, 1 green, 2 red) for
// destination blue, green and red.
struct ChannelOrder {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
};

class FxChannelSwap : public InternEffectNoParams {
public:
    int16_t groupCode() const override { return 1100; }
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;

protected:
    virtual ChannelOrder order() const = 0;
};

// R, G, B become B, R, G.
class FxChannelRGB2GBR : public FxChannelSwap {
public:
    EffectId effectId() const override { return 1; }
    GString displayName() const override;

protected:
    ChannelOrder order() const override { return {1, 2, 0}; }
};

// R, G, B become G, B, R.
class FxChannelRGB2BRG : public FxChannelSwap {
public:
    EffectId effectId() const override { return 2; }
    GString displayName() const override;

protected:
    ChannelOrder order() const override { return {2, 0, 1}; }
};

// Green and blue exchanged.
class FxChannelG2B : public FxChannelSwap {
public:
    EffectId effectId() const override { return 3; }
    GString displayName() const override;

protected:
    ChannelOrder order() const override { return {1, 0, 2}; }
};

// Red and green exchanged.
class FxChannelR2G : public FxChannelSwap {
public:
    EffectId effectId() const override { return 4; }
    GString displayName() const override;

protected:
    ChannelOrder order() const override { return {0, 2, 1}; }
};

// Red and blue exchanged.
class FxChannelR2B : public FxChannelSwap {
public:
    EffectId effectId() const override { return 5; }
    GString displayName() const override;

protected:
    ChannelOrder order() const override { return {2, 1, 0}; }
};
