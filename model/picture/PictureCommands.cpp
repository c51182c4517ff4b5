// The picture's editing commands: each makes one undo action and hands it to addAction.
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/undo/actions/ActnChangeLayerSettings.h"

#include <new>
#include <utility>

namespace PM {

namespace {

// An action that cannot be had reaches addAction as null, which answers false.
template <class A, class... Args>
bool record(Picture* picture, Args&&... args)
{
    return picture->addAction(new (std::nothrow) A(picture, std::forward<Args>(args)...));
}

} // namespace

bool Picture::setObjectMixOp(int index, uint8_t mode)
{
    Layer* l = layer(index);
    return l && record<ActnChangeLayerMixOp>(this, index, l->mixOp(), mode);
}

bool Picture::changeLayerTransparency(int index, int32_t before, int32_t after)
{
    return record<ActnChangeLayerMixTransp>(this, index, before, after);
}

bool Picture::setEffectMixOp(int index, uint8_t mode)
{
    Layer* l = layer(index);
    return l && record<ActnChangeFxMixOp>(this, index, l->fxMixOp(), mode);
}

bool Picture::setEffectTransparency(int index, int32_t before, int32_t after)
{
    return record<ActnChangeFxMixTransp>(this, index, before, after);
}

bool Picture::setEffectPaintMode(int index, bool on)
{
    return record<ActnChangeFxPaintMode>(this, index, on);
}

} // namespace PM
