// The effect service: makes every built-in effect by its numeric id and keeps the fixed list of
// the effects the program offers.
#pragma once
#include "model/picture/EffectHooks.h"

#include <cstdint>
#include <vector>

namespace PM {
class Effect;
}

using EffectIdVector = std::vector<int>;

// While a service exists it is the document model's effect hook and the source of the paint
// colour, so layers and sessions can make effects and paint.
class EffectSrv : public PM::EffectHooks {
public:
    EffectSrv();
    EffectSrv(const EffectSrv&) = delete;
    EffectSrv& operator=(const EffectSrv&) = delete;
    ~EffectSrv() override;

    // The offered effect ids in menu order (53 ids; brush-only ones are among them).
    const EffectIdVector& effectIds() const { return ids_; }
    // A new effect of the id (the caller deletes it); preset -1 keeps its defaults, another value
    // selects that preset. Null for an id without an effect. The current folder is not touched.
    PM::Effect* createEffect(int id, int preset = -1) override;
    // Whether the program-wide session stack holds an effect session.
    bool hasEffectSession() const override;

private:
    EffectIdVector ids_;
};
