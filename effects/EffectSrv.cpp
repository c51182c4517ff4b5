// The effect service.
#include "effects/EffectSrv.h"

PM::Effect* EffectSrv::createEffect(int, int)
{
    return nullptr;
}
