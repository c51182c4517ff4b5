// Clone (effect 34, the clone brush's): pixels copied from a source layer at a fixed offset.
#pragma once
#include "effects/framework/InternEffect.h"

namespace PM {
class Layer;
}

class FxClone : public InternEffectNoParams {
public:
    FxClone() = default;
    ~FxClone() override;

    EffectId effectId() const override { return 34; }
    int16_t groupCode() const override { return 0; }
    bool isBrushOnly() const override { return true; }
    GString displayName() const override;
    // A pixel (x, y) takes the source layer's pixel (x + offsetX, y + offsetY), alpha included;
    // pixels whose mask byte is 0 or whose partner lies outside the source layer take the source
    // map's pixel. False, nothing written, without a source layer.
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;

    // The layer cloned from (not owned); forgotten when that layer is destroyed.
    void setSourceLayer(PM::Layer* layer);
    PM::Layer* sourceLayer() const { return sourceLayer_; }
    bool takeCloneSource(PM::Layer* layer, int dx, int dy) override
    {
        setSourceLayer(layer);
        offsetX = dx;
        offsetY = dy;
        return true;
    }
    int32_t offsetX = 0;
    int32_t offsetY = 0;

private:
    void sourceLayerDestroyed(PM::Layer* layer);
    PM::Layer* sourceLayer_ = nullptr;
};
