// The base of every built-in effect: declared parameters with one range each, the panel, the
// road from a changed control to a preview, presets and the label loader of parameter blocks.
#pragma once
#include "effects/framework/EffectEnvStd.h"
#include "model/picture/Effect.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class InternEffect;
class InternEffectPanel;

// One parameter of an effect, kept under its key in parameter sets, with the one range that the
// panel and the flat block share (the wider of the two where they differ). A parameter declared
// with clampOnLoad is held inside that range when it arrives from a parameter set or a block:
// those are outside input, and the pixel loops divide by or index with it.
class EffectParam {
public:
    EffectParam(const EffectParam&) = delete;
    EffectParam& operator=(const EffectParam&) = delete;
    virtual ~EffectParam() = default;

    const char* key() const { return key_; }
    double min() const { return min_; }
    double max() const { return max_; }
    double defaultValue() const { return default_; }
    virtual double get() const = 0;
    // Takes the value as it comes (panels write their controls' values).
    virtual void set(double value) = 0;
    // Takes an outside value: held in the range when so declared (NaN gives the default).
    void setFromOutside(double value);

    virtual void store(GParamSet& set) const = 0;
    // A missing key leaves the value as it was.
    virtual void load(const GParamSet& set) = 0;
    void reset() { set(default_); }

protected:
    EffectParam(InternEffect& owner, const char* key, double min, double max, double def, bool clampOnLoad);

private:
    const char* key_;
    double min_;
    double max_;
    double default_;
    bool clampOnLoad_;
};

class IntParam : public EffectParam {
public:
    IntParam(InternEffect& owner, const char* key, int32_t min, int32_t max, int32_t def, bool clampOnLoad = false)
        : EffectParam(owner, key, min, max, def, clampOnLoad), value_(def) {}
    operator int32_t() const { return value_; }
    IntParam& operator=(int32_t v)
    {
        value_ = v;
        return *this;
    }
    double get() const override { return value_; }
    void set(double value) override;
    void store(GParamSet& set) const override { set.setInt(key(), value_); }
    void load(const GParamSet& set) override;

private:
    int32_t value_;
};

class FloatParam : public EffectParam {
public:
    FloatParam(InternEffect& owner, const char* key, float min, float max, float def, bool clampOnLoad = false)
        : EffectParam(owner, key, min, max, def, clampOnLoad), value_(def) {}
    operator float() const { return value_; }
    FloatParam& operator=(float v)
    {
        value_ = v;
        return *this;
    }
    double get() const override { return value_; }
    void set(double value) override { value_ = float(value); }
    void store(GParamSet& set) const override { set.setFloat(key(), value_); }
    void load(const GParamSet& set) override;

private:
    float value_;
};

class BoolParam : public EffectParam {
public:
    BoolParam(InternEffect& owner, const char* key, bool def) : EffectParam(owner, key, 0, 1, def, true), value_(def) {}
    operator bool() const { return value_; }
    BoolParam& operator=(bool v)
    {
        value_ = v;
        return *this;
    }
    double get() const override { return value_ ? 1 : 0; }
    void set(double value) override { value_ = value != 0; }
    void store(GParamSet& set) const override { set.setBool(key(), value_); }
    void load(const GParamSet& set) override;

private:
    bool value_;
};

// Asks for a new preview of the effect after a parameter changed: the effect parameter panel
// installs it (it re-renders its fast preview or restarts the main window's preview timer).
// Unset, nobody is asked.
using EffectPreviewRequest = std::function<void(PM::Effect*)>;
EffectPreviewRequest setEffectPreviewRequest(EffectPreviewRequest request);

// The base of the built-in effects. Parameters declared as IntParam, FloatParam or BoolParam
// members are stored, loaded and reset by the base; an effect with parameters of another kind
// overrides storeParams, loadParams and resetParams. A subclass with a panel makes it in its
// constructor and ends that constructor with initDefaults().
class InternEffect : public PM::Effect {
public:
    InternEffect();
    ~InternEffect() override;

    void storeParams(GParamSet& set) const override;
    void loadParams(const GParamSet& set) override;
    void resetParams() override;

    InternEffectPanel* panel() const override { return panel_; }
    // Only with parameters: stored set 1 (the defaults), then the panel.
    void restoreDefaults() override;
    // Only with parameters: the panel loads its controls from the parameters.
    void refreshPanel() override;
    void selectPreset(int n) override;
    // Sets built-in preset n; numbers the effect does not know change nothing.
    virtual void setPreset(int) {}
    // A control changed a parameter: records the parameters and, when they differ from the last
    // record and the effect is not loading its panel, asks for one preview.
    void paramsChanged() override;

    // Whatever another thread needs held while a panel writes parameters it may be applying
    // with (the fast preview's render thread applies its copy of the effect); unset, nothing.
    using ParamWriteLock = std::function<std::unique_lock<std::mutex>()>;
    void setParamWriteLock(ParamWriteLock lock) { paramWriteLock_ = std::move(lock); }
    // Panel handlers hold the answer while they write parameters, and release it before
    // paramsChanged (which asks for a render).
    std::unique_lock<std::mutex> lockParamWrites() const
    {
        return paramWriteLock_ ? paramWriteLock_() : std::unique_lock<std::mutex>();
    }

    EffectEnvStd& env() { return env_; }
    bool isUpdating() const { return updating_; }
    const std::vector<EffectParam*>& params() const { return params_; }

    // Copies the text of the id (empty without one) into the label, at most 63 bytes ending on a
    // character boundary, and always a terminating zero; false when the text was cut.
    static bool loadParamLabel(char label[64], int stringId);

protected:
    // The last step of the constructor of an effect with a panel: defaults, both stored sets,
    // the panel's controls, and the parameters recorded without a preview.
    void initDefaults();
    // Owned; deleted with the effect.
    InternEffectPanel* panel_ = nullptr;

private:
    friend class EffectParam;
    std::vector<EffectParam*> params_;
    EffectEnvStd env_;
    ParamWriteLock paramWriteLock_;
    bool updating_ = true;
};

// The base of the effects without parameters: nothing to store, load or reset, no panel.
class InternEffectNoParams : public InternEffect {
public:
    void storeParams(GParamSet&) const override {}
    void loadParams(const GParamSet&) override {}
    void resetParams() override {}
};
