// The base of every built-in effect.
#include "effects/framework/InternEffect.h"

#include "effects/framework/InternEffectPanel.h"

#include "libs/GCL/GStringTable.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

EffectPreviewRequest& previewRequest()
{
    // Built on first use and shared by all effects.
    static EffectPreviewRequest request;
    return request;
}

} // namespace

EffectPreviewRequest setEffectPreviewRequest(EffectPreviewRequest request)
{
    // Answers the previous request, so a caller can put it back later.
    return std::exchange(previewRequest(), std::move(request));
}

// ---- parameters ----------------------------------------------------------------------------

EffectParam::EffectParam(InternEffect& owner, const char* key, double min, double max, double def, bool clampOnLoad)
    : key_(key), min_(min), max_(max), default_(def), clampOnLoad_(clampOnLoad)
{
    // The base's params_ is already built, because bases are constructed before the subclass's
    // members. The list therefore holds the parameters in member declaration order.
    owner.params_.push_back(this);
}

void EffectParam::setFromOutside(double value)
{
    if (clampOnLoad_) {
        // Checked first because every comparison with NaN is false, so NaN would pass through the
        // clamp. Example with range 1 to 100: 0 gives 1, 250 gives 100.
        if (std::isnan(value))
            value = default_;
        value = value < min_ ? min_ : value > max_ ? max_ : value;
    }
    set(value);
}

void IntParam::set(double value)
{
    // Values from controls are whole numbers inside the int range already; this only keeps a
    // stray one from being undefined.
    value_ = value >= 2147483647.0 ? INT32_MAX : value <= -2147483648.0 ? INT32_MIN : int32_t(value);
}

void IntParam::load(const GParamSet& set)
{
    // Starting from the current value means a missing key changes nothing. A found value goes
    // through setFromOutside, so the clamp applies.
    int32_t v = value_;
    if (set.getInt(key(), v))
        setFromOutside(v);
}

void FloatParam::load(const GParamSet& set)
{
    float v = value_;
    if (set.getFloat(key(), v))
        setFromOutside(v);
}

void BoolParam::load(const GParamSet& set)
{
    bool v = value_;
    // The bool becomes 1 or 0. BoolParam always clamps, to the range 0 to 1.
    if (set.getBool(key(), v))
        setFromOutside(v ? 1 : 0);
}

// ---- the effect ----------------------------------------------------------------------------

InternEffect::InternEffect() : env_(*this)
{
}

InternEffect::~InternEffect()
{
    delete panel_;
}

void InternEffect::storeParams(GParamSet& set) const
{
    for (const EffectParam* p : params_)
        p->store(set);
}

void InternEffect::loadParams(const GParamSet& set)
{
    for (EffectParam* p : params_)
        p->load(set);
}

void InternEffect::resetParams()
{
    for (EffectParam* p : params_)
        p->reset();
}

void InternEffect::restoreDefaults()
{
    if (!hasParams())
        return;
    // Stored set 1 holds the defaults that initDefaults saved.
    loadStoredSet(1);
    refreshPanel();
}

void InternEffect::refreshPanel()
{
    if (!hasParams())
        return;
    // With updating_ raised, paramsChanged only records the set, so loading the panel never asks
    // for a preview.
    updating_ = true;
    if (panel_)
        panel_->UpdateControls();
    paramsChanged();
    updating_ = false;
}

void InternEffect::selectPreset(int n)
{
    setPreset(n);
    refreshPanel();
}

// The whole set is compared with the last record, so a change to an equal value asks for nothing.
// The request comes before current_ is renewed.
void InternEffect::paramsChanged()
{
    GParamSet set;
    storeParams(set);
    if (set.equals(current_))
        return;
    if (!updating_ && previewRequest())
        previewRequest()(this);
    current_ = set;
}

bool InternEffect::loadParamLabel(char label[64], int stringId)
{
    const GString text = LoadRStrG(stringId);
    const size_t n = utf8PrefixLength(text.c_str(), 63);
    std::memcpy(label, text.c_str(), n);
    label[n] = 0;
    // False when the text has 64 bytes or more, which is exactly when it was cut.
    return std::strlen(text.c_str()) < 64;
}

void InternEffect::initDefaults()
{
    // The defaults go into stored sets 1 and 2. updating_ is still true from its initializer, so
    // paramsChanged records without a preview. Lowering it afterwards is what lets later changes
    // ask for one.
    resetParams();
    saveStoredSet(1);
    saveStoredSet(2);
    if (panel_)
        panel_->UpdateControls();
    paramsChanged();
    updating_ = false;
}
