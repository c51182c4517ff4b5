// Switching one setting of a layer or of its effect between two values: blend modes,
// transparencies, the effect's parameters and its paint mode.
#pragma once
#include "model/undo/PicOp.h"

#include "libs/GCL/GParamSet.h"

#include <cstdint>

// Sets `after` when done and `before` when undone; the area is the layer's effect rectangle.
template <class T>
class LayerValuePicOp : public CalcReverseLayerPicOp {
public:
    LayerValuePicOp(PM::Picture* picture, int layerIndex, const T& before, const T& after)
        : CalcReverseLayerPicOp(picture, layerIndex), before_(before), after_(after)
    {
    }
    bool apply(bool reverse) override
    {
        PM::Layer* l = layer();
        return l && set(*l, reverse ? before_ : after_);
    }
    ClipRect targetRect() const override;

protected:
    [[nodiscard]] virtual bool set(PM::Layer& layer, const T& value) = 0;

private:
    T before_;
    T after_;
};

class PicOpChangeLayerMixOp : public LayerValuePicOp<uint8_t> {
public:
    using LayerValuePicOp::LayerValuePicOp;

protected:
    bool set(PM::Layer& layer, const uint8_t& value) override;
};

class PicOpChangeLayerMixTransp : public LayerValuePicOp<int32_t> {
public:
    using LayerValuePicOp::LayerValuePicOp;

protected:
    bool set(PM::Layer& layer, const int32_t& value) override;
};

class PicOpChangeFxMixOp : public LayerValuePicOp<uint8_t> {
public:
    using LayerValuePicOp::LayerValuePicOp;

protected:
    bool set(PM::Layer& layer, const uint8_t& value) override;
};

class PicOpChangeFxMixTransp : public LayerValuePicOp<int32_t> {
public:
    using LayerValuePicOp::LayerValuePicOp;

protected:
    bool set(PM::Layer& layer, const int32_t& value) override;
};

// Hands the parameter set to the layer's effect; false without an effect.
class PicOpChangeFxParams : public LayerValuePicOp<GParamSet> {
public:
    using LayerValuePicOp::LayerValuePicOp;

protected:
    bool set(PM::Layer& layer, const GParamSet& value) override;
};

// Sets the effect's paint mode to paintMode, and to the opposite when undone. The area is the
// layer's paint-mode area.
class PicOpChangeFxPaintMode : public CalcReverseLayerPicOp {
public:
    PicOpChangeFxPaintMode(PM::Picture* picture, int layerIndex, bool paintMode)
        : CalcReverseLayerPicOp(picture, layerIndex), paintMode_(paintMode)
    {
    }
    bool apply(bool reverse) override;
    ClipRect targetRect() const override;

private:
    bool paintMode_;
};
