// Switching one setting of a layer or of its effect between two values.
#include "model/undo/ops/PicOpChangeLayerSettings.h"

#include "model/picture/Layer.h"

template <class T>
ClipRect LayerValuePicOp<T>::targetRect() const
{
    PM::Layer* l = layer();
    return l ? l->effectRect() : ClipRect();
}

template class LayerValuePicOp<uint8_t>;
template class LayerValuePicOp<int32_t>;
template class LayerValuePicOp<GParamSet>;

bool PicOpChangeLayerMixOp::set(PM::Layer& layer, const uint8_t& value)
{
    layer.setMixOp(value);
    return true;
}

bool PicOpChangeLayerMixTransp::set(PM::Layer& layer, const int32_t& value)
{
    layer.setTransparency(value);
    return true;
}

bool PicOpChangeFxMixOp::set(PM::Layer& layer, const uint8_t& value)
{
    return layer.setFxMixOp(value);
}

bool PicOpChangeFxMixTransp::set(PM::Layer& layer, const int32_t& value)
{
    return layer.setFxMixTransparency(value);
}

bool PicOpChangeFxParams::set(PM::Layer& layer, const GParamSet& value)
{
    if (!layer.effect())
        return false;
    // The layer refuses the set it already recorded; that state is the one asked for.
    return value.equals(layer.effectParams()) || layer.applyEffectParams(value);
}

bool PicOpChangeFxPaintMode::apply(bool reverse)
{
    PM::Layer* l = layer();
    if (!l)
        return false;
    l->setFxPaintMode(paintMode_ != reverse ? 1 : 0);
    return true;
}

ClipRect PicOpChangeFxPaintMode::targetRect() const
{
    PM::Layer* l = layer();
    return l ? l->paintModeRect() : ClipRect();
}
