// Window rank filters: median (19), maximum (20), minimum (21) and remove spots (22). Each
// replaces B, G, R of every pixel by a statistic of its channel over a window around it.
#pragma once
#include "effects/framework/InternEffect.h"

class MedianEffect : public InternEffect {
public:
    int16_t groupCode() const override { return 7000; }
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    uint8_t* paramBlock() override;
    void takeParamBlock() override;

    // The two parameters the shared panel shows: the horizontal radius (or the radius) and the
    // vertical radius (or the threshold).
    virtual IntParam& first() = 0;
    virtual IntParam& second() = 0;

protected:
    enum class Statistic { Median, Maximum, Minimum, RemoveSpots };
    // Makes the shared panel; the last step of a subclass constructor.
    void finish(bool radiusAndThreshold);
    bool applyWindow(Statistic kind, int rx, int ry, int threshold, const GRect& rect, PixMapARGB32& destination,
                     const PixMapARGB32& source, const PixChannel* mask);
};

// Median, maximum and minimum: one statistic over a window of a horizontal and a vertical radius.
class WindowRadiiEffect : public MedianEffect {
public:
    // 0: the subclass's preset radius each way.
    void setPreset(int n) override;
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    IntParam& first() override { return radiusX; }
    IntParam& second() override { return radiusY; }

    // Held in range from outside: negative radii leave the median search unbounded.
    IntParam radiusX{*this, "RadiusX", 0, 63, 2, true};
    IntParam radiusY{*this, "RadiusY", 0, 63, 2, true};

protected:
    WindowRadiiEffect(Statistic kind, int presetRadius) : kind_(kind), presetRadius_(presetRadius) {}

private:
    Statistic kind_;
    int presetRadius_;
};

class FxMedian : public WindowRadiiEffect {
public:
    FxMedian() : WindowRadiiEffect(Statistic::Median, 5) { finish(false); }
    EffectId effectId() const override { return 19; }
    GString displayName() const override;
};

class FxMaximum : public WindowRadiiEffect {
public:
    FxMaximum() : WindowRadiiEffect(Statistic::Maximum, 2) { finish(false); }
    EffectId effectId() const override { return 20; }
    GString displayName() const override;
};

class FxMinimum : public WindowRadiiEffect {
public:
    FxMinimum() : WindowRadiiEffect(Statistic::Minimum, 2) { finish(false); }
    EffectId effectId() const override { return 21; }
    GString displayName() const override;
};

class FxRemoveSpots : public MedianEffect {
public:
    FxRemoveSpots() { finish(true); }
    EffectId effectId() const override { return 22; }
    GString displayName() const override;
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    IntParam& first() override { return radius; }
    IntParam& second() override { return threshold; }

    IntParam radius{*this, "Radius", 1, 63, 5, true};
    // A channel takes the median only where it deviates from it by more than this.
    IntParam threshold{*this, "Threshold", 0, 255, 10, true};
};
