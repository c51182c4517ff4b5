// The effect interface: stored parameter sets and progress reporting.
#include "model/picture/Effect.h"

#include "model/pixels/EnvProgress.h"

void PresetModel::saveStoredSet(int which)
{
    if (which != 1 && which != 2)
        return;
    GParamSet& target = which == 1 ? stored1_ : stored2_;
    // The set is cleared first, so keys from an earlier save do not linger next to the newly
    // stored parameters.
    target.clear();
    storeParams(target);
}

void PresetModel::loadStoredSet(int which)
{
    if (which == 0)
        resetParams();
    else if (which == 1)
        loadParams(stored1_);
    else if (which == 2)
        loadParams(stored2_);
}

namespace PM {

bool Effect::apply(const GRect&, PixMapARGB32&, const PixMapARGB32&, const PixChannel*)
{
    return false;
}

bool Effect::copyParamsFrom(const Effect& other)
{
    if (!hasParams() || other.effectId() != effectId())
        return false;
    // The other effect's values pass through a fresh set, which also becomes this effect's current
    // set. The id check keeps the keys matching.
    GParamSet set;
    other.storeParams(set);
    loadParams(set);
    current_ = set;
    return true;
}

void Effect::selectPreset(int)
{
}

void Effect::disableProgress()
{
    progressTotal_ = 0;
    progressEnabled_ = false;
}

void Effect::startProgress(int total)
{
    progressTotal_ = total;
    // A total of 0 would divide by zero in stepProgress, so it switches reporting off for good
    // instead.
    if (total == 0) {
        disableProgress();
        return;
    }
    reportProgress(0, total);
}

void Effect::stepProgress(int done)
{
    if (progressTotal_ == 0)
        return;
    // The int64 keeps done x 100 from overflowing. For example, with total 999, done 10 gives 1
    // (odd, silent) and done 20 gives 2 (reported), so only rows that fall in even percents
    // report.
    const int64_t percent = int64_t(done) * 100 / progressTotal_;
    if (percent % 2 == 0)
        reportProgress(done, progressTotal_);
}

void Effect::endProgress()
{
    progressTotal_ = 0;
    // Reporting 0 of 1 clears the display, but it still goes through reportProgress and is skipped
    // once reporting is off.
    reportProgress(0, 1);
}

void Effect::reportProgress(int done, int total)
{
    if (progressEnabled_)
        envProgress(done, total);
}

} // namespace PM
