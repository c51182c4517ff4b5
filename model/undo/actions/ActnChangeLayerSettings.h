// The undo steps of a layer's blend settings and of its effect's settings.
#pragma once
#include "model/undo/actions/OneOpActions.h"
#include "model/undo/ops/PicOpChangeLayerSettings.h"

#include "libs/GCL/GParamSet.h"

#include <cstdint>

// (picture, layer index, before, after)
class ActnChangeLayerMixOp : public OneOpLayerAction<PicOpChangeLayerMixOp, 50354, uint8_t, uint8_t> {
public:
    using OneOpLayerAction::OneOpLayerAction;
};

class ActnChangeLayerMixTransp : public OneOpLayerAction<PicOpChangeLayerMixTransp, 50355, int32_t, int32_t> {
public:
    using OneOpLayerAction::OneOpLayerAction;
};

class ActnChangeFxMixOp : public OneOpLayerAction<PicOpChangeFxMixOp, 50356, uint8_t, uint8_t> {
public:
    using OneOpLayerAction::OneOpLayerAction;
};

class ActnChangeFxMixTransp : public OneOpLayerAction<PicOpChangeFxMixTransp, 50357, int32_t, int32_t> {
public:
    using OneOpLayerAction::OneOpLayerAction;
};

// Keeps copies of both parameter sets.
class ActnChangeFxParams : public OneOpLayerAction<PicOpChangeFxParams, 50358, GParamSet, GParamSet> {
public:
    using OneOpLayerAction::OneOpLayerAction;
};

// (picture, layer index, paint mode)
class ActnChangeFxPaintMode : public OneOpLayerAction<PicOpChangeFxPaintMode, 50359, bool> {
public:
    using OneOpLayerAction::OneOpLayerAction;
};
