// The effect interface as layers, picture operations and sessions use it: parameters kept as
// parameter sets, the pixel operation, the flat parameter block and progress reporting. The
// built-in effects and their panels live in the effect framework above.
#pragma once
#include "libs/GCL/GParamSet.h"
#include "libs/GCL/GRect.h"
#include "libs/GCL/GString.h"

#include <cstdint>

class InternEffectPanel;
class PixChannel;
class PixMapARGB32;

// The number of a built-in effect (0..57); stored in batch scripts and used as menu tags.
using EffectId = uint8_t;

// An effect's parameters as parameter sets: the current set (as last recorded) and two stored
// snapshots, both filled with the defaults when the effect is made.
class PresetModel {
public:
    virtual ~PresetModel() = default;
    // Writes every parameter under its key.
    virtual void storeParams(GParamSet& set) const = 0;
    // Reads them back; a missing key leaves that parameter as it was.
    virtual void loadParams(const GParamSet& set) = 0;
    // Sets the defaults.
    virtual void resetParams() = 0;

    // 1 or 2: the present parameters into that stored set; other values do nothing.
    void saveStoredSet(int which);
    // 0 the defaults, 1 or 2 that stored set; other values do nothing.
    void loadStoredSet(int which);

    const GString& presetName() const { return presetName_; }
    const GParamSet& currentSet() const { return current_; }

protected:
    GString presetName_;
    GParamSet current_;
    GParamSet stored1_;
    GParamSet stored2_;
};

// Told when a panel control changed a parameter of the effect.
class EffectControlPanelListener {
public:
    virtual ~EffectControlPanelListener() = default;
    virtual void paramsChanged() = 0;
};

// Two values every effect reports; nothing reads them.
struct EffectFlagPair {
    int32_t first = 0;
    int32_t second = 0;
};

namespace PM {

class Layer;

// One picture effect. apply(rect, destination, source, mask): destination, source and mask have
// one size (indices from the destination's width); only pixels inside rect are written; where the
// mask byte is 0 the destination gets the source pixel, any other byte lets the effect's result
// through (graded masks are the caller's blend). Source and destination may be one map.
//
// Progress: an effect whose rectangle holds more than 160000 pixels calls startProgress(height - 1)
// and stepProgress(row - top) per row; the caller calls endProgress afterwards. Once switched off
// (disableProgress, startProgress(0)) the effect never reports again.
class Effect : public PresetModel, public EffectControlPanelListener {
public:
    Effect() = default;
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    virtual EffectId effectId() const = 0;
    // The Effects submenu the effect is filed under (0 top level, 1000 colour, ...).
    virtual int16_t groupCode() const = 0;
    // Used only by brush tools; no menu entry.
    virtual bool isBrushOnly() const { return false; }
    virtual GString displayName() const = 0;
    virtual bool hasParams() const { return false; }
    virtual EffectFlagPair flagPair() const { return {}; }
    // Pixels by which a render rectangle grows on every side.
    virtual int renderMargin() const { return 0; }
    // False and nothing written for an effect without a pixel operation.
    virtual bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                       const PixChannel* mask);
    // The class's flat parameter block (shared by every object of the class, rewritten with the
    // fixed values by every call), or null for an effect without one.
    virtual uint8_t* paramBlock() { return nullptr; }
    // Takes the values of the class's block back as parameters.
    virtual void takeParamBlock() {}
    virtual InternEffectPanel* panel() const { return nullptr; }
    virtual void restoreDefaults() {}
    virtual void refreshPanel() {}
    // False, nothing changed, for another id or an effect without parameters.
    virtual bool copyParamsFrom(const Effect& other);
    virtual void selectPreset(int n);
    // The preset the user last chose in the effect's own preset list, counted when the effect is
    // applied; -1 for none (and for effects without such a list).
    virtual int selectedPreset() const { return -1; }
    // The present parameters leave every pixel unchanged.
    virtual bool isIdentity() const { return false; }
    // The clone effect takes the layer it copies from (not owned) and the offset from a target
    // pixel to its source pixel; every other effect answers false and changes nothing.
    virtual bool takeCloneSource(Layer*, int, int) { return false; }
    // Switches progress reporting off for good.
    virtual void disableProgress();

    void startProgress(int total);
    // Reports only while a total is set, and only when done x 100 / total is even.
    void stepProgress(int done);
    void endProgress();
    bool progressEnabled() const { return progressEnabled_; }
    int progressTotal() const { return progressTotal_; }
    // done of total to the progress display, unless reporting is off.
    void reportProgress(int done, int total);

private:
    bool progressEnabled_ = true;
    int32_t progressTotal_ = 0;
};

} // namespace PM
